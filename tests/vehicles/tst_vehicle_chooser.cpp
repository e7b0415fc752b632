/*
 * Tests the screen that shows a row of buttons for the session's vehicles: it fetches the list on
 * refresh_my_vehicles, picks the current vehicle and announces both. Each test builds a Rig, which
 * prepares a logged-in session, lets AppDelegate create the chooser and records three
 * notifications. Most tests go through refreshWith(), which sets a reply, posts the refresh and
 * waits for the chooser's own notification. Failed replies post none, so those tests post by hand
 * and wait for another sign. The user's list, the current vehicle and the buttons must agree
 * afterwards, often down to the same object.
 */
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "FolderView.h"
#include "KZImageButton.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "ScrollView.h"
#include "Session.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleChoiceViewController.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::visibleAlert;

namespace {

// An empty screen for the home stack and for the root of the window's stack. Q_OBJECT in classes
// of a .cpp file is what makes the .moc include at the end necessary.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Gives five listed vehicles, 880101 to 880105, and one without a plate, 880100, which the chooser
// leaves out.
const QString kFive = u"replies/AvailableObjListFive.json"_s;
// Leaves the session with a list that is empty.
const QString kEmpty = u"replies/AvailableObjListEmpty.json"_s;
// The `result` 11 reply, which leaves the session with no list at all.
const QString kNone = u"replies/AvailableObjListNone.json"_s;

// Stands for a vehicle known before any list has come. Since it is a separate object, comparing
// pointers shows whether the list's own record has replaced it.
VehiclePtr vehicleWithId(const QString &objId)
{
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->objId = objId;
    vehicle->lpno = u"沪Z00000"_s;
    return vehicle;
}

// A logged-in session whose delegate made the home stack and the chooser (a plain home screen,
// off the window), the API on a loopback server and a shown window for the folder and alerts.
struct Rig
{
    // Members are destroyed in reverse order, so the server outlives the delegate and the window
    // that may still talk to it.
    FakeApiServer api;
    FakeAnalytics analytics;
    AppDelegate app;
    UserDataPtr user = std::make_shared<UserData>();
    AppWindow window;
    // Owned by the Rig as a plain pointer; ~Rig() deletes it after the window has let go of it.
    BaseUINavigationController *stack = nullptr;
    VehicleChoiceViewController *chooser = nullptr;
    QObject observer;
    // Entry i here and entry i in `objects` come from the same notification. Tests that read
    // objects by index after a clear must clear both lists; clearing this one alone shifts them
    // against each other.
    QStringList posted;
    QList<QVariant> objects;

    explicit Rig(const QString &defaultPrivObjId = QString())
    {
        // The order matters from here to initSystemControllers(): the icon address, the signed-in
        // user and the home screen's factory are all in place before the delegate builds its
        // controllers, and the chooser can be fetched only afterwards.
        api.useAsApi();
        auto init = std::make_shared<SystemInit>();
        // Domain and path together form the icon address, so pictures are requested from the fake
        // server, as /img/car_red.png for example.
        init->detail.sysConfig.VecIconDomain = api.baseUrl().toString();
        init->detail.sysConfig.VecIconPath = u"/img/"_s;
        app.setSysInitData(init);
        SigninDetail sign;
        sign.userId = u"100238"_s;
        sign.defaultPrivObjId = defaultPrivObjId;
        user->setUserId(sign.userId);
        user->setUserName(u"wanglei88"_s);
        user->setSignData(sign);
        app.setUserData(user);
        app.setIsLogin(true);
        ScreenRegistry::registerScreen(u"HomeViewController"_s, [](const QVariantMap &) { return new PlainScreen; });
        app.initSystemControllers();
        chooser = qobject_cast<VehicleChoiceViewController *>(Session::vehicleChoiceViewController());

        stack = new BaseUINavigationController(new PlainScreen);
        // The layout numbers in the tests rest on the width of 320: a page holds four buttons of
        // 80.
        window.resize(320, 568);
        window.setRootViewController(stack);
        window.makeKeyAndVisible();

        for (const QLatin1String name : {NotificationName::vehicle_choiced, NotificationName::my_vehicle_list_refreshed,
                                         NotificationName::contract_time}) {
            // Observing starts after the setup, so the lists hold only what the tests cause. The
            // common prefix is cut off; the constant contract_time carries the text
            // "contract.time", hence the dot in the expected names.
            NotificationCenter::defaultCenter().addObserver(&observer, name, [this](const Notification &n) {
                posted << QString(n.name).remove(u"com.velmor.action."_s);
                objects << n.object;
            });
        }
    }
    ~Rig()
    {
        FolderView::closeCurrentFolder();
        // The window gives up its root first, so it never holds a controller that has been
        // deleted.
        window.setRootViewController(nullptr);
        delete stack;
        flushDeletes();
    }

