#pragma once

#include "KZError.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcStores)

// Error codes of the local stores (the domain of a KZError is the text for the user).
namespace StoreError {
constexpr int MovedAside = 2601;    // the file could not be opened; it was kept under another name
constexpr int Unavailable = 2602;   // no usable database (not even a new, empty one)
constexpr int StatementFailed = 2603;
constexpr int NameRefused = 2604;   // a table or column name outside the fixed lists
constexpr int PasswordNotSaved = 2605; // the credential store did not take a password
} // namespace StoreError

// Opening one SQLite file of the program on its own named connection, with the repair rule all
// local stores share: a file that SQLite cannot read, or whose tables cannot be brought up to
// date, is moved aside (renamed "<name>.unreadable-<yyyyMMdd-HHmmss>", never deleted), reported,
// and a new empty file is made in its place.
namespace SqliteStoreFile {

// Brings a freshly opened database up to date (tables, columns). False with `why` when it cannot.
using Prepare = std::function<bool(QSqlDatabase &db, QString *why)>;

struct Opened
{
    QSqlDatabase db;          // invalid / closed when nothing usable could be opened
    QString movedAsidePath;   // where an unreadable file went, when one did
    KZError error;            // what went wrong (null when the file opened cleanly)
};

Opened open(const QString &connectionName, const QString &path, const Prepare &prepare = {});
// Closes the connection and forgets it (the QSqlDatabase handle given out must be gone first).
void close(const QString &connectionName);

// An SQL identifier in double quotes ("a""b" for a"b).
QString quoted(const QString &identifier);

// Runs one statement with bound values. On failure returns false and fills `error` (when given)
// with the statement's text and SQLite's message; values never appear in the message.
bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}, KZError *error = nullptr);

// The column names of a table ("PRAGMA table_info"), empty when it does not exist.
QStringList columns(QSqlDatabase &db, const QString &table);

KZError statementError(const QString &sql, const QString &driverText);

// A Prepare that runs the given statements (CREATE TABLE IF NOT EXISTS …) in order.
Prepare createTables(const QStringList &statements);

// A store's own connection, opened (with open()'s repair rule) the first time it is used, so that
// a store made at launch costs nothing until something reads or writes it. The connection name is
// `prefix` followed by a unique id; the connection closes with the object.
class Deferred
{
public:
    // `opened` runs once, right after a successful open.
    Deferred(const QString &prefix, const QString &path, Prepare prepare = {},
             std::function<void(QSqlDatabase &db)> opened = {});
    ~Deferred();
    Deferred(const Deferred &) = delete;
    Deferred &operator=(const Deferred &) = delete;

    QSqlDatabase &db();
    bool isOpen() { return db().isOpen(); }
    const QString &connectionName() const { return m_connection; }
    const QString &path() const { return m_path; }

private:
    QString m_connection;
    QString m_path;
    Prepare m_prepare;
    std::function<void(QSqlDatabase &db)> m_opened;
    QSqlDatabase m_db;
    bool m_tried = false;
};

} // namespace SqliteStoreFile
