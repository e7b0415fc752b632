/*
 * Keeps the rosters of several own accounts in one SQLite table, each row keyed by account and
 * contact. The public writers do nothing when the store is not open; otherwise they change the
 * rows first and emit rosterChanged last, so that a listener reading back from its slot meets the
 * finished change. Reads give an empty result when the store is closed or the query fails.
 */
#include "XmppRosterStorage.h"

#include "KZPath.h"
#include "SqliteStoreFile.h"

#include <QDir>
#include <QSqlQuery>

namespace {

// The key is the pair, so one contact can stand in the rosters of two own accounts. It is also
// what INSERT OR REPLACE below matches on.
const QString kSchema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS roster (streamBareJidStr TEXT NOT NULL, jidStr TEXT NOT NULL, nickname TEXT,"
    " displayName TEXT, subscription TEXT, PRIMARY KEY (streamBareJidStr, jidStr))");

} // namespace

QString XmppRosterStorage::defaultPath()
{
    return QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("XMPPRoster.sqlite"));
}

XmppRosterStorage::XmppRosterStorage(const QString &path, QObject *parent)
    : QObject(parent)
    , m_store(QStringLiteral("roster-"), path, SqliteStoreFile::createTables({kSchema}))
{
}

XmppRosterStorage::~XmppRosterStorage() = default;

// Writes one row, overwriting every column of a row with the same key. It neither checks isOpen()
// nor emits, which leaves both to the callers.
void XmppRosterStorage::insert(const QString &stream, const User &user)
{
    SqliteStoreFile::exec(m_store.db(),
                          QStringLiteral("INSERT OR REPLACE INTO roster (streamBareJidStr, jidStr, nickname, displayName,"
                                         " subscription) VALUES (?, ?, ?, ?, ?)"),
                          {stream, user.jid, user.nickname, user.displayName, user.subscription});
}

void XmppRosterStorage::replaceRoster(const QString &stream, const QList<User> &users)
{
    if (!isOpen())
        return;
    // One transaction joins the delete and the inserts, so they are committed together. An empty
    // list leaves the account without rows, and of two users with the same jid the later one
    // stays.
    m_store.db().transaction();
    SqliteStoreFile::exec(m_store.db(), QStringLiteral("DELETE FROM roster WHERE streamBareJidStr = ?"), {stream});
    for (const User &user : users)
        insert(stream, user);
    m_store.db().commit();
    emit rosterChanged(stream);
}

void XmppRosterStorage::putUser(const QString &stream, const User &user)
{
    if (!isOpen())
        return;
    insert(stream, user);
    emit rosterChanged(stream);
}

// The signal also goes out when no row matched the jid.
void XmppRosterStorage::removeUser(const QString &stream, const QString &jid)
{
    if (!isOpen())
        return;
    SqliteStoreFile::exec(m_store.db(), QStringLiteral("DELETE FROM roster WHERE streamBareJidStr = ? AND jidStr = ?"), {stream, jid});
    emit rosterChanged(stream);
}

QList<XmppRosterStorage::User> XmppRosterStorage::users(const QString &stream) const
{
    QList<User> out;
    if (!isOpen())
        return out;
    QSqlQuery query(m_store.db());
    // The JID settles the order of equal display names. SQLite compares text by bytes by default,
    // so "Zoe" comes before "adam".
    query.prepare(QStringLiteral("SELECT jidStr, nickname, displayName, subscription FROM roster"
                                 " WHERE streamBareJidStr = ? ORDER BY displayName, jidStr"));
    query.addBindValue(stream);
    if (!query.exec())
        return out;
    while (query.next())
        out << User{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString()};
    return out;
}

// Loads the account's whole roster for each lookup and compares the JID exactly, including case.
std::optional<XmppRosterStorage::User> XmppRosterStorage::userForJID(const QString &stream, const QString &jid) const
{
    for (const User &user : users(stream))
        if (user.jid == jid)
            return user;
    return std::nullopt;
}
