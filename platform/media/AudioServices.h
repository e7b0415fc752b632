#pragma once

#include "KZError.h"
#include "MediaBackend.h"

#include <QObject>
#include <QString>
#include <memory>

class QFile;

// Records voice to a WAV file (8000 Hz, 16-bit, mono PCM) with level metering.
class AudioRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static AudioRecorder &instance();
    static void setInstance(AudioRecorder *recorder);

    // Replaces a file already at the path. False (and nothing recorded) without an input device.
    virtual bool record(const QString &wavPath) = 0;
    // Ends the recording and completes the file; sends finished.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    // Seconds recorded so far (0 when nothing was recorded).
    virtual double currentTime() const = 0;
    // Average power of the latest input in dBFS (-160 for silence).
    virtual double averagePower() const = 0;

signals:
    void finished(bool successfully);
    void interrupted();
};

// Plays one audio file at a time.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static AudioPlayer &instance();
    static void setInstance(AudioPlayer *player);

    virtual bool play(const QString &path) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual QString currentFile() const = 0;

signals:
    void finished(bool successfully);
    void decodeError(const KZError &error);
};

// Short system sounds and vibration (a signal on the desktop).
class SystemSound : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static SystemSound &instance();
    static void setInstance(SystemSound *sound);

    // A bundle sound by file name (e.g. "msg.caf", "shake.wav") or a path.
    virtual void playSound(const QString &name) = 0;
    virtual void vibrate() = 0;

signals:
    void vibrated();
};

class QtAudioRecorder : public AudioRecorder
{
    Q_OBJECT
public:
    using AudioRecorder::AudioRecorder;
    ~QtAudioRecorder() override;

    bool record(const QString &wavPath) override;
    void stop() override;
    bool isRecording() const override { return m_input != nullptr; }
    double currentTime() const override;
    double averagePower() const override { return m_power; }

    // dBFS of a block of 16-bit PCM.
    static double averagePowerOf(const QByteArray &pcm);

private:
    void pull();
    void finish(bool ok);

    std::unique_ptr<AudioInputBackend> m_input;
    QFile *m_file = nullptr;
    qint64 m_bytes = 0;
    double m_power = -160;
};

class QtAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;
    ~QtAudioPlayer() override;

    // False for a missing file or without the multimedia plugin.
    bool play(const QString &path) override;
    void stop() override;
    bool isPlaying() const override;
    QString currentFile() const override { return m_file; }

private:
    std::unique_ptr<AudioOutputBackend> m_output;
    QString m_file;
};

class DesktopSystemSound : public SystemSound
{
    Q_OBJECT
public:
    using SystemSound::SystemSound;
    ~DesktopSystemSound() override;

    void playSound(const QString &name) override;
    void vibrate() override { emit vibrated(); }

    // Where a sound name is found: a file path as given, else the bundle (":/" and ":/sounds/").
    static QString resolve(const QString &name);
    // A WAV file that plays the resolved sound: a WAV as it is; 16-bit linear PCM in a CAF or AIFF
    // file (the bundle's other formats) copied once into a WAV in the cache folder. "" when the sound
    // is missing or in another encoding.
    static QString playableWav(const QString &name);

private:
    std::unique_ptr<SoundEffectBackend> m_effect;
};
