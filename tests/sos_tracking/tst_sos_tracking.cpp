#include "AppRig.h"
#include "AppWindow.h"
#include "FakeClock.h"
#include "FakeMapView.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "NavigationController.h"
#include "SOSVehicleDetailViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "SosTrackReplies.h"
#include "TaxiGpsClient.h"
#include "TaxiMapView.h"
#include "TestMain.h"
#include "UserData.h"

#include <QJsonArray>
#include <QPixmap>
#include <QtMath>
#include <QJsonObject>
#include <memory>

namespace {

const QString kDynamic = QStringLiteral("resuceDynamicInfo");
const QString kSegment = QStringLiteral("segTrackData");

QJsonObject position(const QString &lat, const QString &lon, const QJsonValue &note = QJsonValue::Undefined,
                     const QString &start = QStringLiteral("2026-01-01 07:30:00"))
{
    QJsonObject detail{{"resuceLatitude", lat},       {"resuceLongitude", lon},       {"userLatitude", "31.2304"},
                       {"userLongitude", "121.4737"}, {"resuceDirection", "90"},      {"rescueStartTime", start},
                       {"rescueVehicleId", "660012"}};
    if (!note.isUndefined())
        detail.insert(QStringLiteral("note"), note);
    if (start.isNull()) { // a position without its dispatch
        detail.remove(QStringLiteral("rescueStartTime"));
        detail.remove(QStringLiteral("rescueVehicleId"));
    }
    return QJsonObject{{"cmd", "resuceDynamicInfo"}, {"result", 0}, {"detail", detail}};
}

QJsonObject track(const QJsonArray &points)
{
    return QJsonObject{{"cmd", "segTrackData"}, {"result", 0}, {"detail", QJsonObject{{"pointList", points}}}};
}

// The logged-in app with the platform fakes; time stands still once logged in.
struct Rig : AppRig
{
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    std::unique_ptr<FakeClock> clock;

    bool ready()
    {
        if (!loggedIn(Qt::ApplicationActive))
            return false;
        clock = std::make_unique<FakeClock>();
        return true;
    }
    ~Rig() { app.reset(); }

    // Opens the tracking screen as a push of `msgType` does.
    SOSVehicleDetailViewController *open(int msgType)
    {
        app->processRemoteMessage(QVariantMap{{"msgType", msgType},
                                              {"aps", QVariantMap{{"alert", QStringLiteral("救援车已出发")}}}});
        auto *stack = qobject_cast<NavigationController *>(app->homeNavController()->visibleViewController());
        return stack ? qobject_cast<SOSVehicleDetailViewController *>(stack->topViewController()) : nullptr;
    }
    int polls() const { return count(kDynamic); }
    // Waits for the n-th poll and its handling.
    bool polled(int n)
    {
        if (!QTest::qWaitFor([&] { return polls() >= n; }, 5000))
            return false;
        QTest::qWait(60);
        return true;
    }
    FakeMapView *map() const { return maps->last(); }
};

} // namespace

class TestSosTracking : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppRig::clearStore(); }
    void pollFailure_data();
    void pollFailure();
    void positionsDrawPinTrailAndTrackOnce();
    void pinHeading();
    void trackWindowAndFit_data();
    void trackWindowAndFit();
    void oneScreenOnePoller();
    void startsOfThePoller();
};

void TestSosTracking::pollFailure_data()
{
    QTest::addColumn<int>("msgType");
    QTest::addColumn<QString>("reply"); // refused, nodetail, notjson
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("resuceType");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<bool>("ends"); // the poll failed: toast, polling over
    QTest::newRow("rescue refused") << 31 << "refused" << "救援车辆信息" << 1 << "救援车辆信息获取失败" << true;
    QTest::newRow("survey refused") << 32 << "refused" << "查勘车辆信息" << 2 << "勘察车辆信息获取失败" << true;
    QTest::newRow("rescue without detail") << 31 << "nodetail" << "救援车辆信息" << 1 << "救援车辆信息获取失败" << false;
    QTest::newRow("survey not JSON") << 32 << "notjson" << "查勘车辆信息" << 2 << "勘察车辆信息获取失败" << true;
}

