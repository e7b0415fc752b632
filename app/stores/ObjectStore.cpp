/*
 * Keeps received messages in an SQLite file and announces whether a user has unread ones. The file
 * is opened on the first use of database(), which brings the tables up to the model through
 * prepareModel and then hands out the same connection. Saving looks for a duplicate, then checks
 * the message type, then inserts; showHomeViewMessageIconShow reads what was saved and posts the
 * result as a notification. The shared store is closed when the application object is destroyed.
 */
#include "ObjectStore.h"

#include <QCoreApplication>

#include "Clock.h"
#include "KZPath.h"
#include "NotificationCenter.h"
#include "SqliteStoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>
#include <vector>

const QString ObjectStore::kShowMessageState = QStringLiteral("com.velmor.action.show_messagestate");

namespace {

struct Attribute
{
    const char *name;
    // Goes into the SQL unquoted, so it must be a valid column type.
    const char *type;
};

struct Entity
{
    const char *name;
    // The order here sets the column order of a new table only; a column added to an existing
    // table goes to its end.
    std::vector<Attribute> attributes;
};

// The model of the store. Every attribute is optional (NULL allowed).
const Entity kEntities[] = {
    {"UserLoginHis",
     {{"userName", "TEXT"},
      {"userId", "TEXT"},
      {"userType", "TEXT"},
      {"nickName", "TEXT"},
      {"realName", "TEXT"},
      {"version", "TEXT"},
      {"autoLogin", "INTEGER"},
      {"lastLoginDate", "INTEGER"},
      {"lastPhoneLatitude", "REAL"},
      {"lastPhoneLongitude", "REAL"},
      {"lastPhoneLocationCity", "TEXT"}}},
    {"Messages",
     {{"msgType", "TEXT"},
      {"recUid", "TEXT"},
      {"username", "TEXT"},
      {"isRead", "INTEGER"},
      {"messagebody", "TEXT"},
      {"receiveTime", "INTEGER"}}},
};

// The message types the message centre keeps.
const QStringList kStoredMessageTypes = {"1", "2", "7", "8", "9", "10", "12", "15", "16", "18"};

// Creates missing tables and adds missing columns in one transaction, so a failure leaves the file
// as it was. Existing columns are neither retyped nor dropped: changing a type in kEntities
// affects only tables or columns made afterwards.
bool prepareModel(QSqlDatabase &db, QString *why)
{
    using SqliteStoreFile::quoted;
    KZError error;
    bool ok = db.transaction();
    for (const Entity &entity : kEntities) {
        if (!ok)
            break;
        const QString table = QString::fromLatin1(entity.name);
        const QStringList existing = SqliteStoreFile::columns(db, table);
        // No columns means that the table does not exist yet.
        if (existing.isEmpty()) {
            QStringList defs;
            for (const Attribute &a : entity.attributes)
                defs << quoted(QString::fromLatin1(a.name)) + QLatin1Char(' ') + QLatin1String(a.type);
            ok = SqliteStoreFile::exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), defs.join(QStringLiteral(", "))),
                                       {}, &error);
            continue;
        }
        for (const Attribute &a : entity.attributes) {
            const QString column = QString::fromLatin1(a.name);
            if (existing.contains(column, Qt::CaseInsensitive))
                continue;
            ok = SqliteStoreFile::exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                               .arg(quoted(table), quoted(column), QLatin1String(a.type)),
                                       {}, &error);
            if (!ok)
                break;
        }
    }
    if (ok && db.commit())
        return true;
    // A failed statement has filled `error`; if it is null, BEGIN or COMMIT failed and the reason
    // is taken from the connection.
    db.rollback();
    *why = error.isNull() ? db.lastError().text() : error.userInfo().value(QStringLiteral("reason")).toString();
    return false;
}

int connectionCounter = 0;

std::unique_ptr<ObjectStore> &sharedSlot()
{
    static std::unique_ptr<ObjectStore> store;
    return store;
}

} // namespace

ObjectStore::ObjectStore(const QString &path, const QString &seedPath)
    : m_path(path)
    , m_seedPath(seedPath)
    , m_connection(QStringLiteral("velmor.models.%1").arg(++connectionCounter))
{
}

ObjectStore::~ObjectStore()
{
    // Released before closing, since Qt warns about a connection removed while a handle to it is
    // alive.
    m_db = QSqlDatabase();
    SqliteStoreFile::close(m_connection);
}

ObjectStore &ObjectStore::shared()
{
    auto &slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<ObjectStore>(applicationDocumentsDirectory() + QStringLiteral("/Models.sqlite"));
        // Close the store while QtSql still exists: a static destroyed after the application
        // object would touch the driver's torn-down globals.
        static const bool cleanupRegistered = [] {
            // Looks into the slot when it runs, so one registration also covers a store made after
            // resetShared().
            qAddPostRoutine([] { sharedSlot().reset(); });
            return true;
        }();
        Q_UNUSED(cleanupRegistered)
    }
    return *slot;
}

