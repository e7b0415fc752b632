/*
 * Checks scrolling views against exact numbers: a pull-to-refresh header, a footer, a waterfall of
 * cells, a page view, a sliding panel and taps inside a scroll view. Small owner structs play the
 * screens: they answer what a view asks and record what it reports, and wrappers join an owner to
 * a view. Input comes as direct drag or gesture calls, as mouse events sent to a widget, or as
 * mouse events sent through a window. Tests that follow an animation create a FakeClock first and
 * move the time on by hand.
 */
#include "ActivityIndicatorView.h"
#include "EGORefreshTableHeaderView.h"
#include "FakeClock.h"
#include "KZFooterView.h"
#include "KZPageView.h"
#include "KZSlideView.h"
#include "KZWaterFlowView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TapGesture.h"
#include "TestMain.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>

namespace {

// Delivers one event straight to the widget without the window's hit testing, so the caller
// decides who receives it, even if another view lies on top.
void sendMouse(QWidget *w, QEvent::Type type, const QPointF &pos)
{
    // Qt reports the buttons held after the event, so a release carries none, although it still
    // names the left button as its cause.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A finger drag from `from` by `delta` in ten steps, then released. The finger's path is fixed on
// the screen: positions are mapped into the widget as it is at each step (it may move).
void drag(QWidget *w, QPointF from, QPointF delta)
{
    const QPointF start = w->mapToGlobal(from);
    auto send = [w](QEvent::Type type, const QPointF &global) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, start);
    // For a delta of 200 each step is 20, so a view that waits for some travel before it takes the
    // drag still gets moves to follow afterwards.
    for (int i = 1; i <= 10; ++i)
        send(QEvent::MouseMove, start + delta * (i / 10.0));
    send(QEvent::MouseButtonRelease, start + delta);
}

// The screen behind a pull-to-refresh header.
struct RefreshOwner : EGORefreshTableHeaderDelegate
{
    int triggers = 0;
    bool loading = false;
    // Empty when there was no update yet; the header then clears its text.
    std::optional<QDateTime> lastUpdated;

    // Loading is on from the moment of the trigger, as with a screen that starts its request at
    // once. The header asks for this flag, so a further pull starts nothing while it is set.
    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *) override
    {
        ++triggers;
        loading = true;
    }
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *) override { return loading; }
    std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *) override
    {
        return lastUpdated;
    }
};

// A list with a header, wired as a screen does it.
struct RefreshList : ScrollViewDelegate
{
    ScrollView list;
    // Belongs to list as its child; this pointer is only for access.
    EGORefreshTableHeaderView *header;
    RefreshOwner owner;

    RefreshList()
    {
        list.resize(320, 480);
        list.setAlwaysBounceVertical(true);
        list.setContentSize(QSizeF(320, 1000));
        // The header fills -88 to 0, just above the content, so it is out of sight at offset 0 and
        // comes into view as the list is pulled down.
        header = new EGORefreshTableHeaderView(QRectF(0, -88, 320, 88), &list);
        list.addContentSubview(header, QRectF(0, -88, 320, 88));
        header->setDelegate(&owner);
        // From here on scrolling is reported to this object, which hands it to header, so header
        // has to exist by now.
        list.setScrollDelegate(this);
    }
    void scrollViewDidScroll(ScrollView *sv) override { header->egoRefreshScrollViewDidScroll(sv); }
    void scrollViewDidEndDragging(ScrollView *sv, bool) override { header->egoRefreshScrollViewDidEndDragging(sv); }

    // Pulls the list down to `y` (the offset moves half the finger's way past the top).
    void pullTo(qreal y)
    {
        list.beginDragging();
        // For y = -65 the finger goes 130 down and the offset ends at -65. The drag stays open, so
        // that a test can look at the header before it calls endDragging.
        list.dragBy(QPointF(0, -2 * y));
    }
};

// Owner of a waterfall: heights by index, cells made or reused, everything recorded.
struct WaterOwner : WaterFlowViewDatasource, WaterFlowViewDelegate
{
    QList<qreal> heights;
    int count = 0;
    int made = 0;
    QList<int> asked;
    // Holds true for a refresh from the top and false for more cells at the end.
    QList<bool> needMore;
    QList<int> selected;

    int cellsOfWaterFlowView() override { return count; }
    KZWaterFlowCell *waterFlowViewCellAtIndex(KZWaterFlowView *view, int index) override
    {
        // Lets a test check that a layout does not ask for an index past the count.
        asked.append(index);
        // The cache is asked first, so made counts only the cells it could not supply, which is
        // the number of different cells in existence.
        KZWaterFlowCell *cell = view->dequeueReusableCell();
        if (!cell) {
            cell = new KZWaterFlowCell(index);
            ++made;
        }
        return cell;
    }
    qreal waterFlowViewWidthHeightAtIndex(KZWaterFlowView *, qreal, int index) override
    {
        // Indices beyond the list get 100, so an empty list makes a waterfall of equal cells.
        return heights.value(index, 100);
    }
    void waterFlowNeedMoreViews(bool refresh) override { needMore.append(refresh); }
    void waterFlowViewDidSelectRowAtIndex(KZWaterFlowView *, int index) override { selected.append(index); }
};

// Pages that carry their index as the property "page"; new views counted.
struct PageOwner : PageViewDatasource, PageViewDelegate
{
    int count = 0;
    int made = 0;
    QList<int> nowPages;
    int needMore = 0;

    int pagesOfPageView() override { return count; }
    QWidget *pageViewPageAtIndex(KZPageView *pageView, int index) override
    {
        QWidget *page = pageView->dequeueReusablePage();
        if (!page) {
            page = new Label;
            ++made;
        }
        // Written on reused pages too. A page that came back from the pool without being filled
        // again would still carry its old index.
        page->setProperty("page", index);
        // The cast holds because the pages in the pool were made here, as Label.
        static_cast<Label *>(page)->setText(QStringLiteral("page %1").arg(index));
        return page;
    }
    void pageViewNeedMorePages() override { ++needMore; }
    void nowPageNumIs(int pageNo) override { nowPages.append(pageNo); }
};

// A 320 x 480 waterfall wired to its owner.
struct Waterfall
{
    // Declared before view, so that view, which points to its owner, is destroyed first. Tests
    // unpack the two members by position with structured bindings, so a further member or another
    // order would break them.
    WaterOwner owner;
    KZWaterFlowView view{QRectF(0, 0, 320, 480)};

