/*
 * Drives the login, password reset, terms and about screens through clicks, keys and
 * notifications, and checks toasts, alerts, layout and the requests recorded by a fake server.
 * Most tests build a stage, which puts one screen at the root of a navigation stack with nobody
 * signed in; the login and reset stages add a typed pointer to it and helpers. A function ending
 * in _data supplies rows to the test of the same name, and each row gets a new stage. Replies have
 * to be registered before the action that triggers the request.
 */
#include "AboutViewController.h"
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "FakeWebView.h"
#include "FindPwdViewController.h"
#include "ImageView.h"
#include "Label.h"
#include "LoginViewController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ServiceProtocolViewController.h"
#include "SessionReplies.h"
#include "TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// The screen under test at the root of a stack in the key window (see ScreenStage), no one signed
// in, the application delegate not launched (its login operation sends `signin`).
struct Stage : VelmorTest::ScreenStage
{
    // The refusal is registered before the screen is shown, so a login started at any later moment
    // already finds its answer.
    explicit Stage(ViewController *root) : ScreenStage(signedOut)
    {
        // Refused logins end at once, so that each test may log in again.
        api.replyForCmd(u"signin"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "用户名或密码错误"}}));
        QVERIFY(show(root));
    }
    // Setting overrides live in a singleton and would outlast the test; the guest password of one
    // test would otherwise still hold in the next.
    ~Stage() { AppSettings::instance().clearOverrides(); }
};

// The base has already shown the screen when login is initialised, so the top of the stack is the
// new controller.
struct LoginStage : Stage
{
    LoginViewController *login;

    LoginStage() : Stage(new LoginViewController), login(qobject_cast<LoginViewController *>(nav->topViewController())) {}

    // Waits for the login that was started to be refused.
    bool loginEnds()
    {
        // Only a signal emitted after the spy exists is counted. wait() runs the event loop, which
        // lets the reply arrive, and gives false after 3 seconds without it.
        QSignalSpy ended(&app, &AppDelegate::loginFinished);
        return ended.wait(3000);
    }
};

// Steps of a reset in the order the tests use them: fill the fields, submit, then answer the
// confirmation.
struct ResetStage : Stage
{
    FindPwdViewController *reset;

    ResetStage() : Stage(new FindPwdViewController), reset(qobject_cast<FindPwdViewController *>(nav->topViewController())) {}

    // The condition is the mobile number or the e-mail address, depending on the mode of the
    // screen.
    void fill(const QString &userName, const QString &condition)
    {
        reset->tfUserName()->setText(userName);
        reset->tfCondition()->setText(condition);
    }
    void submit() { QTest::mouseClick(reset->btnSubmit(), Qt::LeftButton); }
    // Answers the confirmation with "取消" (0) or "确定" (1).
    void confirm(int button)
    {
        // The full wording is checked before a button is pressed, so each test that confirms also
        // covers the question.
        AlertView *question = alert();
        QVERIFY(question);
        QCOMPARE(question->title(), u"提示"_s);
        QCOMPARE(question->message(), u"是否确认要重置密码？？"_s);
        QCOMPARE(question->buttonTitleAtIndex(0), u"取消"_s);
        QCOMPARE(question->buttonTitleAtIndex(1), u"确定"_s);
        question->clickButtonAtIndex(button);
        settleAlert();
    }
};

