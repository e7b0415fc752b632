/*
 * Qt Test cases that drive the menu grid, the car service menu, the maintenance status screen and
 * the maintenance guide without a real server. Tests of a whole screen build a Stage, which
 * selects a vehicle and answers requests from a table of canned replies, then push the screen by
 * its registered name. From there a reply runs through the screen's own handling, and the test
 * reads the result from labels, toasts, logged analytics calls or the top of the navigation stack.
 * A canned reply has to be in the table before the action that sends its request. Checks that
 * depend on a reply use the QTRY macros, which keep the event loop running while they wait.
 */
#include "AnimateHud.h"
#include "AppSettings.h"
#include "Auto4SServiceMenuViewController.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "FakeWebView.h"
#include "GridMenuView.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "MaintainGuideViewController.h"
#include "MaintainViewController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScrollView.h"
#include "TestMain.h"

#include <QFontInfo>
#include <QJsonArray>
#include <QMouseEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The bool is never read. It exists so that the lambda runs during static initialisation, which
// puts "MenuRoot" in the registry before a Stage constructor asks for it.
const bool rootRegistered = [] {
    ScreenRegistry::registerScreen(u"MenuRoot"_s, [](const QVariantMap &) { return new BaseViewController; });
    return true;
}();

// Delivers the event straight to the widget and returns once it is handled, so there is no hit
// testing by the window. That lets a caller release at a point outside the widget, such as (-20,
// 5). On release the set of held buttons is empty, because Qt reports the state after the event.
void mouse(QWidget *w, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

QJsonObject guideReply(const QStringList &names, int pageNo = 0, int pages = 1)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i)
        list.append(QJsonObject{{"name", names.at(i)}, {"item", QJsonArray{u"%1-a"_s.arg(i), u"%1-b"_s.arg(i)}}});
    return {{"result", 0}, {"pageNo", pageNo}, {"pages", pages}, {"detail", QJsonObject{{"guideList", list}}}};
}

struct Stage : VelmorTest::ScreenStage
{
    // Shared with the user object, so a test can change a field later and the screens see it. The
    // menu test clears objId this way.
    VehiclePtr vehicle = std::make_shared<Vehicle>();
    // Keyed by request command and read anew for each request. An entry keeps answering until a
    // test replaces it.
    QHash<QString, FakeReply> replies;

    Stage()
    {
        // Must be set before a screen creates a web page, so that the page gets the fake view
        // instead of a real browser engine.
        BaseWebViewController::setWebViewFactory([] { return new FakeWebView; });
        vehicle->objId = u"V1"_s;
        vehicle->lpno = u"京A12345"_s;
        vehicle->authId = u"A1"_s;
        vehicle->productId = u"P1"_s;
        user->setCurSelectedVechile(vehicle);
        // A command without an entry gets a bare success, result 0 with no detail, so a screen may
        // send requests that the test doesn't care about.
        api.setHandler([this](const RecordedRequest &r) {
            return replies.value(r.cmd(), FakeReply::json(QJsonObject{{"result", 0}}));
        });
        // Gives the stack a bottom screen, so the screen under test can itself be popped.
        show(ScreenRegistry::create(u"MenuRoot"_s));
    }
    // The factory is static and outlives the stage. Resetting it keeps the fake view from leaking
    // into whatever runs next.
    ~Stage() { BaseWebViewController::setWebViewFactory({}); }
    // Waits up to three seconds for open requests to finish, then runs the event loop for another
    // 60 ms so that work queued by the last reply is done too.
    void settle() { QTest::qWaitFor([&] { return api.inFlight() == 0; }, 3000), QTest::qWait(60); }
};

} // namespace

