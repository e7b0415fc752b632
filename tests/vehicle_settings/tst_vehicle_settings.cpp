/*
 * Drives the vehicle settings page and the vehicle list page against a fake API, and checks the
 * requests they send, the toasts and alerts they raise and the vehicle state they leave behind.
 * The page tests build a Stage, set replies with replyForCmd() before the step that sends the
 * request, open a page, act on it and then look at the recorded requests. The page holds a
 * GrantedVehicle while the session holds its own Vehicle records, so the binding test looks at
 * both. Replies arrive through the event loop, which is why results are awaited with the QTRY_
 * macros or settle().
 */
#include "BarButtonItem.h"
#include "Button.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NotificationNames.h"
#include "OrderHistroryListViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ServiceTimeInfo.h"
#include "TestMain.h"
#include "VehicleLists.h"
#include "VehicleManagementViewController.h"
#include "VehicleSettingViewController.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// Opening the settings page already sends this command once, so expected counts in the tests start
// from that first request.
const QString kPeriod = u"getLastServicePeriod"_s;

// Leaving the alias out gives an empty idName. The list test relies on this: the plate then takes
// the place of the name, as in "粤B67890   (粤B67890)".
GrantedVehicle granted(const QString &objId, const QString &lpno, int isbind, const QString &alias = QString())
{
    GrantedVehicle v;
    v.objId = objId;
    v.lpno = lpno;
    v.isbind = isbind;
    v.idName = alias;
    return v;
}

// Wraps `detail` in the envelope of a successful reply, with result 0. Without an argument
// `detail` is sent as an empty object, not left out. Refusals are written by hand in the tests,
// with a nonzero result and a resultNote.
QJsonObject ok(const QJsonObject &detail = {})
{
    return {{"result", 0}, {"detail", detail}};
}

// The stage with the session's list holding V100 (the current vehicle) and V200, unbound, and
// a scanner stand-in that keeps the page's finish block.
struct Stage : ScreenStage
{
    // The session's list and its current selection share these same two objects, so a test can
    // read here whether a page changed the session's own records.
    VehiclePtr current = std::make_shared<Vehicle>();
    VehiclePtr other = std::make_shared<Vehicle>();
    // Unset until the page opens the scanner, so a test checks it before calling it.
    VehicleSettingViewController::ScanerFinishBlock scanned;
    QPointer<ViewController> scaner;

    Stage()
    {
        current->objId = u"V100"_s;
        current->lpno = u"粤B12345"_s;
        other->objId = u"V200"_s;
        other->lpno = u"粤B67890"_s;
        AvailableObjList list;
        // V200 stands first. A page that updated the first record instead of looking for V100
        // would fail the isBind checks in binding().
        list.detail.privates = QList<VehiclePtr>{other, current};
        user->setAvailableObjList(list);
        user->setCurSelectedVechile(current);
        // The factory keeps a pointer to this Stage, so the scanner screen may be opened only
        // while the Stage is alive.
        ScreenRegistry::registerScreen(u"BarCodeScanerViewController"_s, [this](const QVariantMap &arguments) {
            scanned = arguments.value(u"finishBlock"_s).value<VehicleSettingViewController::ScanerFinishBlock>();
            auto *stand = new PlaceholderViewController(u"BarCodeScanerViewController"_s);
            scaner = stand;
            return stand;
        });
    }
    // Returns nullptr when the page could not be shown, so callers check the result before using
    // it. A reply that matters for the first period request has to be set before this call.
    VehicleSettingViewController *open(const GrantedVehicle &vehicle)
    {
        auto *page = VehicleSettingViewController::initWithVehicle(vehicle);
        if (!show(page))
            return nullptr;
        return page;
    }
    static QString rowText(VehicleSettingViewController *page, int section, int row)
    {
        TableViewCell *cell = page->tableView()->cellForRowAtIndexPath(IndexPath{section, row});
        return cell ? cell->textLabel()->text() : u"<none>"_s;
    }
    // Runs the event loop for a fixed time, so that something unwanted gets its chance to happen
    // before a test checks that it did not. It returns true only so that it fits into QVERIFY.
    bool settle(int msec = 150)
    {
        QTest::qWait(msec);
        return true;
    }
};

} // namespace

