/*
 * Opens SQLite files on named connections and runs statements on them. open() makes the folder,
 * has tryOpen() open, check and prepare the file, and on failure closes the connection, renames an
 * existing file through moveAside() and tries once more with a new one. Connections stay in Qt's
 * registry under their names, so handles and queries must be gone before close() removes a name.
 * Deferred puts that sequence behind its first db() call, and exec() turns a failed statement into
 * a KZError.
 */
#include "SqliteStoreFile.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

Q_LOGGING_CATEGORY(lcStores, "velmor.stores")

namespace SqliteStoreFile {

namespace {

const char *const kSidecars[] = {"-journal", "-wal", "-shm"};

// On failure the connection stays registered under `name`; the caller has to close() it before the
// file is renamed or the name is used again.
bool tryOpen(const QString &name, const QString &path, const Prepare &prepare, QString *why)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!db.open()) {
        *why = db.lastError().text();
        return false;
    }
    // SQLite opens any file lazily; reading it is what tells a database from something else.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        *why = check.lastError().text();
        return false;
    }
    // A sound database gives a single row holding "ok"; other text describes the damage and goes
    // into `why`.
    if (!check.next() || check.value(0).toString() != QLatin1String("ok")) {
        *why = QStringLiteral("integrity check failed: %1").arg(check.value(0).toString());
        return false;
    }
    // Ends the check's read of the database before `prepare` alters tables on the same connection.
    check.finish();
    // A failed prepare counts like an unreadable file, so open() moves that file aside too.
    if (prepare && !prepare(db, why))
        return false;
    return true;
}

// Renames the file (and the journal files SQLite keeps beside it) to a free time-stamped name.
QString moveAside(const QString &path)
{
    const QString stamp = Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    // A second file moved within the same second gets "-2" after the stamp, the next "-3", so an
    // earlier copy keeps its name.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return QString();
    // A journal left under the old name would be taken by SQLite as belonging to the new file made
    // at `path`.
    for (const char *suffix : kSidecars) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

} // namespace

Opened open(const QString &connectionName, const QString &path, const Prepare &prepare)
{
    Opened out;
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Has to be asked before the first attempt, since opening creates the file; only a file that
    // was there before is moved aside.
    const bool existed = QFileInfo::exists(path);
    QString why;
    if (tryOpen(connectionName, path, prepare, &why)) {
        out.db = QSqlDatabase::database(connectionName, false);
        return out;
    }
    close(connectionName);

    if (existed) {
        const QString firstWhy = why;
        out.movedAsidePath = moveAside(path);
        if (!out.movedAsidePath.isEmpty()) {
            out.error = KZError(QStringLiteral("本地数据文件无法打开，已另存为%1").arg(QFileInfo(out.movedAsidePath).fileName()),
                                StoreError::MovedAside,
                                {{QStringLiteral("path"), path},
                                 {QStringLiteral("movedTo"), out.movedAsidePath},
                                 {QStringLiteral("reason"), firstWhy}});
            qCWarning(lcStores).noquote() << "store" << path << "could not be opened (" << firstWhy
                                          << "); kept as" << out.movedAsidePath;
            if (tryOpen(connectionName, path, prepare, &why)) {
                out.db = QSqlDatabase::database(connectionName, false);
                return out;
            }
            close(connectionName);
        } else {
            why = firstWhy + QStringLiteral("; the file could not be moved aside");
        }
    }

    // This error replaces MovedAside when the second attempt fails too, so the new name is carried
    // along in `movedTo`.
    QVariantMap info{{QStringLiteral("path"), path}, {QStringLiteral("reason"), why}};
    if (!out.movedAsidePath.isEmpty())
        info.insert(QStringLiteral("movedTo"), out.movedAsidePath);
    out.error = KZError(QStringLiteral("本地数据库无法打开"), StoreError::Unavailable, info);
    qCWarning(lcStores).noquote() << "store" << path << "is not available:" << why;
    return out;
}

void close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The handle lives in its own block because removeDatabase() needs every copy of the
        // connection gone.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString quoted(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

KZError statementError(const QString &sql, const QString &driverText)
{
    qCWarning(lcStores).noquote() << "statement failed:" << sql << "-" << driverText;
    return KZError(QStringLiteral("本地数据保存失败"), StoreError::StatementFailed,
                   {{QStringLiteral("statement"), sql}, {QStringLiteral("reason"), driverText}});
}

bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values, KZError *error)
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        const KZError e = statementError(sql, q.lastError().text());
        if (error)
            *error = e;
    }
    return ok;
}

QStringList columns(QSqlDatabase &db, const QString &table)
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return names;
    while (q.next())
        names << q.value(1).toString();
    return names;
}

// The returned function holds its own copy of the list. It stops at the first failing statement;
// those before it stay in effect.
Prepare createTables(const QStringList &statements)
{
    return [statements](QSqlDatabase &db, QString *why) {
        KZError error;
        for (const QString &sql : statements) {
            if (!exec(db, sql, {}, &error)) {
                if (why)
                    *why = error.localizedDescription();
                return false;
            }
        }
        return true;
    };
}

Deferred::Deferred(const QString &prefix, const QString &path, Prepare prepare, std::function<void(QSqlDatabase &db)> opened)
    : m_connection(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_path(path)
    , m_prepare(std::move(prepare))
    , m_opened(std::move(opened))
{
}

Deferred::~Deferred()
{
    // Without a call to db() no connection was registered. Otherwise the member handle is dropped
    // first, as close() requires.
    if (!m_tried)
        return;
    m_db = QSqlDatabase();
    close(m_connection);
}

QSqlDatabase &Deferred::db()
{
    if (!m_tried) {
        // Set before opening, so a failed open is not repeated: later calls return the same closed
        // handle.
        m_tried = true;
        m_db = open(m_connection, m_path, m_prepare).db;
        if (m_db.isOpen() && m_opened)
            m_opened(m_db);
    }
    return m_db;
}

} // namespace SqliteStoreFile