// The push opens the screen of its type; the poll goes out at once for the current vehicle. A
// failed first poll toasts, shows the type's failure text, draws nothing and ends polling; a
// success without a position shows the failure text too, but without a toast, and polling goes on.
void TestSosTracking::pollFailure()
{
    QFETCH(int, msgType);
    QFETCH(QString, reply);
    QFETCH(QString, title);
    QFETCH(int, resuceType);
    QFETCH(QString, banner);
    QFETCH(bool, ends);
    Rig rig;
    QVERIFY(rig.ready());
    if (reply == "refused")
        rig.api.replyForCmd(kDynamic, FakeReply::json(QJsonObject{{"cmd", kDynamic}, {"result", 3}, {"note", "无救援"}}));
    else if (reply == "nodetail")
        rig.api.replyForCmd(kDynamic, FakeReply::json(QJsonObject{{"cmd", kDynamic}, {"result", 0}}));
    else
        rig.api.replyForCmd(kDynamic, FakeReply::html(502, "<html>bad gateway</html>"));

    SOSVehicleDetailViewController *screen = rig.open(msgType);
    QVERIFY(screen);
    QVERIFY(ScreenRegistry::isScreen(screen, "SOSVehicleDetailViewController"));
    QCOMPARE(screen->type(), resuceType);
    QCOMPARE(screen->title(), title);
    QVERIFY(rig.polled(1));
    const QJsonObject params = rig.api.requestsForCmd(kDynamic).first().params();
    QVERIFY(params.value("resuceType").isDouble());
    QCOMPARE(params.value("resuceType").toInt(), resuceType);
    QCOMPARE(params.value("userVehicleId").toString(), rig.app->userData()->curSelectedVechile()->objId);

    QTRY_COMPARE(screen->msgLab()->text(), banner);
    QCOMPARE(rig.toasts().contains(QStringLiteral("查询车辆轨迹失败")), ends);
    QVERIFY(rig.map()->annotationsOfType<CarAnnotation>().isEmpty());
    QVERIFY(rig.map()->annotationsOfType<AboardLocationAnnotation>().isEmpty());
    QCOMPARE(screen->gpsClient()->isPolling(), !ends);
    // Every 10 s one more poll while polling goes on; none after it ended. Each period is
    // advanced on its own, once the poll before it has been answered.
    for (int n = 2; n <= 3; ++n) {
        rig.clock->advance(TaxiGpsClient::pollIntervalMsec);
        if (!ends)
            QVERIFY(rig.polled(n));
    }
    QTest::qWait(100);
    QCOMPARE(rig.polls(), ends ? 1 : 3);
    QCOMPARE(rig.count(kSegment), 0);
}

// Two positions 10 s apart: one vehicle pin at the second, the map centred there, a trail of two
// points, the user pin, the banner from each reply's note, and one track request in all.
void TestSosTracking::positionsDrawPinTrailAndTrackOnce()
{
    Rig rig;
    QVERIFY(rig.ready());
    rig.api.replyForCmd(kDynamic, FakeReply::json(position("31.2200", "121.4400", "救援车辆距您2.3公里")));
    rig.api.replyForCmd(kSegment, FakeReply::json(track({})));
    SOSVehicleDetailViewController *screen = rig.open(31);
    QVERIFY(screen);
    QCOMPARE(screen->msgLab()->text(), QStringLiteral(" "));
    QCOMPARE(screen->msgLab()->height(), 44);
    QVERIFY(rig.polled(1));
    QTRY_COMPARE(screen->msgLab()->text(), QStringLiteral("救援车辆距您2.3公里"));
    QCOMPARE(screen->number(), 2);
    FakeMapView *map = rig.map();
    QVERIFY(map);

    // The zoom waits for the pin, then shows 2000 m around it, animated.
    rig.clock->advance(1000);
    QCOMPARE(map->lastRequestedRegion(), MapRegion::withDistance(MapCoordinate(31.22, 121.44), 2000, 2000));
    QVERIFY(map->cameraCalls.last().animated);

    rig.api.replyForCmd(kDynamic, FakeReply::json(position("31.2250", "121.4500")));
    map->clearRecords();
    rig.clock->advance(9000);
    QVERIFY(rig.polled(2));
    QTRY_COMPARE(screen->msgLab()->text(), QString());

    const QList<CarAnnotation *> cars = map->annotationsOfType<CarAnnotation>();
    QCOMPARE(cars.size(), 1);
    QCOMPARE(cars.first()->coordinate(), MapCoordinate(31.225, 121.45));
    QCOMPARE(map->cameraCalls.size(), 1);
    QCOMPARE(map->cameraCalls.first().kind, FakeMapView::CameraCall::Center);
    QCOMPARE(map->cameraCalls.first().center, MapCoordinate(31.225, 121.45));
    QVERIFY(!map->cameraCalls.first().animated);
    const QList<AboardLocationAnnotation *> users = map->annotationsOfType<AboardLocationAnnotation>();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.first()->coordinate(), MapCoordinate(double(31.2304f), double(121.4737f)));

    CrumbPath *trail = screen->mapView()->crumbs();
    QVERIFY(trail);
    QCOMPARE(trail->coordinates(), (QList<MapCoordinate>{{31.22, 121.44}, {31.225, 121.45}}));
    // The redrawn area holds the new segment.
    const MapRect redrawn = screen->mapView()->lastTrailRedraw();
    QVERIFY(redrawn.contains(MapView::mapPointForCoordinate({31.22, 121.44})));
    QVERIFY(redrawn.contains(MapView::mapPointForCoordinate({31.225, 121.45})));
    auto *trailRenderer = map->rendererForOverlay(trail);
    QVERIFY(trailRenderer);
    QCOMPARE(trailRenderer->strokeColor(), QColor("#FF00EA"));
    QCOMPARE(trailRenderer->lineWidth(), 8.0);
    QCOMPARE(rig.count(kSegment), 1);
}

