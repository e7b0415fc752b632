/*
 * Follows a text or mail composer from its presentation, through the handoff to the system, to the
 * result its caller receives. CallerScreen presents through ComposerKit, records the result and
 * dismisses, and the tests read its counters and the window's top controller. FakeHandoff records
 * what would be sent, while the link test runs DesktopHandoff with its URLs caught. The remaining
 * tests cover the fake composer kit and the proximity sensor and audio session.
 */
#include "AppWindow.h"
#include "Button.h"
#include "ComposerKit.h"
#include "FakeComposerKit.h"
#include "FakeKits.h"
#include "FakeMediaSession.h"
#include "TestMain.h"
#include "TextField.h"
#include "TextView.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace {

// The caller: presents a composer and dismisses it when told the result.
class CallerScreen : public ViewController
{
public:
    void viewWillDisappear(bool) override { ++willDisappear; }
    void viewDidAppear(bool) override { ++didAppear; }

    void compose(bool mail)
    {
        // The callback may outlive the screen. QPointer turns null when the screen is destroyed,
        // and the result is then dropped.
        QPointer<CallerScreen> self(this);
        auto finished = [self](ComposerKit::Result r) {
            if (!self)
                return;
            self->results << r;
            // Closing the composer is the caller's job; without this call it would stay on top
            // after the result.
            self->dismissViewController(false);
        };
        // The true after the mail body reaches the handoff as isHtml.
        if (mail)
            ComposerKit::instance().presentMail(this, {QStringLiteral("service@example.com")}, QStringLiteral("反馈"),
                                                QStringLiteral("<b>你好</b>"), true, finished);
        else
            ComposerKit::instance().presentText(this, {QStringLiteral("10086"), QStringLiteral("10010")},
                                                QStringLiteral("查询余额"), finished);
    }

    int willDisappear = 0;
    int didAppear = 0;
    QList<ComposerKit::Result> results;
};

// Takes the links the desktop hands to the system.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    // QDesktopServices finds this by the name passed to setUrlHandler, so it must stay a slot
    // called open that takes a QUrl.
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

