/*
 * Asks the application settings for the guest's name and password at each call, and compares names
 * exactly, including their case.
 */
#include "GuestAccount.h"

#include "AppSettings.h"

namespace GuestAccount {

QString userName()
{
    return AppSettings::instance().string(QStringLiteral("account/guestUserName"), QStringLiteral("demo"));
}

QString password()
{
    return AppSettings::instance().string(QStringLiteral("account/guestLoginPassword"));
}

bool isGuest(const QString &name)
{
    const QString guest = userName();
    return !name.isEmpty() && !guest.isEmpty() && name == guest;
}

} // namespace GuestAccount
