// Screens of the demo against its started sandbox (as scripts/run starts it), opened the way the
// app opens them: the parking place picker names the place under the map from the sandbox's place
// service and confirms a place chosen by dragging the map; the special services, rescue
// organisation and rescue phone lists show the sandbox's sample rows; the screens that read the
// condition table, the hotspot, the insurer and repair lists and the maintenance guide show their
// samples, the table's names legible on its rows.
#include "ApiAddress.h"
#include "AppSettings.h"
#include "ConditionDetailViewController.h"
#include "CorpListViewController.h"
#include "CurrentWIFIStateViewController.h"
#include "MaintainGuideViewController.h"
#include "Button.h"
#include "KZFooterView.h"
#include "Label.h"
#include "MapUserLocationFeed.h"
#include "MapView.h"
#include "ParkingMapViewController.h"
#include "SOSOrgListViewController.h"
#include "SOSPhoneViewController.h"
#include "SandboxRun.h"
#include "ScreenStage.h"
#include "SpecialServiceViewController.h"
#include "TestMain.h"

using namespace Qt::StringLiterals;

namespace {

const bool rootRegistered = [] {
    ScreenRegistry::registerScreen(u"DemoScreensRoot"_s, [](const QVariantMap &) { return new BaseViewController; });
    return true;
}();

// A signed-in screen stage whose API is the sandbox (the stage's own server stays unused).
struct SandboxStage : VelmorTest::ScreenStage
{
    SandboxStage()
    {
        for (const char *key : {"api/scheme", "api/host", "api/port"})
            AppSettings::instance().setOverride(QLatin1String(key), QVariant());
        MapUserLocationFeed::instance().clear();
        QVERIFY(show(ScreenRegistry::create(u"DemoScreensRoot"_s)));
    }
    ~SandboxStage() { MapUserLocationFeed::instance().clear(); }
    // Waits (the fake clock moving along) until `done` holds.
    bool settle(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(
            [&] {
                clock.advance(10);
                return done();
            },
            20000);
    }
};

} // namespace

class TestDemoScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parkingPickerConfirmsADraggedPlace();
    void listsShowSampleRows();
    void readingScreensShowTheirSamples();

private:
    SandboxRun m_sandbox;
};

void TestDemoScreens::initTestCase()
{
    QString why;
    QVERIFY2(m_sandbox.start(&why), qPrintable(why));
    AppSettings::instance().configure(m_sandbox.configFile(), AppSettings::instance().dataRoot());
    QVERIFY2(AppSettings::instance().configurationProblem().isEmpty(), qPrintable(AppSettings::instance().configurationProblem()));
}

// Opened as the parking timer opens it (no start coordinate) with location services on, the map
// following the demo's fixed position: the bubble names the place there; a drag of the map
// ~840 m north names the palace museum, and "选取位置" hands that name and the new centre back.
void TestDemoScreens::parkingPickerConfirmsADraggedPlace()
{
    SandboxStage stage;
    QVERIFY(AppSettings::instance().flag(u"location/servicesEnabled"_s, true));
    const MapCoordinate demo(AppSettings::instance().real(u"location/latitude"_s),
                             AppSettings::instance().real(u"location/longitude"_s));
    MapUserLocationFeed::instance().reportFix(demo);

    auto *picker = new ParkingMapViewController;
    int calls = 0;
    QString pickedName;
    MapCoordinate picked;
    picker->setPositionSelectedBlock([&](const QString &name, double latitude, double longitude) {
        ++calls;
        pickedName = name;
        picked = MapCoordinate(latitude, longitude);
    });
    stage.nav->pushViewController(picker, false);
    QVERIFY(stage.settle([&] { return picker->positonName().has_value(); }));
    QCOMPARE(*picker->positonName(), u"天安门, 东长安街, 东城区, 北京市, 100006, 中国"_s);
    QCOMPARE(picker->titleLb()->text(), *picker->positonName());
    const MapCoordinate start = picker->mapView()->centerCoordinate();

    // Two drags, each pulling the map down by half the distance from the centre to the museum.
    MapView *map = picker->mapView();
    const MapCoordinate museumWgs(39.9163, 116.3971);
    const QPointF museumAt = map->convertCoordinateToPoint(
        MapCoordinate(start.latitude + (museumWgs.latitude - demo.latitude), start.longitude + (museumWgs.longitude - demo.longitude)));
    const QPointF centre(map->width() / 2.0, map->height() / 2.0);
    const QPointF half = (centre - museumAt) / 2;
    QVERIFY(half.y() > 20 && half.y() < map->height() / 2.0 - 20);
    for (int stroke = 0; stroke < 2; ++stroke) {
        const QPoint from = (centre - half / 2).toPoint();
        const QPoint to = (centre + half / 2).toPoint();
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        QTest::mouseMove(map, (from + to) / 2);
        QTest::mouseMove(map, to);
        QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    }
    const QString museum = u"故宫博物院, 景山前街, 东城区, 北京市, 100009, 中国"_s;
    QVERIFY(stage.settle([&] { return picker->positonName() == museum; }));
    QCOMPARE(picker->titleLb()->text(), museum);
    QVERIFY(picker->confirmButton()->isEnabled());
    const MapCoordinate moved = map->centerCoordinate();
    QVERIFY2(std::abs(moved.latitude - start.latitude - 0.0076) < 0.0004, qPrintable(QString::number(moved.latitude - start.latitude)));
    QVERIFY(std::abs(moved.longitude - start.longitude) < 0.0004);

    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    QCOMPARE(calls, 1);
    QCOMPARE(pickedName, museum);
    QCOMPARE(picked.latitude, moved.latitude);
    QCOMPARE(picked.longitude, moved.longitude);
    QVERIFY(stage.settle([&] { return stage.nav->viewControllers().size() == 1; }));
}