    // With layOut false nothing is placed until the test scrolls, which lets it watch the first
    // layout.
    explicit Waterfall(int count, const QList<qreal> &heights = {}, bool layOut = true)
    {
        owner.count = count;
        owner.heights = heights;
        view.setWaterFlowViewDatasource(&owner);
        view.setWaterFlowViewDelegate(&owner);
        if (layOut)
            view.calculateCell();
    }
};

// A 320 x 480 page view wired to its owner and loaded.
struct Pager
{
    // The same order as in Waterfall, for the same two reasons.
    PageOwner owner;
    KZPageView view{QRectF(0, 0, 320, 480)};

    explicit Pager(int count)
    {
        owner.count = count;
        view.setPageDatasource(&owner);
        view.setPageDelegate(&owner);
        // Comes after the delegate is set, so that the report of page 0 made while loading is
        // recorded too.
        view.reloadData();
    }
};

struct SlideOwner : KZSlideViewDelegate
{
    QList<bool> changes;
    int pans = 0;
    // Set to false, the panel refuses touches and they go to the view behind it.
    bool takeTouches = true;

    void kzSlideViewStateChanged(KZSlideView *, bool opened) override { changes.append(opened); }
    bool kzSlideViewShouldInterruptTouchEventAtPoint(KZSlideView *, const QPointF &) override { return takeTouches; }
    void slideViewDidPan(KZPanGestureRecognizer *) override { ++pans; }
};

// One drag step by step through the pan gesture, as the mouse feeds it.
void pan(KZSlideView &slide, const QPointF &translation)
{
    KZPanGestureRecognizer *g = slide.recognizer();
    slide.gestureRecognizerShouldReceiveTouch();
    g->setState(KZPanGestureRecognizer::Began);
    // Translations are totals since the start of the drag and not steps. For -50 the panel hears
    // -25 and then -50, and ends 50 to the left, not 75.
    g->setTranslation(translation / 2);
    slide.gestureRecognizerDidPan(g);
    g->setState(KZPanGestureRecognizer::Changed);
    g->setTranslation(translation);
    slide.gestureRecognizerDidPan(g);
}

// Kept apart from pan so that a test can look at the dragged position before the panel decides
// where to go. The translation stays as pan left it, so the finger lifts at the last dragged
// place.
void release(KZSlideView &slide)
{
    KZPanGestureRecognizer *g = slide.recognizer();
    g->setState(KZPanGestureRecognizer::Ended);
    slide.gestureRecognizerDidPan(g);
}

} // namespace

// Has no fields: each test builds its own views and owners on the stack, so one can be run alone.
class TestScroll : public QObject
{
    Q_OBJECT

private slots:
    // ---- pull-to-refresh header

    void refreshFiresFromMinus65_data()
    {
        QTest::addColumn<qreal>("y");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("fires");
        // The limit itself belongs to the firing side: -65 fires and -64.9 does not.
        QTest::newRow("-65") << -65.0 << false << true;
        QTest::newRow("-64.9") << -64.9 << false << false;
        QTest::newRow("-120") << -120.0 << false << true;
        QTest::newRow("-65 while loading") << -65.0 << true << false;
    }
    void refreshFiresFromMinus65()
    {
        QFETCH(qreal, y);
        QFETCH(bool, loading);
        QFETCH(bool, fires);
        RefreshList t;
        t.owner.loading = loading;
        t.pullTo(y);
        QCOMPARE(t.list.contentOffset().y(), y);
        // Past -65 the header shows "release"; a load already running keeps it at rest.
        QCOMPARE(t.header->state(), y < -65 && !loading ? EGOOPullRefreshPulling : EGOOPullRefreshNormal);
        // The two limits differ at exactly -65. The release fires there, although the header still
        // shows its normal state, which changes only below -65.
        t.list.endDragging();
        QCOMPARE(t.owner.triggers, fires ? 1 : 0);
        QCOMPARE(t.header->state(), fires ? EGOOPullRefreshLoading : EGOOPullRefreshNormal);
        // While loading, an inset of 60 holds the list down so that the header stays in view.
        QCOMPARE(t.list.contentInset().top, fires ? 60.0 : 0.0);
        if (fires)
            QCOMPARE(t.header->statusLabel()->text(), QStringLiteral("正在刷新..."));
    }

    void refreshPullingAndBack()
    {
        RefreshList t;
        t.pullTo(-70);
        QCOMPARE(t.header->state(), EGOOPullRefreshPulling);
        // On the way back the offset follows the finger one to one: 20 up takes -70 to -50, not to
        // -60. Only going further past the top is halved.
        t.list.dragBy(QPointF(0, -20)); // back up to -50
        QCOMPARE(t.list.contentOffset().y(), -50.0);
        QCOMPARE(t.header->state(), EGOOPullRefreshNormal);
        // At -50 the release is short of the limit, so no inset holds the list and it returns to
        // 0.
        t.list.endDragging();
        QCOMPARE(t.owner.triggers, 0);
        QCOMPARE(t.list.contentOffset().y(), 0.0);
    }

