/*
 * Hands out the multimedia backend through ModulePlugin, using one shared, replaceable plugin name
 * that backend() passes on at each call.
 */
#include "MediaModule.h"

#include "MediaBackend.h"
#include "ModulePlugin.h"

namespace {
QString &pluginName()
{
    static QString name = QStringLiteral("velmor_media");
    return name;
}
} // namespace

MediaBackend *MediaModule::backend()
{
    return ModulePlugin::load<MediaBackend>(pluginName(), QStringLiteral("Sound and camera are unavailable"));
}

void MediaModule::usePlugin(const QString &name)
{
    pluginName() = name;
}
