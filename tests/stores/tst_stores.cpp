/*
 * Checks the app's two SQLite files from the outside: logins and messages in Models.sqlite, and
 * history tables in DB/velmor.db. Before each test the shared stores are closed and both files
 * deleted, so a test starts from nothing or from a file it plants before the first store call. It
 * then goes through the stores' public calls and often reads the result back over a separate
 * connection. Passwords end up in a fake credential store and are reported by callback, so the
 * helpers run the event loop until the answer is there. The fake clock is not reset between tests,
 * and the last test has to stay last because it leaves its files behind and searches everything
 * under the data root.
 */
#include "AppSettings.h"
#include "DatabaseDelegate.h"
#include "DatabaseQueue.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "KZPath.h"
#include "NotificationCenter.h"
#include "ObjectStore.h"
#include "SqliteStoreFile.h"
#include "TestMain.h"
#include "UserLoginHis.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QTimeZone>

namespace {

// A second, independent connection for looking at a file the way an outside tool would.
class Peek
{
public:
    // The counter gives each object its own connection name (peek.1, peek.2), so two can be open
    // at once, as when the seed test looks at target and seed. Adding a connection under a name
    // already in use would replace the first one.
    explicit Peek(const QString &path) : m_name(QStringLiteral("peek.%1").arg(++s_count))
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // SQLite makes a missing file itself, which the tests that plant an older file rely on,
        // but it does not make the folder; that must exist already.
        db.open();
    }
    ~Peek()
    {
        db.close();
        // The handle has to be let go before the connection is removed, or Qt warns that the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql);
    }
    // Gives the first column of the first row. A failed statement, an empty result and a stored
    // NULL all answer true to isNull(), and toInt() turns each of them into 0.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    // A failed statement gives an empty list, the same as a query without rows.
    QStringList list(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Sorted by name, so that tests can compare with a fixed list whatever order the tables were
    // made in.
    QStringList tables() { return list(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")); }
    QStringList columns(const QString &table) { return SqliteStoreFile::columns(db, table); }

    QSqlDatabase db;

private:
    QString m_name;
    static inline int s_count = 0;
};

// A reply model as the shake navigation has them: own members on top of a base model's.
struct HistoryBase : KZModel
{
    QString userName;
    static const FieldTable<HistoryBase> &fields()
    {
        static const FieldTable<HistoryBase> t = FieldTable<HistoryBase>().text("userName", &HistoryBase::userName);
        return t;
    }
};

// The field table takes in the base's fields, yet dictionaryFromProperties() is expected to return
// the own ones only; the helper test sets userName and finds it missing from the map.
struct HistoryVehicle : HistoryBase
{
    QString licensePlateNo;
    QString idName;
    // Optional, so that an unset position can be left out of the map instead of being stored as 0.
    std::optional<double> longitude;
    static const FieldTable<HistoryVehicle> &fields()
    {
        static const FieldTable<HistoryVehicle> t = FieldTable<HistoryVehicle>()
                                                        .inherit(HistoryBase::fields())
                                                        .text("licensePlateNo", &HistoryVehicle::licensePlateNo)
                                                        .text("idName", &HistoryVehicle::idName)
                                                        .number("longitude", &HistoryVehicle::longitude);
        return t;
    }
};

QString documents()
{
    return KZPath::appDocumentDir();
}

// Has to name the file that ObjectStore::shared() opens: init() deletes it here, and tests plant
// and inspect files under this path.
QString modelsPath()
{
    return documents() + QStringLiteral("/Models.sqlite");
}

// The counterpart for DatabaseQueue::shared(). Its DB folder may not exist yet, so a test that
// plants a file here makes the folder first.
QString velmorDbPath()
{
    return documents() + QStringLiteral("/DB/velmor.db");
}

// Makes the parent folder when needed and replaces any earlier content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure QVERIFY returns from this helper only: the failure is recorded, but the calling
    // test runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file reads as empty bytes, so comparing with non-empty content also proves that the
// file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills in only what each login has. Location, user type and names keep their defaults, which is
// how the tests write a session without a login reply.
LoginHisUpdate session(const QString &name, const QString &password, const QString &userId, bool autoLogin = true)
{
    LoginHisUpdate s;
    s.userName = name;
    s.password = password;
    s.userId = userId;
    s.autoLogin = autoLogin;
    return s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each test and
// each data row. The two fakes live as long as this object; init() empties the credential store
// but leaves the clock where the last test put it.
class TestLocalStores : public QObject
{
    Q_OBJECT

    FakeCredentialStore m_credentials;
    // A fixed start makes dates in rows and file names predictable. Tests only step it forward, by
    // 90 seconds in all, so the day stays 1 March 2026.
    FakeClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc())};

    // Writes the session and waits for its password to be settled; the password outcome.
    KZError update(const LoginHisUpdate &s)
    {
        bool done = false;
        KZError passwordError;
        KZError error;
        // The outcome comes in two parts: the return value and error tell about the row, the
        // callback about the password.
        const bool ok = UserLoginHis::UpdateUserLoginHis(s, &error, [&](const KZError &e) {
            passwordError = e;
            done = true;
        });
        // Without a row the password callback is not waited for; the row's error is returned in
        // its place.
        if (!ok) {
            qWarning() << "row not written:" << error.domain() << error.userInfo();
            return error;
        }
        // Waiting this way keeps the event loop running, so an answer that arrives through it can
        // get in. After five seconds a missing answer becomes an error with code -1, so that
        // silence does not pass for a saved password.
        if (!QTest::qWaitFor([&]() { return done; }, 5000))
            return KZError(QStringLiteral("no answer"), -1);
        return passwordError;
    }

    // Turns the callback into a return value. Empty means no automatic login; a timeout gives the
    // same, but leaves a warning in the test log.
    std::optional<UserLoginHis::AutoLogin> autoLogin()
    {
        bool done = false;
        std::optional<UserLoginHis::AutoLogin> result;
        UserLoginHis::autoLoginCredentials([&](const std::optional<UserLoginHis::AutoLogin> &a) {
            result = a;
            done = true;
        });
        if (!QTest::qWaitFor([&]() { return done; }, 5000))
            qWarning("no answer");
        return result;
    }

    static QStringList historyColumn(const QString &table, const QString &column)
    {
        QStringList out;
        for (const QVariantMap &row : DatabaseDelegate::getHistoryList(table))
            out << row.value(column, QStringLiteral("<none>")).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // updateMatchesTheUserIgnoringCase() expects to find this text in the version of the row
        // it saves.
        QCoreApplication::setApplicationVersion(QStringLiteral("3.2.1"));
    }

    // Each test starts without the two store files; files moved aside stay for inspection.
    void init()
    {
        // Both stores are closed before their files go. An open SQLite connection would block the
        // removal on Windows, and elsewhere would go on working with the deleted file.
        ObjectStore::resetShared();
        DatabaseQueue::closeShared();
        for (const QString &base : {modelsPath(), velmorDbPath()}) {
            // The side files go too: SQLite could take a leftover journal or write-ahead log as
            // belonging to the new database of the same name.
            for (const char *suffix : {"", "-journal", "-wal", "-shm"})
                QFile::remove(base + QLatin1String(suffix));
        }
        m_credentials.passwords.clear();
        m_credentials.calls.clear();
        // One data row of automaticLoginNeedsTheSavedPassword() turns this off; without the reset
        // the tests after it would fail to save passwords.
        m_credentials.available = true;
    }

    void unreadableStoreFilesAreMovedAsideAndReplaced()
    {
        // Plain text where SQLite expects its file header, so the file can be opened but not read
        // as a database.
        const QByteArray garbage("this is not a database, but somebody's data\n");
        writeFile(modelsPath(), garbage);
        writeFile(velmorDbPath(), garbage);

        ObjectStore &store = ObjectStore::shared();
        QVERIFY(store.database());
        // MovedAside is a notice, not a failure: the error is set although the store has a working
        // database, as the reads and writes below show.
        QCOMPARE(store.openError().code(), StoreError::MovedAside);
        const QString moved = store.movedAsidePath();
        // The date in the name comes from the fake clock, 2026-03-01 written as 20260301. What
        // follows it is left open here.
        QVERIFY(moved.startsWith(modelsPath() + QStringLiteral(".unreadable-20260301-")));
        QCOMPARE(store.openError().userInfo().value("movedTo").toString(), moved);
        QCOMPARE(readFile(moved), garbage);
        QVERIFY(UserLoginHis::getLoginHisArray().isEmpty());
        // Proves that the replacement has its tables and takes writes, not just that a file was
        // opened.
        QVERIFY(UserLoginHis::UpdateUserLoginHis(session("alice", QString(), "1")));

        DatabaseQueue *queue = DatabaseQueue::shared();
        QVERIFY(queue);
        QCOMPARE(queue->openError().code(), StoreError::MovedAside);
        // The queue's new file name is read from the error, under the same "movedTo" key that the
        // object store uses.
        const QString movedDb = queue->openError().userInfo().value("movedTo").toString();
        QCOMPARE(readFile(movedDb), garbage);
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("lpno", {{{"licensePlateNo", "A1"}}}, {"licensePlateNo"}));

        // A second bad file in the same second gets its own name; the first one is kept.
        ObjectStore::resetShared();
        // The added word makes the two bad files differ, so the checks below can tell which
        // content ended up under which name.
        writeFile(modelsPath(), garbage + "again");
        QVERIFY(ObjectStore::shared().database());
        QVERIFY(ObjectStore::shared().movedAsidePath() != moved);
        QCOMPARE(readFile(moved), garbage);
        QCOMPARE(readFile(ObjectStore::shared().movedAsidePath()), garbage + "again");
    }

    void storeThatCannotBeMadeIsReported()
    {
        // A plain file stands where the store's folder would have to be, so neither the folder nor
        // a database inside it can be made.
        const QString blocker = AppSettings::instance().dataRoot() + QStringLiteral("/blocker");
        writeFile(blocker, "a file where a folder should be");
        ObjectStore store(blocker + QStringLiteral("/Models.sqlite"));
        QVERIFY(!store.database());
        QCOMPARE(store.openError().code(), StoreError::Unavailable);
        // A call on a store that never opened returns false with the same Unavailable code as the
        // open itself.
        KZError error;
        QVERIFY(!store.saveMessage({{"msgType", "1"}, {"recUid", "r"}}, "u", &error));
        QCOMPARE(error.code(), StoreError::Unavailable);

        DatabaseQueue queue(blocker + QStringLiteral("/velmor.db"));
        QVERIFY(!queue.isOpen());
        QCOMPARE(queue.openError().code(), StoreError::Unavailable);
        // Moving aside is for unreadable store files; a file that is merely in the way keeps its
        // name and content.
        QCOMPARE(readFile(blocker), QByteArray("a file where a folder should be"));
    }

    // A deferred store touches its file only when first used; the repair rule applies then.
    void deferredStoreOpensOnFirstUse()
    {
        const QString folder = AppSettings::instance().dataRoot() + QStringLiteral("/deferred");
        // init() clears only the two shared store files, so what an earlier run left in this
        // folder is removed here. The count of moved files below depends on it.
        QDir(folder).removeRecursively();
        const QString path = folder + QStringLiteral("/Roster.sqlite");
        int opened = 0;
        {
            SqliteStoreFile::Deferred store(QStringLiteral("deferred-"), path,
                                            SqliteStoreFile::createTables({QStringLiteral("CREATE TABLE IF NOT EXISTS t (a TEXT)"),
                                                                           QStringLiteral("CREATE TABLE IF NOT EXISTS u (b TEXT)")}),
                                            [&opened](QSqlDatabase &) { ++opened; });
            // Constructing the store must leave no trace: neither a file nor a registered
            // connection.
            QVERIFY(!QFileInfo::exists(path));
            QVERIFY(!QSqlDatabase::contains(store.connectionName()));
            // isOpen() is itself a first use and does the opening. The file and the connection
            // were absent above, and from here on both exist.
            QVERIFY(store.isOpen());
            QVERIFY(store.db().isOpen());
            // Two uses, isOpen() and db(), but the callback ran once: the second use finds the
            // store already open.
            QCOMPARE(opened, 1);
            QCOMPARE(SqliteStoreFile::columns(store.db(), QStringLiteral("u")), QStringList{QStringLiteral("b")});
            QVERIFY(QFileInfo::exists(path));
        }

        // The block above has ended and closed the first store, so its file can be overwritten
        // without a live connection on it.
        const QByteArray garbage("not a database\n");
        writeFile(path, garbage);
        SqliteStoreFile::Deferred store(QStringLiteral("deferred-"), path);
        // Still the bad bytes after construction; the isOpen() that follows is what moves the file
        // aside.
        QCOMPARE(readFile(path), garbage);
        QVERIFY(store.isOpen());
        const QStringList aside = QDir(folder).entryList({QStringLiteral("Roster.sqlite.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(folder + QLatin1Char('/') + aside.first()), garbage);
    }

    void seedOfAnOlderModelIsCopiedAndBroughtUpToDate()
    {
        const QString seed = AppSettings::instance().dataRoot() + QStringLiteral("/seed/Models.sqlite");
        QFile::remove(seed);
        QDir().mkpath(QFileInfo(seed).absolutePath());
        {
            Peek p(seed);
            // Only two of the columns and no Messages table, as a seed from an older model would
            // have.
            QVERIFY(p.exec("CREATE TABLE UserLoginHis (userName TEXT, lastLoginDate INTEGER)"));
            QVERIFY(p.exec("INSERT INTO UserLoginHis VALUES ('seeded', 5)"));
        }
        const QString target = AppSettings::instance().dataRoot() + QStringLiteral("/seeded/Models.sqlite");
        {
            // The inner block closes the store before the file is looked at over another
            // connection.
            ObjectStore store(target, seed);
            QVERIFY(store.database());
            // Being behind the current model is no error: the missing parts are added without a
            // notice.
            QVERIFY(store.openError().isNull());
        }
        Peek p(target);
        QCOMPARE(p.scalar("SELECT userName FROM UserLoginHis").toString(), QStringLiteral("seeded"));
        QVERIFY(p.columns("UserLoginHis").contains("lastPhoneLocationCity"));
        // The seed had no such table, so all six columns were made while opening the copy.
        QCOMPARE(p.columns("Messages").size(), 6);
        QCOMPARE(Peek(seed).columns("UserLoginHis").size(), 2); // the seed itself is untouched
    }

    void messagesAreStoredOncePerUserAndType()
    {
        ObjectStore &store = ObjectStore::shared();
        const QVariantMap payload{{"msgType", "1"}, {"recUid", "r1"}, {"text", "它's here"}};
        QVERIFY(store.saveMessage(payload, "Alice"));
        // "ALICE" counts as the "Alice" saved above, so this is a repeat and is refused; "bob" may
        // store the same payload.
        QVERIFY(!store.saveMessage(payload, "ALICE"));
        QVERIFY(store.saveMessage(payload, "bob"));
        // Alice has no message of type 3 and r2 is a new recUid, so this cannot be refused as a
        // repeat; the type itself is not accepted.
        QVERIFY(!store.saveMessage({{"msgType", "3"}, {"recUid", "r2"}}, "Alice"));
        // The 1 stores the message as already read, which the icon check for carol needs further
        // down.
        QVERIFY(store.saveMessageWithRecTimeIsRead({{"msgType", "18"}, {"recUid", "r3"}}, m_clock.now(), 1, "carol"));
        {
            Peek p(modelsPath());
            // Of the five saves, those for Alice, bob and carol count; the two refused ones left
            // no row.
            QCOMPARE(p.scalar("SELECT count(*) FROM Messages").toInt(), 3);
            // The body is compact JSON with its keys in sorted order. The apostrophe in the text
            // arrives unchanged, so it did not break the statement.
            QCOMPARE(p.scalar("SELECT messagebody FROM Messages WHERE username = 'Alice'").toString(),
                     QStringLiteral("{\"msgType\":\"1\",\"recUid\":\"r1\",\"text\":\"它's here\"}"));
            QCOMPARE(p.scalar("SELECT receiveTime FROM Messages WHERE username = 'carol'").toLongLong(),
                     m_clock.now().toMSecsSinceEpoch());
        }

        QObject receiver;
        QList<QVariant> posted;
        NotificationCenter::defaultCenter().addObserver(&receiver, ObjectStore::kShowMessageState,
                                                        [&](const Notification &n) { posted << n.object; });
        store.showHomeViewMessageIconShow(false, "aLiCe"); // one unread
        store.showHomeViewMessageIconShow(false, "carol"); // read only
        store.showHomeViewMessageIconShow(true, "nobody");
        // Unread messages give true and read ones false, while a true argument gives true even for
        // a user without messages. The list is compared without running the event loop, so the
        // notifications are delivered during the calls.
        QCOMPARE(posted, (QList<QVariant>{true, false, true}));
    }

    void updateMatchesTheUserIgnoringCase()
    {
        LoginHisUpdate first = session("Alice", "pw1", "7");
        first.lastPhoneLatitude = 31.23;
        first.lastPhoneLongitude = 121.47;
        first.lastPhoneLocationCity = QStringLiteral("上海");
        first.userType = "1";
        first.nickName = "A";
        first.realName = QStringLiteral("爱丽丝");
        QVERIFY(update(first).isNull());

        UserLoginHis row = UserLoginHis::getLastLoginUser().value();
        QCOMPARE(row.lastPhoneLocationCity, QStringLiteral("上海"));
        QCOMPARE(row.lastPhoneLatitude, std::optional<double>(31.23));
        QCOMPARE(row.realName, QStringLiteral("爱丽丝"));
        QCOMPARE(row.version, QStringLiteral("3.2.1"));
        QCOMPARE(row.lastLoginDate, m_clock.now());

        // The same account in other letters, logging out, without a login reply.
        m_clock.setNow(m_clock.now().addSecs(60));
        // This session carries no location, type or names, so the row must lose the values of the
        // first one: a save replaces the whole row and does not merge into it.
        QVERIFY(update(session("ALICE", "pw2", "7", false)).isNull());
        const QList<UserLoginHis> rows = UserLoginHis::getLoginHisArray();
        QCOMPARE(rows.size(), 1);
        row = rows.first();
        QCOMPARE(row.userName, QStringLiteral("ALICE"));
        QCOMPARE(row.autoLogin, std::optional<bool>(false));
        QVERIFY(row.userType.isEmpty() && row.nickName.isEmpty() && row.realName.isEmpty());
        QVERIFY(!row.lastPhoneLatitude && row.lastPhoneLocationCity.isEmpty());
        QCOMPARE(row.lastLoginDate, m_clock.now());
        // The credential store is keyed by the lower-case name, so "Alice" and "ALICE" share one
        // item and pw2 has taken the place of pw1.
        QCOMPARE(m_credentials.passwords, (QHash<QString, QString>{{"alice", "pw2"}}));

        // An empty password leaves no item.
        QVERIFY(update(session("alice", QString(), "7")).isNull());
        QVERIFY(m_credentials.passwords.isEmpty());
        // The item is removed by an explicit call, not written with an empty value.
        QCOMPARE(m_credentials.calls.last(), QStringLiteral("remove:alice"));
    }

    void newestRowAloneDecidesAutomaticLogin()
    {
        QVERIFY(update(session("old", "pw-old", "1")).isNull());
        m_clock.setNow(m_clock.now().addSecs(10));
        // An account added but never logged in: automatic login on, but dated 1970.
        QVERIFY(update(session("added", "pw-added", " ", false)).isNull());
        m_clock.setNow(m_clock.now().addSecs(10));
        QVERIFY(update(session("recent", "pw-recent", "3")).isNull());

        // Sorted by login date, newest first: recent was saved 20 seconds after old, and added
        // comes last with its 1970 date.
        QList<UserLoginHis> rows = UserLoginHis::getLoginHisArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).userName, QStringLiteral("recent"));
        QCOMPARE(rows.at(1).userName, QStringLiteral("old"));
        QCOMPARE(rows.at(2).userName, QStringLiteral("added"));
        // False was passed for this account, yet true is stored: the user id of a single space
        // marks it as not logged in, which decides both this flag and the date.
        QCOMPARE(rows.at(2).autoLogin, std::optional<bool>(true));
        QCOMPARE(rows.at(2).lastLoginDate, QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));

        const auto login = autoLogin();
        QVERIFY(login);
        // The added account has automatic login and a password as well, but is not considered
        // because its row is not the newest.
        QCOMPARE(login->userName, QStringLiteral("recent"));
        QCOMPARE(login->password, QStringLiteral("pw-recent"));

        // Logging out of the newest account: the older row with automatic login is not used.
        m_clock.setNow(m_clock.now().addSecs(10));
        QVERIFY(update(session("recent", "pw-recent", "3", false)).isNull());
        // recent is still the newest row, now with automatic login off. old has both the flag and
        // a password, and still the search does not go on to it.
        QVERIFY(!autoLogin());
    }

    // Each row but the first takes away one thing that automatic login needs: a reachable
    // credential store, a password, or a row at all.
    void automaticLoginNeedsTheSavedPassword_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("keychain");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expectLogin");
        QTest::newRow("saved password") << true << true << "pw" << true;
        QTest::newRow("keychain unavailable") << true << false << "pw" << false;
        QTest::newRow("no password") << true << true << "" << false;
        QTest::newRow("empty history") << false << true << "" << false;
    }

