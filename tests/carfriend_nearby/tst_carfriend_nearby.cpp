// Nearby car owners, user search, add friend and the public vehicle list, against FakeApiServer
// (as the API and as the chat web service) with FakeClock and FakeMapView.
#include "AddBuddyViewController.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "Button.h"
#include "CarFriendRows.h"
#include "FakeClock.h"
#include "FakeMapView.h"
#include "FenwoldView.h"
#include "InteractionController.h"
#include "KZButtonGroup.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "ModelRegistry.h"
#include "NavigationController.h"
#include "NearyByViewController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PublicListViewController.h"
#include "ScreenRegistry.h"
#include "TestMain.h"
#include "TextField.h"
#include "UserSearchReplies.h"
#include "UserSearchResultViewController.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Path expected for the user search and nearby requests. The public vehicle list goes to a
// different path on the same fake server, so comparing the path shows which of the two services a
// screen called.
const QString kWebPath = QStringLiteral("/XMPPWebService/XMPPWebService");

// Gives an empty object if the file can't be opened or holds no JSON object, without failing the
// test here. Callers notice it themselves: replyGoldens checks that the golden object isn't empty,
// and the nearby test waits for two rows.
QJsonObject readJson(const QString &name)
{
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Wraps the users as the only page of a successful reply: page 0 of 1, with the list under
// detail.users.
QJsonObject usersReply(const QString &cmd, const QJsonArray &users)
{
    return {{"cmd", cmd}, {"result", 0}, {"pageNo", 0}, {"pages", 1}, {"detail", QJsonObject{{"users", users}}}};
}

// Builds the user's own vCard with a single vehicle. The nearby tests hand it to the screen, whose
// brand and model filters take their ids from it.
XMPPvCardTemp ownvCard(const QString &brandId, const QString &productId)
{
    XMPPvCardTemp vCard = XMPPvCardTemp::vCardTemp();
    XMPPvCardVehicle vehicle = XMPPvCardVehicle::newVehicle();
    vehicle.setVehicleId(QStringLiteral("1"));
    vehicle.setBrandId(brandId);
    vehicle.setProductId(productId);
    vCard.addVehicle(vehicle);
    return vCard;
}

QString labelText(TableViewCell *cell, int tag)
{
    auto *label = qobject_cast<Label *>(Fenwold::View::subViewWithTag(cell->contentView(), tag));
    return label ? label->text() : QStringLiteral("<none>");
}

// The car-friend detail as this test registers it: the arguments of each one made.
QList<QVariantMap> g_detailArguments;

// Adds the fake map and the chat settings to the common rig. The map installation is a member, so
// it goes after the destructor body but before anything held by AppRig; the body must therefore
// end the app itself.
struct Rig : AppRig
{
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};

    Rig()
    {
        // The chat web service is pointed at the fake API server, whose port is known only at run
        // time. One server then records both kinds of request, and count and last cover them all.
        AppSettings::instance().setOverride(QStringLiteral("chat/host"), QStringLiteral("127.0.0.1"));
        AppSettings::instance().setOverride(QStringLiteral("chat/webPort"), int(api.port()));
    }
    ~Rig()
    {
        // The shared controller outlives the rig and would otherwise keep a pointer to the
        // navigation controller of an app that is gone.
        InteractionController::sharedInteractionController().setRootNavController(nullptr);
        // Ends the app and its screens while the fake map is still installed. Left to AppRig, this
        // would happen only after maps had been destroyed.
        app.reset();
    }

    // Creates the screen through the registry, as the app does by name, and pushes it without
    // animation so that it is on top on return. If the registered class isn't Screen, the result
    // is null and nothing is pushed, which is why tests check the pointer.
    template <class Screen> Screen *open(const QString &name, const QVariantMap &arguments = {})
    {
        auto *screen = qobject_cast<Screen *>(ScreenRegistry::create(name, arguments));
        if (screen)
            app->homeNavController()->pushViewController(screen, false);
        return screen;
    }
    // Waits up to 5 s of real time, not FakeClock time. The count covers the whole life of the
    // rig, so a test that sends several requests waits for 1, then 2, then 3, and not for 1 each
    // time.
    bool waitFor(const QString &cmd, int n) const
    {
        return QTest::qWaitFor([&] { return count(cmd) >= n; }, 5000);
    }
    // Needs at least one recorded request for the command, since last() may not be called on an
    // empty list. Call it after waitFor has succeeded.
    RecordedRequest last(const QString &cmd) const { return api.requestsForCmd(cmd).last(); }
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot once for each row of its _data partner.
// Tests that need the app build their own Rig, so requests and toasts don't carry over, whereas
// g_detailArguments and the registry last for the whole run.
class TestCarfriendNearby : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before the first test. Tapping a search result then makes a placeholder and
        // records its arguments, so searchRows can check what was passed without the real detail
        // screen.
        ScreenRegistry::registerScreen(QStringLiteral("RosterDetailViewController"), [](const QVariantMap &arguments) {
            g_detailArguments << arguments;
            return new PlaceholderViewController(QStringLiteral("RosterDetailViewController"), arguments);
        });
    }

    // Each reply fixture mapped with its class and written back equals its golden file.
    void replyGoldens_data()
    {
        QTest::addColumn<QString>("className");
        // Each name serves three times: as the row's tag, as the class to look up in ModelRegistry
        // and as the stem of the two fixture files, such as UserSearch.json and
        // UserSearch.out.json.
        for (const char *name : {"UserSearch", "UserNearby", "SingleVcard"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void replyGoldens()
    {
        QFETCH(QString, className);
        const QJsonObject expected = readJson(className + ".out.json");
        // A missing golden file reads as an empty object; without this check it would match a
        // model that also came out empty.
        QVERIFY(!expected.isEmpty());
        bool known = false;
        // The last argument reports whether the registry knows the class name. It starts as false,
        // so an unregistered name fails on its own check and not as a puzzling difference.
        const QJsonObject written = ModelRegistry::instance().map(className, readJson(className + ".json"), nullptr, &known);
        QVERIFY(known);
        // Compared by hand so that the whole written object can be printed on failure. The order
        // of keys doesn't matter to QJsonObject.
        if (written != expected) {
            qWarning().noquote() << QJsonDocument(written).toJson();
            QFAIL("written-back model differs from the golden file");
        }
    }

    void distanceDes_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("text");
        // The rows sit on the limits: 9.99 is still under 10 m, 10 moves to the next band and 100
        // is the first value shown as a number. 999.6 rounds to 1000 yet stays in metres, so the
        // unit is chosen before rounding. From 1000 on, kilometres have one decimal: 12345 m is
        // 12.345 km, shown as 12.3.
        QTest::newRow("9.99") << 9.99 << "10米内";
        QTest::newRow("10") << 10.0 << "100米内";
        QTest::newRow("100") << 100.0 << "100米";
        QTest::newRow("999.6") << 999.6 << "1000米";
        QTest::newRow("1000") << 1000.0 << "1.0公里";
        QTest::newRow("12345") << 12345.0 << "12.3公里";
    }
    void distanceDes()
    {
        QFETCH(double, metres);
        QFETCH(QString, text);
        UserNearItem item;
        item.distance = metres;
        QCOMPARE(item.distanceDes(), text);
    }

    void lastSeen_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("text");
        // The current time is passed in, so the texts don't depend on when the test runs.
        const QDateTime morning(QDate(2026, 12, 17), QTime(10, 0));
        QTest::newRow("299 s") << morning << qint64(299) << "刚刚";
        // 300 s is the first age given in minutes (300 / 60 = 5); 299 s still counts as just now.
        QTest::newRow("300 s") << morning << qint64(300) << "5分钟前";
        QTest::newRow("3599 s") << morning << qint64(3599) << "半小时前";
        QTest::newRow("7199 s") << morning << qint64(7199) << "一小时前";
        // From two hours on, a time is shown instead of an age: 10:00 less 7200 s is 08:00 the
        // same day.
        QTest::newRow("7200 s today") << morning << qint64(7200) << "08:00";
        // The same age across midnight: 01:00 less two hours is 23:00 on the 16th, so the date is
        // shown and not the time.
        QTest::newRow("7200 s yesterday") << QDateTime(QDate(2026, 12, 17), QTime(1, 0)) << qint64(7200) << "12-16";
        // A negative age puts the stamp ten minutes ahead of now, as when two clocks disagree. It
        // must read as just now, not as a negative number of minutes.
        QTest::newRow("future") << morning << qint64(-600) << "刚刚";
        // 02:30 less 9000 s (2 h 30 min) is exactly 00:00 of the same day. A stamp at midnight
        // shows the date, although other times of today show the hour.
        QTest::newRow("midnight seen at 02:30") << QDateTime(QDate(2026, 12, 17), QTime(2, 30)) << qint64(9000) << "12-17";
    }
    void lastSeen()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, age);
        QFETCH(QString, text);
        QCOMPARE(CarFriendRows::lastSeenText(now.addSecs(-age), now), text);
    }

    void distanceWithoutStamp()
    {
        const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
        // A vCard without a time stamp gives the distance alone, with no separator left hanging
        // after it.
        QCOMPARE(CarFriendRows::distanceAndLastSeen(QStringLiteral("100米"), XMPPvCardTemp(), now), QStringLiteral("100米"));
        // The stamp is two minutes before now, below the 300 s limit, so the just-now text follows
        // the separator.
        XMPPvCardTemp vCard = XMPPvCardTemp::vCardTempFromXml(
            QStringLiteral("<vCard xmlns='vcard-temp'><GEO><TS>2026-12-17 09:58:00</TS></GEO></vCard>"));
        QCOMPARE(CarFriendRows::distanceAndLastSeen(QStringLiteral("100米"), vCard, now), QStringLiteral("100米 | 刚刚"));
    }

    // The vCard text is parsed on each call, without DTDs or entities; a bad one gives none.
    void vCardParsing()
    {
        UserItem item;
        item.vCard = QStringLiteral("<vCard xmlns='vcard-temp'><NICKNAME>甲</NICKNAME><GENDER>2</GENDER></vCard>");
        QCOMPARE(item.vCardTemp().nickname(), QStringLiteral("甲"));
        QCOMPARE(item.vCardTemp().gender(), 2);
        // Sets the name on the temporary that vCardTemp() returned. The next call parses the text
        // again and still gives the old name, so a change has to go into the vCard text to last.
        item.vCardTemp().setNickname(QStringLiteral("乙"));
        QCOMPARE(item.vCardTemp().nickname(), QStringLiteral("甲"));
        // A document type makes the whole vCard null; it isn't read with the entity left out.
        item.vCard = QStringLiteral("<!DOCTYPE vCard [<!ENTITY x 'boom'>]><vCard xmlns='vcard-temp'><NICKNAME>&x;</NICKNAME></vCard>");
        QVERIFY(item.vCardTemp().isNull());
        item.vCard = QStringLiteral("<vCard xmlns='vcard-temp'><NICKNAME>");
        QVERIFY(item.vCardTemp().isNull());
        // Well-formed XML with the wrong root element is refused just like the truncated text
        // above.
        item.vCard = QStringLiteral("<other/>");
        QVERIFY(item.vCardTemp().isNull());
    }

    void userSearchRequests_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("searchType");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("sent");
        QTest::newRow("user name") << "老王_2" << 0 << "userName" << "老王_2";
        // User names travel in the escaped form of XEP-0106, where a space becomes \20 and @
        // becomes \40. The doubled backslashes are only C++ notation for single ones.
        QTest::newRow("escaped") << "a b@c" << 0 << "userName" << "a\\20b\\40c";
        QTest::newRow("plate") << "京A12345" << 1 << "lpno" << "京A12345";
    }
    void userSearchRequests()
    {
        QFETCH(QString, key);
        QFETCH(int, searchType);
        QFETCH(QString, member);
        QFETCH(QString, sent);
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        // Opening the screen is enough to send the search; no button is pressed.
        auto *screen = rig.open<UserSearchResultViewController>(
            QStringLiteral("UserSearchResultViewController"), {{"key", key}, {"searchType", searchType}});
        QVERIFY(screen);
        QCOMPARE(screen->title(), QStringLiteral("搜索结果"));
        QVERIFY(rig.waitFor(QStringLiteral("userSearch"), 1));
        const RecordedRequest request = rig.last(QStringLiteral("userSearch"));
        QCOMPARE(request.path, kWebPath);
        // The whole object is compared, so an extra member fails too: a name search must not also
        // send lpno, nor a plate search userName. Here the page values are JSON numbers starting
        // from 0, unlike the strings of the public list request.
        const QJsonObject expected{{member, sent}, {"pageNo", 0}, {"pageSize", 10}};
        QCOMPARE(request.params(), expected);
    }

    // Names, signature and gender sign of the rows; a tap opens the detail for the escaped name.
    void searchRows()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        NavigationController *nav = rig.app->homeNavController();
        // The tap at the end is checked against this navigation controller, so the shared
        // controller gets the same one. The Rig destructor clears it again.
        InteractionController::sharedInteractionController().setRootNavController(nav);
        // Queued before the screen opens, because opening sends the request. The three users cover
        // a vCard without a nickname, a vCard that is refused and one with a nickname.
        rig.api.enqueue(FakeReply::json(usersReply(
            QStringLiteral("userSearch"),
            {QJsonObject{{"userName", "wang\\40x"},
                         {"vCard", "<vCard xmlns='vcard-temp'><SIGNATURE>慢行</SIGNATURE><GENDER>2</GENDER></vCard>"}},
             QJsonObject{{"userName", "ent\\20one"},
                         {"vCard", "<!DOCTYPE vCard [<!ENTITY x 'boom'>]><vCard xmlns='vcard-temp'><NICKNAME>&x;</NICKNAME></vCard>"}},
             QJsonObject{{"userName", "nick"},
                         {"vCard", "<vCard xmlns='vcard-temp'><NICKNAME>小李</NICKNAME><GENDER>1</GENDER></vCard>"}}})));
        auto *screen = rig.open<UserSearchResultViewController>(QStringLiteral("UserSearchResultViewController"),
                                                                {{"key", "x"}, {"searchType", 0}});
        QVERIFY(QTest::qWaitFor([&] { return screen->dataArray().size() == 3; }, 5000));
        TableView *table = screen->tableView();
        QCOMPARE(screen->tableViewHeightForRowAtIndexPath(table, IndexPath{0, 0}), 66.0);
        TableViewCell *cell = screen->tableViewCellForRowAtIndexPath(table, IndexPath{0, 0});
        // Without a nickname the row falls back to the user name, unescaped for display: wang\40x
        // becomes wang@x.
        QCOMPARE(labelText(cell, 1001), QStringLiteral("wang@x"));
        QCOMPARE(labelText(cell, 1002), QStringLiteral("慢行"));
        QCOMPARE(labelText(cell, 1003), QStringLiteral("♀"));
        cell = screen->tableViewCellForRowAtIndexPath(table, IndexPath{0, 1});
        // The refused vCard must not cost the user their row: the name falls back to the user
        // name, and signature and gender stay empty.
        QCOMPARE(labelText(cell, 1001), QStringLiteral("ent one"));
        QCOMPARE(labelText(cell, 1002), QString());
        QCOMPARE(labelText(cell, 1003), QString());
        cell = screen->tableViewCellForRowAtIndexPath(table, IndexPath{0, 2});
        // A nickname wins over the user name "nick".
        QCOMPARE(labelText(cell, 1001), QStringLiteral("小李"));
        QCOMPARE(labelText(cell, 1003), QStringLiteral("♂"));

        // The list is global and may hold entries from earlier tests, so it is emptied just before
        // the tap whose single entry is counted.
        g_detailArguments.clear();
        screen->tableViewDidSelectRowAtIndexPath(table, IndexPath{0, 0});
        QCOMPARE(g_detailArguments.size(), 1);
        // The address keeps the escaped name, unlike the label. With wang@x there would be two @
        // signs and the domain could no longer be told from the name.
        QCOMPARE(g_detailArguments.first().value("jid").toString(), QStringLiteral("wang\\40x@velmor.local/Brasko"));
        QVERIFY(ScreenRegistry::isScreen(nav->topViewController(), QStringLiteral("RosterDetailViewController")));
        QVERIFY(g_detailArguments.first().value("vCard").value<XMPPvCardTemp>().signature() == QStringLiteral("慢行"));
    }

    void nearbyRequestsAndFilters()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        // Fixes the current time, so the last-seen text of the fixture's first user doesn't change
        // with the day of the run.
        FakeClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 31)));
        // Has to be set before the screen opens, since the first request goes out on opening and
        // carries this position.
        rig.app->setLastPhoneLocation(GeoCoordinate(39.912345678, 116.398765432));
        rig.api.enqueue(FakeReply::json(readJson(QStringLiteral("UserNearby.json"))));
        auto *screen = rig.open<NearyByViewController>(QStringLiteral("NearyByViewController"));
        QVERIFY(screen);
        QVERIFY(rig.waitFor(QStringLiteral("userNearby"), 1));
        RecordedRequest request = rig.last(QStringLiteral("userNearby"));
        QCOMPARE(request.path, kWebPath);
        // The unfiltered request: gender -1 stands for everyone, and brandId and productId are
        // absent, not empty. Later steps compare against this object or a changed copy of it.
        const QJsonObject all{{"latitude", 39.912345678}, {"longitude", 116.398765432}, {"gender", -1},
                              {"pageNo", 0},  {"pageSize", 10},  {"otherVehicle", false}};
        QCOMPARE(request.params(), all);

        // Rows: display name, distance and last seen, vehicle logo only with vehicles.
        QVERIFY(QTest::qWaitFor([&] { return screen->dataArray().size() == 2; }, 5000));
        // A reply ends the page; the pull-to-refresh header closes 0.3 s later.
        auto settle = [&] {
            QVERIFY(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
            // The header's delay runs on the fake clock, so it passes only when the clock is
            // moved; 400 ms is beyond its 0.3 s.
            clock.advance(400);
        };
        settle();
        TableViewCell *cell = screen->tableViewCellForRowAtIndexPath(screen->tableView(), IndexPath{0, 0});
        QCOMPARE(labelText(cell, 1001), QStringLiteral("张伟"));
        QCOMPARE(labelText(cell, 1004), QStringLiteral("357米 | 刚刚"));
        cell = screen->tableViewCellForRowAtIndexPath(screen->tableView(), IndexPath{0, 1});
        QCOMPARE(labelText(cell, 1001), QStringLiteral("far"));
        // The second user shows only a distance, without separator or last-seen text.
        QCOMPARE(labelText(cell, 1004), QStringLiteral("12.3公里"));

        // "同品牌" with a blank own brand: nothing until "确定", then the same request as "全部".
        screen->setVCardTemp(ownvCard(QStringLiteral("  "), QStringLiteral("345")));
        screen->filterButton(NearyByViewController::kSameBrand)->click();
        screen->filterButton(NearyByViewController::kMale)->click();
        screen->filterButton(NearyByViewController::kGenderAll)->click();
        // Leaves real time for a request to arrive, so that the unchanged count below shows the
        // filter clicks alone send nothing.
        QTest::qWait(50);
        QCOMPARE(rig.count(QStringLiteral("userNearby")), 1);
        QCOMPARE(screen->dataArray().size(), 2);
        // The selection changes at once, before it is confirmed, and choosing one vehicle filter
        // releases the other.
        QVERIFY(screen->filterButton(NearyByViewController::kSameBrand)->isSelected());
        QVERIFY(!screen->filterButton(NearyByViewController::kVehicleAll)->isSelected());
        screen->confirmButton()->click();
        QVERIFY(rig.waitFor(QStringLiteral("userNearby"), 2));
        QCOMPARE(rig.last(QStringLiteral("userNearby")).params(), all);
        settle();

        // "其他" with "女": both own ids and otherVehicle true.
        screen->setVCardTemp(ownvCard(QStringLiteral("12"), QStringLiteral("345")));
        screen->filterButton(NearyByViewController::kOther)->click();
        screen->filterButton(NearyByViewController::kFemale)->click();
        screen->confirmButton()->click();
        QVERIFY(rig.waitFor(QStringLiteral("userNearby"), 3));
        // A copy of the unfiltered parameters: insert replaces the gender and adds the two ids,
        // which are sent as strings.
        QJsonObject other = all;
        other.insert("gender", 2);
        other.insert("brandId", "12");
        other.insert("productId", "345");
        other.insert("otherVehicle", true);
        QCOMPARE(rig.last(QStringLiteral("userNearby")).params(), other);
        settle();

        // "同车型": the product only.
        screen->filterButton(NearyByViewController::kSameModel)->click();
        screen->confirmButton()->click();
        QVERIFY(rig.waitFor(QStringLiteral("userNearby"), 4));
        const QJsonObject sameModel = rig.last(QStringLiteral("userNearby")).params();
        // Only the vehicle members are checked here. The gender still selected from the step
        // before isn't compared.
        QCOMPARE(sameModel.value("productId"), QJsonValue("345"));
        QVERIFY(!sameModel.contains("brandId"));
        QCOMPARE(sameModel.value("otherVehicle"), QJsonValue(false));
    }

    void nearbyWithoutPosition()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        // Having no known position doesn't hold the request back; both coordinates go out as 0. A
        // missing member would be undefined and fail these comparisons.
        rig.app->setLastPhoneLocation(std::nullopt);
        rig.open<NearyByViewController>(QStringLiteral("NearyByViewController"));
        QVERIFY(rig.waitFor(QStringLiteral("userNearby"), 1));
        const QJsonObject p = rig.last(QStringLiteral("userNearby")).params();
        QCOMPARE(p.value("latitude"), QJsonValue(0));
        QCOMPARE(p.value("longitude"), QJsonValue(0));
    }

    // The filter button on the window: "1" takes it off, "9" shows it again; the panel opens.
    void nearbySliderNotices()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        FakeClock clock;
        auto *screen = rig.open<NearyByViewController>(QStringLiteral("NearyByViewController"));
        QVERIFY(screen && screen->slideBtn());
        // Lets pending events run after the push before the button's place on the window is
        // checked.
        QCoreApplication::processEvents();
        AppWindow *window = rig.app->window();
        QCOMPARE(screen->slideBtn()->parentWidget(), window);
        QVERIFY(!screen->slideBtn()->isHidden());
        NotificationCenter &center = NotificationCenter::defaultCenter();
        // "1" must do both: hide the button and take it off the window. As a child of the window
        // and not of the screen's view, it could otherwise stay over other screens.
        center.post(QString(NotificationName::nearbySliderView), QStringLiteral("1"));
        QVERIFY(screen->slideBtn()->isHidden());
        QVERIFY(screen->slideBtn()->parentWidget() != window);
        // Any value but the two handled ones is tried with "3"; it must not bring the button back.
        center.post(QString(NotificationName::nearbySliderView), QStringLiteral("3"));
        QVERIFY(screen->slideBtn()->isHidden());
        center.post(QString(NotificationName::nearbySliderView), QStringLiteral("9"));
        QVERIFY(!screen->slideBtn()->isHidden());
        QCOMPARE(screen->slideBtn()->parentWidget(), window);

        KZSlideView *panel = screen->selectSlideView();
        QCOMPARE(panel->direction(), int(KZSlideViewDirectionDown));
        // Closed, the panel lies just above the top edge: one 200 high would stand at y = -200 and
        // slide down to 0.
        QCOMPARE(panel->y(), -panel->height());
        screen->slideBtn()->click();
        // The slide runs on the fake clock, and one second is enough to finish it.
        clock.advance(1000);
        QVERIFY(panel->isOpen());
        QCOMPARE(panel->y(), 0); // right under the navigation bar, which the view lies under
        QVERIFY(screen->slideBtn()->isSelected());
        // The same call closes a panel that is open, and the button's selected state follows it.
        screen->showSlide();
        clock.advance(1000);
        QVERIFY(!panel->isOpen());
        QVERIFY(!screen->slideBtn()->isSelected());
    }

    void addFriend_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("toast");
        // An empty toast column means the search is expected to go ahead. For kind, 0 is the user
        // name and 1 the plate.
        QTest::newRow("empty name") << "" << 0 << "请输入用户名";
        // Blanks alone count as no input and get the message for the chosen kind. " a" further
        // down is refused as invalid instead, so the text isn't simply trimmed and accepted.
        QTest::newRow("blank name") << "   " << 0 << "请输入用户名";
        QTest::newRow("empty plate") << "" << 1 << "请输入车牌号";
        QTest::newRow("plate") << "京A12345" << 1 << "";
        // Chinese letters, digits and the underscore are all accepted in a query.
        QTest::newRow("name") << "车友_9" << 0 << "";
        QTest::newRow("leading blank") << " a" << 0 << "请输入正确的查询条件";
        QTest::newRow("inner blank") << "a b" << 0 << "请输入正确的查询条件";
        QTest::newRow("punctuation") << "a!" << 1 << "请输入正确的查询条件";
    }
    void addFriend()
    {
        QFETCH(QString, query);
        QFETCH(int, kind);
        QFETCH(QString, toast);
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        auto *screen = rig.open<AddBuddyViewController>(QStringLiteral("AddBuddyViewController"));
        QVERIFY(screen);
        QCoreApplication::processEvents();
        QCOMPARE(screen->title(), QStringLiteral("添加车友"));
        QCOMPARE(screen->btnGroup()->selectedIndex(), 0);
        screen->btnGroup()->setSelectedIndex(kind);
        screen->key()->setText(query);
        screen->searchButton()->click();
        NavigationController *nav = rig.app->homeNavController();
        if (!toast.isEmpty()) {
            // Exactly one toast, and the screen stays on top: refused input must not open the
            // results.
            QCOMPARE(rig.toasts(), QStringList{toast});
            QCOMPARE(nav->topViewController(), screen);
            return;
        }
        QVERIFY(rig.toasts().isEmpty());
        auto *results = qobject_cast<UserSearchResultViewController *>(nav->topViewController());
        QVERIFY(results);
        // The selected index is passed on as the search type and the query arrives unchanged;
        // escaping is left to the request.
        QCOMPARE(results->searchType(), kind);
        QCOMPARE(results->searchkey(), query);
    }

    void publicList()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        FakeClock clock;
        auto *list = rig.open<PublicListViewController>(QStringLiteral("PublicListViewController"));
        QVERIFY(list);
        // Gives any delayed loading time to run, to show that the list doesn't ask for vehicles
        // before the map has a position.
        clock.advance(1500);
        QCoreApplication::processEvents();
        QCOMPARE(rig.count(QStringLiteral("findVehicleListByPoint")), 0); // no position yet

        // The first vehicle has a latitude but no longitude or owner, and the second has neither
        // coordinate. The rows and taps below depend on these gaps.
        const QJsonArray vehicles{
            QJsonObject{{"licensePlateNo", "京A1"}, {"latitude", "39.9"}, {"distance", "999.9"}, {"serviceTypeDesc", "出租"}},
            QJsonObject{{"licensePlateNo", "京A2"}, {"ownerName", "王"}, {"distance", "1000.5"}}};
        // Has to be queued before the position is simulated, because that is what sets off the
        // request.
        rig.api.enqueue(FakeReply::json(QJsonObject{{"cmd", "findVehicleListByPoint"}, {"result", 0}, {"pageNo", 0},
                                                    {"pages", 1}, {"detail", QJsonObject{{"vehicleList", vehicles}}}}));
        FakeMapView::simulateUserLocation(MapCoordinate(39.98765432109, 116.4833121));
        clock.advance(500);
        QVERIFY(rig.waitFor(QStringLiteral("findVehicleListByPoint"), 1));
        const RecordedRequest request = rig.last(QStringLiteral("findVehicleListByPoint"));
        QCOMPARE(request.path, QStringLiteral("/saasapi/saasapi"));
        // The expected values come from the position the map reports, not from the numbers given
        // above, so the request is held to what the screen itself could read.
        const MapCoordinate at = list->mapView()->userLocation()->location();
        // Shortest format writes as many digits as are needed to read back the same double. This
        // service takes its coordinates and page values as strings.
        const QJsonObject expected{{"longitude", QString::number(at.longitude, 'g', QLocale::FloatingPointShortest)},
                                   {"latitude", QString::number(at.latitude, 'g', QLocale::FloatingPointShortest)},
                                   {"pageNo", "0"},
                                   {"onePageNum", "20"}};
        QCOMPARE(request.params(), expected);
        // Guards the expectation itself: the usual six significant digits would give 116.483, only
        // 7 characters, so a longer text shows that the precision was kept.
        QVERIFY(expected.value("longitude").toString().size() > 8);

        QVERIFY(QTest::qWaitFor([&] { return list->mData().size() == 2; }, 5000));
        QCOMPARE(list->footerView()->statusLabel()->text(), QStringLiteral("已加载全部内容"));
        TableViewCell *cell = list->tableViewCellForRowAtIndexPath(list->tableView(), IndexPath{0, 0});
        // Metres are cut off, not rounded: 999.9 shows as 999. This differs from distanceDes,
        // where 999.6 becomes 1000.
        QCOMPARE(labelText(cell, 1005), QStringLiteral("999 m"));
        QCOMPARE(labelText(cell, 1001), QStringLiteral("车主: --"));
        cell = list->tableViewCellForRowAtIndexPath(list->tableView(), IndexPath{0, 1});
        QCOMPARE(labelText(cell, 1005), QStringLiteral("1.0 km"));

        // Declared before the observer, whose callback writes to it by reference, so it is
        // destroyed after the observer.
        QVariant shown;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, QString(NotificationName::show_public_vehicle),
                                                        [&shown](const Notification &n) { shown = n.object; });
        // Without either coordinate the tap shows a toast and posts nothing. This row is tapped
        // first, while shown is still unset.
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath{0, 1});
        QVERIFY(!shown.isValid());
        QCOMPARE(rig.toasts(), QStringList{QStringLiteral("该车辆没有位置信息")});
        // A latitude alone is enough for the notice to be posted; the missing longitude arrives as
        // an empty string.
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath{0, 0});
        const QVariantMap posted = shown.toMap();
        QCOMPARE(posted.value("lpno").toString(), QStringLiteral("京A1"));
        QCOMPARE(posted.value("latitude").toString(), QStringLiteral("39.9"));
        QCOMPARE(posted.value("longitude").toString(), QString());
        QCOMPARE(posted.value("serviceTypeDesc").toString(), QStringLiteral("出租"));
    }

    void screensFromRegistry_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"NearyByViewController", "UserSearchResultViewController", "AddBuddyViewController",
                                 "PublicListViewController"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void screensFromRegistry()
    {
        QFETCH(QString, name);
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        QVERIFY(ScreenRegistry::isRegistered(name));
        // All four screens get the same arguments, so each must also cope with ones meant for
        // another screen.
        ViewController *screen = ScreenRegistry::create(name, {{"key", "x"}});
        // A placeholder made under the right name would pass a plain null check, so it is ruled
        // out explicitly.
        QVERIFY(!qobject_cast<PlaceholderViewController *>(screen));
        // inherits() compares class names from the meta-object, which ties the registered name to
        // the real class without a cast for each type.
        QVERIFY(screen->inherits(name.toLatin1().constData()));
        rig.app->homeNavController()->pushViewController(screen, false);
        QCoreApplication::processEvents();
        QVERIFY(screen->view()->isVisible());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included below
// for its slots to be found and linked.
VELMOR_TEST_MAIN(TestCarfriendNearby)
#include "tst_carfriend_nearby.moc"
