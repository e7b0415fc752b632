/*
 * Tests the violation query form, its city and vehicle-type sheets and the cached city list
 * against two local servers, one for the general API and one for the violation service. A cached
 * list, a session vehicle and saved preferences decide how the form is prefilled, so a test sets
 * these up before it opens the screen through a Rig. Opening it leads to a version or list
 * request, after which the form is built; typing, choosing a city and querying are then driven
 * directly. Network replies arrive through the event loop, delays and animations through the
 * manual clock. Settings, session and cache file are shared by the process and reset around the
 * tests.
 */
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKeyboard.h"
#include "FakeWebView.h"
#include "HomeViewController.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PeccancyPickerSheets.h"
#include "PeccancyQueryViewController.h"
#include "PeccancyRecordsViewController.h"
#include "PropertyList.h"
#include "RequestContext.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"
#include "ViolationCityCache.h"
#include "AnimateHud.h"
#include "AlertView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// The form shows the last six characters, here "123456", and for the engine number below "213456".
// The two differ, so a mix-up of the two fields shows.
const QString kVin = u"LSVAB4187E2123456"_s;
const QString kEngine = u"CFB213456"_s;

// An empty screen for the bottom of the navigation stack, so that the query screen is pushed onto
// something.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// `code`, `vin` and `ein` are JSON values because a city may carry null instead of a code. In vin
// and ein, 6 asks for the last six characters and 0 for none; -1 also occurs. `note` is an extra
// member by which the tests see that entries are kept whole.
QJsonObject city(const QString &name, const QString &id, const QJsonValue &code, const QJsonValue &vin,
                 const QJsonValue &ein, const QString &provider = u"0"_s)
{
    return {{"cityName", name}, {"cityId", id}, {"code", code}, {"vin", vin}, {"ein", ein}, {"provider", provider},
            {"note", u"opaque "_s + name}};
}

// Three provinces: 上海 (engine 6), 北京 (VIN 6), 广东 (广州 both, 深圳 partner only, 东莞 no code).
QJsonObject cityList(const QString &stamp = u"v1"_s)
{
    // The `service` object belongs to no city. It is there to show that the cache stores members
    // it has no use for.
    return {{"lastModify", stamp},
            {"service", QJsonObject{{"name", "violation"}, {"level", 2}}},
            {"provinces",
             QJsonArray{QJsonObject{{"provinceName", u"上海"_s},
                                    {"cities", QJsonArray{city(u"上海"_s, u"310100"_s, u"沪A"_s, 0, 6)}}},
                        QJsonObject{{"provinceName", u"北京"_s},
                                    {"cities", QJsonArray{city(u"北京"_s, u"110100"_s, u"京"_s, 6, 0)}}},
                        QJsonObject{{"provinceName", u"广东"_s},
                                    {"cities", QJsonArray{city(u"广州"_s, u"440100"_s, u"粤A"_s, 6, 6),
                                                          city(u"深圳"_s, u"440300"_s, u"粤B"_s, -1, 0, u"1"_s),
                                                          city(u"东莞"_s, u"441900"_s, QJsonValue::Null, 0, -1)}}}}}};
}

// The cached entry of a city as the city sheet hands it over, with its province and city names.
QVariantMap chosenCity(int province, int city)
{
    // The indices follow cityList(): chosenCity(2, 1) is 深圳 in 广东. `province` and `city` are added
    // beside the entry's own members, since those are the names the form reads.
    const QJsonObject p = cityList().value("provinces").toArray().at(province).toObject();
    QVariantMap entry = p.value("cities").toArray().at(city).toObject().toVariantMap();
    entry.insert(u"province"_s, p.value("provinceName").toString());
    entry.insert(u"city"_s, entry.value(u"cityName"_s));
    return entry;
}

// A test that wants the version check instead of a full list request calls this before the screen
// is created.
void storeCache(const QJsonObject &reply)
{
    QVERIFY(ViolationCityCache::write(reply.toVariantMap()));
}

void startSession(const QString &plate)
{
    auto session = std::make_shared<UserData>();
    session->setUserId(u"100238"_s);
    // A null plate, not merely an empty one, means a session without any vehicle. Otherwise the
    // vehicle gets a whole VIN and engine number, from which the form takes its parts.
    if (!plate.isNull()) {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"880013"_s;
        vehicle->lpno = plate;
        vehicle->vin = kVin;
        vehicle->engineNumber = kEngine;
        session->setCurSelectedVechile(vehicle);
    }
    Session::setCurrent(session);
}

// The path must match in full, so counting /peccancy does not include /peccancy/version or
// /peccancy/city.
int countPath(const FakeApiServer &server, const QString &path)
{
    int n = 0;
    for (const RecordedRequest &r : server.requests())
        n += r.path == path;
    return n;
}

// Stands in for the query screen as delegate of both sheets and keeps each report, so a test can
// check what was handed over and how often.
class CityRecorder : public QObject, public CityPickerDelegate, public VehicleTypePickerDelegate
{
public:
    QList<QVariantMap> cities;
    QList<QVariantMap> types;
    void cityPickerSelectCity(PeccancyCityPickerSheet *, const QVariantMap &c) override { cities << c; }
    void typePickerSelectType(PeccancyVehicleTypePickerSheet *, const QVariantMap &t) override { types << t; }
};

// The API and the violation service on loopback, a manual clock and a shown window.
struct Rig
{
    // The clock is declared before the window, so it still exists when the window and its content
    // are destroyed.
    FakeApiServer api;
    FakeApiServer violation;
    FakeClock clock;
    AppWindow window;
    BaseUINavigationController *nav = nullptr;
    // The handler reads this and cityReply when a request comes in. Tests can therefore set them
    // after the Rig is built, as long as it is before open().
    QString versionStamp = u"v1"_s;
    QJsonObject cityReply = cityList();

