#include "MediaModule.h"

#include "MediaBackend.h"
#include "ModulePlugin.h"

#include <QDebug>

namespace {
struct State
{
    QString name = QStringLiteral("velmor_media");
    bool tried = false;
    MediaBackend *backend = nullptr;
};

State &state()
{
    static State s;
    return s;
}
} // namespace

MediaBackend *MediaModule::backend()
{
    State &s = state();
    if (!s.tried) {
        s.tried = true;
        QString error;
        s.backend = ModulePlugin::load<MediaBackend>(s.name, &error);
        if (!s.backend)
            qWarning().noquote() << "Sound and camera are unavailable:" << error;
    }
    return s.backend;
}

void MediaModule::usePlugin(const QString &name)
{
    state() = State{name, false, nullptr};
}
