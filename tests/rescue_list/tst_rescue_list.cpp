/*
 * Runs the rescue organisation list screen against canned server replies and checks its rows,
 * footer texts, status line, phone calls and map buttons. The screen tests follow one path: log in
 * through a Rig, queue the list reply, open the screen, act on it, then read back the recorded
 * requests and the widgets. The order matters, because opening the screen sends the first list
 * request at once and its reply must already be waiting. Row layout is tested on a bare cell
 * without a Rig.
 */
#include "AppRig.h"
#include "Button.h"
#include "FakeKits.h"
#include "FakeMapView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "SOSMapViewController.h"
#include "SOSOrgListViewController.h"
#include "SOSTableViewCell.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "UserData.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Requests are counted under this exact spelling, and page() repeats it as the key inside
// "detail". A tidied spelling here would no longer match what the screen sends, and open() would
// time out.
const QString kList = QStringLiteral("resuceOrgList");
const QString kStatus = QStringLiteral("vehicleRescueDetail");
const QString kReport = QStringLiteral("reportRescue");

// The number goes into the name alone, so tests tell rows apart by name: org(2) is "救援2". Distance
// and coordinates are text, not JSON numbers.
QJsonObject org(int n, const QString &phone = QStringLiteral("010-5555"), const QString &distance = QStringLiteral("3.2"))
{
    QJsonObject o{{"orgName", QStringLiteral("救援%1").arg(n)}, {"orgAddress", "北路1号"}, {"desc", "24小时"},
                  {"distance", distance}, {"longitude", "116.4"}, {"latitude", "39.9"}};
    // A null string, as from QString(), leaves the key out of the record. An empty but non-null
    // string would still be written as "phone": "".
    if (!phone.isNull())
        o.insert("phone", phone);
    return o;
}

// Page numbers count from 0, so page 1 of 2 is the last one. The last argument carries the names
// on across pages: page(1, 2, 3, 11) holds 救援11 to 救援13.
QJsonObject page(int pageNo, int pages, int count, int first = 1)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(org(first + i));
    return {{"cmd", kList}, {"result", 0}, {"pageNo", pageNo}, {"pages", pages},
            {"detail", QJsonObject{{"resuceOrgList", list}}}};
}

struct Rig : AppRig
{
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    FakeHandoff handoff;
    // Turns null by itself when the screen is deleted, which lets a test see that popping the
    // screen destroys it.
    QPointer<SOSOrgListViewController> screen;

    // The destructor body runs before the members above are destroyed, so the app and its screens
    // go while the fake map installation and the handoff still exist. Left to the base class, the
    // app would outlive both.
    ~Rig() { app.reset(); }

    // Changes the selected vehicle in place, so it needs a login first. A test that depends on the
    // position at opening calls it before open().
    void vehicle(int isBind, float lat, float lon)
    {
        VehiclePtr v = app->userData()->curSelectedVechile();
        v->isBind = isBind;
        v->latitude = lat;
        v->longitude = lon;
    }
    // Opens the screen on the home stack and waits for its first page.
    bool open()
    {
        auto *created = ScreenRegistry::create(QStringLiteral("SOSOrgListViewController"));
        screen = qobject_cast<SOSOrgListViewController *>(created);
        if (!screen)
            return false;
        app->homeNavController()->pushViewController(screen, false);
        // Both conditions are needed: the request count alone is reached while the reply is still
        // outstanding, and isLoading() alone could be false before loading has begun. Rows are not
        // required, so a refused or empty page also counts as opened.
        return QTest::qWaitFor([&] { return count(kList) >= 1 && !screen->isLoading(); }, 5000);
    }
    QString footer() const { return screen->footerView()->statusLabel()->text(); }
    // The argument is the total of list requests since login, not a page number: after one page
    // has loaded, 2 waits for the second request.
    bool dragPastEnd(int expectedPages)
    {
        screen->scrollViewDidEndDragging(scrollPastEnd(), false);
        return QTest::qWaitFor([&] { return count(kList) >= expectedPages && !screen->isLoading(); }, 5000);
    }
    ScrollView *scrollPastEnd() const
    {
        TableView *table = screen->OrgtableView();
        // Stops 10 beyond the lowest normal offset. With content 1000 high in a table of 400 the
        // bottom is at 600 and the offset becomes 610. Content of 300 would give -90, so the
        // offset is held at 0.
        table->setContentOffset(QPointF(0, std::max<qreal>(0, table->contentSize().height() - table->height() + 10)));
        return table;
    }
    // Asks the screen for the cell as the table would, so the row need not be scrolled into view.
    // Rows count from 0; a cell of another class comes back as null.
    SOSTableViewCell *cell(int row) const
    {
        return qobject_cast<SOSTableViewCell *>(
            screen->tableViewCellForRowAtIndexPath(screen->OrgtableView(), IndexPath{0, row}));
    }
};

} // namespace

