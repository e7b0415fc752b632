#pragma once

#include "AudioServices.h"
#include "CredentialStore.h"
#include "FakeAnswerQueue.h"
#include "MediaPicker.h"
#include "Reachability.h"

#include <QHash>
#include <QStringList>

// Recording fakes of the device services. Each installs itself as the shared instance while it lives.

class FakeMediaPicker : public MediaPicker
{
    Q_OBJECT
public:
    FakeMediaPicker() { MediaPicker::setInstance(this); }
    ~FakeMediaPicker() override { MediaPicker::setInstance(nullptr); }

    bool isSourceAvailable(Source source) const override
    {
        return source == Source::Camera ? cameraAvailable : true;
    }
    void pickImage(Source source, QWidget *parent, Completion done) override;

    bool cameraAvailable = true;
    Picked answer;          // what the user "picks"; a null image answers cancelled; no stored
                            // picture means the image as it stands
    QList<Source> requests; // sources asked for

private:
    FakeAnswerQueue m_queue;
};

// Records without a microphone: record() writes the WAV file of `recordedSeconds` of silence
// when stopped.
class FakeAudioRecorder : public AudioRecorder
{
    Q_OBJECT
public:
    FakeAudioRecorder() { AudioRecorder::setInstance(this); }
    ~FakeAudioRecorder() override { AudioRecorder::setInstance(nullptr); }

    bool record(const QString &wavPath) override;
    void stop() override;
    bool isRecording() const override { return recording; }
    double currentTime() const override { return recording || stopped ? recordedSeconds : 0; }
    double averagePower() const override { return power; }

    bool available = true;
    double recordedSeconds = 0;
    double power = -160;
    bool recording = false;
    bool stopped = false;
    QStringList paths;
};

class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    FakeAudioPlayer() { AudioPlayer::setInstance(this); }
    ~FakeAudioPlayer() override { AudioPlayer::setInstance(nullptr); }

    bool play(const QString &path) override { played << path; playing = true; current = path; return true; }
    void stop() override { ++stops; playing = false; }
    bool isPlaying() const override { return playing; }
    QString currentFile() const override { return current; }

    // Plays the end of the clip.
    void finishPlaying(bool ok = true) { playing = false; emit finished(ok); }

    QStringList played;
    int stops = 0;
    bool playing = false;
    QString current;
};

class FakeSystemSound : public SystemSound
{
    Q_OBJECT
public:
    FakeSystemSound() { SystemSound::setInstance(this); }
    ~FakeSystemSound() override { SystemSound::setInstance(nullptr); }

    void playSound(const QString &name) override { sounds << name; }
    void vibrate() override { ++vibrations; emit vibrated(); }

    QStringList sounds;
    int vibrations = 0;
};

class FakeReachability : public Reachability
{
    Q_OBJECT
public:
    FakeReachability() { Reachability::setInstance(this); }
    ~FakeReachability() override { Reachability::setInstance(nullptr); }

    bool isReachable() const override { return reachable; }
    void setReachable(bool now)
    {
        if (now == reachable)
            return;
        reachable = now;
        emit reachabilityChanged(now);
    }

    bool reachable = true;
};

// An in-memory keychain; `available` false plays a machine without a keychain service.
class FakeCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    FakeCredentialStore() { CredentialStore::setInstance(this); }
    ~FakeCredentialStore() override { CredentialStore::setInstance(nullptr); }

    void writePassword(const QString &account, const QString &password, Callback done) override;
    void readPassword(const QString &account, Callback done) override;
    void removePassword(const QString &account, Callback done) override;
    bool isAvailable() const override { return available; }

    bool available = true;
    QHash<QString, QString> passwords;
    QStringList calls; // "write:ACCOUNT", "read:ACCOUNT", "remove:ACCOUNT"

private:
    void answer(Callback done, const Result &result);
    FakeAnswerQueue m_queue;
};
