/*
 * Wraps QtMultimedia objects and the AMR narrow-band codec behind the backend interfaces. Each
 * create method returns a fresh wrapper owned by the caller; the wrapper owns its Qt objects and
 * passes their signals on to std::function callbacks, which may be left unset. Recording is
 * pulled: the ready callback tells the user of the input to call read(). The two codec methods
 * keep no state between calls, since each opens and closes its own encoder or decoder.
 */
#include "MediaPlugin.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSource>
#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtEndian>

extern "C" {
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

namespace {

// AMR narrow-band works on 20 ms frames, which is 160 samples at 8000 Hz.
constexpr int kAmrFrameSamples = 160;
// Speech bytes per frame for each frame type (header byte not included); 0 = not a valid type
// except 15 (no data).
constexpr int kAmrBlockSize[16] = {12, 13, 15, 17, 19, 20, 26, 31, 5, 0, 0, 0, 0, 0, 0, 0};

// QObject is a base here to own the audio source and to be the context of the connections, which
// lets stop() cut them with disconnect(this).
class AudioInput final : public QObject, public AudioInputBackend
{
public:
    void setCallbacks(std::function<void()> ready, std::function<void()> failed) override
    {
        m_ready = std::move(ready);
        m_failed = std::move(failed);
    }

    // Records 16-bit mono at the given rate. False means that there is no input device, that it
    // does not support this format, or that the source would not open; the failed callback is not
    // called for these.
    bool start(int sampleRate) override
    {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
        m_source = new QAudioSource(device, format, this);
        m_device = m_source->start();
        // Nothing is connected yet at this point, so the source can be deleted at once rather than
        // kept as in stop().
        if (!m_device) {
            delete m_source;
            m_source = nullptr;
            return false;
        }
        connect(m_device, &QIODevice::readyRead, this, [this]() {
            if (m_ready)
                m_ready();
        });
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            // Only a stop caused by an error is a failure; idle and suspended states pass
            // silently.
            if (state == QAudio::StoppedState && m_source->error() != QAudio::NoError && m_failed)
                m_failed();
        });
        return true;
    }

    QByteArray read() override { return m_device ? m_device->readAll() : QByteArray(); }

    // The source is kept until this object goes: stop() may run inside one of its signals.
    void stop() override
    {
        if (!m_source)
            return;
        // Both connections are cut before the source is stopped, so a requested stop reaches
        // neither callback. The device belongs to the source and is only forgotten here, after
        // which read() returns an empty array.
        if (m_device)
            m_device->disconnect(this);
        m_source->disconnect(this);
        m_source->stop();
        m_device = nullptr;
    }

private:
    std::function<void()> m_ready;
    std::function<void()> m_failed;
    QAudioSource *m_source = nullptr;
    QIODevice *m_device = nullptr;
};

class AudioOutput final : public QObject, public AudioOutputBackend
{
public:
    AudioOutput()
    {
        // The member initialisers below have already run, so player and output exist here. A
        // QMediaPlayer without an audio output plays silently.
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (!m_finished)
                return;
            // The end of the media and media that cannot be played are the two outcomes reported;
            // other statuses are ignored.
            if (status == QMediaPlayer::EndOfMedia)
                m_finished(true);
            else if (status == QMediaPlayer::InvalidMedia)
                m_finished(false);
        });
    }

    void setFinished(std::function<void(bool ok)> finished) override { m_finished = std::move(finished); }

    void play(const QUrl &source) override
    {
        m_player->setSource(source);
        m_player->play();
    }

    void stop() override { m_player->stop(); }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }

private:
    QMediaPlayer *m_player = new QMediaPlayer(this);
    QAudioOutput *m_output = new QAudioOutput(this);
    std::function<void(bool ok)> m_finished;
};

