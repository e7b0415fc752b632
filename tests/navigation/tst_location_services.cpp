/*
 * Tests location permission handling and the way a position fix becomes a city name, using fakes
 * in place of the platform services. A test creates its fakes first and the manager or geocoder
 * under test after them, so the tested object finds them in place and is destroyed before them.
 * The fakes are driven by setting a status or sending a position, and they record what was asked
 * of them. Lookups answer later, so an expected result is awaited, while silence is checked after
 * a short wait. The tests share one window, so a test that raises an alert has to dismiss it
 * before it ends.
 */
#include "AlertView.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "CoordinateReverseGeocoder.h"
#include "FakeKits.h"
#include "FakeLocation.h"
#include "KVDLocationManager.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "Utility.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Keeps the three arguments of one block call together, so a test can check which geocoder
// reported as well as what it reported.
struct Lookup
{
    CoordinateReverseGeocoder *geocoder;
    QString city;
    GeoCoordinate location;
};

// The administrative area is filled with a value no test expects, so a city name taken from that
// field would fail the comparison.
Placemark placemark(const QString &locality, const QString &subLocality)
{
    Placemark p;
    p.locality = locality;
    p.subLocality = subLocality;
    p.administrativeArea = u"河北省"_s; // never the city
    return p;
}

} // namespace

class TestLocationServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The denied message contains the display name, so the full text compared in
        // `deniedAlertOncePerRun` depends on this override.
        AppSettings::instance().setOverride(u"app/displayName"_s, u"车友行"_s);
        m_window.resize(320, 568);
        m_window.makeKeyAndVisible();
    }

    void authorization_data();
    void authorization();
    void deniedAlertOncePerRun();
    void deniedAlertButtons_data();
    void deniedAlertButtons();
    void utilityAsksThenTips();

    void geocoderAsksForAuthorisation();
    void fixesNearZeroAreIgnored();
    void cityName_data();
    void cityName();
    void failedLookupsCallNothing_data();
    void failedLookupsCallNothing();
    void startWhileRunningCancelsFirst();
    void cancelCallsNothing();

private:
    // Null when no alert is showing; the tests rely on that to check for absence.
    AlertView *alert() { return VelmorTest::visibleAlert(&m_window); }
    void dismissAlerts()
    {
        // Button 0 is 算了, which does not open the settings page. The loop ends only once a click
        // has taken the alert off the window.
        while (AlertView *a = alert())
            a->clickButtonAtIndex(0);
        VelmorTest::flushDeletes();
    }

    AppWindow m_window;
};

// The status numbers are cast straight to `PositionSource::Authorization`, so they have to follow
// that enum's values.
void TestLocationServices::authorization_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("canUse");
    QTest::addColumn<QStringList>("requests");
    // The lists are compared in order: "whenInUse" has to be asked before "always".
    const QStringList both{u"whenInUse"_s, u"always"_s};
    QTest::newRow("not determined") << 0 << false << both;
    QTest::newRow("restricted") << 1 << false << both;
    QTest::newRow("denied") << 2 << false << QStringList();
    QTest::newRow("always") << 3 << true << QStringList();
    QTest::newRow("when in use") << 4 << true << QStringList();
}

void TestLocationServices::authorization()
{
    QFETCH(int, status);
    QFETCH(bool, canUse);
    QFETCH(QStringList, requests);
    FakePositionSource source;
    source.status = PositionSource::Authorization(status);
    KVDLocationManager manager;
    QCOMPARE(manager.locationCanUse(), canUse);
    // Statuses 0 and 1 lead to both requests. From 2 on the recorded list has to stay empty.
    manager.locationRequestAuthorization();
    QCOMPARE(source.authorizationRequests, requests);
    // Only a refusal shows the alert; a restriction does not.
    manager.tryShowTipMessageWhileAuthorizationStatusDenied();
    QCOMPARE(alert() != nullptr, status == 2);
    // The count belongs to the manager: the rows after "denied" read 0 again from a new one.
    QCOMPARE(manager.showTipCount(), status == 2 ? 1 : 0);
    dismissAlerts();
}

