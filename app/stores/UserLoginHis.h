#pragma once

#include "KZError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// What the login history copies from the session (`UserData` fills it): the account, its
// password, the automatic-login flag, the phone's last position and three fields of the login
// reply (null when the session has none).
struct LoginHisUpdate
{
    QString userName;
    QString password;
    QString userId;
    std::optional<bool> autoLogin;
    std::optional<double> lastPhoneLatitude;
    std::optional<double> lastPhoneLongitude;
    QString lastPhoneLocationCity;
    QString userType; // of the login reply
    QString nickName; // of the login reply
    QString realName; // of the login reply
};

// One account of the login history, a row of the entity `UserLoginHis` in the object store.
// User names match ignoring case; the newest `lastLoginDate` is the last login user.
//
// Passwords never reach the store file: each account's password is an item of the
// CredentialStore keyed by the user name in lower case. A store from an older program may still
// hold a `password` column; its value is read when the credential store has no item and is
// emptied by the row's next write.
class UserLoginHis
{
public:
    qint64 rowId = -1;
    QString userName;
    QString userId;
    QString userType;
    QString nickName;
    QString realName;
    QString version;
    std::optional<bool> autoLogin;
    QDateTime lastLoginDate;
    std::optional<double> lastPhoneLatitude;
    std::optional<double> lastPhoneLongitude;
    QString lastPhoneLocationCity;

    // The password: found = false when neither the credential store nor an older store file
    // has one. Answers once, from the event loop.
    using PasswordCallback = std::function<void(const QString &password, bool found)>;
    void password(PasswordCallback done) const;

    // Inserts or updates the account's row (matched ignoring case; a new row gets autoLogin true
    // and, without a user id, the date 1970-01-01 UTC), then saves the password to the
    // credential store (an empty one removes the item). False with `error` when the row could not
    // be written. `passwordSaved`, when given, gets the outcome of the password (null error: saved).
    static bool UpdateUserLoginHis(const LoginHisUpdate &session, KZError *error = nullptr,
                                   std::function<void(const KZError &)> passwordSaved = {});
    // Every row, newest first; empty when the store cannot be read (`error` then says why).
    static QList<UserLoginHis> getLoginHisArray(KZError *error = nullptr);
    static std::optional<UserLoginHis> getLastLoginUser();
    // Deletes the account's row and its password item.
    static bool deleteLoginHis(const QString &userName, KZError *error = nullptr);

    // What automatic login at start-up needs: the user name and password of the last login user
    // when that row asks for automatic login and its password is at hand; nothing otherwise (the
    // caller then shows the login screen). Answers once, from the event loop.
    struct AutoLogin
    {
        QString userName;
        QString password;
    };
    static void autoLoginCredentials(std::function<void(const std::optional<AutoLogin> &)> done);

    // The credential store's key of an account.
    static QString credentialKey(const QString &userName) { return userName.toLower(); }

private:
    QString m_legacyPassword;
    friend class UserLoginHisRows;
};