class TestRescueList : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot after every test function and after every data row, so a login kept
    // by one case does not reach the next.
    void cleanup() { AppRig::clearStore(); }
    void pagingAndNumbering();
    void pagesWithoutRows_data();
    void pagesWithoutRows();
    void rowContents();
    void callRule_data();
    void callRule();
    void statusBannerAndPush();
    void mapButtonsOpenTheMap();
    void storeRequestDepartment();
};

// Page 0 then page 1 of 2: rows numbered across pages, footers, drag past the last page sends
// nothing, a pull reloads page 0 only.
void TestRescueList::pagingAndNumbering()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.api.enqueue(FakeReply::json(page(0, 2, 10)));
    QVERIFY(rig.open());
    QCOMPARE(rig.screen->title(), QStringLiteral("救援点"));
    // Going through QVariant accepts the value as a number or as numeric text; QJsonValue::toInt()
    // would turn text into 0.
    QCOMPARE(rig.api.requestsForCmd(kList).first().params().value("onePageNum").toVariant().toInt(), 10);
    QCOMPARE(rig.screen->mData().size(), 10);
    QCOMPARE(rig.footer(), QStringLiteral("上拉加载更多内容"));

    rig.api.enqueue(FakeReply::json(page(1, 2, 3, 11)));
    QVERIFY(rig.dragPastEnd(2));
    QCOMPARE(rig.api.requestsForCmd(kList).last().params().value("pageNo").toVariant().toInt(), 1);
    QCOMPARE(rig.screen->mData().size(), 13);
    QCOMPARE(rig.screen->OrgtableView()->numberOfRowsInSection(0), 13);
    // Row 10 is the first of the second page. Its label is the row plus one across the whole list,
    // so it does not restart at 1.
    QCOMPARE(rig.cell(10)->number()->text(), QStringLiteral("11"));
    QCOMPARE(rig.footer(), QStringLiteral("已加载全部内容"));

    rig.screen->scrollViewDidEndDragging(rig.scrollPastEnd(), false);
    // A request that should not happen gives nothing to wait for, so the test allows it time to
    // appear before counting.
    QTest::qWait(100);
    QCOMPARE(rig.count(kList), 2);
    // The wording differs from the footer above: "内容" follows the loading of the last page, "数据" a
    // further drag once nothing is left.
    QCOMPARE(rig.footer(), QStringLiteral("已加载全部数据"));

    rig.api.enqueue(FakeReply::json(page(0, 2, 10, 1)));
    rig.screen->egoRefreshTableHeaderDidTriggerRefresh(rig.screen->headerView());
    QVERIFY(QTest::qWaitFor([&] { return rig.count(kList) == 3 && !rig.screen->isLoading(); }, 5000));
    QCOMPARE(rig.api.requestsForCmd(kList).last().params().value("pageNo").toVariant().toInt(), 0);
    // Ten rows show that the pull replaced the list; appending would have left 23.
    QCOMPARE(rig.screen->mData().size(), 10);

    // Position updates run while the screen lives.
    QVERIFY(rig.position.updating);
    // Taken just before the pop, so the check below covers exactly the one stop caused by closing
    // the screen, whatever happened earlier.
    const int stops = rig.position.stopCount;
    rig.app->homeNavController()->popViewController(false);
    QTRY_VERIFY(!rig.screen);
    QCOMPARE(rig.position.stopCount, stops + 1);
    QVERIFY(!rig.position.updating);
}

