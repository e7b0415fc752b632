/*
 * Keeps login accounts as rows of one table and their passwords in CredentialStore, tied together
 * by the lower-cased user name. UserLoginHisRows reads and finds rows on the connection of
 * ObjectStore::shared(); the public methods that need the table get that connection first and give
 * up when it is null. Updating and deleting settle the row before they touch the password item.
 * The sort order of select() decides who the last login user is, and autoLoginCredentials() builds
 * on that row and its password.
 */
#include "UserLoginHis.h"

#include "Clock.h"
#include "CredentialStore.h"
#include "FenwoldString.h"
#include "ObjectStore.h"
#include "SqliteStoreFile.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

namespace {

const QString kTable = QStringLiteral("UserLoginHis");
const QString kLegacyPassword = QStringLiteral("password");

// The written columns, in the order of the bound values of rowValues().
const QStringList kColumns = {"userId", "userName", "userType", "nickName", "realName", "autoLogin",
                              "lastPhoneLongitude", "lastPhoneLatitude", "lastPhoneLocationCity",
                              "version", "lastLoginDate"};

// A null string is stored as SQL NULL, while an empty but non-null one is stored as empty text.
QVariant text(const QString &s)
{
    return s.isNull() ? QVariant() : QVariant(s);
}

template <class T> QVariant optional(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Compared by Qt and not in SQL, because SQLite's own NOCASE folds ASCII letters only.
bool sameUser(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Queues `fn` on the application object, so the caller's function returns before its callback
// runs.
void answerLater(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

} // namespace

// Row access of the entity, kept in one place.
class UserLoginHisRows
{
public:
    // Null when the store has no usable database; `error` then gets the reason kept from the
    // store's single open attempt.
    static QSqlDatabase *open(KZError *error)
    {
        ObjectStore &store = ObjectStore::shared();
        QSqlDatabase *db = store.database();
        if (!db && error)
            *error = store.openError();
        return db;
    }

    static bool hasLegacyPassword(QSqlDatabase &db)
    {
        return SqliteStoreFile::columns(db, kTable).contains(kLegacyPassword);
    }

    // Field 0 is the rowid and fields 1 to 11 follow kColumns, so a change to that list must be
    // matched in the reads below. The old password column, when the table has it, comes last as
    // field 12. Rows with equal dates come in rowid order, and rows without a date come last,
    // since SQLite sorts NULL lowest.
    static QList<UserLoginHis> select(QSqlDatabase &db, KZError *error)
    {
        using SqliteStoreFile::quoted;
        QStringList names;
        for (const QString &c : kColumns)
            names << quoted(c);
        const bool legacy = hasLegacyPassword(db);
        if (legacy)
            names << quoted(kLegacyPassword);
        QSqlQuery q(db);
        const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY \"lastLoginDate\" DESC, rowid ASC")
                                .arg(names.join(QStringLiteral(", ")), quoted(kTable));
        QList<UserLoginHis> rows;
        if (!q.exec(sql)) {
            const KZError e = SqliteStoreFile::statementError(sql, q.lastError().text());
            if (error)
                *error = e;
            return rows;
        }
        while (q.next()) {
            UserLoginHis r;
            r.rowId = q.value(0).toLongLong();
            r.userId = q.value(1).toString();
            r.userName = q.value(2).toString();
            r.userType = q.value(3).toString();
            r.nickName = q.value(4).toString();
            r.realName = q.value(5).toString();
            // A NULL leaves the optional empty, which keeps "not set" apart from false or a
            // coordinate of 0.
            if (!q.isNull(6))
                r.autoLogin = q.value(6).toLongLong() != 0;
            if (!q.isNull(7))
                r.lastPhoneLongitude = q.value(7).toDouble();
            if (!q.isNull(8))
                r.lastPhoneLatitude = q.value(8).toDouble();
            r.lastPhoneLocationCity = q.value(9).toString();
            r.version = q.value(10).toString();
            if (!q.isNull(11))
                r.lastLoginDate = QDateTime::fromMSecsSinceEpoch(q.value(11).toLongLong(), QTimeZone::utc());
            if (legacy)
                r.m_legacyPassword = q.value(12).toString();
            rows << r;
        }
        return rows;
    }

    // The first row, in store order, whose user name matches ignoring case; -1 when none does.
    static qint64 find(QSqlDatabase &db, const QString &userName, KZError *error)
    {
        QSqlQuery q(db);
        const QString sql = QStringLiteral("SELECT rowid, \"userName\" FROM %1 ORDER BY rowid").arg(SqliteStoreFile::quoted(kTable));
        if (!q.exec(sql)) {
            if (error)
                *error = SqliteStoreFile::statementError(sql, q.lastError().text());
            // -2 marks a failed query, so callers can tell it from -1, no such user, and do not
            // insert or delete on a read error.
            return -2;
        }
        while (q.next()) {
            if (sameUser(q.value(1).toString(), userName))
                return q.value(0).toLongLong();
        }
        return -1;
    }
};

void UserLoginHis::password(PasswordCallback done) const
{
    // Copied, as are the captures below, so the answer does not depend on this object still
    // existing when it arrives.
    const QString legacy = m_legacyPassword;
    CredentialStore::instance().readPassword(credentialKey(userName), [legacy, done](const CredentialStore::Result &r) {
        if (!done)
            return;
        // An item with an empty password counts as none and falls through to the old file's value.
        if (r.ok() && !r.password.isEmpty())
            done(r.password, true);
        else if (!legacy.isEmpty())
            done(legacy, true);
        else
            done(QString(), false);
    });
}

bool UserLoginHis::UpdateUserLoginHis(const LoginHisUpdate &session, KZError *error,
                                      std::function<void(const KZError &)> passwordSaved)
{
    using SqliteStoreFile::quoted;
    QSqlDatabase *db = UserLoginHisRows::open(error);
    if (!db)
        return false;
    const qint64 rowId = UserLoginHisRows::find(*db, session.userName, error);
    if (rowId == -2)
        return false;

    // Only -1 is left as a negative value here, meaning that no row has this name.
    const bool insert = rowId < 0;
    const QDateTime now = Clock::instance().now();
    // A new row without a user id gets time 0 and so sorts behind every row with a later login
    // date. An existing row gets the current time even when the session has no user id.
    const QDateTime date = insert && Fenwold::String::isStringEmptyOrBlank(session.userId)
                               ? QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc())
                               : now;
    // An update takes the session's flag as it is: when the session has none, the stored flag
    // becomes NULL.
    const std::optional<bool> autoLogin = insert ? std::optional<bool>(true) : session.autoLogin;
    // The order must be that of kColumns, because the placeholders are filled by position. An
    // update writes every column, so a null field of the session clears what the row held.
    QVariantList values = {text(session.userId),
                           text(session.userName),
                           text(session.userType),
                           text(session.nickName),
                           text(session.realName),
                           autoLogin ? QVariant(*autoLogin ? 1 : 0) : QVariant(),
                           optional(session.lastPhoneLongitude),
                           optional(session.lastPhoneLatitude),
                           text(session.lastPhoneLocationCity),
                           text(QCoreApplication::applicationVersion()),
                           date.toMSecsSinceEpoch()};

    QStringList columns;
    for (const QString &c : kColumns)
        columns << quoted(c);
    QString sql;
    if (insert) {
        QStringList marks;
        marks.fill(QStringLiteral("?"), columns.size());
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(kTable), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        // A password an older program kept in the file goes with the row's next write.
        if (UserLoginHisRows::hasLegacyPassword(*db))
            sets << quoted(kLegacyPassword) + QStringLiteral(" = NULL");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(kTable), sets.join(QStringLiteral(", ")));
        // The WHERE placeholder is last in the text, so the rowid is bound last: 11 column values,
        // then this one.
        values << rowId;
    }
    // When the row cannot be written the method ends here; the password item stays untouched and
    // `passwordSaved` is not called.
    if (!SqliteStoreFile::exec(*db, sql, values, error))
        return false;

