/*
 * Checks the rescue map screen in its four opening modes: which pins it sets, which region it asks
 * for, and how callouts, dialling, navigation and the locate button behave. A Stage creates the
 * screen from the registry with its mode and data, shows it, and takes hold of the fake map it
 * made. Tests then tap or move the user through that fake and read back annotations, camera calls,
 * toasts and hand-offs. The user's location lives in a feed shared by the whole process, so a
 * Stage clears it at both ends.
 */
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeKits.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeNavigation.h"
#include "ImageView.h"
#include "Label.h"
#include "MapUserLocationFeed.h"
#include "ModelMapper.h"
#include "NavigationBar.h"
#include "SOSAnnotation.h"
#include "SOSCallOutAnnotaionView.h"
#include "SOSMapViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Latitude comes first. The adviser replies below repeat these two values as text, so a change
// here has to be made there too.
const MapCoordinate kStore(39.95, 116.35);

// The latitude rises by 0.01 with the number, so pins can be told apart by place as well as by
// name: org(1) lies at 39.91 and org(5) at 39.95. The phone key is written even when the phone is
// empty.
SOSOrgDetail org(int n, const QString &address = u"北路1号"_s, const QString &phone = u"010-5555"_s)
{
    return ModelMapper::fromJson<SOSOrgDetail>(
        QJsonObject{{"orgName", u"救援%1"_s.arg(n)}, {"orgAddress", address}, {"phone", phone},
                    {"latitude", QString::number(39.9 + n / 100.0)}, {"longitude", "116.4"}});
}

// A flat object, unlike adviserReply(), which nests its fields under "detail" and names the phone
// "contactPersonPhone".
QJsonObject store()
{
    return {{"latitude", QString::number(kStore.latitude)}, {"longitude", QString::number(kStore.longitude)},
            {"deptName", "城北4S店"}, {"address", "城北路8号"}, {"rescuePhone", "010-6666"}};
}

// The store introduction's reply as the dealer storefront holds it.
QJsonObject adviserReply(const QString &lat, const QString &lon)
{
    return {{"result", 0},
            {"detail", QJsonObject{{"deptName", "城北4S店"}, {"contactPerson", "张顾问"},
                                   {"contactPersonPhone", "13800138000"}, {"latitude", lat}, {"longitude", lon},
                                   {"address", "城北路8号"}}}};
}

struct Stage : VelmorTest::ScreenStage
{
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    FakeHandoff handoff;
    FakePositionSource position;
    RecordingNavigation navigation;
    QPointer<SOSMapViewController> screen;
    FakeMapView *map = nullptr;

    // A fix simulated in an earlier test would otherwise still be there, and the cases that expect
    // no user location would fail.
    Stage() { MapUserLocationFeed::instance().clear(); }
    ~Stage() { MapUserLocationFeed::instance().clear(); }

    // Mode and data go in as creation parameters, before the screen is shown. False means that the
    // screen was not created, could not be shown or made no map.
    bool open(int type, const QVariant &data, const QVariant &fourData = {})
    {
        screen = qobject_cast<SOSMapViewController *>(ScreenRegistry::create(
            u"SOSMapViewController"_s, {{u"type"_s, type}, {u"data"_s, data}, {u"fourData"_s, fourData}}));
        if (!screen || !show(screen))
            return false;
        // The screen builds its own map, so the latest one from the installation is taken, and
        // only after showing.
        map = maps->last();
        return map != nullptr;
    }
    // Pins and callouts are both annotations on the same map and are told apart by type; an open
    // callout does not add to the pins.
    QList<SOSAnnotation *> pins() const { return map->annotationsOfType<SOSAnnotation>(); }
    QList<SOSCallOutAnnotation *> callouts() const { return map->annotationsOfType<SOSCallOutAnnotation>(); }
    SOSCallOutAnnotaionView *calloutView() const
    {
        const auto open = callouts();
        // Null unless exactly one callout is open, so a non-null result also proves that no second
        // one was left behind.
        return open.size() == 1 ? qobject_cast<SOSCallOutAnnotaionView *>(map->viewForAnnotation(open.first())) : nullptr;
    }
};

