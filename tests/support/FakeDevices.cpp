/*
 * Imitates picking images, recording audio and storing passwords, logging each call before it
 * looks at availability, so refused calls show up too. The picker and the password store settle
 * their outcome during the call and pass the callback to a FakeAnswerQueue; the recorder instead
 * writes its file and emits finished inside stop().
 */
#include "FakeDevices.h"

#include "AmrCodec.h"

#include <QFile>

void FakeMediaPicker::pickImage(Source source, QWidget *parent, Completion done)
{
    Q_UNUSED(parent)
    requests << source;
    Picked picked = isSourceAvailable(source) ? answer : Picked();
    if (picked.stored.isNull())
        picked.stored = picked.image; // an answer given upright is stored so
    m_queue.add(nullptr, [done, picked]() { if (done) done(picked, picked.image.isNull()); }, {});
}

bool FakeAudioRecorder::record(const QString &wavPath)
{
    paths << wavPath;
    if (!available)
        return false;
    // Clears an older recording, so the path stays empty until stop() writes to it.
    QFile::remove(wavPath);
    recording = true;
    stopped = false;
    return true;
}

void FakeAudioRecorder::stop()
{
    // A stop without a running recording writes nothing and emits nothing.
    if (!recording)
        return;
    recording = false;
    stopped = true;
    // Each mono sample takes two bytes: 1.5 seconds give 1.5 × kSampleRate samples and 3 ×
    // kSampleRate bytes of zeros.
    const int samples = static_cast<int>(recordedSeconds * AmrCodec::kSampleRate);
    QFile file(paths.last());
    if (file.open(QIODevice::WriteOnly))
        file.write(WavFile::wrap(QByteArray(samples * 2, '\0'), AmrCodec::kSampleRate, 1));
    emit finished(true);
}

void FakeCredentialStore::answer(Callback done, const Result &result)
{
    m_queue.add(nullptr, [done, result]() { if (done) done(result); }, {});
}

void FakeCredentialStore::writePassword(const QString &account, const QString &password, Callback done)
{
    calls << QStringLiteral("write:") + account;
    if (!available) {
        answer(done, {Status::Unavailable, QString(), QStringLiteral("系统钥匙串不可用，密码未保存")});
        return;
    }
    // Stored before the answer is queued, so a read issued right after already finds the password.
    passwords.insert(account, password);
    answer(done, {Status::Ok, QString(), QString()});
}

void FakeCredentialStore::readPassword(const QString &account, Callback done)
{
    calls << QStringLiteral("read:") + account;
    if (!available)
        answer(done, {Status::Unavailable, QString(), QStringLiteral("系统钥匙串不可用，密码未保存")});
    else if (passwords.contains(account))
        answer(done, {Status::Ok, passwords.value(account), QString()});
    else
        answer(done, {Status::NotFound, QString(), QString()});
}

void FakeCredentialStore::removePassword(const QString &account, Callback done)
{
    calls << QStringLiteral("remove:") + account;
    if (!available) {
        answer(done, {Status::Unavailable, QString(), QStringLiteral("系统钥匙串不可用，密码未保存")});
        return;
    }
    // Removing an account that has no password also answers Ok.
    passwords.remove(account);
    answer(done, {Status::Ok, QString(), QString()});
}
