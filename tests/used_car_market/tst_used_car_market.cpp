/*
 * Walks through the used car market: the list with its paging, filters and city, the detail page
 * of a car, and the merchant behind it. Each test queues a reply for a command, triggers the
 * request by showing a screen or calling its handler, then compares the request's parameters and
 * what the screen makes of the answer. The stage signs in a user whose city and department turn up
 * in the list requests, and its clock is advanced by hand to move the filter panel. A reply has to
 * be queued before the action that asks for it.
 */
#include "BusinessViewController.h"
#include "Button.h"
#include "CityReplies.h"
#include "FakeKits.h"
#include "KZImageView.h"
#include "Label.h"
#include "NotificationNames.h"
#include "PageControl.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScrollView.h"
#include "SessionReplies.h"
#include "TaggedViews.h"
#include "TestMain.h"
#include "UsedVehicleDetailViewController.h"
#include "UsedVehicleViewController.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

using U = UsedVehicleViewController;

// The paging members sit beside "detail", not inside it. Passing nullopt leaves a member out
// altogether, which is a different case from sending 0. Pages count from 0, so page 1 of 2 is the
// last.
QJsonObject page(const QJsonArray &cars, std::optional<int> pageNo, std::optional<int> pages)
{
    QJsonObject reply{{"result", 0}, {"detail", QJsonObject{{"vehicleList", cars}}}};
    if (pageNo)
        reply.insert(u"pageNo"_s, *pageNo);
    if (pages)
        reply.insert(u"pages"_s, *pages);
    return reply;
}

// The record ids follow the index, so successive pages don't overlap: cars(3) gives R0 to R2 and
// cars(4, 3) gives R3 to R6. Car 0 alone has a mileage and a full timestamp; the others have 0 and
// a short date, so one page covers both formats.
QJsonArray cars(int count, int from = 0)
{
    QJsonArray list;
    for (int i = from; i < from + count; ++i)
        list.append(QJsonObject{{"recUid", u"R%1"_s.arg(i)}, {"productName", u"车%1"_s.arg(i)}, {"price", "12.5"},
                                {"age", "3"}, {"distanceRun", i == 0 ? 35000 : 0}, {"source", "2"},
                                {"publishTime", i == 0 ? "2024-05-01 10:20:30" : "2024-5-1"}});
    return list;
}

// Adds to the common stage a recorder for addresses handed to the system and a signed-in city and
// department.
struct Stage : ScreenStage
{
    FakeHandoff handoff;
    Stage()
    {
        // These values come back in the first list request as cityId 010 and storeId D01, and the
        // city name in the list's label.
        SigninDetail sign;
        sign.cityId = u"010"_s;
        sign.cityName = u"北京"_s;
        sign.operatorDeptId = u"D01"_s;
        user->setSignData(sign);
    }
    // Gives null when another kind of screen is on top, so callers check the result before using
    // it.
    template <class T> T *top() { return qobject_cast<T *>(nav->topViewController()); }
    // Moves the clock well beyond the 300 at which cityAndPanel finds the panel open.
    void settle() { clock.advance(1000); }
};

// Puts the table 10 points beyond its lower end: with content of 600 and a height of 400 the
// offset is 210. When the content is shorter than the table the offset is held at 0. Loading is
// not started here; the tests call scrollViewDidEndDragging() afterwards for that.
void pastTheEnd(TableView *table)
{
    table->setContentOffset(QPointF(0, std::max(0.0, table->contentSize().height() - table->height() + 10)));
}

QString gridText(U *list, int row, int grid, int tag)
{
    TableViewCell *cell = list->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
    auto *g = cell ? viewWithTag<Button>(cell->contentView(), grid) : nullptr;
    auto *label = g ? viewWithTag<::Label>(g, tag) : nullptr;
    return label ? label->text() : u"<none>"_s;
}

// Visibility is judged relative to the cell, so it doesn't matter whether the window shows the
// row. A missing cell or grid also gives false; listAndPaging therefore checks the left grid of
// the same row first.
bool gridVisible(U *list, int row, int grid)
{
    TableViewCell *cell = list->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
    auto *g = cell ? viewWithTag<Button>(cell->contentView(), grid) : nullptr;
    return g && g->isVisibleTo(cell);
}

} // namespace