void TestRescueList::pagesWithoutRows_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("footer");
    QTest::newRow("refusal's note") << QJsonObject{{"cmd", kList}, {"result", 3}, {"note", "暂无救援点"}} << "暂无救援点";
    // When both texts are present, "resultNote" wins over "note".
    QTest::newRow("resultNote") << QJsonObject{{"cmd", kList}, {"result", 3}, {"note", "x"}, {"resultNote", "服务维护中"}}
                                << "服务维护中";
    // A list of the wrong type is a failed load even though the result is 0.
    QTest::newRow("list not a list") << QJsonObject{{"cmd", kList}, {"result", 0}, {"pageNo", 0}, {"pages", 1},
                                                    {"detail", QJsonObject{{"resuceOrgList", "none"}}}}
                                     << "加载失败，请重试";
    // A missing list, in contrast, is a successful page with no rows, and as page 0 of 1 it is
    // also the last.
    QTest::newRow("no list: an empty page") << QJsonObject{{"cmd", kList}, {"result", 0}, {"pageNo", 0}, {"pages", 1},
                                                           {"detail", QJsonObject()}}
                                            << "已加载全部内容";
}

void TestRescueList::pagesWithoutRows()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, footer);
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.api.enqueue(FakeReply::json(reply));
    QVERIFY(rig.open());
    QCOMPARE(rig.footer(), footer);
    QVERIFY(rig.screen->mData().isEmpty());
}

// No phone: no phone line or button, the map button under the address; distance "0" hidden,
// others shown as the server sent them.
void TestRescueList::rowContents()
{
    QList<SOSOrgDetail> records{ModelMapper::fromJson<SOSOrgDetail>(org(1, QString(), "0")),
                                ModelMapper::fromJson<SOSOrgDetail>(org(2, "010-5555", "12.50"))};
    SOSTableViewCell cell("4sCell", 320);
    cell.setSOSData(records, 0);
    QCOMPARE(cell.distance()->text(), QString());
    QCOMPARE(cell.Phone()->text(), QString());
    // The cell has not been shown, so isVisible() would be false either way; isHidden() tells
    // whether the button itself was hidden.
    QVERIFY(cell.phoneBtn()->isHidden());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1; the 5 is the gap. An
    // address from y 40 with height 20 has bottom() 59 and puts the button at 65.
    QCOMPARE(cell.mapBtn()->y(), cell.orgAddress()->geometry().bottom() + 1 + 5);
    // The same cell is filled again, as in a reusing table, so the hidden phone button has to come
    // back.
    cell.setSOSData(records, 1);
    QCOMPARE(cell.distance()->text(), QStringLiteral("12.50"));
    QCOMPARE(cell.Phone()->text(), QStringLiteral("电话: 010-5555"));
    QVERIFY(!cell.phoneBtn()->isHidden());
    QCOMPARE(cell.number()->text(), QStringLiteral("2"));
    // The distance's leading number decides; the text is shown as written, unit and all.
    for (const auto &[written, shown] : {std::pair{"5.6公里", "5.6公里"}, {"0公里", ""}, {"公里", ""}, {" 800m", " 800m"}}) {
        // "5.6公里" starts with 5.6 and is shown. "0公里" gives zero and "公里" has no number, so both
        // are blank. In " 800m" the leading space does not stop the number and stays in the text.
        cell.setSOSData({ModelMapper::fromJson<SOSOrgDetail>(org(1, QString(), QString::fromUtf8(written)))}, 0);
        QCOMPARE(cell.distance()->text(), QString::fromUtf8(shown));
    }
    // Both buttons are titled in dark grey.
    QCOMPARE(cell.mapBtn()->titleColorForState(Button::Normal), QColor(0x55, 0x55, 0x55));
    QCOMPARE(cell.phoneBtn()->titleColorForState(Button::Normal), QColor(0x55, 0x55, 0x55));
    // One-line description and address count 20 each: 20 + 20 + 130.
    cell.setSOSData(records, 1);
    QCOMPARE(cell.getCellViewFrame().height(), 170);
    // A text that wraps counts its measured height plus 4 and makes the row taller by as much.
    const QString longText(200, QChar(u'长'));
    QFont font;
    font.setPixelSize(13);
    // Repeats the cell's measurement, so the 13 pixel font and the width of 170 must match the
    // cell's. The height of 100000 is just a ceiling that leaves room for wrapping.
    const int tall = QFontMetrics(font).boundingRect(QRect(0, 0, 170, 100000), Qt::TextWordWrap, longText).height() + 4;
    // Guards the test itself: a text that fitted on one line would prove nothing about growth.
    QVERIFY(tall > 24);
    QJsonObject wordy = org(3);
    wordy.insert("desc", longText);
    cell.setSOSData({ModelMapper::fromJson<SOSOrgDetail>(wordy)}, 0);
    QCOMPARE(cell.getCellViewFrame().height(), tall + 20 + 130);
    QVERIFY(cell.getCellViewFrame().height() > 170 + 4);
}

