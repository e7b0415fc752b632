#include "ModulePlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>

namespace ModulePlugin {

QString folder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/velmor-plugins"));
}

QObject *instance(const QString &name, QString *error)
{
    static QMutex mutex;
    static QHash<QString, QPluginLoader *> loaders; // kept for the run: plugins are never unloaded
    QMutexLocker lock(&mutex);
    QPluginLoader *&loader = loaders[name];
    if (!loader)
        loader = new QPluginLoader(folder() + QLatin1Char('/') + name + QStringLiteral(".so"));
    QObject *root = loader->instance();
    if (!root && error)
        *error = QStringLiteral("cannot load %1: %2").arg(name, loader->errorString());
    return root;
}

} // namespace ModulePlugin
