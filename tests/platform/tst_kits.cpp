/*
 * Checks the desktop versions of push, payment, analytics, reachability, local notifications and
 * system hand-off, then the fakes that stand in for such services. Outcomes are preset through
 * AppSettings overrides, and anything that depends on time runs on a FakeClock that the test
 * advances by hand. Many answers arrive through the event loop after the call has returned, so the
 * tests wait on signal spies or QTRY checks rather than reading results at once. The data root is
 * shared state: it determines the push channel name and where the analytics log lies, so a test
 * that changes it has to put it back.
 */
#include "AppSettings.h"
#include "DesktopPaymentKit.h"
#include "DesktopPushService.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "LocalNotificationScheduler.h"
#include "Reachability.h"
#include "TestMain.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

// Receives the links the desktop hand-off gives to the system.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this handler by its name, "open", through the meta-object, so it must
    // stay a slot taking a single QUrl.
    void open(const QUrl &url) { urls << url; }
};

class TestKits : public QObject
{
    Q_OBJECT

    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // The file is closed and flushed when f goes out of scope on return, so a reader of the
        // returned path sees all the bytes.
        return f.fileName();
    }

    // Runs the sending side on its own thread, as `velmor --push` runs in its own process.
    static bool sendFromOtherThread(const QString &path, QString *error)
    {
        bool ok = false;
        QString why;
        // ok and why are written on the new thread and read here only after it has ended, so they
        // need no lock.
        QThread *t = QThread::create([&]() { ok = PushService::sendPayloadFileToRunningApp(path, &why); });
        t->start();
        // qWait keeps this thread's events running while the sender works. The receiving service
        // lives on this thread and could not take the payload if it simply blocked in wait().
        while (!t->isFinished())
            QTest::qWait(10);
        t->wait();
        delete t;
        *error = why;
        return ok;
    }