    void loadingInsetFollowsOffset_data()
    {
        QTest::addColumn<qreal>("y");
        QTest::addColumn<qreal>("inset");
        // While loading, the inset is the distance pulled, held between 0 and 60: -20 gives 20,
        // -100 is cut to 60, and 15, which is scrolled up, gives 0.
        QTest::newRow("-20") << -20.0 << 20.0;
        QTest::newRow("-100") << -100.0 << 60.0;
        QTest::newRow("15") << 15.0 << 0.0;
    }
    void loadingInsetFollowsOffset()
    {
        QFETCH(qreal, y);
        QFETCH(qreal, inset);
        // The rule is checked twice, first as a plain function of state and offset, then through a
        // live list.
        QCOMPARE(EGORefreshHeaderLogic::didScroll(EGOOPullRefreshLoading, y, false, 60, {}).topInset, inset);
        FakeClock clock;
        RefreshList t;
        // Far enough past -65 for the release to start the load this test needs.
        t.pullTo(-80);
        t.list.endDragging();
        QCOMPARE(t.header->state(), EGOOPullRefreshLoading);
        t.list.beginDragging();
        // Sets the offset directly, since dragBy would halve the way past the top and the table's
        // values would not arrive as written.
        t.list.setContentOffset(QPointF(0, y));
        QCOMPARE(t.list.contentInset().top, inset);
        t.list.endDragging();
        // Over: the header comes to rest at once; the inset eases back to 0 over 0.3 s, the list
        // sliding up with it.
        t.header->egoRefreshScrollViewDataSourceDidFinishedLoading(&t.list);
        QCOMPARE(t.header->state(), EGOOPullRefreshNormal);
        QCOMPARE(t.list.contentInset().top, inset);
        clock.advance(96); // 32% of the time, 2 * 0.32² of the way
        // For an inset of 60 this leaves 60 * 0.7952 = 47.712, with the offset at -47.712. A list
        // at 15 has no inset to lose and stays where it is.
        QCOMPARE(t.list.contentInset().top, inset * (1 - 0.2048));
        QCOMPARE(t.list.contentOffset().y(), y > 0 ? y : -inset * (1 - 0.2048));
        // With 96 ms already gone, another full duration surely runs past the end of the
        // animation.
        clock.advance(EGORefreshTableHeaderView::insetResetMs);
        QVERIFY(t.list.contentInset() == Geometry::EdgeInsets{});
        QCOMPARE(t.list.contentOffset().y(), qMax(y, 0.0));
    }

    void autoRefresh()
    {
        RefreshList t;
        // Does the work of a pull and release without a finger: the list goes to -65, the offset
        // at which a release fires. The busy list below shows the move without the load.
        t.header->egoAutoRefreshScrollView(&t.list);
        QCOMPARE(t.owner.triggers, 1);
        QCOMPARE(t.header->state(), EGOOPullRefreshLoading);
        QCOMPARE(t.list.contentInset().top, 60.0);

        // While loading it only moves the offset.
        RefreshList busy;
        busy.owner.loading = true;
        busy.header->egoAutoRefreshScrollView(&busy.list);
        QCOMPARE(busy.list.contentOffset().y(), -65.0);
        QCOMPARE(busy.owner.triggers, 0);
        QCOMPARE(busy.header->state(), EGOOPullRefreshNormal);
        QCOMPARE(busy.list.contentInset().top, 0.0);
    }

    void refreshByMouseDrag()
    {
        RefreshList t;
        // The finger's 200 are roughly halved past the top, which is still well beyond -65. After
        // the release the list rests at -60, held by the loading inset, and not at 0.
        drag(&t.list, QPointF(160, 100), QPointF(0, 200));
        QCOMPARE(t.owner.triggers, 1);
        QCOMPARE(t.header->state(), EGOOPullRefreshLoading);
        QCOMPARE(t.list.contentOffset().y(), -60.0);
    }

    // A list screen's wiring: the header above a table's rows, the footer as its table footer.
    void refreshOnTableView()
    {
        struct Screen : TableViewDataSource, TableViewDelegate
        {
            EGORefreshTableHeaderView *header = nullptr;
            int tableViewNumberOfRowsInSection(TableView *, int) override { return 20; }
            TableViewCell *tableViewCellForRowAtIndexPath(TableView *, const IndexPath &) override
            {
                return new TableViewCell;
            }
            void scrollViewDidScroll(ScrollView *sv) override { header->egoRefreshScrollViewDidScroll(sv); }
            void scrollViewDidEndDragging(ScrollView *sv, bool) override { header->egoRefreshScrollViewDidEndDragging(sv); }
        } screen;
        FakeClock clock;
        RefreshOwner owner;
        // Declared after screen and owner, so the table is destroyed before the objects it and its
        // header point to.
        TableView table;
        table.resize(320, 480);
        screen.header = new EGORefreshTableHeaderView(QRectF(0, -88, 320, 88), &table);
        table.addContentSubview(screen.header, QRectF(0, -88, 320, 88));
        screen.header->setDelegate(&owner);
        auto *footer = new KZFooterView(QRectF(0, 0, 320, 44));
        table.setTableFooterView(footer);
        table.setDataSource(&screen);
        table.setDelegate(&screen);
        table.reloadData();

        drag(&table, QPointF(160, 100), QPointF(0, 200));
        QCOMPARE(owner.triggers, 1);
        QCOMPARE(table.contentOffset().y(), -60.0);
        QVERIFY(screen.header->isVisibleTo(&table));
        // Reloading the rows in the middle of a refresh must keep the inset, or the header would
        // slide out of view while the load is still running.
        table.reloadData();
        QCOMPARE(table.contentInset().top, 60.0);
        screen.header->egoRefreshScrollViewDataSourceDidFinishedLoading(&table);
        clock.advance(EGORefreshTableHeaderView::insetResetMs);
        QCOMPARE(table.contentOffset().y(), 0.0);
        QCOMPARE(table.tableFooterView(), footer);
    }

    void slogansAndArrow()
    {
        FakeClock clock;
        RefreshList t;
        // One of these is drawn at random when the header is not loading, so the checks ask
        // whether the text is in the list and not which one it is.
        const QStringList slogans = {QStringLiteral("用车新时代，汽车可穿戴"), QStringLiteral("车联网生活，从Korvane开始"),
                                     QStringLiteral("三车行，必有Korvane"), QStringLiteral("99%的汽车生活都在Korvane"),
                                     QStringLiteral("汽车生活，尽在掌握")};
        QCOMPARE(EGORefreshTableHeaderView::slogans(), slogans);
        QVERIFY(slogans.contains(t.header->statusLabel()->text()));
        QVERIFY(!t.header->arrowImage()->image().isNull());

        t.header->setState(EGOOPullRefreshPulling);
        QVERIFY(slogans.contains(t.header->statusLabel()->text()));
        clock.advance(90);
        // The arrow has turned fully after 180 ms. At 90 ms it only has to be on its way, so the
        // course of the turn is left open.
        QVERIFY(t.header->arrowImage()->rotation() > 0 && t.header->arrowImage()->rotation() < 180);
        clock.advance(90);
        QCOMPARE(t.header->arrowImage()->rotation(), 180.0);

        t.header->setState(EGOOPullRefreshLoading);
        QCOMPARE(t.header->statusLabel()->text(), QStringLiteral("正在刷新..."));
        QVERIFY(t.header->arrowImage()->isHidden());
        QVERIFY(t.header->activityView()->isAnimating());

        t.header->setState(EGOOPullRefreshNormal);
        QVERIFY(slogans.contains(t.header->statusLabel()->text()));
        QVERIFY(!t.header->arrowImage()->isHidden());
        // The clock has not moved since the state was set, so the arrow stands upright at once and
        // does not turn back.
        QCOMPARE(t.header->arrowImage()->rotation(), 0.0);
        QVERIFY(!t.header->activityView()->isAnimating());
    }