void expectRegion(const MapRegion &actual, MapCoordinate centre, double meters)
{
    // The expected span is worked out from metres by the same conversion the map type offers, so
    // the tests need no degree values of their own.
    const MapRegion expected = MapRegion::withDistance(centre, meters, meters);
    // A failed check returns from this helper alone; the calling test runs on, although Qt Test
    // has already recorded the failure.
    QVERIFY(actual.isValid());
    QCOMPARE(actual.center, expected.center);
    // Spans are computed fractions of a degree, so they are compared within a tolerance and not
    // for exact equality.
    QVERIFY(qAbs(actual.span.latitudeDelta - expected.span.latitudeDelta) < 1e-9);
    QVERIFY(qAbs(actual.span.longitudeDelta - expected.span.longitudeDelta) < 1e-9);
}

} // namespace

class TestRescueMap : public QObject
{
    Q_OBJECT
private slots:
    void allOrganisations_data();
    void allOrganisations();
    void openedOnOnePin_data();
    void openedOnOnePin();
    void selectionKeepsOneCallout();
    void calloutLayoutAndDialling();
    void storeNavigation();
    void locateButton();
};

void TestRescueMap::allOrganisations_data()
{
    QTest::addColumn<bool>("withStore");
    QTest::newRow("with store: 100 km on the store") << true;
    QTest::newRow("without store: 1000 m on the first") << false;
}

// Mode 4097: a pin per organisation (and the store), none selected, the region by the store.
void TestRescueMap::allOrganisations()
{
    QFETCH(bool, withStore);
    Stage stage;
    const QList<SOSOrgDetail> orgs{org(1), org(2), org(3)};
    QVERIFY(stage.open(SOSMapViewController::kOrgListType, QVariant::fromValue(orgs),
                       withStore ? store() : QJsonObject()));
    QCOMPARE(stage.screen->title(), u"救援点"_s);
    // The store gets a pin on the map but no place in annotationArray(), which stays at the three
    // organisations in both cases.
    QCOMPARE(stage.pins().size(), withStore ? 4 : 3);
    QCOMPARE(stage.screen->annotationArray().size(), 3);
    QVERIFY(stage.map->selectedAnnotations().isEmpty());
    QVERIFY(stage.callouts().isEmpty());
    // With a store the view is centred on it and 100 km wide. Without one it centres on the first
    // organisation, org(1), at 39.9 + 1/100 = 39.91.
    if (withStore)
        expectRegion(stage.map->lastRequestedRegion(), kStore, 100000);
    else
        expectRegion(stage.map->lastRequestedRegion(), MapCoordinate(39.91, 116.4), 1000);
}

void TestRescueMap::openedOnOnePin_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QVariant>("fourData");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<MapCoordinate>("centre");
    // The modes are written as plain numbers here, which pins down their values as well as their
    // behaviour.
    QTest::newRow("4096 store") << 4096 << QVariant(store()) << QVariant() << u"救援点"_s << u"城北4S店"_s
                                << u"地址: 城北路8号"_s << u"010-6666"_s << kStore;
    // org(5) shares the store's latitude of 39.95 but lies at longitude 116.4, so the centre still
    // shows which of the two was used.
    QTest::newRow("4098 organisation") << 4098 << QVariant::fromValue(org(5)) << QVariant() << u"救援点"_s
                                       << u"救援5"_s << u"地址: 北路1号"_s << u"010-5555"_s << MapCoordinate(39.95, 116.4);
    // This mode reads its store from fourData and leaves data empty. Its second line shows the
    // contact person where the others show the address.
    QTest::newRow("4099 adviser") << 4099 << QVariant() << QVariant(adviserReply("39.95", "116.35")) << u"4S店介绍"_s
                                  << u"城北4S店"_s << u"联系人: 张顾问"_s << u"13800138000"_s << kStore;
}