class VideoPlayer final : public QObject, public VideoPlayerBackend
{
public:
    explicit VideoPlayer(QWidget *parent)
        : m_view(new QVideoWidget(parent))
    {
        m_view->setAspectRatioMode(Qt::KeepAspectRatio);
        m_player->setVideoOutput(m_view);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (!m_finished)
                return;
            // An endlessly repeated movie has no end to report, but it can still fail as invalid
            // media.
            if (status == QMediaPlayer::EndOfMedia && m_player->loops() != QMediaPlayer::Infinite)
                m_finished(true);
            else if (status == QMediaPlayer::InvalidMedia)
                m_finished(false);
        });
    }
    // The player is stopped while its output widget still exists. The widget is also a child of
    // the parent given to the constructor, which may have deleted it already; m_view is then null
    // and the delete does nothing.
    ~VideoPlayer() override
    {
        m_player->stop();
        delete m_view;
    }

    QWidget *view() const override { return m_view; }
    void setFinished(std::function<void(bool ok)> finished) override { m_finished = std::move(finished); }
    void play(const QUrl &source, bool repeat) override
    {
        m_player->setLoops(repeat ? QMediaPlayer::Infinite : QMediaPlayer::Once);
        m_player->setSource(source);
        m_player->play();
    }
    void stop() override { m_player->stop(); }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }

private:
    QPointer<QVideoWidget> m_view;
    QMediaPlayer *m_player = new QMediaPlayer(this);
    QAudioOutput *m_output = new QAudioOutput(this);
    std::function<void(bool ok)> m_finished;
};

// The sound lives in this object, so the object has to be kept until the sound has ended.
class SoundEffect final : public SoundEffectBackend
{
public:
    void play(const QUrl &source) override
    {
        m_effect.setSource(source);
        m_effect.play();
    }

private:
    QSoundEffect m_effect;
};

class Camera final : public QObject, public CameraBackend
{
public:
    // With a parent the picture goes to a video widget and frames are taken from that widget's own
    // sink; without one a bare sink receives them and preview() stays null. Frame and capture
    // handlers work the same either way.
    Camera(QWidget *previewParent, MediaBackend::PreviewFit fit)
    {
        m_session->setCamera(m_camera);
        m_session->setImageCapture(m_capture);
        QVideoSink *sink = nullptr;
        if (previewParent) {
            m_preview = new QVideoWidget(previewParent);
            m_preview->setAspectRatioMode(fit == MediaBackend::PreviewFit::Fill ? Qt::KeepAspectRatioByExpanding
                                                                               : Qt::KeepAspectRatio);
            m_session->setVideoOutput(m_preview);
            sink = m_preview->videoSink();
        } else {
            sink = new QVideoSink(this);
            m_session->setVideoSink(sink);
        }
        connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            // With a step of 3, frames 0, 3 and 6 are handed over. The count moves only while a
            // handler is set, and skipped frames are spared the conversion to an image.
            if (m_onFrame && (m_frameCount++ % m_step) == 0)
                m_onFrame(frame.toImage());
        });
        connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &image) {
            if (m_onCapture)
                m_onCapture(image);
        });
    }

    ~Camera() override
    {
        m_camera->stop();
        // The session lets go of the widget before it is deleted. A preview already deleted by its
        // parent leaves m_preview null and skips this.
        if (m_preview) {
            m_session->setVideoOutput(nullptr);
            delete m_preview;
        }
    }

    QWidget *preview() const override { return m_preview; }

    void setFrameHandler(std::function<void(const QImage &frame)> handler, int step) override
    {
        m_onFrame = std::move(handler);
        // A step of 0 or less becomes 1, because the frame count is taken modulo this value.
        // Resetting the count makes the next frame the first one delivered.
        m_step = std::max(1, step);
        m_frameCount = 0;
    }

    void setCaptureHandler(std::function<void(const QImage &picture)> handler) override
    {
        m_onCapture = std::move(handler);
    }

    void start() override { m_camera->start(); }
    void stop() override { m_camera->stop(); }
    bool isActive() const override { return m_camera->isActive(); }
    void capture() override { m_capture->capture(); }
    bool hasTorch() const override { return m_camera->isTorchModeSupported(QCamera::TorchOn); }

    // Without a torch nothing changes, the flash included. Otherwise the flash mode follows the
    // torch wherever the camera supports that mode.
    void setTorch(bool on) override
    {
        if (!hasTorch())
            return;
        m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
        if (m_camera->isFlashModeSupported(on ? QCamera::FlashOn : QCamera::FlashOff))
            m_camera->setFlashMode(on ? QCamera::FlashOn : QCamera::FlashOff);
    }