    Rig()
    {
        api.useAsApi();
        // The violation service has a port of its own, so its requests are recorded apart from
        // those of the API.
        AppSettings::instance().setOverride(u"violation/port"_s, violation.port());
        violation.setHandler([this](const RecordedRequest &r) {
            if (r.path == u"/peccancy/version")
                return FakeReply::json(QJsonObject{{"lastModify", versionStamp}});
            if (r.path == u"/peccancy/city")
                return FakeReply::json(cityReply);
            // Any other path gets a records answer without a `result` member, the shape the
            // stored-record road has to accept.
            return FakeReply::json(QJsonObject{{"vehicle", "x"}, {"resultNote", u"暂无记录"_s}});
        });
        // Installed before the first screen is made, so that timers and animations started by a
        // screen already run on the manual clock.
        Clock::install(&clock);
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    ~Rig()
    {
        // The screens are taken off the window and deleted while the clock and both servers are
        // still alive; after that the clock can be uninstalled.
        window.setRootViewController(nullptr);
        delete nav;
        Clock::install(nullptr);
        AppSettings::instance().setOverride(u"violation/port"_s, QVariant());
    }

    // The registered screen on the stack, once its form was first rebuilt.
    PeccancyQueryViewController *open(bool waitForForm = true)
    {
        // Gives null if the registry returns something else or the form is not ready within 5 s.
        // The wait is needed because queryHistory() gets its value after an answer from the
        // network, not during the push.
        auto *screen = qobject_cast<PeccancyQueryViewController *>(ScreenRegistry::create(u"PeccancyQueryViewController"_s));
        if (!screen)
            return nullptr;
        nav->pushViewController(screen, false);
        if (waitForForm && !QTest::qWaitFor([screen] { return screen->queryHistory().has_value(); }, 5000))
            return nullptr;
        return screen;
    }
    ViewController *top() const { return nav->topViewController(); }
    QStringList toasts() const { return VelmorTest::toastTexts(const_cast<AppWindow *>(&window)); }
    AlertView *alert() { return VelmorTest::visibleAlert(&window); }
};

// "field" gives the typed text and "placeholder" the hint of that same text field; any other name
// is looked up as a label, such as "caption" or "prefix".
QString rowText(PeccancyQueryViewController *screen, int row, const QString &name)
{
    TableViewCell *cell = screen->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
    // A missing row returns a marker text, so the comparison fails with a readable message instead
    // of a crash.
    if (!cell)
        return u"<no cell>"_s;
    if (name == u"field")
        return cell->contentView()->findChild<TextField *>(name)->text();
    if (name == u"placeholder")
        return cell->contentView()->findChild<TextField *>(u"field"_s)->placeholder();
    return cell->contentView()->findChild<Label *>(name)->text();
}

// Calls the end-of-editing method by hand, as if the field had lost focus, so the screen takes the
// text over without a focused window.
void typeInto(PeccancyQueryViewController *screen, int tag, const QString &text)
{
    TextField *field = screen->fieldWithTag(tag);
    QVERIFY(field);
    field->setText(text);
    screen->textFieldDidEndEditing(field);
}

} // namespace

