/*
 * Drives the paged store-front lists (activities, news, insurers, repair firms, rental cars) and
 * their detail pages against canned server replies, checking the requests sent, the rows held and
 * the footer text. A test builds a Stage, which signs a user in, installs a web view factory and
 * shows a root screen; it then sets replies, pushes a screen by its registered name and waits for
 * the reply to be handled before looking at the result. A reply has to be set before the push,
 * refresh or return that asks for it. The web view factory is shared by the whole process, so one
 * Stage must be gone before the next is built, which is why independent cases sit in blocks of
 * their own.
 */
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "BaseViewController.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "CmsInfoListViewController.h"
#include "CorpListViewController.h"
#include "CorpWebPageViewController.h"
#include "FakeWebView.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "KZWaitIndicator.h"
#include "Label.h"
#include "LeaseVehicleDetailViewController.h"
#include "LeaseVehicleViewController.h"
#include "NotificationNames.h"
#include "PageControl.h"
#include "RichTextLabel.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScreenTestHelpers.h"
#include "SessionReplies.h"
#include "TaggedViews.h"
#include "TestMain.h"
#include "UserData.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::toastTexts;

namespace {

// A bare root for the navigation stack, so that the requests a test counts come from the screens
// it pushes.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Builds a successful list reply. The rows sit inside detail under listKey, while the paging
// numbers sit at the top level beside result; an empty optional leaves its key out altogether
// instead of sending null.
QJsonObject page(const QString &listKey, const QJsonArray &items, std::optional<int> pageNo, std::optional<int> pages)
{
    QJsonObject reply{{"result", 0}, {"detail", QJsonObject{{listKey, items}}}};
    if (pageNo)
        reply.insert(u"pageNo"_s, *pageNo);
    if (pages)
        reply.insert(u"pages"_s, *pages);
    return reply;
}

// Makes count rows whose infoId and title end in the row index, so news(2, "新") gives 新0 and 新1. A
// different prefix lets a test tell freshly loaded rows from those of an earlier reply.
QJsonArray news(int count, const QString &prefix = u"资讯"_s)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"infoId", QString::number(i)}, {"infoTitle", prefix + QString::number(i)},
                                 {"publishTime", "2024-05-01"}, {"carrierDeptName", "一店"}, {"smallImgUrl", ""}});
    return items;
}

// Builds a scope reply with one value for each kind of list. The activity list goes by the first
// and the news list by the second; with "1" the screen keeps its title view, with "2" it loses it.
QJsonObject scope(const QString &activity, const QString &cars)
{
    return {{"result", 0}, {"detail", QJsonObject{{"activityScope", activity}, {"carsOnsaleScope", cars}}}};
}

// Scrolls ten pixels beyond the lowest normal position, as a finger pulling up would. With content
// 1000 high in a table of 500 the offset is 510; content shorter than the table by ten or more
// gives a negative sum, which is clamped to 0.
void pastTheEnd(TableView *table)
{
    table->setContentOffset(QPointF(0, std::max(0.0, table->contentSize().height() - table->height() + 10)));
}

// User U1 (operator corp C1, dept D1) with vehicle V1 of store A1 in city 010 signed in (see
// ScreenStage), recording web views and a plain root screen.
struct ListFakes
{
    // Records what the app hands to the outside; rentalList reads its opened list to prove that no
    // call was started.
    FakeHandoff handoff;
};

struct Stage : VelmorTest::ScreenStageWith<ListFakes>
{
    // Views in the order they were created, so last() belongs to the page opened most recently.
    // The screens may delete their views while the list lives on, and QPointer then turns to null
    // instead of dangling.
    QList<QPointer<FakeWebView>> webViews;

