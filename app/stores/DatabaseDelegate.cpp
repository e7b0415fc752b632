/*
 * Keeps small text tables in an SQLite file whose tables and columns come into being as rows are
 * saved. Names given by a caller are first checked against two fixed lists, because names go into
 * the SQL as text while values are bound. The work is then a lambda handed to onQueue, which runs
 * it on the shared DatabaseQueue: saving inside a transaction, reading and deleting without one.
 * Failure details go to the caller's optional error. The free functions at the end find the
 * database folder and test loosely typed values.
 */
#include "DatabaseDelegate.h"

#include "DatabaseQueue.h"
#include "KZPath.h"
#include "SqliteStoreFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using SqliteStoreFile::quoted;

namespace {

// Returns false so that a check can end in `|| refuse(...)`. The name is logged even when the
// caller passed no error.
bool refuse(const QString &name, KZError *error)
{
    qCWarning(lcStores).noquote() << "local database: name refused:" << name;
    if (error)
        *error = KZError(QStringLiteral("本地数据名称无效"), StoreError::NameRefused, {{QStringLiteral("name"), name}});
    return false;
}

// The match is case-sensitive: "likeData" passes and "likedata" is refused, although SQLite would
// take both for the same table. The check has to come before the SQL is built, since a table name
// cannot be a bound parameter.
bool allowedTable(const QString &table, KZError *error)
{
    return DatabaseDelegate::tableNames().contains(table) || refuse(table, error);
}

// Stops at the first unknown name, which is the one reported. An empty list passes.
bool allowedColumns(const QStringList &columns, KZError *error)
{
    for (const QString &c : columns) {
        if (!DatabaseDelegate::columnNames().contains(c))
            return refuse(c, error);
    }
    return true;
}

// An empty text, 0 and false count as values; an invalid or null variant does not.
bool hasValue(const QVariant &v)
{
    return v.isValid() && !v.isNull();
}

// Runs the unit on the program's queue; false with an error when there is no database.
bool onQueue(KZError *error, const DatabaseQueue::TransactionUnit &unit, bool transaction)
{
    DatabaseQueue *queue = DatabaseQueue::shared();
    if (!queue) {
        if (error)
            *error = KZError(QStringLiteral("本地数据库无法打开"), StoreError::Unavailable,
                             {{QStringLiteral("path"), dbDirectoryPath() + QStringLiteral("/velmor.db")}});
        return false;
    }
    if (transaction)
        return queue->inTransaction(unit, error);
    bool ok = false;
    // inDatabase returns nothing, so the unit's result comes out through the captured `ok`. That
    // works because the unit has finished by the time inDatabase returns.
    queue->inDatabase([&](QSqlDatabase &db) { ok = unit(db); });
    return ok;
}

// Runs a query with one bound value; false with the statement's error.
bool runQuery(QSqlQuery &q, const QString &sql, const QString &value, KZError *error)
{
    q.prepare(sql);
    q.addBindValue(value);
    if (q.exec())
        return true;
    // Built before the null test, so statementError runs even when the caller wants no error.
    const KZError e = SqliteStoreFile::statementError(sql, q.lastError().text());
    if (error)
        *error = e;
    return false;
}

// `*exists` is written only when the query ran, so it means nothing after a false result. NOCASE
// follows SQLite, which treats table names differing only in ASCII case as one table.
bool tableExists(QSqlDatabase &db, const QString &table, bool *exists, KZError *error)
{
    QSqlQuery q(db);
    if (!runQuery(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  table, error))
        return false;
    *exists = q.next();
    return true;
}

// The columns of an index in order, an empty text for an expression (a constant text included);
// none when there is no such index.
bool indexColumns(QSqlDatabase &db, const QString &index, QStringList *columns, KZError *error)
{
    QSqlQuery q(db);
    if (!runQuery(q, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), index, error))
        return false;
    columns->clear();
    while (q.next())
        *columns << q.value(0).toString();
    return true;
}

// Runs `sql` on the table when it exists; a missing table leaves nothing to do. The columns the
// statement names must exist: SQLite would take an unknown "name" for a text literal.
bool execIfTableExists(const QString &table, const QStringList &usedColumns, const QString &sql, const QVariantList &values,
                       KZError *error)
{
    return onQueue(error, [&](QSqlDatabase &db) {
        bool exists = false;
        if (!tableExists(db, table, &exists, error))
            return false;
        if (!exists)
            return true;
        // Read in the same unit as the statement below, so no other caller of the queue can change
        // the table between the check and the statement.
        const QStringList present = SqliteStoreFile::columns(db, table);
        for (const QString &c : usedColumns) {
            if (!present.contains(c, Qt::CaseInsensitive)) {
                const KZError e = SqliteStoreFile::statementError(sql, QStringLiteral("no such column: ") + c);
                if (error)
                    *error = e;
                return false;
            }
        }
        // A single statement is atomic in SQLite by itself, so no transaction is needed around it.
        return SqliteStoreFile::exec(db, sql, values, error);
    }, false);
}

} // namespace

