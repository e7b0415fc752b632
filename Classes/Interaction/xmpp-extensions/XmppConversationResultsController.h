#pragma once

#include "XmppMessageArchivingStorage.h"

#include <QObject>
#include <QPointer>

// The conversations of one own account: the archive's contact records whose streamBareJidStr is
// the own bare JID, newest mostRecentMessageTimestamp first, read in batches of 10. Follows the
// archive: after each committed change to contact records it reads them again and tells
// controllerDidChangeContent.
class XmppConversationResultsController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFetchBatchSize = 10;

    XmppConversationResultsController(XmppMessageArchivingStorage *storage, const QString &streamBareJidStr,
                                      QObject *parent = nullptr);

    // Reads the records; false with `error` when the query failed (the previous objects stay).
    bool performFetch(KZError *error = nullptr);
    QList<ArchivedContactPtr> fetchedObjects() const { return m_objects; }
    QString streamBareJidStr() const { return m_stream; }
    // The sum of unreadMessages over the fetched records.
    int unreadTotal() const;

signals:
    void controllerDidChangeContent();

private:
    void storageChanged(const XmppArchiveChanges &changes);

    QPointer<XmppMessageArchivingStorage> m_storage;
    QString m_stream;
    QList<ArchivedContactPtr> m_objects;
};