private:
    QMediaCaptureSession *m_session = new QMediaCaptureSession(this);
    // The default camera is looked up when the object is made; a later change of the system
    // default does not switch it.
    QCamera *m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    QImageCapture *m_capture = new QImageCapture(this);
    QPointer<QVideoWidget> m_preview;
    std::function<void(const QImage &)> m_onFrame;
    std::function<void(const QImage &)> m_onCapture;
    int m_step = 1;
    int m_frameCount = 0;
};

} // namespace

bool MediaPlugin::hasAudioInput() const
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool MediaPlugin::hasCamera() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

std::unique_ptr<AudioInputBackend> MediaPlugin::createAudioInput()
{
    return std::make_unique<AudioInput>();
}

std::unique_ptr<AudioOutputBackend> MediaPlugin::createAudioOutput()
{
    return std::make_unique<AudioOutput>();
}

std::unique_ptr<SoundEffectBackend> MediaPlugin::createSoundEffect()
{
    return std::make_unique<SoundEffect>();
}

std::unique_ptr<VideoPlayerBackend> MediaPlugin::createVideoPlayer(QWidget *parent)
{
    return std::make_unique<VideoPlayer>(parent);
}

std::unique_ptr<CameraBackend> MediaPlugin::createCamera(QWidget *previewParent, PreviewFit fit)
{
    return std::make_unique<Camera>(previewParent, fit);
}

// Takes 16-bit little-endian mono samples and returns bare frames, each with its header byte,
// without a file header. An odd last byte is ignored, and empty input gives an empty array;
// nullopt means that the encoder could not be opened.
std::optional<QByteArray> MediaPlugin::encodeAmrFrames(const QByteArray &pcm) const
{
    void *state = Encoder_Interface_init(0);
    if (!state)
        return std::nullopt;
    QByteArray out;
    const qsizetype samples = pcm.size() / 2;
    short frame[kAmrFrameSamples];
    unsigned char encoded[64];
    // The last frame is filled up with silence: 400 samples start frames at 0, 160 and 320, and
    // the third holds 80 samples and 80 zeros.
    for (qsizetype start = 0; start < samples; start += kAmrFrameSamples) {
        for (int i = 0; i < kAmrFrameSamples; ++i) {
            const qsizetype s = start + i;
            frame[i] = s < samples ? qFromLittleEndian<qint16>(pcm.constData() + 2 * s) : 0;
        }
        const int n = Encoder_Interface_Encode(state, MR122, frame, encoded, 0);
        if (n > 0)
            out.append(reinterpret_cast<const char *>(encoded), n);
    }
    Encoder_Interface_exit(state);
    return out;
}

// Reverses encodeAmrFrames(): each frame becomes 160 little-endian samples, or 320 bytes. The
// input must start at a frame header, since its first byte is read as one. A bad frame discards
// the whole result, including what was decoded before it.
std::optional<QByteArray> MediaPlugin::decodeAmrFrames(const QByteArray &frames) const
{
    void *state = Decoder_Interface_init();
    if (!state)
        return std::nullopt;
    QByteArray pcm;
    short frame[kAmrFrameSamples];
    qsizetype pos = 0;
    bool ok = true;
    while (pos < frames.size()) {
        // The frame type sits in bits 3 to 6 of the header: 0x3C >> 3 is 7, whose block of 31
        // bytes plus the header makes 32.
        const int type = (static_cast<unsigned char>(frames.at(pos)) >> 3) & 0x0f;
        const int size = kAmrBlockSize[type] + 1;
        // Rejects types 9 to 14 and a frame cut off by the end of the data, before the decoder
        // would read past it. Type 15 passes with its header alone, so pos still advances by 1.
        if ((kAmrBlockSize[type] == 0 && type != 15) || pos + size > frames.size()) {
            ok = false;
            break;
        }
        Decoder_Interface_Decode(state, reinterpret_cast<const unsigned char *>(frames.constData() + pos), frame, 0);
        for (short s : frame) {
            char b[2];
            qToLittleEndian<qint16>(s, b);
            pcm.append(b, 2);
        }
        pos += size;
    }
    // Both ways out of the loop arrive here, so the decoder is closed before a failure is
    // returned.
    Decoder_Interface_exit(state);
    if (!ok)
        return std::nullopt;
    return pcm;
}
