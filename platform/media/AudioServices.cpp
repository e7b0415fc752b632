#include "AudioServices.h"

#include "AmrCodec.h"
#include "ServiceSlot.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSource>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>
#include <cmath>

namespace {
constexpr int kHeaderBytes = 44;
} // namespace

VELMOR_SERVICE_INSTANCE(AudioRecorder, QtAudioRecorder)

VELMOR_SERVICE_INSTANCE(AudioPlayer, QtAudioPlayer)

VELMOR_SERVICE_INSTANCE(SystemSound, DesktopSystemSound)

// ---- QtAudioRecorder

QtAudioRecorder::~QtAudioRecorder()
{
    if (m_source)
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
    if (m_source)
        finish(false);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(AmrCodec::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;

    QFile::remove(wavPath);
    m_file = new QFile(wavPath, this);
    if (!m_file->open(QIODevice::WriteOnly)) {
        delete m_file;
        m_file = nullptr;
        return false;
    }
    m_file->write(QByteArray(kHeaderBytes, '\0')); // completed in finish()
    m_bytes = 0;
    m_power = -160;
    m_source = new QAudioSource(device, format, this);
    m_input = m_source->start();
    if (!m_input) {
        finish(false);
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &QtAudioRecorder::pull);
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            emit interrupted();
            finish(m_bytes > 0);
        }
    });
    return true;
}

void QtAudioRecorder::pull()
{
    if (!m_input || !m_file)
        return;
    const QByteArray chunk = m_input->readAll();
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
    if (m_source)
        finish(true);
}

void QtAudioRecorder::finish(bool ok)
{
    if (m_source) {
        pull();
        m_source->disconnect(this);
        m_source->stop();
        m_source->deleteLater();
        m_source = nullptr;
        m_input = nullptr;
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

bool QtAudioPlayer::play(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia)
                emit finished(true);
            else if (status == QMediaPlayer::InvalidMedia)
                emit decodeError(KZError(QStringLiteral("无法播放"), 3003));
        });
    }
    m_player->stop();
    m_file = path;
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
    return true;
}

void QtAudioPlayer::stop()
{
    if (m_player)
        m_player->stop();
}

bool QtAudioPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

// ---- DesktopSystemSound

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
    if (!m_effect)
        m_effect = new QSoundEffect(this);
    m_effect->setSource(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path));
    m_effect->play();
}
