/*
 * Keeps the message archive in an SQLite file through two connections: reads run on the caller's
 * side, while writes are queued to a worker on its own thread. Each write is a job that runs in
 * one transaction and notes the row ids it touched. After a commit those ids travel back to
 * workerCommitted(), which refreshes or marks the record objects still in use and then emits
 * changed(). A read made right after a write call may therefore not show that write yet. Records
 * are shared per row id, so holders of the same row see the same object.
 */
#include "XmppMessageArchivingStorage.h"

#include "Clock.h"
#include "KZPath.h"
#include "SqliteStoreFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <optional>

namespace {

const QString kMessages = XmppMessageArchivingStorage::messageEntityName();
const QString kContacts = XmppMessageArchivingStorage::contactEntityName();

// Prepared on opening, so every statement tolerates objects that already exist. The message row
// keeps the whole XML in messageStr, while the other columns hold what queries filter and sort by;
// timestamps are milliseconds since the epoch.
const QStringList kSchema{
    QStringLiteral("CREATE TABLE IF NOT EXISTS XMPPMessageArchiving_Message_CoreDataObject ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, messageStr TEXT, bareJidStr TEXT, body TEXT, thread TEXT,"
                   " outgoing INTEGER NOT NULL DEFAULT 0, composing INTEGER NOT NULL DEFAULT 0, timestamp INTEGER,"
                   " streamBareJidStr TEXT, uuid TEXT)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS archive_messages_peer ON XMPPMessageArchiving_Message_CoreDataObject"
                   " (streamBareJidStr, bareJidStr, timestamp)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS archive_messages_uuid ON XMPPMessageArchiving_Message_CoreDataObject (uuid)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS XMPPMessageArchiving_Contact_CoreDataObject ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, bareJidStr TEXT, streamBareJidStr TEXT,"
                   " mostRecentMessageTimestamp INTEGER, mostRecentMessageBody TEXT,"
                   " mostRecentMessageOutgoing INTEGER NOT NULL DEFAULT 0, unreadMessages INTEGER)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS archive_contacts_stream ON XMPPMessageArchiving_Contact_CoreDataObject"
                   " (streamBareJidStr, mostRecentMessageTimestamp)"),
};

// fetchMessages() reads these columns by position, 0 for id to 9 for uuid, so a change of order
// here must be made there too.
const QString kMessageColumns = QStringLiteral(
    "id, messageStr, bareJidStr, body, thread, outgoing, composing, timestamp, streamBareJidStr, uuid");
// fetchContacts() depends on this order in the same way, positions 0 to 6.
const QString kContactColumns = QStringLiteral(
    "id, bareJidStr, streamBareJidStr, mostRecentMessageTimestamp, mostRecentMessageBody, mostRecentMessageOutgoing,"
    " unreadMessages");

// NULL becomes an invalid date, and toMsecs() turns an invalid date back into NULL, so a missing
// time is not confused with the epoch itself.
QDateTime fromMsecs(const QVariant &value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

QVariant toMsecs(const QDateTime &time)
{
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant();
}

void logFailure(const QString &what, const KZError &error)
{
    qCWarning(lcStores).noquote() << what << error.localizedDescription();
}

// Runs one read with its values bound, handing each row to `row`; a failure is logged and
// reported through `error`.
void selectRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values, KZError *error,
                const std::function<void(const QSqlQuery &)> &row)
{
    QSqlQuery query(db);
    bool ok = query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // exec() is skipped when prepare() failed, and both failures share the report below; `row` is
    // then not called at all.
    ok = ok && query.exec();
    if (!ok) {
        const KZError failure = SqliteStoreFile::statementError(sql, query.lastError().text());
        if (error)
            *error = failure;
        logFailure(QStringLiteral("Archive read failed:"), failure);
        return;
    }
    while (query.next())
        row(query);
}

bool prepareSchema(QSqlDatabase &db, QString *why)
{
    KZError error;
    // Write-ahead logging lets the reader go on reading while the writer has a transaction open.
    // The result is not checked, so only a failing schema statement makes preparation fail.
    SqliteStoreFile::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    for (const QString &sql : kSchema) {
        if (!SqliteStoreFile::exec(db, sql, {}, &error)) {
            if (why)
                *why = error.localizedDescription();
            return false;
        }
    }
    return true;
}

} // namespace