void TestRescueList::callRule_data()
{
    QTest::addColumn<int>("isBind");
    QTest::addColumn<float>("lat");
    QTest::addColumn<float>("lon");
    QTest::addColumn<int>("reports");
    QTest::newRow("bound, positioned") << 1 << 39.9f << 116.4f << 1;
    QTest::newRow("unbound") << 0 << 39.9f << 116.4f << 0;
    // Zero for both coordinates stands for no position, so being bound is not enough for a report.
    QTest::newRow("bound at (0, 0)") << 1 << 0.0f << 0.0f << 0;
}

void TestRescueList::callRule()
{
    QFETCH(int, isBind);
    QFETCH(float, lat);
    QFETCH(float, lon);
    QFETCH(int, reports);
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.vehicle(isBind, lat, lon);
    rig.api.enqueue(FakeReply::json(page(0, 1, 2)));
    QVERIFY(rig.open());
    rig.cell(1)->phoneBtn()->click();
    // In the rows that expect 0 reports the comparison below would pass at once; the pause gives
    // an unwanted report time to be sent.
    QTest::qWait(150);
    QTRY_COMPARE(rig.count(kReport), reports);
    // The call goes out in all three cases; the vehicle's state decides about the report alone.
    QCOMPARE(rig.handoff.openedUrls(), QStringList{QStringLiteral("telprompt://010-5555")});
}

// Status 1 shows the status line; status 0 and a failure remove it; a rescue push while the
// screen is visible shows the push's text; a tap opens tracking type 1.
void TestRescueList::statusBannerAndPush()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.vehicle(1, 39.9f, 116.4f);
    // The screen asks for the status by itself while opening, so this reply has to be in place
    // before open().
    rig.api.replyForCmd(kStatus, FakeReply::json(QJsonObject{
        {"cmd", kStatus}, {"result", 0}, {"detail", QJsonObject{{"status", 1}, {"rescueTime", "2026-12-01 08:00"}}}}));
    rig.api.enqueue(FakeReply::json(page(0, 1, 1)));
    QVERIFY(rig.open());
    // open() waits for the list request, and the status reply may arrive later.
    QTRY_VERIFY(rig.screen->msgLab());
    QCOMPARE(rig.screen->msgLab()->text(),
             QStringLiteral("您已于2026-12-01 08:00发出救援申请，目前救援车辆正在前往救援地的途中。点击查看救援车辆信息."));

    rig.api.replyForCmd(kStatus, FakeReply::json(QJsonObject{{"cmd", kStatus}, {"result", 0}, {"detail", QJsonObject{{"status", 0}}}}));
    rig.screen->searchSOSDetail();
    QTRY_VERIFY(!rig.screen->msgLab());

    rig.app->processRemoteMessage(QVariantMap{{"msgType", 31}, {"aps", QVariantMap{{"msg", QStringLiteral("救援车已出发")}}}});
    // Checked without waiting: the label is set before processRemoteMessage() returns. The status
    // line was removed just before, so this one can come from nothing but the push.
    QVERIFY(rig.screen->msgLab());
    QCOMPARE(rig.screen->msgLab()->text(), QStringLiteral("救援车已出发"));
    QCOMPARE(rig.app->homeNavController()->topViewController(), rig.screen.data());

    rig.api.replyForCmd(kStatus, FakeReply::html(502, "<html>bad</html>"));
    rig.screen->searchSOSDetail();
    QTRY_VERIFY(!rig.screen->msgLab());

    // The failed status request has just removed the line, so one is created directly to have
    // something to tap.
    rig.screen->createPushBtn("x");
    rig.screen->pushButton()->click();
    ViewController *top = rig.app->homeNavController()->topViewController();
    QVERIFY(ScreenRegistry::isScreen(top, "SOSVehicleDetailViewController"));
    QCOMPARE(top->property("sosDataType").toInt(), 1);
}