    void automaticLoginNeedsTheSavedPassword()
    {
        QFETCH(bool, write);
        QFETCH(bool, keychain);
        QFETCH(QString, password);
        QFETCH(bool, expectLogin);
        m_credentials.available = keychain;
        if (write) {
            const KZError saved = update(session("Bob", password, "5"));
            // Losing the password does not undo the row: the save gets as far as its callback,
            // which then reports PasswordNotSaved. An empty password is no failure and gives code
            // 0.
            QCOMPARE(saved.code(), keychain ? 0 : StoreError::PasswordNotSaved);
        }
        const auto login = autoLogin();
        // Without a password there must be no result at all, not a login with an empty password.
        QCOMPARE(bool(login), expectLogin);
        if (login)
            QCOMPARE(login->password, password);
    }

    void olderStoreWithPasswordsKeepsWorkingThenMovesThemOut()
    {
        {
            Peek p(modelsPath());
            // An older layout that keeps the password in the row itself. The credential store is
            // empty at this point, so the password found below can only come from this column.
            QVERIFY(p.exec("CREATE TABLE UserLoginHis (userName TEXT, password TEXT, autoLogin INTEGER, lastLoginDate INTEGER)"));
            QVERIFY(p.exec("INSERT INTO UserLoginHis VALUES ('Old', 'legacy-pw', 1, 1000)"));
        }
        const auto login = autoLogin();
        QVERIFY(login);
        QCOMPARE(login->password, QStringLiteral("legacy-pw"));

        // Saving the session again is what moves the password out; reading it for the login above
        // was not enough to be checked for that.
        QVERIFY(update(session(login->userName, login->password, "9")).isNull());
        // Closes the shared store before the file is inspected over a second connection.
        ObjectStore::resetShared();
        Peek p(modelsPath());
        QCOMPARE(p.scalar("SELECT count(*) FROM UserLoginHis").toInt(), 1);
        // Holds whether the column was dropped or only emptied, since scalar() gives a null value
        // in both cases.
        QVERIFY(p.scalar("SELECT password FROM UserLoginHis").isNull());
        QCOMPARE(m_credentials.passwords.value("old"), QStringLiteral("legacy-pw"));
        // The planted table had no userId column, so the save must have added it and also filled
        // it.
        QCOMPARE(p.scalar("SELECT userId FROM UserLoginHis").toString(), QStringLiteral("9"));
    }