// --- the worker: every write, in order, on its own thread and connection --------------------------

class XmppArchiveWorker : public QObject
{
public:
    XmppArchiveWorker(const QString &path, const QString &connection)
        : m_path(path)
        , m_connection(connection)
    {
    }

    // Must run on the worker's thread: a Qt SQL connection may be used only from the thread that
    // created it, so the constructor just stores the path and name.
    void open()
    {
        db = SqliteStoreFile::open(m_connection, m_path).db;
        // If another connection holds the lock, a statement waits up to 5000 ms before it fails as
        // busy.
        if (db.isOpen())
            SqliteStoreFile::exec(db, QStringLiteral("PRAGMA busy_timeout=5000"));
    }

    void close()
    {
        // The handle is dropped first because Qt expects no QSqlDatabase copy to be in use when a
        // connection is removed.
        db = QSqlDatabase();
        SqliteStoreFile::close(m_connection);
    }

    // Runs `job` in one transaction; the changes it noted when it committed, else none.
    XmppArchiveChanges run(const std::function<void(XmppArchiveWorker &)> &job)
    {
        // Both fields describe a single job, so they are cleared before each one; leftovers would
        // report old ids or roll back a good job.
        changes = XmppArchiveChanges();
        failed = false;
        if (!db.isOpen())
            return {};
        db.transaction();
        job(*this);
        // One failed statement undoes the whole job, even if the job carried on after it. If a
        // message is inserted but its contact update fails, the message is rolled back too and no
        // ids are reported.
        if (failed || !db.commit()) {
            db.rollback();
            return {};
        }
        return changes;
    }

    bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values)
    {
        // The caller's query is replaced by one bound to the writer's connection, so callers can
        // pass a default-constructed QSqlQuery and still read rows or lastInsertId() from it
        // afterwards.
        query = QSqlQuery(db);
        if (!query.prepare(sql)) {
            fail(sql, query);
            return false;
        }
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            fail(sql, query);
            return false;
        }
        return true;
    }

    bool exec(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query;
        return exec(query, sql, values);
    }

    // No row and a failed statement both give nullopt. A job need not tell them apart, because a
    // failure has also set `failed` and run() will roll back whatever follows.
    std::optional<qint64> firstId(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query;
        if (!exec(query, sql, values) || !query.next())
            return std::nullopt;
        return query.value(0).toLongLong();
    }

    // Likewise an empty list may mean a failure, which `failed` records.
    QList<qint64> ids(const QString &sql, const QVariantList &values)
    {
        QList<qint64> out;
        QSqlQuery query;
        if (exec(query, sql, values))
            while (query.next())
                out << query.value(0).toLongLong();
        return out;
    }

    // Opened, used and closed on the worker's thread only.
    QSqlDatabase db;
    // Jobs add an id here after the statement that changed the row has succeeded; run() returns
    // the lists only if the commit succeeds.
    XmppArchiveChanges changes;
    bool failed = false;

private:
    void fail(const QString &sql, const QSqlQuery &query)
    {
        failed = true;
        logFailure(QStringLiteral("Archive write failed:"), SqliteStoreFile::statementError(sql, query.lastError().text()));
    }

    QString m_path;
    QString m_connection;
};

// --- records -------------------------------------------------------------------------------------

ChatMessage XMPPMessageArchiving_Message_CoreDataObject::message() const
{
    // The XML is parsed on first use and the result is kept, so listing many records costs no
    // parsing. workerCommitted() empties the kept message when the stored text has changed.
    if (m_message.isNull())
        m_message = ChatMessage::fromXml(m_messageStr);
    return m_message;
}

void XMPPMessageArchiving_Message_CoreDataObject::setMessage(const ChatMessage &message)
{
    // Text and parsed message are set together so that they agree; this changes the object only,
    // and setMessageWithObj() schedules the matching write.
    m_message = message;
    m_messageStr = message.xml();
}

// --- the store -------------------------------------------------------------------------------------

QString XmppMessageArchivingStorage::defaultPath()
{
    return QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("XMPPMessageArchiving.sqlite"));
}

