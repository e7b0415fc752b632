#pragma once

#include <QObject>
#include <QString>

// The program's heavy Qt modules (the web engine, multimedia, charts) live in small plugin
// libraries of our own, opened the first time they are needed, so a start that uses none of them
// never maps them. A plugin links Qt only: its root object implements an interface declared in a
// header-only file with Q_DECLARE_INTERFACE, and everything crosses that interface.
namespace ModulePlugin {

// The folder the plugins are looked up in: `../lib/velmor-plugins` from the executable's folder.
QString folder();

// The root object of the plugin `name` (file `<name>.so` in folder()), loaded on the first call
// and kept for the run; nullptr when it cannot be loaded, with the reason in `error`.
QObject *instance(const QString &name, QString *error = nullptr);

// instance() as the plugin's interface; nullptr also when the plugin does not implement it.
template <class Interface>
Interface *load(const QString &name, QString *error = nullptr)
{
    QObject *root = instance(name, error);
    if (!root)
        return nullptr;
    auto *typed = qobject_cast<Interface *>(root);
    if (!typed && error)
        *error = QStringLiteral("%1 does not implement %2").arg(name, QLatin1String(qobject_interface_iid<Interface *>()));
    return typed;
}

} // namespace ModulePlugin
