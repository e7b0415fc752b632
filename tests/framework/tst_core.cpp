/*
 * Checks layered settings and the paths derived from them, the notification center, timers on a
 * fake clock, and the error value. Settings and the notification center are shared by the whole
 * process, so the tests put back what they configure and end with their observers gone. Timers run
 * when the test advances the fake clock, which makes due times exact to the millisecond.
 */
#include "AppSettings.h"
#include "Clock.h"
#include "FakeClock.h"
#include "KZError.h"
#include "KZPath.h"
#include "NotificationCenter.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>

class TestCore : public QObject
{
    Q_OBJECT
private slots:
    void settingsLayers()
    {
        AppSettings &s = AppSettings::instance();
        QCOMPARE(s.string("api/host"), QStringLiteral("127.0.0.1"));
        QCOMPARE(s.integer("api/port"), 19080);

        QTemporaryDir dir;
        const QString ini = dir.filePath("my.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the port and scheme but no host, so a lookup of the host has to fall through to the
        // default.
        f.write("[api]\nport=443\nscheme=https\n");
        f.close();
        // configure() takes out its own options together with their values and returns the rest in
        // order: six arguments go in, two come back.
        const QStringList rest = s.configure(QStringList{"velmor", "--config", ini, "--data-root", dir.path(), "--other"});
        QCOMPARE(rest, (QStringList{"velmor", "--other"}));
        QCOMPARE(s.integer("api/port"), 443);
        QCOMPARE(s.string("api/scheme"), QStringLiteral("https"));
        QCOMPARE(s.string("api/host"), QStringLiteral("127.0.0.1")); // default still there
        QCOMPARE(KZPath::appDocumentDir(), dir.path() + "/Documents");
        QCOMPARE(KZPath::appCacheDir(), dir.path() + "/Library/Caches");
        QCOMPARE(KZPath::appTempDir(), dir.path() + "/tmp");
        QVERIFY(QFileInfo(KZPath::appTempDir()).isDir());

        // An override wins over the file's 443 until it is cleared.
        s.setOverride("api/port", 1234);
        QCOMPARE(s.integer("api/port"), 1234);
        s.clearOverrides();
        // Puts the shared settings back, as the temporary directory vanishes with dir. The default
        // port shows that the file's layer is gone.
        s.configure(QString(), QString::fromLocal8Bit(qgetenv("VELMOR_DATA_ROOT")));
        QCOMPARE(s.integer("api/port"), 19080);
    }

    void notificationDelivery()
    {
        NotificationCenter &nc = NotificationCenter::defaultCenter();
        int live = 0;
        int filtered = 0;
        QObject sender;
        QObject other;
        auto *receiver = new QObject;
        auto *gone = new QObject;
        nc.addObserver(receiver, "com.velmor.action.test", [&](const Notification &n) {
            ++live;
            QCOMPARE(n.userInfo.value("k").toInt(), 7);
        });
        // The last argument limits this handler to posts from sender. The post from other
        // therefore leaves filtered at 0, while the handler without a filter runs both times.
        nc.addObserver(receiver, "com.velmor.action.test", [&](const Notification &) { ++filtered; }, &sender);
        nc.addObserver(gone, "com.velmor.action.test", [&](const Notification &) { QFAIL("destroyed receiver called"); });
        delete gone;
        nc.post("com.velmor.action.test", &other, QVariantMap{{"k", 7}});
        QCOMPARE(live, 1);
        QCOMPARE(filtered, 0);
        nc.post("com.velmor.action.test", &sender, QVariantMap{{"k", 7}});
        QCOMPARE(live, 2);
        QCOMPARE(filtered, 1);
        nc.removeObserver(receiver, "com.velmor.action.test");
        // Carries no userInfo, so a handler left behind would fail its check on k as well as raise
        // live.
        nc.post("com.velmor.action.test", &sender);
        QCOMPARE(live, 2);
        delete receiver;
        QCOMPARE(nc.observerCount("com.velmor.action.test"), 0);
    }

    void observerRemovedDuringPost()
    {
        NotificationCenter &nc = NotificationCenter::defaultCenter();
        auto *a = new QObject;
        auto *b = new QObject;
        int bCalls = 0;
        // a is registered first and deletes b in the middle of the post. b's handler must then be
        // skipped, though it was registered when the post began.
        nc.addObserver(a, "x", [&](const Notification &) { delete b; b = nullptr; });
        nc.addObserver(b, "x", [&](const Notification &) { ++bCalls; });
        nc.post("x");
        QCOMPARE(bCalls, 0);
        delete a;
    }

    void fakeClockTimers()
    {
        FakeClock clock;
        const QDateTime start = clock.now();
        int single = 0;
        int repeating = 0;
        ClockTimer rep;
        QObject::connect(&rep, &ClockTimer::timeout, [&] { ++repeating; });
        rep.start(10000);
        auto *ctx = new QObject;
        ClockTimer::singleShot(30000, ctx, [&] { ++single; });
        ClockTimer::singleShot(5000, nullptr, [&] { ++single; });
        clock.advance(4999);
        QCOMPARE(single, 0);
        clock.advance(1);
        QCOMPARE(single, 1);
        // Now at 29 s: the repeating timer has fired at 10 and 20 s, and the shot due at 30 s is
        // still pending.
        clock.advance(24000);
        QCOMPARE(repeating, 2);
        delete ctx; // its pending shot (due at 30 s) must never run
        // Now at 89 s, with repeats up to 80 s, which makes eight.
        clock.advance(60000);
        QCOMPARE(single, 1);
        QCOMPARE(repeating, 8);
        rep.stop();
        clock.advance(60000);
        QCOMPARE(repeating, 8);
        QCOMPARE(start.msecsTo(clock.now()), qint64(149000));
    }

    void errorValue()
    {
        const KZError e(QStringLiteral("网络不给力，请稍后再试。"), 2449);
        QCOMPARE(e.localizedDescription(), e.domain());
        QCOMPARE(e.code(), 2449);
        QVERIFY(KZError().isNull());
    }
};

VELMOR_TEST_MAIN(TestCore)
#include "tst_core.moc"
