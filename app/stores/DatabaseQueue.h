#pragma once

#include "KZError.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <mutex>

// One connection to an SQLite file, used one unit of work at a time.
//
// A unit runs synchronously on the caller's thread while a mutex keeps every other caller
// waiting, so units never overlap and the file has one connection only. A unit may use the
// queue again: the nested unit runs at once inside it (it does not wait for itself).
class DatabaseQueue
{
public:
    using Unit = std::function<void(QSqlDatabase &db)>;
    // Returns false to roll the transaction back.
    using TransactionUnit = std::function<bool(QSqlDatabase &db)>;

    // Opens (and so creates) the file; an unreadable file is moved aside and a new one made.
    explicit DatabaseQueue(const QString &path);
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue &) = delete;
    DatabaseQueue &operator=(const DatabaseQueue &) = delete;

    // The program's queue over Documents/DB/velmor.db; nullptr while the file cannot be opened
    // (the next call tries again).
    static DatabaseQueue *shared();
    // Closes the program's queue; the next shared() opens the file again.
    static void closeShared();

    bool isOpen() const { return m_db.isOpen(); }
    QString path() const { return m_path; }
    // What opening reported (a file moved aside, or no database); null when it opened cleanly.
    const KZError &openError() const { return m_openError; }

    void inDatabase(const Unit &unit);
    // Runs the unit inside a transaction: committed when it returns true, rolled back when it
    // returns false or the commit fails. A nested transaction joins the outer one; its failure
    // rolls back the whole. False (with `error` when the commit itself failed) when nothing was kept.
    bool inTransaction(const TransactionUnit &unit, KZError *error = nullptr);

private:
    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    KZError m_openError;
    std::recursive_mutex m_mutex;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
};
