#pragma once

#include <QString>

// The guest account of the login screen, from the settings account/guestUserName (default
// "demo") and account/guestLoginPassword. Screens with guest rules ask isGuest().
namespace GuestAccount {

QString userName();
QString password();
// True when `userName` is exactly the guest's user name; false for an empty name.
bool isGuest(const QString &userName);

} // namespace GuestAccount