// Modes 4096, 4098 and 4099 open with the pin selected, its callout shown and 1000 m around it.
void TestRescueMap::openedOnOnePin()
{
    QFETCH(int, type);
    QFETCH(QVariant, data);
    QFETCH(QVariant, fourData);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, secondLine);
    QFETCH(QString, phone);
    QFETCH(MapCoordinate, centre);
    Stage stage;
    QVERIFY(stage.open(type, data, fourData));
    QCOMPARE(stage.screen->title(), title);
    QCOMPARE(stage.pins().size(), 1);
    // Nothing is tapped in this test: the screen has to select the pin itself while opening.
    QCOMPARE(stage.map->selectedAnnotations(), QList<MapAnnotation *>{stage.pins().first()});
    expectRegion(stage.map->lastRequestedRegion(), centre, 1000);
    SOSCallOutAnnotaionView *callout = stage.calloutView();
    QVERIFY(callout);
    QCOMPARE(callout->deptName()->text(), name);
    QCOMPARE(callout->address()->text(), secondLine);
    QCOMPARE(callout->phone()->plainText(), u"电话:"_s + phone);
    QCOMPARE(callout->phone()->links().size(), 1);
    // The link carries the bare number behind the scheme, without the "电话:" label that the visible
    // text has.
    QCOMPARE(callout->phone()->links().first().href, u"telprompt://"_s + phone);
    QVERIFY(!callout->isFrom4sView()); // cleared once used
}

// Tapping a pin twice leaves one callout; another pin takes it over; the empty map closes it.
void TestRescueMap::selectionKeepsOneCallout()
{
    Stage stage;
    QVERIFY(stage.open(SOSMapViewController::kOrgListType, QVariant::fromValue(QList<SOSOrgDetail>{org(1), org(2)})));
    // The array keeps the order of the organisations passed in, so index 0 is 救援1 and index 1 is
    // 救援2.
    const QList<SOSAnnotation *> pins = stage.screen->annotationArray();
    QVERIFY(stage.map->simulateTapAnnotation(pins.at(0)));
    QVERIFY(stage.map->simulateTapAnnotation(pins.at(0)));
    QCOMPARE(stage.callouts().size(), 1);
    QCOMPARE(stage.callouts().first()->deptName(), u"救援1"_s);

    QVERIFY(stage.map->simulateTapAnnotation(pins.at(1)));
    QCOMPARE(stage.callouts().size(), 1);
    QCOMPARE(stage.callouts().first()->deptName(), u"救援2"_s);
    // The pin holds a reference to its open callout. It has to move along with the callout, or the
    // old pin would still point at one that is gone.
    QCOMPARE(pins.at(1)->calloutAnnotation(), stage.callouts().first());
    QVERIFY(!pins.at(0)->calloutAnnotation());

    // A tap on the card stays on the card.
    SOSCallOutAnnotaionView *card = stage.calloutView();
    QVERIFY(card);
    // Clicks the card's background 5 pixels in from the top and right edges. If the card let this
    // through to the map, it could count as a tap on empty ground and close the callout.
    QTest::mouseClick(card->bgView(), Qt::LeftButton, {}, QPoint(card->width() - 5, 5));
    QCOMPARE(stage.callouts().size(), 1);

    stage.map->simulateTapEmptyMap();
    QVERIFY(stage.callouts().isEmpty());
    QVERIFY(!pins.at(1)->calloutAnnotation());
}

// A long address grows the card to 80 + its wrapped height at 244; an empty phone shows no link;
// a number link is dialled through "telprompt://" without "电话：".
void TestRescueMap::calloutLayoutAndDialling()
{
    Stage stage;
    const QString longAddress = QString(60, QChar(u'路'));
    QVERIFY(stage.open(SOSMapViewController::kOrgType, QVariant::fromValue(org(1, longAddress, QString()))));
    SOSCallOutAnnotaionView *callout = stage.calloutView();
    QVERIFY(callout);
    QCOMPARE(callout->address()->width(), 244);
    QVERIFY(callout->address()->height() > 30);
    // The card grows with the address: a wrapped address 48 high gives a card of 80 + 48 = 128.
    QCOMPARE(callout->height(), 80 + callout->address()->height());
    QCOMPARE(callout->bgView()->geometry(), QRect(0, 0, 264, callout->height()));
    // bottom() is the last row inside the address, so + 1 puts the phone directly beneath it with
    // no gap, however far the address wraps.
    QCOMPARE(callout->phone()->y(), callout->address()->geometry().bottom() + 1);
    // The label stays in place without a number; just the link is left out.
    QCOMPARE(callout->phone()->plainText(), u"电话:"_s);
    QVERIFY(callout->phone()->links().isEmpty());

    // False means the card has dealt with the link itself by dialling. The link text here has the
    // full-width colon, while the label on the card uses the plain one.
    QVERIFY(!callout->richTextLabelShouldFollowLink(callout->phone(), {u"telprompt://010-5555"_s, u"电话：010-5555"_s, 0, 0}));
    // Once "电话：" is taken off nothing remains to dial, so the link is left to the label and no
    // second address is opened.
    QVERIFY(callout->richTextLabelShouldFollowLink(callout->phone(), {u"x"_s, u"电话："_s, 0, 0}));
    QCOMPARE(stage.handoff.openedUrls(), QStringList{u"telprompt://010-5555"_s});
}

