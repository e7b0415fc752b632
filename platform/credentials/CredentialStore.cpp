/*
 * Runs password writes, reads and removals as jobs of a keychain plugin and turns each outcome
 * into a Result. The three public calls share run(), whose answer function is used by the early
 * failures, the timeout and the backend's reply alike. An Unavailable result clears m_available
 * for good, but later calls still try the backend.
 */
#include "CredentialStore.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ModulePlugin.h"
#include "ServiceSlot.h"

#include <QPointer>
#include <memory>

namespace {

const QString kUnavailableText = QStringLiteral("系统钥匙串不可用，密码未保存");
} // namespace

VELMOR_SERVICE_INSTANCE(CredentialStore, KeychainCredentialStore)

QString KeychainCredentialStore::serviceName()
{
    // Entries are filed under this name, so changing the setting hides the passwords saved under
    // the former one.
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
    // The timeout and the backend's reply share this flag: the first to come is delivered, the
    // other dropped.
    auto answered = std::make_shared<bool>(false);
    QPointer<KeychainCredentialStore> self(this);
    auto answer = [self, done, answered](const Result &result) {
        if (*answered)
            return;
        *answered = true;
        // Cleared before done runs, so the callback already sees isAvailable() as false.
        if (self && result.status == Status::Unavailable)
            self->m_available = false;
        if (done)
            done(result);
    };

    // Answered with Failed, because an empty account says nothing about the keychain and must not
    // clear m_available.
    if (account.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [answer]() { answer({Status::Failed, QString(), QStringLiteral("账号为空")}); }, Qt::QueuedConnection);
        return;
    }

    auto *backend = ModulePlugin::load<KeychainBackend>(QStringLiteral("velmor_keychain"),
                                                        QStringLiteral("Passwords cannot be kept"));
    if (!backend) {
        QMetaObject::invokeMethod(
            this, [answer]() { answer({Status::Unavailable, QString(), kUnavailableText}); }, Qt::QueuedConnection);
        return;
    }
    using Outcome = KeychainBackend::Outcome;
    // A keychain that never answers (locked, hung service) counts as unavailable.
    const int timeoutMs = std::max(1000, AppSettings::instance().integer(QStringLiteral("credentials/timeoutMs"), 10000));
    ClockTimer::singleShot(timeoutMs, this, [answer]() { answer({Status::Unavailable, QString(), kUnavailableText}); });
    backend->start(kind, serviceName(), account, password, this, [answer, kind](Outcome outcome, const QString &pw) {
        Result r;
        switch (outcome) {
        case Outcome::Ok:
            r.status = Status::Ok;
            r.password = pw;
            break;
        case Outcome::NotFound:
            // For a removal a missing entry is the wanted end state; a read keeps NotFound so the
            // caller can tell it from a failure.
            r.status = kind == Kind::Remove ? Status::Ok : Status::NotFound;
            break;
        case Outcome::Unavailable:
            r.status = Status::Unavailable;
            r.message = kUnavailableText;
            break;
        case Outcome::Failed:
            r.status = Status::Failed;
            r.message = QStringLiteral("无法访问系统钥匙串");
            break;
        }
        answer(r);
    });
}