class TestStorefrontMenu : public QObject
{
    Q_OBJECT

private slots:
    void grid()
    {
        // With two columns, items 0 and 1 share a row and item 2 starts the next one. The column
        // step is 161 and a tile is 152 wide, which leaves 9 between neighbours; the row step is
        // 62.
        GridMenuView grid(QRectF(0, 0, 312, 300), 1);
        grid.setRows(5);
        grid.setCols(2);
        int clicks = 0;
        for (int i = 0; i < 10; ++i)
            QVERIFY(grid.addItemWithClickHandler([&clicks](GridMenuItemView *) { ++clicks; }));
        // Five rows of two columns hold ten tiles, so the eleventh is refused with null and the
        // item count stays at ten. The full grid is the reason, not the empty handler: tileFrame
        // adds a tile with an empty handler and gets one back.
        QVERIFY(!grid.addItemWithClickHandler({}));
        QCOMPARE(grid.items().size(), 10);
        QCOMPARE(grid.itemFrame(1).x() - grid.itemFrame(0).x(), 161.0);
        QCOMPARE(grid.itemFrame(2).y() - grid.itemFrame(0).y(), 62.0);
        QCOMPARE(grid.itemFrame(0).width(), 152.0);
        GridMenuItemView item(QRectF(0, 0, 200, 50), 1, {});
        QCOMPARE(item.imageOffsetX(), 17.5);

        GridMenuItemView *first = grid.items().first();
        mouse(first, QEvent::MouseButtonPress, QPoint(5, 5));
        QVERIFY(first->isHighlighted());
        // Releasing outside the tile ends the highlight without a click. The next pair releases
        // one pixel away from the press but still inside, and that counts.
        mouse(first, QEvent::MouseButtonRelease, QPoint(-20, 5));
        QVERIFY(!first->isHighlighted());
        QCOMPARE(clicks, 0);
        mouse(first, QEvent::MouseButtonPress, QPoint(5, 5));
        mouse(first, QEvent::MouseButtonRelease, QPoint(6, 6));
        QCOMPARE(clicks, 1);
        // Without a handler nothing happens.
        GridMenuItemView bare(QRectF(0, 0, 100, 40), {});
        mouse(&bare, QEvent::MouseButtonPress, QPoint(5, 5));
        mouse(&bare, QEvent::MouseButtonRelease, QPoint(5, 5));
        QVERIFY(!bare.isHighlighted());
        bare.setBadgeText(u"3"_s);
        QCOMPARE(bare.badgeView()->text(), u"3"_s);
        QCOMPARE(bare.badgeView()->fillColor(), QColor(0x00, 0x5b, 0xac));
        // No division by zero while counts are 0.
        GridMenuView empty(QRectF(0, 0, 100, 100));
        empty.setRows(0);
        QCOMPARE(empty.menuItemHeight(), 0.0);
        // Zero rows leave no cell to fill, so the add returns null.
        QVERIFY(!empty.addItemWithClickHandler({}));
    }

    void tileFrame()
    {
        // The tile's white background image fills it; the #dcdcdc frame and the rounded corners
        // must still show, also while the tile is pressed.
        GridMenuView grid(QRectF(0, 0, 312, 300), 1);
        GridMenuItemView *item = grid.addItemWithClickHandler({});
        QVERIFY(item);
        const QColor frame(0xdc, 0xdc, 0xdc);
        // The unpressed pass has to come first: the press is never released, so the tile stays
        // highlighted from then on.
        for (bool pressed : {false, true}) {
            if (pressed)
                mouse(item, QEvent::MouseButtonPress, QPoint(40, 40));
            const QImage shot = item->grab().toImage();
            const int w = shot.width(), h = shot.height();
            QCOMPARE(shot.pixelColor(0, h / 2), frame);
            QCOMPARE(shot.pixelColor(w - 1, h / 2), frame);
            QCOMPARE(shot.pixelColor(w / 2, 0), frame);
            QCOMPARE(shot.pixelColor(w / 2, h - 1), frame);
            // Column 0 is the frame, so column 1 is the first pixel of the fill. It turns from
            // white to grey under a press while the frame keeps its colour.
            QCOMPARE(shot.pixelColor(1, h / 2), pressed ? QColor(0xd3, 0xd3, 0xd3) : QColor(Qt::white));
            // Corner of radius 5: the outermost pixel lies outside the rounded tile, drawn in
            // the grid.
            const QPoint corner = item->geometry().topLeft();
            // Grabs the grid rather than the tile, so that the corner pixel shows what lies behind
            // the rounded tile.
            const QColor inGrid = grid.grab().toImage().pixelColor(corner);
            QVERIFY(inGrid != frame && inGrid != QColor(Qt::white));
        }
    }