class TestComposer : public QObject
{
    Q_OBJECT
private slots:
    // The button decides between sending and cancelling. handoffTakes matters only when sending:
    // if the handoff refuses, the result is Failed and not Cancelled.
    void composerHandsOffThroughTheSystem_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("handoffTakes");
        QTest::addColumn<ComposerKit::Result>("result");
        QTest::newRow("text sent") << false << "发送" << true << ComposerKit::Result::Sent;
        QTest::newRow("text cancelled") << false << "取消" << true << ComposerKit::Result::Cancelled;
        QTest::newRow("text refused") << false << "发送" << false << ComposerKit::Result::Failed;
        QTest::newRow("mail sent") << true << "发送" << true << ComposerKit::Result::Sent;
        QTest::newRow("mail cancelled") << true << "取消" << true << ComposerKit::Result::Cancelled;
        QTest::newRow("mail refused") << true << "发送" << false << ComposerKit::Result::Failed;
    }
    void composerHandsOffThroughTheSystem()
    {
        QFETCH(bool, mail);
        QFETCH(QString, button);
        QFETCH(bool, handoffTakes);
        QFETCH(ComposerKit::Result, result);
        FakeHandoff handoff;
        handoff.textAvailable = handoffTakes;
        handoff.mailAvailable = handoffTakes;
        AppWindow window;
        CallerScreen caller;
        window.setRootViewController(&caller);
        window.makeKeyAndVisible();
        QCOMPARE(caller.didAppear, 1);

        caller.compose(mail);
        QCOMPARE(caller.willDisappear, 1);
        // The cast gives null if anything other than a composer is on top, and the check below
        // stops the test before it is used.
        auto *composer = qobject_cast<ComposerViewController *>(window.topViewController());
        QVERIFY(composer);
        QCOMPARE(composer->presentingViewController(), &caller);
        QCOMPARE(composer->cancelButton()->titleForState(Button::Normal), QStringLiteral("取消"));
        QCOMPARE(composer->sendButton()->titleForState(Button::Normal), QStringLiteral("发送"));
        QCOMPARE(composer->subjectField() != nullptr, mail);

        (button == QStringLiteral("发送") ? composer->sendButton() : composer->cancelButton())->click();
        // The click runs the handoff, the callback and the dismissal before it returns, so no
        // waiting is needed.
        QCOMPARE(caller.results, QList<ComposerKit::Result>{result});
        QCOMPARE(window.topViewController(), &caller); // dismissed by the caller
        // The first appearance came with the window, the second when the composer was dismissed.
        QCOMPARE(caller.didAppear, 2);

        // True in the refused rows as well: the fake records the attempt even though the result is
        // Failed, so one entry is expected there too.
        const bool sent = button == QStringLiteral("发送");
        if (mail) {
            QCOMPARE(handoff.mails.size(), sent ? 1 : 0);
            QCOMPARE(handoff.texts.size(), 0);
            if (sent) {
                QCOMPARE(handoff.mails[0].to, QStringList{QStringLiteral("service@example.com")});
                QCOMPARE(handoff.mails[0].subject, QStringLiteral("反馈"));
                QCOMPARE(handoff.mails[0].body, QStringLiteral("<b>你好</b>"));
                QVERIFY(handoff.mails[0].isHtml);
            }
        } else {
            QCOMPARE(handoff.texts.size(), sent ? 1 : 0);
            QCOMPARE(handoff.mails.size(), 0);
            if (sent)
                QCOMPARE(handoff.texts[0], qMakePair(QStringList{QStringLiteral("10086"), QStringLiteral("10010")},
                                                     QStringLiteral("查询余额")));
        }
        // caller is declared after window and so destroyed before it; the window has to let go of
        // it first.
        window.setRootViewController(nullptr);
    }

    // Recipients are split at blanks, commas and the full-width semicolon. "138 0013 8000；10086,"
    // therefore gives four entries, and the trailing comma adds no empty one.
    void editedFieldsAreSent()
    {
        FakeHandoff handoff;
        AppWindow window;
        CallerScreen caller;
        window.setRootViewController(&caller);
        window.makeKeyAndVisible();
        caller.compose(false);
        auto *composer = qobject_cast<ComposerViewController *>(window.topViewController());
        QVERIFY(composer);
        composer->recipientsField()->setText(QStringLiteral("138 0013 8000；10086,"));
        composer->bodyView()->setText(QStringLiteral("改过的内容"));
        composer->send();
        // value(0) gives an empty pair if nothing was sent, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(handoff.texts.value(0),
                 qMakePair(QStringList{QStringLiteral("138"), QStringLiteral("0013"), QStringLiteral("8000"),
                                       QStringLiteral("10086")},
                           QStringLiteral("改过的内容")));
        window.setRootViewController(nullptr);
    }

    // A question mark in a recipient must be escaped, or it would start the query of the link and
    // let the recipient supply its own body or subject.
    void recipientsCannotAddToTheLink()
    {
        UrlCatcher catcher;
        // The handlers must be in place before composing, since they receive the links instead of
        // the system.
        QDesktopServices::setUrlHandler(QStringLiteral("sms"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
        DesktopHandoff handoff;
        QVERIFY(handoff.composeText({QStringLiteral("10086?body=其他"), QStringLiteral("+86 10010")},
                                    QStringLiteral("查询余额")));
        QVERIFY(handoff.composeMail({QStringLiteral("a@example.com?subject=x")}, QStringLiteral("反馈"),
                                    QStringLiteral("正文"), false));
        // The registration is global while catcher is local, so neither scheme may go on pointing
        // to it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("sms"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(catcher.urls.size(), 2);
        const QUrl sms = catcher.urls[0];
        // Both numbers are in the path, joined by a comma, with the question mark, plus sign and
        // blank intact.
        QCOMPARE(sms.path(QUrl::FullyDecoded), QStringLiteral("10086?body=其他,+86 10010"));
        // With a raw question mark the query would begin early, and this value would start with
        // 其他.
        QCOMPARE(QUrlQuery(sms).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("查询余额"));
        const QUrl mail = catcher.urls[1];
        QCOMPARE(mail.path(QUrl::FullyDecoded), QStringLiteral("a@example.com?subject=x"));
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("反馈"));
    }

    void availabilityAndPresenterOutsideAWindow()
    {
        FakeHandoff handoff;
        handoff.mailAvailable = false;
        QVERIFY(ComposerKit::instance().hasTextComposer());
        QVERIFY(!ComposerKit::instance().hasMailComposer());
        // Never put into a window, so it cannot present. The caller gets Failed before compose
        // returns, and the handoff is not reached.
        CallerScreen loose;
        loose.compose(false);
        QCOMPARE(loose.results, QList<ComposerKit::Result>{ComposerKit::Result::Failed});
        QVERIFY(handoff.texts.isEmpty());
    }

    void fakeComposerRecordsAndFinishesOnRequest()
    {
        FakeComposerKit kit;
        AppWindow window;
        CallerScreen caller;
        window.setRootViewController(&caller);
        window.makeKeyAndVisible();
        caller.compose(true);
        QCOMPARE(kit.requests.size(), 1);
        QVERIFY(kit.requests[0].mail);
        QCOMPARE(kit.requests[0].presenter.data(), &caller);
        // Unlike the real composer, the fake reports nothing until finish is called, so a test
        // chooses both the moment and the result.
        QVERIFY(caller.results.isEmpty());
        QVERIFY(kit.finish(ComposerKit::Result::Sent));
        QCOMPARE(caller.results, QList<ComposerKit::Result>{ComposerKit::Result::Sent});
        // The request was used up by the first finish; a second one finds none and returns false.
        QVERIFY(!kit.finish(ComposerKit::Result::Sent));
        window.setRootViewController(nullptr);
    }

    void desktopSensorAndSession()
    {
        // The desktop versions are checked first, because creating the fake below makes it the
        // instance from then on.
        ProximitySensor &sensor = ProximitySensor::instance();
        sensor.setMonitoringEnabled(true);
        QVERIFY(sensor.isMonitoringEnabled());
        // The desktop sensor accepts monitoring but does not report anything near.
        QVERIFY(!sensor.isNear());
        AudioSession &session = AudioSession::instance();
        QVERIFY(session.setCategory(AudioSession::Category::PlayAndRecord));
        QVERIFY(session.setActive(true));
        QCOMPARE(session.category(), AudioSession::Category::PlayAndRecord);
        QVERIFY(session.isActive());

        FakeProximitySensor fake;
        QCOMPARE(&ProximitySensor::instance(), &fake);
        int told = 0;
        connect(&fake, &ProximitySensor::nearChanged, this, [&](bool) { ++told; });
        fake.setNear(true); // not monitoring: nobody is told
        QCOMPARE(told, 0);
        fake.setMonitoringEnabled(true);
        fake.setNear(false);
        fake.setNear(true);
        // Only the two changes made while monitoring count. Neither the earlier setNear(true) nor
        // switching monitoring on adds a notification.
        QCOMPARE(told, 2);
        QVERIFY(fake.isNear());
    }
};

// The moc include that follows is needed because classes with Q_OBJECT are declared in this source
// file and not in a header.
VELMOR_TEST_MAIN(TestComposer)
#include "tst_composer.moc"
