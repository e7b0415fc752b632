/*
 * Drives two list screens through paging. PagedList takes its table, header and footer from the
 * base controller, while OwnTableList builds its own table and gets its paging from m_paging. A
 * pull, a drag past the end or a wheel turn leads to getData(), which records the page in `asked`
 * and sends a request; the reply adds rows and moves the page number and footer text on. Comparing
 * `asked` with the replies shows whether a gesture loaded a page, and which one. Most tests go
 * through a local fake server, while others hand a reply or an error straight to the screen with a
 * null connection.
 */
#include "ActivityIndicatorView.h"
#include "BaseTableViewController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "KZNetError.h"
#include "Label.h"
#include "ListPaging.h"
#include "PagedListScreen.h"
#include "TestMain.h"

#include <QTest>
#include <QWheelEvent>
#include <limits>

namespace {
// A list of 20 rows a page whose getData asks the server for page curPageNo.
class PagedList : public BaseTableViewController
{
    Q_OBJECT
public:
    using BaseTableViewController::BaseTableViewController;
    // Filled even when `send` is false, so a test can see that a load was triggered without any
    // traffic.
    QList<int> asked;
    QList<int> answered; // pageNo of every reply the screen got
    // Row count reported to the table. It starts at 0, so the first reply gives 20 rows whatever
    // its page number is.
    int rows = 0;
    // Set to false by tests that hand in replies themselves: getData() then records the page and
    // starts no request.
    bool send = true;

    void getData() override
    {
        // The number is that of the next page to load: 0 at the start, 1 once page 0 has arrived.
        asked << curPageNo();
        if (send) {
            startHttpConnectionWithRequestDataWithTag(
                QJsonObject{{"cmd", "msgListPage"}, {"params", QJsonObject{{"pageNo", curPageNo()}}}}, 1);
        }
    }
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override
    {
        // The base goes first. It moves curPageNo() on and sets the footer, so from here the page
        // must be read from the reply: after page 0, curPageNo() is already 1.
        BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
        const int page = reply.value("pageNo").toInt();
        // Appended after the base has done its part, so a test that waits for `answered` finds the
        // footer and page number already up to date.
        answered << page;
        // Page 0 starts the list over, other pages extend it: pages 0, 1, 2 give 20, 40, 60 rows,
        // and a reload brings the count back to 20.
        rows = page == 0 ? 20 : rows + 20;
        tableView()->reloadData();
    }
    int tableViewNumberOfRowsInSection(TableView *, int) override { return rows; }
};

// A screen on the shared paging piece, 20 rows a page, asking the server for page curPageNo.
class OwnTableList : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    QList<int> asked;
    // One entry per row, so its size is the row count; 40 entries mean two pages were taken in.
    QList<int> rows; // the page each row came with

    void viewDidLoad() override
    {
        BaseViewController::viewDidLoad();
        QWidget *v = view();
        auto *table = new TableView(TableView::Style::Plain, v);
        table->setGeometry(0, 0, v->width(), visibleHeight());
        table->setDataSource(this);
        table->setDelegate(this);
        // The header's frame runs from y -60 to 0, just above the first row, so it comes into
        // sight when the list is pulled down past its top. The footer is 44 high.
        attachPagingViews(table, QRectF(0, -60, v->width(), 60), QRectF(0, 0, v->width(), 44));
        table->show();
    }
    void getData() override
    {
        // Recorded before the request starts, so `asked` counts attempts, whatever becomes of the
        // reply.
        asked << m_paging.curPageNo();
        // What begin() returns goes along with the request, and the reply handler asks
        // isCurrentPage() before it uses an answer. Starting a request without begin() would leave
        // the paging unaware that a page is on its way.
        startHttpConnectionWithRequestDataWithObject(
            QJsonObject{{"cmd", "msgListPage"}, {"params", QJsonObject{{"pageNo", m_paging.curPageNo()}}}},
            m_paging.begin());
    }
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override
    {
        // A reply of a request that has been replaced must touch neither the rows nor the page
        // number, so this check comes before everything else.
        if (!isCurrentPage(connection))
            return;
        // Old rows go before the new ones are appended, and before pageArrived() moves the page
        // number: once page 0 has been counted, curPageNo() is 1 and no longer tells that this was
        // the first page.
        clearForFirstPage(rows);
        m_paging.pageArrived(reply);
        // Twenty copies of the reply's page number stand in for twenty rows of data.
        appendRows(rows, QList<int>(20, reply.value("pageNo").toInt()));
    }
    int tableViewNumberOfRowsInSection(TableView *, int) override { return int(rows.size()); }
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *, const IndexPath &) override { return new TableViewCell; }
};