class TestUsedCarMarket : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, when its Stage is already gone, so deletions
    // still pending don't run into the next test.
    void cleanup() { VelmorTest::flushDeletes(); }

    // First load, two pages with an odd first page, the grids, the end of paging, the sale button.
    void listAndPaging()
    {
        Stage s;
        // Three cars, an odd number, leave the last row half filled; a page count of 2 keeps
        // paging open.
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::json(page(cars(3), 0, 2)));
        auto *list = qobject_cast<U *>(ScreenRegistry::create(u"UsedVehicleViewController"_s));
        QVERIFY(list && s.show(list));
        QCOMPARE(list->title(), u"二手车市"_s);
        QCOMPARE(list->cityLabel()->text(), u"北京"_s);
        // The whole body is compared, so an additional parameter fails the test too.
        QCOMPARE(s.sent(u"getSecondhandVehicleList"_s).first().params(),
                 (QJsonObject{{"cityId", "010"}, {"pageNo", 0}, {"onePageNum", 10}, {"status", "1"}, {"storeId", "D01"}}));
        QTRY_COMPARE(list->mData().size(), 3);
        // Three cars at two to a row need two rows, with the right half of the second one hidden.
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 2);
        QVERIFY(gridVisible(list, 1, U::kLeftGridTag));
        QVERIFY(!gridVisible(list, 1, U::kRightGridTag));
        // Mileage is shown in units of ten thousand: 35000 becomes 3.5. Zero is shown as a plain
        // 0, without decimals.
        QCOMPARE(gridText(list, 0, U::kLeftGridTag, U::kMileageTag), u"3.5 万公里"_s);
        QCOMPARE(gridText(list, 0, U::kRightGridTag, U::kMileageTag), u"0 万公里"_s);
        // The time of day is cut off; the shorter date of the second car must come through
        // unharmed.
        QCOMPARE(gridText(list, 0, U::kLeftGridTag, U::kDateTag), u"2024-05-01"_s);
        QCOMPARE(gridText(list, 0, U::kRightGridTag, U::kDateTag), u"2024-5-1"_s);
        QCOMPARE(gridText(list, 0, U::kLeftGridTag, U::kPriceTag), u"12.5 万"_s);
        QCOMPARE(gridText(list, 0, U::kLeftGridTag, U::kAgeTag), u"3 年"_s);
        QCOMPARE(list->footerText(), u"上拉加载更多内容"_s);

        // Four more cars starting at R3, so that the new page begins in the half-empty row.
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::json(page(cars(4, 3), 1, 2)));
        pastTheEnd(list->tableView());
        list->scrollViewDidEndDragging(list->tableView(), false);
        // Checked before the event loop can deliver the reply, while the load is still running.
        QCOMPARE(list->footerText(), u"载入中..."_s);
        QCOMPARE(s.sent(u"getSecondhandVehicleList"_s, 2).last().params().value("pageNo"), QJsonValue(1));
        QTRY_COMPARE(list->mData().size(), 7);
        // Now 3 + 4 = 7 cars make four rows. R3 has index 3, which is row 1 on the right, so the
        // row that was half empty must be filled in as well.
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 4);
        QVERIFY(gridVisible(list, 1, U::kRightGridTag));
        QCOMPARE(gridText(list, 1, U::kRightGridTag, U::kNameTag), u"车3"_s);
        // The reply said page 1 of 2, so there is nothing further to load.
        QCOMPARE(list->footerText(), u"已加载全部内容"_s);
        // Another drag past the end must send nothing. The short wait gives a stray request time
        // to arrive before the count is taken.
        pastTheEnd(list->tableView());
        list->scrollViewDidEndDragging(list->tableView(), false);
        QTest::qWait(50);
        QCOMPARE(s.api.requestsForCmd(u"getSecondhandVehicleList"_s).size(), 2);

        // a car opens its detail with its record
        s.api.replyForCmd(u"getSecondhandVehicleInfo"_s, FakeReply::silent());
        // The table still stands at its lower end from the last drag; scrolling brings row 1 into
        // view so that it has a cell to click in.
        list->tableView()->scrollToRowAtIndexPath(IndexPath(0, 1), TableView::ScrollPosition::Top);
        TableViewCell *cell = list->tableView()->cellForRowAtIndexPath(IndexPath(0, 1));
        QVERIFY(cell);
        // The right grid of row 1 stands for index 3, hence R3 in the detail page and its request.
        list->cellBtnClick(viewWithTag<Button>(cell->contentView(), U::kRightGridTag));
        auto *detail = s.top<UsedVehicleDetailViewController>();
        QVERIFY(detail && detail->view()->isVisible());
        QCOMPARE(detail->usedCar().recUid, u"R3"_s);
        QCOMPARE(s.sent(u"getSecondhandVehicleInfo"_s).first().params(), (QJsonObject{{"recUid", "R3"}, {"source", "2"}}));
        s.nav->popViewController(false);

        // "我要卖车" without a vehicle, then with one
        list->gotoSalePage();
        QVERIFY(s.toasts().contains(u"请绑定您的爱车"_s));
        QCOMPARE(s.nav->topViewController(), list);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->authId = u"A9"_s;
        s.user->setCurSelectedVechile(vehicle);
        list->gotoSalePage();
        QVERIFY(ScreenRegistry::isScreen(s.nav->topViewController(), u"SellCarViewController"_s));
        s.nav->popViewController(false);
        // Once a vehicle is selected, its authId A9 takes the place of the department D01 as
        // storeId.
        list->reloadTableViewDataSource();
        QCOMPARE(s.sent(u"getSecondhandVehicleList"_s, 3).last().params().value("storeId"), QJsonValue("A9"));
    }

    // Filter values; "全部" leaves the key out; the chosen button is marked.
    void filters()
    {
        Stage s;
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::json(page(cars(1), 0, 1)));
        auto *list = new U;
        QVERIFY(s.show(list));
        // Both conditions are needed: isLoading() alone could also be false before the first load
        // has begun.
        QTRY_VERIFY(!list->isLoading() && s.api.requestsForCmd(u"getSecondhandVehicleList"_s).size() == 1);
        // One tap on a filter: the button's tag, the parameter it affects and the value expected
        // there.
        struct Tap { int tag; const char *key; QJsonValue value; };
        // The last tap undoes the one before it. QJsonObject::value() gives Undefined for a
        // missing key, so that entry demands that ageRange is absent, not that it is empty.
        const Tap taps[] = {{10003, "brandId", "1"}, {1006, "priceRange", "20,30"}, {106, "ageRange", "20,"},
                            {101, "ageRange", QJsonValue::Undefined}};
        int sent = 1;
        // Each tap adds one request, starting again at page 0. The loop waits for the load to end
        // before the next tap, because a tap during a load sends no request of its own, as
        // filterDuringLoadAndFailures shows.
        for (const Tap &tap : taps) {
            list->buttonAction(list->filterButton(tap.tag));
            const QJsonObject params = s.sent(u"getSecondhandVehicleList"_s, ++sent).last().params();
            QCOMPARE(params.value(QLatin1String(tap.key)), tap.value);
            QCOMPARE(params.value("pageNo"), QJsonValue(0));
            QTRY_VERIFY(!list->isLoading());
        }
        // One button is marked per row: in the age row, 101 has replaced 106.
        QCOMPARE(list->chosenButton(U::kBrandRowTag), list->filterButton(10003));
        QCOMPARE(list->chosenButton(U::kAgeRowTag), list->filterButton(101));
        // Filters add up. The last tap changed the age, yet its request still carries the price
        // range chosen earlier.
        QCOMPARE(s.api.requestsForCmd(u"getSecondhandVehicleList"_s).last().params().value("priceRange"), QJsonValue("20,30"));
    }

    // A filter tap during a load-more; a transport failure keeps the rows; a refusal empties page 0.
    void filterDuringLoadAndFailures()
    {
        Stage s;
        // Three pages, so that a drag past the end has something to load.
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::json(page(cars(2), 0, 3)));
        auto *list = new U;
        QVERIFY(s.show(list));
        QTRY_COMPARE(list->mData().size(), 2);

        // the load-more fails in transport; the filter is tapped while it runs
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::close());
        pastTheEnd(list->tableView());
        list->scrollViewDidEndDragging(list->tableView(), false);
        // Confirms that the load is under way; otherwise the tap would be an ordinary filter
        // change and the test would prove nothing.
        QVERIFY(list->isLoading());
        list->buttonAction(list->filterButton(10003));
        // The choice is stored and marked at once, although no request goes out for it yet.
        QCOMPARE(list->bandName(), std::optional<QString>(u"1"_s));
        QCOMPARE(list->chosenButton(U::kBrandRowTag), list->filterButton(10003));
        QTRY_VERIFY(!list->isLoading());
        // no reload with the new filter (the transport may have tried the load-more twice)
        const QList<RecordedRequest> loads = s.api.requestsForCmd(u"getSecondhandVehicleList"_s);
        // Starts at 1 to skip the first load of page 0. The rest must be attempts at page 1, still
        // without the brand.
        for (qsizetype i = 1; i < loads.size(); ++i) {
            QCOMPARE(loads.at(i).params().value("pageNo"), QJsonValue(1));
            QVERIFY(!loads.at(i).params().contains("brandId"));
        }
        QCOMPARE(list->footerText(), u"加载失败，请重试"_s);
        // A failure in transport keeps the rows already loaded.
        QCOMPARE(list->mData().size(), 2);

        // the next drag starts again from page 0 with the new filter
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::json(page(cars(1, 10), 0, 1)));
        pastTheEnd(list->tableView());
        list->scrollViewDidEndDragging(list->tableView(), false);
        // Counts on from the number of requests actually seen, since a repeated load-more makes
        // that number vary.
        const QJsonObject params = s.sent(u"getSecondhandVehicleList"_s, int(loads.size()) + 1).last().params();
        // The tap has set the page back, so the drag after a failed page 1 asks for page 0.
        QCOMPARE(params.value("pageNo"), QJsonValue(0));
        QCOMPARE(params.value("brandId"), QJsonValue("1"));
        // The answer replaces the two old rows; had it been appended there would be three.
        QTRY_COMPARE(list->mData().size(), 1);
        QCOMPARE(list->mData().first().recUid, u"R10"_s);

        // a reply without paging members ends paging
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::json(page(cars(2), std::nullopt, std::nullopt)));
        // Neither pageNo nor pages is in this reply, and the list must take it as the end, not as
        // a reason to go on loading.
        list->reloadTableViewDataSource();
        QTRY_COMPARE(list->mData().size(), 2);
        QCOMPARE(list->footerText(), u"已加载全部内容"_s);

        // a refusal on page 0 empties the list and shows its note
        s.api.replyForCmd(u"getSecondhandVehicleList"_s,
                          FakeReply::json(QJsonObject{{"result", 5}, {"resultNote", "暂无车源"}}));
        // The server answers here, but with a result other than 0. Unlike the transport failure
        // above, this clears the rows and puts the server's own note in the footer.
        list->reloadTableViewDataSource();
        QTRY_COMPARE(list->footerText(), u"暂无车源"_s);
        QVERIFY(list->mData().isEmpty());
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 0);
    }

    // The city switch and the filter panel.
    void cityAndPanel()
    {
        Stage s;
        s.api.replyForCmd(u"getSecondhandVehicleList"_s, FakeReply::json(page(cars(1), 0, 1)));
        auto *list = new U;
        QVERIFY(s.show(list));
        QTRY_VERIFY(!list->isLoading());
        KZSlideView *panel = list->moduleSlider();
        const int closedHeight = list->tableView()->height();
        QVERIFY(!panel->isOpen());
        // The panel opens by itself as time passes; the clock is moved by hand, so no real waiting
        // is needed.
        s.clock.advance(300);
        QVERIFY(panel->isOpen());
        // Open, the panel leaves the table the view's height less 44 and 150; closed, less 94. In
        // a view 500 high that is 306 and 406, so closing gives the table 100 more.
        QCOMPARE(list->tableView()->height(), list->view()->height() - 44 - 150);
        // Lets the opening finish before the panel is toggled.
        s.settle();
        list->moduleSliderChange();
        QCOMPARE(list->tableView()->height(), list->view()->height() - 94);
        Q_UNUSED(closedHeight)

        list->btnAction();
        QVERIFY(ScreenRegistry::isScreen(s.nav->topViewController(), u"NewCitySelectViewController"_s));
        CityListData city;
        city.cityId = u"020"_s;
        city.cityName = u"广州"_s;
        // Posted while the city screen covers the list. The label changes at once, but the list
        // just marks itself for a refresh.
        NotificationCenter::defaultCenter().post(NotificationName::switch_city, QVariant::fromValue(city));
        QCOMPARE(list->cityLabel()->text(), u"广州"_s);
        QVERIFY(list->needRefresh());
        QTest::qWait(50);
        // Still the first request alone: nothing is loaded while the list is covered.
        QCOMPARE(s.api.requestsForCmd(u"getSecondhandVehicleList"_s).size(), 1);
        // Coming back to the list triggers the postponed load, from page 0 and with the new city.
        s.nav->popViewController(false);
        const QJsonObject params = s.sent(u"getSecondhandVehicleList"_s, 2).last().params();
        QCOMPARE(params.value("cityId"), QJsonValue("020"));
        QCOMPARE(params.value("pageNo"), QJsonValue(0));
    }

    // The values run in row order: price, market price, licence date, age, mileage, gearbox,
    // drive, inner colour and two more. Missing texts become "--", while missing numbers count as
    // 0, which gives "0 年" and, for the gearbox, its first type.
    void detailRows_data()
    {
        QTest::addColumn<QJsonObject>("detail");
        QTest::addColumn<QStringList>("values");
        const QStringList empty{u"--"_s, u"--"_s, u"--"_s, u"0 年"_s, u"0 公里"_s, u"自动(AT)"_s, u"--"_s,
                                u"--"_s, u"--"_s, u"--"_s};
        QTest::newRow("empty") << QJsonObject() << empty;
        // An empty price is treated like a missing one. Gearbox 5 and drive 4 have no name and
        // also show "--". Mileage appears in plain kilometres here, not in ten thousands as in the
        // list.
        QTest::newRow("filled")
            << QJsonObject{{"price", ""}, {"marketPrice", "18"}, {"licenseDate", "2019-03"}, {"age", 5},
                           {"distanceRun", 62000}, {"transmissionType", 5}, {"driveType", 4}, {"innerColor", "米色"}}
            << QStringList{u"--"_s, u"18 万"_s, u"2019-03"_s, u"5 年"_s, u"62000 公里"_s, u"--"_s, u"--"_s,
                           u"米色"_s, u"--"_s, u"--"_s};
        QTest::newRow("gearbox and drive")
            << QJsonObject{{"transmissionType", 2}, {"driveType", 3}}
            << QStringList{u"--"_s, u"--"_s, u"--"_s, u"0 年"_s, u"0 公里"_s, u"无级变速(CVT)"_s, u"四轮驱动"_s,
                           u"--"_s, u"--"_s, u"--"_s};
    }
    void detailRows()
    {
        QFETCH(QJsonObject, detail);
        QFETCH(QStringList, values);
        // The JSON goes through the model mapper first, so the defaults for missing members are
        // tested along with the formatting.
        const UsedCarDetail d = ModelMapper::fromJson<UsedCarDetail>(detail);
        QStringList shown;
        // Ten value rows; the description in row 10 and the telephone in row 11 are looked at in
        // the page tests.
        for (int row = 0; row < 10; ++row)
            shown << UsedVehicleDetailViewController::rowValue(d, row);
        QCOMPARE(shown, values);
    }

    // Before and after the reply; pictures and dots; the merchant; the telephone.
    void detailPage()
    {
        Stage s;
        // Unanswered on purpose, to hold the page in its state before the reply.
        s.api.replyForCmd(u"getSecondhandVehicleInfo"_s, FakeReply::silent());
        UsedCar car;
        car.recUid = u"R1"_s;
        car.source = u"2"_s;
        auto *page = UsedVehicleDetailViewController::initWithUsedCar(car);
        QVERIFY(s.show(page));
        QCOMPARE(page->title(), u"车源详情"_s);
        TableView *table = page->tableView();
        // Ten value rows, the description and the telephone row exist even without data; the
        // description row then has its bare height of 40.
        QCOMPARE(table->numberOfRowsInSection(0), 12);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 10)).height(), 40.0);
        // Brings the last row into view so that its cell and button can be fetched.
        table->scrollToRowAtIndexPath(IndexPath(0, 11), TableView::ScrollPosition::Bottom);
        auto *call = viewWithTag<Button>(table->cellForRowAtIndexPath(IndexPath(0, 11))->contentView(),
                                         UsedVehicleDetailViewController::kCallTag);
        QVERIFY(call && call->isVisibleTo(table));
        // The button is there, but has no number until the reply arrives.
        QCOMPARE(call->currentTitle(), QString());
        // the merchant button before the reply opens the page without a department
        s.api.replyForCmd(u"serviceDeptDetail"_s, FakeReply::silent());
        page->storeDetail();
        QVERIFY(qobject_cast<BusinessViewController *>(s.nav->topViewController()));
        s.nav->popViewController(false);
        // Clears away the closed merchant page before the second detail page is opened.
        VelmorTest::flushDeletes();

        s.api.replyForCmd(u"getSecondhandVehicleInfo"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{
            {"productName", "宝马3系"}, {"mobilephone", "138 0013 8000"}, {"vehicleDesc", "车况好"},
            {"deptId", "DP5"}, {"source", "2"}, {"picUrl", QJsonArray{"http://p/1.jpg", "http://p/2.jpg", "http://p/3.jpg"}}}}}));
        // The first page's request stays unanswered, so a new page for the same car is needed to
        // see the reply.
        auto *second = UsedVehicleDetailViewController::initWithUsedCar(car);
        s.nav->pushViewController(second, false);
        QTRY_VERIFY(second->usedVehicleDetailInfo().has_value());
        QCOMPARE(second->topTitle()->text(), u"宝马3系"_s);
        // The short description gets the minimum height of 50, and the row adds 40 around it: 90.
        QCOMPARE(second->contentHight(), 50);
        QCOMPARE(second->tableView()->rectForRowAtIndexPath(IndexPath(0, 10)).height(), 90.0);
        QCOMPARE(second->pageControl()->numberOfPages(), 3);
        ScrollView *strip = second->topScrollView();
        // Two widths along is the third picture, so the dot with index 2 must follow the strip.
        strip->setContentOffset(QPointF(2 * strip->width(), 0));
        QCOMPARE(second->pageControl()->currentPage(), 2);
        // a click left of the current dot, where the page control shows, turns back a page
        QVERIFY(VelmorTest::tapWhereItIs(&s.window, second->pageControl()));
        QCOMPARE(second->pageControl()->currentPage(), 1);

        // a number with blanks dials nothing; a plain one dials with the prompt
        second->tellPhone();
        // The number in this reply is "138 0013 8000"; detailOnePicture dials one without blanks.
        QVERIFY(s.handoff.opened.isEmpty());

        // Now that the reply is known, the merchant page receives the department and source from
        // it.
        second->storeDetail();
        auto *merchant = qobject_cast<BusinessViewController *>(s.nav->topViewController());
        QVERIFY(merchant && merchant->view()->isVisible());
        QCOMPARE(merchant->deptId(), u"DP5"_s);
        QCOMPARE(merchant->source(), u"2"_s);
        // The second request for a department: the first came from the merchant page opened before
        // the reply.
        QCOMPARE(s.sent(u"serviceDeptDetail"_s, 2).last().params(), (QJsonObject{{"deptId", "DP5"}, {"source", "2"}}));
    }

    // Covers what the short reply in detailPage can't: a description taller than the minimum, a
    // number that can be dialled, and the look of the rows.
    void detailOnePicture()
    {
        Stage s;
        s.api.replyForCmd(u"getSecondhandVehicleInfo"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{
            {"mobilephone", "13800138000"}, {"picUrl", QJsonArray{"http://p/1.jpg"}},
            {"vehicleDesc", QString(u"很长的描述"_s).repeated(40)}}}}));
        // An empty car will do, since the server picks its reply by command and not by record id.
        auto *page = UsedVehicleDetailViewController::initWithUsedCar(UsedCar());
        QVERIFY(s.show(page));
        QTRY_VERIFY(page->usedVehicleDetailInfo().has_value());
        QCOMPARE(page->pageControl()->numberOfPages(), 1);
        // The description's height in a 15-point font wrapped within 290, measured here on its own.
        QFont font15;
        // The height is measured at 15 pixels although the label is drawn at 14, as checked
        // further down. Keep the two sizes apart, or the expected height no longer matches.
        font15.setPixelSize(15);
        const int measured = QFontMetrics(font15)
                                 .boundingRect(QRect(0, 0, 290, 20000), Qt::TextWordWrap, QString(u"很长的描述"_s).repeated(40))
                                 .height();
        // Makes sure the text is taller than the minimum of 50, which would otherwise hide a wrong
        // measurement.
        QVERIFY(measured > 50);
        QCOMPARE(int(page->contentHight()), measured);
        QCOMPARE(page->tableView()->rectForRowAtIndexPath(IndexPath(0, 10)).height(), measured + 40.0);

        // The rows' texts in 14 points, the description dark; the number starts 45 points into its button.
        using D = UsedVehicleDetailViewController;
        TableView *table = page->tableView();
        QWidget *first = table->cellForRowAtIndexPath(IndexPath(0, 0))->contentView();
        QCOMPARE(viewWithTag<::Label>(first, D::kNameTag)->font().pixelSize(), 14);
        QCOMPARE(viewWithTag<::Label>(first, D::kNameTag)->textColor(), QColor(Qt::black));
        QCOMPARE(viewWithTag<::Label>(first, D::kValueTag)->font().pixelSize(), 14);
        // The top hairline is drawn: it lies inside the row.
        QWidget *topLine = viewWithTag<QWidget>(first, D::kTopLineTag);
        // Qt clips a child widget to its parent, so a line placed at y = -1 would exist but not be
        // seen.
        QVERIFY(topLine && first->rect().contains(topLine->geometry()));
        // The first row's widgets are checked before this scroll, which may take that row out of
        // view.
        table->scrollToRowAtIndexPath(IndexPath(0, 10), TableView::ScrollPosition::Top);
        auto *description = viewWithTag<::Label>(table->cellForRowAtIndexPath(IndexPath(0, 10))->contentView(),
                                                 D::kDescriptionTag);
        QCOMPARE(description->font().pixelSize(), 14);
        QCOMPARE(description->textColor(), QColor(Qt::black));
        table->scrollToRowAtIndexPath(IndexPath(0, 11), TableView::ScrollPosition::Bottom);
        auto *call = viewWithTag<Button>(table->cellForRowAtIndexPath(IndexPath(0, 11))->contentView(), D::kCallTag);
        QCOMPARE(call->currentTitle(), u"13800138000"_s);
        QCOMPARE(call->contentHorizontalAlignment(), Qt::AlignLeft);
        QCOMPARE(call->contentEdgeInsets().left, 45.0);
        // With no blanks in it, the number is dialled through the telprompt scheme.
        page->tellPhone();
        QCOMPARE(s.handoff.openedUrls(), QStringList{u"telprompt://13800138000"_s});
    }

    // Three or more line breaks in a row shrink to two, and a single one stays. The row with four
    // breaks matters because replacing three by two once would still leave three.
    void noteText_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three") << u"a\r\n\r\n\r\nb"_s << u"a\r\n\r\nb"_s;
        QTest::newRow("four") << u"a\r\n\r\n\r\n\r\nb"_s << u"a\r\n\r\nb"_s;
        QTest::newRow("one") << u"a\r\nb"_s << u"a\r\nb"_s;
    }
    void noteText()
    {
        QFETCH(QString, note);
        QTEST(BusinessViewController::noteText(note), "shown");
    }

    // The merchant page: failure and "刷新", layout, the telephone link, the description links.
    void merchant()
    {
        Stage s;
        // A refusal first, so that the page has to offer its retry view.
        s.api.replyForCmd(u"serviceDeptDetail"_s, FakeReply::json(QJsonObject{{"result", 9}, {"resultNote", "无此商家"}}));
        auto *page = qobject_cast<BusinessViewController *>(
            ScreenRegistry::create(u"BusinessViewController"_s, {{u"deptId"_s, u"DP5"_s}, {u"source"_s, u"2"_s}}));
        QVERIFY(page && s.show(page));
        QTRY_VERIFY(page->refreshView()->isVisible());
        QVERIFY(!page->indicatorView()->isVisible());
        QVERIFY(s.toasts().contains(u"无此商家"_s));

        s.api.replyForCmd(u"serviceDeptDetail"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{
            {"deptName", "一号店"}, {"note", "电话咨询"}, {"address", "北京路1号"}, {"type", "4S店"},
            {"contactPhone", "4008001234"}}}}));
        // The retry button is found by its tag inside the refresh view.
        auto *retry = viewWithTag<Button>(page->refreshView(), 1);
        QVERIFY(retry);
        retry->click();
        // The retry must repeat the first request exactly, with the same department and source.
        const QList<RecordedRequest> sent = s.sent(u"serviceDeptDetail"_s, 2);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).params(), sent.at(0).params());
        QCOMPARE(sent.at(1).params(), (QJsonObject{{"deptId", "DP5"}, {"source", "2"}}));
        QTRY_VERIFY(page->deptDetail().has_value());
        // Positions are taken within the scrolled content, so they hold wherever the page is
        // scrolled to. They belong to the texts of this reply.
        QCOMPARE(page->detailView()->contentFrame(page->addressLabel()).top(), 110.0);
        QCOMPARE(page->detailView()->contentSize().height(), 270.0);
        QCOMPARE(page->phoneLabel()->links().size(), 1);
        // Taps the link with its own target, so the test covers both the markup made for the
        // number and the handler behind it.
        page->phoneLabel()->linkTapped(page->phoneLabel()->links().first().href);
        QCOMPARE(s.handoff.openedUrls(), QStringList{u"telprompt://4008001234"_s});
        // Emptied between the parts so that each comparison sees just the addresses of its own
        // step.
        s.handoff.opened.clear();

        // description links: a web address opens, a number dials, another scheme does nothing
        page->clickLink(u"http://www.example.com/a"_s);
        page->clickLink(u"4008005678"_s);
        page->clickLink(u"ftp://files.example.com"_s);
        // Two addresses for three clicks, in the order of the clicks: the ftp one leaves no trace.
        QCOMPARE(s.handoff.openedUrls(), (QStringList{u"http://www.example.com/a"_s, u"telprompt://4008005678"_s}));
        s.handoff.opened.clear();

        // the description's own links reach the page: the address opens, the number dials
        DeptDetail linked;
        linked.detail.note = u"官网 http://www.example.com/a 热线 13800138000"_s;
        // Fills the page directly, without a request, to try a note containing links.
        page->showDetailWithdic(linked);
        for (LinkButton *link : page->noteView()->linkButtonDictionary())
            link->actionTaped();
        QStringList opened = s.handoff.openedUrls();
        opened.removeDuplicates(); // the number is a mobile and a telephone pattern at once
        // Sorted because the order in which the link buttons are listed is not part of what is
        // tested.
        opened.sort();
        QCOMPARE(opened, (QStringList{u"http://www.example.com/a"_s, u"telprompt://13800138000"_s}));
        s.handoff.opened.clear();

        // the attributed label's rule
        QVERIFY(page->attributedLabelShouldFollowLink(u"电话：4008001234"_s));
        // Nothing follows the colon here, so nothing may be dialled. The answer is true in both
        // cases, and the single address recorded comes from the line before.
        QVERIFY(page->attributedLabelShouldFollowLink(u"电话："_s));
        QCOMPARE(s.handoff.openedUrls(), QStringList{u"telprompt://4008001234"_s});
    }

    // Markup inside the telephone shows as text and makes no link of its own.
    void phoneMarkup()
    {
        RichTextLabel label;
        // The input is itself an anchor. The label must end up with the one telprompt link made by
        // phoneMarkup(), and its plain text must equal the input, tags and all.
        label.setText(BusinessViewController::phoneMarkup(u"<a href='http://evil.example'>x</a>"_s));
        QCOMPARE(label.links().size(), 1);
        QVERIFY(label.links().first().href.startsWith(u"telprompt://"_s));
        QCOMPARE(label.plainText(), u"<a href='http://evil.example'>x</a>"_s);
    }
};

// The moc output included below is needed because the test class with Q_OBJECT is declared in this
// source file.
VELMOR_TEST_MAIN(TestUsedCarMarket)
#include "tst_used_car_market.moc"