// Covers the two ways to show the alert: the `try` call, limited by the manager's count, and the
// direct call, which ignores it.
void TestLocationServices::deniedAlertOncePerRun()
{
    FakePositionSource source;
    source.status = PositionSource::Denied;
    KVDLocationManager manager;
    // The limit is on without being set.
    QVERIFY(manager.showTipOnlyOnce());
    manager.tryShowTipMessageWhileAuthorizationStatusDenied();
    AlertView *shown = alert();
    QVERIFY(shown);
    QCOMPARE(shown->title(), u"提示"_s);
    QCOMPARE(shown->message(), u"定位功能未打开，请在设置-隐私-定位服务中打开车友行的定位"_s);
    QCOMPARE(shown->buttonTitleAtIndex(0), u"算了"_s);
    QCOMPARE(shown->buttonTitleAtIndex(1), u"好的"_s);
    dismissAlerts();

    // The first call raised the count to 1, so this one shows nothing and leaves the count there.
    // Dismissing the alert does not reset it.
    manager.tryShowTipMessageWhileAuthorizationStatusDenied();
    QVERIFY(!alert());
    QCOMPARE(manager.showTipCount(), 1);

    // The direct call shows it every time and does not count.
    manager.showTipMessageWhileAuthorizationStatusDenied();
    QVERIFY(alert());
    QCOMPARE(manager.showTipCount(), 1);
    dismissAlerts();
}

// `opened` is how often the settings page was opened. In the second row 好的 is pressed but the page
// is unavailable, so it stays 0.
void TestLocationServices::deniedAlertButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("settingsAvailable");
    QTest::addColumn<int>("opened");
    QTest::newRow("好的") << 1 << true << 1;
    QTest::newRow("好的, no settings page") << 1 << false << 0;
    QTest::newRow("算了") << 0 << true << 0;
}

void TestLocationServices::deniedAlertButtons()
{
    QFETCH(int, button);
    QFETCH(bool, settingsAvailable);
    QFETCH(int, opened);
    FakePositionSource source;
    source.status = PositionSource::Denied;
    FakeHandoff handoff;
    handoff.settingsAvailable = settingsAvailable;
    KVDLocationManager manager;
    manager.showTipMessageWhileAuthorizationStatusDenied();
    QVERIFY(alert());
    // The click acts at once, so the result is read without waiting.
    alert()->clickButtonAtIndex(button);
    QCOMPARE(handoff.settingsOpened, opened);
    dismissAlerts();
}

// The shared manager keeps its count after this test ends, so another test in the same run could
// not expect a first tip from `Utility`.
void TestLocationServices::utilityAsksThenTips()
{
    // The shared manager: asks while undetermined, then tips once per run on a refusal.
    FakePositionSource source;
    source.status = PositionSource::NotDetermined;
    Utility::locationRequestAuthorization();
    QCOMPARE(source.authorizationRequests, QStringList({u"whenInUse"_s, u"always"_s}));
    QVERIFY(!alert());

    source.status = PositionSource::Denied;
    Utility::locationRequestAuthorization();
    QVERIFY(alert());
    dismissAlerts();
    Utility::locationRequestAuthorization();
    QVERIFY(!alert());
    // Still the two requests of the first call: a refused status is not asked about again.
    QCOMPARE(source.authorizationRequests.size(), 2);
}

// Creating the geocoder is enough to ask for permission, but position updates wait for `start()`.
void TestLocationServices::geocoderAsksForAuthorisation()
{
    FakePositionSource source;
    FakeReverseGeocoder geocoder;
    CoordinateReverseGeocoder watcher;
    QCOMPARE(source.authorizationRequests, QStringList({u"whenInUse"_s, u"always"_s}));
    QVERIFY(!watcher.isRun());
    QVERIFY(!source.updating);
}