    void sloganDraw_data()
    {
        QTest::addColumn<quint32>("draw");
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0u << 0;
        QTest::newRow("4") << 4u << 4;
        // A draw is taken modulo 6, and a remainder of 5 is lowered to 4, the last of the five
        // slogans. So 5 gives 4, while 6 starts again at 0.
        QTest::newRow("5 taken as 4") << 5u << 4;
        QTest::newRow("6 wraps") << 6u << 0;
        // 4294967295 % 6 is 3, so this row expects 3. It would fail if the draw were handled as a
        // signed number, where the same bits mean -1.
        QTest::newRow("max") << 0xffffffffu << int(0xffffffffu % 6 == 5 ? 4 : 0xffffffffu % 6);
    }
    void sloganDraw()
    {
        QFETCH(quint32, draw);
        QFETCH(int, index);
        QCOMPARE(EGORefreshHeaderLogic::randomNumber(0, 5, draw), index);
        // The random version can only be checked for its range, 0 to 4, so it is drawn 50 times.
        for (int i = 0; i < 50; ++i) {
            const int n = EGORefreshTableHeaderView::getRandomNumberTo(0, 5);
            QVERIFY(n >= 0 && n <= 4);
        }
    }

    void lastUpdatedText()
    {
        RefreshList t;
        const QDateTime when(QDate(2026, 3, 4), QTime(9, 30));
        t.owner.lastUpdated = when;
        // The owner holds the time and the header fetches it on this call, so the call has to
        // follow a change of the time.
        t.header->refreshLastUpdatedDate();
        QCOMPARE(t.header->lastUpdatedLabel()->text(),
                 QStringLiteral("最近刷新: ") + QLocale().toString(when, QLocale::ShortFormat));
        // The text is kept up to date although the label itself is not shown.
        QVERIFY(!t.header->lastUpdatedLabel()->isVisibleTo(t.header));
        t.owner.lastUpdated.reset();
        t.header->refreshLastUpdatedDate();
        QVERIFY(t.header->lastUpdatedLabel()->text().isEmpty());
    }

    // A header only 20 high (as several lists make it) shows its text whole, the arrow and the
    // spinner beside it, all inside its bounds, in every state.
    void shortHeaderKeepsPartsInside()
    {
        EGORefreshTableHeaderView header(QRectF(0, -20, 320, 20));
        for (int state : {EGOOPullRefreshNormal, EGOOPullRefreshPulling, EGOOPullRefreshLoading}) {
            header.setState(state);
            const QRect text = header.statusLabel()->geometry();
            QVERIFY(header.rect().contains(text));
            QVERIFY(header.statusLabel()->showsWholeText());
            // The text is centred in the width of 320, so its left edge is at half of the space
            // left over: a text 120 wide starts at (320 - 120) / 2 = 100. The arrow and the
            // spinner must end before that edge.
            const int textLeft = (320 - header.statusLabel()->fontMetrics().horizontalAdvance(header.statusLabel()->text())) / 2;
            for (const QWidget *part : {static_cast<QWidget *>(header.arrowImage()), static_cast<QWidget *>(header.activityView())}) {
                QVERIFY(header.rect().contains(part->geometry()));
                QVERIFY(part->geometry().right() < textLeft);
            }
        }
    }

    void footerStates()
    {
        KZFooterView footer(QRectF(0, 0, 320, 44));
        // Both parts are centred in the height of 44: (44 - 30) / 2 = 7 for the text and (44 - 20)
        // / 2 = 12 for the spinner.
        QCOMPARE(footer.statusLabel()->geometry(), QRect(0, 7, 320, 30));
        QCOMPARE(footer.activityView()->geometry(), QRect(25, 12, 20, 20));
        footer.showTitleWithActivity(QStringLiteral("正在加载数据"), true);
        QVERIFY(footer.activityView()->isAnimating());
        QVERIFY(footer.activityView()->isVisibleTo(&footer));
        footer.showTitleWithActivity(QStringLiteral("已加载全部数据"), false);
        QCOMPARE(footer.statusLabel()->text(), QStringLiteral("已加载全部数据"));
        QVERIFY(!footer.activityView()->isAnimating());
        QVERIFY(!footer.activityView()->isVisibleTo(&footer));
    }

    // ---- waterfall

    void waterfallColumns()
    {
        // Three columns share what four gaps of 4 leave: (320 - 16) / 3 = 101.333. Each column
        // starts 105.333 to the right of the one before, at 4, 109.333 and 214.667.
        WaterFlowColumns columns(320);
        QVERIFY(qAbs(columns.columnWidth() - 101.333) < 0.001);
        QCOMPARE(columns.columnX(0), 4.0);
        QVERIFY(qAbs(columns.columnX(1) - 109.333) < 0.001);
        QVERIFY(qAbs(columns.columnX(2) - 214.667) < 0.001);
        // Equal bottoms: the leftmost of them takes the next cell.
        columns.setBottoms(58, 30, 30);
        QCOMPARE(columns.shortestColumn(), 1);
        columns.setBottoms(30, 58, 30);
        QCOMPARE(columns.shortestColumn(), 0);
        columns.setBottoms(58, 58, 58);
        QCOMPARE(columns.shortestColumn(), 0);
    }

