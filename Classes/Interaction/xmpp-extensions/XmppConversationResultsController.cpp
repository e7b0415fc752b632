/*
 * Keeps an in-memory list of one account's archived conversations and reloads it in full whenever
 * the archive reports changed contact records. The constructor only subscribes, so the list stays
 * empty until performFetch is called or such a change arrives.
 */
#include "XmppConversationResultsController.h"

#include "SqliteStoreFile.h"

XmppConversationResultsController::XmppConversationResultsController(XmppMessageArchivingStorage *storage,
                                                                     const QString &streamBareJidStr, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_stream(streamBareJidStr)
{
    QObject::connect(storage, &XmppMessageArchivingStorage::changed, this,
                     &XmppConversationResultsController::storageChanged);
}

bool XmppConversationResultsController::performFetch(KZError *error)
{
    if (!m_storage) {
        if (error)
            *error = KZError(QStringLiteral("The archive is not available"), StoreError::Unavailable);
        return false;
    }
    QList<ArchivedContactPtr> objects;
    // A batch shorter than the limit marks the end: 23 records are read as 10, 10 and 3, while 20
    // need a third, empty read.
    for (int offset = 0;; offset += kFetchBatchSize) {
        KZError failure;
        const QList<ArchivedContactPtr> batch = m_storage->contacts(m_stream, kFetchBatchSize, offset, &failure);
        if (!failure.isNull()) {
            if (error)
                *error = failure;
            return false;
        }
        objects += batch;
        if (batch.size() < kFetchBatchSize)
            break;
    }
    // Replaced only after every batch succeeded, so a failure midway never leaves a partial list.
    m_objects = objects;
    return true;
}

int XmppConversationResultsController::unreadTotal() const
{
    int total = 0;
    for (const ArchivedContactPtr &contact : m_objects)
        total += contact->unreadMessages();
    return total;
}

void XmppConversationResultsController::storageChanged(const XmppArchiveChanges &changes)
{
    // Changes that touch no contact records need no reload.
    if (changes.insertedContacts.isEmpty() && changes.updatedContacts.isEmpty() && changes.deletedContacts.isEmpty())
        return;
    if (performFetch())
        emit controllerDidChangeContent();
}
