/*
 * Declares the backend as a Qt plugin, found through its interface id. It has no fields: devices
 * are asked for at each call, and the objects it creates carry their own state and belong to the
 * caller.
 */
#pragma once

#include "MediaBackend.h"

#include <QObject>

// The multimedia plugin: sound in and out and the camera on QtMultimedia, the voice codec on
// opencore-amr.
class MediaPlugin : public QObject, public MediaBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmorMediaBackend_iid)
    Q_INTERFACES(MediaBackend)
public:
    bool hasAudioInput() const override;
    bool hasCamera() const override;
    std::unique_ptr<AudioInputBackend> createAudioInput() override;
    std::unique_ptr<AudioOutputBackend> createAudioOutput() override;
    std::unique_ptr<SoundEffectBackend> createSoundEffect() override;
    std::unique_ptr<VideoPlayerBackend> createVideoPlayer(QWidget *parent) override;
    std::unique_ptr<CameraBackend> createCamera(QWidget *previewParent, PreviewFit fit) override;
    std::optional<QByteArray> encodeAmrFrames(const QByteArray &pcm) const override;
    // One malformed or truncated frame makes the whole answer nullopt.
    std::optional<QByteArray> decodeAmrFrames(const QByteArray &frames) const override;
};
