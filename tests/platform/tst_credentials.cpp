/*
 * Exercises two credential stores through one callback interface: a fake that holds passwords
 * itself, and the keychain store, whose backend is loaded from a plugin at run time. wait() turns
 * each callback answer into a returned Result, so the tests read as plain sequences of write, read
 * and remove. For the keychain store the checks go beyond the answer: the files under the data
 * root are searched for the secret, and the process memory map shows which libraries were loaded
 * and when.
 */
#include "AppSettings.h"
#include "CredentialStore.h"
#include "FakeDevices.h"
#include "TestMain.h"
#include "WithoutPlugins.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace {

// Matches a plain substring of the memory map, so "libqt6keychain" is found whatever version
// suffix the file carries. Where the map cannot be opened the result is false, the same as for a
// library that is not loaded.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestCredentials : public QObject
{
    Q_OBJECT

    static CredentialStore::Result wait(std::function<void(CredentialStore::Callback)> call)
    {
        bool done = false;
        CredentialStore::Result result;
        call([&](const CredentialStore::Result &r) {
            result = r;
            done = true;
        });
        // Runs the event loop for up to 20 seconds, so an answer may come inside the call or
        // later. After a timeout the test goes on with a default Result and only a warning tells
        // of it.
        if (!QTest::qWaitFor([&]() { return done; }, 20000))
            qWarning("no answer");
        return result;
    }

    // Every file under the data root that holds `needle`.
    static QStringList filesContaining(const QByteArray &needle)
    {
        QStringList hits;
        // Without the Hidden flag the walk would pass over dot files and dot folders, and a
        // password written there would go unnoticed.
        QDirIterator it(AppSettings::instance().dataRoot(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // A file whose name holds the needle counts as a hit too, not just one whose content
            // does.
            if (f.open(QIODevice::ReadOnly)
                && (f.readAll().contains(needle) || f.fileName().toUtf8().contains(needle)))
                hits << f.fileName();
        }
        return hits;
    }

private slots:
    void fakeStoreKeepsAndRecords()
    {
        FakeCredentialStore fake;
        CredentialStore &store = CredentialStore::instance();
        // Constructing the fake has put it behind instance(). Were this not so, the calls below
        // would go to another store.
        QCOMPARE(&store, &fake);
        QVERIFY(wait([&](auto cb) { store.writePassword("alice", "pw1", cb); }).ok());
        const auto read = wait([&](auto cb) { store.readPassword("alice", cb); });
        QCOMPARE(read.password, QStringLiteral("pw1"));
        QCOMPARE(wait([&](auto cb) { store.readPassword("bob", cb); }).status, CredentialStore::Status::NotFound);
        QVERIFY(wait([&](auto cb) { store.removePassword("alice", cb); }).ok());
        // A read that finds nothing is recorded as well, and the entries name the account but not
        // the password.
        QCOMPARE(fake.calls, (QStringList{"write:alice", "read:alice", "read:bob", "remove:alice"}));

        fake.available = false;
        const auto refused = wait([&](auto cb) { store.writePassword("carol", "pw2", cb); });
        QCOMPARE(refused.status, CredentialStore::Status::Unavailable);
        QVERIFY(!refused.message.isEmpty());
        QVERIFY(!fake.passwords.contains("carol"));
    }

    void keychainStoreWritesNoPasswordIntoTheDataRoot()
    {
        const QByteArray secret = "Velmor-Secret-7f3c9a";
        KeychainCredentialStore store;
        // Libraries stay mapped for the whole process, so this holds only while no earlier test
        // has run a keychain job.
        QVERIFY(!mapped("libqt6keychain")); // opened with the first job, not before
        const auto written = wait([&](auto cb) { store.writePassword("tester", QString::fromLatin1(secret), cb); });
        if (written.ok()) {
            // A keychain answered: the password comes back from it.
            const auto read = wait([&](auto cb) { store.readPassword("tester", cb); });
            QCOMPARE(read.password, QString::fromLatin1(secret));
            QVERIFY(wait([&](auto cb) { store.removePassword("tester", cb); }).ok());
        } else {
            // No keychain service: nothing stored, and the answer says so.
            QCOMPARE(written.status, CredentialStore::Status::Unavailable);
            QVERIFY(!written.message.isEmpty());
            QVERIFY(!store.isAvailable());
        }
        QCOMPARE(filesContaining(secret), QStringList());
        // Expected in both branches: even the answer that no keychain is available comes from a
        // job that had to load the plugin and its library.
        QVERIFY(mapped("velmor-plugins/velmor_keychain.so"));
        QVERIFY(mapped("libqt6keychain"));
    }

    // A copy of this program in a folder without plugins: every call answers Unavailable, the
    // reason said once, and nothing is stored.
    void keychainWithoutThePlugin()
    {
        // With plugins present, this run only starts the same test in the copy and shows its
        // output on failure. In the copy the condition is false, so the checks below run there.
        if (VelmorTest::pluginsPresent()) {
            QByteArray output;
            QVERIFY2(VelmorTest::runWithoutPlugins("keychainWithoutThePlugin", &output), output.constData());
            return;
        }
        // Has to be set before the store warns. The test also fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Passwords cannot be kept: cannot load velmor_keychain"));
        KeychainCredentialStore store;
        const auto written = wait([&](auto cb) { store.writePassword("tester", "Velmor-Secret-0b51", cb); });
        QCOMPARE(written.status, CredentialStore::Status::Unavailable);
        QVERIFY(!written.message.isEmpty());
        QVERIFY(!store.isAvailable());
        QCOMPARE(wait([&](auto cb) { store.readPassword("tester", cb); }).status, CredentialStore::Status::Unavailable);
        QCOMPARE(filesContaining("Velmor-Secret-0b51"), QStringList());
    }

    void emptyAccountIsRefused()
    {
        KeychainCredentialStore store;
        // Failed, not Unavailable, keeps a bad account name distinct from a missing keychain.
        QCOMPARE(wait([&](auto cb) { store.writePassword("", "x", cb); }).status, CredentialStore::Status::Failed);
    }
};

VELMOR_TEST_MAIN(TestCredentials)
#include "tst_credentials.moc"