    // Serves both saving and removing. `e` stays null on success, and the callback gets it either
    // way.
    auto report = [passwordSaved](const CredentialStore::Result &r) {
        KZError e;
        if (!r.ok()) {
            e = KZError(r.message.isEmpty() ? QStringLiteral("密码未保存") : r.message, StoreError::PasswordNotSaved);
            qCWarning(lcStores) << "login history: the password was not saved to the credential store:" << r.status;
        }
        if (passwordSaved)
            passwordSaved(e);
    };
    const QString key = credentialKey(session.userName);
    if (session.password.isEmpty())
        CredentialStore::instance().removePassword(key, report);
    else
        CredentialStore::instance().writePassword(key, session.password, report);
    // True speaks for the row alone; a password failure is told only through `passwordSaved` and
    // the log.
    return true;
}

QList<UserLoginHis> UserLoginHis::getLoginHisArray(KZError *error)
{
    QSqlDatabase *db = UserLoginHisRows::open(error);
    if (!db)
        return {};
    return UserLoginHisRows::select(*db, error);
}

// An unreadable store and an empty history both give nullopt, as no error is asked for.
std::optional<UserLoginHis> UserLoginHis::getLastLoginUser()
{
    const QList<UserLoginHis> rows = getLoginHisArray();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool UserLoginHis::deleteLoginHis(const QString &userName, KZError *error)
{
    QSqlDatabase *db = UserLoginHisRows::open(error);
    if (!db)
        return false;
    const qint64 rowId = UserLoginHisRows::find(*db, userName, error);
    if (rowId == -2)
        return false;
    // A name without a row is no failure: the DELETE is skipped, the password item is still
    // removed and the result is true.
    if (rowId >= 0
        && !SqliteStoreFile::exec(*db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(SqliteStoreFile::quoted(kTable)),
                                  {rowId}, error))
        return false;
    // The outcome is only logged, since the return value covers the row alone.
    CredentialStore::instance().removePassword(credentialKey(userName), [](const CredentialStore::Result &r) {
        if (!r.ok())
            qCWarning(lcStores) << "login history: the password item could not be removed:" << r.status;
    });
    return true;
}

void UserLoginHis::autoLoginCredentials(std::function<void(const std::optional<AutoLogin> &)> done)
{
    const std::optional<UserLoginHis> last = getLastLoginUser();
    // A flag that was never set counts as false. This branch knows its answer at once and queues
    // it, so the callback does not run inside this call.
    if (!last || !last->autoLogin.value_or(false)) {
        answerLater([done]() { if (done) done(std::nullopt); });
        return;
    }
    // The name comes from the row, so its letter case is the stored one, not that of the
    // credential key.
    const QString name = last->userName;
    last->password([done, name](const QString &password, bool found) {
        if (!done)
            return;
        if (found)
            done(AutoLogin{name, password});
        else
            done(std::nullopt);
    });
}