    void deletingAnAccountRemovesItsPassword()
    {
        QVERIFY(update(session("Carol", "pw", "4")).isNull());
        QVERIFY(update(session("dave", "pw", "5")).isNull());
        QVERIFY(UserLoginHis::deleteLoginHis("CAROL"));
        // The deletion can return before the credential store has answered, so this check is
        // repeated until it holds or times out.
        QTRY_VERIFY(!m_credentials.passwords.contains("carol"));
        const QList<UserLoginHis> rows = UserLoginHis::getLoginHisArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().userName, QStringLiteral("dave"));
    }

    void firstSaveCreatesTheTableLaterSavesAddColumns()
    {
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex(
            "lpno", {{{"licensePlateNo", "A1"}, {"vehicleId", "10"}}}, {"licensePlateNo"}));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex(
            "lpno", {{{"licensePlateNo", "A2"}, {"userName", "u2"}}}, {"licensePlateNo"}));
        {
            Peek p(velmorDbPath());
            // The first row's keys come in the map's sorted order, licensePlateNo and then
            // vehicleId; userName, new in the second save, is added at the end.
            QCOMPARE(p.columns("lpno"), (QStringList{"licensePlateNo", "vehicleId", "userName"}));
            QCOMPARE(p.list("SELECT DISTINCT type FROM pragma_table_info('lpno')"), QStringList{"TEXT"});
            // The index is named after the table. Two saves asked for it and there is still just
            // one.
            QCOMPARE(p.list("SELECT name FROM sqlite_master WHERE type = 'index'"), QStringList{"idx_lpno_ct"});
        }
        // The A1 row was written before the column existed, so it has no value there.
        QCOMPARE(historyColumn("lpno", "userName"), (QStringList{"<none>", "u2"}));
    }

    void rowsAreReplacedAndWrittenWithTheirOwnKeys()
    {
        // The first row decides which columns this save uses: licensePlateNo, idName and
        // vehicleId. Later rows can fill some of these but add none.
        const QList<QVariantMap> rows = {
            {{"licensePlateNo", "A1"}, {"idName", "O'Brien"}, {"vehicleId", "1"}},
            {{"licensePlateNo", "B2"}},                    // only some of the first row's keys
            {{"mobilePhone", "13800000000"}},              // none of them: writes nothing
            {{"licensePlateNo", "C3"}, {"direction", 90}}, // a key the first row lacks is ignored
        };
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("lpno", rows, {"licensePlateNo"}));
        QCOMPARE(historyColumn("lpno", "licensePlateNo"), (QStringList{"A1", "B2", "C3"}));
        QCOMPARE(historyColumn("lpno", "idName"), (QStringList{"O'Brien", "<none>", "<none>"}));

        // The same plate again: one row, the new values, listed last; its other columns are gone.
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("lpno", {{{"licensePlateNo", "A1"}, {"vehicleId", "2"}}},
                                                                   {"licensePlateNo"}));
        // The order shows that the old A1 row was removed and a new one inserted, not changed in
        // place.
        QCOMPARE(historyColumn("lpno", "licensePlateNo"), (QStringList{"B2", "C3", "A1"}));
        QCOMPARE(historyColumn("lpno", "vehicleId"), (QStringList{"<none>", "<none>", "2"}));
        QCOMPARE(historyColumn("lpno", "idName"), (QStringList{"<none>", "<none>", "<none>"}));
        // Neither mobilePhone nor direction became a column; only the first row's three keys did.
        QCOMPARE(Peek(velmorDbPath()).columns("lpno").size(), 3);
    }

    // A vehicle without an alias under the alias type is still written: the key column comes with
    // the table; rows without a key value stand side by side, rows with one replace each other.
    void rowsWithoutTheirKeyAreWritten()
    {
        const QStringList key{"idName"};
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"licensePlateNo", "A1"}, {"vehicleId", "1"}}}, key));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"licensePlateNo", "A2"}}}, key));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"licensePlateNo", "B1"}, {"idName", "小蓝"}}}, key));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"licensePlateNo", "B2"}, {"idName", "小蓝"}}}, key));
        // SQLite lets a unique index hold many NULLs, so A1 and A2 both stay, while B2 has the
        // same alias as B1 and takes its place.
        QCOMPARE(historyColumn("idName", "licensePlateNo"), (QStringList{"A1", "A2", "B2"}));
        QCOMPARE(historyColumn("idName", "idName"), (QStringList{"<none>", "<none>", "小蓝"}));
        Peek p(velmorDbPath());
        // No idName was in the first row, yet the table has it: the key column is added after the
        // row's own columns.
        QCOMPARE(p.columns("idName"), (QStringList{"licensePlateNo", "vehicleId", "idName"}));
        // Confirms that the index covers the real column. A quoted name without a matching column
        // could otherwise be taken by SQLite as plain text.
        QCOMPARE(p.list("SELECT name FROM pragma_index_info('idx_idName_ct')"), key);
    }

    // A file an older build left: the alias table without its key column and a unique index over
    // the constant text "idName" (so it kept one row only). The next save adds the column, makes
    // the index over it again and keeps the old row.
    void olderAliasTableIsBroughtUpToDate()
    {
        QDir().mkpath(QFileInfo(velmorDbPath()).absolutePath());
        {
            Peek p(velmorDbPath());
            QVERIFY(p.exec(R"(CREATE TABLE "idName" ("licensePlateNo" TEXT, "vehicleId" TEXT))"));
            // No idName column exists here, so SQLite falls back to reading the quoted name as a
            // text constant. Each row then has the same index value, and a second row collides
            // with the first.
            QVERIFY(p.exec(R"(CREATE UNIQUE INDEX "idx_idName_ct" ON "idName" ("idName"))"));
            QVERIFY(p.exec(R"(INSERT INTO "idName" VALUES ('OLD1', '7'))"));
        }
        const QStringList key{"idName"};
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"licensePlateNo", "A1"}}}, key));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"licensePlateNo", "A2"}}}, key));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"licensePlateNo", "B1"}, {"idName", "小蓝"}}}, key));
        // All four rows side by side: under the old index each insert would have met the same
        // constant and pushed out the row before it.
        QCOMPARE(historyColumn("idName", "licensePlateNo"), (QStringList{"OLD1", "A1", "A2", "B1"}));
        QCOMPARE(historyColumn("idName", "vehicleId"), (QStringList{"7", "<none>", "<none>", "<none>"}));
        Peek p(velmorDbPath());
        QCOMPARE(p.list("SELECT name FROM pragma_index_info('idx_idName_ct')"), key);
    }

    void missingTablesAndEmptySaves()
    {
        KZError error;
        // A table that was never made reads as an empty history, and the error stays unset.
        QVERIFY(DatabaseDelegate::getHistoryList("mobile", &error).isEmpty());
        QVERIFY(error.isNull());
        QVERIFY(DatabaseDelegate::clearTable("mobile"));
        // An empty name is refused, whereas a permitted name without a table, as in the call
        // above, counts as already cleared.
        QVERIFY(!DatabaseDelegate::clearTable(""));
        QVERIFY(DatabaseDelegate::deleteLikeData("x"));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("mobile", {}, {}));
        // Whether the calls so far made the file is left open; if they did, it must hold no table.
        // Testing for existence first keeps Peek from opening a file that is not there.
        QVERIFY(!QFileInfo::exists(velmorDbPath()) || Peek(velmorDbPath()).tables().isEmpty());

        // Only the index statement runs; without a table it fails, and says so.
        QVERIFY(!DatabaseDelegate::saveDataWithTableAndDataAndIndex("mobile", {}, {"mobilePhone"}, &error));
        QCOMPARE(error.code(), StoreError::StatementFailed);

        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("mobile", {{{"mobilePhone", "1"}}, {{"mobilePhone", "2"}}}, {}));
        QVERIFY(DatabaseDelegate::clearTable("mobile"));
        QVERIFY(DatabaseDelegate::getHistoryList("mobile").isEmpty());
        // Clearing removes the rows only; the table and its column stay for the next save.
        QCOMPARE(Peek(velmorDbPath()).columns("mobile"), QStringList{"mobilePhone"});
    }

    // Each row puts one unacceptable name in one place, the table, the column or the index, and
    // keeps the others valid, so a refusal can be tied to that place.
    void namesOutsideTheFixedListsAreRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("indexColumn");
        QTest::newRow("table") << "lpno (x); DROP TABLE idName; --" << "licensePlateNo" << "licensePlateNo";
        QTest::newRow("empty table") << "" << "licensePlateNo" << "licensePlateNo";
        QTest::newRow("column") << "lpno" << "a\" text); DROP TABLE idName; --" << "licensePlateNo";
        QTest::newRow("index column") << "lpno" << "licensePlateNo" << "licensePlateNo) --";
    }

    void namesOutsideTheFixedListsAreRefused()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, indexColumn);
        // Makes the table that the DROP texts in the data name, with one row that must survive.
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {{{"idName", "keep"}}}, {}));
        KZError error;
        QVERIFY(!DatabaseDelegate::saveDataWithTableAndDataAndIndex(table, {{{column, "v"}}}, {indexColumn}, &error));
        QCOMPARE(error.code(), StoreError::NameRefused);
        // The refused save leaves nothing behind: even where lpno was a valid name, that table has
        // not been made.
        QCOMPARE(Peek(velmorDbPath()).tables(), QStringList{"idName"});
        QCOMPARE(historyColumn("idName", "idName"), QStringList{"keep"});
    }

    void failedStatementsAreReportedAndRolledBack()
    {
        // Two rows with one plate, saved without an index; a later save asks for the unique index.
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("lpno", {{{"licensePlateNo", "A1"}}, {{"licensePlateNo", "A1"}}}, {}));
        KZError error;
        // The save brings a new row and a new column, but the unique index cannot be made over two
        // A1 rows, so the whole save fails.
        QVERIFY(!DatabaseDelegate::saveDataWithTableAndDataAndIndex("lpno", {{{"licensePlateNo", "B1"}, {"userName", "u"}}},
                                                                    {"licensePlateNo"}, &error));
        QCOMPARE(error.code(), StoreError::StatementFailed);
        QCOMPARE(historyColumn("lpno", "licensePlateNo"), (QStringList{"A1", "A1"}));
        // The added userName column is gone along with the B1 row. SQLite undoes table changes in
        // a rollback too, so both steps ran inside one transaction.
        QCOMPARE(Peek(velmorDbPath()).columns("lpno"), QStringList{"licensePlateNo"});

        // An index alone over a column the table lacks.
        QVERIFY(!DatabaseDelegate::saveDataWithTableAndDataAndIndex("lpno", {}, {"mobilePhone"}, &error));
        QCOMPARE(error.code(), StoreError::StatementFailed);
        // Both index attempts failed and the first save asked for none, so the table must have no
        // index.
        QVERIFY(Peek(velmorDbPath()).list("SELECT name FROM sqlite_master WHERE type = 'index'").isEmpty());

        // The history tables have no idn/dateTime columns: the delete reports its failure.
        QVERIFY(!DatabaseDelegate::deleteHistoryDataIdnDateTime("lpno", "1", "2026-03-01", &error));
        QCOMPARE(error.code(), StoreError::StatementFailed);

        // A table that has the column: the delete works.
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("likeData", {{{"idn", "a"}}, {{"idn", "b"}}}, {}));
        QVERIFY(DatabaseDelegate::deleteLikeData("a"));
        QCOMPARE(historyColumn("likeData", "idn"), QStringList{"b"});
    }

    void queueRunsNestedUnitsInsideTheOuterOne()
    {
        // A queue of its own, apart from the shared one. init() does not delete this file, so the
        // table may exist from an earlier run, and its rows are cleared before the count.
        DatabaseQueue queue(AppSettings::instance().dataRoot() + QStringLiteral("/queue/nested.db"));
        QVERIFY(queue.isOpen());
        queue.inDatabase([](QSqlDatabase &db) { QSqlQuery(db).exec("CREATE TABLE IF NOT EXISTS t (a TEXT)"); });
        queue.inDatabase([](QSqlDatabase &db) { QSqlQuery(db).exec("DELETE FROM t"); });

        bool inner = false;
        // The inner call has to run at once inside the outer one. If it waited for its turn, the
        // outer call would never end and the test would hang here.
        queue.inDatabase([&](QSqlDatabase &) { queue.inDatabase([&](QSqlDatabase &) { inner = true; }); });
        QVERIFY(inner);

        auto insert = [](QSqlDatabase &db) { return QSqlQuery(db).exec("INSERT INTO t VALUES ('x')"); };
        // The inner unit returns false, which must undo the outer one as well, although the outer
        // returns true after a successful insert.
        const bool kept = queue.inTransaction([&](QSqlDatabase &db) {
            insert(db);
            queue.inTransaction([](QSqlDatabase &) { return false; });
            return true;
        });
        QVERIFY(!kept);
        QVERIFY(queue.inTransaction(insert));
        int rows = -1;
        queue.inDatabase([&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec("SELECT count(*) FROM t");
            rows = q.next() ? q.value(0).toInt() : -1;
        });
        // One row, from the second transaction. Two would mean that the inner failure was ignored;
        // zero, that the queue could no longer commit after a rollback.
        QCOMPARE(rows, 1);
    }

    void helpersOfTheLocalDatabase()
    {
        HistoryVehicle v;
        v.userName = "inherited, left out";
        v.licensePlateNo = QStringLiteral("沪A12345");
        // Two fields are missing for different reasons: userName belongs to the base, and
        // longitude has no value yet.
        QCOMPARE(dictionaryFromProperties(v), (QVariantMap{{"licensePlateNo", QStringLiteral("沪A12345")}}));
        v.longitude = 121.5;
        QCOMPARE(dictionaryFromProperties(v).value("longitude").toDouble(), 121.5);
        QVERIFY(dictionaryFromProperties(HistoryVehicle{}).isEmpty());

        QVERIFY(isNonEmptyString(QStringLiteral("a")));
        // Only a real text passes: the number 5 is turned down and not converted, just as 42 gives
        // way to the default below.
        QVERIFY(!isNonEmptyString(QString()) && !isNonEmptyString(QStringLiteral("")) && !isNonEmptyString(5)
                && !isNonEmptyString(QVariant()));
        QCOMPARE(stringOrDefault(QStringLiteral("x"), "d"), QStringLiteral("x"));
        QCOMPARE(stringOrDefault(42, "d"), QStringLiteral("d"));
        QVERIFY(isNonEmptyArray(QVariantList{1}) && isNonEmptyArray(QStringList{"a"}));
        // A text is no array, even though it is not empty.
        QVERIFY(!isNonEmptyArray(QVariantList{}) && !isNonEmptyArray(QStringLiteral("a")) && !isNonEmptyArray(QVariant()));
        QCOMPARE(dbDirectoryPath(), documents() + QStringLiteral("/DB"));
        QVERIFY(QFileInfo(dbDirectoryPath()).isDir());
    }

    // Runs last: leaves both store files in the data root for inspection.
    void storesLieInTheDocumentsFolderWithoutPasswords()
    {
        // The process id makes the text new for each run, so the search below cannot hit something
        // an earlier run left in the data root.
        const QString secret = QStringLiteral("s3cret-Pw-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(update(session("Zoe", secret, "11")).isNull());
        QVERIFY(ObjectStore::shared().saveMessage({{"msgType", "2"}, {"recUid", "z1"}}, "Zoe"));
        const HistoryVehicle base = [] {
            HistoryVehicle h;
            h.userName = "zoe";
            h.licensePlateNo = QStringLiteral("沪A00001");
            h.idName = QStringLiteral("小蓝");
            return h;
        }();
        QVariantMap row = dictionaryFromProperties(base);
        // dictionaryFromProperties() leaves out the inherited userName, so it is put into the row
        // by hand.
        row.insert("userName", "zoe");
        row.insert("mobilePhone", "13900000000");
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("lpno", {row}, {"licensePlateNo"}));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("mobile", {row}, {"mobilePhone"}));
        QVERIFY(DatabaseDelegate::saveDataWithTableAndDataAndIndex("idName", {row}, {"idName"}));
        // Both stores are closed first, so that everything written is in the files before their
        // bytes are searched.
        ObjectStore::resetShared();
        DatabaseQueue::closeShared();

        {
            Peek models(modelsPath());
            const QStringList tables = models.tables();
            QVERIFY(tables.contains("UserLoginHis") && tables.contains("Messages"));
            for (const QString &table : tables) {
                // Looks at the column names of each table, so a password column would be found
                // even if it were empty.
                for (const QString &column : models.columns(table))
                    QVERIFY2(!column.contains("password", Qt::CaseInsensitive), qPrintable(table + "." + column));
            }
            QCOMPARE(models.scalar("SELECT userName FROM UserLoginHis").toString(), QStringLiteral("Zoe"));
        }
        QCOMPARE(Peek(velmorDbPath()).tables(), (QStringList{"idName", "lpno", "mobile"}));

        // Covers the whole data root, including hidden files, side files and the files that
        // earlier tests had moved aside.
        QDirIterator it(AppSettings::instance().dataRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QVERIFY2(!readFile(file).contains(secret.toUtf8()), qPrintable(file));
        }
        // The password was really saved, under the lower-case name; otherwise the search above
        // would prove nothing.
        QCOMPARE(m_credentials.passwords.value("zoe"), secret);
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the class has no meta-object code to link.
VELMOR_TEST_MAIN(TestLocalStores)
#include "tst_stores.moc"