    Stage() : ScreenStageWith(u"U1"_s)
    {
        // These values come back in the request checks: authId A1 is sent as carrierDeptId,
        // operatorCorpId C1 as carrierId, and cityId 010 as the rental list's cityId.
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V1"_s;
        vehicle->authId = u"A1"_s;
        SigninDetail sign;
        sign.operatorCorpId = u"C1"_s;
        sign.operatorDeptId = u"D1"_s;
        sign.cityId = u"010"_s;
        sign.cityName = u"北京"_s;
        user->setSignData(sign);
        user->setCurSelectedVechile(vehicle);
        auto init = std::make_shared<SystemInit>();
        // Domain and path together form what corpLists expects in front of an icon's file name.
        init->detail.sysConfig.VecIconDomain = u"http://img.example"_s;
        init->detail.sysConfig.VecIconPath = u"/icons/"_s;
        init->detail.sysConfig.ruridoNavi = u"http://nav.example/ruri"_s;
        app.setSysInitData(init);
        // The lambda captures this, so the factory must not outlive the Stage; the destructor
        // replaces it with an empty one.
        BaseWebViewController::setWebViewFactory([this] {
            auto *view = new FakeWebView;
            webViews.append(view);
            return view;
        });
        QVERIFY(show(new PlainScreen));
    }
    ~Stage() { BaseWebViewController::setWebViewFactory({}); }

    // Counts list requests alone, so the scope requests that the same screens send do not disturb
    // the expected numbers.
    QList<RecordedRequest> lists() const { return api.requestsForCmd(u"cmsInfoListV1"_s); }
};

QString footer(KZFooterView *f)
{
    return f->statusLabel()->text();
}

} // namespace

