#pragma once

#include "ChatMessage.h"
#include "KZError.h"
#include "SqliteStoreFile.h"

#include <gloox/jid.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QThread;
class XmppArchiveWorker;

// One archived message, as the main thread sees it. Records are shared: while anyone holds the
// record of an id, every read of that id gives the same object, so the in-memory time-stamp flag
// stays with it. The store refreshes a held record after each committed change to it.
class XMPPMessageArchiving_Message_CoreDataObject
{
public:
    qint64 objectID() const { return m_id; }
    QString messageStr() const { return m_messageStr; }
    QString bareJidStr() const { return m_bareJidStr; }
    QString body() const { return m_body; }
    QString thread() const { return m_thread; }
    bool isOutgoing() const { return m_outgoing; }
    bool isComposing() const { return m_composing; }
    QDateTime timestamp() const { return m_timestamp; }
    QString streamBareJidStr() const { return m_streamBareJidStr; }
    QString uuid() const { return m_uuid; }
    bool isDeleted() const { return m_deleted; }

    // The chat message, parsed from messageStr when first asked (then kept).
    ChatMessage message() const;
    // Replaces the message in memory (storing it is the store's setMessageWithObj).
    void setMessage(const ChatMessage &message);

    // Whether the chat screen draws the time stamp above the message; in memory only. An invalid
    // value (never set) reads as false.
    void setIsTimeStampShow(const QVariant &show) { m_timeStampShow = show; }
    QVariant getIsTimeStampShow() const { return m_timeStampShow; }

private:
    friend class XmppMessageArchivingStorage;
    qint64 m_id = 0;
    QString m_messageStr;
    QString m_bareJidStr;
    QString m_body;
    QString m_thread;
    bool m_outgoing = false;
    bool m_composing = false;
    QDateTime m_timestamp;
    QString m_streamBareJidStr;
    QString m_uuid;
    bool m_deleted = false;
    mutable ChatMessage m_message;
    QVariant m_timeStampShow;
};

// One conversation: a peer of one own account.
class XMPPMessageArchiving_Contact_CoreDataObject
{
public:
    qint64 objectID() const { return m_id; }
    QString bareJidStr() const { return m_bareJidStr; }
    gloox::JID bareJid() const { return gloox::JID(m_bareJidStr.toStdString()); }
    QString streamBareJidStr() const { return m_streamBareJidStr; }
    QDateTime mostRecentMessageTimestamp() const { return m_mostRecentMessageTimestamp; }
    QString mostRecentMessageBody() const { return m_mostRecentMessageBody; }
    bool mostRecentMessageOutgoing() const { return m_mostRecentMessageOutgoing; }
    int unreadMessages() const { return m_unreadMessages; }
    bool isDeleted() const { return m_deleted; }

private:
    friend class XmppMessageArchivingStorage;
    qint64 m_id = 0;
    QString m_bareJidStr;
    QString m_streamBareJidStr;
    QDateTime m_mostRecentMessageTimestamp;
    QString m_mostRecentMessageBody;
    bool m_mostRecentMessageOutgoing = false;
    int m_unreadMessages = 0;
    bool m_deleted = false;
};

using ArchivedMessagePtr = std::shared_ptr<XMPPMessageArchiving_Message_CoreDataObject>;
using ArchivedContactPtr = std::shared_ptr<XMPPMessageArchiving_Contact_CoreDataObject>;

// What one committed write changed, by record id.
struct XmppArchiveChanges
{
    QList<qint64> insertedMessages, updatedMessages, deletedMessages;
    QList<qint64> insertedContacts, updatedContacts, deletedContacts;
    // Held records re-read after the change (a subset of the updated ones).
    QList<qint64> refreshedMessages, refreshedContacts;

    bool isEmpty() const
    {
        return insertedMessages.isEmpty() && updatedMessages.isEmpty() && deletedMessages.isEmpty()
            && insertedContacts.isEmpty() && updatedContacts.isEmpty() && deletedContacts.isEmpty();
    }
};
Q_DECLARE_METATYPE(XmppArchiveChanges)

