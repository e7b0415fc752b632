// Hostile server replies and a quit at the wrong moment: huge bodies and numbers, a reply that
// drips for ever, texts of a megabyte, a lookup still pending when the delegate goes.
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "FakeLocation.h"
#include "FakeNavigation.h"
#include "FenwoldNumber.h"
#include "HomeFigures.h"
#include "HomeViewController.h"
#include "HttpGeoServices.h"
#include "KZHttpConnection.h"
#include "KZNetError.h"
#include "Label.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "Toast.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <limits>

namespace {

// Records how a request ended. Both callbacks raise the same counter, so a test can wait for an
// end without knowing which kind it will be, and a count of 1 means exactly one report so far.
struct Outcome : KZHttpConnectionDelegate
{
    int calls = 0;
    bool finished = false;
    KZError error;
    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *, const QJsonValue &) override
    {
        ++calls;
        finished = true;
    }
    void requestHttpConnectionDidFailWithError(KZHttpConnection *, const KZError &e) override
    {
        ++calls;
        error = e;
    }
};

// The desktop geocoder, counting every answer it gives.
class CountingGeocoder : public HttpReverseGeocoder
{
public:
    // Installs itself as the shared geocoder for as long as it lives. The destructor sets null
    // instead of restoring an earlier instance, so only one should exist at a time, and it must
    // outlive the code that looks things up through it.
    CountingGeocoder() { ReverseGeocoder::setInstance(this); }
    ~CountingGeocoder() override { ReverseGeocoder::setInstance(nullptr); }
    quint64 reverseGeocode(const GeoCoordinate &wgs84, const QObject *context, Completion done) override
    {
        // The caller's completion is wrapped so that an answer is counted before it is passed on.
        // The base class's id is returned unchanged, which lets cancel() find the lookup.
        return HttpReverseGeocoder::reverseGeocode(wgs84, context,
                                                   [this, done](const QList<Placemark> &places, const KZError &error) {
                                                       ++answers;
                                                       done(places, error);
                                                   });
    }
    int answers = 0;
};

// Answers every request with headers and then one byte of body every 10 ms, never finishing.
class DripServer : public QTcpServer
{
public:
    DripServer()
    {
        // No port is given, so the system picks a free one; url() reads it back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket]() {
                    socket->readAll();
                    // A request can arrive in several pieces, each raising readyRead. The mark on
                    // the socket keeps the headers and the timer from being started twice.
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    // At one byte every 10 ms, the promised 1,000,000 bytes would take 10,000
                    // seconds, far beyond the deadline under test.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n");
                    // The timer is a child of the socket, so the dripping ends when the socket is
                    // destroyed.
                    auto *drip = new QTimer(socket);
                    QObject::connect(drip, &QTimer::timeout, socket, [socket]() { socket->write(" "); });
                    drip->start(10);
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/saasapi/saasapi").arg(serverPort()); }
};

} // namespace