    // Row names are pixels, the columns are points and scale: 320 x 480 at scale 2 is 640x960, and
    // 414 x 736 at scale 3 is 1242x2208. The first and last rows differ only in height yet expect
    // 10 and 12, so width and scale alone can't decide the size.
    void badgeFont_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("points");
        QTest::newRow("640x960") << 320 << 480 << 2 << 10;
        QTest::newRow("1242x2208") << 414 << 736 << 3 << 14;
        QTest::newRow("640x1136") << 320 << 568 << 2 << 12;
    }
    void badgeFont()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, scale);
        QFETCH(int, points);
        AppSettings::instance().setOverride(u"device/width"_s, width);
        AppSettings::instance().setOverride(u"device/height"_s, height);
        AppSettings::instance().setOverride(u"device/scale"_s, scale);
        QCOMPARE(GridMenuItemView::badgeFontSize(), points);
        // AppSettings is a shared instance, so the overrides would otherwise carry over into later
        // rows and tests.
        AppSettings::instance().clearOverrides();
    }

    // The lookup uses at most the first three characters. 北京市海淀区 is cut to 北京市 and found, while 北京
    // has nothing to cut, is compared as it stands and matches no entry. An unknown or empty city
    // gives an empty id.
    void provinceTable_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("province");
        QTest::newRow("cut to three") << u"北京市海淀区"_s << u"110000"_s;
        QTest::newRow("two characters compared whole") << u"北京"_s << QString();
        QTest::newRow("unknown") << u"火星市"_s << QString();
        QTest::newRow("none") << QString() << QString();
    }
    void provinceTable()
    {
        QFETCH(QString, city);
        QFETCH(QString, province);
        QCOMPARE(Auto4SServiceMenuViewController::provinceIdForCity(city), province);
    }

    // Real mouse events through the window: a drag that starts on a tile scrolls the menu and
    // cancels the tile's touch; a click on it still runs its handler.
    void dragFromTileScrollsTheMenu()
    {
        Stage stage;
        auto *menu = stage.push<Auto4SServiceMenuViewController>(u"Auto4SServiceMenuViewController"_s);
        QVERIFY(menu);
        ScrollView *scroll = menu->scrollView();
        // The drag below moves 40 and the offset is compared exactly, so the content needs more
        // than 40 of scroll range or the end of the content would get in the way.
        QVERIFY(scroll->maximumContentOffset().y() > scroll->minimumContentOffset().y() + 40);
        GridMenuItemView *tile = menu->serviceGridView()->items().at(2);
        int clicks = 0;
        // Replaces the tile's own action, so a click is only counted and opens no page.
        tile->setClickHandler([&clicks](GridMenuItemView *) { ++clicks; });
        QWindow *window = stage.window.windowHandle();
        QVERIFY(window);
        const QPoint at = tile->mapTo(&stage.window, tile->rect().center());
        const QPointF before = scroll->contentOffset();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QVERIFY(tile->isHighlighted());
        // Moves up in four steps of 10. The content follows the pointer, so the offset grows by
        // the full 40, with nothing lost to the distance needed to recognise a drag.
        for (int dy = 10; dy <= 40; dy += 10)
            QTest::mouseMove(window, at - QPoint(0, dy));
        QVERIFY(!tile->isHighlighted());
        QTest::mouseRelease(window, Qt::LeftButton, {}, at - QPoint(0, 40));
        QCOMPARE(scroll->contentOffset(), before + QPointF(0, 40));
        QCOMPARE(clicks, 0);
        QVERIFY(!tile->isHighlighted());

        // The tile has moved up with the content, so its position in the window must be worked out
        // again. The click must leave the scroll offset as it is.
        const QPoint now = tile->mapTo(&stage.window, tile->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, {}, now);
        QCOMPARE(clicks, 1);
        QCOMPARE(scroll->contentOffset(), before + QPointF(0, 40));
    }

    // The three section captions are the framework's default label: 14 points, grey, whatever
    // the app's default font.
    void captionsIn14Points()
    {
        Stage stage;
        auto *menu = stage.push<Auto4SServiceMenuViewController>(u"Auto4SServiceMenuViewController"_s);
        QVERIFY(menu);
        QStringList captions;
        ScrollView *scroll = menu->scrollView();
        for (Label *label : scroll->findChildren<Label *>(Qt::FindDirectChildrenOnly)) {
            // Direct children can include labels that aren't part of the scrolled content; these
            // are skipped.
            if (!scroll->isContentSubview(label))
                continue;
            captions << label->text();
            // QFontInfo reports the font that was really matched, not just the one asked for.
            QCOMPARE(QFontInfo(label->drawnFont()).pixelSize(), 14);
            QVERIFY(!label->drawnFont().bold());
            QCOMPARE(label->textColor(), QColor(0xa8, 0xa8, 0xa8));
        }
        // The order of child widgets says nothing about layout, so both lists are compared in code
        // point order: 周, 在, 工.
        captions.sort();
        QCOMPARE(captions, (QStringList{u"周边服务"_s, u"在线预约"_s, u"工具箱"_s}));
    }

    // 15 tiles in table order; each tile's road.
    void menu()
    {
        Stage stage;
        auto *menu = stage.push<Auto4SServiceMenuViewController>(u"Auto4SServiceMenuViewController"_s);
        QVERIFY(menu);
        QCOMPARE(menu->title(), u"汽车服务"_s);
        QVERIFY(stage.analytics.calls.contains(u"begin:汽车服务页面"_s));
        QStringList titles;
        // The titles are collected grid by grid, so index 5 here is the tile that is clicked below
        // as index 4 of the service grid.
        for (GridMenuView *grid : {menu->reservationGridView(), menu->serviceGridView(), menu->toolsGridView()})
            for (GridMenuItemView *item : grid->items())
                titles << item->title();
        QCOMPARE(titles.size(), 15);
        QCOMPARE(titles.first(), u"在线预约"_s);
        QCOMPARE(titles.at(5), u"我要代驾"_s);
        QCOMPARE(titles.last(), u"车辆保养"_s);

        GridMenuView *services = menu->serviceGridView();
        // Designated driver: no request, no progress display.
        services->items().at(4)->onClick();
        QVERIFY(!AnimateHud::HUDForView(menu->view()));
        QVERIFY(ScreenRegistry::isScreen(stage.top(), u"AiDaiJiaViewController"_s));
        QCOMPARE(stage.top()->title(), u"我要代驾"_s);
        stage.nav->popViewController(false);
        QVERIFY(stage.api.requestsForCmd(u"getVehServiceUrlConfig"_s).isEmpty());

        // Fuel: a one-page answer opens its page titled by its name, also an empty one.
        stage.replies.insert(u"getVehServiceUrlConfig"_s,
                             FakeReply::json(QJsonObject{{"result", 0},
                                                         {"detail", QJsonObject{{"multiType", "1"},
                                                                                {"dataList", QJsonArray{QJsonObject{
                                                                                                 {"name", ""},
                                                                                                 {"url", "http://127.0.0.1:1/x"}}}}}}}));
        services->items().at(0)->onClick();
        const QJsonObject params = stage.sent(u"getVehServiceUrlConfig"_s).value(0).params();
        QCOMPARE(params.value("serviceType").toString(), u"3"_s);
        // Comparing QJsonValue objects also checks the type: onePageNum goes out as the string
        // "10", pageNo as the number 0.
        QCOMPARE(params.value("onePageNum"), QJsonValue(u"10"_s));
        QCOMPARE(params.value("pageNo"), QJsonValue(0));
        QCOMPARE(params.value("provinceId").toString(), QString());
        // The page opens only after the reply has arrived, so the check has to wait for it.
        QTRY_VERIFY(qobject_cast<BaseWebViewController *>(stage.top()));
        QCOMPARE(stage.top()->title(), u"详情"_s); // the web page's own title for an empty name
        stage.nav->popViewController(false);

        // "购买保险" logs its tile title and titles the list "汽车保险".
        stage.replies.insert(u"getVehServiceUrlConfig"_s,
                             FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"dataList", QJsonArray{}}}}}));
        services->items().at(2)->onClick();
        QVERIFY(stage.analytics.calls.contains(u"event:eventid_poi|购买保险"_s));
        QTRY_VERIFY(ScreenRegistry::isScreen(stage.top(), u"VehicleServiceViewController"_s));
        QCOMPARE(stage.top()->title(), u"汽车保险"_s);
        stage.nav->popViewController(false);

        // A non-zero result shows its resultNote as a toast and pushes nothing, so the menu stays
        // on top.
        stage.replies.insert(u"getVehServiceUrlConfig"_s,
                             FakeReply::json(QJsonObject{{"result", 4}, {"resultNote", "暂无服务"}}));
        services->items().at(1)->onClick();
        QTRY_VERIFY(stage.toasts().contains(u"暂无服务"_s));
        QCOMPARE(stage.top(), menu);

        services->items().at(3)->onClick();
        QVERIFY(ScreenRegistry::isScreen(stage.top(), u"PoiServiceViewController"_s));
        stage.nav->popViewController(false);

        // Without an objId the reservation tile shows a toast and opens nothing, but the click is
        // logged all the same.
        stage.vehicle->objId.clear();
        menu->reservationGridView()->items().first()->onClick();
        QVERIFY(stage.toasts().contains(u"您没有注册车辆，不支持在线预约"_s));
        QVERIFY(stage.analytics.calls.contains(u"event:eventid_onlineorder|点击在线预约"_s));
        QCOMPARE(stage.top(), menu);

        // The maintenance tile opens the status, whose headline opens the guide.
        menu->toolsGridView()->items().at(3)->onClick();
        QVERIFY(stage.analytics.calls.contains(u"event:eventid_tools|车辆保养"_s));
        auto *status = qobject_cast<MaintainViewController *>(stage.top());
        QVERIFY(status);
        QVERIFY(VelmorTest::tapWhereItIs(&stage.window, status->view()->findChild<Button *>(u"guideButton"_s)));
        QVERIFY(qobject_cast<MaintainGuideViewController *>(stage.top()));
        // Three pops take off the guide, the status screen and then the menu itself, which leaves
        // the root. The menu's end call is checked after that.
        stage.nav->popViewController(false);
        stage.nav->popViewController(false);
        stage.nav->popViewController(false);
        QVERIFY(stage.analytics.calls.contains(u"end:汽车服务页面"_s));
    }

    void status()
    {
        Stage stage;
        const QJsonArray five{"机油", "机滤", "空滤", "汽滤", "空调滤"};
        // Only some fields are filled. The mileage gets its unit appended, 12345 becoming 12345公里,
        // while an empty or absent value is shown as "--".
        stage.replies.insert(
            u"indVecMStatusList"_s,
            FakeReply::json(QJsonObject{
                {"result", 0},
                {"detail", QJsonObject{{"vehicleList",
                                        QJsonArray{QJsonObject{{"lpno", "京A12345"}, {"currentMiles", "12345"},
                                                               {"maintainDaysLeft", ""}, {"vendorName", "城北4S店"},
                                                               {"maintainItem", QJsonObject{{"packageDetail", five}}}}}}}}}));
        auto *screen = stage.push<MaintainViewController>(u"MaintainViewController"_s);
        QVERIFY(screen);
        // The request goes out as the screen is pushed and takes the plate and objId from the
        // selected vehicle.
        const QJsonObject params = stage.sent(u"indVecMStatusList"_s).value(0).params();
        QCOMPARE(params.value("userId").toString(), u"100238"_s);
        QCOMPARE(params.value("lpno").toString(), u"京A12345"_s);
        QCOMPARE(params.value("objId").toString(), u"V1"_s);
        QTRY_COMPARE(screen->valueText(1), u"12345公里"_s);
        QCOMPARE(screen->valueText(2), u"--"_s);
        QCOMPARE(screen->valueText(3), u"--"_s);
        QCOMPARE(screen->valueText(5), u"--"_s);
        // Five maintenance items make the row 150 high, which comes to 30 for each.
        QCOMPARE(screen->tableView()->rectForRowAtIndexPath(IndexPath(0, 6)).height(), 150.0);
        // Brings the last row into view before its cell is asked for.
        screen->tableView()->scrollToRowAtIndexPath(IndexPath(0, 6), TableView::ScrollPosition::Bottom);
        TableViewCell *row6 = screen->tableView()->cellForRowAtIndexPath(IndexPath(0, 6));
        QVERIFY(row6);
        Label *name = row6->contentView()->findChild<Label *>(u"name"_s);
        QVERIFY(name);
        // QRect::center() rounds down: a rectangle from 0 with height 150 ends at 149 and gives
        // 74. Adding 1 yields 75, the middle of the row.
        QCOMPARE(name->geometry().center().y() + 1, 75);
        QCOMPARE(row6->contentView()->findChildren<Label *>(u"item"_s).size(), 5);

        // Without vehicleList only plate and mileage; a failure keeps the figures.
        stage.replies.insert(u"indVecMStatusList"_s,
                             FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"lpno", "京B1"}, {"currentMiles", "9"}}}}));
        // Announcing a vehicle choice makes the screen load again. The new reply has plate and
        // mileage directly in detail, so those change while the vendor from the first reply stays.
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(stage.vehicle));
        QTRY_COMPARE(screen->lpno(), u"京B1"_s);
        QCOMPARE(screen->valueText(4), u"城北4S店"_s);
        stage.replies.insert(u"indVecMStatusList"_s, FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "查询失败"}}));
        screen->getIndVecMStatusList();
        // A failed load changes no figure, so the end of loading is what the test waits for. The
        // mileage of 9 then has to be still there, with the failure text in the footer.
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->currentMiles(), u"9"_s);
        QCOMPARE(screen->footerView()->statusLabel()->text(), u"查询失败"_s);
    }

    // Only neighbouring entries of the same name are merged into one section. A, A, B gives two
    // sections, but A, B, A keeps three because the two A entries are apart.
    void guide_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("A, A, B") << QStringList{"A", "A", "B"} << QStringList{"A", "B"} << u"0-a"_s;
        QTest::newRow("A, B, A") << QStringList{"A", "B", "A"} << QStringList{"A", "B", "A"} << u"0-a"_s;
    }
    void guide()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, titles);
        QFETCH(QString, firstLine);
        Stage stage;
        stage.replies.insert(u"vecMaintainGuide"_s, FakeReply::json(guideReply(names)));
        auto *screen = stage.push<MaintainGuideViewController>(u"MaintainGuideViewController"_s);
        QVERIFY(screen);
        const QJsonObject params = stage.sent(u"vecMaintainGuide"_s).value(0).params();
        QCOMPARE(params.value("authId").toString(), u"A1"_s);
        QTRY_COMPARE(screen->sections().size(), titles.size());
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(screen->sections().at(i).title, titles.at(i));
        // The first section starts with a line of entry 0. The last one starts with a line of
        // entry 2 in both rows, so merging the two A entries must not swallow or reorder what
        // follows.
        QCOMPARE(screen->sections().first().lines.first(), firstLine);
        QCOMPARE(screen->sections().last().lines.first(), u"2-a"_s);
        QCOMPARE(screen->footer()->statusLabel()->text(), u"已加载全部内容"_s);
        QCOMPARE(screen->tableView()->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 40.0);
        // Section titles: bold 14, black, on a white shadow half a point down.
        std::unique_ptr<QWidget> header(screen->tableViewViewForHeaderInSection(screen->tableView(), 0));
        auto *heading = header->findChild<Label *>();
        QVERIFY(heading);
        QCOMPARE(heading->text(), titles.first());
        QCOMPARE(heading->font().pixelSize(), 14);
        QVERIFY(heading->font().bold());
        QCOMPARE(heading->textColor(), QColor(Qt::black));
        QCOMPARE(heading->shadowColor(), QColor(Qt::white));
        QCOMPARE(heading->shadowOffset(), QPointF(0, 0.5));
        // A drag past the end with everything loaded sends nothing.
        stage.settle();
        ScrollView *list = screen->tableView();
        list->beginDragging();
        list->dragBy(QPointF(0, -2000));
        list->endDragging();
        stage.settle();
        QCOMPARE(stage.api.requestsForCmd(u"vecMaintainGuide"_s).size(), 1);
    }

    void guideFailures()
    {
        Stage stage;
        // a refusal shows its resultNote, also where the reply carries a note besides
        stage.replies.insert(u"vecMaintainGuide"_s,
                             FakeReply::json(QJsonObject{{"result", 2}, {"note", "备注"}, {"resultNote", "无指南"}}));
        auto *screen = stage.push<MaintainGuideViewController>(u"MaintainGuideViewController"_s);
        QTRY_COMPARE(screen->footer()->statusLabel()->text(), u"无指南"_s);
        // A failure must also bring the pull-to-refresh header back to its normal state and clear
        // the loading flag.
        QCOMPARE(screen->header()->state(), int(EGOOPullRefreshNormal));
        QVERIFY(!screen->isLoading());
        // The HTTP status is 200 but the body isn't JSON. That counts as a failed load, and with
        // no resultNote to show, the footer falls back to a fixed text.
        stage.replies.insert(u"vecMaintainGuide"_s, FakeReply::html(200, "<html>down</html>"));
        screen->getVecMaintainGuide();
        QTRY_COMPARE(screen->footer()->statusLabel()->text(), u"加载失败，请重试"_s);
        QCOMPARE(screen->header()->state(), int(EGOOPullRefreshNormal));
    }
};

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same translation unit.
VELMOR_TEST_MAIN(TestStorefrontMenu)
#include "tst_storefront_menu.moc"