// "  地图  " opens every organisation loaded; a row's map button opens that one.
void TestRescueList::mapButtonsOpenTheMap()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.api.enqueue(FakeReply::json(page(0, 1, 2)));
    QVERIFY(rig.open());
    NavigationController *nav = rig.app->homeNavController();

    rig.screen->mapView();
    auto *map = qobject_cast<SOSMapViewController *>(nav->topViewController());
    QVERIFY(map);
    QCOMPARE(map->MapViewType(), int(SOSMapViewController::kOrgListType));
    QCOMPARE(map->mdata().size(), 2);
    QVERIFY(map->dicData().isEmpty());
    // Returns to the list, so that the next map on top is the one goMap() opens and not this one.
    nav->popViewController(false);

    rig.screen->goMap(1);
    map = qobject_cast<SOSMapViewController *>(nav->topViewController());
    QVERIFY(map);
    QCOMPARE(map->MapViewType(), int(SOSMapViewController::kOrgType));
    // goMap() takes a row counted from 0, so 1 is the second organisation.
    QCOMPARE(map->singleData().orgName, QStringLiteral("救援2"));
}

// The 4S store request asks for the vehicle's own dealer, or the login's department when the
// vehicle has none, with the phone's position written with six decimals.
void TestRescueList::storeRequestDepartment()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.api.enqueue(FakeReply::json(page(0, 1, 1)));
    QVERIFY(rig.open());
    UserData *user = rig.app->userData().get();
    VehiclePtr vehicle = user->curSelectedVechile();
    SigninDetail sign = user->signData().value_or(SigninDetail());
    sign.operatorDeptId = QStringLiteral("D77");
    user->setSignData(sign);
    const QString detailCmd = QStringLiteral("departmentDetail");
    // An authId of blanks counts as none, just like an empty one, and falls back to the login's
    // D77; S9 is sent as it is.
    for (const auto &[authId, deptId] : {std::pair{"  ", "D77"}, {"", "D77"}, {"S9", "S9"}}) {
        vehicle->authId = QString::fromUtf8(authId);
        // Requests add up over the three turns, so each turn waits for one more than it started
        // with before reading the last.
        const int before = rig.count(detailCmd);
        rig.screen->get4sData();
        QVERIFY(QTest::qWaitFor([&] { return rig.count(detailCmd) > before; }, 5000));
        const QJsonObject params = rig.api.requestsForCmd(detailCmd).last().params();
        QCOMPARE(params.value("deptId").toString(), QString::fromUtf8(deptId));
        QCOMPARE(params.value("vehicleId").toString(), vehicle->objId);
        // Reading a JSON number with toString() gives an empty string, so this also demands that
        // the value is sent as text: 39.9 has to arrive as "39.900000".
        QVERIFY(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d{6}$")).match(params.value("latitude").toString()).hasMatch());
    }
}

VELMOR_TEST_MAIN(TestRescueList)
#include "tst_rescue_list.moc"