class TestStorefrontLists : public QObject
{
    Q_OBJECT
private slots:
    void activityAndNewsRequests()
    {
        Stage stage;
        // Page 0 of 1 is also the last page, so this single reply brings the list to its "all
        // loaded" state.
        stage.api.replyForCmd(u"cmsInfoListV1"_s, FakeReply::json(page(u"dataList"_s, news(3), 0, 1)));
        stage.api.replyForCmd(u"cmsDeptScope"_s, FakeReply::json(scope(u"1"_s, u"1"_s)));
        auto *activities = stage.push<MarketActivityListViewController>(u"MarketActivityListViewController"_s);
        QVERIFY(activities);
        // The request is answered through the event loop, so the footer is polled; once it shows
        // the final text the reply has been handled and the rows can be read directly.
        QTRY_COMPARE(footer(activities->footer()), u"已加载全部数据"_s);
        const QJsonObject params = stage.lists().value(0).params();
        // The comparison covers the JSON type too: page size and page number travel as numbers,
        // the type and status codes as strings.
        QCOMPARE(params.value(u"onePageNum"_s), QJsonValue(10));
        QCOMPARE(params.value(u"pageNo"_s), QJsonValue(0));
        QCOMPARE(params.value(u"infoTypeId"_s), QJsonValue(u"2"_s));
        QCOMPARE(params.value(u"infoStatus"_s), QJsonValue(u"1"_s));
        QCOMPARE(params.value(u"carrierDeptId"_s), QJsonValue(u"A1"_s));
        QCOMPARE(params.value(u"carrierId"_s), QJsonValue(u"C1"_s));
        QCOMPARE(params.value(u"userId"_s), QJsonValue(u"U1"_s));
        QVERIFY(!params.contains(u"brandId"_s));
        QCOMPARE(activities->tableView()->numberOfRowsInSection(0), 3);
        auto *cell = activities->tableView()->cellForRowAtIndexPath(IndexPath(0, 1));
        QCOMPARE(viewWithTag<Label>(cell->contentView(), 1001)->text(), u"资讯1"_s);
        QCOMPARE(viewWithTag<Label>(cell->contentView(), 1002)->text(),
                 u"2024-05-01  一店"_s);
        // all loaded: a drag sends nothing
        stage.api.clearRequests();
        pastTheEnd(activities->tableView());
        activities->scrollViewDidEndDragging(activities->tableView(), false);
        // A request that must not happen cannot be waited for, so the event loop gets a fixed time
        // in which a wrong one would show up.
        QTest::qWait(50);
        QVERIFY(stage.lists().isEmpty());
        // a refresh without an answer keeps the rows and says so in the footer
        stage.api.replyForCmd(u"cmsInfoListV1"_s, FakeReply::close());
        activities->egoRefreshTableHeaderDidTriggerRefresh(activities->header());
        QTRY_COMPARE(footer(activities->footer()), u"加载出错，请重试"_s);
        QCOMPARE(activities->rows().size(), 3);
        QCOMPARE(activities->tableView()->numberOfRowsInSection(0), 3);
        // a row opens the activity page with its record; coming back reloads from the first page
        stage.api.replyForCmd(u"cmsInfoListV1"_s, FakeReply::json(page(u"dataList"_s, news(2, u"新"_s), 0, 1)));
        activities->tableViewDidSelectRowAtIndexPath(activities->tableView(), IndexPath(0, 2));
        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"MarketActivityDetailViewController"_s));
        // Taken while the detail page is on top, so the difference afterwards is exactly what
        // returning to the list sends.
        const int sentBefore = int(stage.lists().size());
        stage.nav->popViewController(false);
        // The old list has three rows and the new reply two, so reaching two proves that the rows
        // were replaced and not appended, which would give five.
        QTRY_COMPARE(activities->rows().size(), 2);
        QCOMPARE(int(stage.lists().size()), sentBefore + 1);
        QCOMPARE(stage.lists().last().params().value(u"pageNo"_s), QJsonValue(0));
        QCOMPARE(activities->rows().first().value(u"infoTitle"_s).toString(), u"新0"_s);
        // The news list uses the same command as the activity list, so the reply is set back to
        // three rows before that screen is pushed.
        stage.api.replyForCmd(u"cmsInfoListV1"_s, FakeReply::json(page(u"dataList"_s, news(3), 0, 1)));

        auto *newsList = stage.push<VehicleInfoListViewController>(u"VehicleInfoListViewController"_s);
        QTRY_VERIFY(!newsList->paging().isLoading() && stage.lists().size() >= 2);
        const QJsonObject newsParams = stage.lists().last().params();
        QCOMPARE(newsParams.value(u"infoTypeId"_s), QJsonValue(u"1"_s));
        QVERIFY(!newsParams.contains(u"userId"_s));
        QVERIFY(!newsParams.contains(u"brandId"_s));
        QCOMPARE(newsList->barLabel()->text(), u"全部"_s);

        // a brand, the same brand again, then "全部"
        const QVariantList brands = VehicleInfoListViewController::brandRows(
            QJsonObject{{"result", 0}, {"detail", QJsonObject{{"dataList", QJsonArray{QJsonObject{{"id", "B7"}, {"name", "蓝鸟"}}}}}}});
        QCOMPARE(brands.size(), 2);
        QCOMPARE(brands[0].toMap().value(u"name"_s).toString(), u"全部"_s);
        QVERIFY(!brands[0].toMap().contains(u"id"_s));
        QCOMPARE(VehicleInfoListViewController::brandRows(QJsonObject{{"result", 0}}).size(), 1);
        // The second round picks the brand that is already active: it has to clear the rows and
        // ask again just like the first.
        for (int round = 0; round < 2; ++round) {
            const int before = int(stage.lists().size());
            newsList->onSelectedBrand(brands[1]);
            // Checked before the event loop runs again: the rows are emptied during the call
            // itself, so those of the former brand are not left standing while the new request is
            // out.
            QCOMPARE(newsList->rows().size(), 0);
            QCOMPARE(newsList->barLabel()->text(), u"蓝鸟"_s);
            QVERIFY(stage.api.waitForRequests(before + 1));
            QTRY_VERIFY(!newsList->paging().isLoading());
            QCOMPARE(stage.lists().last().params().value(u"brandId"_s), QJsonValue(u"B7"_s));
            QCOMPARE(newsList->rows().size(), 3);
        }
        // This row carries no id, so the filter is lifted by leaving brandId out of the request,
        // not by sending an empty value.
        newsList->onSelectedBrand(brands[0]);
        QTRY_VERIFY(!newsList->paging().isLoading());
        QVERIFY(!stage.lists().last().params().contains(u"brandId"_s));
    }

    void scopesAndFailures()
    {
        {   // a refused first load: header idle, table empty, the note in the footer
            Stage stage;
            stage.api.replyForCmd(u"cmsInfoListV1"_s, FakeReply::json(QJsonObject{{"result", 2450}, {"resultNote", "暂无活动"}}));
            stage.api.replyForCmd(u"cmsDeptScope"_s, FakeReply::json(scope(u"2"_s, u"1"_s)));
            auto *activities = stage.push<MarketActivityListViewController>(u"MarketActivityListViewController"_s);
            QTRY_COMPARE(footer(activities->footer()), u"暂无活动"_s);
            QTRY_VERIFY(!activities->isScopeLoading());
            // A refusal is handled as an answer: its resultNote becomes the footer text, and the
            // header must return to its normal state or it would go on showing a refresh.
            QCOMPARE(activities->tableView()->numberOfRowsInSection(0), 0);
            QCOMPARE(activities->header()->state(), int(EGOOPullRefreshNormal));
            // activityScope "2" takes the title view away, and the table then starts at the top
            // edge because no bar needs room above it.
            QVERIFY(!activities->titleView());
            QCOMPARE(activities->tableView()->y(), 0);
        }
        {   // news: activityScope "2" keeps the brand bar, carsOnsaleScope "2" removes it
            Stage stage;
            stage.api.replyForCmd(u"cmsInfoListV1"_s, FakeReply::json(page(u"dataList"_s, news(1), 0, 1)));
            stage.api.replyForCmd(u"cmsDeptScope"_s, FakeReply::json(scope(u"2"_s, u"1"_s)));
            auto *kept = stage.push<VehicleInfoListViewController>(u"VehicleInfoListViewController"_s);
            QTRY_VERIFY(!kept->isScopeLoading() && !kept->paging().isLoading());
            QVERIFY(kept->titleView());
            // The reply is exchanged only after the first screen has finished its scope request,
            // so each screen gets the scope meant for it.
            stage.api.replyForCmd(u"cmsDeptScope"_s, FakeReply::json(scope(u"1"_s, u"2"_s)));
            auto *removed = stage.push<VehicleInfoListViewController>(u"VehicleInfoListViewController"_s);
            QTRY_VERIFY(!removed->isScopeLoading());
            QVERIFY(!removed->titleView());
        }
        {   // the scope reply during a list request lets no second list request out
            Stage stage;
            // The first list request is still out whenever the scope reply comes.
            int listRequests = 0;
            stage.api.setHandler([&listRequests](const RecordedRequest &r) {
                if (r.cmd() != u"cmsInfoListV1")
                    return FakeReply::json(QJsonObject{{"result", 0}});
                // The first list request gets a silent reply and stays open; later ones return two
                // rows as page 0 of 3. Rows on the screen therefore show that a second request was
                // made.
                return ++listRequests == 1 ? FakeReply::silent() : FakeReply::json(page(u"dataList"_s, news(2), 0, 3));
            });
            stage.api.replyForCmd(u"cmsDeptScope"_s, FakeReply::json(scope(u"1"_s, u"1"_s)));
            auto *activities = stage.push<MarketActivityListViewController>(u"MarketActivityListViewController"_s);
            QTRY_VERIFY(!activities->isScopeLoading());
            QVERIFY(activities->paging().isLoading());
            // Appearing while a request is out must send nothing, whereas the pull on the next
            // line must ask again: one open request plus one refresh makes the two counted below.
            activities->viewWillAppear(false);
            activities->egoRefreshTableHeaderDidTriggerRefresh(activities->header());
            QTRY_VERIFY(!activities->paging().isLoading());
            QTest::qWait(50);
            // the explicit refresh asked once more; the appearance did not
            QCOMPARE(stage.lists().size(), 2);
            QCOMPARE(activities->rows().size(), 2);

            // a store chosen in the picker: the label at once, the list on return
            activities->switchButton()->click();
            QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"CarStoreAuthNameViewController"_s));
            // The choice is posted by hand in place of a tap in the picker. The list hears it
            // while covered, changes its label and holds the request back until it is shown again.
            NotificationCenter::defaultCenter().post(NotificationName::market_select_4s_store,
                                                     QVariantMap{{u"carrierDeptId"_s, u"S9"_s}, {u"carrierDeptName"_s, u"九店"_s}});
            QCOMPARE(activities->barLabel()->text(), u"九店"_s);
            QTest::qWait(150); // long enough for a request sent at the choice to arrive
            QCOMPARE(stage.lists().size(), 2);
            stage.nav->popViewController(false);
            QTRY_COMPARE(stage.lists().size(), 3);
            QCOMPARE(stage.lists().last().params().value(u"carrierDeptId"_s), QJsonValue(u"S9"_s));
        }
    }

    void corpLists()
    {
        Stage stage;
        // The second firm carries a script address on purpose; its row is opened further down to
        // show that such an address is not loaded.
        const QJsonArray corps{QJsonObject{{"name", "平安"}, {"insureUrl", "http://ins.example/pa"}, {"insureIcon", "pa.png"}},
                               QJsonObject{{"name", "人保"}, {"insureUrl", "javascript:alert(1)"}, {"insureIcon", "rb.png"}}};
        stage.api.replyForCmd(u"insureCorpList"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"corpList", corps}}}}));
        auto *insurers = stage.push<OnlineInsureViewController>(u"OnlineInsureViewController"_s);
        QTRY_COMPARE(footer(insurers->footer()), u"已加载全部内容"_s);
        // Counts requests of every command: this list sends its one request and, unlike the
        // activity and news lists, asks for no scope.
        QCOMPARE(stage.api.requests().size(), 1);
        QCOMPARE(insurers->title(), u"在线投保"_s);
        QCOMPARE(CorpListViewController::iconAddress(u"pa.png"_s), u"http://img.example/icons/pa.png"_s);
        auto *cell = insurers->tableView()->cellForRowAtIndexPath(IndexPath(0, 0));
        QCOMPARE(viewWithTag<Label>(cell->contentView(), 1001)->text(), u"平安"_s);
        pastTheEnd(insurers->tableView());
        insurers->scrollViewDidEndDragging(insurers->tableView(), false);
        QTest::qWait(50);
        QCOMPARE(stage.api.requests().size(), 1);

        // a lost reply keeps the rows; a refusal of the first page empties them
        stage.api.replyForCmd(u"insureCorpList"_s, FakeReply::json(QJsonObject{{"result", 2449}}, 200));
        stage.api.enqueue(FakeReply::html(500));
        insurers->egoRefreshTableHeaderDidTriggerRefresh(insurers->header());
        QTRY_COMPARE(footer(insurers->footer()), u"加载失败，请重试"_s);
        // An HTML page with status 500 says nothing about the list, so both rows stay. The
        // well-formed refusal that follows does speak for the first page, and there the count
        // falls from 2 to 0.
        QCOMPARE(insurers->mData().size(), 2);
        stage.api.enqueue(FakeReply::json(QJsonObject{{"result", 2450}, {"resultNote", "服务暂停"}}));
        insurers->egoRefreshTableHeaderDidTriggerRefresh(insurers->header());
        QTRY_COMPARE(footer(insurers->footer()), u"服务暂停"_s);
        QCOMPARE(insurers->mData().size(), 0);

        // a row opens its page with a waiting display and one network activity while it loads
        stage.api.enqueue(FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"corpList", corps}}}}));
        insurers->egoRefreshTableHeaderDidTriggerRefresh(insurers->header());
        QTRY_COMPARE(insurers->mData().size(), 2);
        // The indicator is a shared object that may already be counting, so the checks compare
        // with this starting value and not with zero.
        const quint32 activities = KZWaitIndicator::sharedKZWaitIndicator()->counter();
        insurers->tableViewDidSelectRowAtIndexPath(insurers->tableView(), IndexPath(0, 0));
        auto *page = qobject_cast<OnlineInsureDetailViewController *>(stage.nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->title(), u"在线投保详情"_s);
        FakeWebView *web = stage.webViews.last();
        QCOMPARE(web->url(), QUrl(u"http://ins.example/pa"_s));
        // The fake view is driven by hand, so the test calls the page's start and finish handlers
        // itself. Start must raise the counter by one and finish must lower it again, or the
        // indicator would keep running after the page is left.
        page->webViewDidStartLoad(web);
        QCOMPARE(KZWaitIndicator::sharedKZWaitIndicator()->counter(), activities + 1);
        QVERIFY(AnimateHud::HUDForView(web));
        web->finishLoad();
        page->webViewDidFinishLoad(web);
        // Asks for all displays on the view, so that a second one left behind by the load would be
        // noticed as well.
        QVERIFY(AnimateHud::allHUDsForView(web).isEmpty());
        QCOMPARE(KZWaitIndicator::sharedKZWaitIndicator()->counter(), activities);
        stage.nav->popViewController(false);

        // a javascript address loads nothing
        insurers->tableViewDidSelectRowAtIndexPath(insurers->tableView(), IndexPath(0, 1));
        QVERIFY(stage.webViews.last()->url().isEmpty());
        stage.nav->popViewController(false);

        auto *ruri = stage.push<RuriDoNavViewController>(u"RuriDoNavViewController"_s);
        QCOMPARE(ruri->title(), u"平安导航"_s);
        QCOMPARE(stage.webViews.last()->url(), QUrl(u"http://nav.example/ruri"_s));
        QCOMPARE(ruri->webView()->height(), 568 - 64); // the area under the bars

        // This command names its fields url and icon where the insurer list has insureUrl and
        // insureIcon; both lists end up in the same kind of record, as the icon check shows.
        stage.api.replyForCmd(u"accessoryCorpList"_s,
                              FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"corpList", QJsonArray{QJsonObject{
                                  {"name", "快修"}, {"url", "https://fix.example"}, {"icon", "fx.png"}}}}}}}));
        auto *repair = stage.push<CarRepairViewController>(u"CarRepairViewController"_s);
        QTRY_COMPARE(repair->mData().size(), 1);
        QCOMPARE(repair->mData()[0].icon, u"fx.png"_s);
        repair->tableViewDidSelectRowAtIndexPath(repair->tableView(), IndexPath(0, 0));
        auto *fix = qobject_cast<CarRepairAndFittingDetailViewController *>(stage.nav->topViewController());
        QVERIFY(fix);
        QCOMPARE(fix->webView()->height(), 568 - 64);
        QCOMPARE(stage.webViews.last()->url(), QUrl(u"https://fix.example"_s));
    }

    void rentalList()
    {
        Stage stage;
        // The markup in the first price must appear letter for letter in the cell, which proves
        // that server text is not interpreted as rich text. The second car has no price at all.
        const QJsonArray cars{QJsonObject{{"recUid", "R1"}, {"productName", "轩逸"}, {"engineDisplacement", "1.6"}, {"dailyRentPrice", "<b>199"}},
                              QJsonObject{{"recUid", "R2"}, {"productName", "迈腾"}, {"engineDisplacement", "2.0T"}}};
        // Page 0 of 3 leaves more to fetch, so the footer invites a pull instead of reporting the
        // end.
        stage.api.replyForCmd(u"vehicleRentList"_s, FakeReply::json(page(u"vehicleList"_s, cars, 0, 3)));
        auto *list = stage.push<LeaseVehicleViewController>(u"LeaseVehicleViewController"_s);
        QTRY_COMPARE(footer(list->footer()), u"上拉加载更多内容"_s);
        const QJsonObject params = stage.api.requests().last().params();
        QVERIFY(!params.contains(u"storeId"_s));
        QCOMPARE(params.value(u"cityId"_s), QJsonValue(u"010"_s));
        QCOMPARE(params.value(u"status"_s), QJsonValue(u"1"_s));
        QCOMPARE(list->cityLabel()->text(), u"北京"_s);
        // Reads a cell's text by tag whichever of the two label classes holds it; another kind of
        // widget, or none, gives an empty string.
        auto cellText = [&](int row, int tag) {
            auto *cell = list->tableView()->cellForRowAtIndexPath(IndexPath(0, row));
            QWidget *w = viewWithTag<QWidget>(cell->contentView(), tag);
            if (auto *label = qobject_cast<Label *>(w))
                return label->text();
            if (auto *rich = qobject_cast<RichTextLabel *>(w))
                return rich->plainText();
            return QString();
        };
        // A bare number gets the unit, so "1.6" becomes "1.6L", while "2.0T" already ends in a
        // letter and stays unchanged.
        QCOMPARE(cellText(0, 1004), u"1.6L"_s);
        QCOMPARE(cellText(1, 1004), u"2.0T"_s);
        QCOMPARE(cellText(0, 1002), u"租金 : <b>199元/天"_s);

        pastTheEnd(list->tableView());
        list->scrollViewDidEndDragging(list->tableView(), false);
        // Read straight after the drag without waiting: the footer switches to loading during the
        // call, before any reply can arrive.
        QCOMPARE(footer(list->footer()), u"载入中..."_s);
        QVERIFY(stage.api.waitForRequests(2));
        // Pages count from 0, so the one after the first load is number 1.
        QCOMPARE(stage.api.requests().last().params().value(u"pageNo"_s), QJsonValue(1));
        // The page load has to end first, so that the third request can be put down to the screen
        // being shown again.
        QTRY_VERIFY(!list->paging().isLoading());

        // a city without object: "切换城市", no cityId, reloaded when shown again
        NotificationCenter::defaultCenter().post(NotificationName::switch_city);
        QCOMPARE(list->cityLabel()->text(), u"切换城市"_s);
        list->viewWillAppear(false);
        QVERIFY(stage.api.waitForRequests(3));
        QVERIFY(!stage.api.requests().last().params().contains(u"cityId"_s));
        QTRY_VERIFY(!list->paging().isLoading());

        // the detail: band, rows, pictures, telephone
        stage.api.replyForCmd(u"vehicleRentDetail"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{
            {"engineDisplacement", "1.6"}, {"deposit", " "}, {"driveMode", 4}, {"transmissionType", 5},
            {"picUrl", QJsonArray{"http://p.example/1.jpg", "", "http://p.example/2.jpg"}}, {"mobilephone", ""}}}}));
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath(0, 0));
        auto *detail = qobject_cast<LeaseVehicleDetailViewController *>(stage.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->leaseCar().recUid, u"R1"_s);
        QTRY_VERIFY(detail->info().has_value());
        // The whole parameter object is compared, so any field sent besides recUid would fail
        // here.
        QCOMPARE(stage.api.requests().last().params(), (QJsonObject{{"recUid", "R1"}}));
        // The detail row sets a space before the unit, "1.6 L", where the list cell and the band
        // write "1.6L".
        QCOMPARE(LeaseVehicleDetailViewController::valueForRow(detail->info(), 11), u"1.6 L"_s);
        QCOMPARE(LeaseVehicleDetailViewController::valueForRow(detail->info(), 4), u"--"_s);
        QCOMPARE(LeaseVehicleDetailViewController::valueForRow(detail->info(), 12), u"--"_s);
        QCOMPARE(LeaseVehicleDetailViewController::valueForRow(detail->info(), 13), u"--"_s);
        // With no detail loaded the row still has a text, so the table can be drawn before the
        // reply arrives.
        QCOMPARE(LeaseVehicleDetailViewController::valueForRow(std::nullopt, 0), u"--"_s);
        // Three addresses were sent and the empty one is skipped; the page control has to agree
        // with the pictures, or it would show a dot with nothing behind it.
        QCOMPARE(detail->pictureCount(), 2);
        QCOMPARE(detail->pageControl()->numberOfPages(), 2);
        QStringList bandTexts;
        for (Label *label : detail->band()->findChildren<Label *>())
            bandTexts << label->text();
        // contains compares whole strings, so the two trailing spaces are part of the expected
        // text.
        QVERIFY(bandTexts.contains(u"1.6L  "_s));
        // the band is filled with the bundle's transbar: black at alpha 115
        const QImage bandFill = detail->band()->palette().window().texture().toImage();
        QVERIFY(!bandFill.isNull());
        QCOMPARE(bandFill.pixelColor(1, 1), QColor(0, 0, 0, 115));
        // rows in dark text, one hairline (on each row's bottom) between two rows
        detail->tableView()->scrollToRowAtIndexPath(IndexPath(0, 1), TableView::ScrollPosition::Top);
        TableViewCell *second = detail->tableView()->cellForRowAtIndexPath(IndexPath(0, 1));
        QVERIFY(second);
        for (int tag : {int(LeaseVehicleDetailViewController::kLabelTag), int(LeaseVehicleDetailViewController::kValueTag)})
            QCOMPARE(viewWithTag<Label>(second->contentView(), tag)->textColor(), QColor(Qt::black));
        const QImage drawn = second->grab().toImage();
        const qreal dpr = drawn.devicePixelRatio();
        // Takes logical coordinates and scales them to the grabbed image: at a ratio of 2 the
        // point (60, 39) is read at (120, 78).
        const auto pixel = [&](int x, int y) { return drawn.pixelColor(int(x * dpr), int(y * dpr)); };
        // The line has to be at 39 but neither at 38 nor at 0. That makes it one pixel thick and
        // drawn at the bottom only; a line at the top as well would double up with that of the row
        // above.
        QCOMPARE(pixel(60, 39), QColor(0xB6, 0xB6, 0xB6));
        QVERIFY(pixel(60, 0) != QColor(0xB6, 0xB6, 0xB6));
        QVERIFY(pixel(60, 38) != QColor(0xB6, 0xB6, 0xB6));

        // The reply held an empty telephone number, so the button shows a message and hands
        // nothing over for opening.
        detail->btnAction();
        QVERIFY(toastTexts(&stage.window).contains(u"租车电话号码不存在!"_s));
        QVERIFY(stage.handoff.opened.isEmpty());
        stage.nav->popViewController(false);

        // 2.0T stays as it is in the detail row and band
        LeaseVehicleDetailInfo info;
        info.detail.engineDisplacement = u"2.0T"_s;
        QCOMPARE(LeaseVehicleDetailViewController::valueForRow(info, 11), u"2.0T"_s);
    }

    // Qt Test runs this slot before the test of the same name and repeats that test for each row,
    // so a newly registered screen needs just one more name here.
    void registeredScreensShow_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"MarketActivityListViewController", "VehicleInfoListViewController", "OnlineInsureViewController",
                                 "CarRepairViewController", "OnlineInsureDetailViewController",
                                 "CarRepairAndFittingDetailViewController", "RuriDoNavViewController",
                                 "LeaseVehicleViewController", "LeaseVehicleDetailViewController"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void registeredScreensShow()
    {
        QFETCH(QString, name);
        Stage stage;
        QVERIFY(ScreenRegistry::isRegistered(name));
        // Every screen is given an address, though only some of them are web pages, so one call
        // serves the whole table.
        auto *screen = stage.push<ViewController>(name, {{u"url"_s, u"http://x.example"_s}});
        QVERIFY(screen && screen->view()->isVisible());
        // The registered name must equal the class name that Qt reports. A class lacking Q_OBJECT
        // would report its base class here and fail.
        QCOMPARE(screen->metaObject()->className(), name.toLatin1());
    }
};

// The generated moc source is included after this because classes with Q_OBJECT are defined in a
// .cpp file, and that code needs their full definitions.
VELMOR_TEST_MAIN(TestStorefrontLists)
#include "tst_storefront_lists.moc"