    void waterfallPlacesUnderShortestColumn()
    {
        Waterfall f(4, {100, 50, 80, 60});
        auto &[owner, view] = f;
        const QList<KZCellData> &cells = view.cellDataArray();
        QCOMPARE(cells.size(), 4);
        const qreal w = (320 - 16) / 3.0;
        // The first three cells fill the empty columns from left to right, starting at 4. A bottom
        // includes the gap under its cell: 4 + 100 + 4 = 108, 4 + 50 + 4 = 58 and 4 + 80 + 4 = 88.
        QCOMPARE(cells[0].frame(), QRectF(4, 4, w, 100));
        QCOMPARE(cells[1].frame(), QRectF(w + 8, 4, w, 50));
        QCOMPARE(cells[2].frame(), QRectF(2 * w + 12, 4, w, 80));
        // Bottoms 108, 58, 88: the fourth goes under the middle column.
        QCOMPARE(cells[3].frame(), QRectF(w + 8, 58, w, 60));
        QCOMPARE(view.lHeight(), 108.0);
        // The fourth cell starts right at the old bottom of 58, because that already holds the
        // gap: 58 + 60 + 4 = 122. This is now the longest column and sets the footer's place.
        QCOMPARE(view.mHeight(), 122.0);
        QCOMPARE(view.rHeight(), 88.0);
        QCOMPARE(view.visibleDict().size(), 4);
        QCOMPARE(view.visibleDict().value(3)->index(), 3);
        QCOMPARE(view.contentFrame(view.visibleDict().value(3)), cells[3].frame());
        // All laid out: the footer sits under the longest column.
        QVERIFY(view.footerView()->isVisibleTo(&view));
        QCOMPARE(view.contentFrame(view.footerView()), QRectF(0, 122, 320, 44));
    }

    void waterfallMakesOnlyWhatIsInView()
    {
        Waterfall f(100, {}, false); // every cell 100 high
        auto &[owner, view] = f;

        view.setContentOffset(QPointF(0, -10)); // pulled down: nothing is made
        QVERIFY(view.cellDataArray().isEmpty());
        view.setContentOffset(QPointF(0, 0));
        // Rows of three until every column passes 480: five rows.
        QCOMPARE(view.cellDataArray().size(), 15);
        QCOMPARE(owner.made, 15);
        QVERIFY(view.footerView()->isHidden());
        // Each row adds 104: four rows end at 4 + 4 * 104 = 420, still inside the view, and five
        // at 524. The footer's 44 have their room in the content even while it is hidden.
        QVERIFY(view.contentSize().height() >= 524 + 44);

        // 15 cells placed: scrolled out of view they stay.
        view.setContentOffset(QPointF(0, 60));
        // The view now ends at 540, below the bottom of 524, so a sixth row is placed.
        QCOMPARE(view.cellDataArray().size(), 18);
        QCOMPARE(view.visibleDict().size(), 18);
        QVERIFY(view.cacheArray().isEmpty());

        // From 16 placed on, cells out of view go to the cache and are reused.
        view.setContentOffset(QPointF(0, 600));
        for (auto it = view.visibleDict().cbegin(); it != view.visibleDict().cend(); ++it)
            QVERIFY(view.cellDataArray().at(it.key()).frame().intersects(QRectF(0, 600, 320, 480)));
        QVERIFY(!view.visibleDict().contains(0));
        view.setContentOffset(QPointF(0, 1200));
        // The view ends at 1200 + 480 = 1680. Sixteen rows reach only 1668, so a seventeenth is
        // needed, which makes 51 cells placed.
        QCOMPARE(view.cellDataArray().size(), 51);
        // No more cells than the 18 from before were made; the later rows were filled from the
        // cache.
        QCOMPARE(owner.made, 18);

        // Back to the top: the first cells come back with their stored frames.
        view.setContentOffset(QPointF(0, 0));
        QVERIFY(view.visibleDict().contains(0));
        QCOMPARE(view.contentFrame(view.visibleDict().value(0)), view.cellDataArray().at(0).frame());
        // A cell that was reused while still in view would stand at two indices, and the set would
        // then be smaller than the dictionary.
        QSet<KZWaterFlowCell *> distinct;
        for (KZWaterFlowCell *cell : view.visibleDict())
            distinct.insert(cell);
        QCOMPARE(distinct.size(), view.visibleDict().size());
    }

    void waterfallCountShrinks()
    {
        Waterfall f(10, {100, 50, 80, 60, 70, 90, 40, 30, 20, 10});
        auto &[owner, view] = f;
        QCOMPARE(view.cellDataArray().size(), 10);

        owner.count = 3;
        // Forgets the requests of the first layout, so that the loop below judges only the second
        // one.
        owner.asked.clear();
        view.calculateCell();
        QCOMPARE(view.cellDataArray().size(), 3);
        QCOMPARE(view.visibleDict().keys(), (QList<int>{0, 1, 2}));
        for (int index : owner.asked)
            QVERIFY(index < 3);
        // The columns are measured again from the three cells that remain. The middle one is back
        // at 58, as the cell that took it to 122 is gone.
        QCOMPARE(view.lHeight(), 108.0);
        QCOMPARE(view.mHeight(), 58.0);
        QCOMPARE(view.rHeight(), 88.0);

        // Growing again places the next cell from the kept columns, reusing a dropped cell.
        owner.count = 4;
        owner.heights[3] = 25;
        const int made = owner.made;
        view.calculateCell();
        // The middle column starts at 4 + width + 4, and 58 is its bottom after the shrinking, so
        // the new cell goes where the dropped one was.
        QCOMPARE(view.cellDataArray().at(3).frame().topLeft(), QPointF(view.imageWidth() + 8, 58));
        QCOMPARE(owner.made, made);
    }

