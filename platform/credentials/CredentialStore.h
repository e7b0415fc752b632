#pragma once

#include "KeychainBackend.h"

#include <QObject>
#include <QString>
#include <functional>

// Saved passwords, kept by the system's keychain and never in the program's own files.
// Every answer comes once, from the event loop.
//
// Desktop: QtKeychain (in the plugin velmor_keychain, opened on first use) under the service name
// credentials/service. When no keychain service answers, or the plugin cannot be loaded, nothing
// is stored anywhere and the answer is Unavailable.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };
    Q_ENUM(Status)

    struct Result
    {
        Status status = Status::Failed;
        QString password; // read answers only
        QString message;  // why, for the user, when not Ok
        bool ok() const { return status == Status::Ok; }
    };
    using Callback = std::function<void(const Result &result)>;

    using QObject::QObject;

    static CredentialStore &instance();
    static void setInstance(CredentialStore *store);

    virtual void writePassword(const QString &account, const QString &password, Callback done) = 0;
    virtual void readPassword(const QString &account, Callback done) = 0;
    // Removing an account that has no password answers Ok.
    virtual void removePassword(const QString &account, Callback done) = 0;
    // False once the keychain has been found missing in this run.
    virtual bool isAvailable() const = 0;
};

class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    using CredentialStore::CredentialStore;

    void writePassword(const QString &account, const QString &password, Callback done) override;
    void readPassword(const QString &account, Callback done) override;
    void removePassword(const QString &account, Callback done) override;
    bool isAvailable() const override { return m_available; }

    static QString serviceName();

private:
    using Kind = KeychainBackend::Operation;
    void run(Kind kind, const QString &account, const QString &password, Callback done);

    bool m_available = true;
};
