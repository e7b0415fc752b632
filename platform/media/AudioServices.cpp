/*
 * Records voice to a WAV file, plays audio files and plays short sounds, each through a backend
 * object made by the plugin from MediaModule. In the recorder the backend's callback drives
 * pull(), which appends samples to the file and updates the byte count and level, while every
 * ending goes through finish(), which completes the header. The sound part turns CAF and AIFF
 * files into cached WAV files before playing them.
 */
#include "AudioServices.h"

#include "AmrCodec.h"
#include "MediaModule.h"
#include "ServiceSlot.h"

#include <QApplication>
#include <QFile>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>
#include <cmath>

namespace {
constexpr int kHeaderBytes = 44;

// Deletes a backend object once control is back in the event loop: it may be the one whose
// callback is running.
template <class T>
void disposeLater(std::unique_ptr<T> object)
{
    if (!object)
        return;
    T *raw = object.release();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [raw]() { delete raw; }, Qt::QueuedConnection);
}
} // namespace

VELMOR_SERVICE_INSTANCE(AudioRecorder, QtAudioRecorder)

VELMOR_SERVICE_INSTANCE(AudioPlayer, QtAudioPlayer)

VELMOR_SERVICE_INSTANCE(SystemSound, DesktopSystemSound)

// ---- QtAudioRecorder

QtAudioRecorder::~QtAudioRecorder()
{
    // Destroying the recorder during a recording still completes the WAV header and emits
    // finished(false).
    if (m_input)
        finish(false);
}

double QtAudioRecorder::averagePowerOf(const QByteArray &pcm)
{
    const qsizetype n = pcm.size() / 2;
    if (n == 0)
        return -160;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double s = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        sum += s * s;
    }
    // Full scale is 1.0, so a block of constant samples of 16384 has an RMS of 0.5 and gives about
    // -6 dBFS. The 1e-8 cut-off corresponds to -160 dB and keeps log10 away from zero.
    const double rms = std::sqrt(sum / static_cast<double>(n));
    return rms <= 1e-8 ? -160 : std::max(-160.0, 20 * std::log10(rms));
}

bool QtAudioRecorder::record(const QString &wavPath)
{
    if (m_input)
        finish(false);
    MediaBackend *media = MediaModule::backend();
    if (!media)
        return false;
    std::unique_ptr<AudioInputBackend> input = media->createAudioInput();
    // The device is started before the old file is removed, so a refused start leaves that file as
    // it was.
    if (!input->start(AmrCodec::kSampleRate))
        return false;

    QFile::remove(wavPath);
    m_file = new QFile(wavPath, this);
    if (!m_file->open(QIODevice::WriteOnly)) {
        delete m_file;
        m_file = nullptr;
        input->stop();
        return false;
    }
    m_file->write(QByteArray(kHeaderBytes, '\0')); // completed in finish()
    m_bytes = 0;
    m_power = -160;
    m_input = std::move(input);
    // Set once m_file and m_input are in place, since pull() does nothing without both.
    m_input->setCallbacks([this]() { pull(); },
                          [this]() {
                              emit interrupted();
                              // What was written before the device failed still counts: 3200 bytes
                              // give finished(true), none gives finished(false).
                              finish(m_bytes > 0);
                          });
    return true;
}

void QtAudioRecorder::pull()
{
    if (!m_input || !m_file)
        return;
    const QByteArray chunk = m_input->read();
    if (chunk.isEmpty())
        return;
    m_file->write(chunk);
    m_bytes += chunk.size();
    m_power = averagePowerOf(chunk);
}

double QtAudioRecorder::currentTime() const
{
    // Two bytes per sample: 16000 bytes are 1 second. The count survives finish(), so the length
    // can still be read afterwards.
    return static_cast<double>(m_bytes) / (2.0 * AmrCodec::kSampleRate);
}

void QtAudioRecorder::stop()
{
    if (m_input)
        finish(true);
}