class TestViolationQuery : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row: no cache file, no preferences, and a vehicle whose
    // plate fits 上海. A test that needs another plate calls startSession again before opening the
    // screen.
    void init()
    {
        QFile::remove(ViolationCityCache::path());
        AppSettings::instance().preferences().clear();
        startSession(u"沪A12345"_s);
    }
    // Remaining toasts are deleted because several tests compare the complete list of toast texts.
    // The flush at the end carries out deferred deletions before the next test starts.
    void cleanup()
    {
        Session::setCurrent(nullptr);
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    // First visit: an empty file at once, the list asked as a form, a good reply stored whole
    // (extra members included) before the form is built from it.
    void firstVisitFetchesTheList()
    {
        // The screen is created here without open(), because the file has to be looked at between
        // creation and push.
        Rig rig;
        auto *screen = qobject_cast<PeccancyQueryViewController *>(ScreenRegistry::create(u"PeccancyQueryViewController"_s));
        QVERIFY(screen);
        QFileInfo file(ViolationCityCache::path());
        QVERIFY(file.exists());
        QCOMPARE(file.size(), 0);
        QCOMPARE(screen->plistPath(), ViolationCityCache::path());
        rig.nav->pushViewController(screen, false);
        QTRY_VERIFY(screen->queryHistory().has_value());

        // One request in total: with nothing cached there is no stamp to compare, so the version
        // is not asked.
        QCOMPARE(rig.violation.requests().size(), 1);
        const RecordedRequest &r = rig.violation.requests().first();
        QCOMPARE(r.path, u"/peccancy/city"_s);
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(r.body, "appCode=" + QUrl::toPercentEncoding(RequestContext::current().appName()));

        const QVariantMap stored = ViolationCityCache::read();
        // The cache keeps the reply as it came, including a member the form does not use.
        QCOMPARE(stored.value(u"service"_s), rig.cityReply.value("service").toVariant());
        QCOMPARE(ViolationCityCache::lastModify(), u"v1"_s);
        QCOMPARE(ViolationCityCache::provinces().size(), 3);
        // The plate 沪A12345 matches the code 沪A. The field shows province and city with two spaces
        // between them, and the two have the same name here.
        QCOMPARE(rowText(screen, 0, u"field"_s), u"上海  上海"_s);
        QCOMPARE(screen->cityId().toString(), u"310100"_s);
    }

    // An equal stamp sends no list request; another stamp, none, or a failure exactly one.
    void versionDecision_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<int>("listRequests");
        // The service has v2 ready in each row, so the stamp left in the cache tells whether the
        // list was fetched again.
        QTest::newRow("equal") << u"v1"_s << false << 0;
        QTest::newRow("other") << u"v2"_s << false << 1;
        QTest::newRow("none") << QString() << false << 1;
        QTest::newRow("failure") << u"v1"_s << true << 1;
    }
    void versionDecision()
    {
        QFETCH(QString, stamp);
        QFETCH(bool, fail);
        QFETCH(int, listRequests);
        storeCache(cityList(u"v1"_s));
        Rig rig;
        rig.versionStamp = stamp;
        rig.cityReply = cityList(u"v2"_s);
        // The queued 500 goes to the next request, which is the version check. The list request
        // after it gets the handler's normal answer, so v2 is stored.
        if (fail)
            rig.violation.enqueue(FakeReply::html(500));
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        // For the row that expects no list request, the comparison with 0 would pass at once; the
        // pause gives an unwanted request time to arrive.
        QTest::qWait(100);
        QTRY_COMPARE(countPath(rig.violation, u"/peccancy/version"_s), 1);
        QTRY_COMPARE(countPath(rig.violation, u"/peccancy/city"_s), listRequests);
        QTRY_COMPARE(ViolationCityCache::lastModify(), listRequests ? u"v2"_s : u"v1"_s);
    }

    // A list without provinces leaves the file as it was; the form is still rebuilt.
    void emptyProvincesKeepTheFile()
    {
        storeCache(cityList(u"v1"_s));
        // The bytes are compared, not the parsed content, so a rewrite with the same data but
        // another layout would be noticed too.
        QFile before(ViolationCityCache::path());
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        Rig rig;
        // The new stamp forces the list request. Its answer has no provinces, so neither the old
        // list nor its stamp v1 may be replaced.
        rig.versionStamp = u"v2"_s;
        rig.cityReply = QJsonObject{{"lastModify", "v2"}, {"provinces", QJsonArray{}}};
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        QCOMPARE(countPath(rig.violation, u"/peccancy/city"_s), 1);
        QFile after(ViolationCityCache::path());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        QCOMPARE(rowText(screen, 0, u"field"_s), u"上海  上海"_s);
    }

    // Unreadable files read as an empty list and are never matched as a version.
    void unreadableCacheReadsEmpty()
    {
        // init() removes the file but does not create a folder, so the directory may be missing
        // when this test runs alone.
        QDir().mkpath(QFileInfo(ViolationCityCache::path()).absolutePath());
        QFile file(ViolationCityCache::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A well-formed property list whose root is an array. It parses, yet it is not the
        // dictionary the cache needs, so it reads as empty.
        file.write("<plist><array><string>x</string></array></plist>");
        file.close();
        QVERIFY(ViolationCityCache::read().isEmpty());
        // An unreadable cache has an empty stamp. If two empty stamps counted as equal, the broken
        // file would be taken as current and the list would not be fetched.
        QVERIFY(!ViolationCityCache::isCurrentVersion({{u"lastModify"_s, QString()}}));
        QVERIFY(!ViolationCityCache::write({{u"provinces"_s, u"not a list"_s}}));
    }

    // The prefill by plate: rows, captions, placeholders and identifier parts.
    void prefill_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("row2"); // caption, placeholder, text
        QTest::addColumn<QString>("plateText");
        // The code here is 京 without a letter. The first character becomes the prefix and the
        // rest, N8P8F8, the field. City, plate and one identifier make three rows.
        QTest::newRow("vin 6, ein 0") << u"京N8P8F8"_s << 3
                                      << QStringList{u"车架号"_s, u"请输入车架号后6位"_s, kVin.right(6)} << u"N8P8F8"_s;
        // A city entry with a `vin` member (0 here) prefills the VIN, not the engine number.
        QTest::newRow("engine 6") << u"沪A12345"_s << 3
                                  << QStringList{u"发动机号"_s, u"请输入发动机号后6位"_s, QString()} << u"A12345"_s;
        // Both: the engine number is not prefilled when the city names a VIN part.
        QTest::newRow("both") << u"粤A12345"_s << 4 << QStringList{u"发动机号"_s, u"请输入发动机号后6位"_s, QString()}
                              << u"A12345"_s;
        // No city in the list has a code for 苏, so the form has the city and plate rows alone,
        // both empty.
        QTest::newRow("no city code") << u"苏E12345"_s << 2 << QStringList() << QString();
    }
    void prefill()
    {
        QFETCH(QString, plate);
        QFETCH(int, rows);
        QFETCH(QStringList, row2);
        QFETCH(QString, plateText);
        // Replaces the vehicle from init(); it has to happen before open(), which builds the form
        // from the session.
        startSession(plate);
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        // The name sounds like a flag, but the value is the number of rows: 2 without identifiers,
        // 3 with one, 4 with both.
        QCOMPARE(screen->needVinAndEin(), rows);
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), rows);
        QCOMPARE(rowText(screen, 1, u"field"_s), plateText);
        // With two rows there is nothing to compare from row 2 on, so this case checks the toast
        // for the missing city and ends early.
        if (rows == 2) {
            QCOMPARE(rowText(screen, 0, u"field"_s), QString());
            screen->doQuery();
            QCOMPARE(rig.toasts(), QStringList{u"请选择车辆归属地!"_s});
            return;
        }
        QCOMPARE(rowText(screen, 2, u"caption"_s), row2.at(0));
        QCOMPARE(rowText(screen, 2, u"placeholder"_s), row2.at(1));
        QCOMPARE(rowText(screen, 2, u"field"_s), row2.at(2));
        // With both identifiers the engine number is row 2 and the VIN row 3; the VIN is the one
        // that is prefilled, with "123456".
        if (rows == 4) {
            QCOMPARE(rowText(screen, 3, u"caption"_s), u"车架号"_s);
            QCOMPARE(rowText(screen, 3, u"field"_s), kVin.right(6));
        }
    }

    // Choosing another vehicle rebuilds the form for it.
    void anotherVehicle()
    {
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        QCOMPARE(rowText(screen, 0, u"field"_s), u"上海  上海"_s);
        // A copy, so that the vehicle the screen already knows keeps its old plate and the change
        // arrives with the notification.
        auto vehicle = std::make_shared<Vehicle>(*Session::current()->curSelectedVechile());
        vehicle->lpno = u"京N8P8F8"_s;
        Session::current()->setCurSelectedVechile(vehicle);
        // The session is changed first and the notification posted after it. The rebuilt rows are
        // checked right away, so the rebuild must happen within post().
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(vehicle));
        QCOMPARE(rowText(screen, 0, u"field"_s), u"北京  北京"_s);
        QCOMPARE(rowText(screen, 1, u"field"_s), u"N8P8F8"_s);
        QCOMPARE(screen->cityId().toString(), u"110100"_s);
    }

    // The saved identifier is offered only for the plate it was queried with.
    void savedIdentifierBelongsToItsPlate_data()
    {
        // 上海 asks for an engine number, so row 2 shows whether the saved value was used. An entry
        // without a plate cannot be matched to a vehicle and counts as foreign.
        QTest::addColumn<QVariantMap>("saved");
        QTest::addColumn<QString>("engine");
        QTest::newRow("this plate") << QVariantMap{{u"einNo"_s, u"777777"_s}, {u"lpno"_s, u"沪A12345"_s}} << u"777777"_s;
        QTest::newRow("another plate") << QVariantMap{{u"einNo"_s, u"777777"_s}, {u"lpno"_s, u"沪A99999"_s}} << QString();
        QTest::newRow("no plate (older build)") << QVariantMap{{u"einNo"_s, u"777777"_s}} << QString();
    }
    void savedIdentifierBelongsToItsPlate()
    {
        QFETCH(QVariantMap, saved);
        QFETCH(QString, engine);
        // Must be stored before open(), since the form is filled from it when it is built.
        AppSettings::instance().preferences().setValue(u"search_history"_s, saved);
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        QCOMPARE(rowText(screen, 2, u"caption"_s), u"发动机号"_s);
        QCOMPARE(rowText(screen, 2, u"field"_s), engine);
    }

    // Querying vehicle A, then choosing B: B's query does not carry A's engine number.
    void anotherVehicleKeepsItsOwnIdentifier()
    {
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        // Without an identifier the query would stop at a toast, so vehicle A gets "213456" typed
        // in before it is queried.
        typeInto(screen, PeccancyQueryViewController::EngineField, kEngine.right(6));
        rig.api.replyForCmd(u"vehiclePeccQueryFor4S"_s, FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", u"无"_s}}));
        screen->doQuery();
        QVERIFY(rig.api.waitForRequests(1));

        auto vehicle = std::make_shared<Vehicle>(*Session::current()->curSelectedVechile());
        vehicle->lpno = u"沪A99999"_s;
        // Vehicle B is in the same city and needs the same kind of identifier, so a value left
        // over from A would fit the form and go unnoticed without the checks below.
        vehicle->engineNumber = u"ZZ0000001"_s;
        Session::current()->setCurSelectedVechile(vehicle);
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(vehicle));
        QCOMPARE(rowText(screen, 1, u"field"_s), u"A99999"_s);
        QVERIFY(rowText(screen, 2, u"field"_s) != kEngine.right(6));
        typeInto(screen, PeccancyQueryViewController::PlateField, u"A99999"_s);
        screen->doQuery();
        QVERIFY(rig.api.waitForRequests(2));
        // The last recorded query is the one for B. Its plate is checked as well, to prove that
        // the right request is being looked at.
        const QJsonObject params = rig.api.requestsForCmd(u"vehiclePeccQueryFor4S"_s).last().params();
        QCOMPARE(params.value("lpno").toString(), u"沪A99999"_s);
        QVERIFY(params.value("ein").toString() != kEngine.right(6));
    }

    // Return in a four-row form: plate → VIN → engine → keyboard closed; the form slides up while
    // the keyboard shows.
    void returnOrder()
    {
        // This plate belongs to 广州, which asks for both identifiers, so all three text fields
        // below exist.
        startSession(u"粤A12345"_s);
        storeCache(cityList());
        // Declared before the Rig, so the fake keyboard is still there while the screens are being
        // destroyed.
        FakeKeyboard keyboard;
        Rig rig;
        // A widget reports focus only in an active window, so the focus checks below depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        TextField *plate = screen->fieldWithTag(PeccancyQueryViewController::PlateField);
        TextField *vin = screen->fieldWithTag(PeccancyQueryViewController::VinField);
        TextField *engine = screen->fieldWithTag(PeccancyQueryViewController::EngineField);
        QVERIFY(plate && vin && engine);
        plate->setFocus();
        QTRY_VERIFY(plate->hasFocus());
        keyboard.show();
        rig.clock.advance(150);
        // Half way through the 300 ms slide the table lies between 0 and -50; the exact end
        // position is checked after the second half.
        QVERIFY(screen->tableView()->y() < 0 && screen->tableView()->y() > -50);
        rig.clock.advance(150);
        QCOMPARE(screen->tableView()->y(), -50);
        screen->textFieldShouldReturn(plate);
        QTRY_VERIFY(vin->hasFocus());
        screen->textFieldShouldReturn(vin);
        QTRY_VERIFY(engine->hasFocus());
        screen->textFieldShouldReturn(engine);
        QTRY_VERIFY(!engine->hasFocus());
        keyboard.hide();
        rig.clock.advance(300);
        QCOMPARE(screen->tableView()->y(), 0);
    }

    // The checks, in order; a failing one toasts and sends nothing.
    void checks_data()
    {
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("typedPlate");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no city") << u"苏E12345"_s << QString() << u"请选择车辆归属地!"_s;
        QTest::newRow("short plate") << u"京N8P8F8"_s << u"N"_s << u"请输入正确的车牌号！"_s;
        QTest::newRow("no identifier") << u"京N8P8F8"_s << u"N8P8F8"_s << u"请输入正确的车架号或发动机号！"_s;
    }
    void checks()
    {
        QFETCH(QString, plate);
        QFETCH(QString, typedPlate);
        QFETCH(QString, toast);
        startSession(plate);
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        if (!typedPlate.isNull()) {
            typeInto(screen, PeccancyQueryViewController::PlateField, typedPlate);
            // The VIN would be prefilled with its last six characters and satisfy the last check,
            // so it is emptied. In the short-plate row it is empty too, and the plate toast still
            // comes alone, which shows the order.
            typeInto(screen, PeccancyQueryViewController::VinField, QString());
        }
        QVERIFY(screen->queryButton());
        QCOMPARE(screen->queryButton()->titleForState(Button::Normal), u"查      询"_s);
        screen->queryButton()->click();
        QCOMPARE(rig.toasts(), QStringList{toast});
        // Leaves time for a request that should not have been sent to show up.
        QTest::qWait(50);
        QVERIFY(rig.api.requestsForCmd(u"vehiclePeccQueryFor4S"_s).isEmpty());
    }

    // A city the service does not serve offers the partner page and sends nothing.
    void partnerCity()
    {
        BaseWebViewController::setWebViewFactory([] { return new FakeWebView; });
        AppSettings::instance().setOverride(u"violation/partnerQueryUrl"_s, u"https://partner.example/query"_s);
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        // 深圳 has provider "1" and -1 for the VIN, which marks it as served by the partner alone.
        const QVariantMap shenzhen = chosenCity(2, 1);
        screen->cityPickerSelectCity(nullptr, shenzhen);
        // A full plate and a VIN get past the earlier checks, so that the question about the
        // partner is reached.
        typeInto(screen, PeccancyQueryViewController::PlateField, u"B54321"_s);
        typeInto(screen, PeccancyQueryViewController::VinField, kVin);

        screen->doQuery();
        AlertView *alert = rig.alert();
        QVERIFY(alert);
        QCOMPARE(alert->message(), u"暂不支持该城市违章查询，请您点击进入平安违章查询界面进行查询！"_s);
        // Button 0 declines: the form stays on top and keeps the typed plate.
        alert->clickButtonAtIndex(0);
        QCOMPARE(rig.top(), screen);
        QCOMPARE(rowText(screen, 1, u"field"_s), u"B54321"_s);

        screen->doQuery();
        rig.alert()->clickButtonAtIndex(1);
        auto *page = qobject_cast<RuriDoPeccancyViewController *>(rig.top());
        QVERIFY(page);
        QCOMPARE(page->title(), u"平安违章查询"_s);
        auto *web = qobject_cast<FakeWebView *>(page->webView());
        QVERIFY(web);
        QCOMPARE(web->url(), QUrl(u"https://partner.example/query"_s));
        // A progress display covers the web view while it loads. A failed load has to remove it,
        // and no toast may appear.
        QVERIFY(AnimateHud::HUDForView(web));
        web->failLoad();
        QVERIFY(!AnimateHud::HUDForView(web) || AnimateHud::allHUDsForView(web).isEmpty());
        QVERIFY(rig.toasts().isEmpty());
        QTest::qWait(50);
        QVERIFY(rig.api.requestsForCmd(u"vehiclePeccQueryFor4S"_s).isEmpty());
        AppSettings::instance().setOverride(u"violation/partnerQueryUrl"_s, QVariant());
    }

    // Choosing the shown city keeps what was typed; another city clears the identifiers and puts
    // its letter into the plate.
    void cityChoice()
    {
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);

        // A tap on the city row shows the city sheet in place of a keyboard; a tap on the plate row
        // takes the sheet away and edits the plate.
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        // Clicks the middle of a field and tells whether it took the focus. The city field must
        // not, because its tap brings up the sheet instead.
        const auto tap = [screen](int tag) {
            TextField *field = screen->fieldWithTag(tag);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, field->height() / 2));
            return field->hasFocus();
        };
        QVERIFY(!tap(PeccancyQueryViewController::CityField));
        QVERIFY(screen->cityPickerSheet() && screen->cityPickerSheet()->isVisible());
        QVERIFY(tap(PeccancyQueryViewController::PlateField));
        QVERIFY(!screen->cityPickerSheet()->isVisible());

        // Typed in lower case on purpose: the form turns it into A77777.
        typeInto(screen, PeccancyQueryViewController::PlateField, u"a77777"_s);
        typeInto(screen, PeccancyQueryViewController::EngineField, u"999999"_s);
        // The entry names the city already shown but lacks its vin and ein members. The engine row
        // and its text survive, so a repeated choice does not rebuild the form.
        screen->cityPickerSelectCity(nullptr, {{u"province"_s, u"上海"_s}, {u"city"_s, u"上海"_s}, {u"code"_s, u"沪A"_s}});
        QCOMPARE(rowText(screen, 1, u"field"_s), u"A77777"_s);
        QCOMPARE(rowText(screen, 2, u"field"_s), u"999999"_s);

        const QVariantMap guangzhou = chosenCity(2, 0);
        screen->cityPickerSelectCity(nullptr, guangzhou);
        QCOMPARE(screen->needVinAndEin(), 4);
        QCOMPARE(rowText(screen, 0, u"field"_s), u"广东  广州"_s);
        // The code 粤A is split: 粤 goes into the prefix label and A starts the plate field. The old
        // plate and both identifiers are gone, since they belonged to the form for 上海.
        QCOMPARE(rowText(screen, 1, u"field"_s), u"A"_s);
        QCOMPARE(rowText(screen, 1, u"prefix"_s), u"粤"_s);
        QCOMPARE(rowText(screen, 2, u"field"_s), QString());
        QCOMPARE(rowText(screen, 3, u"field"_s), QString());
        QCOMPARE(screen->cityId().toString(), u"440100"_s);
        // The unused `note` has come along too, which shows that the whole entry became part of
        // the form's data.
        QCOMPARE(screen->queryHistory()->value(u"note"_s).toString(), u"opaque 广州"_s);
    }

    // Another city's entry replaces the previous city's rules whole: members it lacks are not
    // taken over from the city shown before, so the query goes with the new city alone.
    void cityChoiceDropsThePreviousCity()
    {
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        const QVariantMap shenzhen = chosenCity(2, 1);
        screen->cityPickerSelectCity(nullptr, shenzhen);
        // Sets up the value that must not survive: if provider "1" were carried over, the next
        // query would end at the partner question.
        QCOMPARE(screen->queryHistory()->value(u"provider"_s).toString(), u"1"_s);

        screen->cityPickerSelectCity(nullptr, {{u"province"_s, u"广东"_s}, {u"city"_s, u"惠州"_s},
                                               {u"cityName"_s, u"惠州"_s}, {u"code"_s, u"粤L"_s}});
        const QVariantMap form = *screen->queryHistory();
        // The whole map is compared, so any member left over from 深圳 fails the test. `lpno` is the
        // one member the form adds itself, the L from 粤L.
        QCOMPARE(form, (QVariantMap{{u"province"_s, u"广东"_s}, {u"city"_s, u"惠州"_s}, {u"cityName"_s, u"惠州"_s},
                                    {u"code"_s, u"粤L"_s}, {u"lpno"_s, u"L"_s}}));
        // The entry has neither vin nor ein, so the city and plate rows are all that remains.
        QCOMPARE(screen->needVinAndEin(), 2);
        QVERIFY(!screen->cityId().isValid() || screen->cityId().isNull());

        typeInto(screen, PeccancyQueryViewController::PlateField, u"L12345"_s);
        rig.api.replyForCmd(u"vehiclePeccQueryFor4S"_s, FakeReply::json(QJsonObject{{"result", 0}}));
        screen->doQuery();
        // No question appears, because the provider went away with the previous city, and the
        // query is sent to the API.
        QVERIFY(!rig.alert());
        QVERIFY(rig.api.waitForRequests(1));
        const QJsonObject params = rig.api.requestsForCmd(u"vehiclePeccQueryFor4S"_s).first().params();
        QCOMPARE(params.value("lpno").toString(), u"粤L12345"_s);
        QVERIFY(params.value("cityId").toString() != u"440300"_s);
    }

    // Replies to the query: records after 0.5 s; the save only after a success with an identifier;
    // a transport failure toasts and opens nothing.
    void queryReplies_data()
    {
        QTest::addColumn<QString>("plate");
        // A refusal still opens the records screen; a dropped connection does not. Saving takes
        // both a success and an identifier, so the two-row form saves nothing.
        QTest::addColumn<int>("reply"); // 0 success, 1 refusal, 2 transport failure
        QTest::addColumn<bool>("opensRecords");
        QTest::addColumn<bool>("saves");
        QTest::newRow("success with engine number") << u"沪A12345"_s << 0 << true << true;
        QTest::newRow("success, two rows") << u"苏E12345"_s << 0 << true << false;
        QTest::newRow("refusal") << u"沪A12345"_s << 1 << true << false;
        QTest::newRow("transport failure") << u"沪A12345"_s << 2 << false << false;
    }
    void queryReplies()
    {
        QFETCH(QString, plate);
        QFETCH(int, reply);
        QFETCH(bool, opensRecords);
        QFETCH(bool, saves);
        startSession(plate);
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        if (screen->needVinAndEin() == 2) {
            // A two-row city: choose 东莞's neighbour without identifiers.
            QVariantMap dongguan{{u"cityName"_s, u"东莞"_s}, {u"cityId"_s, u"441900"_s}, {u"code"_s, u"粤S"_s},
                                 {u"province"_s, u"广东"_s}, {u"city"_s, u"东莞"_s}};
            // No city matched the plate 苏E12345. This entry has a code but no vin or ein, so the
            // form keeps two rows and can be queried without an identifier.
            screen->cityPickerSelectCity(nullptr, dongguan);
            typeInto(screen, PeccancyQueryViewController::PlateField, u"S12345"_s);
        } else {
            typeInto(screen, PeccancyQueryViewController::EngineField, kEngine.right(6));
        }
        // The reply is registered before doQuery(), so it is in place when the request arrives.
        // The last branch closes the connection without an answer.
        if (reply == 0)
            rig.api.replyForCmd(u"vehiclePeccQueryFor4S"_s, FakeReply::json(QJsonObject{{"result", 0}, {"tickets", QJsonArray{}}}));
        else if (reply == 1)
            rig.api.replyForCmd(u"vehiclePeccQueryFor4S"_s,
                                FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", u"查询失败"_s}}));
        else
            rig.api.replyForCmd(u"vehiclePeccQueryFor4S"_s, FakeReply::close());

        screen->doQuery();
        QVERIFY(rig.api.waitForRequests(1));
        const QJsonObject params = rig.api.requests().first().params();
        QCOMPARE(params.value("lpno").toString(), screen->fullPlate());
        // Holds the requests still running; right after the server has recorded the query, the
        // screen must still be tracking it.
        QVERIFY(screen->conectionArray().size() >= 1);
        // Waits until the answer is processed. After a success the save request may already be
        // running and keep the array filled, so a second recorded request counts as proof too.
        QTRY_VERIFY(screen->conectionArray().isEmpty() || rig.api.requests().size() > 1);
        // Pins the delay to the millisecond: after 499 ms the form is still on top, after 500 ms
        // the records screen is.
        rig.clock.advance(499);
        QCOMPARE(rig.top(), screen);
        rig.clock.advance(1);
        QCOMPARE(rig.top() != screen, opensRecords);
        if (opensRecords)
            QVERIFY(qobject_cast<PeccancyRecordsViewController *>(rig.top()));
        else
            QTRY_COMPARE(rig.toasts().size(), 1);
        // For the rows that must not save, a comparison with 0 would pass at once, so a stray save
        // gets time to arrive.
        QTest::qWait(100);
        QTRY_COMPARE(rig.api.requestsForCmd(u"savePeccOperRecord"_s).size(), saves ? 1 : 0);
        const QList<RecordedRequest> saved = rig.api.requestsForCmd(u"savePeccOperRecord"_s);
        if (saves) {
            const QJsonObject p = saved.first().params();
            QCOMPARE(p.value("vehicleId").toString(), u"880013"_s);
            QCOMPARE(p.value("lpno").toString(), u"沪A12345"_s);
            // The engine number is saved as typed, six characters, while the VIN, which this form
            // did not ask for, comes whole from the vehicle.
            QCOMPARE(p.value("engineNumber").toString(), kEngine.right(6));
            QCOMPARE(p.value("vin").toString(), kVin);
            QCOMPARE(p.value("cityId").toString(), u"310100"_s);
            QCOMPARE(p.value("userId").toString(), u"100238"_s);
            // The engine number is offered again on the next visit, for this plate.
            QCOMPARE(AppSettings::instance().preferences().value(u"search_history"_s).toMap(),
                     (QVariantMap{{u"einNo"_s, kEngine.right(6)}, {u"lpno"_s, u"沪A12345"_s}}));
        }
    }

    // The stored-record road: the saved query is repeated as a form on the violation service, whose
    // answer (without `result`) opens the records.
    void storedRecordRoad()
    {
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        // The engine number contains & and = on purpose. Both have to be percent-encoded, or the
        // service would read them as the start of a new form field.
        rig.api.replyForCmd(u"queryPeccOperRecord"_s,
                            FakeReply::json(QJsonObject{{"result", 0},
                                                        {"detail", QJsonObject{{"lpno", u"沪A12345"_s},
                                                                               {"vin", u"123456"_s},
                                                                               {"engineNumber", u"A&B=1"_s}}}}));
        screen->queryPeccOperRecord();
        QVERIFY(rig.api.waitForRequests(1));
        QCOMPARE(rig.api.requests().first().params().value("vehicleId").toString(), u"880013"_s);
        QTRY_COMPARE(countPath(rig.violation, u"/peccancy"_s), 1);
        const RecordedRequest &r = rig.violation.requests().last();
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The body is compared as a whole, so the order of the fields and their upper-case names
        // count too. `A&B=1` must appear as A%26B%3D1.
        QCOMPARE(r.body, "vehicle=" + QUrl::toPercentEncoding(u"沪A12345"_s) + "&type=02&VIN=123456&EIN=A%26B%3D1&version=V2");
        // The 0.5 s delay starts when the answer has been handled, so the clock may be advanced
        // only after that.
        QTRY_VERIFY(screen->conectionArray().isEmpty());
        rig.clock.advance(500);
        QVERIFY(qobject_cast<PeccancyRecordsViewController *>(rig.top()));
    }

    // Without a vehicle the form is not built: the alert offers the add-vehicle form.
    void noVehicle()
    {
        // The null plate gives a session without a vehicle.
        startSession(QString());
        storeCache(cityList());
        Rig rig;
        PeccancyQueryViewController *screen = rig.open();
        QVERIFY(screen);
        AlertView *alert = rig.alert();
        QVERIFY(alert);
        QCOMPARE(alert->message(), u"您还没有添加车辆，是否现在添加？"_s);
        alert->clickButtonAtIndex(1);
        // The add-vehicle form is presented in a navigation controller of its own, not pushed onto
        // the stack of the query screen.
        auto *presented = qobject_cast<BaseUINavigationController *>(rig.nav->presentedViewController());
        QVERIFY(presented);
        QVERIFY(ScreenRegistry::isScreen(presented->topViewController(), u"AddVehicleViewController"_s));
    }

    // The city sheet waits for the cache, then lists provinces and the first one's cities; Done
    // reports the whole entry; Cancel reports nothing.
    void citySheet()
    {
        // This test does without a Rig because no server is involved. init() has removed the cache
        // file, so the sheet starts with nothing to list.
        FakeClock clock;
        Clock::install(&clock);
        AppWindow window;
        window.resize(320, 568);
        window.show();
        CityRecorder recorder;
        PeccancyCityPickerSheet sheet;
        sheet.setPickerDelegate(&recorder);
        PickerView *picker = sheet.picker();
        // While the cache is missing, the picker is a single wide column with the loading text.
        QCOMPARE(picker->numberOfComponents(), 1);
        QCOMPARE(picker->titleForRow(0, 0), u"载入中,请稍候..."_s);
        QCOMPARE(picker->rowSizeForComponent(0), QSizeF(280, 40));

        storeCache(cityList());
        // The sheet looks for the cache again on a timer; one second on the manual clock is enough
        // for it to find the list and switch to two columns.
        clock.advance(1000);
        QCOMPARE(picker->numberOfComponents(), 2);
        QCOMPARE(sheet.provinceKeys(), (QStringList{u"上海"_s, u"北京"_s, u"广东"_s}));
        QCOMPARE(sheet.cityKeys(), QStringList{u"上海"_s});
        QCOMPARE(picker->rowSizeForComponent(1), QSizeF(130, 40));

        sheet.showInView(nullptr, u"广东"_s, u"深圳"_s);
        // The names given to showInView select the wheels: 深圳 is the second city of 广东, hence row
        // 1.
        QCOMPARE(picker->selectedRowInComponent(1), 1);
        sheet.pickerCancel();
        QVERIFY(recorder.cities.isEmpty());

        sheet.showInView(nullptr, QString(), QString());
        // Empty names leave the province wheel where it was: row 2 is still 广东 from the cancelled
        // showing.
        QCOMPARE(picker->selectedRowInComponent(0), 2);
        picker->userSelectRow(2, 0);
        clock.advance(1000);
        sheet.pickerDone();
        QCOMPARE(recorder.cities.size(), 1);
        // Done must report 广州, the first city of the province on the wheel, and not 深圳 from the
        // cancelled showing.
        const QVariantMap expected = chosenCity(2, 0);
        QCOMPARE(recorder.cities.first(), expected);
        QVERIFY(!sheet.isShown());

        // In a wider window the toolbar and the wheels reach its right edge.
        window.resize(400, 568);
        sheet.showInView(nullptr, QString(), QString());
        QCOMPARE(sheet.width(), 400);
        QCOMPARE(picker->width(), 400);
        // QRect::right() lies one less than x plus width, hence the + 1. The button ends 8 pixels
        // before the sheet's right edge.
        QCOMPARE(sheet.doneButton()->geometry().right() + 1, 400 - 8);
        // Resized while shown, it stays on the window's bottom edge, full width.
        window.resize(360, 700);
        // The sheet is 264 high, so in a window of 700 its top is at 436.
        QCOMPARE(sheet.geometry(), QRect(0, 700 - 264, 360, 264));
        QCOMPARE(picker->width(), 360);
        sheet.pickerCancel();
        window.resize(320, 568);
        QCOMPARE(sheet.geometry().width(), 360); // taken off the window, no longer follows
        Clock::install(nullptr);
    }

    // The type sheet lists the bundled types, names descending, and reports name and value.
    void typeSheet()
    {
        AppWindow window;
        window.resize(320, 568);
        window.makeKeyAndVisible();
        CityRecorder recorder;
        // Created on the heap because the sheet deletes itself once it is done; on the stack it
        // would be destroyed twice.
        auto *sheet = new PeccancyVehicleTypePickerSheet(&window);
        sheet->setPickerDelegate(&recorder);
        const QStringList keys = sheet->keys();
        // Han characters without a locale's own order compare by code point, descending here.
        QCOMPARE(keys, (QStringList{u"普通摩托车"_s, u"教练汽车"_s, u"挂车"_s, u"小型汽车"_s, u"大型汽车"_s}));
        QPointer<PeccancyVehicleTypePickerSheet> guard(sheet);
        sheet->showInView(&window, u"小型汽车"_s);
        sheet->pickerDone();
        QCOMPARE(recorder.types.size(), 1);
        // The expected value is looked up in the sheet's own map, so the test does not depend on
        // the bundled numbers.
        QCOMPARE(recorder.types.first(),
                 (QVariantMap{{u"typeName"_s, u"小型汽车"_s}, {u"typeValue"_s, sheet->type().value(u"小型汽车"_s)}}));
        // The deletion is deferred. After this flush the QPointer must be null, which shows that
        // the sheet has cleaned up after itself.
        flushDeletes();
        QVERIFY(!guard);
    }

    // The home entry "10" opens the registered query screen.
    void homeEntryOpensTheScreen()
    {
        const QString name = HomeViewController::screenNameForType(u"10"_s);
        QVERIFY(ScreenRegistry::isRegistered(name));
        storeCache(cityList());
        // Needed although nothing is pushed: creating the screen already sends the version
        // request, which has to reach the fake service.
        Rig rig;
        // The screen is not handed to a navigation controller, so the test owns it; declared after
        // the Rig, it is destroyed first.
        std::unique_ptr<ViewController> screen(ScreenRegistry::create(name));
        QVERIFY(qobject_cast<PeccancyQueryViewController *>(screen.get()));
        QCOMPARE(screen->title(), u"违章查询"_s);
        QTRY_COMPARE(countPath(rig.violation, u"/peccancy/version"_s), 1);
    }
};

VELMOR_TEST_MAIN(TestViolationQuery)
#include "tst_violation_query.moc"
