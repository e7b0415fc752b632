#include "AudioServices.h"

#include "AmrCodec.h"
#include "MediaModule.h"
#include "ServiceSlot.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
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
    m_input->setCallbacks([this]() { pull(); },
                          [this]() {
                              emit interrupted();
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
        pull();
        m_input->stop();
        disposeLater(std::move(m_input));
    }
    if (m_file) {
        const QByteArray header = WavFile::wrap(QByteArray(), AmrCodec::kSampleRate, 1).left(kHeaderBytes);
        QByteArray fixed = header;
        qToLittleEndian<quint32>(static_cast<quint32>(36 + m_bytes), fixed.data() + 4);
        qToLittleEndian<quint32>(static_cast<quint32>(m_bytes), fixed.data() + 40);
        m_file->seek(0);
        m_file->write(fixed);
        m_file->close();
        m_file->deleteLater();
        m_file = nullptr;
    }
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
    if (QFileInfo::exists(name))
        return name;
    for (const QString &prefix : {QStringLiteral(":/"), QStringLiteral(":/sounds/")}) {
        if (QFileInfo::exists(prefix + name))
            return prefix + name;
    }
    return QString();
}

void DesktopSystemSound::playSound(const QString &name)
{
    const QString path = resolve(name);
    if (path.isEmpty() || !path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        // Only WAV plays as a short effect here; other bundle formats give the system's beep.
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
    m_effect->play(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path));
}
