/*
 * Finds, opens and keeps the plugin libraries. loadInterface() asks instance() for the root
 * object, casts it to the wanted interface and remembers the answer, failures included; both keep
 * their tables in function statics behind a mutex.
 */
#include "ModulePlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>

namespace ModulePlugin {

QString folder()
{
    // For an executable in /opt/app/bin this gives /opt/app/lib/velmor-plugins.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/velmor-plugins"));
}

QObject *instance(const QString &name, QString *error)
{
    static QMutex mutex;
    static QHash<QString, QPluginLoader *> loaders; // kept for the run: plugins are never unloaded
    QMutexLocker lock(&mutex);
    // A reference into the table, so the assignment below also stores the new loader.
    QPluginLoader *&loader = loaders[name];
    if (!loader)
        loader = new QPluginLoader(folder() + QLatin1Char('/') + name + QStringLiteral(".so"));
    QObject *root = loader->instance();
    if (!root && error)
        *error = QStringLiteral("cannot load %1: %2").arg(name, loader->errorString());
    return root;
}

void *loadInterface(const QString &name, const char *iid, const QString &without)
{
    // Separate from the mutex in instance(), which is taken while this one is held; sharing one
    // non-recursive mutex would deadlock.
    static QMutex mutex;
    static QHash<QString, void *> loaded; // nullptr for a plugin that failed
    QMutexLocker lock(&mutex);
    if (auto found = loaded.constFind(name); found != loaded.constEnd())
        return *found;
    QString error;
    QObject *root = instance(name, &error);
    // qt_metacast gives the address of the interface part as void *, which load() casts back to
    // the type the iid came from.
    void *typed = root ? root->qt_metacast(iid) : nullptr;
    if (root && !typed)
        error = QStringLiteral("%1 does not implement %2").arg(name, QLatin1String(iid));
    if (!typed)
        qWarning("%s: %s", qUtf8Printable(without), qUtf8Printable(error));
    loaded.insert(name, typed);
    return typed;
}

} // namespace ModulePlugin
