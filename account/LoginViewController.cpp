/*
 * Lays out the login form and turns touches, the return key and notifications into login attempts
 * or further screens. The buttons all lead to btnAciton, which decides by tag; typed credentials
 * pass through the checks of attemptLogin, while the guest login goes straight to the application
 * delegate. Fields are not kept as members but looked up by tag, so they can be found only once
 * the view is loaded. The outcome comes back as a notification, which closes the screen.
 */
#include "LoginViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "GuestAccount.h"
#include "LoginFormStyle.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Toast.h"

VELMOR_REGISTER_SCREEN(LoginViewController)

namespace {
constexpr int fieldX = 35;
constexpr int fieldHeight = 36;
constexpr int buttonWidth = 114;

// The control of that class and tag among the view's own children.
template <typename Control>
Control *childWithTag(const QWidget *view, int tag)
{
    // The view is null until it has been loaded; the lookup then finds nothing.
    if (!view)
        return nullptr;
    // The search covers direct children of the requested class only, so a control nested inside a
    // field cannot match. If two share a tag, the first one found is returned.
    for (Control *control : view->findChildren<Control *>(Qt::FindDirectChildrenOnly)) {
        if (control->tag() == tag)
            return control;
    }
    return nullptr;
}
} // namespace

LoginViewController::LoginViewController(QObject *parent) : BaseViewController(parent)
{
}

void LoginViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("登录"));
    setShowProgressHUD(true);

    QWidget *v = view();
    const int width = v->width() - 2 * fieldX;

    TextField *userName = LoginFormStyle::makeField(QRect(fieldX, 30, width, fieldHeight), v);
    userName->setTag(UserNameTag);
    userName->setPlaceholder(QStringLiteral("请输入用户名"));
    LoginFormStyle::setLeftIcon(userName, QStringLiteral("bsk_login_name"));
    userName->setDelegate(this);

    // QRect::bottom() is one less than the real edge, hence the + 1. The first field ends at 30 +
    // 36 = 66, and a gap of 10 puts this one at y 76.
    TextField *password =
        LoginFormStyle::makeField(QRect(fieldX, userName->geometry().bottom() + 1 + 10, width, fieldHeight), v);
    password->setTag(PasswordTag);
    password->setPlaceholder(QStringLiteral("请输入密码"));
    password->setSecureTextEntry(true);
    LoginFormStyle::setLeftIcon(password, QStringLiteral("bsk_login_password"));
    password->setDelegate(this);

    // The two framework buttons on the login picture (the same picture while pressed) and the
    // plain find-password link below the login button.
    const QPixmap buttonBackground = Fenwold::Image::pixmapNamed(QStringLiteral("bsk_login_button"));
    // With the password field at y 76 the buttons start at 141, which is 29 below its lower edge.
    const int buttonY = password->y() + 65;
    // Shared by the three buttons inside the view. The button is captured by value because the
    // handler runs long after this function's locals are gone.
    const auto addButton = [&](::Button *button, int tag, const QRect &frame) {
        button->setParent(v);
        button->setGeometry(frame);
        button->setTag(tag);
        connect(button, &::Button::clicked, this, [this, button]() { btnAciton(button); });
        button->show();
        return button;
    };
    const auto addLoginStyleButton = [&](int tag, const QRect &frame, const QString &title) {
        ::Button *button = addButton(Fenwold::Button::btnDefaultFrameTitle(frame, title), tag, frame);
        button->setBackgroundImage(buttonBackground, ::Button::Normal);
        return button;
    };
    addLoginStyleButton(GuestTag, QRect(fieldX, buttonY, buttonWidth, fieldHeight), QStringLiteral("游客登录"));
    // Aligns the login button with the right edge of the fields: in a view 320 wide they end at
    // 285, so it starts at 171.
    const int loginX = userName->geometry().right() + 1 - buttonWidth;
    addLoginStyleButton(LoginTag, QRect(loginX, buttonY, buttonWidth, fieldHeight), QStringLiteral("登录"));

    ::Button *findPassword = addButton(new ::Button, FindPasswordTag, QRect(loginX, buttonY + fieldHeight + 45, buttonWidth, fieldHeight));
    findPassword->setTitle(QStringLiteral("找回密码"), ::Button::Normal);
    findPassword->setTitleColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005bac")), ::Button::Normal);
    findPassword->setTitleColor(Fenwold::Color::darkGray(), ::Button::Highlighted);
    findPassword->setTitleFont(Fenwold::Label::defaultFont(0, true));
    findPassword->setContentHorizontalAlignment(Qt::AlignRight);

    // The handler reads the member when the button is touched, since the button does not exist yet
    // while the handler is being created.
    m_registerButton = setRightBarButtonItemWithTitleImageTargetAction(QStringLiteral("  注册  "), QString(), this, [this]() {
        btnAciton(m_registerButton);
    });
    m_registerButton->setTag(RegisterTag);

    // Both observers are added after the fields exist, because showLoginUserNamePassword writes to
    // them without a null check.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationName::login_success, [this](const Notification &n) { onLoginSuccess(n); });
    center.addObserver(this, NotificationName::show_register_username_passorwd,
                       [this](const Notification &n) { showLoginUserNamePassword(n); });

    userName->becomeFirstResponder();
}

