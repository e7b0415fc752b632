#pragma once

#include <QString>

class MediaBackend;

// The multimedia plugin, opened on the first use of sound or camera.
namespace MediaModule {

// The plugin's backend; nullptr when it cannot be loaded (said once with qWarning).
MediaBackend *backend();

// Opens the plugin `name` instead on the next backend() (tests of the missing-plugin path).
void usePlugin(const QString &name);

} // namespace MediaModule