void TestLocationServices::fixesNearZeroAreIgnored()
{
    FakePositionSource source;
    FakeReverseGeocoder geocoder;
    geocoder.places = {placemark(u"北京市海淀区"_s, u"中关村"_s)};
    CoordinateReverseGeocoder watcher;
    QList<Lookup> lookups;
    watcher.setBlock([&](CoordinateReverseGeocoder *g, const QString &city, const GeoCoordinate &at) { lookups << Lookup{g, city, at}; });
    watcher.start();
    QVERIFY(watcher.isRun());
    QVERIFY(source.updating);

    // Both values lie within 1 of zero, so the fix is dropped and updates go on. In the next fix
    // 1.2 is enough to pass, although 0.3 is small.
    source.sendPosition(0.4, -0.7);
    QVERIFY(geocoder.requests.isEmpty());
    QVERIFY(source.updating);

    source.sendPosition(1.2, 0.3);
    QCOMPARE(geocoder.requests, QList<GeoCoordinate>{GeoCoordinate(1.2, 0.3)});
    // A run has two phases: updates stop as soon as a fix is accepted, while `isRun()` stays true
    // until the lookup has answered.
    QVERIFY(!source.updating);
    QVERIFY(watcher.isRun());
    QTRY_COMPARE(lookups.size(), 1);
    QCOMPARE(lookups.first().geocoder, &watcher);
    QCOMPARE(lookups.first().city, u"北京市"_s);
    QCOMPARE(lookups.first().location, GeoCoordinate(1.2, 0.3));
    QVERIFY(!watcher.isRun());

    // Started again, it locates again.
    watcher.start();
    // The block survives the first run and need not be set again.
    source.sendPosition(31.2, 121.5);
    QTRY_COMPARE(lookups.size(), 2);
    QCOMPARE(lookups.last().location, GeoCoordinate(31.2, 121.5));
}

// Names of the four municipalities are cut after the city, others pass unchanged. The sub-locality
// is used only when the locality is empty.
void TestLocationServices::cityName_data()
{
    QTest::addColumn<QString>("locality");
    QTest::addColumn<QString>("subLocality");
    QTest::addColumn<QString>("city");
    QTest::newRow("Beijing district") << u"北京市海淀区"_s << u""_s << u"北京市"_s;
    QTest::newRow("Shanghai") << u"上海市"_s << u"浦东新区"_s << u"上海市"_s;
    QTest::newRow("Tianjin district") << u"天津市和平区"_s << u""_s << u"天津市"_s;
    QTest::newRow("Chongqing district") << u"重庆市渝中区"_s << u""_s << u"重庆市"_s;
    QTest::newRow("other city") << u"杭州市"_s << u"西湖区"_s << u"杭州市"_s;
    QTest::newRow("sub-locality") << u""_s << u"北京市朝阳区"_s << u"北京市"_s;
    QTest::newRow("sub-locality unchanged") << u""_s << u"昆山市"_s << u"昆山市"_s;
    QTest::newRow("neither") << u""_s << u""_s << u""_s;
    // Two spaces are not an empty locality, so 西湖区 is not tried and the city comes out empty.
    QTest::newRow("blank") << u"  "_s << u"西湖区"_s << u""_s;
}

void TestLocationServices::cityName()
{
    QFETCH(QString, locality);
    QFETCH(QString, subLocality);
    QFETCH(QString, city);
    FakePositionSource source;
    FakeReverseGeocoder geocoder;
    // Only the first placemark counts: 南京市 must not appear even when the first one yields no name.
    geocoder.places = {placemark(locality, subLocality), placemark(u"南京市"_s, u""_s)};
    CoordinateReverseGeocoder watcher;
    QStringList cities;
    watcher.setBlock([&](CoordinateReverseGeocoder *, const QString &name, const GeoCoordinate &) { cities << name; });
    watcher.start();
    source.sendPosition(30.3, 120.1);
    QTRY_COMPARE(cities.size(), 1);
    QCOMPARE(cities.first(), city);
    // A null `QString` equals an empty one, so the comparison above cannot tell them apart. The
    // block has to receive an empty string, not a null one.
    QVERIFY(!cities.first().isNull());
}