// Uses viewIfLoaded so that a mere lookup does not build the view. The result is null before
// loading or when no field has the tag.
TextField *LoginViewController::fieldWithTag(int tag) const
{
    return childWithTag<TextField>(viewIfLoaded(), tag);
}

Button *LoginViewController::buttonWithTag(int tag) const
{
    return childWithTag<Button>(viewIfLoaded(), tag);
}

void LoginViewController::setCredentials(const QString &userName, const QString &password)
{
    // Asking for the view makes sure it is loaded; otherwise both lookups below would return null.
    view();
    userNameField()->setText(userName);
    passwordField()->setText(password);
}

void LoginViewController::btnAciton(Button *sender)
{
    // The register button is held by a guarded pointer and can arrive here as null.
    if (!sender)
        return;
    switch (sender->tag()) {
    case FindPasswordTag:
        pushScreenNamed(QStringLiteral("FindPwdViewController"));
        break;
    // The guest login takes its credentials from GuestAccount and ignores what is in the fields.
    case GuestTag:
        if (AppDelegate *app = AppDelegate::sharedDelegate())
            app->doLoginWith(GuestAccount::userName(), GuestAccount::password(), true);
        break;
    case LoginTag:
        attemptLogin();
        break;
    case RegisterTag:
        pushScreenNamed(QStringLiteral("RegisterViewController"));
        break;
    default:
        break;
    }
}

void LoginViewController::pushScreenNamed(const QString &name)
{
    // Creating screens by name keeps this class independent of their headers.
    pushScreen(ScreenRegistry::create(name));
}

// The name is checked before the password, so when both are blank only the name's toast shows and
// the name field gets the focus.
void LoginViewController::attemptLogin()
{
    view();
    TextField *userNameField = this->userNameField();
    TextField *passwordField = this->passwordField();
    const QString userName = userNameField->text();
    const QString password = passwordField->text();
    if (Fenwold::String::isStringEmptyOrBlank(userName)) {
        userNameField->becomeFirstResponder();
        Toast::showText(QStringLiteral("请输入用户名"));
        return;
    }
    if (Fenwold::String::isStringEmptyOrBlank(password)) {
        passwordField->becomeFirstResponder();
        Toast::showText(QStringLiteral("请输入密码"));
        return;
    }
    userNameField->resignFirstResponder();
    passwordField->resignFirstResponder();
    // Only the name is converted: "Kim" with "PassWord" is sent as "kim" with "PassWord". Without
    // an application delegate nothing happens.
    if (AppDelegate *app = AppDelegate::sharedDelegate())
        app->doLoginWith(userName.toLower(), password, true);
}

// Return in the name field leads to the password field; in the password field it does the same as
// the login button.
bool LoginViewController::textFieldShouldReturn(TextField *textField)
{
    if (textField->tag() == PasswordTag) {
        textField->resignFirstResponder();
        attemptLogin();
    } else if (textField->tag() == UserNameTag) {
        passwordField()->becomeFirstResponder();
    }
    return true;
}

void LoginViewController::onLoginSuccess(const Notification &notification)
{
    Q_UNUSED(notification)
    dismissViewController(true);
}

void LoginViewController::showLoginUserNamePassword(const Notification &notification)
{
    // A notification without credentials leaves both fields as they are and starts no login.
    if (!notification.object.isValid() || notification.object.isNull())
        return;
    // The object is read as a map with the keys "userName" and "passWord". A missing key gives an
    // empty text, which attemptLogin then answers with a toast.
    const QVariantMap credentials = notification.object.toMap();
    userNameField()->setText(credentials.value(QStringLiteral("userName")).toString());
    passwordField()->setText(credentials.value(QStringLiteral("passWord")).toString());
    attemptLogin();
}