XmppMessageArchivingStorage::XmppMessageArchivingStorage(const QString &path, QObject *parent)
    : QObject(parent)
    , m_store(QStringLiteral("archive-"), path, prepareSchema,
              [](QSqlDatabase &db) { SqliteStoreFile::exec(db, QStringLiteral("PRAGMA busy_timeout=5000")); })
{
    // Registering the type lets changed() carry its argument through queued connections, where Qt
    // must copy it.
    qRegisterMetaType<XmppArchiveChanges>();
}

// The reader's connection, and on first use the writer's thread (opened after the reader, which
// brings the file's tables up to date).
QSqlDatabase &XmppMessageArchivingStorage::reader()
{
    QSqlDatabase &db = m_store.db();
    if (!m_thread) {
        m_thread = new QThread(this);
        // The writer needs a connection name of its own, since the reader's connection belongs to
        // another thread. The worker gets no parent because an object with a parent cannot be
        // moved to a thread; the destructor deletes it.
        m_worker = new XmppArchiveWorker(m_store.path(), m_store.connectionName() + QStringLiteral("-writer"));
        m_worker->moveToThread(m_thread);
        m_thread->start();
        // Queued, so open() runs on the new thread, and ahead of the jobs because calls posted to
        // one object run in the order they were posted.
        QMetaObject::invokeMethod(m_worker, [worker = m_worker]() { worker->open(); }, Qt::QueuedConnection);
    }
    return db;
}

XmppMessageArchivingStorage::~XmppMessageArchivingStorage()
{
    // The thread is created on first use of the reader, so without one there are no jobs to
    // finish.
    if (!m_thread)
        return;
    if (QCoreApplication::instance()) {
        // The last job closes the writer and ends its thread, after every job scheduled before it.
        QMetaObject::invokeMethod(m_worker, [worker = m_worker]() {
            worker->close();
            QThread::currentThread()->quit();
        }, Qt::QueuedConnection);
        // Waits up to ten seconds for the queued jobs. After that the loop is told to quit, which
        // takes effect once the job in progress returns, and the wait below allows one more
        // second.
        if (!m_thread->wait(QDeadlineTimer(10000)))
            m_thread->quit();
    } else {
        // Once the application object is gone (static destruction) the writer's loop takes no
        // queued calls: every job it could still run has run; end it at once.
        m_thread->quit();
    }
    m_thread->wait(QDeadlineTimer(1000));
    if (m_thread->isRunning()) {
        qWarning("message archive: the writer did not stop; its last jobs are dropped");
        // Detached because destroying a QThread that is still running aborts the program, and as a
        // child it would be destroyed together with this object.
        m_thread->setParent(nullptr);
        return; // the worker and its thread are left to the process's end
    }
    // The thread has ended here, so nothing else can be using the worker.
    delete m_worker;
}