// Turns the mouse wheel over `view` by `notches` (positive: towards the end of the content).
void wheel(ScrollView *view, int notches)
{
    // Both the local and the global position are needed by QWheelEvent, so the point inside the
    // view is mapped to the screen.
    const QPointF at(10, 10);
    // One notch is 120 units of angle. Qt counts turns towards the start of the content as
    // positive, hence the minus sign: 3 notches give -360, -2 give 240.
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() delivers at once, so the caller can check offset and requests on the next line.
    QCoreApplication::sendEvent(view, &event);
}

// Turns the wheel a notch at a time until the end of the content shows (at most 100 notches).
void wheelToTheEnd(ScrollView *view)
{
    // The cap keeps a list whose end is never reached from hanging the test. If the end already
    // shows, no event is sent at all.
    for (int notch = 0; notch < 100 && !view->isScrolledToContentEnd(); ++notch)
        wheel(view, 1);
}

QString footerText(PagedList &list)
{
    return list.footerView()->statusLabel()->text();
}

bool spinning(PagedList &list)
{
    return list.footerView()->activityView()->isAnimating();
}

// The user lets go with the list's top at `offsetY`.
void dragTo(ScrollView *view, qreal offsetY)
{
    // The offset is set between begin and end, so endDragging() finds the view where the user let
    // go.
    view->beginDragging();
    view->setContentOffset(QPointF(0, offsetY));
    view->endDragging();
}

void dragPastTheEnd(ScrollView *view)
{
    // Content height less view height is the offset at which the last row touches the bottom edge;
    // 10 more is past the end. With 900 of content in a view of 500 that is 410.
    dragTo(view, view->contentSize().height() - view->height() + 10);
}

// Answers every page request with `pages` pages; pages listed in `slow` answer after 300 ms.
void servePages(FakeApiServer &server, int pages, QList<int> slow = {})
{
    // The handler outlives this call, so it holds its own copies of both values.
    server.setHandler([pages, slow](const RecordedRequest &r) {
        const int page = r.params().value("pageNo").toInt();
        // The page number is echoed back, since the screens read it from the reply to tell which
        // page came.
        FakeReply reply = FakeReply::json(QJsonObject{{"result", 0}, {"cmd", r.cmd()}, {"pageNo", page}, {"pages", pages}});
        return slow.contains(page) ? reply.delayed(300) : reply;
    });
}
} // namespace

// Every slot builds its own screen, so no paging state passes from one to the next. Qt Test runs a
// slot once for each row that the slot of the same name ending in _data adds.
class TestPagedList : public QObject
{
    Q_OBJECT
private slots:
    void layout()
    {
        PagedList list(TableView::Style::Grouped);
        list.view()->resize(320, 568);
        QCOMPARE(list.tableView()->style(), TableView::Style::Grouped);
        QCOMPARE(list.tableStyle(), TableView::Style::Grouped);
        // The table is 64 lower than the view: 568 - 64 = 504.
        QCOMPARE(list.tableView()->geometry(), QRect(0, 0, 320, 568 - 64));
        // The header lies in the table's content, 88 high and ending at y 0, so it is out of sight
        // while the list rests at its top.
        QCOMPARE(list.tableView()->contentFrame(list.headerView()), QRectF(0, -88, 320, 88));
        QCOMPARE(list.tableView()->tableFooterView(), list.footerView());
        QCOMPARE(list.footerView()->height(), 44);
        QCOMPARE(list.tableView()->dataSource(), static_cast<TableViewDataSource *>(&list));
        QCOMPARE(list.tableView()->delegate(), static_cast<TableViewDelegate *>(&list));
        QCOMPARE(list.pages(), 0);
        // Paging counts from 0, so the first getData() asks for page 0 before any page count is
        // known.
        QCOMPARE(list.curPageNo(), 0);
        QVERIFY(list.canDragToRefresh());
        QVERIFY(!list.isLoading());
    }