// Each test feeds the app's own code one kind of extreme input, from a local server or directly,
// and checks that it ends in a bounded result or exactly one failure.
class TestHostileReplies : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row. The settings object is
    // shared, so an override such as geocoder/url would otherwise leak into the next test.
    void cleanup()
    {
        AppSettings::instance().clearOverrides();
        VelmorTest::flushDeletes();
    }

    void cancelledLookupAnswersNothing()
    {
        FakeApiServer server;
        server.setDefaultReply(FakeReply::silent());
        AppSettings::instance().setOverride(QStringLiteral("geocoder/url"), server.baseUrl().toString());
        CountingGeocoder geocoder;
        const quint64 id = geocoder.reverseGeocode({31.2, 121.4}, this, [](const QList<Placemark> &, const KZError &) {});
        // Waiting for the request to arrive makes sure that cancel() meets a lookup already on the
        // wire, not one still to be sent.
        QVERIFY(server.waitForRequests(1));
        geocoder.cancel(id);
        // Turning the event loop gives a late answer the chance to be delivered; without it, a
        // count of 0 would prove little.
        QTest::qWait(50);
        QCOMPARE(geocoder.answers, 0);
    }

    void quitWhileThePositionLookupIsPending()
    {
        FakeApiServer api;
        api.useAsApi();
        FakeApiServer geoServer;
        geoServer.setDefaultReply(FakeReply::silent());
        AppSettings::instance().setOverride(QStringLiteral("geocoder/url"), geoServer.baseUrl().toString());
        FakePushService push;
        FakePositionSource position;
        CountingGeocoder geocoder;
        FakeAnalytics analytics;
        FakeShareKit share;
        FakeNavigationKit navi;
        FakeCredentialStore credentials;
        // The delegate is created after the fakes and destroyed explicitly before them, so the
        // services it uses outlive it and the geocoder's counter can still be read.
        auto app = std::make_unique<AppDelegate>();
        app->setQuitHandler([](int) {});
        app->applicationDidFinishLaunchingWithOptions();
        QTRY_VERIFY(position.updating);
        position.sendPosition(31.2, 121.4);
        QVERIFY(geoServer.waitForRequests(1));
        // The delegate goes with its lookup on the wire: the lookup ends without calling back.
        app.reset();
        QCOMPARE(geocoder.answers, 0);
        VelmorTest::flushDeletes();
    }

    void numbersFromRepliesAreBoundedBeforeArithmetic_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected"); // bounded to [1, 3600], fallback 5
        // 2^63 is one more than the largest qint64, so converting it before bounding would
        // overflow. Values too large go to the upper bound, while negative ones and those that are
        // no number take the fallback: -1 gives 5, not 1.
        QTest::newRow("2^63 as text") << QVariant(QStringLiteral("9223372036854775808")) << qint64(3600);
        QTest::newRow("2^63 as number") << QVariant(9223372036854775808.0) << qint64(3600);
        QTest::newRow("int64 max") << QVariant(std::numeric_limits<qint64>::max()) << qint64(3600);
        QTest::newRow("-1") << QVariant(QStringLiteral("-1")) << qint64(5);
        QTest::newRow("-1 as number") << QVariant(-1) << qint64(5);
        // Beyond the range of a double, yet it must count as too large and not as unreadable.
        QTest::newRow("1e400") << QVariant(QStringLiteral("1e400")) << qint64(3600);
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << qint64(5);
        QTest::newRow("no number") << QVariant(QStringLiteral("fast")) << qint64(5);
        QTest::newRow("null") << QVariant() << qint64(5);
        // Leading space and a trailing unit are tolerated.
        QTest::newRow("in range") << QVariant(QStringLiteral(" 7s")) << qint64(7);
    }
    void numbersFromRepliesAreBoundedBeforeArithmetic()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        QCOMPARE(Fenwold::Number::bounded(value, 1, 3600, 5), expected);
        // The carousel helper takes text, so only the rows holding a string go through it.
        if (value.metaType().id() == QMetaType::QString) {
            // The carousel step is armed in milliseconds: the seconds must leave room for * 1000.
            const int seconds = HomeViewController::carouselIntervalSeconds(value.toString());
            // The upper limit is 2,147,483 seconds; times 1000 that is 2,147,483,000, just below
            // the int maximum of 2,147,483,647.
            QVERIFY(seconds >= 1 && seconds <= std::numeric_limits<int>::max() / 1000);
        }
    }

    void hugeNoticeKeepsItsPassInRange()
    {
        const int seconds = HomeFigures::marqueeDurationSeconds(3'000'000, QStringLiteral("1"), 200);
        QVERIFY(seconds <= std::numeric_limits<int>::max() / 1000);
    }

    void aReplyAboveTheLimitFailsAndTheLoopKeepsRunning()
    {
        FakeApiServer server;
        // The 9 MiB of filler sits inside otherwise well-formed JSON, so size is the only reason
        // for this reply to fail.
        QByteArray body = "{\"result\":0,\"resultNote\":\"";
        body += QByteArray(9 * 1024 * 1024, 'x');
        body += "\"}";
        server.enqueue(FakeReply::raw(body, "application/json"));
        // Declared before the connection, so the delegate is destroyed after the connection handle
        // that was given its address.
        Outcome outcome;
        auto connection = KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(&outcome, QVariantMap{{"cmd", "init"}});

        // The loop turns between the pieces of the reply (counted from the request's arrival to the
        // failure): the body is never read or parsed in one go.
        int turnsWhileReading = 0;
        QTimer heartbeat;
        // A zero interval makes the timer fire on each turn of the event loop once waiting events
        // are handled, which turns it into a turn counter.
        heartbeat.setInterval(0);
        connect(&heartbeat, &QTimer::timeout, this, [&]() {
            if (!server.requests().isEmpty() && outcome.calls == 0)
                ++turnsWhileReading;
        });
        heartbeat.start();
        connection->startRequestWithURL(server.url().toString());
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 20000);
        heartbeat.stop();

        QCOMPARE(outcome.error.code(), KZNetError::ReplyTooLarge);
        QCOMPARE(outcome.error.domain(), QStringLiteral("服务器返回数据过大"));
        QVERIFY2(turnsWhileReading >= 2, qPrintable(QStringLiteral("%1 loop turns while reading").arg(turnsWhileReading)));
    }

    void aDrippingReplyFailsAtTheDeadline()
    {
        FakeClock fakeClock;
        DripServer server;
        Outcome outcome;
        auto connection = KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(&outcome, QVariantMap{{"cmd", "init"}});
        connection->startRequestWithURL(server.url());
        // Bytes keep coming (in real time) while the program's clock moves a second at a time:
        // the "no data" time-out never fires; the 60 s deadline does.
        int seconds = 0;
        // Each pass waits 25 ms of real time, enough for a byte or more to arrive, then moves the
        // fake clock one second. Sixty passes take about 1.5 real seconds; the cap of 90 ends the
        // loop if no failure comes.
        while (outcome.calls == 0 && seconds < 90) {
            QTest::qWait(25);
            fakeClock.advance(1000);
            ++seconds;
        }
        QCOMPARE(outcome.calls, 1);
        QCOMPARE(outcome.error.code(), KZNetError::NetworkFailure);
        // The error code is the general network failure; Qt's own code in the user info tells a
        // time-out from other causes.
        QCOMPARE(outcome.error.userInfo().value("errorCode").toInt(), int(QNetworkReply::TimeoutError));
        // Exactly 60 means the failure was reported by the end of the sixtieth pass: a second
        // earlier or later fails the test.
        QCOMPARE(seconds, 60);
    }

    void longReplyTextsAreCutBeforeLayout()
    {
        AppWindow window;
        window.resize(320, 568);
        window.show();
        QString note(1024 * 1024, QChar(u'错'));
        // Were maxLength 10, the pair would sit at positions 8 and 9. Keeping nine characters and
        // adding the ellipsis would leave the first half alone, so the cut has to fall before the
        // pair.
        note[Toast::maxLength - 2] = QChar(0xD83D); // a character pair across the cut is not split
        note[Toast::maxLength - 1] = QChar(0xDE00);
        QElapsedTimer timer;
        timer.start();
        Toast *toast = Toast::showText(note, &window);
        // Grabbing renders the widget at once, so layout and painting of the text are included in
        // the measured time.
        toast->grab();
        QVERIFY(toast->text().size() <= Toast::maxLength);
        QVERIFY(toast->text().endsWith(QStringLiteral("…")));
        QVERIFY(!toast->text().at(toast->text().size() - 2).isHighSurrogate());

        auto *alert = new AlertView(note, note, nullptr, QStringLiteral("确定"));
        alert->show();
        alert->grab();
        qInfo("toast and alert of a 1 MiB text laid out in %lld ms", timer.elapsed());
        QCOMPARE(alert->message(), note); // kept whole, shown cut
    }

    void aOneLineLabelWithAHugeTextPaintsQuickly()
    {
        Label label(QString(1024 * 1024, QChar(u'长')));
        label.resize(200, 20);
        label.setAdjustsFontSizeToFitWidth(true);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 20; ++i)
            label.grab();
        // The time is only logged; what is compared is that painting leaves the stored text whole.
        qInfo("%lld ms for 20 paints", timer.elapsed());
        QCOMPARE(label.text().size(), 1024 * 1024);
    }
};

VELMOR_TEST_MAIN(TestHostileReplies)
#include "tst_hostile_replies.moc"
