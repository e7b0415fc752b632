/*
 * Serialises work on one SQLite connection: a mutex is held while a caller's function runs with
 * the open handle, either bare or inside a transaction. The shared queue is opened on first use,
 * and again after a failed opening. A depth counter and a failure flag, both used under that
 * mutex, make nested transactions act as one.
 */
#include "DatabaseQueue.h"

#include <QCoreApplication>

#include "DatabaseDelegate.h"
#include "SqliteStoreFile.h"

#include <QSqlError>
#include <memory>

namespace {

int connectionCounter = 0;

std::unique_ptr<DatabaseQueue> &sharedSlot()
{
    static std::unique_ptr<DatabaseQueue> queue;
    return queue;
}

} // namespace

DatabaseQueue::DatabaseQueue(const QString &path)
    : m_path(path)
    , m_connection(QStringLiteral("velmor.db.%1").arg(++connectionCounter))
{
    SqliteStoreFile::Opened opened = SqliteStoreFile::open(m_connection, m_path);
    m_db = opened.db;
    m_openError = opened.error;
}

DatabaseQueue::~DatabaseQueue()
{
    // The handle must go first: Qt warns that a connection is still in use when it is removed
    // while a QSqlDatabase copy is alive.
    m_db = QSqlDatabase();
    SqliteStoreFile::close(m_connection);
}

DatabaseQueue *DatabaseQueue::shared()
{
    auto &slot = sharedSlot();
    if (!slot || !slot->isOpen()) {
        slot.reset(); // the connection name of a failed try is free again
        slot = std::make_unique<DatabaseQueue>(dbDirectoryPath() + QStringLiteral("/velmor.db"));
        // Closed while QtSql still exists (see ObjectStore::shared).
        static const bool cleanupRegistered = [] {
            qAddPostRoutine([] { sharedSlot().reset(); });
            return true;
        }();
        Q_UNUSED(cleanupRegistered)
    }
    return slot->isOpen() ? slot.get() : nullptr;
}

void DatabaseQueue::closeShared()
{
    sharedSlot().reset();
}

void DatabaseQueue::inDatabase(const Unit &unit)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    unit(m_db);
}

bool DatabaseQueue::inTransaction(const TransactionUnit &unit, KZError *error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // SQLite has no nested BEGIN, so an inner call just runs its unit and leaves commit or
    // rollback to the outermost one.
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        const bool ok = unit(m_db);
        --m_transactionDepth;
        if (!ok)
            m_transactionFailed = true;
        return ok;
    }
    if (!m_db.transaction()) {
        const KZError e = SqliteStoreFile::statementError(QStringLiteral("BEGIN"), m_db.lastError().text());
        if (error)
            *error = e;
        return false;
    }
    m_transactionDepth = 1;
    m_transactionFailed = false;
    // The flag makes a nested failure count even when the outer unit ignored it and returned true.
    const bool ok = unit(m_db) && !m_transactionFailed;
    m_transactionDepth = 0;
    if (ok && m_db.commit())
        return true;
    if (ok) {
        const KZError e = SqliteStoreFile::statementError(QStringLiteral("COMMIT"), m_db.lastError().text());
        if (error)
            *error = e;
    }
    m_db.rollback();
    return false;
}