    void waterfallLoadMoreAndFooterTexts_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("noMore");
        QTest::addColumn<QString>("text");
        QTest::newRow("all loaded") << true << true << QStringLiteral("已加载全部数据");
        QTest::newRow("more") << true << false << QStringLiteral("上拉加载更多数据");
        QTest::newRow("error") << false << false << QStringLiteral("加载出错，请重试");
        // An error comes before noMore: whether there is more data matters for the text only after
        // a success.
        QTest::newRow("error, no more") << false << true << QStringLiteral("加载出错，请重试");
    }
    void waterfallLoadMoreAndFooterTexts()
    {
        QFETCH(bool, success);
        QFETCH(bool, noMore);
        QFETCH(QString, text);
        // Six cells of 100 make two rows that end at 212, so everything fits in the view and the
        // end of the list is reached at once.
        Waterfall f(6);
        auto &[owner, view] = f;

        // Pushing the list up past its end asks for more, once.
        view.beginDragging();
        view.dragBy(QPointF(0, -100));
        // This move is also past the end, but the view is already loading more, so it asks no
        // second time.
        view.dragBy(QPointF(0, -20));
        QCOMPARE(owner.needMore, QList<bool>{false});
        QVERIFY(view.isLoadingmore());
        QCOMPARE(view.footerView()->statusLabel()->text(), QStringLiteral("正在加载数据"));
        QVERIFY(view.footerView()->activityView()->isAnimating());
        view.endDragging();

        view.refreshSuccessNoMoreData(success, noMore);
        QVERIFY(!view.isLoadingmore());
        QCOMPARE(view.footerView()->statusLabel()->text(), text);
        QVERIFY(!view.footerView()->activityView()->isAnimating());
    }

    void waterfallPullToRefresh()
    {
        FakeClock clock;
        Waterfall f(6);
        auto &[owner, view] = f;
        QCOMPARE(view.visibleDict().size(), 6);

        // Roughly 100 past the top once halved, which is beyond the -65 that a refresh needs.
        drag(&view, QPointF(160, 50), QPointF(0, 200));
        QCOMPARE(owner.needMore, QList<bool>{true});
        QVERIFY(view.isRefreshing());
        // The old cells go as soon as the refresh starts, before the owner has new data.
        QVERIFY(view.cellDataArray().isEmpty());
        QVERIFY(view.visibleDict().isEmpty());
        QCOMPARE(view.refreshHeaderView()->state(), EGOOPullRefreshLoading);
        // A second pull while refreshing starts nothing.
        view.beginDragging();
        view.dragBy(QPointF(0, 200));
        view.endDragging();
        QCOMPARE(owner.needMore.size(), 1);

        // The new count has to be in place before the view is told of the success, because the
        // layout that follows reads it from the owner.
        owner.count = 2;
        view.refreshSuccessNoMoreData(true, true);
        QVERIFY(!view.isRefreshing());
        QCOMPARE(view.refreshHeaderView()->state(), EGOOPullRefreshNormal);
        // The cells are laid out once the list has slid back up to the top.
        clock.advance(EGORefreshTableHeaderView::insetResetMs);
        QCOMPARE(view.contentInset().top, 0.0);
        QCOMPARE(view.contentOffset().y(), 0.0);
        QCOMPARE(view.cellDataArray().size(), 2);
        QCOMPARE(view.footerView()->statusLabel()->text(), QStringLiteral("已加载全部数据"));
    }

    void waterfallSelectionStaysWithItsView()
    {
        // Both views are shown and send to the same notification center, so a tap that went astray
        // would show up in ownerB or raise the number of posts.
        Waterfall first(3), second(3);
        auto &[ownerA, a] = first;
        auto &[ownerB, b] = second;

        a.show();
        b.show();
        int posted = 0;
        QObject listener;
        // Counts only posts for index 1, the cell in the middle column. That column covers x from
        // 109.333 to 210.667, so the tap at 160 falls on it.
        NotificationCenter::defaultCenter().addObserver(&listener, QStringLiteral("CellSelected"),
                                                        [&posted](const Notification &n) {
                                                            if (n.userInfo.value(QStringLiteral("index")).toInt() == 1)
                                                                ++posted;
                                                        });
        // A tap on the middle column of view a.
        sendMouse(&a, QEvent::MouseButtonPress, QPointF(160, 50));
        sendMouse(&a, QEvent::MouseButtonRelease, QPointF(160, 50));
        QCOMPARE(posted, 1);
        QCOMPARE(ownerA.selected, QList<int>{1});
        QVERIFY(ownerB.selected.isEmpty());

        // A drag that starts on a cell selects nothing.
        drag(&a, QPointF(160, 50), QPointF(0, -60));
        QCOMPARE(ownerA.selected, QList<int>{1});
    }

    // ---- page view

    void pageViewEmpty()
    {
        Pager f(0);
        auto &[owner, view] = f;
        // Even without pages the content keeps the size of one view and does not shrink to
        // nothing.
        QCOMPARE(view.contentSize(), QSizeF(320, 480));
        QVERIFY(view.pageArray().isEmpty());
        QCOMPARE(owner.made, 0);
    }

    void pageViewSwipesAndReuses()
    {
        Pager f(5);
        auto &[owner, view] = f;
        QCOMPARE(view.contentSize(), QSizeF(1600, 480));
        // The current page is loaded together with its neighbours. Page 0 has none on the left, so
        // only 0 and 1 are there.
        QVERIFY(view.pageArray().at(0) && view.pageArray().at(1) && !view.pageArray().at(2));
        QCOMPARE(owner.nowPages, QList<int>{0});
        // Pages on screen are never in the pool.
        QVERIFY(view.cacheArray().isEmpty());
        QWidget *first = view.pageArray().at(0);

        for (int page = 1; page <= 3; ++page) {
            view.beginDragging();
            // After 200 of 320 the next page covers the larger part of the view, and the release
            // settles on it.
            view.dragBy(QPointF(-200, 0));
            view.endDragging();
            QCOMPARE(view.contentOffset().x(), 320.0 * page);
            QCOMPARE(view.pageNo(), page);
        }
        QCOMPARE(owner.nowPages, (QList<int>{0, 1, 2, 3}));
        // Three views are enough for five pages, as only the current page and its neighbours are
        // loaded. Moving to page 2 frees the view of page 0, which comes back as page 3.
        QCOMPARE(owner.made, 3);
        QCOMPARE(view.pageArray().at(3), first);
        QCOMPARE(view.pageArray().at(3)->property("page").toInt(), 3);
        QVERIFY(!view.pageArray().at(0) && !view.pageArray().at(1));
        QVERIFY(view.pageArray().at(2) && view.pageArray().at(4));
    }

    void pageViewJumpDrawsEveryVisiblePage()
    {
        Pager f(5);
        auto &[owner, view] = f;

        // States what must hold after a jump: a loaded page carries its own index, stands in its
        // own frame, is visible, is not in the pool and lies at most one from the current page. A
        // failed check leaves only this lambda, but QTest still marks the test as failed.
        auto check = [&view]() {
            QSet<QWidget *> views;
            int loaded = 0;
            for (int i = 0; i < view.pageArray().size(); ++i) {
                QWidget *page = view.pageArray().at(i);
                if (!page)
                    continue;
                ++loaded;
                views.insert(page);
                QCOMPARE(page->property("page").toInt(), i);
                QCOMPARE(view.contentFrame(page), view.frameForPageAtIndex(uint(i)));
                QVERIFY(page->isVisibleTo(&view));
                QVERIFY(!view.cacheArray().contains(page));
                QVERIFY(qAbs(i - view.pageNo()) <= 1);
            }
            // One view standing at two indices would be counted twice in loaded but only once in
            // views.
            QCOMPARE(views.size(), loaded);
            QVERIFY(loaded <= 3);
        };
        view.setDisplayPage(4);
        QCOMPARE(view.pageNo(), 4);
        QCOMPARE(view.contentOffset().x(), 1280.0);
        QVERIFY(view.pageArray().at(3) && view.pageArray().at(4));
        check();
        // Pages 0 and 1 were given back before 3 and 4 were asked for, so the two views made at
        // the start served again.
        QCOMPARE(owner.made, 2);
        view.setDisplayPage(0);
        check();
        view.setDisplayPage(2);
        check();
        // Page 2 is the first one shown here with neighbours on both sides, so a third view is
        // needed only now.
        QCOMPARE(owner.made, 3);
    }

    void pageViewEdges()
    {
        Pager f(6);
        auto &[owner, view] = f;
        // Drops the report of page 0 from loading, so that a report for a refused index would
        // stand out.
        owner.nowPages.clear();
        // Indices outside 0 to 5 are ignored: the page stays the same and nothing is reported.
        view.setCurrentPage(-1);
        view.setCurrentPage(6);
        QCOMPARE(view.pageNo(), 0);
        QVERIFY(owner.nowPages.isEmpty());

        // Dragging past the last page asks for more, once per drag.
        view.setDisplayPage(5);
        view.beginDragging();
        view.dragBy(QPointF(-40, 0));
        view.dragBy(QPointF(-40, 0));
        view.endDragging();
        QCOMPARE(owner.needMore, 1);
        view.beginDragging();
        // As little as 10 past the end is enough, because a new drag may ask again.
        view.dragBy(QPointF(-10, 0));
        view.endDragging();
        QCOMPARE(owner.needMore, 2);
        view.beginDragging();
        view.dragBy(QPointF(40, 0)); // towards page 4: not past the end
        view.endDragging();
        QCOMPARE(owner.needMore, 2);

        // The count shrinks: every page leaves until the current page changes.
        view.setDisplayPage(1);
        owner.count = 2;
        // Asking for the count is what makes the view see the change: it takes its pages off the
        // screen into the pool and cuts pageArray to the new size.
        QCOMPARE(view.numberOfPages(), 2);
        QCOMPARE(view.pageArray(), (QList<QWidget *>{nullptr, nullptr}));
        for (QWidget *page : view.cacheArray())
            QVERIFY(!view.isContentSubview(page) && page->isHidden());
        // Setting the page again, here to the index shown before the count shrank, loads it and
        // its neighbour anew.
        view.setCurrentPage(1);
        QVERIFY(view.pageArray().at(0) && view.pageArray().at(1));
    }

    // ---- slide view

    void slideDefaults()
    {
        KZSlideView slide(QRect(200, 100, 120, 300));
        QVERIFY(!slide.isOpen());
        QCOMPARE(slide.direction(), int(KZSlideViewDirectionLeft));
        // The distance comes from the panel's size along its direction: the width of 120 for a
        // leftward panel, and the height of 200 for the downward one below.
        QCOMPARE(slide.slideDistance(), 120.0);
        QCOMPARE(slide.animDuration(), 0.3);
        QCOMPARE(slide.origin(), QPointF(200, 100));

        KZSlideView panel(QRect(0, 0, 320, 200));
        panel.setDirection(KZSlideViewDirectionDown);
        QCOMPARE(panel.slideDistance(), 200.0);
        panel.setDirection(7);
        // A direction that is not known leaves the distance at its last value.
        QCOMPARE(panel.slideDistance(), 200.0);
        panel.setDirection(KZSlideViewDirectionRight);
        QCOMPARE(panel.slideDistance(), 320.0);
        panel.setSlideDistance(90);
        QCOMPARE(panel.slideDistance(), 90.0);
    }

    void slideWorkedExample_data()
    {
        QTest::addColumn<qreal>("dx");
        QTest::addColumn<qreal>("draggedX");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<qreal>("restX");
        // Closed the panel is at 200, open at 200 - 120 = 80, and a drag cannot leave this range.
        // It opens only when more than half of the 120 is out, so 70 opens while 50 and exactly 60
        // close.
        QTest::newRow("-50 closes") << -50.0 << 150.0 << false << 200.0;
        QTest::newRow("-70 opens") << -70.0 << 130.0 << true << 80.0;
        QTest::newRow("-200 stops at 80") << -200.0 << 80.0 << true << 80.0;
        QTest::newRow("+30 stays") << 30.0 << 200.0 << false << 200.0;
        QTest::newRow("exactly half closes") << -60.0 << 140.0 << false << 200.0;
    }
    void slideWorkedExample()
    {
        QFETCH(qreal, dx);
        QFETCH(qreal, draggedX);
        QFETCH(bool, opens);
        QFETCH(qreal, restX);
        FakeClock clock;
        QWidget screen;
        screen.resize(320, 568);
        SlideOwner owner;
        KZSlideView slide(QRect(200, 100, 120, 300), &screen);
        slide.setDelegate(&owner);

        // The 4 downwards must have no effect, since a leftward panel moves only along x; its y
        // stays at 100.
        pan(slide, QPointF(dx, 4));
        QCOMPARE(slide.pos(), QPoint(int(draggedX), 100));
        // The delegate hears of the state on release and not while the finger is moving.
        QVERIFY(owner.changes.isEmpty());
        release(slide);
        QCOMPARE(owner.changes, QList<bool>{opens});
        QCOMPARE(slide.isOpen(), opens);
        // One report for each gesture step: began and changed from pan, ended from release.
        QCOMPARE(owner.pans, 3);
        clock.advance(150);
        // Half-way through the 0.3 s the panel must be between the two places. A row whose drag
        // already ended at its resting place has no way to go.
        if (draggedX != restX)
            QVERIFY(slide.x() != int(draggedX) && slide.x() != int(restX));
        clock.advance(150);
        QCOMPARE(slide.pos(), QPoint(int(restX), 100));
        QVERIFY(!slide.isAnimating());
    }

    void slideDragWhileOpen()
    {
        FakeClock clock;
        KZSlideView slide(QRect(200, 100, 120, 300));
        slide.animatOpen();
        clock.advance(300);
        QCOMPARE(slide.x(), 80);
        // The drag starts from the open place: 80 + 30 = 110. That leaves 90 of 120 out, more than
        // half, so the release opens it again.
        pan(slide, QPointF(30, 0));
        QCOMPARE(slide.x(), 110);
        release(slide);
        QVERIFY(slide.isOpen()); // still 90 out
        clock.advance(300);
        QCOMPARE(slide.x(), 80);
        // 80 + 500 is held at the closed place of 200. Nothing is left out there, so the release
        // closes the panel.
        pan(slide, QPointF(500, 0));
        QCOMPARE(slide.x(), 200);
        release(slide);
        QVERIFY(!slide.isOpen());
    }

    void slideByMouse()
    {
        FakeClock clock;
        QWidget screen;
        screen.resize(320, 568);
        KZSlideView slide(QRect(200, 100, 120, 300), &screen);
        // Mostly vertical on a leftward panel: no drag.
        drag(&slide, QPointF(60, 100), QPointF(-20, 80));
        QCOMPARE(slide.x(), 200);
        // This drag is mostly sideways, and its 90 are more than half of 120, so the panel opens.
        drag(&slide, QPointF(60, 100), QPointF(-90, 10));
        QVERIFY(slide.isOpen());
        clock.advance(300);
        QCOMPARE(slide.x(), 80);
    }

    void slideStateToldOnEveryCall()
    {
        SlideOwner owner;
        KZSlideView slide(QRect(0, 0, 100, 100));
        slide.setDelegate(&owner);
        // Closing a closed panel and opening an open one are reported as well, so the delegate
        // cannot take a report for a change.
        slide.animatClose();
        slide.animatOpen();
        slide.animatOpen();
        QCOMPARE(owner.changes, (QList<bool>{false, true, true}));
        QVERIFY(slide.isOpen());

        // A direction outside 1092..1095: the drag moves nothing and closes.
        slide.setDirection(7);
        const QPoint before = slide.pos();
        pan(slide, QPointF(-80, 0));
        QCOMPARE(slide.pos(), before);
        release(slide);
        QVERIFY(!slide.isOpen());
    }

    void slideDeclinedTouchReachesViewBehind()
    {
        QWidget screen;
        screen.resize(320, 568);
        auto *behind = new QPushButton(QStringLiteral("behind"), &screen);
        // The button lies under the top of the panel, which was added later and so is stacked
        // above it. The point (20, 20) in the panel is (220, 120) on the screen, inside the
        // button.
        behind->setGeometry(200, 100, 120, 60);
        SlideOwner owner;
        KZSlideView slide(QRect(200, 100, 120, 300), &screen);
        slide.setDelegate(&owner);
        screen.show();
        QSignalSpy clicked(behind, &QPushButton::clicked);

        owner.takeTouches = false;
        QVERIFY(!slide.pointInside(QPointF(10, 10)));
        // The events go to the panel itself, so the click on the button proves that the panel
        // hands on what it declines.
        sendMouse(&slide, QEvent::MouseButtonPress, QPointF(20, 20));
        sendMouse(&slide, QEvent::MouseButtonRelease, QPointF(20, 20));
        QCOMPARE(clicked.count(), 1);

        owner.takeTouches = true;
        QVERIFY(slide.pointInside(QPointF(10, 10)));
        // x = 130 is past the panel's width of 120, so it is outside even when touches are taken.
        QVERIFY(!slide.pointInside(QPointF(130, 10)));
        sendMouse(&slide, QEvent::MouseButtonPress, QPointF(20, 20));
        sendMouse(&slide, QEvent::MouseButtonRelease, QPointF(20, 20));
        // Still one click: this time the panel kept the press and the release for itself.
        QCOMPARE(clicked.count(), 1);
    }

    // Real mouse events through the window: a press on a tappable view inside a scroll view that
    // turns into a drag scrolls the scroll view and taps nothing; the scroll view keeps the rest
    // of the gesture even when the view is hidden meanwhile. Short presses still tap.
    void dragFromTappableContentScrolls()
    {
        ScrollView scroll;
        scroll.resize(320, 400);
        scroll.setContentSize(QSizeF(320, 1000));
        auto *picture = new QWidget;
        scroll.addContentSubview(picture, QRectF(0, 100, 320, 200));
        int taps = 0;
        TapGesture::attach(picture, [&taps] { ++taps; });
        scroll.show();
        // The events below go to the window, so Qt's hit testing and mouse grabbing take part;
        // that needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
        QWindow *window = scroll.windowHandle();
        const QPoint at(160, 200);

        // The picture covers y from 100 to 300, so the press at 200 starts on it and not on the
        // bare scroll view.
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        for (int dy = 10; dy <= 30; dy += 10)
            QTest::mouseMove(window, at - QPoint(0, dy));
        QVERIFY(scroll.isDragging());
        // Hidden in the middle of the drag, the view that got the press can no longer receive
        // events, yet the moves that follow must still scroll.
        picture->hide();
        for (int dy = 40; dy <= 60; dy += 10)
            QTest::mouseMove(window, at - QPoint(0, dy));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at - QPoint(0, 60));
        QVERIFY(!scroll.isDragging());
        // The offset matches the finger's whole way of 60, including the part before the drag was
        // recognised.
        QCOMPARE(scroll.contentOffset(), QPointF(0, 60));
        QCOMPARE(taps, 0);
        // A grab left behind would send later mouse events to the wrong widget, starting with the
        // click below.
        QVERIFY(!QWidget::mouseGrabber());

        picture->show();
        // With the list scrolled by 60 the picture covers 40 to 240, so the same point still hits
        // it.
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(taps, 1);
        // The delay of 1000 ms keeps this press from being joined with the click before it into a
        // double click.
        QTest::mousePress(window, Qt::LeftButton, {}, at, 1000);
        // A shift of 3 is small enough to remain a tap, and the list does not move with it.
        QTest::mouseMove(window, at + QPoint(3, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(3, 0));
        QCOMPARE(taps, 2);
        QCOMPARE(scroll.contentOffset(), QPointF(0, 60));
    }
};

VELMOR_TEST_MAIN(TestScroll)
#include "tst_scroll.moc"
