#pragma once

#include "KZError.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The object store "Models.sqlite" in the documents folder: the login history (`UserLoginHis`)
// and the received messages (`Messages`), each an SQLite table created when absent. Columns a
// newer program adds are added to an older file; a file that cannot be opened or brought up to
// date is moved aside (SqliteStoreFile) and a new one made. Main thread only.
//
// Dates are stored as milliseconds since 1970 (UTC); flags as 0/1; the message body as JSON text.
class ObjectStore
{
public:
    // The seed copied to `path` when the file does not exist yet (a resource of the bundle).
    explicit ObjectStore(const QString &path, const QString &seedPath = QStringLiteral(":/Models.sqlite"));
    ~ObjectStore();
    ObjectStore(const ObjectStore &) = delete;
    ObjectStore &operator=(const ObjectStore &) = delete;

    // The program's store, Documents/Models.sqlite, made on first use.
    static ObjectStore &shared();
    // Closes the program's store; the next shared() opens the file again.
    static void resetShared();

    static QString applicationDocumentsDirectory();

    // The open connection, opening the file on first use. The open is tried once per store: after
    // a failure this is nullptr (openError() tells why) until a new store is made (resetShared()).
    QSqlDatabase *database();
    QString path() const { return m_path; }
    // What the last open reported: a file moved aside, or no store at all. Null when it opened cleanly.
    const KZError &openError() const { return m_openError; }
    QString movedAsidePath() const { return m_movedAsidePath; }

    // Messages of the message centre. A payload is stored once per `recUid` and user (names
    // compared ignoring case), and only for the message types that the centre keeps.
    bool saveMessage(const QVariantMap &payload, const QString &userName, KZError *error = nullptr);
    bool saveMessageWithRecTimeIsRead(const QVariantMap &payload, const QDateTime &recTime, int isRead,
                                      const QString &userName, KZError *error = nullptr);
    // Posts kShowMessageState with whether unread messages exist: counted for the user when
    // `flag` is false, true without counting otherwise.
    void showHomeViewMessageIconShow(bool flag, const QString &userName);

    static const QString kShowMessageState; // "com.velmor.action.show_messagestate"

private:
    QString m_path;
    QString m_seedPath;
    QString m_connection;
    QSqlDatabase m_db;
    KZError m_openError;
    QString m_movedAsidePath;
    bool m_openAttempted = false;
};
