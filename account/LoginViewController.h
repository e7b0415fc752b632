#pragma once

#include "BaseViewController.h"
#include "LoginForm.h"
#include "TextField.h"

class Button;

// The login screen, root of the login stack: user name, password, "登录", the guest login, the
// find-password link and "  注册  " in the bar. It sends nothing itself: the application
// delegate logs in (with the progress display), builds the session and replaces the stack. The
// controls are found in the view by their tags. After a registration the screen fills both fields
// from com.velmor.action.show_register_username_passorwd and logs in.
class LoginViewController : public BaseViewController, public TextFieldDelegate, public LoginForm
{
    Q_OBJECT
public:
    enum Tag { FindPasswordTag = 0, UserNameTag = 1, PasswordTag = 2, GuestTag = 3, LoginTag = 4, RegisterTag = 5 };

    explicit LoginViewController(QObject *parent = nullptr);

    TextField *userNameField() const { return fieldWithTag(UserNameTag); }
    TextField *passwordField() const { return fieldWithTag(PasswordTag); }
    // The buttons in the view (tags 0, 3 and 4); the register button sits in the bar.
    Button *buttonWithTag(int tag) const;
    Button *loginButton() const { return buttonWithTag(LoginTag); }
    Button *registerButton() const { return m_registerButton; }

    // Fills the two fields (the run command's demo login).
    void setCredentials(const QString &userName, const QString &password) override;
    // Checks both fields and logs in with the user name in lower case and the password as typed;
    // a blank field gets a toast and the focus instead.
    void attemptLogin() override;
    // The touch of one of the five buttons, by its tag.
    void btnAciton(Button *sender);

    void viewDidLoad() override;
    // No back button: the screen is the root of its stack.
    void readyNavigationBar() override {}

    bool textFieldShouldReturn(TextField *textField) override;

    // Notification handlers.
    void onLoginSuccess(const Notification &notification);
    void showLoginUserNamePassword(const Notification &notification);

private:
    TextField *fieldWithTag(int tag) const;
    void pushScreenNamed(const QString &name);

    QPointer<Button> m_registerButton;
};