void QtAudioRecorder::finish(bool ok)
{
    if (m_input) {
        // The last samples are read before the device stops, and pull() needs m_input and m_file
        // still set.
        pull();
        m_input->stop();
        disposeLater(std::move(m_input));
    }
    if (m_file) {
        const QByteArray header = WavFile::wrap(QByteArray(), AmrCodec::kSampleRate, 1).left(kHeaderBytes);
        QByteArray fixed = header;
        // Only the two sizes depend on the length: for 16000 bytes, offset 4 gets 16036 and offset
        // 40 gets 16000.
        qToLittleEndian<quint32>(static_cast<quint32>(36 + m_bytes), fixed.data() + 4);
        qToLittleEndian<quint32>(static_cast<quint32>(m_bytes), fixed.data() + 40);
        m_file->seek(0);
        m_file->write(fixed);
        m_file->close();
        m_file->deleteLater();
        m_file = nullptr;
    }
    // Both members are null by now, so a listener sees isRecording() false and can call record()
    // from here.
    emit finished(ok);
}

// ---- QtAudioPlayer

QtAudioPlayer::~QtAudioPlayer() = default;

bool QtAudioPlayer::play(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    if (!m_output) {
        MediaBackend *media = MediaModule::backend();
        if (!media)
            return false;
        // The output is created once and kept for later files. A playback failure is passed on as
        // decodeError alone, without finished(false).
        m_output = media->createAudioOutput();
        m_output->setFinished([this](bool ok) {
            if (ok)
                emit finished(true);
            else
                emit decodeError(KZError(QStringLiteral("无法播放"), 3003));
        });
    }
    m_output->stop();
    m_file = path;
    m_output->play(QUrl::fromLocalFile(path));
    return true;
}

void QtAudioPlayer::stop()
{
    if (m_output)
        m_output->stop();
}

bool QtAudioPlayer::isPlaying() const
{
    return m_output && m_output->isPlaying();
}

// ---- DesktopSystemSound

DesktopSystemSound::~DesktopSystemSound() = default;

QString DesktopSystemSound::resolve(const QString &name)
{
    // A real path wins over the bundle: "msg.caf" is looked for in the working directory, then as
    // ":/msg.caf", then as ":/sounds/msg.caf".
    if (QFileInfo::exists(name))
        return name;
    for (const QString &prefix : {QStringLiteral(":/"), QStringLiteral(":/sounds/")}) {
        if (QFileInfo::exists(prefix + name))
            return prefix + name;
    }
    return QString();
}