private slots:
    // Runs after each test function, so a preset outcome or token does not leak into the next one,
    // even when a check has failed.
    void cleanup() { AppSettings::instance().clearOverrides(); }

    void tokenDescription()
    {
        // The 32 bytes are written as eight groups of four, in lower-case hex between angle
        // brackets: bytes 01 23 45 67 become "01234567".
        const QByteArray token = QByteArray::fromHex("0123456789abcdef00112233445566778899aabbccddeeff0102030405060708");
        QCOMPARE(PushService::deviceTokenDescription(token),
                 QStringLiteral("<01234567 89abcdef 00112233 44556677 8899aabb ccddeeff 01020304 05060708>"));
    }

    void tokenFromSettingsOrKept()
    {
        AppSettings::instance().setOverride("push/deviceToken", "00ff00ff");
        DesktopPushService a;
        QSignalSpy registered(&a, &PushService::didRegister);
        a.registerForRemoteNotifications();
        // wait() counts only signals emitted after it starts, so this also shows that didRegister
        // comes from the event loop and not from inside the register call.
        QVERIFY(registered.wait(1000));
        // The setting is hex text: "00ff00ff" is decoded to four bytes, not kept as eight
        // characters.
        QCOMPARE(registered.first().first().toByteArray(), QByteArray::fromHex("00ff00ff"));
        // A data root has room for one listener, so each service gives up the channel before the
        // next one registers.
        a.stopLocalChannel();

        // An invalid value leaves no configured token, so b has to come up with its own, 32 bytes
        // long instead of the four above.
        AppSettings::instance().setOverride("push/deviceToken", QVariant());
        DesktopPushService b;
        b.registerForRemoteNotifications();
        b.stopLocalChannel();
        DesktopPushService c;
        c.registerForRemoteNotifications();
        c.stopLocalChannel();
        QCOMPARE(b.deviceToken().size(), 32);
        QCOMPARE(c.deviceToken(), b.deviceToken()); // generated once, then kept
    }

    void pushedPayloadFileReachesTheRunningApp()
    {
        QTemporaryDir dir;
        DesktopPushService service;
        // The channel must be listening before the sender starts, or the send fails.
        QVERIFY(service.startLocalChannel());
        QSignalSpy received(&service, &PushService::remoteNotificationReceived);
        const QString good = writeFile(dir, "p.json",
                                       R"({"aps":{"alert":"您有新消息"},"msgType":31,"relationId":"77","isChatMessage":0})");
        QString error;
        QVERIFY2(sendFromOtherThread(good, &error), qPrintable(error));
        // The sender can finish before the service has handled the payload, so the count is
        // polled.
        QTRY_COMPARE(received.count(), 1);
        // Nested JSON objects arrive as nested maps, and the Chinese text must survive the trip
        // unchanged.
        const QVariantMap payload = received.first().first().toMap();
        QCOMPARE(payload.value("msgType").toInt(), 31);
        QCOMPARE(payload.value("aps").toMap().value("alert").toString(), QStringLiteral("您有新消息"));

        // Not an object, not JSON: refused by the sender before anything is sent.
        QVERIFY(!PushService::sendPayloadFileToRunningApp(writeFile(dir, "a.json", "[1,2]"), &error));
        QVERIFY(!PushService::sendPayloadFileToRunningApp(writeFile(dir, "b.json", "{oops"), &error));
        // A file that cannot be read is refused in the same way as one with bad content.
        QVERIFY(!PushService::sendPayloadFileToRunningApp(dir.filePath("missing.json"), &error));
        QCOMPARE(received.count(), 1);
    }

    void channelBelongsToOneDataRoot()
    {
        QTemporaryDir dir;
        const QString file = writeFile(dir, "p.json", R"({"msgType":7})");
        // Taken before configure() below, because the name follows the current data root.
        const QString ownName = PushService::localChannelName();
        DesktopPushService service;
        QVERIFY(service.startLocalChannel());
        DesktopPushService second; // a second program with the same data root does not take over
        QVERIFY(!second.startLocalChannel());

        const QString root = AppSettings::instance().dataRoot();
        QTemporaryDir otherRoot;
        AppSettings::instance().configure(QString(), otherRoot.path());
        QVERIFY(PushService::localChannelName() != ownName);
        QString error;
        // service still listens, but under the name of the first root, so the sender finds no one
        // under the new name.
        QVERIFY(!sendFromOtherThread(file, &error)); // nobody listens for the other root
        // cleanup() clears overrides only, so the first root is put back here for the tests that
        // follow.
        AppSettings::instance().configure(QString(), root);
    }

    // The network monitor is not loaded while the app starts: only once the start has settled, or
    // as soon as reachability is asked.
    void networkMonitorLoadsAfterTheStart()
    {
        // The loaded backend belongs to the whole process and stays loaded, so this holds only if
        // no earlier test has asked about reachability.
        QVERIFY(!QNetworkInformation::instance());
        FakeClock clock;
        NetworkInformationReachability settled;
        QSignalSpy changed(&settled, &Reachability::reachabilityChanged);
        // Stops one millisecond short of the delay. The single millisecond that follows makes it
        // complete, which pins the moment of loading exactly.
        clock.advance(NetworkInformationReachability::kBackendDelayMsec - 1);
        QVERIFY(!QNetworkInformation::instance());
        clock.advance(1);
        QVERIFY(QNetworkInformation::instance()); // the machine's backend
        // assumed reachable until then: a different state found is reported as a change
        QCOMPARE(changed.count(), settled.isReachable() ? 0 : 1);

        NetworkInformationReachability asked;
        QVERIFY(asked.hasBackend()); // loaded on the question, no time passed
        QCOMPARE(asked.isReachable(), settled.isReachable());
    }

    void localNotificationsFireOnTheClock()
    {
        FakeClock clock;
        LocalNotificationScheduler scheduler;
        QSignalSpy fired(&scheduler, &LocalNotificationScheduler::localNotificationReceived);
        LocalNotification n;
        n.fireDate = clock.now().addSecs(600);
        n.alertBody = QStringLiteral("距您停车结束时间还有10分钟！");
        n.alertAction = QStringLiteral("我知道了");
        n.soundName = QStringLiteral("计时.aiff");
        n.userInfo = {{"k", "v"}};
        const QString id = scheduler.schedule(n);
        LocalNotification later = n;
        later.fireDate = clock.now().addDays(3); // beyond one timer span
        scheduler.schedule(later);
        QCOMPARE(scheduler.scheduled().size(), 2);
        // 599 of the 600 seconds have passed, so nothing is due. The next 1000 ms reach the fire
        // date.
        clock.advance(599 * 1000);
        QCOMPARE(fired.count(), 0);
        clock.advance(1000);
        QCOMPARE(fired.count(), 1);
        const LocalNotification got = fired.first().first().value<LocalNotification>();
        // schedule() assigns the identifier and returns it, and the delivered copy carries the
        // same one.
        QCOMPARE(got.identifier, id);
        QCOMPARE(got.alertBody, n.alertBody);
        QCOMPARE(got.userInfo, n.userInfo);
        // 600 s plus two days is 173,400 s, still 85,800 s short of the later notification's three
        // days.
        clock.advance(2LL * 24 * 3600 * 1000);
        QCOMPARE(fired.count(), 1);
        scheduler.cancelAll();
        // Two more days go past the later fire date, so the unchanged count shows that cancelAll()
        // stopped it and that it was not merely still waiting.
        clock.advance(2LL * 24 * 3600 * 1000);
        QCOMPARE(fired.count(), 1);
        QVERIFY(scheduler.scheduled().isEmpty());

        // Large numbers are kept as given, while negative ones become 0: -3 reads back as 0.
        scheduler.setApplicationIconBadgeNumber(150);
        QCOMPARE(scheduler.applicationIconBadgeNumber(), 150);
        scheduler.setApplicationIconBadgeNumber(-3);
        QCOMPARE(scheduler.applicationIconBadgeNumber(), 0);
    }

    // The program's scheduler keeps what waits across runs: a later start schedules it again, and
    // one whose time passed while the program was closed is delivered at that start.
    void localNotificationsOutliveTheProgram()
    {
        FakeClock clock;
        LocalNotification reminder;
        reminder.fireDate = clock.now().addSecs(3600);
        reminder.alertBody = QStringLiteral("距您停车结束时间还有10分钟！");
        reminder.alertAction = QStringLiteral("我知道了");
        reminder.userInfo = {{"k", "v"}};
        {
            // The inner scope plays the first run: destroying the scheduler must leave its waiting
            // notifications stored.
            LocalNotificationScheduler first;
            first.keepAcrossRuns();
            first.schedule(reminder);
            LocalNotification soon = reminder;
            soon.fireDate = clock.now().addSecs(60);
            soon.alertBody = QStringLiteral("soon");
            first.schedule(soon);
        } // the program closes
        // Moves past the 60 s of "soon" but not the 3600 s of the reminder, while no scheduler
        // exists to deliver either.
        clock.advance(120 * 1000);
        LocalNotificationScheduler next;
        // Connected before keepAcrossRuns(), so that the delivery of the overdue notification
        // cannot be missed.
        QSignalSpy fired(&next, &LocalNotificationScheduler::localNotificationReceived);
        next.keepAcrossRuns();
        clock.advance(1);
        QCOMPARE(fired.count(), 1); // the one that came due while closed
        QCOMPARE(fired.first().first().value<LocalNotification>().alertBody, QStringLiteral("soon"));
        const QList<LocalNotification> waiting = next.scheduled();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first().fireDate, reminder.fireDate);
        QCOMPARE(waiting.first().alertAction, reminder.alertAction);
        QCOMPARE(waiting.first().userInfo, reminder.userInfo);
        // 120,000 ms while closed, 1 ms after the restart and 3,479,999 ms here add up to
        // 3,600,000 ms, exactly the reminder's hour. The fire date is thus kept as a point in time
        // and not counted anew from the restart.
        clock.advance(3480 * 1000 - 1);
        QCOMPARE(fired.count(), 2);
        // Once the last notification has fired, the stored key is gone too, so a later start has
        // nothing to deliver again.
        QVERIFY(!AppSettings::instance().preferences().contains(QStringLiteral("localNotifications")));
    }

    void desktopPaymentTakesThePresetOutcome()
    {
        AppSettings::instance().setOverride("payment/walletOutcome", "6001");
        AppSettings::instance().setOverride("payment/cardOutcome", "fail");
        DesktopPaymentKit kit;
        QVariantMap result;
        kit.payOrder("partner=\"2088\"&total_fee=\"0.01\"&sign=\"SECRET\"&sign_type=\"RSA\"", "korvane",
                     [&](const QVariantMap &r) { result = r; });
        QVERIFY(result.isEmpty()); // never inside the call
        QTRY_COMPARE(result.value("resultStatus").toString(), QStringLiteral("6001"));
        QString card;
        kit.startPay("tn1", "00", nullptr, [&](const QString &r) { card = r; });
        QTRY_COMPARE(card, QStringLiteral("fail"));
        // Looks for the key's name, so blanking only the signature's value would not be enough.
        QVERIFY(!DesktopPaymentKit::redactedOrder("a=1&sign=\"S\"&b=2").contains("sign"));
    }

    void walletReturnOnlyForAPendingPayment()
    {
        AppSettings::instance().setOverride("payment/walletOutcome", "9000");
        DesktopPaymentKit kit;
        int standby = 0;
        // No payment pending: a URL from anywhere is not believed.
        QVERIFY(!kit.processOrderWithPaymentResult(QUrl("korvane://safepay/?resultStatus=9000"),
                                                   [&](const QVariantMap &) { ++standby; }));
        // Makes a payment pending for the scheme "korvane". Its own callback is empty, so the
        // answer can only show up in the one passed with the return URL.
        kit.payOrder("o", "korvane", {});
        // A pending payment is not enough: the URL's scheme must also be the one given to
        // payOrder().
        QVERIFY(!kit.processOrderWithPaymentResult(QUrl("evil://safepay/?resultStatus=9000"), [&](const QVariantMap &) { ++standby; }));
        QString status;
        QVERIFY(kit.processOrderWithPaymentResult(QUrl("korvane://safepay/?resultStatus=9000"),
                                                  [&](const QVariantMap &r) { status = r.value("resultStatus").toString(); }));
        QTRY_COMPARE(status, QStringLiteral("9000"));
        // Checked after the event loop has run, so a late call from either refused URL would have
        // been counted as well.
        QCOMPARE(standby, 0);
    }

    void analyticsWritesJsonLines()
    {
        FakeClock clock;
        JsonLinesAnalytics analytics;
        // The line count below is exact, so entries left by an earlier run must go first.
        QFile::remove(JsonLinesAnalytics::logFilePath());
        // Set before the records are written, since each event line is expected to carry the
        // version.
        analytics.setAppVersion("3.5");
        analytics.startWithAppKey("0123456789abcdef01234567");
        analytics.beginLogPageView("HomeViewController");
        analytics.event("eventid_advert", QStringLiteral("首页广告点击"));
        analytics.endLogPageView("HomeViewController");
        // The added slash matters: without it a sibling folder such as "/data/app2" would pass as
        // lying inside "/data/app".
        QVERIFY(JsonLinesAnalytics::logFilePath().startsWith(AppSettings::instance().dataRoot() + "/"));
        QFile f(JsonLinesAnalytics::logFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // trimmed() drops the final newline, which would otherwise give an empty fifth entry after
        // the split.
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QStringList kinds;
        for (const QByteArray &line : lines)
            kinds << QJsonDocument::fromJson(line).object().value("kind").toString();
        QCOMPARE(kinds, (QStringList{"start", "pageBegin", "event", "pageEnd"}));
        // Index 2 is the event, after "start" and "pageBegin".
        const QJsonObject event = QJsonDocument::fromJson(lines[2]).object();
        QCOMPARE(event.value("eventId").toString(), QStringLiteral("eventid_advert"));
        QCOMPARE(event.value("label").toString(), QStringLiteral("首页广告点击"));
        QCOMPARE(event.value("appVersion").toString(), QStringLiteral("3.5"));

        // A configured path cannot leave the data root.
        AppSettings::instance().setOverride("analytics/file", "../../outside.jsonl");
        QVERIFY(JsonLinesAnalytics::logFilePath().startsWith(AppSettings::instance().dataRoot() + "/"));
        QVERIFY(!analytics.deviceIdentifier().isEmpty());
        // The identifier must be stable: a fresh one on each call would fail here.
        QCOMPARE(analytics.deviceIdentifier(), analytics.deviceIdentifier());
    }

    void desktopHandoff_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("confirm");       // the user's answer when asked
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("opened");     // what reaches the system, "" for nothing
        // Links are rewritten before they reach the system: the slashes after "tel:" are dropped,
        // and in the next row each blank becomes %20.
        QTest::newRow("tel dials") << "tel://10086" << false << 0 << "tel:10086";
        QTest::newRow("tel with blanks") << "tel://010 6512 3456" << false << 0 << "tel:010%206512%203456";
        QTest::newRow("sms with body") << "sms:10086?body=hi" << false << 0 << "sms:10086?body=hi";
        // The same link is tried with both answers: telprompt asks once, then dials as plain
        // "tel:" on yes and opens nothing on no.
        QTest::newRow("telprompt asks, yes") << "telprompt://4008001234" << true << 1 << "tel:4008001234";
        QTest::newRow("telprompt asks, no") << "telprompt://4008001234" << false << 1 << "";
        QTest::newRow("sms") << "sms:10086" << false << 0 << "sms:10086";
        QTest::newRow("mailto") << "mailto:a@b.c" << false << 0 << "mailto:a@b.c";
        // The store scheme is swapped for https, with host and path kept.
        QTest::newRow("store") << "itms-apps://apps.example.com/app/id1" << false << 0 << "https://apps.example.com/app/id1";
        // The user would say yes in this row and the next, yet the expected number of questions is
        // 0: such schemes are refused outright and confirmation cannot let them through.
        QTest::newRow("file refused") << "file:///etc/passwd" << true << 0 << "";
        QTest::newRow("javascript refused") << "javascript:alert(1)" << true << 0 << "";
    }
    void desktopHandoff()
    {
        QFETCH(QString, link);
        QFETCH(bool, confirm);
        QFETCH(int, asked);
        QFETCH(QString, opened);
        UrlCatcher catcher;
        // Catches the schemes that the table's links end up with, so that no real dialler, mail
        // program or browser starts during the test.
        for (const char *scheme : {"tel", "sms", "mailto", "https"})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        DesktopHandoff handoff;
        int questions = 0;
        handoff.setConfirmer([&](const QString &, const QString &) { ++questions; return confirm; });
        const bool ok = handoff.openUrl(link);
        // Undone before the checks, because a failing QCOMPARE returns at once and would leave the
        // handlers pointing at a destroyed catcher.
        for (const char *scheme : {"tel", "sms", "mailto", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(questions, asked);
        // The return value must agree with what happened: true exactly when a link went out, false
        // for both a refusal and a "no".
        QCOMPARE(ok, !opened.isEmpty());
        QCOMPARE(catcher.urls.size(), opened.isEmpty() ? 0 : 1);
        // Rows that open nothing leave the list empty, and first() must not be called on an empty
        // list.
        if (!opened.isEmpty())
            QCOMPARE(catcher.urls.first().toString(QUrl::FullyEncoded), opened);
    }

    void pageLinksAreAlwaysConfirmed()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("sms", &catcher, "open");
        DesktopHandoff handoff;
        int questions = 0;
        handoff.setConfirmer([&](const QString &, const QString &) { ++questions; return false; });
        // A plain "sms:" link opens without a question by default, as the table above shows. With
        // Always it is asked about, and the "no" keeps it from the system.
        QVERIFY(!handoff.openUrl("sms:10086", SystemHandoff::Confirmation::Always));
        // Goes through although the confirmer would say no, which shows that composeText() does
        // not ask: questions stays at 1 and the one caught URL is this one.
        QVERIFY(handoff.composeText({"10086"}, QStringLiteral("短信分享 & more")));
        QDesktopServices::unsetUrlHandler("sms");
        QCOMPARE(questions, 1);
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().scheme(), QStringLiteral("sms"));
        // The "&" in the text must be percent-encoded in the link. Left bare it would end the body
        // early and cut off "more".
        QCOMPARE(QUrlQuery(catcher.urls.first()).queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("短信分享 & more"));
    }

    void fakesRecordWhatWasAsked()
    {
        FakePushService push;
        FakePaymentKit payment;
        FakeShareKit share;
        FakeAnalytics analytics;
        FakeHandoff handoff;

        QSignalSpy registered(&push, &PushService::didRegister);
        // Calls go through instance() throughout this test and the results are read from the local
        // fakes, which shows that constructing a fake is enough to put it in place.
        PushService::instance().registerForRemoteNotifications();
        QVERIFY(registered.wait(1000));
        PushService::instance().deliverPayload({{"msgType", 50}});
        QCOMPARE(push.delivered.size(), 1);

        payment.walletStatus = "6001";
        QString status;
        PaymentKit::instance().payOrder("order", "korvane", [&](const QVariantMap &r) { status = r.value("resultStatus").toString(); });
        // The fake wallet answers with the preset status, and polling allows that answer to come
        // after payOrder() has returned.
        QTRY_COMPARE(status, QStringLiteral("6001"));
        QCOMPARE(payment.orders, QStringList{"order"});
        QCOMPARE(payment.schemes, QStringList{"korvane"});

        share.sheetActivity = ShareKit::activityTimeline();
        QString activity;
        ShareKit::instance().presentShareSheet({QStringLiteral("text"), QImage(4, 4, QImage::Format_RGB32)}, nullptr,
                                               [&](const QString &a, bool) { activity = a; });
        QTRY_COMPARE(activity, ShareKit::activityTimeline());
        // The text and the image are recorded as two items of a single sheet.
        QCOMPARE(share.sheets.first().size(), 2);

        Analytics::instance().event("eventid_sos", QStringLiteral("SOS一键救援"));
        // A call is recorded as one string, with the event id and its label joined by "|".
        QCOMPARE(analytics.calls, QStringList{QStringLiteral("event:eventid_sos|SOS一键救援")});

        QVERIFY(SystemHandoff::instance().openUrl("telprompt://110"));
        // The fake refuses a scheme as well, and keeps refused links apart from opened ones so
        // that a test can check either.
        QVERIFY(!SystemHandoff::instance().openUrl("ftp://x"));
        QCOMPARE(handoff.openedUrls(), QStringList{"telprompt://110"});
        QCOMPARE(handoff.refused.size(), 1);
    }
};

VELMOR_TEST_MAIN(TestKits)
#include "tst_kits.moc"