const QStringList &DatabaseDelegate::tableNames()
{
    static const QStringList names = {"lpno", "mobile", "idName", "likeData"};
    return names;
}

// A name added here is enough for a save to create the column. Taking one out makes saves that
// carry it fail as a whole, while values already stored still come back from getHistoryList, which
// selects `*`.
const QStringList &DatabaseDelegate::columnNames()
{
    static const QStringList names = {"vehicleId", "userName", "idName", "licensePlateNo", "direction",
                                      "onlineStatus", "longitude", "latitude", "mobilePhone", "userId",
                                      "idn", "dateTime"};
    return names;
}

// Fixes the columns first, then prepares the table, the index and the rows in that order. The
// index must precede the inserts, because INSERT OR REPLACE replaces only on a unique conflict.
// With index {idn}, the rows {idn: "A", userName: "x"} and {idn: "A", userName: "y"} leave one
// row, the one with "y".
bool DatabaseDelegate::saveDataWithTableAndDataAndIndex(const QString &table, const QList<QVariantMap> &rows,
                                                        const QStringList &index, KZError *error)
{
    if (!allowedTable(table, error))
        return false;
    QStringList columns;
    if (!rows.isEmpty()) {
        // A map iterates in key order, so the columns come out sorted by name. A first row {idn:
        // "A", userName: null} gives idn alone, and userName is then ignored in the later rows
        // too.
        for (auto it = rows.first().cbegin(); it != rows.first().cend(); ++it) {
            if (hasValue(it.value()))
                columns << it.key();
        }
    }
    if (!allowedColumns(columns, error) || !allowedColumns(index, error))
        return false;
    // With an index but no columns the work goes on, to put the index on a table that already
    // exists.
    if (columns.isEmpty() && index.isEmpty())
        return true;

    // The key columns belong to the table even when the rows have no value for them: a row
    // without its key is still written, and such rows never replace each other.
    QStringList tableColumns = columns;
    // With columns {idn} and index {idn, dateTime} the table gets both columns, while the inserts
    // write idn only. The missing dateTime is NULL, and SQLite treats NULLs in a unique index as
    // different from each other.
    for (const QString &c : index) {
        if (!tableColumns.contains(c))
            tableColumns << c;
    }

    return onQueue(error, [&](QSqlDatabase &db) {
        if (!columns.isEmpty()) {
            bool exists = false;
            if (!tableExists(db, table, &exists, error))
                return false;
            if (exists) {
                const QStringList existing = SqliteStoreFile::columns(db, table);
                // Rows already stored get NULL in an added column. SQLite can roll back ALTER
                // TABLE, so a failure in a later step undoes these additions as well.
                for (const QString &c : tableColumns) {
                    if (!existing.contains(c)
                        && !SqliteStoreFile::exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(quoted(table), quoted(c)),
                                                  {}, error))
                        return false;
                }
            } else {
                // No primary key is declared, so the table has SQLite's implicit rowid, which
                // getHistoryList sorts by.
                QStringList defs;
                for (const QString &c : tableColumns)
                    defs << quoted(c) + QStringLiteral(" TEXT");
                if (!SqliteStoreFile::exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), defs.join(QStringLiteral(", "))),
                                           {}, error))
                    return false;
            }
        }
        if (!index.isEmpty()) {
            QStringList keys;
            for (const QString &c : index)
                keys << quoted(c);
            // likeData gives idx_likeData_ct. With one name per table, IF NOT EXISTS alone would
            // keep an index over other columns, hence the comparison further down.
            const QString indexName = QStringLiteral("idx_") + table + QStringLiteral("_ct");
            const QString sql = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                    .arg(quoted(indexName), quoted(table), keys.join(QStringLiteral(", ")));
            // SQLite would index an unknown "name" as a constant text, and a unique index on a
            // constant lets the table keep one row only.
            const QStringList present = SqliteStoreFile::columns(db, table);
            for (const QString &c : index) {
                // With an empty `present`, as for a missing table, the test is passed over and
                // CREATE INDEX below fails with SQLite's own message.
                if (!present.isEmpty() && !present.contains(c, Qt::CaseInsensitive)) {
                    const KZError e = SqliteStoreFile::statementError(sql, QStringLiteral("no such column: ") + c);
                    if (error)
                        *error = e;
                    return false;
                }
            }
            // An index an older build left over other columns (over the constant text of a key
            // column the table lacked, which kept one row only) is made again over the keys.
            QStringList indexed;
            if (!indexColumns(db, indexName, &indexed, error))
                return false;
            // Column order counts: an index over idn, dateTime differs from one over dateTime, idn
            // and is dropped. An index on a single expression reads back as one empty text, so the
            // list is not empty and still differs from the keys.
            if (!indexed.isEmpty() && indexed.join(u'\n').compare(index.join(u'\n'), Qt::CaseInsensitive) != 0
                && !SqliteStoreFile::exec(db, QStringLiteral("DROP INDEX %1").arg(quoted(indexName)), {}, error))
                return false;
            // Fails when rows already stored share a key. The false returned here then brings back
            // the dropped index and removes the new columns.
            if (!SqliteStoreFile::exec(db, sql, {}, error))
                return false;
        }
        for (const QVariantMap &row : rows) {
            QStringList names;
            QStringList marks;
            QVariantList values;
            for (const QString &c : columns) {
                const QVariant v = row.value(c);
                // A column left out is NULL in the new row, also when it replaces one: REPLACE
                // deletes the old row and inserts afresh, so the old value is not kept.
                if (!hasValue(v))
                    continue;
                names << quoted(c);
                marks << QStringLiteral("?");
                // The delete functions bind text as well, so an idn saved as the number 42 is
                // stored as "42" and found by deleteLikeData(42).
                values << v.toString();
            }
            // SQLite has no INSERT with an empty column list, so such a row must not reach the
            // statement.
            if (values.isEmpty())
                continue;
            // Built for each row, since rows may hold values for different columns. A replacing
            // row gets a new rowid and so moves to the end of getHistoryList.
            const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                    .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            if (!SqliteStoreFile::exec(db, sql, values, error))
                return false;
        }
        return true;
    }, true);
}