void XmppMessageArchivingStorage::schedule(std::function<void(XmppArchiveWorker &)> job)
{
    // Called for its side effect: the first job creates the file's tables and starts the writer.
    reader();
    QPointer<XmppMessageArchivingStorage> self(this);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, job = std::move(job), self]() {
        XmppArchiveChanges changes = worker->run(job);
        // Jobs that found nothing to change, and jobs that were rolled back, end here without a
        // changed() signal.
        if (changes.isEmpty())
            return;
        // Goes back to the storage object's own thread, because the live maps and the records are
        // handled there and have no lock.
        QMetaObject::invokeMethod(self, [self, changes]() {
            if (self)
                self->workerCommitted(changes);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// --- the archive operation ---------------------------------------------------------------------------

void XmppMessageArchivingStorage::archiveMessage(const ChatMessage &message, bool outgoing, const gloox::JID &streamJid)
{
    if (message.isNull())
        return;
    ChatMessage held = message;
    const QString body = held.body();
    bool composing = false;
    bool deleteComposing = false;
    // Four cases: a message with a body is stored as a normal one; without a body, a composing
    // state is stored as a composing row, another chat state removes such a row, and a message
    // with neither is ignored.
    if (body.isEmpty()) {
        composing = held.hasComposingChatState();
        if (!composing) {
            if (!held.hasChatState())
                return;
            deleteComposing = true;
        }
    }
    // The peer is the other side of the conversation, reduced to its bare JID so that all of a
    // contact's devices share one history.
    const QString peer = QString::fromStdString((outgoing ? held.to() : held.from()).bare());
    const QString own = QString::fromStdString(streamJid.bare());
    if (peer.isEmpty())
        return;

    // The peer, or this user, stopped typing: only the newest composing row for this direction
    // goes, and the contact row is left alone.
    if (deleteComposing) {
        schedule([peer, own, outgoing](XmppArchiveWorker &w) {
            const auto id = w.firstId(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject WHERE"
                                                     " composing = 1 AND bareJidStr = ? AND outgoing = ? AND"
                                                     " streamBareJidStr = ? ORDER BY timestamp DESC LIMIT 1"),
                                      {peer, int(outgoing), own});
            if (id && w.exec(QStringLiteral("DELETE FROM XMPPMessageArchiving_Message_CoreDataObject WHERE id = ?"), {*id}))
                w.changes.deletedMessages << *id;
        });
        return;
    }

    // The stored text is taken before a missing id is added (the id then lives in `uuid` and in
    // the message object).
    const QString xml = held.xml();
    // With an id in every row, setMessageObjWithXMPPMessageHasUUID() can find the record later,
    // even for a message that arrived without one.
    if (held.elementID().isEmpty())
        held.setElementID(ChatMessage::generateUUID());
    const QString uuid = held.elementID();
    const QDateTime delayed = held.delayedDeliveryDate();
    // A delayed message is filed under the time it carries, so history fetched after a reconnect
    // sorts by when it was sent rather than when it arrived.
    const qint64 stamp = (delayed.isValid() ? delayed : Clock::instance().now()).toMSecsSinceEpoch();
    const QString thread = held.thread();
    // A resend after a late receipt repeats an id already archived from this peer: kept once.
    const bool resent = !outgoing && held.attribute(QStringLiteral("isOffline")) == QLatin1String("true");

    // Everything is captured by value, since the job runs later on another thread, when the
    // arguments of this call are gone.
    schedule([=](XmppArchiveWorker &w) {
        if (resent && w.firstId(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject WHERE"
                                               " uuid = ? AND bareJidStr = ? AND streamBareJidStr = ? AND outgoing = 0"
                                               " LIMIT 1"),
                                {uuid, peer, own}))
            return;
        // A composing row is reused by whatever comes next in the same direction. If row 7 is
        // composing and "hi" arrives, row 7 becomes that message with composing 0 and is reported
        // as updated, not inserted; a further composing state just refreshes row 7.
        const auto composingId = w.firstId(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject"
                                                          " WHERE composing = 1 AND bareJidStr = ? AND outgoing = ? AND"
                                                          " streamBareJidStr = ? ORDER BY timestamp DESC LIMIT 1"),
                                           {peer, int(outgoing), own});
        // The order serves both statements below: the INSERT uses these nine values as they are,
        // and the UPDATE adds the row id for its WHERE.
        const QVariantList values{xml, body, peer, thread, int(outgoing), int(composing), stamp, own, uuid};
        if (composingId) {
            if (!w.exec(QStringLiteral("UPDATE XMPPMessageArchiving_Message_CoreDataObject SET messageStr = ?, body = ?,"
                                       " bareJidStr = ?, thread = ?, outgoing = ?, composing = ?, timestamp = ?,"
                                       " streamBareJidStr = ?, uuid = ? WHERE id = ?"),
                        values + QVariantList{*composingId}))
                return;
            w.changes.updatedMessages << *composingId;
        } else {
            QSqlQuery insert;
            if (!w.exec(insert, QStringLiteral("INSERT INTO XMPPMessageArchiving_Message_CoreDataObject (messageStr, body,"
                                               " bareJidStr, thread, outgoing, composing, timestamp, streamBareJidStr,"
                                               " uuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        values))
                return;
            w.changes.insertedMessages << insert.lastInsertId().toLongLong();
        }
        // A typing notice must neither become the contact's most recent message nor count as
        // unread.
        if (body.isEmpty())
            return;
        // Received messages add one and sent ones add zero. COALESCE matters because NULL + 1 is
        // NULL in SQL: a contact with no count goes to 1 on its first received message, and a
        // count of 3 goes to 4.
        const int unreadStep = outgoing ? 0 : 1;
        const auto contactId = w.firstId(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Contact_CoreDataObject"
                                                        " WHERE bareJidStr = ? AND streamBareJidStr = ? LIMIT 1"),
                                         {peer, own});
        if (contactId) {
            if (w.exec(QStringLiteral("UPDATE XMPPMessageArchiving_Contact_CoreDataObject SET mostRecentMessageTimestamp"
                                      " = ?, mostRecentMessageBody = ?, mostRecentMessageOutgoing = ?, unreadMessages ="
                                      " COALESCE(unreadMessages, 0) + ? WHERE id = ?"),
                       {stamp, body, int(outgoing), unreadStep, *contactId}))
                w.changes.updatedContacts << *contactId;
            return;
        }
        // The first message with a body exchanged with this peer creates the contact, so an unread
        // count starts at 1 if it was received and 0 if it was sent.
        QSqlQuery insert;
        if (w.exec(insert, QStringLiteral("INSERT INTO XMPPMessageArchiving_Contact_CoreDataObject (bareJidStr,"
                                          " streamBareJidStr, mostRecentMessageTimestamp, mostRecentMessageBody,"
                                          " mostRecentMessageOutgoing, unreadMessages) VALUES (?, ?, ?, ?, ?, ?)"),
                   {peer, own, stamp, body, int(outgoing), unreadStep}))
            w.changes.insertedContacts << insert.lastInsertId().toLongLong();
    });
}

// --- updates ------------------------------------------------------------------------------------------

namespace {

// Replaces the message text of the first record `select` finds.
std::function<void(XmppArchiveWorker &)> replaceMessageJob(const QString &select, const QVariantList &values,
                                                           const QString &xml)
{
    // Only messageStr is rewritten: body, timestamp, uuid and the other columns keep their values
    // even if the new message differs in them. When `select` finds no row, the job changes nothing
    // and no report follows.
    return [=](XmppArchiveWorker &w) {
        const auto id = w.firstId(select, values);
        if (id && w.exec(QStringLiteral("UPDATE XMPPMessageArchiving_Message_CoreDataObject SET messageStr = ? WHERE id = ?"),
                         {xml, *id}))
            w.changes.updatedMessages << *id;
    };
}

} // namespace

// The lookup uses the id alone, whatever the peer, account or direction, and changes a single row
// even if several share that id.
void XmppMessageArchivingStorage::setMessageObjWithXMPPMessageHasUUID(const ChatMessage &message)
{
    const QString uuid = message.elementID();
    if (message.isNull() || uuid.isEmpty())
        return;
    schedule(replaceMessageJob(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject WHERE uuid = ?"
                                              " LIMIT 1"),
                               {uuid}, message.xml()));
}

void XmppMessageArchivingStorage::setMessageWithObj(const ArchivedMessagePtr &record, const ChatMessage &message)
{
    if (!record || message.isNull())
        return;
    // The object in hand changes at once and its row follows when the job runs, so the caller can
    // show the new message without waiting for changed().
    record->setMessage(message);
    schedule(replaceMessageJob(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject WHERE id = ?"),
                               {record->objectID()}, message.xml()));
}

// Sets the count to `unread` rather than adding to it, for instance 0 once a chat has been read. A
// contact that has no row yet is not created.
void XmppMessageArchivingStorage::setContactWithJidStreamJidUnreadMessage(const gloox::JID &jid,
                                                                          const gloox::JID &streamJid, int unread)
{
    const QString peer = QString::fromStdString(jid.bare());
    const QString own = QString::fromStdString(streamJid.bare());
    schedule([=](XmppArchiveWorker &w) {
        const auto id = w.firstId(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Contact_CoreDataObject WHERE"
                                                 " bareJidStr = ? AND streamBareJidStr = ? LIMIT 1"),
                                  {peer, own});
        if (id && w.exec(QStringLiteral("UPDATE XMPPMessageArchiving_Contact_CoreDataObject SET unreadMessages = ?"
                                        " WHERE id = ?"),
                         {unread, *id}))
            w.changes.updatedContacts << *id;
    });
}