// "车位导航": a store at (0, 0) toasts; otherwise the phone and the store go converted to WGS-84.
void TestRescueMap::storeNavigation()
{
    {
        // Has its own scope so that this stage and its fakes are gone before the next stage
        // installs others.
        Stage stage;
        QVERIFY(stage.open(SOSMapViewController::kAdviserType, {}, adviserReply("0", "0")));
        stage.screen->naviTo4s();
        // This stage has no user fix either, yet the toast is about the store: the store's
        // position is checked before the user's.
        QCOMPARE(stage.toasts(), QStringList{u"当前车辆暂无位置信息！"_s});
        QVERIFY(stage.navigation.handOffs.isEmpty());
    }
    Stage stage;
    QVERIFY(stage.open(SOSMapViewController::kAdviserType, {}, adviserReply("39.95", "116.35")));
    // No fix of the user yet: nothing to start from, and the toast says so.
    stage.screen->naviTo4s();
    QCOMPARE(stage.toasts(), QStringList{u"位置信息无效，请稍后再试。"_s});
    QVERIFY(stage.navigation.handOffs.isEmpty());
    // Clears the earlier toast, so the empty list at the end shows that the successful hand-off
    // raised none.
    stage.clock.advance(5000); // the toast goes
    FakeMapView::simulateUserLocation(MapCoordinate(39.90, 116.40));
    QVERIFY(stage.map->userLocation() && stage.map->userLocation()->hasFix());
    // Takes the position as the map reports it, since that is what the screen sees, and not the
    // literal passed to the simulation.
    const MapCoordinate user = stage.map->userLocation()->location();
    stage.screen->naviTo4s();
    QCOMPARE(stage.navigation.handOffs.size(), 1);
    const RecordingNavigation::HandOff &handOff = stage.navigation.handOffs.first();
    QCOMPARE(handOff.nameFrom, u"我的位置"_s);
    // The destination is named by the store's address, not by its department name.
    QCOMPARE(handOff.nameTo, u"城北路8号"_s);
    // Map positions are in GCJ-02, the shifted system used by maps in China. Both ends must be
    // converted, or start and destination would be off from the real places.
    QCOMPARE(handOff.from, CoordinateConverter::gcj02ToWgs84(user));
    QCOMPARE(handOff.to, CoordinateConverter::gcj02ToWgs84(kStore));
    QVERIFY(stage.toasts().isEmpty());
}

// Without a fix the locate button toasts and the map stays; with one it centres on the phone.
void TestRescueMap::locateButton()
{
    Stage stage;
    QVERIFY(stage.open(SOSMapViewController::kOrgType, QVariant::fromValue(org(1))));
    const QWidget *view = stage.screen->view();
    // Measured from the bottom right corner: in a view of 320 by 568 the button sits at (260,
    // 389), with 20 free to its right and 139 below it.
    QCOMPARE(stage.screen->locationButton()->geometry(), QRect(view->width() - 60, view->height() - 179, 40, 40));
    // Opening on a pin has already moved the map, so the records are emptied to leave just what
    // the button causes.
    stage.map->clearRecords();
    stage.screen->locationButton()->click();
    QCOMPARE(stage.toasts(), QStringList{u"位置信息无效，请稍后再试。"_s});
    QVERIFY(stage.map->cameraCalls.isEmpty());

    FakeMapView::simulateUserLocation(MapCoordinate(39.90, 116.40));
    stage.screen->locationButton()->click();
    // Exactly one camera move is expected: the tap without a fix must not be made good later, when
    // the location arrives.
    QCOMPARE(stage.map->cameraCalls.size(), 1);
    QCOMPARE(stage.map->cameraCalls.first().center, stage.map->userLocation()->location());
    QVERIFY(stage.map->cameraCalls.first().animated);
}

VELMOR_TEST_MAIN(TestRescueMap)
#include "tst_rescue_map.moc"