    // Answers the next list request with `fixture` and waits for the chooser to post the list.
    bool refreshWith(const QString &fixture)
    {
        api.replyForCmd(u"availableObjList"_s, fixture);
        // Earlier refreshes stay in `posted`, so the wait is for one more entry than before and
        // not for the first. It returns false after 5 s, which is what a reply without a list
        // notification would lead to.
        const int before = int(posted.count(u"my_vehicle_list_refreshed"_s));
        NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
        return QTest::qWaitFor([&] { return posted.count(u"my_vehicle_list_refreshed"_s) > before; }, 5000);
    }
    // No list and an empty list look the same here. Tests that need the difference ask
    // availableObjList() itself.
    QList<VehiclePtr> list() const
    {
        const auto &held = user->availableObjList();
        return held && held->detail.privates ? *held->detail.privates : QList<VehiclePtr>();
    }
    QStringList titles() const
    {
        QStringList out;
        for (KZImageButton *button : chooser->vehicleButtons())
            out << button->titleForState(Button::Normal);
        return out;
    }
    int sent(const QString &cmd) const { return int(api.requestsForCmd(cmd).size()); }
};

} // namespace

class TestVehicleChooser : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The Rig is a local of the test function and already gone here. Resetting the pointer
        // keeps its session from reaching the next test.
        Session::setCurrent(nullptr);
        flushDeletes();
    }

    // The login's provisional vehicle gives way to the list's record; the row is built before
    // anyone shows it; five vehicles make two pages with the fifth on the second.
    void listReplyBuildsTheRow()
    {
        Rig rig;
        QVERIFY(rig.chooser);
        QCOMPARE(ScreenRegistry::isRegistered(u"VehicleChoiceViewController"_s), true);
        QVERIFY(!rig.chooser->isViewLoaded());
        // Has the id of the fifth record but is another object, so the comparison with list.at(4)
        // below holds only if the chooser swaps it for the list's record.
        const VehiclePtr provisional = vehicleWithId(u"880105"_s);
        rig.user->setCurSelectedVechile(provisional);

        QVERIFY(rig.refreshWith(kFive));
        const QList<RecordedRequest> requests = rig.api.requestsForCmd(u"availableObjList"_s);
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].params().isEmpty());
        QCOMPARE(requests[0].auth().toObject().value(u"userName"_s).toString(), u"wanglei88"_s);

        // The vehicle without plate is neither listed nor shown.
        const QList<VehiclePtr> list = rig.list();
        QCOMPARE(list.size(), 5);
        QCOMPARE(list.first()->objId, u"880101"_s);
        QCOMPARE(rig.titles(), (QStringList{u"家用车"_s, u"沪A10002"_s, u"沪A10003"_s, u"公司车"_s, u"老爸的车"_s}));

        const VehiclePtr current = rig.user->curSelectedVechile();
        QCOMPARE(current, list.at(4));
        QVERIFY(current != provisional);
        // The choice is announced before the list. refreshWith() returns on the second
        // notification, so by then the first has been recorded as well.
        QCOMPARE(rig.posted, (QStringList{u"vehicle_choiced"_s, u"my_vehicle_list_refreshed"_s}));
        QCOMPARE(rig.objects[0].value<VehiclePtr>(), current);
        QCOMPARE(rig.objects[1].value<AvailableObjList>().detail.privates->size(), 5);

        QVERIFY(rig.chooser->isViewLoaded());
        QCOMPARE(rig.chooser->view()->height(), VehicleChoiceViewController::kRowHeight);
        ScrollView *row = rig.chooser->container();
        // Four buttons of 80 fill a page of 320, so five need two pages: 2 × 320 = 640. The button
        // at index 4 opens the second page at x = 320, and the row has scrolled there because that
        // vehicle is current.
        QCOMPARE(row->contentSize(), QSizeF(640, 60));
        QVERIFY(row->isPagingEnabled());
        QCOMPARE(row->contentOffset(), QPointF(320, 0));
        const QList<KZImageButton *> buttons = rig.chooser->vehicleButtons();
        QCOMPARE(buttons.size(), 5);
        // A tag is 10000 plus the index in the list, so index 4 gives 10004.
        QCOMPARE(buttons[4]->tag(), 10004);
        QCOMPARE(row->contentFrame(buttons[4]), QRectF(320, 0, 80, 60));
        QCOMPARE(rig.chooser->curSelectedButton(), buttons[4]);
        QVERIFY(buttons[4]->isSelected());
        QCOMPARE(buttons[4]->imageSize(), QSizeF(30, 30));
        QVERIFY(!buttons[4]->backgroundImageForState(Button::Selected).isNull());
        QCOMPARE(buttons[4]->titleColorForState(Button::Normal), QColor(Qt::white));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!buttons[i]->isSelected());
        // Pictures come from the icon address; a vehicle without picture keeps the placeholder.
        QStringList pictures;
        // The lambda runs again on each try and collects the GET paths from scratch, so retries do
        // not add up. Four are enough for five vehicles, because one has no picture.
        QTRY_VERIFY([&] {
            pictures.clear();
            for (const RecordedRequest &r : rig.api.requests())
                if (r.method == "GET")
                    pictures << r.path;
            return pictures.size() >= 4;
        }());
        // The pictures may be requested in any order, so the paths are sorted before the
        // comparison.
        pictures.sort();
        QCOMPARE(pictures, (QStringList{u"/img/car_black.png"_s, u"/img/car_blue.png"_s, u"/img/car_red.png"_s,
                                        u"/img/car_white.png"_s}));

        // A second reply rebuilds the row from scratch: still five buttons, one selected.
        QVERIFY(rig.refreshWith(kFive));
        QCOMPARE(rig.chooser->vehicleButtons().size(), 5);
        // The second reply brings new records, and the current vehicle must be the one in the new
        // list, not the old object with the same id.
        QCOMPARE(rig.user->curSelectedVechile(), rig.list().at(4));
        // Two notifications for each of the two refreshes.
        QCOMPARE(rig.posted.size(), 4);
    }

    void currentVehicleRule_data()
    {
        QTest::addColumn<QString>("before"); // objId of the current vehicle before the reply; "" for none
        QTest::addColumn<QString>("defaultPrivObjId");
        QTest::addColumn<QString>("chosen");
        // A listed current vehicle wins over the login default, 880102 here.
        QTest::newRow("kept by objId") << "880103" << "880102" << "880103";
        // The login default counts only when there was no current vehicle. Here there was one,
        // 880999, so the choice falls to the first, 880101, although the default 880102 is listed.
        QTest::newRow("gone from the list: first") << "880999" << "880102" << "880101";
        QTest::newRow("no current: login default") << "" << "880104" << "880104";
        QTest::newRow("no current, default not listed: first") << "" << "880999" << "880101";
        QTest::newRow("no current, no default: first") << "" << "" << "880101";
        // 880100 is in the reply but has no plate. It counts as not listed, both as the current
        // vehicle and, in the next row, as the default.
        QTest::newRow("current has no plate: first") << "880100" << "880100" << "880101";
        QTest::newRow("default has no plate: first") << "" << "880100" << "880101";
    }

    void currentVehicleRule()
    {
        QFETCH(QString, before);
        QFETCH(QString, defaultPrivObjId);
        QFETCH(QString, chosen);
        Rig rig(defaultPrivObjId);
        if (!before.isEmpty())
            rig.user->setCurSelectedVechile(vehicleWithId(before));
        QVERIFY(rig.refreshWith(kFive));
        const VehiclePtr current = rig.user->curSelectedVechile();
        QVERIFY(current);
        QCOMPARE(current->objId, chosen);
        // contains() compares shared pointers, so a copy with the right id would not pass.
        QVERIFY(rig.list().contains(current));
        QCOMPARE(rig.objects.first().value<VehiclePtr>(), current);
        QCOMPARE(rig.chooser->curSelectedButton()->titleForState(Button::Normal), current->displayName());
    }

    // `result` 11: no list, no current vehicle, a choice without object, no buttons; the next list
    // chooses by the login's default vehicle since there is no current vehicle any more.
    void noVehicleReply()
    {
        Rig rig(u"880104"_s);
        rig.user->setCurSelectedVechile(vehicleWithId(u"880102"_s));
        QVERIFY(rig.refreshWith(kFive));
        // The current 880102 wins over the default 880104 as long as it exists. After the reply
        // without vehicles the same fixture gives 880104.
        QCOMPARE(rig.user->curSelectedVechile()->objId, u"880102"_s);
        rig.posted.clear();
        rig.objects.clear();

        QVERIFY(rig.refreshWith(kNone));
        // A null list, unlike the empty one that kEmpty leaves; addVehicleAlert() depends on this
        // difference.
        QVERIFY(!rig.user->availableObjList());
        QVERIFY(!rig.user->curSelectedVechile());
        QCOMPARE(rig.posted, (QStringList{u"vehicle_choiced"_s, u"my_vehicle_list_refreshed"_s}));
        // The notification still goes out, with an invalid QVariant in place of a vehicle, so
        // receivers have to expect one.
        QVERIFY(!rig.objects[0].isValid());
        QVERIFY(rig.chooser->vehicleButtons().isEmpty());
        QCOMPARE(rig.chooser->container()->contentSize().width(), 0.0);
        QVERIFY(!rig.chooser->curSelectedButton());
        QVERIFY(!visibleAlert(&rig.window));

        QVERIFY(rig.refreshWith(kFive));
        QCOMPARE(rig.user->curSelectedVechile()->objId, u"880104"_s);
        QCOMPARE(rig.chooser->vehicleButtons().size(), 5);
    }

    // Other failures change nothing and show nothing.
    void otherFailuresChangeNothing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("refusal") << R"({"result": 3, "resultNote": "系统繁忙"})";
        QTest::newRow("not JSON") << "<html>oops</html>";
    }

    void otherFailuresChangeNothing()
    {
        QFETCH(QString, reply);
        Rig rig;
        QVERIFY(rig.refreshWith(kFive));
        const VehiclePtr current = rig.user->curSelectedVechile();
        rig.posted.clear();
        rig.api.replyForCmd(u"availableObjList"_s, FakeReply::raw(reply.toUtf8(), "application/json"));
        NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
        // Nothing is posted for these replies, so refreshWith() could not be used. The count of 2
        // includes the first good refresh, and the pause after it gives the reply time to be
        // handled.
        QTRY_COMPARE(rig.sent(u"availableObjList"_s), 2);
        QTest::qWait(100);
        QVERIFY(rig.posted.isEmpty());
        QCOMPARE(rig.user->curSelectedVechile(), current);
        QCOMPARE(rig.list().size(), 5);
        QCOMPARE(rig.chooser->vehicleButtons().size(), 5);
        // A reply that did arrive plans no resend, even when it cannot be read. A closed
        // connection does, as networkFailuresResend() shows.
        QCOMPARE(rig.chooser->pendingResendMs(), 0);
        QVERIFY(VelmorTest::toastTexts(&rig.window).isEmpty());
    }

    // A successful reply whose list is missing or not a list of records is a protocol error: the
    // toast says so, nobody is asked to add a vehicle and the session keeps what it had.
    void malformedListIsAProtocolError_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("hadVehicles");
        // Keeps the rest of the reply in order, so that only the value given as the list is wrong.
        const auto withList = [](const QJsonValue &list) {
            return QJsonObject{{"result", 0}, {"detail", QJsonObject{{"hasPrivate", 1}, {"private", list}}}};
        };
        const QList<std::pair<const char *, QJsonObject>> replies = {
            {"no detail", QJsonObject{{"result", 0}}},
            {"detail a list", QJsonObject{{"result", 0}, {"detail", QJsonArray{}}}},
            {"no list", QJsonObject{{"result", 0}, {"detail", QJsonObject{{"hasPrivate", 0}}}}},
            {"null list", withList(QJsonValue())},
            {"list a text", withList(u"[]"_s)},
            {"list an object", withList(QJsonObject{{"lpno", "沪A10001"}})},
            {"elements not records", withList(QJsonArray{1, u"沪A10001"_s})},
        };
        // Seven replies, each with and without an earlier list, give 14 rows. Without one, the
        // session must still be empty-handed afterwards; with one, all five vehicles must remain.
        for (bool had : {false, true}) {
            for (const auto &[name, reply] : replies)
                QTest::addRow("%s, %s", name, had ? "with vehicles" : "first reply") << reply << had;
        }
    }

    void malformedListIsAProtocolError()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, hadVehicles);
        Rig rig;
        if (hadVehicles)
            QVERIFY(rig.refreshWith(kFive));
        const VehiclePtr current = rig.user->curSelectedVechile();
        rig.posted.clear();
        rig.api.replyForCmd(u"availableObjList"_s, FakeReply::json(reply));
        NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
        // The toast is also the sign that the reply has been handled, which gives the checks for
        // an unchanged session their meaning.
        QTRY_COMPARE(VelmorTest::toastTexts(&rig.window), QStringList{u"数据协议错误"_s});
        QVERIFY(!visibleAlert(&rig.window));
        QVERIFY(rig.posted.isEmpty());
        // Tells "no list" from "empty list". An empty one stored here would keep the add-vehicle
        // alert from appearing on a later reply without vehicles.
        QCOMPARE(bool(rig.user->availableObjList()), hadVehicles);
        QCOMPARE(rig.list().size(), hadVehicles ? 5 : 0);
        QCOMPARE(rig.user->curSelectedVechile(), current);
        QCOMPARE(rig.chooser->vehicleButtons().size(), hadVehicles ? 5 : 0);
    }

    // The alert only when the session had no list before a reply without vehicles.
    void addVehicleAlert()
    {
        Rig rig;
        QVERIFY(rig.refreshWith(kEmpty));
        AlertView *alert = visibleAlert(&rig.window);
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"提示"_s);
        QCOMPARE(alert->message(), u"您还没有添加车辆,是否现在添加？"_s);
        QCOMPARE(alert->buttonTitleAtIndex(0), u"取消"_s);
        QCOMPARE(alert->buttonTitleAtIndex(1), u"确定"_s);
        QVERIFY(!rig.user->curSelectedVechile());
        QVERIFY(!rig.objects.first().isValid());
        alert->clickButtonAtIndex(0);
        // "取消" leaves the home stack with just its first screen.
        QCOMPARE(rig.app.homeNavController()->viewControllers().size(), 1);

        // The session now holds a list (an empty one): no alert.
        QVERIFY(rig.refreshWith(kEmpty));
        QVERIFY(!visibleAlert(&rig.window));
        // Going from five vehicles to none raises no alert either, since the session held a list
        // before the reply.
        QVERIFY(rig.refreshWith(kFive));
        QVERIFY(rig.refreshWith(kEmpty));
        QVERIFY(!visibleAlert(&rig.window));

        // After "no vehicle" the session has no list again; "确定" opens the add-vehicle form.
        QVERIFY(rig.refreshWith(kNone));
        // This reply raises no alert itself, but it drops the list. The next empty reply therefore
        // finds none, and the alert comes back.
        QVERIFY(!visibleAlert(&rig.window));
        QVERIFY(rig.refreshWith(kEmpty));
        alert = visibleAlert(&rig.window);
        QVERIFY(alert);
        alert->clickButtonAtIndex(1);
        // The form opens on the delegate's home stack and not on the stack shown in the Rig's
        // window.
        NavigationController *home = rig.app.homeNavController();
        QTRY_COMPARE(home->viewControllers().size(), 2);
        QVERIFY(ScreenRegistry::isScreen(home->topViewController(), u"AddVehicleViewController"_s));
    }

    // A tap, also on the current vehicle: the folder closes, the vehicle becomes current, both
    // notifications go out and the server records the default vehicle.
    void tapChoosesVehicle()
    {
        Rig rig;
        QVERIFY(rig.refreshWith(kFive));
        const QList<VehiclePtr> list = rig.list();
        // There was neither a current vehicle nor a login default, so the first one is current and
        // the click on button 0 below is a tap on the current vehicle.
        QCOMPARE(rig.user->curSelectedVechile(), list.at(0));
        FolderView::openFolder(&rig.window, rig.chooser, BaseViewController::folderSplitY);
        QVERIFY(FolderView::currentFolder());
        QCOMPARE(rig.chooser->view()->geometry(), QRect(0, 64, 320, 60));
        rig.posted.clear();
        rig.objects.clear();

        const QList<KZImageButton *> buttons = rig.chooser->vehicleButtons();
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        // Checked without waiting: the folder closes and the choice is announced within the click
        // itself. Only the request to the server is awaited.
        QVERIFY(!FolderView::currentFolder());
        QCOMPARE(rig.user->curSelectedVechile(), list.at(0));
        QCOMPARE(rig.posted, (QStringList{u"vehicle_choiced"_s, u"contract.time"_s}));
        QCOMPARE(rig.objects[0].value<VehiclePtr>(), list.at(0));
        QTRY_COMPARE(rig.sent(u"setDefaultServiceObj"_s), 1);
        QList<RecordedRequest> defaults = rig.api.requestsForCmd(u"setDefaultServiceObj"_s);
        QCOMPARE(defaults.size(), 1);
        QCOMPARE(defaults[0].params(), (QJsonObject{{"defaultPrivObjId", "880101"}}));
        QVERIFY(buttons[0]->isSelected());

        // Another vehicle: the selected look moves; the default-vehicle reply changes nothing.
        rig.posted.clear();
        rig.api.replyForCmd(u"setDefaultServiceObj"_s, FakeReply::json(QJsonObject{{"result", 5}}));
        buttons[3]->click();
        // The choice holds right after the click, before any answer can have come. The refusal
        // with result 5 must not take it back later.
        QCOMPARE(rig.user->curSelectedVechile(), list.at(3));
        QCOMPARE(rig.chooser->curSelectedButton(), buttons[3]);
        QVERIFY(!buttons[0]->isSelected());
        QVERIFY(buttons[3]->isSelected());
        QTRY_COMPARE(rig.sent(u"setDefaultServiceObj"_s), 2);
        QTest::qWait(50);
        QCOMPARE(rig.api.requestsForCmd(u"setDefaultServiceObj"_s)[1].params().value("defaultPrivObjId").toString(), u"880104"_s);
        QCOMPARE(rig.user->curSelectedVechile(), list.at(3));
        QCOMPARE(rig.posted, (QStringList{u"vehicle_choiced"_s, u"contract.time"_s}));

        // A tag outside the list does nothing.
        rig.posted.clear();
        // With five vehicles the valid tags are 10000 to 10004. 9999 gives index -1, 10005 gives
        // 5, one past the end, and 10099 gives 99; none of them may post or send anything.
        for (int tag : {9999, 10005, 10099}) {
            Button stray;
            stray.setTag(tag);
            rig.chooser->onVehicleBtnAction(&stray);
        }
        rig.chooser->onVehicleBtnAction(nullptr);
        QVERIFY(rig.posted.isEmpty());
        QTest::qWait(50);
        QCOMPARE(rig.sent(u"setDefaultServiceObj"_s), 2);
        QCOMPARE(rig.user->curSelectedVechile(), list.at(3));
    }

    // Network failures: resends after 2 s, 4 s, 8 s … up to 60 s on the clock; a reply ends them,
    // and a pending resend dies with the chooser.
    void networkFailuresResend()
    {
        // Declared before the Rig, so the clock exists when the chooser is created and outlives
        // it.
        FakeClock clock;
        Rig rig;
        // Connections closed without an answer (the network layer may try a closed one again at
        // once: requests are counted per pause, not one by one).
        bool failing = true;
        // Answers every request, whatever its command, and reads `failing` each time, so changing
        // the variable switches the server's behaviour in mid-test.
        rig.api.setHandler([&](const RecordedRequest &) {
            return failing ? FakeReply::close() : FakeReply::fromFile(kFive);
        });
        NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
        // Each pause doubles the last one; 32000 would become 64000 and is held at 60000. The
        // second 60000 shows that it stays there.
        const QList<int> pauses{2000, 4000, 8000, 16000, 32000, 60000, 60000};
        for (int i = 0; i < pauses.size(); ++i) {
            // Waits until the failure has been noticed and the next resend planned. Moving the
            // clock earlier would pass over a timer that does not run yet.
            QTRY_COMPARE(rig.chooser->pendingResendMs(), pauses[i]);
            const int before = rig.sent(u"availableObjList"_s);
            // Stops 1 ms short: 1999 ms into the first pause nothing may be sent, and the last
            // millisecond below must send it.
            clock.advance(pauses[i] - 1);
            QTest::qWait(20);
            QCOMPARE(rig.sent(u"availableObjList"_s), before);
            // Switched before the final millisecond, so that the request it triggers is the one
            // that gets an answer.
            if (i == pauses.size() - 1)
                failing = false;
            clock.advance(1);
            QTRY_VERIFY(rig.sent(u"availableObjList"_s) > before);
        }
        // The eighth request is answered.
        QTRY_COMPARE(rig.list().size(), 5);
        QCOMPARE(rig.chooser->pendingResendMs(), 0);
        QVERIFY(rig.posted.contains(u"vehicle_choiced"_s));
        QVERIFY(!visibleAlert(&rig.window));

        // The pause starts over at 2 s after a reply; the chooser's end ends the resend.
        failing = true;
        NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
        QTRY_COMPARE(rig.chooser->pendingResendMs(), 2000);
        const int sent = rig.sent(u"availableObjList"_s);
        delete rig.chooser;
        // Far longer than the pending 2 s, so a resend that survived the chooser would show up as
        // an extra request.
        clock.advance(60000);
        QTest::qWait(50);
        QCOMPARE(rig.sent(u"availableObjList"_s), sent);
    }
};

VELMOR_TEST_MAIN(TestVehicleChooser)
#include "tst_vehicle_chooser.moc"