void XmppMessageArchivingStorage::setMessageWithBareJidStreamBareJidTimeStampMessage(const QString &bareJid,
                                                                                     const QString &streamBareJid,
                                                                                     const QDateTime &timeStamp,
                                                                                     const ChatMessage &message)
{
    if (!timeStamp.isValid() || message.isNull())
        return;
    const qint64 stamp = timeStamp.toMSecsSinceEpoch();
    // An empty stream JID means any account: the condition is left out, as comparing with an empty
    // string would miss rows that have an account. The time must match to the millisecond in both
    // forms.
    if (streamBareJid.isEmpty()) {
        schedule(replaceMessageJob(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject WHERE"
                                                  " bareJidStr = ? AND timestamp = ? LIMIT 1"),
                                   {bareJid, stamp}, message.xml()));
        return;
    }
    schedule(replaceMessageJob(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject WHERE"
                                              " bareJidStr = ? AND streamBareJidStr = ? AND timestamp = ? LIMIT 1"),
                               {bareJid, streamBareJid, stamp}, message.xml()));
}

void XmppMessageArchivingStorage::setMessageWithJidStreamJidTimeStampMessage(const gloox::JID &jid,
                                                                             const gloox::JID &streamJid,
                                                                             const QDateTime &timeStamp,
                                                                             const ChatMessage &message)
{
    setMessageWithBareJidStreamBareJidTimeStampMessage(QString::fromStdString(jid.bare()),
                                                       QString::fromStdString(streamJid.bare()), timeStamp, message);
}

