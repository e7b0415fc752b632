/*
 * Tests a paged list of service links, from its first page through loading more, refreshing,
 * failing and opening a link. Each test builds a Stage, which wires a fake API server, a logged-in
 * user and a window, then pushes the list with its first rows already supplied. The test scripts a
 * server reply, imitates a drag or a refresh, waits on the event loop and then reads the list's
 * rows, footer text and recorded page requests. Replies have to be set before the gesture that
 * sends the request.
 */
#include "AppDelegate.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "EGORefreshTableHeaderView.h"
#include "FakeApiServer.h"
#include "FakeWebView.h"
#include "KZFooterView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleServiceConfigTableCell.h"
#include "VehicleServiceViewController.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// An empty root for the navigation stack, so the list is pushed on top of a screen instead of
// being the root itself.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// The index goes into both name and URL, so a test can tell which row was opened: link(1) is 服务1
// with a URL ending in /s1.
QJsonObject link(int i)
{
    return QJsonObject{{"name", u"服务%1"_s.arg(i)}, {"pic", u""_s}, {"url", u"http://127.0.0.1:1/s%1"_s.arg(i)}};
}

// Variant form of the same rows, for the parameters the screen is created with; page() builds them
// as JSON for server replies.
QVariantList links(int from, int count)
{
    QVariantList out;
    for (int i = from; i < from + count; ++i)
        out.append(link(i).toVariantMap());
    return out;
}

// The total is independent of the row count, so a test can pair them freely: page(10, 3, 13) holds
// rows 10 to 12 and reports 13 records.
QJsonObject page(int from, int count, int total)
{
    QJsonArray rows;
    for (int i = from; i < from + count; ++i)
        rows.append(link(i));
    return QJsonObject{{"result", 0}, {"totalRecordNum", total}, {"detail", QJsonObject{{"multiType", "2"}, {"dataList", rows}}}};
}

// The list as the home screen opens it: the first page of `rows` rows, the next page 1.
struct Stage
{
    // Members are destroyed in reverse order, so the window goes before the app delegate and the
    // fake server goes last, after the destructor body has deleted the navigation controller.
    FakeApiServer api;
    AppDelegate app;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    AppWindow window;
    BaseUINavigationController *nav = nullptr;
    VehicleServiceViewController *list = nullptr;

