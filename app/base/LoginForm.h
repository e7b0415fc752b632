#pragma once

#include <QString>

// What the shell asks of the login screen beyond showing it: fill it in and submit it (the run
// command's demo login). The shell opens the screen through the registry and reaches it through
// this interface.
class LoginForm
{
public:
    virtual ~LoginForm() = default;
    // Fills the user name and password fields.
    virtual void setCredentials(const QString &userName, const QString &password) = 0;
    // Checks both fields and logs in, as the login button does.
    virtual void attemptLogin() = 0;
};