void XmppMessageArchivingStorage::deleteAllObjectsWithEntityName(const QString &entityName)
{
    // A table name cannot be bound as a value and has to be put into the SQL text, so names
    // outside the known list are refused.
    if (!entityNames().contains(entityName))
        return;
    const bool messages = entityName == kMessages;
    // The table name comes from the fixed list above.
    const QString table = SqliteStoreFile::quoted(entityName);
    schedule([=](XmppArchiveWorker &w) {
        // The ids are collected before the DELETE because afterwards nothing would tell which
        // records to mark as deleted. Only the named table is emptied; clearing messages leaves
        // the contacts, and the reverse.
        const QList<qint64> ids = w.ids(QStringLiteral("SELECT id FROM %1").arg(table), {});
        if (!w.exec(QStringLiteral("DELETE FROM %1").arg(table), {}))
            return;
        (messages ? w.changes.deletedMessages : w.changes.deletedContacts) << ids;
    });
}

void XmppMessageArchivingStorage::deleteConversation(const QString &bareJid, const QString &streamBareJid)
{
    // Contact and messages go in one transaction, so a failure in the second DELETE also brings
    // the contact back. The ids are again read first, for the change report.
    schedule([=](XmppArchiveWorker &w) {
        const QVariantList values{streamBareJid, bareJid};
        const QList<qint64> contacts = w.ids(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Contact_CoreDataObject"
                                                            " WHERE streamBareJidStr = ? AND bareJidStr = ?"),
                                             values);
        const QList<qint64> messages = w.ids(QStringLiteral("SELECT id FROM XMPPMessageArchiving_Message_CoreDataObject"
                                                            " WHERE streamBareJidStr = ? AND bareJidStr = ?"),
                                             values);
        if (!w.exec(QStringLiteral("DELETE FROM XMPPMessageArchiving_Contact_CoreDataObject WHERE streamBareJidStr = ?"
                                   " AND bareJidStr = ?"),
                    values)
            || !w.exec(QStringLiteral("DELETE FROM XMPPMessageArchiving_Message_CoreDataObject WHERE streamBareJidStr = ?"
                                      " AND bareJidStr = ?"),
                       values))
            return;
        w.changes.deletedContacts << contacts;
        w.changes.deletedMessages << messages;
    });
}

// --- change reports ------------------------------------------------------------------------------