    // Page after page up to the last one, over real HTTP.
    void pagingToTheEnd()
    {
        // The header's 0.3 s wait runs on this clock and ends when the test advances it; the
        // requests still take real time.
        FakeClock clock;
        FakeApiServer server;
        server.useAsApi();
        // Page 1 is held back 300 ms to leave room for a second drag while it is loading.
        servePages(server, 3, {1});
        PagedList list;
        list.view();
        list.egoAutoRefresh();
        QVERIFY(list.isLoading());
        QCOMPARE(list.headerView()->state(), int(EGOOPullRefreshLoading));
        // Runs the event loop until the reply has arrived, for at most 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(list.answered, QList<int>{0}, 10000);
        QVERIFY(!list.isLoading());
        QCOMPARE(footerText(list), QStringLiteral("上拉加载更多数据"));
        QCOMPARE(list.curPageNo(), 1);
        QCOMPARE(list.pages(), 3);
        // The header collapses 0.3 s after the first page.
        clock.advance(299);
        QCOMPARE(list.headerView()->state(), int(EGOOPullRefreshLoading));
        clock.advance(1);
        QCOMPARE(list.headerView()->state(), int(EGOOPullRefreshNormal));

        // A drag that ends inside the content loads nothing.
        dragTo(list.tableView(), 100);
        QCOMPARE(list.asked, QList<int>{0});

        // Past the end: page 1 (slow); a second drag while it loads sends nothing more.
        dragPastTheEnd(list.tableView());
        // No waiting here: getData() runs within endDragging(), so the page is recorded by the
        // time the drag returns.
        QCOMPARE(list.asked, (QList<int>{0, 1}));
        QCOMPARE(footerText(list), QStringLiteral("正在加载数据"));
        QVERIFY(spinning(list));
        QVERIFY(list.isPageRequestRunning());
        dragPastTheEnd(list.tableView());
        QCOMPARE(list.asked, (QList<int>{0, 1}));
        QTRY_COMPARE_WITH_TIMEOUT(list.answered, (QList<int>{0, 1}), 10000);
        QCOMPARE(list.curPageNo(), 2);
        QVERIFY(!spinning(list));
        QCOMPARE(footerText(list), QStringLiteral("上拉加载更多数据"));

        dragPastTheEnd(list.tableView());
        QTRY_COMPARE_WITH_TIMEOUT(list.answered, (QList<int>{0, 1, 2}), 10000);
        QCOMPARE(footerText(list), QStringLiteral("已加载全部数据"));
        QCOMPARE(list.curPageNo(), 3);
        // Three pages of 20 rows.
        QCOMPARE(list.rows, 60);

        // All loaded: a further drag sends nothing.
        dragPastTheEnd(list.tableView());
        QCOMPARE(list.asked, (QList<int>{0, 1, 2}));
        QCOMPARE(footerText(list), QStringLiteral("已加载全部数据"));
        // Counts what reached the server, where `asked` counts calls of getData(); both have to
        // agree on three.
        QCOMPARE(server.requests().size(), 3);
    }

