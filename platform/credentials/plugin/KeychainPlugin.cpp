// velmor_keychain: saved passwords through the keychain library. Links Qt only besides it.
#include "KeychainBackend.h"

#include <qt6keychain/keychain.h>

class KeychainPlugin : public QObject, public KeychainBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmorKeychainBackend_iid)
    Q_INTERFACES(KeychainBackend)
public:
    // Each operation has its own job class; the key, the cleanup and the result handling are then
    // set once through the common base.
    void start(Operation operation, const QString &service, const QString &account, const QString &password,
               QObject *context, Done done) override
    {
        QKeychain::Job *job = nullptr;
        switch (operation) {
        case Operation::Write: {
            auto *write = new QKeychain::WritePasswordJob(service);
            write->setTextData(password);
            job = write;
            break;
        }
        case Operation::Read:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case Operation::Remove:
            job = new QKeychain::DeletePasswordJob(service);
            break;
        }
        job->setKey(account);
        // The job deletes itself after finishing, so no pointer to it may be kept.
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        // With context as the receiver, its destruction drops the connection: the job still runs
        // to its end, but done is not called.
        connect(job, &QKeychain::Job::finished, context, [operation, done = std::move(done)](QKeychain::Job *j) {
            switch (j->error()) {
            case QKeychain::NoError:
                // The cast holds only for Read, where the job was created as a ReadPasswordJob;
                // the others answer with an empty string.
                done(Outcome::Ok, operation == Operation::Read ? static_cast<QKeychain::ReadPasswordJob *>(j)->textData()
                                                               : QString());
                return;
            case QKeychain::EntryNotFound:
                done(Outcome::NotFound, QString());
                return;
            case QKeychain::NoBackendAvailable:
            case QKeychain::NotImplemented:
            // Grouped with a missing service, so the store also marks the keychain unavailable.
            // Errors in the default branch, such as denied access, become Failed and leave it
            // marked available.
            case QKeychain::OtherError:
                done(Outcome::Unavailable, QString());
                return;
            default:
                done(Outcome::Failed, QString());
                return;
            }
        });
        job->start();
    }
};

#include "KeychainPlugin.moc"
