#pragma once

#include <QObject>
#include <QString>
#include <QtPlugin>
#include <functional>

// The boundary to the keychain plugin, which holds the keychain library: opened on the first
// password read, write or removal.
class KeychainBackend
{
public:
    enum class Operation { Write, Read, Remove };
    enum class Outcome { Ok, NotFound, Unavailable, Failed };
    // `password` is the one read (Read and Ok only).
    using Done = std::function<void(Outcome outcome, const QString &password)>;

    virtual ~KeychainBackend() = default;
    // Starts one job on the entry `account` of `service`, never with the library's plain-text
    // fallback. `done` runs once, when the job ends, unless `context` is gone by then.
    virtual void start(Operation operation, const QString &service, const QString &account, const QString &password,
                       QObject *context, Done done) = 0;
};

#define VelmorKeychainBackend_iid "org.velmor.KeychainBackend/1.0"
Q_DECLARE_INTERFACE(KeychainBackend, VelmorKeychainBackend_iid)