// The local message archive (client side, after XEP-0136) in SQLite: message records and one
// contact record per peer and own account with its unread count.
//
// Every write runs on the store's own worker thread (its own connection), in the order scheduled;
// the calling main thread never waits. After each committed write the main thread gets changed().
// Reading is on the main thread, through its own connection. All values are bound.
class XmppMessageArchivingStorage : public QObject
{
    Q_OBJECT
public:
    static QString defaultPath();
    // The entities (table names) of the store.
    static QString messageEntityName() { return QStringLiteral("XMPPMessageArchiving_Message_CoreDataObject"); }
    static QString contactEntityName() { return QStringLiteral("XMPPMessageArchiving_Contact_CoreDataObject"); }
    static QStringList entityNames() { return {messageEntityName(), contactEntityName()}; }

    explicit XmppMessageArchivingStorage(const QString &path = defaultPath(), QObject *parent = nullptr);
    // Finishes the writes already scheduled, then closes.
    ~XmppMessageArchivingStorage() override;

    bool isOpen() const { return m_store.isOpen(); }

    // --- writing (scheduled) ---
    // The archive operation: `message` sent (outgoing) or received on the stream of `streamJid`.
    // A message without an id is given a new one (in this object; the stored XML is taken before).
    void archiveMessage(const ChatMessage &message, bool outgoing, const gloox::JID &streamJid);
    // Replaces the message of the record whose uuid is the message's id; nothing without an id.
    void setMessageObjWithXMPPMessageHasUUID(const ChatMessage &message);
    // Replaces the message of that record (also in memory); nothing unless both are given.
    void setMessageWithObj(const ArchivedMessagePtr &record, const ChatMessage &message);
    // Sets the unread count of the contact record of the two bare JIDs, when there is one.
    void setContactWithJidStreamJidUnreadMessage(const gloox::JID &jid, const gloox::JID &streamJid, int unread);
    // Replaces the message of the record with that peer (and own account, when given) and time
    // stamp; nothing without a time stamp.
    void setMessageWithBareJidStreamBareJidTimeStampMessage(const QString &bareJid, const QString &streamBareJid,
                                                           const QDateTime &timeStamp, const ChatMessage &message);
    void setMessageWithJidStreamJidTimeStampMessage(const gloox::JID &jid, const gloox::JID &streamJid,
                                                   const QDateTime &timeStamp, const ChatMessage &message);
    // Deletes every record of one entity (a name of entityNames(); others do nothing).
    void deleteAllObjectsWithEntityName(const QString &entityName);
    // Deletes the contact record and every message of one peer of one own account.
    void deleteConversation(const QString &bareJid, const QString &streamBareJid);

    // --- reading (main thread) ---
    struct MessageQuery
    {
        QString streamBareJidStr;
        QString bareJidStr;
        QDateTime timestampAtMost; // invalid: no anchor
        bool ascending = true;     // by timestamp
        int limit = 0;             // 0: all
        int offset = 0;
    };
    QList<ArchivedMessagePtr> messages(const MessageQuery &query, KZError *error = nullptr);
    int countMessages(const MessageQuery &query, KZError *error = nullptr);
    // Contacts of one own account, newest mostRecentMessageTimestamp first.
    QList<ArchivedContactPtr> contacts(const QString &streamBareJidStr, int limit = 0, int offset = 0,
                                       KZError *error = nullptr);
    ArchivedMessagePtr messageWithID(qint64 id);
    ArchivedContactPtr contactWithID(qint64 id);
    ArchivedContactPtr contactWithJid(const QString &bareJid, const QString &streamBareJid);

signals:
    void changed(const XmppArchiveChanges &changes);

private:
    QSqlDatabase &reader();
    void schedule(std::function<void(XmppArchiveWorker &)> job);
    void workerCommitted(XmppArchiveChanges changes);
    QList<ArchivedMessagePtr> fetchMessages(const QString &where, const QString &tail, const QVariantList &values,
                                            KZError *error);
    QList<ArchivedContactPtr> fetchContacts(const QString &where, const QString &tail, const QVariantList &values,
                                            KZError *error);

    mutable SqliteStoreFile::Deferred m_store; // opened on first use
    QThread *m_thread = nullptr;
    XmppArchiveWorker *m_worker = nullptr;
    QHash<qint64, std::weak_ptr<XMPPMessageArchiving_Message_CoreDataObject>> m_liveMessages;
    QHash<qint64, std::weak_ptr<XMPPMessageArchiving_Contact_CoreDataObject>> m_liveContacts;
};
