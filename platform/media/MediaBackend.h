#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QWidget>
#include <QtPlugin>
#include <functional>
#include <memory>
#include <optional>

// The boundary to the multimedia plugin: sound in and out and the camera, in Qt and std types
// only. Callbacks run on the thread that made the object; none runs after its object is deleted.

// Captures 16-bit mono PCM from the default audio input.
class AudioInputBackend
{
public:
    virtual ~AudioInputBackend() = default;
    // `ready` when PCM can be read; `failed` once when the device stops on an error.
    virtual void setCallbacks(std::function<void()> ready, std::function<void()> failed) = 0;
    // False without an input device, when it cannot record at the rate, or when it fails to open.
    virtual bool start(int sampleRate) = 0;
    // The PCM captured since the last read.
    virtual QByteArray read() = 0;
    virtual void stop() = 0;
};

// Plays one file at a time.
class AudioOutputBackend
{
public:
    virtual ~AudioOutputBackend() = default;
    // `finished(true)` at the end of the media, `finished(false)` when it cannot be played.
    virtual void setFinished(std::function<void(bool ok)> finished) = 0;
    virtual void play(const QUrl &source) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

// A short WAV effect.
class SoundEffectBackend
{
public:
    virtual ~SoundEffectBackend() = default;
    virtual void play(const QUrl &source) = 0;
};

// Plays one movie, with sound, in a widget.
class VideoPlayerBackend
{
public:
    virtual ~VideoPlayerBackend() = default;
    // The picture, a child of the parent given at creation and deleted with the player.
    virtual QWidget *view() const = 0;
    // `finished(true)` at the end of the movie (not while it repeats), `finished(false)` when it
    // cannot be played.
    virtual void setFinished(std::function<void(bool ok)> finished) = 0;
    // With `repeat`, the movie starts again at its end, for as long as it plays.
    virtual void play(const QUrl &source, bool repeat) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

// The default camera, with an optional preview widget.
class CameraBackend
{
public:
    virtual ~CameraBackend() = default;
    // The preview, a child of the parent given at creation and deleted with the camera; nullptr
    // when none was asked for.
    virtual QWidget *preview() const = 0;
    // Every `step`-th frame shown (or, without a preview, received) as a picture.
    virtual void setFrameHandler(std::function<void(const QImage &frame)> handler, int step = 1) = 0;
    // The picture taken by capture(), upright.
    virtual void setCaptureHandler(std::function<void(const QImage &picture)> handler) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void capture() = 0;
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;
};

// The plugin's root object.
class MediaBackend
{
public:
    enum class PreviewFit { Fit, Fill };

    virtual ~MediaBackend() = default;
    virtual bool hasAudioInput() const = 0;
    virtual bool hasCamera() const = 0;
    virtual std::unique_ptr<AudioInputBackend> createAudioInput() = 0;
    virtual std::unique_ptr<AudioOutputBackend> createAudioOutput() = 0;
    virtual std::unique_ptr<SoundEffectBackend> createSoundEffect() = 0;
    // A movie player whose picture is a child of `parent`.
    virtual std::unique_ptr<VideoPlayerBackend> createVideoPlayer(QWidget *parent) = 0;
    // A camera on the default video input; with `previewParent`, its preview is a child of it.
    virtual std::unique_ptr<CameraBackend> createCamera(QWidget *previewParent, PreviewFit fit = PreviewFit::Fit) = 0;

    // AMR-NB speech frames (storage form: a header byte and the speech bytes each, no file magic)
    // <-> 8000 Hz 16-bit mono little-endian PCM. Encoding uses the 12.2 kbit/s mode, one frame per
    // 160 samples, the last one padded with silence; nullopt when the encoder cannot start.
    virtual std::optional<QByteArray> encodeAmrFrames(const QByteArray &pcm) const = 0;
    // nullopt for a frame of an invalid type or cut short, or when the decoder cannot start.
    virtual std::optional<QByteArray> decodeAmrFrames(const QByteArray &frames) const = 0;
};

#define VelmorMediaBackend_iid "org.velmor.MediaBackend/1.1"
Q_DECLARE_INTERFACE(MediaBackend, VelmorMediaBackend_iid)