// References from shared() and pointers from database() are dangling after this. The next shared()
// makes a new store, which may try to open the file again.
void ObjectStore::resetShared()
{
    sharedSlot().reset();
}

QString ObjectStore::applicationDocumentsDirectory()
{
    return KZPath::appDocumentDir();
}

// Opening is tried once per store: after a failure each later call returns null at once, without
// touching the file again.
QSqlDatabase *ObjectStore::database()
{
    if (m_db.isOpen())
        return &m_db;
    if (m_openAttempted)
        return nullptr;
    m_openAttempted = true;
    // The seed is used only when there is no file yet, so stored data is not overwritten.
    // QFile::copy takes over the source's permissions, and a read-only seed would give a store
    // that cannot be written. A failed copy is only logged, and opening goes on without the seed.
    if (!QFileInfo::exists(m_path) && !m_seedPath.isEmpty() && QFileInfo::exists(m_seedPath)) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        if (QFile::copy(m_seedPath, m_path))
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else
            qCWarning(lcStores).noquote() << "could not copy the seed store" << m_seedPath << "to" << m_path;
    }
    SqliteStoreFile::Opened opened = SqliteStoreFile::open(m_connection, m_path, prepareModel);
    m_openError = opened.error;
    if (!opened.movedAsidePath.isEmpty())
        m_movedAsidePath = opened.movedAsidePath;
    m_db = opened.db;
    return m_db.isOpen() ? &m_db : nullptr;
}

bool ObjectStore::saveMessage(const QVariantMap &payload, const QString &userName, KZError *error)
{
    return saveMessageWithRecTimeIsRead(payload, Clock::instance().now(), 0, userName, error);
}

// False does not always mean an error: a duplicate and a message type that is not kept also return
// false, and both leave `error` untouched.
bool ObjectStore::saveMessageWithRecTimeIsRead(const QVariantMap &payload, const QDateTime &recTime, int isRead,
                                               const QString &userName, KZError *error)
{
    QSqlDatabase *db = database();
    if (!db) {
        if (error)
            *error = m_openError;
        return false;
    }
    const QVariant recUid = payload.value(QStringLiteral("recUid"));
    const QString recUidText = recUid.isValid() && !recUid.isNull() ? recUid.toString() : QString();

    QSqlQuery q(*db);
    // IS matches NULL with NULL where = would not, so a message without recUid is compared with
    // the others lacking one.
    q.prepare(QStringLiteral("SELECT \"username\" FROM \"Messages\" WHERE \"recUid\" IS ?"));
    q.addBindValue(recUidText.isNull() ? QVariant() : QVariant(recUidText));
    if (!q.exec()) {
        const KZError e = SqliteStoreFile::statementError(q.lastQuery(), q.lastError().text());
        if (error)
            *error = e;
        return false;
    }
    // The same recUid may be stored once per user. Names are compared here because Qt ignores case
    // beyond ASCII, which SQLite's NOCASE does not.
    while (q.next()) {
        if (q.value(0).toString().compare(userName, Qt::CaseInsensitive) == 0)
            return false;
    }
    // Ends the SELECT so that it is no longer active on the connection when the INSERT runs.
    q.finish();

    const QString msgType = payload.value(QStringLiteral("msgType")).toString();
    if (!kStoredMessageTypes.contains(msgType))
        return false;

    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact);
    return SqliteStoreFile::exec(*db,
                                 QStringLiteral("INSERT INTO \"Messages\" (\"msgType\", \"recUid\", \"username\", \"isRead\", "
                                                "\"messagebody\", \"receiveTime\") VALUES (?, ?, ?, ?, ?, ?)"),
                                 {msgType, recUidText.isNull() ? QVariant() : QVariant(recUidText), userName, isRead,
                                  QString::fromUtf8(body),
                                  recTime.isValid() ? QVariant(recTime.toMSecsSinceEpoch()) : QVariant()},
                                 error);
}

// True is posted as it is, without a query. False means "look it up": it turns true at the first
// unread message of this user. If the store cannot be opened or read, false is still posted, so
// listeners get a notification in each case.
void ObjectStore::showHomeViewMessageIconShow(bool flag, const QString &userName)
{
    if (!flag) {
        if (QSqlDatabase *db = database()) {
            QSqlQuery q(*db);
            if (q.exec(QStringLiteral("SELECT \"username\" FROM \"Messages\" WHERE \"isRead\" = 0"))) {
                while (!flag && q.next())
                    flag = q.value(0).toString().compare(userName, Qt::CaseInsensitive) == 0;
            } else {
                SqliteStoreFile::statementError(q.lastQuery(), q.lastError().text());
            }
        }
    }
    NotificationCenter::defaultCenter().post(kShowMessageState, QVariant(flag));
}
