#include "CredentialStore.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ServiceSlot.h"

#include <QPointer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

const QString kUnavailableText = QStringLiteral("系统钥匙串不可用，密码未保存");
} // namespace

VELMOR_SERVICE_INSTANCE(CredentialStore, KeychainCredentialStore)

QString KeychainCredentialStore::serviceName()
{
    const QString name = AppSettings::instance().string(QStringLiteral("credentials/service")).trimmed();
    return name.isEmpty() ? QStringLiteral("velmor") : name;
}

void KeychainCredentialStore::writePassword(const QString &account, const QString &password, Callback done)
{
    run(Kind::Write, account, password, std::move(done));
}

void KeychainCredentialStore::readPassword(const QString &account, Callback done)
{
    run(Kind::Read, account, QString(), std::move(done));
}

void KeychainCredentialStore::removePassword(const QString &account, Callback done)
{
    run(Kind::Remove, account, QString(), std::move(done));
}

void KeychainCredentialStore::run(Kind kind, const QString &account, const QString &password, Callback done)
{
    auto answered = std::make_shared<bool>(false);
    QPointer<KeychainCredentialStore> self(this);
    auto answer = [self, done, answered](const Result &result) {
        if (*answered)
            return;
        *answered = true;
        if (self && result.status == Status::Unavailable)
            self->m_available = false;
        if (done)
            done(result);
    };

    if (account.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [answer]() { answer({Status::Failed, QString(), QStringLiteral("账号为空")}); }, Qt::QueuedConnection);
        return;
    }

    QKeychain::Job *job = nullptr;
    const QString service = serviceName();
    switch (kind) {
    case Kind::Write: {
        auto *w = new QKeychain::WritePasswordJob(service);
        w->setTextData(password);
        job = w;
        break;
    }
    case Kind::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Kind::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setKey(account);
    job->setAutoDelete(true);
    // Never the plain-text file that the library can fall back to.
    job->setInsecureFallback(false);

    connect(job, &QKeychain::Job::finished, this, [answer, kind](QKeychain::Job *j) {
        Result r;
        switch (j->error()) {
        case QKeychain::NoError:
            r.status = Status::Ok;
            if (kind == Kind::Read)
                r.password = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
            break;
        case QKeychain::EntryNotFound:
            r.status = kind == Kind::Remove ? Status::Ok : Status::NotFound;
            break;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        case QKeychain::OtherError:
            r.status = Status::Unavailable;
            r.message = kUnavailableText;
            break;
        default:
            r.status = Status::Failed;
            r.message = QStringLiteral("无法访问系统钥匙串");
            break;
        }
        answer(r);
    });

    // A keychain that never answers (locked, hung service) counts as unavailable.
    const int timeoutMs = std::max(1000, AppSettings::instance().integer(QStringLiteral("credentials/timeoutMs"), 10000));
    ClockTimer::singleShot(timeoutMs, this, [answer]() { answer({Status::Unavailable, QString(), kUnavailableText}); });
    job->start();
}