// The envelope of a successful reply, with result 0. An empty detail makes a success that carries
// no message.
QJsonObject resetReply(const QJsonObject &detail)
{
    return QJsonObject{{"cmd", "userPasswordReset"}, {"result", 0}, {"detail", detail}};
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Web pages get a fake view that records the addresses it is asked to load, so the terms
        // test can compare them.
        BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
        // The about page test expects this version, shown with a "v" in front.
        QCoreApplication::setApplicationVersion(u"3.5.2"_s);
    }
    // Runs after each data row too, so objects waiting for deletion are gone before the next stage
    // is built.
    void cleanup() { flushDeletes(); }

    // --- login screen ---------------------------------------------------------------------------

    void loginChecks_data()
    {
        // The first row shows the order of the checks: with both fields empty only the name is
        // asked for. Blanks and tabs alone count as empty, yet blanks around real text are kept: "
        // AbC " goes out as " abc ".
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast");    // empty: the login goes out
        QTest::addColumn<QString>("sentName"); // as the server gets it
        QTest::newRow("both empty") << "" << "" << "请输入用户名" << "";
        QTest::newRow("name of blanks") << "   " << "secret" << "请输入用户名" << "";
        QTest::newRow("password of blanks") << "wanglei" << "  \t" << "请输入密码" << "";
        QTest::newRow("lower-cased, not trimmed") << " AbC " << " Pa ss " << "" << " abc ";
    }

    // The login button checks both fields; the name goes out in lower case with its blanks, the
    // password exactly as typed.
    void loginChecks()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        QFETCH(QString, sentName);
        LoginStage stage;
        stage.login->setCredentials(userName, password);
        QTest::mouseClick(stage.login->loginButton(), Qt::LeftButton);
        // Refused input stops on the screen: one toast, no request, and the focus in the field
        // that the toast asks for.
        if (!toast.isEmpty()) {
            QCOMPARE(stage.toasts(), QStringList{toast});
            QVERIFY(stage.nothingSent());
            TextField *focused = toast == u"请输入用户名"_s ? stage.login->userNameField() : stage.login->passwordField();
            QVERIFY(focused->hasFocus());
            return;
        }
        const QList<RecordedRequest> signins = stage.sent(u"signin"_s);
        QCOMPARE(signins.size(), 1);
        QCOMPARE(signins[0].params().value("userName").toString(), sentName);
        // Compared with the raw input, so trimming or changing case in the password would fail
        // here.
        QCOMPARE(signins[0].params().value("password").toString(), password);
        QVERIFY(stage.toasts().isEmpty());
        // A refused login leaves the screen with its fields as they were.
        QVERIFY(stage.loginEnds());
        // The field still shows " AbC " although " abc " was sent: lower-casing touches only the
        // request.
        QCOMPARE(stage.login->userNameField()->text(), userName);
        QCOMPARE(stage.nav->topViewController(), stage.login);
    }

    void screen()
    {
        LoginStage stage;
        LoginViewController *login = stage.login;
        QCOMPARE(login->title(), u"登录"_s);
        QVERIFY(login->showProgressHUD());
        QVERIFY(login->leftBarButtonItems().isEmpty());
        QCOMPARE(login->userNameField()->placeholder(), u"请输入用户名"_s);
        QVERIFY(login->passwordField()->isSecureTextEntry());
        QVERIFY(login->userNameField()->hasFocus());
        // Both fields span x from 35 to 285. The two buttons share that span: 35 + 114 is 149, a
        // gap of 22 leads to 171, and 171 + 114 is 285. The password field starts 10 below the
        // name field, as 30 + 36 + 10 is 76.
        QCOMPARE(login->userNameField()->geometry(), QRect(35, 30, 250, 36));
        QCOMPARE(login->passwordField()->geometry(), QRect(35, 76, 250, 36));
        QCOMPARE(login->buttonWithTag(LoginViewController::GuestTag)->geometry(), QRect(35, 141, 114, 36));
        QCOMPARE(login->loginButton()->geometry(), QRect(171, 141, 114, 36));
        QCOMPARE(login->buttonWithTag(LoginViewController::FindPasswordTag)->currentTitle(), u"找回密码"_s);
        QCOMPARE(login->registerButton()->currentTitle(), u"  注册  "_s);

        // The two links push their screens onto the login stack.
        QTest::mouseClick(login->buttonWithTag(LoginViewController::FindPasswordTag), Qt::LeftButton);
        // Polled, because the push may finish only after the click has returned.
        QTRY_COMPARE(stage.topName(), u"FindPwdViewController"_s);
        // The login screen has to be on top again before its second link is clicked.
        stage.nav->popViewController(false);
        QTest::mouseClick(login->registerButton(), Qt::LeftButton);
        QTRY_COMPARE(stage.topName(), u"RegisterViewController"_s);
    }

    void guestLogin_data()
    {
        // Both rows expect the same request, so neither empty nor filled fields may influence the
        // guest login.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty fields") << "" << "";
        QTest::newRow("filled fields") << "WangLei" << "typed";
    }

    // "游客登录" logs in with the guest account of the settings whatever the fields hold.
    void guestLogin()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        LoginStage stage;
        // Only the password is overridden; the expected name comes from the settings as they are.
        // The override has to be in place before the click.
        AppSettings::instance().setOverride(u"account/guestLoginPassword"_s, u"135790"_s);
        stage.login->setCredentials(userName, password);
        QTest::mouseClick(stage.login->buttonWithTag(LoginViewController::GuestTag), Qt::LeftButton);
        const QList<RecordedRequest> signins = stage.sent(u"signin"_s);
        QCOMPARE(signins.size(), 1);
        QCOMPARE(signins[0].params().value("userName").toString(), u"demo"_s);
        QCOMPARE(signins[0].params().value("password").toString(), u"135790"_s);
        // With empty fields the normal check would show a toast, so this proves that the guest
        // login bypasses it.
        QVERIFY(stage.toasts().isEmpty());
    }

    // Return in the name field moves on to the password; in the password field it logs in.
    void returnKey()
    {
        LoginStage stage;
        stage.login->setCredentials(u"wanglei"_s, u"pw"_s);
        QTest::keyClick(stage.login->userNameField(), Qt::Key_Return);
        QVERIFY(stage.login->passwordField()->hasFocus());
        // Both fields are filled, yet Return in the name field must not log in.
        QVERIFY(stage.nothingSent());
        QTest::keyClick(stage.login->passwordField(), Qt::Key_Return);
        QCOMPARE(stage.sent(u"signin"_s).size(), 1);
        // Losing the focus is what puts the keyboard away once the login has started.
        QVERIFY(!stage.login->passwordField()->hasFocus());
    }

    // A finished registration hands its credentials over and the login starts by itself, through
    // the same checks; a notification without credentials is ignored.
    void registrationHandsOver()
    {
        LoginStage stage;
        NotificationCenter &center = NotificationCenter::defaultCenter();
        // Posted without an object: neither a toast nor a request may follow.
        center.post(NotificationName::show_register_username_passorwd);
        QVERIFY(stage.nothingSent());
        QVERIFY(stage.toasts().isEmpty());

        center.post(NotificationName::show_register_username_passorwd,
                    QVariantMap{{"userName", "13912345678"}, {"passWord", ""}});
        // An empty password is stopped by the same check as the login button, which shows that the
        // handover does not go around it.
        QCOMPARE(stage.toasts(), QStringList{u"请输入密码"_s});
        QVERIFY(stage.nothingSent());

        center.post(NotificationName::show_register_username_passorwd,
                    QVariantMap{{"userName", "Reg13912345678"}, {"passWord", "Secret 1"}});
        // The field keeps the capital R while the request below carries the lower-case name. A
        // count of one also confirms that the two earlier notifications sent nothing.
        QCOMPARE(stage.login->userNameField()->text(), u"Reg13912345678"_s);
        const QList<RecordedRequest> signins = stage.sent(u"signin"_s);
        QCOMPARE(signins.size(), 1);
        QCOMPARE(signins[0].params().value("userName").toString(), u"reg13912345678"_s);
        QCOMPARE(signins[0].params().value("password").toString(), u"Secret 1"_s);
    }

    // --- password reset ---------------------------------------------------------------------------

    void resetChecks_data()
    {
        // The name is only tested for being empty, so two blanks pass here although the login
        // refuses them. The number is tested by length alone: 10 and 12 characters are refused,
        // while 11 letters pass.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("toast"); // empty: the confirmation is asked
        QTest::newRow("no name") << "" << "13912345678" << "请输入用户名";
        QTest::newRow("10 digits") << "wanglei" << "1391234567" << "请输入11位手机号码";
        QTest::newRow("12 digits") << "wanglei" << "139123456789" << "请输入11位手机号码";
        QTest::newRow("name of blanks passes") << "  " << "13912345678" << "";
        QTest::newRow("any 11 characters") << "wanglei" << "abcdefghijk" << "";
    }

    void resetChecks()
    {
        QFETCH(QString, userName);
        QFETCH(QString, mobile);
        QFETCH(QString, toast);
        ResetStage stage;
        stage.fill(userName, mobile);
        stage.submit();
        // Each row ends in either a toast or the confirmation, not both, and in neither case has a
        // request gone out yet.
        QCOMPARE(stage.toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(stage.alert() != nullptr, toast.isEmpty());
        QVERIFY(stage.nothingSent());
    }

    // "取消" sends nothing; "确定" sends the request, each time it is confirmed; the server's
    // message is shown as it stands.
    void resetRequest()
    {
        ResetStage stage;
        QCOMPARE(stage.reset->title(), u"找回密码"_s);
        QCOMPARE(stage.reset->lbConditon()->text(), u"手机号码:"_s);
        stage.api.replyForCmd(u"userPasswordReset"_s, FakeReply::json(resetReply({{"msg", "新密码已发送到您的手机"}})));
        // The capitals and the trailing blank are deliberate: the reset sends the name unchanged,
        // unlike the login.
        stage.fill(u"WangLei "_s, u"13912345678"_s);
        stage.submit();
        stage.confirm(0);
        QVERIFY(stage.nothingSent());

        stage.submit();
        stage.confirm(1);
        const QList<RecordedRequest> resets = stage.sent(u"userPasswordReset"_s);
        QCOMPARE(resets.size(), 1);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. In mobile mode the flag is "0" and there is no email key.
        QCOMPARE(resets[0].params(), (QJsonObject{{"userName", "WangLei "}, {"mobile", "13912345678"}, {"flag", "0"}}));
        // The reply arrives through the event loop, so the alert is waited for.
        QTRY_VERIFY(stage.alert());
        QCOMPARE(stage.alert()->title(), u"提示"_s);
        QCOMPARE(stage.alert()->message(), u"新密码已发送到您的手机"_s);
        QCOMPARE(stage.alert()->numberOfButtons(), 1);
        stage.alert()->clickButtonAtIndex(0);
        stage.settleAlert();
        // Success does not leave the screen, which is what makes the second request below
        // possible.
        QCOMPARE(stage.nav->topViewController(), stage.reset);

        // Confirmed again: a second request. A reply without a message shows an empty alert.
        stage.api.replyForCmd(u"userPasswordReset"_s, FakeReply::json(resetReply({})));
        stage.submit();
        stage.confirm(1);
        // The recorded list covers the whole stage, so the first request is included and two are
        // expected.
        QCOMPARE(stage.sent(u"userPasswordReset"_s, 2).size(), 2);
        QTRY_VERIFY(stage.alert());
        // A missing message compares equal to a null string, since QString treats null and empty
        // as equal.
        QCOMPARE(stage.alert()->message(), QString());
    }

    void resetRefused()
    {
        // A non-zero result takes another path than success: the server's note appears as a toast
        // and not in an alert, and the number stays in its field for correction.
        ResetStage stage;
        stage.api.replyForCmd(u"userPasswordReset"_s, FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "用户名与手机号码不匹配"}}));
        stage.fill(u"wanglei"_s, u"13912345678"_s);
        stage.submit();
        stage.confirm(1);
        QTRY_COMPARE(stage.toasts(), QStringList{u"用户名与手机号码不匹配"_s});
        QCOMPARE(stage.reset->tfCondition()->text(), u"13912345678"_s);
    }

    // Each field keeps at most 31 characters, also of a longer paste.
    void resetFieldsCapped()
    {
        ResetStage stage;
        // 40 characters are pasted and 31 remain. Typing is tried separately with 32 keys, the
        // smallest count that goes over the limit.
        const QString forty = QString(40, u'7');
        for (TextField *field : {stage.reset->tfUserName(), stage.reset->tfCondition()}) {
            field->setFocus();
            QGuiApplication::clipboard()->setText(forty);
            field->paste();
            QCOMPARE(field->text(), forty.left(31));
            // Without clearing, the field would still be full from the paste and the typed
            // characters could not be told apart from a refusal.
            field->clear();
            QTest::keyClicks(field, QString(32, u'8')); // the number is typed on a number pad
            QCOMPARE(field->text(), QString(31, u'8'));
        }
    }

    // Return moves from the name to the number and then puts the keyboard away; so does a touch
    // on the background.
    void resetKeyboard()
    {
        ResetStage stage;
        TextField *name = stage.reset->tfUserName();
        TextField *condition = stage.reset->tfCondition();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(condition->hasFocus());
        // Return in the last field only drops the focus; the final check confirms that it does not
        // submit, unlike on the login screen.
        QTest::keyClick(condition, Qt::Key_Return);
        QVERIFY(!condition->hasFocus());
        name->setFocus();
        // The point has to hit the bare background and no field, or the focus would move instead
        // of being dropped.
        QTest::mouseClick(stage.reset->view(), Qt::LeftButton, {}, QPoint(160, 400));
        QVERIFY(!name->hasFocus());
        QVERIFY(stage.nothingSent());
    }

    // The e-mail mode that a button group would switch to.
    void resetByEmail()
    {
        ResetStage stage;
        stage.fill(u"wanglei"_s, u"13912345678"_s);
        // The handler is called directly, with no group; index 1 selects e-mail and index 0 the
        // mobile number.
        stage.reset->buttonGroupButtonCheckedAtIndex(nullptr, 1);
        QCOMPARE(stage.reset->conditionType(), 1);
        QCOMPARE(stage.reset->lbConditon()->text(), u"邮     箱:"_s);
        QCOMPARE(stage.reset->tfCondition()->placeholder(), u"请输入注册时的邮箱"_s);
        // Switching empties the condition, so a phone number cannot be sent as an e-mail address.
        // The name is kept, as the request below shows.
        QCOMPARE(stage.reset->tfCondition()->text(), QString());
        stage.submit();
        QCOMPARE(stage.toasts(), QStringList{u"输入邮箱地址为空"_s});

        stage.reset->tfCondition()->setText(u"wl@example.com"_s);
        stage.submit();
        stage.confirm(1);
        const QList<RecordedRequest> resets = stage.sent(u"userPasswordReset"_s);
        QCOMPARE(resets.size(), 1);
        // The address travels under email in place of mobile, and the flag follows the mode. The
        // empty attempt before it sent nothing, hence a single request.
        QCOMPARE(resets[0].params(), (QJsonObject{{"userName", "wanglei"}, {"email", "wl@example.com"}, {"flag", "1"}}));

        // Going back clears the field as well, so the address does not remain as a number.
        stage.reset->buttonGroupButtonCheckedAtIndex(nullptr, 0);
        QCOMPARE(stage.reset->conditionType(), 0);
        QCOMPARE(stage.reset->lbConditon()->text(), u"手机号码:"_s);
        QCOMPARE(stage.reset->tfCondition()->text(), QString());
    }

    // --- terms page ---------------------------------------------------------------------------

    void terms_data()
    {
        // The page name is appended to the service address. An empty name and a missing start-up
        // reply both end at the bare address, so neither case may crash or leave the page
        // unloaded.
        QTest::addColumn<bool>("started"); // a start-up reply is there
        QTest::addColumn<QString>("serviceItemHtml");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("page named") << true << "html/serviceItem.html" << "http://127.0.0.1:19080/saasapi/html/serviceItem.html";
        QTest::newRow("no page named") << true << "" << "http://127.0.0.1:19080/saasapi/";
        QTest::newRow("no start-up reply") << false << "" << "http://127.0.0.1:19080/saasapi/";
    }

    void terms()
    {
        QFETCH(bool, started);
        QFETCH(QString, serviceItemHtml);
        QFETCH(QString, loaded);
        AppDelegate app;
        // The reply is stored before the page is created, so that it is available when the address
        // is put together. Without it the delegate holds no start-up data.
        if (started) {
            auto init = std::make_shared<SystemInit>();
            init->detail.sysConfig.serviceItemHtml = serviceItemHtml;
            app.setSysInitData(init);
        }
        ServiceProtocolViewController page;
        // Asking for the view builds it and starts the load checked below; the returned widget is
        // not needed.
        page.view();
        auto *web = qobject_cast<FakeWebView *>(page.webView());
        QCOMPARE(web->loadedUrls, QList<QUrl>{QUrl(loaded)});
        QCOMPARE(page.title(), u"服务条款"_s);
        // The loaded document has a title of its own, which must not replace the fixed one.
        web->finishLoad(u"Terms of Service"_s);
        QCOMPARE(page.title(), u"服务条款"_s);
    }

    // --- about page ---------------------------------------------------------------------------

    void about()
    {
        // Set before the stage creates and shows the page, so the text is there whenever the page
        // reads it.
        AppSettings::instance().setOverride(u"operator/copyright"_s, u"Copyright © 2026 Velmor Operator"_s);
        Stage stage(new AboutViewController);
        auto *about = qobject_cast<AboutViewController *>(stage.nav->topViewController());
        QCOMPARE(about->title(), u"关于Korvane"_s);
        QCOMPARE(about->versionLabel()->text(), u"版本号：v3.5.2"_s);
        QCOMPARE(about->versionLabel()->geometry(), QRect(128, 38, 150, 14));
        QCOMPARE(about->section1().size(), 2);
        QCOMPARE(about->section1()[0], u"Copyright © 2026 Velmor Operator"_s);
        // The two checks together fix the indent of the note: this many blanks and no more.
        QVERIFY(about->section1()[1].startsWith(u"       此版本适用于"_s));
        QVERIFY(!about->section1()[1].startsWith(u"        "_s));
        // Rows are as high as their text + 20: the note wraps over several lines.
        TableView *list = about->tableView();
        const qreal copyrightRow = list->rectForRowAtIndexPath(IndexPath(0, 0)).height();
        const qreal noteRow = list->rectForRowAtIndexPath(IndexPath(0, 1)).height();
        QVERIFY(copyrightRow > 20);
        QVERIFY2(noteRow > 2 * (copyrightRow - 20) + 20, qPrintable(u"%1 / %2"_s.arg(noteRow).arg(copyrightRow)));
        QCOMPARE(list->cellForRowAtIndexPath(IndexPath(0, 1))->height(), qRound(noteRow));
    }

    // Four taps in a row on the icon show the push token; fewer, or a pause, do not.
    void pushIdTaps()
    {
        Stage stage(new AboutViewController);
        auto *about = qobject_cast<AboutViewController *>(stage.nav->topViewController());
        ImageView *icon = about->iconView();
        // Moves the fake clock on by 100 after each tap, so the taps count as quick ones without
        // real waiting.
        const auto tap = [&](int times) {
            for (int i = 0; i < times; ++i) {
                QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(20, 20));
                stage.clock.advance(100);
            }
        };
        tap(3);
        QVERIFY(!stage.alert());
        // After this pause the three earlier taps must no longer count. If they did, the next
        // single tap would be the fourth and the alert would appear too early.
        stage.clock.advance(1000);
        tap(1); // a new count of one
        tap(2);
        QVERIFY(!stage.alert());
        // One tap after the pause, then two, then this one make four in a row.
        tap(1);
        AlertView *alert = stage.alert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"PUSH ID"_s);
        QCOMPARE(alert->alertViewStyle(), AlertView::Style::PlainTextInput);
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), u"确定"_s);
        // With no token set yet the alert still opens, with an empty text field.
        QCOMPARE(alert->textFieldAtIndex(0)->text(), QString());
        alert->clickButtonAtIndex(0);
        stage.settleAlert();

        // The token is set while the page is open, so the second alert has to show the current
        // value. Its four taps also show that the count starts again after an alert.
        stage.app.setDevicetoken(u"7f3a9c0e11"_s);
        tap(4);
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->textFieldAtIndex(0)->text(), u"7f3a9c0e11"_s);
    }

    // --- registry -----------------------------------------------------------------------------

    void registered_data()
    {
        // Names are the keys under which the registry knows the screens; titles are what each
        // shows once its view is up.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("login") << "LoginViewController" << "登录";
        QTest::newRow("reset") << "FindPwdViewController" << "找回密码";
        QTest::newRow("terms") << "ServiceProtocolViewController" << "服务条款";
        QTest::newRow("about") << "AboutViewController" << "关于Korvane";
    }

    void registered()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QVERIFY(ScreenRegistry::isRegistered(name));
        ViewController *screen = ScreenRegistry::create(name);
        // Requires each class to be registered under its own name and to carry Q_OBJECT; without
        // the macro the meta-object would report the base class.
        QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), name);
        Stage stage(screen);
        QCOMPARE(stage.nav->topViewController(), screen);
        QVERIFY(screen->view()->isVisible());
        // Compared only after the stage has shown the screen, so a title set while the view loads
        // is included.
        QCOMPARE(screen->title(), title);
    }
};

// TestLogin declares Q_OBJECT in a source file, so the generated moc code has to be included at
// the end, after the class is complete.
VELMOR_TEST_MAIN(TestLogin)
#include "tst_login.moc"