    // A reload while a later page is loading: that page's reply never reaches the list.
    void reloadDropsTheOlderPage()
    {
        FakeApiServer server;
        server.useAsApi();
        // Page 1 is slow so that the reload can overtake it.
        servePages(server, 3, {1});
        PagedList list;
        list.view();
        list.egoAutoRefresh();
        QTRY_COMPARE_WITH_TIMEOUT(list.answered, QList<int>{0}, 10000);
        // Ends the header's loading state at once. There is no FakeClock here, so its 0.3 s would
        // otherwise pass in real time before the next pull.
        list.doneLoadingTableViewData();
        dragPastTheEnd(list.tableView());
        QCOMPARE(list.asked, (QList<int>{0, 1}));
        // Page 1 must really have reached the server before the reload; otherwise dropping its
        // reply would prove nothing.
        QVERIFY(server.waitForRequests(2, 10000));

        // The user pulls to refresh while page 1 is on its way.
        list.tableView()->setContentOffset(QPointF(0, 0));
        // The list was put back at its top first, so the pull of 200 opens the header and does not
        // just scroll back through the rows.
        list.tableView()->beginDragging();
        list.tableView()->dragBy(QPointF(0, 200));
        list.tableView()->endDragging();
        QCOMPARE(list.asked, (QList<int>{0, 1, 0}));
        // Page 1's request is gone; only the new first page is on its way.
        QVERIFY(list.isLoading());
        QVERIFY(list.isPageRequestRunning());
        // One connection, not two: starting over took the older request off the screen's list of
        // running ones.
        QCOMPARE(list.conectionArray().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(list.answered, (QList<int>{0, 0}), 10000);
        // 500 ms is longer than the 300 ms delay, and qWait() keeps handling events, so a late
        // reply would show up in `answered`.
        QTest::qWait(500); // page 1's reply would have come by now
        QCOMPARE(list.answered, (QList<int>{0, 0}));
        QCOMPARE(list.curPageNo(), 1);
        // 20 and not 40: the new first page replaced the rows, and page 1 added none.
        QCOMPARE(list.rows, 20);
        QCOMPARE(list.conectionArray().size(), 0);
    }

    void footerAfterAPage_data()
    {
        // The next page is the reply's number plus one, and paging ends once that reaches the
        // count: page 1 of 3 gives 2, so there is more; page 2 of 3 gives 3, so all is loaded.
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<int>("curPageNo");
        QTest::addColumn<int>("pages");
        QTest::newRow("first of 3") << QJsonObject{{"pageNo", 0}, {"pages", 3}} << "上拉加载更多数据" << 1 << 3;
        QTest::newRow("second of 3") << QJsonObject{{"pageNo", 1}, {"pages", 3}} << "上拉加载更多数据" << 2 << 3;
        QTest::newRow("last of 3") << QJsonObject{{"pageNo", 2}, {"pages", 3}} << "已加载全部数据" << 3 << 3;
        QTest::newRow("one page") << QJsonObject{{"pageNo", 0}, {"pages", 1}} << "已加载全部数据" << 1 << 1;
        // Page 0 counts as loaded even when the server has no pages: next is 1, which is past a
        // count of 0.
        QTest::newRow("no pages") << QJsonObject{{"pageNo", 0}, {"pages", 0}} << "已加载全部数据" << 1 << 0;
        // Missing members read as 0, so this row ends like the one before it.
        QTest::newRow("no paging members") << QJsonObject{{"result", 0}} << "已加载全部数据" << 1 << 0;
        QTest::newRow("numbers as text") << QJsonObject{{"pageNo", "0"}, {"pages", "2"}} << "上拉加载更多数据" << 1 << 2;
    }

    void footerAfterAPage()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, footer);
        QFETCH(int, curPageNo);
        QFETCH(int, pages);
        PagedList list;
        list.view();
        // The qualified name passes by PagedList's own override, so this checks the base's
        // handling alone and `rows` stays 0.
        list.BaseTableViewController::connectionSuccessedWithDictionary(nullptr, reply);
        QCOMPARE(footerText(list), footer);
        QVERIFY(!spinning(list));
        QCOMPARE(list.curPageNo(), curPageNo);
        QCOMPARE(list.pages(), pages);
    }

    // Hostile paging members, through the base and through the paging of lists with their own
    // table: no overflow, a page number out of range ends the paging, a count is clamped.
    void hostilePageMembers_data()
    {
        // `next` is the page number expected after the reply, `count` the page count kept, `more`
        // whether a further page may be loaded.
        QTest::addColumn<QJsonValue>("pageNo");
        QTest::addColumn<QJsonValue>("pages");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("more");
        constexpr int kMax = std::numeric_limits<int>::max();
        const QJsonValue huge(9223372036854775808.0); // 2^63
        const QJsonValue missing(QJsonValue::Undefined);
        // A page number out of range puts the next page at the count, 3 of 3, which ends the
        // paging.
        QTest::newRow("-1 of 3") << QJsonValue(-1) << QJsonValue(3) << 3 << 3 << false;
        QTest::newRow("0 of 3") << QJsonValue(0) << QJsonValue(3) << 1 << 3 << true;
        // Adding one to this number would overflow an int, so the next page has to stay at
        // INT_MAX.
        QTest::newRow("INT_MAX of INT_MAX") << QJsonValue(kMax) << QJsonValue(kMax) << kMax << kMax << false;
        // The largest number that can still be counted up: INT_MAX - 1 gives INT_MAX, which equals
        // the count, so paging ends.
        QTest::newRow("INT_MAX - 1 of INT_MAX") << QJsonValue(kMax - 1) << QJsonValue(kMax) << kMax << kMax << false;
        QTest::newRow("2^63 of 2^63") << huge << huge << kMax << kMax << false;
        QTest::newRow("2^63 of 3") << huge << QJsonValue(3) << 3 << 3 << false;
        // The count is cut to INT_MAX while the valid page number still counts up from 0 to 1, so
        // paging goes on.
        QTest::newRow("0 of 2^63") << QJsonValue(0) << huge << 1 << kMax << true;
        QTest::newRow("abc of 3") << QJsonValue("abc") << QJsonValue(3) << 3 << 3 << false;
        // With a count of 0 the next page is 1 and not 0, the same as after the first page of an
        // empty list.
        QTest::newRow("abc of 0") << QJsonValue("abc") << QJsonValue(0) << 1 << 0 << false;
        QTest::newRow("0 of abc") << QJsonValue(0) << QJsonValue("abc") << 1 << 0 << false;
        QTest::newRow("0 of -1") << QJsonValue(0) << QJsonValue(-1) << 1 << 0 << false;
        QTest::newRow("texts") << QJsonValue("1") << QJsonValue("3") << 2 << 3 << true;
        // A missing or null page number reads as page 0 and paging goes on, unlike the text "abc",
        // which ends it.
        QTest::newRow("no page number") << missing << QJsonValue(2) << 1 << 2 << true;
        QTest::newRow("null page number") << QJsonValue() << QJsonValue(2) << 1 << 2 << true;
    }

    void hostilePageMembers()
    {
        QFETCH(QJsonValue, pageNo);
        QFETCH(QJsonValue, pages);
        QFETCH(int, next);
        QFETCH(int, count);
        QFETCH(bool, more);
        QJsonObject reply{{"result", 0}, {"pages", pages}};
        // An undefined value stands for a reply without the member, so the key is left out
        // altogether.
        if (!pageNo.isUndefined())
            reply.insert("pageNo", pageNo);

        PagedList list;
        list.send = false;
        list.view();
        // Goes through PagedList's override, which also sets 20 rows and reloads, so there is
        // content to drag past.
        list.connectionSuccessedWithDictionary(nullptr, reply);
        const QString footerAfter = more ? QStringLiteral("上拉加载更多数据") : QStringLiteral("已加载全部数据");
        QCOMPARE(list.curPageNo(), next);
        QCOMPARE(list.pages(), count);
        QCOMPARE(footerText(list), footerAfter);
        dragPastTheEnd(list.tableView());
        // The drag asks for exactly the next page when there is more and for nothing otherwise;
        // with `send` off no request follows.
        QCOMPARE(list.asked, more ? QList<int>{next} : QList<int>());

        // The same reply now goes to ListPaging by itself, with a footer and scroll view of its
        // own, and has to give the same results.
        ListPaging paging(ListPaging::dataTexts());
        KZFooterView footer(QRectF(0, 0, 320, 44));
        ScrollView scroll;
        scroll.resize(320, 400);
        paging.attach(nullptr, &scroll, &footer);
        // Marks a page as running, as OwnTableList::getData() does, before its reply is handed in.
        paging.begin();
        QVERIFY(paging.pageArrived(reply));
        QCOMPARE(paging.curPageNo(), next);
        QCOMPARE(paging.pages(), count);
        QCOMPARE(footer.statusLabel()->text(), footerAfter);
        QCOMPARE(paging.dragEnded(&scroll), more);
    }

    void failedPage_data()
    {
        // A server's resultNote is shown in the footer; network and JSON failures get the general
        // text, and an error without a note shows its own text. The header closes in the rows
        // where page 0 failed.
        QTest::addColumn<KZError>("error");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("collapses");
        const KZError network(KZNetError::networkFailureText(), KZNetError::NetworkFailure);
        const KZError notJson(KZNetError::notJsonText(), KZNetError::NotJson);
        // The error's own text differs from resultNote, so the footer shows which of the two was
        // used.
        const KZError withNote(QStringLiteral("note"), KZNetError::ResultNotZero,
                               {{"result", 5}, {"resultNote", QStringLiteral("车辆不存在")}});
        const KZError noInfo(QStringLiteral("数据协议错误"), KZNetError::ResultNotZero);
        QTest::newRow("network, first page") << network << "加载出错，请重试" << 0 << true;
        QTest::newRow("not json, later page") << notJson << "加载出错，请重试" << 2 << false;
        QTest::newRow("server note") << withNote << "车辆不存在" << 1 << false;
        QTest::newRow("no user-info") << noInfo << "数据协议错误" << 0 << true;
    }

    void failedPage()
    {
        QFETCH(KZError, error);
        QFETCH(QString, footer);
        QFETCH(int, page);
        QFETCH(bool, collapses);
        FakeClock clock;
        PagedList list;
        // The refresh below should put the header into its loading state without a request that
        // could answer in between.
        list.send = false;
        list.view();
        list.egoAutoRefresh(); // header loading
        // Set after the refresh, because a refresh starts again from page 0.
        list.setCurPageNo(page);
        list.setPages(3);
        list.BaseTableViewController::connectionFailedWithError(nullptr, error);
        QVERIFY(!list.isLoading());
        QCOMPARE(footerText(list), footer);
        QVERIFY(!spinning(list));
        // A failure leaves the page number alone, so the next try asks for the same page.
        QCOMPARE(list.curPageNo(), page);
        QCOMPARE(list.pages(), 3);
        clock.advance(300);
        // Loading has ended either way, but the header closes by itself just when the first page
        // failed; after a later page it stays as it was.
        QCOMPARE(list.headerView()->state(), int(collapses ? EGOOPullRefreshNormal : EGOOPullRefreshLoading));
    }

    // A desktop wheel never drags: the turn that brings the end into view loads the next page,
    // once; turns short of the end, turns at the end and offsets set by code load nothing.
    void wheelToTheEndLoadsTheNextPage()
    {
        FakeApiServer server;
        server.useAsApi();
        servePages(server, 3, {1});
        OwnTableList list;
        ScrollView *table = nullptr;
        // Asking for the view runs viewDidLoad(), which creates the table; tableView() has nothing
        // to return before that.
        list.view();
        table = list.tableView();
        list.header()->egoAutoRefreshScrollView(table);
        QTRY_COMPARE_WITH_TIMEOUT(list.rows.size(), 20, 10000);
        // The list must be long enough that the single notch below stays short of the end.
        QVERIFY(table->maximumContentOffset().y() > 120);
        QTRY_COMPARE(table->contentOffset().y(), 0.0); // the list slid back over the header

        wheel(table, 1);
        QVERIFY(table->contentOffset().y() > 0);
        QVERIFY(!table->isScrolledToContentEnd());
        table->setContentOffset(table->maximumContentOffset());
        table->setContentOffset(QPointF(0, 0));
        QCOMPARE(list.asked, QList<int>{0});

        wheelToTheEnd(table);
        QVERIFY(table->isScrolledToContentEnd());
        QCOMPARE(list.asked, (QList<int>{0, 1}));
        QCOMPARE(list.footer()->statusLabel()->text(), ListPaging::contentTexts().loading);
        QVERIFY(list.footer()->activityView()->isAnimating());
        wheel(table, 3); // page 1 is on its way (slow)
        QCOMPARE(list.asked, (QList<int>{0, 1}));
        QTRY_COMPARE_WITH_TIMEOUT(list.rows.size(), 40, 10000);
        wheel(table, 1); // the new rows: the end is further on
        QCOMPARE(list.asked, (QList<int>{0, 1}));

        wheelToTheEnd(table);
        QCOMPARE(list.asked, (QList<int>{0, 1, 2}));
        QTRY_COMPARE_WITH_TIMEOUT(list.rows.size(), 60, 10000);
        QCOMPARE(list.footer()->statusLabel()->text(), ListPaging::contentTexts().allLoaded);
        // Leaves the end first: wheelToTheEnd() sends no event while the end already shows, and
        // the check after it would then test nothing.
        wheel(table, -2);
        wheelToTheEnd(table);
        QCOMPARE(list.asked, (QList<int>{0, 1, 2}));
        QCOMPARE(list.footer()->statusLabel()->text(), ListPaging::contentTexts().allLoaded);
        QCOMPARE(server.requests().size(), 3);
    }

    void dragToRefreshOff()
    {
        PagedList list;
        list.view();
        // Switches off both ways of loading, the pull at the top and the drag past the end, and
        // hides the views that go with them.
        list.setCanDragToRefresh(false);
        QVERIFY(list.headerView()->isHidden());
        QVERIFY(list.footerView()->isHidden());
        list.tableView()->beginDragging();
        list.tableView()->dragBy(QPointF(0, 200));
        list.tableView()->endDragging();
        dragPastTheEnd(list.tableView());
        // Stays empty although both gestures would load a page on a list with dragging on.
        QVERIFY(list.asked.isEmpty());
        list.setCanDragToRefresh(true);
        QVERIFY(!list.headerView()->isHidden());
        QVERIFY(!list.footerView()->isHidden());
    }
};

// The .moc include that follows holds the meta-object code of the Q_OBJECT classes defined in this
// source file; without it the program does not link.
VELMOR_TEST_MAIN(TestPagedList)
#include "tst_paged_list.moc"
