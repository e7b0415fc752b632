#include "LoginViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "ScreenRegistry.h"
#include "TextField.h"
#include "Toast.h"

#include <QLabel>
#include <QVBoxLayout>

VELMOR_REGISTER_SCREEN(LoginViewController)

LoginViewController::LoginViewController(QObject *parent) : KZViewController(parent)
{
    setTitle(QStringLiteral("登录"));
}

void LoginViewController::loadView()
{
    QWidget *view = ScreenRegistry::filledView(QStringLiteral("login"), QColor(0xEE, 0xEE, 0xEE));

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 30, 20, 20);
    layout->setSpacing(12);
    m_userName = new TextField(view);
    m_userName->setPlaceholder(QStringLiteral("请输入用户名"));
    m_userName->setBorderStyle(TextField::BorderStyle::RoundedRect);
    m_userName->setMinimumHeight(40);
    m_password = new TextField(view);
    m_password->setPlaceholder(QStringLiteral("请输入密码"));
    m_password->setBorderStyle(TextField::BorderStyle::RoundedRect);
    m_password->setSecureTextEntry(true);
    m_password->setMinimumHeight(40);
    m_login = new Button(view);
    m_login->setTitle(QStringLiteral("登录"));
    m_login->setTitleColor(Qt::white);
    m_login->setBackgroundColor(QColor(0x00, 0x5b, 0xac));
    m_login->setCornerRadius(4);
    m_login->setMinimumHeight(44);
    connect(m_login, &Button::clicked, this, &LoginViewController::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginViewController::submit);
    layout->addWidget(m_userName);
    layout->addWidget(m_password);
    layout->addWidget(m_login);
    layout->addStretch(1);
    setView(view);
}

void LoginViewController::setCredentials(const QString &userName, const QString &password)
{
    view();
    m_userName->setText(userName);
    m_password->setText(password);
}

void LoginViewController::submit()
{
    view();
    const QString userName = m_userName->text().trimmed();
    const QString password = m_password->text();
    if (userName.isEmpty() || password.isEmpty()) {
        Toast::showText(userName.isEmpty() ? QStringLiteral("请输入用户名") : QStringLiteral("请输入密码"));
        return;
    }
    if (AppDelegate *app = AppDelegate::sharedDelegate())
        app->doLoginWith(userName, password, true);
}
