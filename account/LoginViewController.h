#pragma once

#include "KZViewController.h"

#include <QPointer>

#include "Button.h"
#include "TextField.h"

// The login screen, root of the login stack: user name, password and "登录". It logs in through
// the application delegate with the progress display on; a blank field gives a toast instead.
class LoginViewController : public KZViewController
{
    Q_OBJECT
public:
    explicit LoginViewController(QObject *parent = nullptr);

    TextField *userNameField() const { return m_userName; }
    TextField *passwordField() const { return m_password; }
    Button *loginButton() const { return m_login; }

    // Fills the two fields (the run command's demo login).
    void setCredentials(const QString &userName, const QString &password);
    // What a tap on "登录" does.
    void submit();

    void loadView() override;

private:
    QPointer<TextField> m_userName;
    QPointer<TextField> m_password;
    QPointer<Button> m_login;
};