void TestLocationServices::failedLookupsCallNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("geocoding error") << u"error"_s;
    QTest::newRow("no placemark") << u"empty"_s;
    QTest::newRow("location failure") << u"location"_s;
}

// Whichever step fails, the run has to end and the updates stop without the block being called.
void TestLocationServices::failedLookupsCallNothing()
{
    QFETCH(QString, failure);
    FakePositionSource source;
    FakeReverseGeocoder geocoder;
    geocoder.places = {placemark(u"杭州市"_s, u""_s)};
    if (failure == "error"_L1) {
        geocoder.error = PlatformError::make(PlatformError::Network, u"网络错误"_s);
    } else if (failure == "empty"_L1) {
        geocoder.places.clear();
    }
    CoordinateReverseGeocoder watcher;
    int calls = 0;
    watcher.setBlock([&](CoordinateReverseGeocoder *, const QString &, const GeoCoordinate &) { ++calls; });
    watcher.start();
    if (failure == "location"_L1)
        source.sendFailure(PlatformError::make(PlatformError::Denied, u"未授权"_s));
    else
        source.sendPosition(30.3, 120.1);
    QTRY_VERIFY(!watcher.isRun());
    // Leaves time for a late call, since `isRun()` may turn false before one arrives.
    QTest::qWait(20);
    QCOMPARE(calls, 0);
    QVERIFY(!source.updating);
}

void TestLocationServices::startWhileRunningCancelsFirst()
{
    FakePositionSource source;
    FakeReverseGeocoder geocoder;
    geocoder.places = {placemark(u"杭州市"_s, u""_s)};
    CoordinateReverseGeocoder watcher;
    QStringList calls;
    watcher.setBlock([&](CoordinateReverseGeocoder *, const QString &city, const GeoCoordinate &) { calls << city; });
    watcher.start();
    source.sendPosition(30.3, 120.1);
    QCOMPARE(geocoder.requests.size(), 1);

    // A second start while geocoding: the lookup is cancelled (its answer, an error, calls
    // nothing) and a new one begins.
    geocoder.places = {placemark(u"苏州市"_s, u""_s)};
    watcher.start();
    // `start()` cancels the pending lookup itself, before it returns.
    QCOMPARE(geocoder.cancelled.size(), 1);
    QVERIFY(watcher.isRun());
    QVERIFY(source.updating);
    source.sendPosition(31.3, 120.6);
    QTRY_COMPARE(calls, QStringList{u"苏州市"_s});
    // The wait above stops at the first match, so a stray extra call would show only after this
    // delay.
    QTest::qWait(20);
    QCOMPARE(calls, QStringList{u"苏州市"_s});
}

// The counter and the fakes live outside the inner scope, so they can still be read after the
// geocoder is destroyed.
void TestLocationServices::cancelCallsNothing()
{
    FakePositionSource source;
    FakeReverseGeocoder geocoder;
    geocoder.places = {placemark(u"杭州市"_s, u""_s)};
    int calls = 0;
    {
        CoordinateReverseGeocoder watcher;
        watcher.setBlock([&](CoordinateReverseGeocoder *, const QString &, const GeoCoordinate &) { ++calls; });
        watcher.start();
        // No fix has arrived yet, so there is no lookup to cancel and the fake records none.
        watcher.cancel();
        QVERIFY(!source.updating);
        QVERIFY(watcher.isRun()); // left as it was

        watcher.start();
        source.sendPosition(30.3, 120.1);
        watcher.cancel();
        QCOMPARE(geocoder.cancelled.size(), 1);

        // Released while geocoding: nothing either.
        watcher.start();
        source.sendPosition(30.3, 120.1);
    }
    // One from `cancel()` and one from the destructor. The early cancel and the restarts add
    // nothing, as no lookup was pending then.
    QCOMPARE(geocoder.cancelled.size(), 2);
    QTest::qWait(20);
    QCOMPARE(calls, 0);
}

VELMOR_TEST_MAIN(TestLocationServices)
#include "tst_location_services.moc"