namespace {

quint32 be32(const QByteArray &b, qsizetype at) { return qFromBigEndian<quint32>(b.constData() + at); }

// 16-bit samples of a CAF file's linear PCM, as little-endian PCM.
std::optional<WavFile::Audio> cafAudio(const QByteArray &b)
{
    if (b.size() < 8 || !b.startsWith("caff"))
        return std::nullopt;
    std::optional<WavFile::Audio> audio;
    bool littleEndian = false;
    qsizetype at = 8;
    while (at + 12 <= b.size()) {
        const QByteArray type = b.mid(at, 4);
        const qint64 size = qFromBigEndian<qint64>(b.constData() + at + 4);
        const qsizetype body = at + 12;
        // A chunk may not reach past the end of the file, except a "data" chunk of size -1, which
        // runs to the end.
        if (size < 0 || size > b.size() - body) {
            if (type != "data" || size != -1)
                return std::nullopt;
        }
        if (type == "desc" && size >= 32) {
            const double rate = qFromBigEndian<double>(b.constData() + body);
            const quint32 flags = be32(b, body + 12);
            const quint32 channels = be32(b, body + 24);
            const quint32 bits = be32(b, body + 28);
            // Bit 0 of the flags marks float samples, which are refused like any width but 16
            // bits. The channel and rate limits keep the conversions to int below in range.
            if (b.mid(body + 8, 4) != "lpcm" || bits != 16 || (flags & 1) || channels < 1 || channels > 8 || rate < 1
                || rate > 384000)
                return std::nullopt;
            littleEndian = flags & 2;
            audio = WavFile::Audio{int(rate), int(channels), 16, {}};
        } else if (type == "data" && audio) {
            const qsizetype length = size == -1 ? b.size() - body : qsizetype(size);
            if (length < 4)
                return std::nullopt;
            // A trailing half sample is dropped: length 11 less 4 is 7, rounded down to 6 bytes.
            QByteArray pcm = b.mid(body + 4, (length - 4) & ~qsizetype(1)); // after the edit count
            if (!littleEndian) {
                for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
                    std::swap(pcm[i], pcm[i + 1]);
            }
            audio->pcm = pcm;
            return audio;
        }
        // A "data" chunk of size -1 that comes before "desc" cannot be stepped over.
        if (size < 0)
            return std::nullopt;
        at = body + qsizetype(size);
    }
    return std::nullopt;
}

// An 80-bit extended float (the AIFF sample rate).
double extended80(const QByteArray &b, qsizetype at)
{
    // The sign bit is masked off and the 15-bit exponent has a bias of 16383. The mantissa carries
    // its leading 1 explicitly in bit 63, hence the 63 taken off below. For 8000 Hz the exponent
    // field is 0x400B, giving 12, and the mantissa 0xFA00000000000000 times 2^(12 - 63) is 8000.
    const int exponent = ((quint8(b[at]) & 0x7f) << 8 | quint8(b[at + 1])) - 16383;
    const quint64 mantissa = qFromBigEndian<quint64>(b.constData() + at + 2);
    return std::ldexp(double(mantissa), exponent - 63);
}

std::optional<WavFile::Audio> aiffAudio(const QByteArray &b)
{
    if (b.size() < 12 || !b.startsWith("FORM") || b.mid(8, 4) != "AIFF")
        return std::nullopt;
    std::optional<WavFile::Audio> audio;
    qsizetype at = 12;
    while (at + 8 <= b.size()) {
        const QByteArray type = b.mid(at, 4);
        const quint32 size = be32(b, at + 4);
        const qsizetype body = at + 8;
        if (size > quint32(b.size() - body))
            return std::nullopt;
        if (type == "COMM" && size >= 18) {
            const int channels = qFromBigEndian<quint16>(b.constData() + body);
            const int bits = qFromBigEndian<quint16>(b.constData() + body + 6);
            const double rate = extended80(b, body + 8);
            if (bits != 16 || channels < 1 || channels > 8 || !(rate >= 1 && rate <= 384000))
                return std::nullopt;
            audio = WavFile::Audio{int(rate), channels, 16, {}};
        } else if (type == "SSND" && audio && size >= 8) {
            const quint32 offset = be32(b, body);
            // Checked before the subtraction below, which is unsigned and would wrap round. With
            // size 1008 and offset 0, 1000 bytes of samples start 8 bytes into the body.
            if (offset > size - 8)
                return std::nullopt;
            QByteArray pcm = b.mid(body + 8 + offset, (size - 8 - offset) & ~quint32(1));
            for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
                std::swap(pcm[i], pcm[i + 1]);
            audio->pcm = pcm;
            return audio;
        }
        // AIFF pads odd chunks to an even length; the CAF loop above adds no such byte.
        at = body + qsizetype(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace

QString DesktopSystemSound::playableWav(const QString &name)
{
    const QString path = resolve(name);
    if (path.isEmpty() || path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return path;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = in.readAll();
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/sounds"));
    // Named by content, so a changed sound is copied again.
    const QString wav = cache.filePath(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex())
                                       + QStringLiteral(".wav"));
    if (QFileInfo::exists(wav))
        return wav;
    std::optional<WavFile::Audio> audio = cafAudio(bytes);
    if (!audio)
        audio = aiffAudio(bytes);
    if (!audio || audio->pcm.isEmpty() || !cache.mkpath(QStringLiteral(".")))
        return QString();
    // The file appears under its final name only when complete; the exists() test above would
    // otherwise accept a partial copy on later calls.
    QSaveFile out(wav);
    const QByteArray data = WavFile::wrap(audio->pcm, audio->sampleRate, audio->channels);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return QString();
    return wav;
}

void DesktopSystemSound::playSound(const QString &name)
{
    const QString path = playableWav(name);
    if (path.isEmpty()) {
        // A missing sound or one in another encoding gives the system's beep.
        QApplication::beep();
        return;
    }
    if (!m_effect) {
        MediaBackend *media = MediaModule::backend();
        if (!media) {
            QApplication::beep();
            return;
        }
        m_effect = media->createSoundEffect();
    }
    // A resource path becomes a qrc URL: ":/sounds/shake.wav" turns into "qrc:/sounds/shake.wav".
    m_effect->play(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path));
}
