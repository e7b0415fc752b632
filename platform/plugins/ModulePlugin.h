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

// The plugin's root object as `iid`; nullptr when it cannot be loaded or does not implement it.
// The first failure for a name is said once with qWarning as "<without>: <reason>" (what the
// program does without the plugin) and the name is not tried again.
void *loadInterface(const QString &name, const char *iid, const QString &without);

template <class Interface>
Interface *load(const QString &name, const QString &without)
{
    return static_cast<Interface *>(loadInterface(name, qobject_interface_iid<Interface *>(), without));
}

} // namespace ModulePlugin