// The pin turns by the heading's leading integer, as the server may write it.
void TestSosTracking::pinHeading()
{
    for (const auto &[written, degrees] : {std::pair{"90", 90}, {"90.5", 90}, {"180°", 180}, {"东", 0}}) {
        MapAnnotationView pin(nullptr);
        pin.setImage(QPixmap(4, 2));
        VehiclePositionDetail heading;
        heading.resuceDirection = QString::fromUtf8(written);
        TaxiMapView::reloteVehicleViewPositon(&pin, heading);
        QCOMPARE(pin.property("rotation").toDouble(), degrees / 180.0 * M_PI);
    }
}

void TestSosTracking::trackWindowAndFit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end"); // "" when left out
    QTest::addColumn<int>("points");
    QTest::newRow("an hour ago, one point") << "2026-01-01 07:00:00" << "2026-01-01 08:00:00" << 1;
    QTest::newRow("two days ago, no points") << "2025-12-30 07:00:05" << "2025-12-31 07:00:05" << 0;
    QTest::newRow("unreadable start") << "soon" << "" << 2;
    QTest::newRow("no start, no vehicle") << QString() << "" << 0;
}

// The track runs from the received start to the earlier of now and a day later; its line is fitted
// with 10 % margins; an empty track leaves the map where it was.
void TestSosTracking::trackWindowAndFit()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, points);
    Rig rig;
    QVERIFY(rig.ready());
    QJsonArray list;
    for (int i = 0; i < points; ++i)
        list.append(QJsonObject{{"latitude", QString::number(31.2 + i * 0.01)}, {"longitude", QString::number(121.4 + i * 0.02)}});
    rig.api.replyForCmd(kSegment, FakeReply::json(track(list)));
    rig.api.replyForCmd(kDynamic, FakeReply::json(position("31.2200", "121.4400", "x", start)));
    SOSVehicleDetailViewController *screen = rig.open(32);
    QVERIFY(screen);
    QVERIFY(QTest::qWaitFor([&] { return rig.count(kSegment) == 1; }, 5000));
    const QJsonObject params = rig.api.requestsForCmd(kSegment).first().params();
    // Members the position lacked are left out, not sent empty.
    QCOMPARE(params.contains("objId"), !start.isNull());
    QCOMPARE(params.contains("beginTime"), !start.isNull());
    QCOMPARE(params.value("objId").toString(), start.isNull() ? QString() : QStringLiteral("660012"));
    QCOMPARE(params.value("beginTime").toString(), start);
    QCOMPARE(params.contains("endTime"), !end.isEmpty());
    QCOMPARE(params.value("endTime").toString(), end);

    FakeMapView *map = rig.map();
    QTest::qWait(150);
    QList<MapPolyline *> lines;
    for (MapOverlay *overlay : map->overlays())
        if (auto *line = qobject_cast<MapPolyline *>(overlay))
            lines << line;
    QList<FakeMapView::CameraCall> fits;
    for (const FakeMapView::CameraCall &call : map->cameraCalls)
        if (call.kind == FakeMapView::CameraCall::VisibleMapRect)
            fits << call;
    QCOMPARE(lines.size(), points ? 1 : 0);
    QCOMPARE(fits.size(), points ? 1 : 0);
    if (!points)
        return;
    QCOMPARE(lines.first()->pointCount(), points);
    QCOMPARE(map->rendererForOverlay(lines.first())->strokeColor(), QColor("#FF00EA"));
    const MapRect bounds = lines.first()->boundingMapRect();
    const MapRect fitted = fits.first().rect;
    QVERIFY(!fits.first().animated);
    QVERIFY(qAbs(fitted.center().x - bounds.center().x) < 1e-3);
    QVERIFY(qAbs(fitted.center().y - bounds.center().y) < 1e-3);
    QVERIFY(qAbs(fitted.size.width - bounds.size.width * 1.2) < 1e-3);
    QVERIFY(qAbs(fitted.size.height - bounds.size.height * 1.2) < 1e-3);
}