class TestVehicleSettings : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, when the local Stage is
    // already destroyed.
    void cleanup() { VelmorTest::flushDeletes(); }

    void serviceRows_data()
    {
        QTest::addColumn<QJsonObject>("detail");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("full") << QJsonObject{{"servicePeriod", 12}, {"contractStartDate", "2024-01-01"},
                                             {"contractEndDate", "2025-01-01"}}
                              << QStringList{u"服务年限:12月"_s, u"服务期开始时间:2024-01-01"_s, u"服务到期时间:2025-01-01"_s};
        // The period comes as the text "12" here and as the number 12 in the row above, and both
        // give "12月". A null start date and an absent end date both leave the label with nothing
        // after the colon.
        QTest::newRow("missing and null") << QJsonObject{{"servicePeriod", "12"}, {"contractStartDate", QJsonValue::Null}}
                                          << QStringList{u"服务年限:12月"_s, u"服务期开始时间:"_s, u"服务到期时间:"_s};
        // An empty period loses the "月" as well, while a date of two blanks is kept untrimmed.
        QTest::newRow("blanks shown") << QJsonObject{{"servicePeriod", ""}, {"contractEndDate", "  "}}
                                      << QStringList{u"服务年限:"_s, u"服务期开始时间:"_s, u"服务到期时间:  "_s};
    }
    void serviceRows()
    {
        QFETCH(QJsonObject, detail);
        QFETCH(QStringList, rows);
        // Goes through the mapper and rowTexts() without any page, so a failure here lies in the
        // mapping or the texts and not in the table.
        QCOMPARE(ModelMapper::fromJson<ServiceTimeInfo>(ok(detail)).rowTexts(), rows);
    }

    // The period on each appearance, a failure silent; sections of an unbound vehicle.
    void periodOnAppearance()
    {
        {
        // The braces end this Stage before `bound` is built below, so the two never exist at the
        // same time.
        Stage s;
        s.api.replyForCmd(kPeriod, FakeReply::json(QJsonObject{{"result", 9}, {"resultNote", "无服务期"}}));
        VehicleSettingViewController *page = s.open(granted(u"V100"_s, u"粤B12345"_s, 0, u"小白"_s));
        QVERIFY(page);
        QCOMPARE(s.sent(kPeriod).first().params(), (QJsonObject{{"vehicleId", "V100"}}));
        // The refusal needs time to arrive; checked at once, an empty toast list would prove
        // nothing.
        QVERIFY(s.settle());
        QVERIFY(s.toasts().isEmpty());
        QCOMPARE(page->title(), u"车辆设置"_s);
        // An unbound vehicle has two rows in section 1: row 0 holds the device code field and row
        // 1 is the bind action that binding() taps.
        QCOMPARE(page->tableView()->numberOfRowsInSection(1), 2);
        QCOMPARE(page->tableViewTitleForHeaderInSection(page->tableView(), 0), u"小白"_s);
        QCOMPARE(page->tableViewTitleForHeaderInSection(page->tableView(), 1), u"绑定设备"_s);
        QCOMPARE(Stage::rowText(page, 2, 0), u"服务年限:"_s);
        QCOMPARE(Stage::rowText(page, 1, 1), u"绑   定"_s);

        // The new reply must be set before the cover is popped, because the reappearing page sends
        // its request then. Opening made the first request, so the expected total is 2.
        s.api.replyForCmd(kPeriod, FakeReply::json(ok({{"servicePeriod", "12"}})));
        auto *cover = new PlaceholderViewController(u"Cover"_s);
        s.nav->pushViewController(cover, false);
        s.nav->popViewController(false);
        QCOMPARE(s.sent(kPeriod, 2).size(), 2);
        QTRY_COMPARE(Stage::rowText(page, 2, 0), u"服务年限:12月"_s);

        // A later failed query keeps what the last one gave.
        s.api.replyForCmd(kPeriod, FakeReply::html(500));
        s.nav->pushViewController(new PlaceholderViewController(u"Cover"_s), false);
        s.nav->popViewController(false);
        QCOMPARE(s.sent(kPeriod, 3).size(), 3);
        // The row already read "12月" before this request, so only the wait lets the comparison say
        // something about the failed reply.
        QVERIFY(s.settle());
        QCOMPARE(Stage::rowText(page, 2, 0), u"服务年限:12月"_s);
        }

        // A bound vehicle: no name header, no bind rows, the renewal title.
        Stage bound;
        VehicleSettingViewController *boundPage = bound.open(granted(u"V100"_s, u"粤B12345"_s, 1));
        QVERIFY(boundPage);
        QCOMPARE(boundPage->title(), u"服务续费"_s);
        QCOMPARE(boundPage->tableView()->numberOfRowsInSection(1), 0);
        QVERIFY(boundPage->tableViewTitleForHeaderInSection(boundPage->tableView(), 0).isEmpty());

        // "历史订单" opens the vehicle's order history; coming back asks for the period again.
        Button *history = nullptr;
        // Looks for the button by its title. qobject_cast gives null for an item whose custom view
        // is absent or not a Button, and such items are passed over.
        for (BarButtonItem *item : boundPage->rightBarButtonItems()) {
            if (auto *button = qobject_cast<Button *>(item->customView()); button && button->currentTitle() == u"历史订单")
                history = button;
        }
        QVERIFY(history);
        // Taken before the click, so that the check after the return asks for one more request
        // than there were, whatever the count was.
        const int periods = int(bound.sent(kPeriod).size());
        history->click();
        bound.clock.advance(1000); // the push animation
        QCoreApplication::processEvents();
        auto *orders = qobject_cast<OrderHistroryListViewController *>(bound.nav->topViewController());
        QVERIFY(orders);
        QCOMPARE(orders->vehicleId(), u"V100"_s);
        QCOMPARE(orders->lpno(), u"粤B12345"_s);
        bound.nav->popViewController(false);
        QCOMPARE(bound.sent(kPeriod, periods + 1).size(), periods + 1);
    }

    // Blank code, the server's question answered "否" then "是", the session updated in place.
    void binding()
    {
        Stage s;
        VehicleSettingViewController *page = s.open(granted(u"V100"_s, u"粤B12345"_s, 0));
        QVERIFY(page);
        s.sent(kPeriod);
        TextField *field = page->tfDeviceId();

        // Three spaces count as no code, and the cursor goes to the field. A validation request
        // sent for them would turn up as first() below, where "DV1" is expected.
        field->setText(u"   "_s);
        page->tableView()->tapRowAtIndexPath(IndexPath{1, 1});
        QVERIFY(s.toasts().contains(u"请输入设备码！"_s));
        QTRY_VERIFY(field->hasFocus());

        // Result 0 with an alertMess is a question, not a refusal: binding goes on only after
        // button 1, "是". Button 0 must leave bindDeviceVehicleV1 unsent, which is checked after a
        // wait.
        s.api.replyForCmd(u"validateDevice"_s, FakeReply::json(ok({{"alertMess", "该设备已绑定，是否继续？"}})));
        field->setText(u"DV1"_s);
        page->bindDevice();
        QCOMPARE(s.sent(u"validateDevice"_s).first().params(), (QJsonObject{{"deviceId", "DV1"}, {"objId", "V100"}}));
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->message(), u"该设备已绑定，是否继续？"_s);
        QCOMPARE(s.alert()->buttonTitleAtIndex(0), u"否"_s);
        QCOMPARE(s.alert()->buttonTitleAtIndex(1), u"是"_s);
        s.alert()->clickButtonAtIndex(0);
        QVERIFY(s.settle());
        QVERIFY(s.api.requestsForCmd(u"bindDeviceVehicleV1"_s).isEmpty());

        // The service definition after the binding is refused: its note is shown, the binding stands.
        s.api.replyForCmd(u"initVehicleServiceDef"_s,
                          FakeReply::json(QJsonObject{{"result", 4}, {"resultNote", "服务初始化失败"}}).delayed(300));
        // Validation starts over, and the question set above answers this second call too, so the
        // alert appears again.
        page->bindDevice();
        QTRY_VERIFY(s.alert());
        field->setText(u"DV2"_s); // the code is read again at "是"
        s.alert()->clickButtonAtIndex(1);
        // The request carries "DV2" although the question was asked for "DV1": the text in the
        // field at the moment of the answer counts.
        QCOMPARE(s.sent(u"bindDeviceVehicleV1"_s).first().params(),
                 (QJsonObject{{"objId", "V100"}, {"deviceId", "DV2"}, {"ownerUserId", "100238"}}));
        QCOMPARE(s.sent(u"initVehicleServiceDef"_s).first().params(), (QJsonObject{{"vehicleId", "V100"}}));
        QVERIFY(s.toasts().contains(u"操作成功"_s));
        // Two separate records must agree after the binding: isbind in the page's GrantedVehicle
        // and isBind in the session's V100. V200 has to stay at 0.
        QCOMPARE(page->vehicle().isbind, 1);
        QCOMPARE(s.current->isBind, 1);
        QCOMPARE(s.other->isBind, 0);
        QCOMPARE(page->tableView()->numberOfRowsInSection(1), 0);
        // A page opened for a bound vehicle is titled "服务续费". This one was opened unbound and
        // keeps its title when the state changes under it.
        QCOMPARE(page->title(), u"车辆设置"_s);
        // One request from opening the page and one after the binding make 2.
        QCOMPARE(s.sent(kPeriod, 2).size(), 2);
        // The refusal was held back for 300 ms, so the checks above saw the bound state before it
        // came. The last comparison sees that it undoes nothing.
        QTRY_VERIFY(s.toasts().contains(u"服务初始化失败"_s));
        QCOMPARE(page->vehicle().isbind, 1);
    }

    // A nonzero result from validateDevice ends the attempt: the note becomes a toast, the typed
    // code stays for correction and no bind request follows. The toast is awaited first, since it
    // shows that the reply has been handled.
    void refusedBindingKeepsTheCode()
    {
        Stage s;
        s.api.replyForCmd(u"validateDevice"_s, FakeReply::json(QJsonObject{{"result", 5}, {"resultNote", "设备不存在"}}));
        VehicleSettingViewController *page = s.open(granted(u"V100"_s, u"粤B12345"_s, 0));
        QVERIFY(page);
        page->tfDeviceId()->setText(u"DV9"_s);
        page->bindDevice();
        QTRY_VERIFY(s.toasts().contains(u"设备不存在"_s));
        QCOMPARE(page->vehicle().isbind, 0);
        QCOMPARE(page->tfDeviceId()->text(), u"DV9"_s);
        QVERIFY(s.api.requestsForCmd(u"bindDeviceVehicleV1"_s).isEmpty());
    }

    // The scanned code stays in the one field while the period reply rebuilds the table.
    void scannedCodeSurvivesReload()
    {
        Stage s;
        // The delay puts the period reply after the scan, so the table is rebuilt while the field
        // already holds a code.
        s.api.replyForCmd(kPeriod, FakeReply::json(ok({{"servicePeriod", "6"}})).delayed(300));
        VehicleSettingViewController *page = s.open(granted(u"V100"_s, u"粤B12345"_s, 0));
        QVERIFY(page);
        page->scanDeviceCode();
        QVERIFY(s.scanned);
        // Plays the scanner's part by handing the page its finish block's two arguments, the
        // scanner screen and the code.
        s.scanned(s.scaner, u"DV8800123"_s);
        QCOMPARE(page->tfDeviceId()->text(), u"DV8800123"_s);
        QTRY_COMPARE(Stage::rowText(page, 2, 0), u"服务年限:6月"_s);
        page->tableView()->reloadData();
        // Fetched again after the reload and then looked up inside the visible cell: a field left
        // behind in a discarded cell could hold the right text and still not be on screen.
        TextField *field = page->tfDeviceId();
        QVERIFY(field);
        QCOMPARE(field->text(), u"DV8800123"_s);
        QVERIFY(page->tableView()->cellForRowAtIndexPath(IndexPath{1, 0})->isAncestorOf(field));
    }

    // Unbind, grant with its two refusals, revoke: the operations no row reaches.
    void rightsAndUnbinding()
    {
        Stage s;
        GrantedVehicle vehicle = granted(u"V100"_s, u"粤B12345"_s, 1, u"小白"_s);
        // This account makes the second refusal possible, as granting it again is a repeat.
        vehicle.grantedTo = {u"13600000001"_s};
        VehicleSettingViewController *page = s.open(vehicle);
        QVERIFY(page);

        page->showAuthorizationAlert();
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->title(), u"车辆授权"_s);
        // Blanks, then an account already granted, then a new one. Each refusal brings the alert
        // back, so it has to be awaited again before the next entry.
        s.alert()->textFieldAtIndex(0)->setText(u"  "_s);
        s.alert()->clickButtonAtIndex(1);
        QVERIFY(s.toasts().contains(u"请输入被授权用户账号！"_s));
        QTRY_VERIFY(s.alert());
        s.alert()->textFieldAtIndex(0)->setText(u"13600000001"_s);
        s.alert()->clickButtonAtIndex(1);
        QVERIFY(s.toasts().contains(u"该账号已被授权，请输入其他账号！"_s));
        QTRY_VERIFY(s.alert());
        s.alert()->textFieldAtIndex(0)->setText(u"13600000004"_s);
        s.alert()->clickButtonAtIndex(1);
        const QList<RecordedRequest> grants = s.sent(u"grantPrivacy"_s);
        // A single request shows that both refused entries were stopped before reaching the
        // server.
        QCOMPARE(grants.size(), 1);
        QCOMPARE(grants.first().params(), (QJsonObject{{"userName", "13600000004"}, {"objId", "V100"},
                                                       {"privId", QJsonArray{"1", "2", "3", "4"}}}));
        QTRY_COMPARE(page->vehicle().grantedTo, (QStringList{u"13600000001"_s, u"13600000004"_s}));

        page->revokePrivacy(1, 1, u"13600000001"_s);
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->message(), u"确定对 13600000001 进行撤权操作？"_s);
        s.alert()->clickButtonAtIndex(1);
        QCOMPARE(s.sent(u"revokeViewPrivacy"_s).first().params(), (QJsonObject{{"userName", "13600000001"}, {"objId", "V100"}}));
        // Only the revoked account leaves the list; the one granted above stays.
        QTRY_COMPARE(page->vehicle().grantedTo, QStringList{u"13600000004"_s});
        QVERIFY(s.toasts().contains(u"操作成功"_s));

        page->unbindDevice();
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->message(), u"您确定解绑车辆 小白 ？"_s);
        s.alert()->clickButtonAtIndex(1);
        QCOMPARE(s.sent(u"unBindDeviceVehicleV1"_s).first().params(), (QJsonObject{{"objId", "V100"}}));
        QTRY_COMPARE(page->vehicle().isbind, 0);
        // One account was still granted, and unbinding clears it too. There is no further wait
        // here, so it must be gone by the time isbind reads 0.
        QVERIFY(page->vehicle().grantedTo.isEmpty());
    }

    void deleteVehicle()
    {
        Stage s;
        int refreshes = 0;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::refresh_my_vehicles,
                                                        [&](const Notification &) { ++refreshes; });
        // The settings page has to sit second on the stack here, because deleting the vehicle pops
        // it. The final size of 1 means that only Root is left.
        s.show(new PlaceholderViewController(u"Root"_s));
        auto *page = VehicleSettingViewController::initWithVehicle(granted(u"V100"_s, u"粤B12345"_s, 0));
        s.nav->pushViewController(page, false);
        page->deleteVehicle();
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->title(), u"删除车辆"_s);
        s.alert()->clickButtonAtIndex(1);
        QCOMPARE(s.sent(u"delVehicle"_s).first().params(), (QJsonObject{{"objId", "V100"}}));
        QTRY_COMPARE(refreshes, 1);
        QTRY_COMPARE(s.nav->viewControllers().size(), 1);
    }

    void renewal()
    {
        {
            Stage s;
            // This user name makes xufei() stop at an alert. After button 0 the wait shows that no
            // validation request went out.
            s.user->setUserName(u"demo"_s);
            VehicleSettingViewController *page = s.open(granted(u"V100"_s, u"粤B12345"_s, 1));
            QVERIFY(page);
            page->xufei();
            QTRY_VERIFY(s.alert());
            QCOMPARE(s.alert()->message(), u"演示账号，不可以进行续费"_s);
            QCOMPARE(s.alert()->buttonTitleAtIndex(1), u"立马注册"_s);
            s.alert()->clickButtonAtIndex(0);
            QVERIFY(s.settle());
            QVERIFY(s.api.requestsForCmd(u"validatePayAddServiceContract"_s).isEmpty());
        }
        {
            Stage s;
            // The server never answers, so only the clock can end the request.
            s.api.replyForCmd(u"validatePayAddServiceContract"_s, FakeReply::silent());
            VehicleSettingViewController *page = s.open(granted(u"V100"_s, u"粤B12345"_s, 1));
            QVERIFY(page);
            page->xufei();
            QCOMPARE(s.sent(u"validatePayAddServiceContract"_s).first().params(), (QJsonObject{{"vehicleId", "V100"}}));
            // 59000 ms pass without the timeout message and the next 1000 ms bring it, which puts
            // the limit at 60 s. Another alert would be accepted at 59 s, but not this text.
            s.clock.advance(59000);
            QVERIFY(!s.alert() || s.alert()->message() != u"网络连接超时,请稍后重试!"_s);
            s.clock.advance(1000);
            QTRY_VERIFY(s.alert());
            QCOMPARE(s.alert()->message(), u"网络连接超时,请稍后重试!"_s);
        }
        {
            Stage s;
            s.app.setIsHomeXf(true);
            VehicleSettingViewController *page = s.open(granted(u"V100"_s, u"粤B12345"_s, 1));
            QVERIFY(page);
            page->xufei();
            QTRY_COMPARE(s.nav->viewControllers().size(), 2);
            QVERIFY(ScreenRegistry::isScreen(s.nav->topViewController(), u"TcListViewController"_s));
            // The flag serves for one renewal: it is cleared by the time the list screen is open.
            // Moving on by 60 s then shows that no timeout alert is left pending.
            QVERIFY(!s.app.isHomeXf());
            s.clock.advance(60000);
            QVERIFY(!s.alert());
        }
    }

    // Renewal mode: header, row texts, the unbound toast, refetch only after refresh_my_vehicles,
    // result 11 empties.
    void managementList()
    {
        Stage s;
        GrantedVehicle a = granted(u"V100"_s, u"粤B12345"_s, 1, u"小白"_s);
        a.serviceContractEndDate = u"2025-01-01"_s;
        GrantedVehicle b = granted(u"V200"_s, u"粤B67890"_s, 0);
        const QJsonObject list = ok({{"vehicleList", QJsonArray{ModelMapper::toJson(a), ModelMapper::toJson(b)}}});
        s.api.replyForCmd(u"myGrantedVehicleList"_s, FakeReply::json(list));
        // Created through the registry because the mode is a screen argument: isSetingCon false
        // gives the renewal title and header checked below.
        auto *page = qobject_cast<VehicleManagementViewController *>(
            ScreenRegistry::create(u"VehicleManagementViewController"_s, {{u"isSetingCon"_s, false}}));
        QVERIFY(page);
        QVERIFY(s.show(page));
        QCOMPARE(s.sent(u"myGrantedVehicleList"_s).size(), 1);
        QTRY_COMPARE(page->tableView()->numberOfRowsInSection(0), 2);
        QCOMPARE(page->title(), u"服务续费"_s);
        QCOMPARE(page->tableViewTitleForHeaderInSection(page->tableView(), 0), u"请选择需要续费的车辆:"_s);
        TableViewCell *first = page->tableView()->cellForRowAtIndexPath(IndexPath{0, 0});
        TableViewCell *second = page->tableView()->cellForRowAtIndexPath(IndexPath{0, 1});
        // In each row tag 100 is the name with the plate, 101 the expiry date and 102 the bind
        // state.
        QCOMPARE(VehicleManagementViewController::labelWithTag(first, 100)->text(), u"小白   (粤B12345)"_s);
        QCOMPARE(VehicleManagementViewController::labelWithTag(first, 101)->text(), u"服务到期时间:2025-01-01"_s);
        QCOMPARE(VehicleManagementViewController::labelWithTag(first, 102)->text(), u"已绑定"_s);
        QCOMPARE(VehicleManagementViewController::labelWithTag(second, 100)->text(), u"粤B67890   (粤B67890)"_s);
        QCOMPARE(VehicleManagementViewController::labelWithTag(second, 101)->text(), u"服务到期时间:"_s);
        QCOMPARE(VehicleManagementViewController::labelWithTag(second, 102)->text(), u"未绑定"_s);
        // The expiry date is shown whole and ends before the bind state begins.
        ::Label *date = VehicleManagementViewController::labelWithTag(first, 101);
        QVERIFY(date->showsWholeText());
        // QRect::right() is x + width - 1, so the strict comparison lets the labels touch but not
        // overlap: a date at x 10 with width 90 ends at 99, and the state may begin at 100.
        QVERIFY(date->geometry().right() < VehicleManagementViewController::labelWithTag(first, 102)->x());

        // Row 1 is the unbound V200. The tap warns and still opens that vehicle's settings, where
        // a device can be bound.
        page->tableView()->tapRowAtIndexPath(IndexPath{0, 1});
        QVERIFY(s.toasts().contains(u"您选择的车辆没有绑定车机，请先绑定车机后再进行续费"_s));
        auto *settings = qobject_cast<VehicleSettingViewController *>(s.nav->topViewController());
        QVERIFY(settings);
        QCOMPARE(settings->vehicle().objId, u"V200"_s);

        s.nav->popViewController(false);
        QVERIFY(s.settle());
        // Returning to the list alone sends nothing; the count is still that of the first load.
        QCOMPARE(s.api.requestsForCmd(u"myGrantedVehicleList"_s).size(), 1);

        s.api.replyForCmd(u"myGrantedVehicleList"_s, FakeReply::json(QJsonObject{{"result", 11}, {"resultNote", "无车辆"}}));
        // Posted while the list is on top; covering and uncovering it then makes it appear again,
        // with one more request in total.
        NotificationCenter::defaultCenter().post(QString(NotificationName::refresh_my_vehicles));
        s.nav->pushViewController(new PlaceholderViewController(u"Cover"_s), false);
        s.nav->popViewController(false);
        QCOMPARE(s.sent(u"myGrantedVehicleList"_s, 2).size(), 2);
        QTRY_COMPARE(page->tableView()->numberOfRowsInSection(0), 0);
        // The refresh mark is still set after a reply without vehicles.
        QVERIFY(page->needRefresh());
    }
};

VELMOR_TEST_MAIN(TestVehicleSettings)
#include "tst_vehicle_settings.moc"