void XmppMessageArchivingStorage::workerCommitted(XmppArchiveChanges changes)
{
    // Only records someone still holds are read again; for the others the id in the report is
    // enough. The argument is a copy, so the refreshed ids can be added to it before it is
    // emitted.
    for (qint64 id : changes.updatedMessages) {
        if (auto live = m_liveMessages.value(id).lock()) {
            const QString before = live->m_messageStr;
            // The result is not needed: fetchMessages() finds the live record by its id and
            // refills that same object.
            fetchMessages(QStringLiteral("id = ?"), QString(), {id}, nullptr);
            // Text changed by this fetch makes the parsed message out of date, so it is emptied
            // and message() parses again on demand. After setMessageWithObj() the text is normally
            // equal already and the parsed message stays.
            if (live->m_messageStr != before)
                live->m_message = ChatMessage();
            changes.refreshedMessages << id;
        }
    }
    for (qint64 id : changes.updatedContacts) {
        if (m_liveContacts.value(id).lock()) {
            fetchContacts(QStringLiteral("id = ?"), QString(), {id}, nullptr);
            changes.refreshedContacts << id;
        }
    }
    // take() also removes the map entry, while holders keep their object and can see from its flag
    // that the row is gone.
    for (qint64 id : changes.deletedMessages)
        if (auto live = m_liveMessages.take(id).lock())
            live->m_deleted = true;
    for (qint64 id : changes.deletedContacts)
        if (auto live = m_liveContacts.take(id).lock())
            live->m_deleted = true;
    // Emitted last, so listeners find records already refreshed or marked.
    emit changed(changes);
}

// --- reading --------------------------------------------------------------------------------------

QList<ArchivedMessagePtr> XmppMessageArchivingStorage::fetchMessages(const QString &where, const QString &tail,
                                                                     const QVariantList &values, KZError *error)
{
    // `where` and `tail` are SQL text put into the statement, so they must come from this code;
    // outside data belongs in `values`, listed in the order of the placeholders, those of `where`
    // before those of `tail`.
    QList<ArchivedMessagePtr> out;
    const QString sql = QStringLiteral("SELECT %1 FROM XMPPMessageArchiving_Message_CoreDataObject WHERE %2 %3")
                            .arg(kMessageColumns, where, tail);
    selectRows(reader(), sql, values, error, [&](const QSqlQuery &query) {
        const qint64 id = query.value(0).toLongLong();
        // The map does not keep records alive. If someone still holds row 7, the same object is
        // refilled and returned; otherwise a new one takes the place of the expired entry.
        ArchivedMessagePtr record = m_liveMessages.value(id).lock();
        if (!record) {
            record = std::make_shared<XMPPMessageArchiving_Message_CoreDataObject>();
            m_liveMessages.insert(id, record);
        }
        record->m_id = id;
        record->m_messageStr = query.value(1).toString();
        record->m_bareJidStr = query.value(2).toString();
        record->m_body = query.value(3).toString();
        record->m_thread = query.value(4).toString();
        record->m_outgoing = query.value(5).toInt() != 0;
        record->m_composing = query.value(6).toInt() != 0;
        record->m_timestamp = fromMsecs(query.value(7));
        record->m_streamBareJidStr = query.value(8).toString();
        record->m_uuid = query.value(9).toString();
        out << record;
    });
    return out;
}

QList<ArchivedContactPtr> XmppMessageArchivingStorage::fetchContacts(const QString &where, const QString &tail,
                                                                     const QVariantList &values, KZError *error)
{
    QList<ArchivedContactPtr> out;
    const QString sql = QStringLiteral("SELECT %1 FROM XMPPMessageArchiving_Contact_CoreDataObject WHERE %2 %3")
                            .arg(kContactColumns, where, tail);
    selectRows(reader(), sql, values, error, [&](const QSqlQuery &query) {
        const qint64 id = query.value(0).toLongLong();
        // Same sharing as for messages: one object per contact row for as long as it is held.
        ArchivedContactPtr record = m_liveContacts.value(id).lock();
        if (!record) {
            record = std::make_shared<XMPPMessageArchiving_Contact_CoreDataObject>();
            m_liveContacts.insert(id, record);
        }
        record->m_id = id;
        record->m_bareJidStr = query.value(1).toString();
        record->m_streamBareJidStr = query.value(2).toString();
        record->m_mostRecentMessageTimestamp = fromMsecs(query.value(3));
        record->m_mostRecentMessageBody = query.value(4).toString();
        record->m_mostRecentMessageOutgoing = query.value(5).toInt() != 0;
        // A NULL count reads as 0, which agrees with the COALESCE used when archiving.
        record->m_unreadMessages = query.value(6).toInt();
        out << record;
    });
    return out;
}