bool DatabaseDelegate::clearTable(const QString &table, KZError *error)
{
    if (!allowedTable(table, error))
        return false;
    return execIfTableExists(table, {}, QStringLiteral("DELETE FROM %1").arg(quoted(table)), {}, error);
}

bool DatabaseDelegate::deleteLikeData(const QVariant &idn, KZError *error)
{
    const QString table = QStringLiteral("likeData");
    // The table name is a constant from tableNames(), so it needs no check. Naming idn as a used
    // column matters: in a table without it, "idn" would be read as a text, and deleting the value
    // "idn" would match every row.
    return execIfTableExists(table, {QStringLiteral("idn")}, QStringLiteral("DELETE FROM %1 WHERE \"idn\" = ?").arg(quoted(table)),
                             {idn.toString()}, error);
}

bool DatabaseDelegate::deleteHistoryDataIdnDateTime(const QString &table, const QVariant &idn, const QVariant &dateTime,
                                                    KZError *error)
{
    if (!allowedTable(table, error))
        return false;
    // Both values are compared as text, so dateTime must convert to the very text it was saved as.
    return execIfTableExists(table, {QStringLiteral("idn"), QStringLiteral("dateTime")},
                             QStringLiteral("DELETE FROM %1 WHERE \"idn\" = ? AND \"dateTime\" = ?").arg(quoted(table)),
                             {idn.toString(), dateTime.toString()}, error);
}

// The unit's result is not passed on: the list is empty both when there are no rows and when the
// query fails, and only `error` tells the two apart.
QList<QVariantMap> DatabaseDelegate::getHistoryList(const QString &table, KZError *error)
{
    QList<QVariantMap> list;
    if (!allowedTable(table, error))
        return list;
    onQueue(error, [&](QSqlDatabase &db) {
        bool exists = false;
        if (!tableExists(db, table, &exists, error))
            return false;
        if (!exists)
            return true;
        QSqlQuery q(db);
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(table));
        if (!q.exec(sql)) {
            const KZError e = SqliteStoreFile::statementError(sql, q.lastError().text());
            if (error)
                *error = e;
            return false;
        }
        while (q.next()) {
            const QSqlRecord record = q.record();
            QVariantMap row;
            for (int i = 0; i < record.count(); ++i) {
                if (!q.isNull(i))
                    row.insert(record.fieldName(i), q.value(i));
            }
            list << row;
        }
        return true;
    }, false);
    return list;
}

// mkdir makes one level only, so the documents folder must already exist. The path comes back
// whether or not the folder could be made.
QString dbDirectoryPath()
{
    const QString path = KZPath::appDocumentDir() + QStringLiteral("/DB");
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
    return path;
}

// The type is tested first because QVariant::toString() also converts: the number 5 would become
// "5" and pass.
bool isNonEmptyString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

// Numbers are not converted: the value 5 with the fallback "-" gives "-".
QString stringOrDefault(const QVariant &value, const QString &fallback)
{
    return isNonEmptyString(value) ? value.toString() : fallback;
}

// Three list types are recognised. toList() converts a QStringList, while a QJsonArray is read
// through its own accessor; a map or a byte array gives false.
bool isNonEmptyArray(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return !value.toList().isEmpty();
    case QMetaType::QJsonArray:
        return !value.toJsonArray().isEmpty();
    default:
        return false;
    }
}
