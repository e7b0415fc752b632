/*
 * Checks which requests the home page data controller sends on login, refresh, vehicle change and
 * return to the foreground, and which values its signals then carry. Rig sets up a session on a
 * loopback server with a controllable clock; a test sets replies by command, posts a notification
 * or calls the controller, and compares the sorted list of commands with the expected one. The
 * home data comes as one combined reply, and parts missing from it are asked for singly, so the
 * expected lists depend on what is already held. Text, position and duration rules are tested as
 * plain functions. The cache files on disk are shared between sessions, so tests that use them
 * remove them first.
 */
#include "AppDelegate.h"
#include "AppSettings.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "HomeDataController.h"
#include "HomeFigures.h"
#include "KZPath.h"
#include "LocalNotificationScheduler.h"
#include "ModelMapper.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "TestMain.h"
#include "UserData.h"
#include "ViolationCityCache.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

// Vehicles differ just in their objId, which is how the tests recognise one in a request.
VehiclePtr makeVehicle(const QString &objId)
{
    auto v = std::make_shared<Vehicle>();
    v->objId = objId;
    v->authId = u"S1"_s;
    v->brandId = u"B1"_s;
    return v;
}

QJsonObject ok(const QJsonObject &detail = {})
{
    QJsonObject reply{{"result", 0}, {"resultNote", "ok"}};
    // An empty detail leaves the key out, so ok() alone gives a successful reply that brings no
    // data.
    if (!detail.isEmpty())
        reply.insert(u"detail"_s, detail);
    return reply;
}

// A logged-in session with the API on a loopback server.
struct Rig
{
    // Members are built from top to bottom and destroyed in reverse, so the clock and the server
    // exist before the app and the controller, and outlive them.
    FakeClock clock;
    FakeApiServer api;
    FakeHandoff handoff;
    AppDelegate app;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    HomeDataController home;

    explicit Rig(const QString &vehicleId = u"V1"_s)
    {
        // Comes first, so that requests caused by the steps below already go to the loopback
        // server.
        api.useAsApi();
        user->setUserId(u"u1"_s);
        user->setLastPhoneLocationCity(u"上海市"_s);
        // An empty id gives a session that is logged in but has no vehicle.
        if (!vehicleId.isEmpty())
            user->setCurSelectedVechile(makeVehicle(vehicleId));
        app.setUserData(user);
        app.setIsLogin(true);
        // Comes last, so the controller starts listening with the user, the vehicle and the login
        // already in place.
        home.observeNotifications();
    }
    // The destructor's body runs before the members are destroyed, so events still pending are
    // handled while the server and the controller exist.
    ~Rig() { QCoreApplication::processEvents(); }

    // The commands received once `n` requests arrived and nothing more came, sorted.
    QStringList settle(int n)
    {
        // A missing request gives a list that matches no expected one, so the comparison fails and
        // names the timeout.
        if (!api.waitForRequests(n, 5000))
            return {u"timeout"_s};
        // The extra time lets surplus requests arrive. They then lengthen the list, so a
        // comparison also fails on requests that should not have been sent.
        QTest::qWait(150);
        QStringList out;
        for (const RecordedRequest &r : api.requests())
            out << r.cmd();
        // Cleared, so the next settle() counts from zero again. The list is sorted because
        // requests sent together may arrive in a different order from run to run.
        api.clearRequests();
        out.sort();
        return out;
    }
};