// Every showing replaces the poller, so a second showing still polls once per 10 s; a screen
// that is gone polls no more.
void TestSosTracking::oneScreenOnePoller()
{
    Rig rig;
    QVERIFY(rig.ready());
    rig.api.replyForCmd(kDynamic, FakeReply::json(position("31.2200", "121.4400")));
    SOSVehicleDetailViewController *screen = rig.open(31);
    QVERIFY(screen);
    QVERIFY(rig.polled(1));
    rig.clock->advance(10000);
    QVERIFY(rig.polled(2));

    // A screen above it and back: the showing polls at once and then every 10 s, once.
    NavigationController *stack = screen->navigationController();
    stack->pushViewController(ScreenRegistry::create(QStringLiteral("CoveringScreen")), false);
    rig.clock->advance(10000);
    QVERIFY(rig.polled(3)); // covered, it still polls
    stack->popViewController(false);
    QVERIFY(rig.polled(4));
    rig.clock->advance(10000);
    QVERIFY(rig.polled(5));
    QTest::qWait(100);
    QCOMPARE(rig.polls(), 5);

    QPointer<SOSVehicleDetailViewController> gone(screen);
    rig.app->window()->dismissTopViewController(false);
    VelmorTest::flushDeletes();
    QVERIFY(!gone);
    rig.clock->advance(30000);
    QTest::qWait(100);
    QCOMPARE(rig.polls(), 5);
}

// The poller's starts: the type as a number, the text's leading integer, none for an empty text;
// the plain start sends type 0. Each poll goes out at once.
void TestSosTracking::startsOfThePoller()
{
    Rig rig;
    QVERIFY(rig.ready());
    rig.api.replyForCmd(kDynamic, FakeReply::json(QJsonObject{{"cmd", kDynamic}, {"result", 3}}));
    const QList<std::pair<QString, int>> texts{{"", -1}, {"2", 2}, {" 12号车", 12}, {"车", 0}};
    int polls = 0;
    for (const auto &[text, type] : texts) {
        TaxiGpsClient client;
        bool called = false;
        client.startQueryWithVehicleIdFinishBlock(text, [&called] { called = true; });
        if (type < 0) {
            QVERIFY(!client.isPolling());
            QVERIFY(!client.block());
            continue;
        }
        QVERIFY(client.block());
        QVERIFY(rig.polled(++polls));
        QCOMPARE(rig.api.requestsForCmd(kDynamic).last().params().value("resuceType").toInt(), type);
        QVERIFY(!called);
    }
    TaxiGpsClient plain;
    plain.startQuery();
    QVERIFY(rig.polled(++polls));
    QCOMPARE(rig.api.requestsForCmd(kDynamic).last().params().value("resuceType").toInt(), 0);
    plain.startQueryWithVehicleId(2);
    QVERIFY(rig.polled(++polls));
    QCOMPARE(rig.api.requestsForCmd(kDynamic).last().params().value("resuceType").toInt(), 2);
    QTest::qWait(100);
    QCOMPARE(rig.polls(), polls);
}

VELMOR_TEST_MAIN(TestSosTracking)
#include "tst_sos_tracking.moc"