    explicit Stage(int rows, int windowWidth = 320)
    {
        api.useAsApi();
        user->setUserId(u"u1"_s);
        app.setUserData(user);
        app.setIsLogin(true);
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(windowWidth, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        ViewController *made = ScreenRegistry::create(
            u"VehicleServiceViewController"_s,
            {{u"style"_s, u"plain"_s}, {u"dataList"_s, links(0, rows)}, {u"serviceType"_s, u"1"_s},
             {u"provinceId"_s, u"310000"_s}, {u"curPageNo"_s, 1}, {u"title"_s, u"保险服务"_s}});
        list = qobject_cast<VehicleServiceViewController *>(made);
        // If the registry gives nothing or another class, list stays null and the stray object is
        // deleted here. That is why tests check stage.list before using it.
        if (list)
            nav->pushViewController(list, false);
        else
            delete made;
    }
    ~Stage()
    {
        delete nav;
        // Toasts are removed here so that one raised by a failed page does not show up in the next
        // test.
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    // A drag that ends past the bottom edge.
    void dragPastTheEnd()
    {
        TableView *table = list->tableView();
        // When the content is shorter than the table, qMax gives 0 and the offset is still 30, so
        // even a short list counts as dragged past its end. No real gesture takes place, so the
        // end of the drag is reported to the list by hand.
        table->setContentOffset(QPointF(0, qMax<qreal>(0, table->contentSize().height() - table->height()) + 30));
        list->scrollViewDidEndDragging(table, false);
    }
    // Page numbers in the order they were requested, with repeats kept, so a retry shows as 1, 1.
    QList<int> pagesAsked() const
    {
        QList<int> out;
        for (const RecordedRequest &r : api.requestsForCmd(u"getVehServiceUrlConfig"_s))
            out << r.params().value("pageNo").toVariant().toInt();
        return out;
    }
    QString footerText() const { return list->footerView()->statusLabel()->text(); }
};

} // namespace

class TestServiceLinks : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests, so web pages opened from a row are built on a fake view.
    void initTestCase() { BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; }); }
    void cleanup()
    {
        Session::setCurrent(nullptr);
        flushDeletes();
    }

    // A short first page hides the footer when shown and a drag past the end sends nothing.
    void shortFirstPage()
    {
        Stage stage(9);
        QVERIFY(stage.list);
        QCOMPARE(stage.list->title(), u"保险服务"_s);
        QCOMPARE(stage.list->tableView()->numberOfRowsInSection(0), 9);
        QVERIFY(!stage.list->footerView()->isVisible());
        stage.dragPastTheEnd();
        // A request that must not happen gives no condition to wait for, so the event loop runs
        // for a fixed time to let a wrongly sent one appear.
        QTest::qWait(100);
        QVERIFY(stage.pagesAsked().isEmpty());
    }

    // A full first page asks page 1 on a drag past the end; a total of 10 or more keeps "more",
    // and the next drag after the short last page hides the footer.
    void fullFirstPageLoadsMore()
    {
        Stage stage(10);
        QVERIFY(stage.list);
        QVERIFY(stage.list->footerView()->isVisible());
        stage.api.replyForCmd(u"getVehServiceUrlConfig"_s, FakeReply::json(page(10, 3, 13)));
        stage.dragPastTheEnd();
        // Checked before the event loop runs again, so loading must begin within the drag call
        // itself.
        QVERIFY(stage.list->isLoading());
        QVERIFY(QTest::qWaitFor([&] { return stage.list->dataList().size() == 13; }, 5000));
        const QList<RecordedRequest> sent = stage.api.requestsForCmd(u"getVehServiceUrlConfig"_s);
        QCOMPARE(sent.size(), 1);
        // JSON comparison is strict about types: onePageNum has to be the string "10" and pageNo
        // the number 1.
        QCOMPARE(sent.at(0).params(), (QJsonObject{{"serviceType", "1"}, {"provinceId", "310000"},
                                                   {"onePageNum", "10"}, {"pageNo", 1}}));
        QVERIFY(!stage.list->isLoading());
        QCOMPARE(stage.list->curPageNo(), 2);
        QCOMPARE(stage.footerText(), u"上拉加载更多数据"_s);
        QCOMPARE(stage.list->tableView()->numberOfRowsInSection(0), 13);
        stage.dragPastTheEnd();
        QVERIFY(!stage.list->footerView()->isVisible());
        // Still a single request: the second drag sent nothing.
        QCOMPARE(stage.pagesAsked(), QList<int>{1});
    }

    // Footer texts after a page: "all loaded", and for an empty refresh the apology.
    void footerTexts_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<int>("listed");
        // Two rows added to the ten already there give 12; in the refresh rows below, the reply
        // replaces the list, giving 0 and 4.
        QTest::newRow("last page") << false << 2 << 9 << u"已加载全部内容"_s << 12;
        QTest::newRow("empty refresh") << true << 0 << 0 << u"此类信息未及时更新，若给您造成不便，敬请谅解"_s << 0;
        QTest::newRow("refresh of 4") << true << 4 << 4 << u"已加载全部内容"_s << 4;
    }
    void footerTexts()
    {
        QFETCH(bool, refresh);
        QFETCH(int, rows);
        QFETCH(int, total);
        QFETCH(QString, footer);
        QFETCH(int, listed);
        Stage stage(10);
        QVERIFY(stage.list);
        stage.api.replyForCmd(u"getVehServiceUrlConfig"_s, FakeReply::json(page(100, rows, total)));
        if (refresh)
            stage.list->reloadTableViewDataSource();
        else
            stage.dragPastTheEnd();
        QVERIFY(QTest::qWaitFor([&] { return !stage.list->isLoading(); }, 5000));
        // Pages count from 0, so a refresh asks for page 0 while a drag asks for the next one,
        // page 1.
        QCOMPARE(stage.pagesAsked(), QList<int>{refresh ? 0 : 1});
        QCOMPARE(stage.footerText(), footer);
        QCOMPARE(stage.list->dataList().size(), listed);
    }

    // A failed page: the failure text and the error toast; the same page is asked again.
    void failedPageIsAskedAgain()
    {
        Stage stage(10);
        QVERIFY(stage.list);
        stage.api.enqueue(FakeReply::json(QJsonObject{{"result", 7}, {"resultNote", u"服务繁忙"_s}}));
        stage.dragPastTheEnd();
        // A failure leaves the row count at 10, so the wait is on the loading flag and not on the
        // list size.
        QVERIFY(QTest::qWaitFor([&] { return !stage.list->isLoading(); }, 5000));
        QCOMPARE(stage.footerText(), u"加载失败，请重试"_s);
        QCOMPARE(VelmorTest::toastTexts(&stage.window), QStringList{u"服务繁忙"_s});
        QCOMPARE(stage.list->curPageNo(), 1);
        QCOMPARE(stage.list->dataList().size(), 10);
        stage.api.enqueue(FakeReply::json(page(10, 1, 11)));
        stage.dragPastTheEnd();
        QVERIFY(QTest::qWaitFor([&] { return stage.list->dataList().size() == 11; }, 5000));
        QCOMPARE(stage.pagesAsked(), (QList<int>{1, 1}));
    }

    // A row tap and the row's "立即查看" open the same page titled with the name.
    void rowAndButtonOpenThePage()
    {
        Stage stage(3);
        QVERIFY(stage.list);
        TableView *table = stage.list->tableView();
        stage.list->tableViewDidSelectRowAtIndexPath(table, IndexPath(0, 1));
        auto *web = qobject_cast<BaseWebViewController *>(stage.nav->topViewController());
        QVERIFY(web);
        QCOMPARE(web->title(), u"服务1"_s);
        QCOMPARE(web->url(), u"http://127.0.0.1:1/s1"_s);
        // Without this pop, the page opened by the tap would still be on top and the button check
        // could pass without the button doing anything.
        stage.nav->popViewController(false);

        auto *cell = qobject_cast<VehicleServiceConfigTableCell *>(table->cellForRowAtIndexPath(IndexPath(0, 1)));
        QVERIFY(cell);
        QCOMPARE(cell->titleLabel()->text(), u"服务1"_s);
        cell->viewButton()->click();
        web = qobject_cast<BaseWebViewController *>(stage.nav->topViewController());
        QVERIFY(web);
        QCOMPARE(web->title(), u"服务1"_s);
        QCOMPARE(web->url(), u"http://127.0.0.1:1/s1"_s);
    }

    // A row is as high as its banner (half the table's width) and the rest of the cell, in the
    // phone's width and in a wider window alike: the button stays whole inside its row.
    void rowsFollowTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 320;
        QTest::newRow("wider window") << 420;
    }
    void rowsFollowTheWindowWidth()
    {
        QFETCH(int, width);
        Stage stage(3, width);
        QVERIFY(stage.list);
        TableView *table = stage.list->tableView();
        QCOMPARE(table->width(), width);
        const QRectF row = table->rectForRowAtIndexPath(IndexPath(0, 0));
        // Width 320 gives 160 + 84 = 244, and width 420 gives 210 + 84 = 294.
        QCOMPARE(row.height(), width / 2.0 + 84);
        auto *cell = qobject_cast<VehicleServiceConfigTableCell *>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->bannerView()->height(), width / 2);
        const QRect button = cell->viewButton()->geometry();
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1; the 8 is
        // the gap under the button. In a row 244 high, bottom() must be 235.
        QCOMPARE(button.bottom() + 1 + 8, qRound(row.height()));
    }
};

// The moc include after this is needed because the Q_OBJECT classes are declared in a source file,
// not in a header.
VELMOR_TEST_MAIN(TestServiceLinks)
#include "tst_service_links.moc"