namespace {

QString messageFilter(const XmppMessageArchivingStorage::MessageQuery &query, QVariantList &values)
{
    // Each condition adds its placeholder and its value together, so the two stay in step;
    // messages() and countMessages() share it and so select the same rows.
    QString where = QStringLiteral("streamBareJidStr = ? AND bareJidStr = ?");
    values << query.streamBareJidStr << query.bareJidStr;
    if (query.timestampAtMost.isValid()) {
        where += QStringLiteral(" AND timestamp <= ?");
        values << toMsecs(query.timestampAtMost);
    }
    return where;
}

QString limitClause(int limit, int offset, QVariantList &values)
{
    // SQLite accepts OFFSET only after LIMIT, and a limit of -1 means none. Limit 0 with offset 20
    // gives LIMIT -1 OFFSET 20, limit 50 with offset 0 gives the first 50 rows, and 0 with 0 adds
    // no clause and returns everything.
    if (limit <= 0 && offset <= 0)
        return QString();
    values << (limit > 0 ? limit : -1) << qMax(0, offset);
    return QStringLiteral(" LIMIT ? OFFSET ?");
}

} // namespace

QList<ArchivedMessagePtr> XmppMessageArchivingStorage::messages(const MessageQuery &query, KZError *error)
{
    QVariantList values;
    const QString where = messageFilter(query, values);
    // The id settles rows with equal timestamps; without it their order could differ between
    // queries, and paging could repeat or skip some.
    const QString order = query.ascending ? QStringLiteral("ORDER BY timestamp ASC, id ASC")
                                          : QStringLiteral("ORDER BY timestamp DESC, id DESC");
    // limitClause() appends its values after those of the filter, matching the order of the
    // placeholders, and does so before fetchMessages() starts to read the list.
    return fetchMessages(where, order + limitClause(query.limit, query.offset, values), values, error);
}

// Ignores the query's limit, offset and order, so it gives the total to page through. A failure
// also returns 0 and can be told from an empty conversation only through `error`.
int XmppMessageArchivingStorage::countMessages(const MessageQuery &query, KZError *error)
{
    QVariantList values;
    const QString where = messageFilter(query, values);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM XMPPMessageArchiving_Message_CoreDataObject WHERE ") + where;
    QSqlQuery q(reader());
    bool ok = q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!ok || !q.exec() || !q.next()) {
        if (error)
            *error = SqliteStoreFile::statementError(sql, q.lastError().text());
        return 0;
    }
    return q.value(0).toInt();
}

QList<ArchivedContactPtr> XmppMessageArchivingStorage::contacts(const QString &streamBareJidStr, int limit, int offset,
                                                                KZError *error)
{
    // The account comes first because its placeholder is in the WHERE part; the limit values are
    // added behind it.
    QVariantList values{streamBareJidStr};
    const QString tail = QStringLiteral("ORDER BY mostRecentMessageTimestamp DESC, id DESC")
                       + limitClause(limit, offset, values);
    return fetchContacts(QStringLiteral("streamBareJidStr = ?"), tail, values, error);
}

ArchivedMessagePtr XmppMessageArchivingStorage::messageWithID(qint64 id)
{
    // A record still held is returned without touching the database, in the state of its last
    // fetch or refresh. Otherwise the row is read, and null means it does not exist or could not
    // be read.
    if (auto live = m_liveMessages.value(id).lock())
        return live;
    const auto found = fetchMessages(QStringLiteral("id = ?"), QString(), {id}, nullptr);
    return found.isEmpty() ? nullptr : found.first();
}

ArchivedContactPtr XmppMessageArchivingStorage::contactWithID(qint64 id)
{
    // Same shortcut as messageWithID(), with the same meaning of null.
    if (auto live = m_liveContacts.value(id).lock())
        return live;
    const auto found = fetchContacts(QStringLiteral("id = ?"), QString(), {id}, nullptr);
    return found.isEmpty() ? nullptr : found.first();
}

ArchivedContactPtr XmppMessageArchivingStorage::contactWithJid(const QString &bareJid, const QString &streamBareJid)
{
    // The live map is keyed by id, so a lookup by JID has to query the database each time; if that
    // contact is already held, its shared object is refreshed and returned.
    const auto found = fetchContacts(QStringLiteral("bareJidStr = ? AND streamBareJidStr = ?"), QStringLiteral("LIMIT 1"),
                                     {bareJid, streamBareJid}, nullptr);
    return found.isEmpty() ? nullptr : found.first();
}