// Works on its own copy, so expected lists can be written in whatever order reads best.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestHomeData : public QObject
{
    Q_OBJECT
private slots:
    // The picture moves left as the badge text gets longer: 20 without text, 16 for one digit, 7
    // for two and 3 for "99+".
    void badgeAndPicturePosition_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("x");
        QTest::newRow("0") << qint64(0) << "" << 20;
        QTest::newRow("negative") << qint64(-3) << "" << 20;
        QTest::newRow("7") << qint64(7) << "7" << 16;
        QTest::newRow("42") << qint64(42) << "42" << 7;
        QTest::newRow("99") << qint64(99) << "99" << 7;
        // 99 is the last count shown as a number; from 100 on, text and position stay the same.
        QTest::newRow("100") << qint64(100) << "99+" << 3;
        QTest::newRow("150") << qint64(150) << "99+" << 3;
    }
    void badgeAndPicturePosition()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QFETCH(int, x);
        QCOMPARE(HomeFigures::badgeText(count), text);
        QCOMPARE(HomeFigures::messagePictureX(count), x);
    }

    // Durations are whole seconds with the fraction dropped. The length of the text decides which
    // of two formulas applies.
    void noticeDuration_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<double>("freeWidth");
        QTest::addColumn<int>("seconds");
        // A long text depends on its length: 40 / 4 = 10.
        QTest::newRow("long text: n / f") << qint64(40) << "4" << 300.0 << 10;
        // A short text depends on the free width: 300 / (9 * 2) = 16.67, which becomes 16.
        QTest::newRow("short text: a / 9f") << qint64(20) << "2" << 300.0 << 16;
        // 50 / (9 * 10) = 0.56 drops to 0, and a result below one second is replaced by 5.
        QTest::newRow("below one second: 5") << qint64(2) << "10" << 50.0 << 5;
        // A frequency of 0 counts as 1, which avoids a division by zero: 40 / 1 = 40, and for the
        // short text 300 / 9 = 33.3, so 33. Absent, non-numeric and negative values are treated
        // the same way in the rows below.
        QTest::newRow("frequency 0") << qint64(40) << "0" << 300.0 << 40;
        QTest::newRow("frequency 0, short") << qint64(20) << "0" << 300.0 << 33;
        QTest::newRow("frequency absent") << qint64(40) << "" << 300.0 << 40;
        QTest::newRow("frequency not numeric") << qint64(20) << "fast" << 300.0 << 33;
        QTest::newRow("frequency negative") << qint64(40) << "-2" << 300.0 << 40;
    }
    void noticeDuration()
    {
        QFETCH(qint64, length);
        QFETCH(QString, frequency);
        QFETCH(double, freeWidth);
        QFETCH(int, seconds);
        QCOMPARE(HomeFigures::marqueeDurationSeconds(length, frequency, freeWidth), seconds);
    }

    void smallFigures()
    {
        const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0));
        QVERIFY(!HomeFigures::isStale(t0, t0.addSecs(3599)));
        // The limit itself is still fresh: 3600 seconds are not stale, 3601 are.
        QVERIFY(!HomeFigures::isStale(t0, t0.addSecs(3600)));
        QVERIFY(HomeFigures::isStale(t0, t0.addSecs(3601)));
        // An invalid time, as before a first refresh, does not count as stale.
        QVERIFY(!HomeFigures::isStale(QDateTime(), t0));

        QCOMPARE(HomeFigures::condition(1, 87).title, u"87"_s);
        QCOMPARE(HomeFigures::condition(1, 87).percent, 87.0);
        // With a result type of 0 the score is ignored: dashes and 0 percent, although 87 was
        // passed.
        QCOMPARE(HomeFigures::condition(0, 87).title, u"--"_s);
        QCOMPARE(HomeFigures::condition(0, 87).percent, 0.0);
        QCOMPARE(HomeFigures::mileageText(u"12.5"_s), u"12.5km"_s);
        QCOMPARE(HomeFigures::fuelCostText(QString()), u"--元"_s);

        QCOMPARE(HomeFigures::fileSafeUserId(u"u1"_s), u"u1"_s);
        for (const QString &id : {u"../etc"_s, u"a/b"_s, u"x\\y"_s}) {
            const QString safe = HomeFigures::fileSafeUserId(id);
            // The name has to be non-empty and made of letters, digits, underscores and hyphens,
            // so it cannot contain a path separator or a dot.
            QVERIFY2(QRegularExpression(u"^[A-Za-z0-9_-]+$"_s).match(safe).hasMatch(), qPrintable(safe));
        }
        // Merely replacing the slash by an underscore would turn both ids into a_b, and two users
        // would share one cache file.
        QVERIFY(HomeFigures::fileSafeUserId(u"a/b"_s) != HomeFigures::fileSafeUserId(u"a_b"_s));
        QCOMPARE(HomeDataController::cachePathForUser(u"u1"_s),
                 KZPath::appDocumentDir() + u"/u1_homePagesData.plist"_s);

        QVERIFY(HomeFigures::isOpenableNoticeUrl(u"https://example.test/n?id=1"_s));
        // The scheme is compared without regard to case.
        QVERIFY(HomeFigures::isOpenableNoticeUrl(u"HTTP://example.test"_s));
        for (const QString &bad : {u"javascript:alert(1)"_s, u"file:///etc/passwd"_s, u""_s, u"tel:123"_s})
            QVERIFY2(!HomeFigures::isOpenableNoticeUrl(bad), qPrintable(bad));
    }

    // The home screen asks the violation service for its city list while there is no cache file
    // (an empty one marks the fetch as started); the answer, which has no `result`, fills the cache.
    void homeFetchesTheViolationCities()
    {
        // The violation service has its own port setting, so it gets a server of its own beside
        // the one in Rig. The port must be set before the home screen is created.
        FakeApiServer violation;
        AppSettings::instance().setOverride(u"violation/port"_s, violation.port());
        // A file left by an earlier run would keep the home screen from asking.
        QFile::remove(ViolationCityCache::path());
        const QJsonObject cities{{"lastModify", "v9"},
                                 {"provinces", QJsonArray{QJsonObject{{"provinceName", u"上海"_s},
                                                                      {"cities", QJsonArray{QJsonObject{{"cityName", u"上海"_s}, {"code", u"沪A"_s}}}}}}}};
        violation.setHandler([cities](const RecordedRequest &) { return FakeReply::json(cities); });
        {
            Rig rig;
            std::unique_ptr<ViewController> page(ScreenRegistry::create(u"HomeViewController"_s));
            // Asking for the view makes the screen load it, which starts the fetch. The cache file
            // is there right afterwards, while the list itself is waited for further down.
            QVERIFY(page->view());
            QVERIFY(QFile::exists(ViolationCityCache::path()));
            QVERIFY(violation.waitForRequests(1, 5000));
            const RecordedRequest sent = violation.requests().first();
            QCOMPARE(sent.path, u"/peccancy/city"_s);
            QCOMPARE(sent.body, ViolationCityCache::appCodeBody());
            // The city list is stored when the reply is handled, some time after the server has
            // seen the request, hence the repeated check.
            QTRY_COMPARE(ViolationCityCache::lastModify(), u"v9"_s);
            QCOMPARE(ViolationCityCache::provinces().size(), 1);
        }
        // Once the file exists (a list or the empty file of an unanswered fetch), later home screens
        // ask no more.
        for (const bool emptyFile : {false, true}) {
            // The first pass uses the filled file left by the block above, the second puts an
            // empty one in its place.
            if (emptyFile) {
                QFile::remove(ViolationCityCache::path());
                QVERIFY(ViolationCityCache::createEmptyIfAbsent());
            }
            violation.clearRequests();
            Rig rig;
            std::unique_ptr<ViewController> page(ScreenRegistry::create(u"HomeViewController"_s));
            QVERIFY(page->view());
            // Gives an unwanted request time to arrive before the count is taken.
            QTest::qWait(300);
            QCOMPARE(violation.requests().size(), 0);
        }
        // The settings and the file outlast this test. Left alone, the override would point later
        // home screens at a server that is gone.
        AppSettings::instance().setOverride(u"violation/port"_s, QVariant());
        QFile::remove(ViolationCityCache::path());
    }

    void loggedOutSendsNothing()
    {
        Rig rig;
        // Logs out after the controller has begun to listen, so it still receives the notification
        // and has to check the login itself.
        rig.app.setIsLogin(false);
        NotificationCenter::defaultCenter().post(NotificationName::refresh_homepage_data);
        QTest::qWait(200);
        QCOMPARE(rig.api.requests().size(), 0);
    }

    void firstRefreshWithoutVehicle()
    {
        // The braces matter: with parentheses, Rig rig(QString()) would declare a function. The
        // null id gives a session without a vehicle.
        Rig rig{QString()};
        NotificationCenter::defaultCenter().post(NotificationName::refresh_homepage_data);
        // Without a vehicle just the parts that do not need one are asked for: restriction,
        // weather and notice. The combined home data, the exam, the fuel figures and the carousel
        // are left out.
        QCOMPARE(rig.settle(3), sorted({u"getVehicleRest"_s, u"getWeatherAndWashIndex"_s, u"marqueeInfo"_s}));
        QVERIFY(rig.home.firstPageData()); // a part arrived: the empty home data holds it
    }

    // A weather part without today's record gives the weather view no record at all (it then
    // shows its no-weather picture), not an empty record whose code 0 would mean sunny.
    void weatherPartWithoutToday_data()
    {
        QTest::addColumn<QJsonObject>("detail");
        QTest::addColumn<bool>("hasToday");
        QTest::addColumn<int>("img");
        QTest::addColumn<QString>("washIndex");
        QTest::newRow("today") << QJsonObject{{"city", "上海"}, {"today", QJsonObject{{"img", 4}, {"washIndex", "不宜"}}}}
                               << true << 4 << u"不宜"_s;
        QTest::newRow("only tomorrow") << QJsonObject{{"city", "上海"}, {"tomorrow", QJsonObject{{"img", 4}}}}
                                       << false << 0 << QString();
        // An explicit null must have the same effect as a missing key.
        QTest::newRow("today null") << QJsonObject{{"today", QJsonValue::Null}} << false << 0 << QString();
    }

    void weatherPartWithoutToday()
    {
        QFETCH(QJsonObject, detail);
        QFETCH(bool, hasToday);
        QFETCH(int, img);
        QFETCH(QString, washIndex);
        // The outer optional tells whether the signal has arrived, the inner one whether it
        // carried a record for today. A single optional could not tell "no signal yet" from "no
        // weather today". Both variables stand before the rig because its destructor still handles
        // events, and the connected lambda writes to them.
        std::optional<std::optional<Weather>> shown;
        QString shownWash;
        Rig rig{QString()};
        rig.api.replyForCmd(u"getWeatherAndWashIndex"_s, FakeReply::json(ok(detail)));
        connect(&rig.home, &HomeDataController::weatherChanged, this,
                [&](const std::optional<Weather> &today, const QString &wash) {
                    shown = today;
                    shownWash = wash;
                });
        NotificationCenter::defaultCenter().post(NotificationName::refresh_homepage_data);
        QTRY_VERIFY(shown.has_value());
        QCOMPARE(shown->has_value(), hasToday);
        if (hasToday)
            QCOMPARE((*shown)->img, img);
        // The wash index belongs to today's record, so without one it comes out empty.
        QCOMPARE(shownWash, washIndex);
    }

    // Goes through three refreshes of one session, where the data held from one decides what the
    // next asks for.
    void loginThenSecondRefreshThenForeground()
    {
        Rig rig;
        // The home data lacks the restriction part: it is asked for alone.
        QJsonObject detail{{"getWeatherAndWashIndex", QJsonObject{{"today", QJsonObject{{"img", 4}, {"temp", "20℃"}}}}},
                           {"getLastVehicleExamV1", QJsonObject{{"examResultType", 1}, {"examScore", 87}}}};
        rig.api.replyForCmd(u"firstPageData"_s, FakeReply::json(ok(detail)));
        rig.api.replyForCmd(u"getVehicleRest"_s, FakeReply::json(ok({{"restLicense", "今日限行尾号 3 和 8"}})));
        // The spies are set before the notification, so no signal sent during the call is missed.
        QSignalSpy condition(&rig.home, &HomeDataController::conditionChanged);
        QSignalSpy restriction(&rig.home, &HomeDataController::restrictionChanged);
        NotificationCenter::defaultCenter().post(NotificationName::login_success);
        // Weather and exam came with the home data and are not asked for again. The restriction
        // was missing from it, so it gets a request of its own; fuel, carousel and notice have
        // theirs as well.
        QCOMPARE(rig.settle(5), sorted({u"firstPageData"_s, u"cmsCarouselFigureV1"_s, u"marqueeInfo"_s,
                                        u"getVehicleRest"_s, u"vehicleFuelAna4day"_s}));
        QVERIFY(!condition.isEmpty());
        // Looks at the last signal, since earlier ones may have gone out before the reply.
        QCOMPARE(condition.last().at(0).toString(), u"87"_s);
        QCOMPARE(condition.last().at(1).toDouble(), 87.0);
        // The part's own reply fills the held home data, beside the parts that came with it.
        QTRY_VERIFY(!restriction.isEmpty() && restriction.last().at(0).toString() == u"今日限行尾号 3 和 8"_s);
        // The single part has to be merged into the held data. Replacing the whole would lose the
        // weather and the exam score of 87.
        QVERIFY(rig.home.firstPageData());
        QVERIFY(rig.home.firstPageData()->detail.getVehicleRest);
        QVERIFY(rig.home.firstPageData()->detail.getWeatherAndWashIndex);
        QCOMPARE(rig.home.firstPageData()->detail.getLastVehicleExamV1->examScore, 87);

        // Data held and a vehicle: no weather or restriction request.
        NotificationCenter::defaultCenter().post(NotificationName::refresh_homepage_data);
        const QStringList second = rig.settle(4);
        // The exam is asked for again singly, as home data is already held; the combined request
        // is not repeated.
        QCOMPARE(second, sorted({u"getLastVehicleExamV1"_s, u"vehicleFuelAna4day"_s, u"cmsCarouselFigureV1"_s,
                                 u"marqueeInfo"_s}));

        // Appearing: an hour is not enough, a second more is.
        rig.clock.advance(3600 * 1000);
        // The clock has moved exactly 3600 seconds, which is not yet stale. The real time spent in
        // settle() must not add to that, so the check relies on the fake clock standing still
        // between advances.
        rig.home.refreshWhenStale();
        QTest::qWait(150);
        QCOMPARE(rig.api.requests().size(), 0);
        rig.clock.advance(1000);
        rig.home.refreshWhenStale();
        // Returning to a stale page sends the same four requests as an explicit refresh.
        QCOMPARE(rig.settle(4), second);
    }

    // A failed home-data request falls back to asking for each part alone.
    void homeDataFailureAsksForTheParts()
    {
        Rig rig;
        // An HTTP error, in contrast to a refusal, which would be a JSON reply with a non-zero
        // result.
        rig.api.replyForCmd(u"firstPageData"_s, FakeReply::html(500));
        rig.api.replyForCmd(u"getLastVehicleExamV1"_s,
                            FakeReply::json(ok({{"examResultType", 1}, {"examScore", 64}})));
        QSignalSpy condition(&rig.home, &HomeDataController::conditionChanged);
        NotificationCenter::defaultCenter().post(NotificationName::refresh_homepage_data);
        // Three requests go out with the refresh; the failure of the home data then adds exam,
        // restriction, weather and fuel, seven together.
        QCOMPARE(rig.settle(7), sorted({u"firstPageData"_s, u"cmsCarouselFigureV1"_s, u"marqueeInfo"_s,
                                        u"getLastVehicleExamV1"_s, u"getVehicleRest"_s, u"getWeatherAndWashIndex"_s,
                                        u"vehicleFuelAna4day"_s}));
        QTRY_VERIFY(!condition.isEmpty());
        // The score now comes from the exam's own reply, so it reaches the view by either route.
        QCOMPARE(condition.last().at(0).toString(), u"64"_s);
    }

    void fuelRequestCarriesTheDay()
    {
        Rig rig;
        rig.api.replyForCmd(u"vehicleFuelAna4day"_s,
                            FakeReply::json(ok({{"totalMileAge", "31.2"}, {"fuelCost", "18"}})));
        QSignalSpy oil(&rig.home, &HomeDataController::oilCostChanged);
        rig.home.refreshTodayOilCost();
        QVERIFY(rig.api.waitForRequests(1));
        const QJsonObject params = rig.api.requests().at(0).params();
        QCOMPARE(params.value("objId").toString(), u"V1"_s);
        // The period is the clock's current day, from midnight to its last second.
        QCOMPARE(params.value("beginTime").toString(), u"2026-01-01 00:00:00"_s);
        QCOMPARE(params.value("endTime").toString(), u"2026-01-01 23:59:59"_s);
        QTRY_COMPARE(oil.size(), 1);
        QCOMPARE(oil.at(0).at(0).toString(), u"31.2km"_s);
        QCOMPARE(oil.at(0).at(1).toString(), u"18元"_s);

        // A refusal without details must reset both figures to dashes, not leave the 31.2 km of
        // the reply before.
        rig.api.replyForCmd(u"vehicleFuelAna4day"_s, FakeReply::json(QJsonObject{{"result", 1}}));
        rig.home.refreshTodayOilCost();
        QTRY_COMPARE(oil.size(), 2);
        QCOMPARE(oil.at(1).at(0).toString(), u"--km"_s);
        QCOMPARE(oil.at(1).at(1).toString(), u"--元"_s);
    }

    void vehicleChange()
    {
        Rig rig;
        NotificationCenter::defaultCenter().post(NotificationName::login_success);
        rig.settle(5); // home data plus the three parts the default reply lacks
        // The replies have to be handled too, so that home data is held when the vehicle changes;
        // otherwise the change would take the path for an empty page.
        QTest::qWait(100);
        rig.api.clearRequests();

        VehiclePtr second = makeVehicle(u"V2"_s);
        // The session gets the new vehicle before the notification goes out, because replies are
        // matched against the session's current vehicle.
        rig.user->setCurSelectedVechile(second);
        QSignalSpy condition(&rig.home, &HomeDataController::conditionChanged);
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(second));
        // Read straight after the post: the old vehicle's score has to give way to dashes at once,
        // before a reply for the new one arrives.
        QCOMPARE(condition.at(0).at(0).toString(), u"--"_s);
        QCOMPARE(condition.at(0).at(2).toBool(), false);
        // Just what belongs to the vehicle is fetched again; weather, restriction and notice stay
        // as they are.
        QCOMPARE(rig.settle(3), sorted({u"getLastVehicleExamV1"_s, u"vehicleFuelAna4day"_s, u"cmsCarouselFigureV1"_s}));

        // No vehicle left: nothing that needs one goes out.
        rig.user->setCurSelectedVechile(nullptr);
        // Posted without an object, which stands for no vehicle. The contract query posted next
        // needs one as well and must stay silent.
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced);
        NotificationCenter::defaultCenter().post(NotificationName::contract_time);
        QTest::qWait(200);
        QCOMPARE(rig.api.requests().size(), 0);
    }

    void vehicleChangeWithoutDataOrVehicle()
    {
        Rig rig{QString()};
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced);
        // With neither data nor vehicle, the change asks for restriction and weather. Unlike a
        // refresh, it does not fetch the notice.
        QCOMPARE(rig.settle(2), sorted({u"getVehicleRest"_s, u"getWeatherAndWashIndex"_s}));
    }

    void staleReplyIsDropped()
    {
        Rig rig;
        // The delay leaves time to change the vehicle between the request and its reply.
        rig.api.replyForCmd(u"getLastVehicleExamV1"_s,
                            FakeReply::json(ok({{"examResultType", 1}, {"examScore", 55}})).delayed(300));
        QSignalSpy condition(&rig.home, &HomeDataController::conditionChanged);
        rig.home.onVehicleChoiced(rig.user->curSelectedVechile()); // no data held: firstPageData
        rig.settle(2);
        rig.api.clearRequests();
        NotificationCenter::defaultCenter().post(NotificationName::refresh_homepage_data);
        QVERIFY(rig.api.waitForRequests(1));
        // Changes the session without a notification, so the controller has to notice from the
        // session alone that the reply belongs to another vehicle.
        rig.user->setCurSelectedVechile(makeVehicle(u"V9"_s)); // changed while the reply is under way
        const int before = condition.size();
        // Twice the reply's delay, so the late reply has arrived by the time the signals are read.
        QTest::qWait(600);
        // Looks just at signals sent since the change. No signal at all passes too; what counts is
        // that the old score of 55 does not appear.
        for (int i = before; i < condition.size(); ++i)
            QVERIFY(condition.at(i).at(0).toString() != u"55"_s);
    }

    void noticeRequestOnceAndLink()
    {
        Rig rig;
        // Delayed so that the second call below finds the first request still under way.
        rig.api.replyForCmd(u"marqueeInfo"_s,
                            FakeReply::json(ok({{"marqueeId", "N7"}, {"marqueeContent", "路况提示"},
                                                {"marqueeUrl", "javascript:alert(1)"}, {"marqueeFrequency", "0"}}))
                                .delayed(200));
        QSignalSpy notice(&rig.home, &HomeDataController::marqueeChanged);
        rig.home.getMarqueeInfo();
        rig.home.getMarqueeInfo();
        QTRY_COMPARE(notice.size(), 1);
        QCOMPARE(notice.at(0).at(0).toString(), u"路况提示"_s);
        // The second call was dropped, not queued: one request and one signal for two calls.
        QCOMPARE(rig.api.requestsForCmd(u"marqueeInfo"_s).size(), 1);
        QVERIFY(!rig.home.marqueeConn());

        // The tap is reported to the statistics with the notice's id even though its link is not
        // of a kind that gets opened.
        rig.home.singleTapAction();
        QTRY_COMPARE(rig.api.requestsForCmd(u"clickStatistics"_s).size(), 1);
        const QJsonObject params = rig.api.requestsForCmd(u"clickStatistics"_s).at(0).params();
        QCOMPARE(params.value("cmdName").toString(), u"marqueeInfo"_s);
        QCOMPARE(params.value("uniqueId").toString(), u"N7"_s);
        QVERIFY(rig.handoff.openedUrls().isEmpty());

        rig.api.replyForCmd(u"marqueeInfo"_s, FakeReply::json(ok({{"marqueeId", "N8"}, {"marqueeUrl", "https://n.test/8"}})));
        rig.home.getMarqueeInfo();
        QTRY_COMPARE(notice.size(), 2);
        rig.home.singleTapAction();
        // The new notice replaces the old one, link included, and an https link is handed on
        // during the tap itself.
        QCOMPARE(rig.handoff.openedUrls(), QStringList{u"https://n.test/8"_s});
    }

    void carouselCache()
    {
        const QString path = KZPath::appDocumentDir() + u"/u1_homePagesData.plist"_s;
        // Pages cached by an earlier test or run would otherwise show up here.
        QFile::remove(path);
        {
            Rig rig;
            const QJsonObject reply{{"result", 0}, {"cmd", "cmsCarouselFigureV1"}, {"resultNote", "ok"},
                                    {"detail", QJsonObject{{"dataList", QJsonArray{QJsonObject{{"infoId", "I1"},
                                                                                             {"largeImgUrl", "http://p/1.jpg"}}}}}}};
            rig.api.replyForCmd(u"cmsCarouselFigureV1"_s, FakeReply::json(reply));
            QSignalSpy carousel(&rig.home, &HomeDataController::carouselChanged);
            rig.home.loginAction();
            // The file is there as soon as the login action returns, before the carousel reply has
            // been waited for.
            QVERIFY(QFile::exists(path));
            QTRY_COMPARE(carousel.size(), 1);
            const PropertyList::ReadResult read = PropertyList::readFile(path);
            QVERIFY(read.ok());
            // The reply is stored whole, with its command and detail, under one key of the
            // property list, so it can later be read like a fresh reply.
            const QVariantMap pages = read.value.toMap().value(u"homePages"_s).toMap();
            QCOMPARE(pages.value(u"cmd"_s).toString(), u"cmsCarouselFigureV1"_s);
            QCOMPARE(pages.value(u"detail"_s).toMap().value(u"dataList"_s).toList().size(), 1);
            QCOMPARE(rig.home.carouselPages().size(), 1);

            // A failure keeps the cached pages, in memory and on disk.
            rig.api.replyForCmd(u"cmsCarouselFigureV1"_s, FakeReply::html(500));
            rig.home.refreshAD();
            QVERIFY(rig.api.waitForRequests(1));
            QTest::qWait(200);
            QCOMPARE(rig.home.carouselPages().size(), 1);
            QCOMPARE(PropertyList::readFile(path).value.toMap().value(u"homePages"_s).toMap(), pages);
        }
        // The next login reads the cache back at once.
        Rig again;
        // The server gives no answer in this session, so pages that appear can just have come from
        // the file.
        again.api.setDefaultReply(FakeReply::silent());
        QSignalSpy carousel(&again.home, &HomeDataController::carouselChanged);
        again.home.loginAction();
        // Compared without waiting: the cached pages are announced within the login action.
        QCOMPARE(carousel.size(), 1);
        QCOMPARE(again.home.carouselPages().at(0).infoId, u"I1"_s);

        // A refusal (none configured for this vehicle's dealer) replaces the pages: none shown.
        const QJsonObject refusal{{"result", 1}, {"cmd", "cmsCarouselFigureV1"}, {"resultNote", "暂无轮播"}};
        // A refusal is a valid answer, unlike the HTTP error above, so it overwrites the cached
        // pages and the stored reply.
        again.api.replyForCmd(u"cmsCarouselFigureV1"_s, FakeReply::json(refusal));
        again.home.refreshAD();
        QTRY_VERIFY(again.home.carouselPages().isEmpty());
        QVERIFY(carousel.size() >= 2);
        // Turned back into JSON, the stored map has to equal the refusal, so the number and the
        // strings keep their types through the file.
        QCOMPARE(QJsonObject::fromVariantMap(PropertyList::readFile(path).value.toMap().value(u"homePages"_s).toMap()),
                 refusal);
    }

    void contractAndBadge()
    {
        Rig rig;
        QSignalSpy expired(&rig.home, &HomeDataController::serviceContractExpired);
        // The flag is a string: "0" means the contract still runs and sends no signal, "1" sends
        // one.
        rig.api.replyForCmd(u"isSerContactOutOfDate"_s, FakeReply::json(ok({{"isOut", "0"}})));
        NotificationCenter::defaultCenter().post(NotificationName::contract_time);
        QVERIFY(rig.api.waitForRequests(1));
        QTest::qWait(150);
        QCOMPARE(expired.size(), 0);
        rig.api.replyForCmd(u"isSerContactOutOfDate"_s, FakeReply::json(ok({{"isOut", "1"}})));
        rig.home.getContractDate();
        QTRY_COMPARE(expired.size(), 1);
        // Requests are not cleared in this test, so index 1 is the second contract query.
        QCOMPARE(rig.api.requests().at(1).params().value("objId").toString(), u"V1"_s);

        QSignalSpy badge(&rig.home, &HomeDataController::messageBadgeChanged);
        NotificationCenter::defaultCenter().post(NotificationName::refresh_msgnumber);
        // Without counts in the session the notification sends no signal at all, not one with an
        // empty badge.
        QCOMPARE(badge.size(), 0); // no counts yet
        GetNewMsgCount counts;
        counts.detail.allCount = 150;
        rig.user->setUnReadMessage(counts);
        NotificationCenter::defaultCenter().post(NotificationName::refresh_msgnumber);
        QCOMPARE(badge.size(), 1);
        // The page shows the shortened text, while the application icon gets the full count of
        // 150.
        QCOMPARE(badge.at(0).at(0).toString(), u"99+"_s);
        QCOMPARE(badge.at(0).at(1).toInt(), 3);
        QCOMPARE(LocalNotificationScheduler::instance().applicationIconBadgeNumber(), 150);

        QSignalSpy chat(&rig.home, &HomeDataController::chatBadgeChanged);
        // The chat count travels in the notification itself, whereas the message count is read
        // from the session.
        NotificationCenter::defaultCenter().post(NotificationName::interaction_unreadnum_changed, QVariant(42));
        QCOMPARE(chat.at(0).at(0).toString(), u"42"_s);
    }
};

// As the test class is defined here, its moc output is included below it.
VELMOR_TEST_MAIN(TestHomeData)
#include "tst_home_data.moc"