// The lists as the home menu, the rescue push and the screen registry open them: each shows the
// sandbox's sample rows near the demo position, not its failure text.
void TestDemoScreens::listsShowSampleRows()
{
    {
        SandboxStage stage;
        auto *page = qobject_cast<SpecialServiceViewController *>(ScreenRegistry::create(u"SpecialServiceViewController"_s));
        QVERIFY(page);
        stage.nav->pushViewController(page, false);
        SpecialListViewController *list = page->listViewController();
        QVERIFY(stage.settle([&] { return !list->mData().isEmpty() || stage.toasts().contains(SpecialListViewController::failedText()); }));
        QCOMPARE(list->mData().size(), 5);
        QCOMPARE(list->mData().first().merchantName, u"王府井精洗汽车美容店"_s);
        QVERIFY(stage.settle([&] { return list->catagoryDict().size() == 5; }));
        QCOMPARE(list->catagoryDict().value(list->mData().first().serviceList.value(0)), u"洗车美容"_s);
        QVERIFY(!stage.toasts().contains(SpecialListViewController::failedText()));
    }
    {
        SandboxStage stage;
        auto *orgs = stage.push<SOSOrgListViewController>(u"SOSOrgListViewController"_s);
        QVERIFY(orgs);
        QVERIFY(stage.settle([&] { return !orgs->mData().isEmpty() || orgs->footerView()->statusLabel()->text().contains(u"失败"_s); }));
        QCOMPARE(orgs->mData().size(), 5);
        QCOMPARE(orgs->mData().first().orgName, u"长安街道路救援中心"_s);
        QCOMPARE(orgs->footerView()->statusLabel()->text(), u"已加载全部内容"_s);
    }
    {
        SandboxStage stage;
        auto *phones = stage.push<SOSPhoneViewController>(u"SOSPhoneViewController"_s, {{u"type"_s, u"1"_s}, {u"title"_s, u"道路救援"_s}});
        QVERIFY(phones);
        QVERIFY(stage.settle([&] { return !phones->mData().isEmpty() || phones->footerView()->statusLabel()->text().contains(u"失败"_s); }));
        QCOMPARE(phones->mData().size(), 5);
        QCOMPARE(phones->mData().last().phone, u"555-0105"_s);
    }
}

// The share of a label's pixels lighter and darker than mid-grey: text drawn in a colour close to
// its background leaves one of them near zero.
static std::pair<double, double> lightAndDark(QWidget *label)
{
    const QImage image = label->window()->grab(QRect(label->mapTo(label->window(), QPoint(0, 0)), label->size())).toImage();
    qsizetype light = 0;
    qsizetype dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            light += grey > 170;
            dark += grey < 85;
        }
    }
    const double all = std::max<qsizetype>(1, qsizetype(image.width()) * image.height());
    return {light / all, dark / all};
}

void TestDemoScreens::readingScreensShowTheirSamples()
{
    {
        // "详细参数": the twelve readings, each name readable on its row.
        SandboxStage stage;
        auto *table = stage.push<ConditionDetailViewController>(u"ConditionDetailViewController"_s, {{u"vehicleId"_s, u"880013"_s}});
        QVERIFY(table);
        QVERIFY(stage.settle([&] { return !table->detailArr().isEmpty(); }));
        QCOMPARE(table->detailArr().size(), 12);
        QCOMPARE(table->heardArr(), (QStringList{u"参数"_s, u"当前值"_s}));
        auto *cell = qobject_cast<ConditionDetailCell *>(table->tableView()->cellForRowAtIndexPath(IndexPath(0, 1)));
        QVERIFY(cell);
        QCOMPARE(cell->dataItem()->text(), u"冷却液温度"_s);
        QCOMPARE(cell->currentValue()->text(), u"89 ℃"_s);
        const auto [light, dark] = lightAndDark(cell->dataItem());
        QVERIFY2(light > 0.02 && dark > 0.5, qPrintable(u"light %1, dark %2"_s.arg(light).arg(dark)));
    }
    {
        SandboxStage stage;
        auto *wifi = stage.push<CurrentWIFIStateViewController>(u"CurrentWIFIStateViewController"_s,
                                                                {{u"vehicleID"_s, u"880013"_s}, {u"supportWifi"_s, true}});
        QVERIFY(wifi);
        QVERIFY(stage.settle([&] { return wifi->WifiInfo().has_value(); }));
        QCOMPARE(wifi->wifiName(), u"Velmor-沪A12345"_s);
        QCOMPARE(wifi->wifiOutFlow(), u"356.8M"_s);
    }
    for (const QString &name : {u"OnlineInsureViewController"_s, u"CarRepairViewController"_s}) {
        SandboxStage stage;
        auto *list = stage.push<CorpListViewController>(name);
        QVERIFY(list);
        QVERIFY2(stage.settle([&] { return !list->mData().isEmpty(); }), qPrintable(name));
        QCOMPARE(list->mData().size(), 3);
        QVERIFY(list->mData().first().url.startsWith(ApiAddress::webBase().adjusted(QUrl::RemovePath).toString()));
    }
    {
        SandboxStage stage;
        auto *guide = stage.push<MaintainGuideViewController>(u"MaintainGuideViewController"_s);
        QVERIFY(guide);
        QVERIFY(stage.settle([&] { return !guide->sections().isEmpty(); }));
        QCOMPARE(guide->sections().size(), 4);
    }
}

VELMOR_TEST_MAIN(TestDemoScreens)
#include "tst_demo_screens.moc"
