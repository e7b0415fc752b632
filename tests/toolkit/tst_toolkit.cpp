/*
 * Drives the widget toolkit with synthetic mouse, wheel, key and input-method events and compares
 * the geometry, pixels and delegate calls that result. Small recorder classes act as delegates,
 * data sources and screens: they append what they are told to lists, and a test compares those
 * lists with the expected order. Input is delivered synchronously, so results can be checked on
 * the next line, while deferred deletions take effect at flushDeletes(). Tests that depend on time
 * create a FakeClock and advance it by exact amounts. Recorders and logs are declared before the
 * widgets that report to them, so that they outlive them.
 */
#include "ActionSheet.h"
#include "ActivityIndicatorView.h"
#include "AlertView.h"
#include "AppWindow.h"
#include "BarButtonItem.h"
#include "Button.h"
#include "ButtonLook.h"
#include "DesktopInput.h"
#include "EGORefreshTableHeaderView.h"
#include "FakeClock.h"
#include "FakeWebView.h"
#include "FenwoldAnimation.h"
#include "Keyboard.h"
#include "KZWaitIndicator.h"
#include "Label.h"
#include "NavigationBar.h"
#include "NavigationController.h"
#include "PageViews.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "Switch.h"
#include "TabBarController.h"
#include "TableView.h"
#include "TestMain.h"
#include "TweenChecks.h"
#include "ScreenTestHelpers.h"
#include "TextField.h"
#include "TextView.h"
#include "Toast.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Screens that log their lifecycle as "name:event".
class LoggingScreen : public ViewController
{
    Q_OBJECT
public:
    // The log is borrowed, not owned. It must outlive the screen, because the destructor still
    // appends to it.
    LoggingScreen(const QString &name, QStringList *log)
        : m_name(name), m_log(log)
    {
        // The title doubles as the name so that a test can check which screen the navigation bar
        // is showing.
        setTitle(name);
    }
    // Logging the destruction lets a test tell a screen that has merely disappeared from one that
    // has been released, and shows when the release happens.
    ~LoggingScreen() override { m_log->append(m_name + ":dealloc"); }
    void viewDidLoad() override { m_log->append(m_name + ":load"); }
    void viewWillAppear(bool) override { m_log->append(m_name + ":willAppear"); }
    void viewDidAppear(bool) override { m_log->append(m_name + ":didAppear"); }
    void viewWillDisappear(bool) override { m_log->append(m_name + ":willDisappear"); }
    void viewDidDisappear(bool) override { m_log->append(m_name + ":didDisappear"); }

private:
    QString m_name;
    // Shared by the screens of a test, so the order of entries shows how the calls of two screens
    // interleave.
    QStringList *m_log;
};

using VelmorTest::flushDeletes;
using VelmorTest::take;
using VelmorTest::commitInputMethod;
using VelmorTest::sendWheel;
using VelmorTest::touchpadSwipe;
using VelmorTest::wheelNotches;

// Sends one left-button event straight to the widget, without going through the window system's
// hit testing. The handler has finished when this returns.
void sendMouse(QWidget *w, QEvent::Type type, const QPointF &pos)
{
    // The held buttons describe the state after the event, so a release reports none held although
    // the left button is still named as the one that caused it.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The position is given in the widget's coordinates. The global one is derived from it so that
    // handlers reading either see the same movement.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A finger drag in steps of `step` from `from` by `delta`, released at the end unless told not to.
void drag(QWidget *w, QPointF from, QPointF delta, bool release = true)
{
    // The press fixes the point from which the following moves are measured, so it has to come
    // before them.
    sendMouse(w, QEvent::MouseButtonPress, from);
    const int steps = 10;
    // Dividing as qreal keeps the fractions: a delta of 160 gives moves at 16, 32 and so on up to
    // exactly 160 at the tenth step, which is where the release is sent too.
    for (int i = 1; i <= steps; ++i)
        sendMouse(w, QEvent::MouseMove, from + delta * (qreal(i) / steps));
    // With release false the gesture stays open, so the test can look at the state under the
    // finger. It then has to send the release itself.
    if (release)
        sendMouse(w, QEvent::MouseButtonRelease, from + delta);
}

// Keeps drag events and offsets in separate lists: the events are compared as a whole, while the
// offsets serve to look for a value that occurred at some point during the drag.
struct ScrollRecorder : ScrollViewDelegate
{
    QStringList events;
    QList<qreal> offsets;
    void scrollViewDidScroll(ScrollView *s) override { offsets.append(s->contentOffset().y()); }
    void scrollViewWillBeginDragging(ScrollView *) override { events.append("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView *s, bool decelerate) override
    {
        // Writes the offset at the moment of the call, before the view is checked at rest.
        // scrollOverscroll() builds its expected string with the same format, so numbers and
        // booleans come out alike on both sides.
        events.append(QStringLiteral("didEndDragging(%1,%2)").arg(s->contentOffset().y()).arg(decelerate));
    }
};

// Three sections of 30 rows; rows of section 1 are 60 high; rows of section 2 can be deleted.
class Rows : public QObject, public TableViewDataSource, public TableViewDelegate
{
public:
    // Counts cells that were constructed, not cells handed out. A reused cell leaves it alone,
    // which is what makes reuse measurable.
    int made = 0;
    QList<IndexPath> selected;
    QList<IndexPath> deselected;
    QList<IndexPath> deleted;
    // Rows per section, and by its length also the number of sections. It is the model that the
    // table's counts are checked against, so it has to change before the table is told of an
    // update.
    QList<int> counts{30, 30, 30};

    // Sizes the table before the reload, because the number of cells built depends on the visible
    // height: 300 points give the seven cells tableReuseAndSelection() expects.
    void install(TableView *table)
    {
        table->resize(320, 300);
        table->setDataSource(this);
        table->setDelegate(this);
        table->reloadData();
        table->show();
    }

    int numberOfSectionsInTableView(TableView *) override { return int(counts.size()); }
    // value() answers 0 for a section outside the list instead of failing.
    int tableViewNumberOfRowsInSection(TableView *, int section) override { return counts.value(section); }
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tv, const IndexPath &ip) override
    {
        // A cell from the pool still carries the text of its former row, so the text is set below
        // for new and reused cells alike.
        TableViewCell *cell = tv->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, "row");
            ++made;
        }
        cell->textLabel()->setText(QStringLiteral("%1-%2").arg(ip.section).arg(ip.row));
        return cell;
    }
    QString tableViewTitleForHeaderInSection(TableView *, int section) override
    {
        return QStringLiteral("S%1").arg(section);
    }
    // Leaves sections 0 and 1 without deletion, so tableSwipeToDelete() can test both the offer
    // and its refusal with one table.
    bool tableViewCanEditRowAtIndexPath(TableView *, const IndexPath &ip) override { return ip.section == 2; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView *tv, TableViewCell::EditingStyle,
                                                     const IndexPath &ip) override
    {
        deleted.append(ip);
        // The count goes down before the table is told, since the table compares the new count
        // with the update: 30 rows less one must be the 29 found here. A mismatch leads to a full
        // reload, as tableRowUpdates() shows.
        counts[ip.section] -= 1;
        tv->deleteRowsAtIndexPaths({ip});
    }
    QStringList sectionIndexTitlesForTableView(TableView *) override { return {"A", "B", "C"}; }
    qreal tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &ip) override
    {
        // automaticDimension leaves the height to the table, which the tests expect to be 44. The
        // 60 of section 1 makes position sums that assume equal rows fail.
        return ip.section == 1 ? 60 : TableView::automaticDimension;
    }
    void tableViewDidSelectRowAtIndexPath(TableView *, const IndexPath &ip) override { selected.append(ip); }
    void tableViewDidDeselectRowAtIndexPath(TableView *, const IndexPath &ip) override { deselected.append(ip); }
};

// Records what a scroll view reports about settling and drags.
struct SettleRecorder : ScrollViewDelegate
{
    // One entry for each report, so the size tells how often the view settled and the values tell
    // where.
    QList<QPointF> settled;
    void scrollViewDidEndDecelerating(ScrollView *s) override { settled.append(s->contentOffset()); }
};

// A list that loads more rows on a drag past its end and older ones on a fling to its top, as the
// screens do, with a pull-to-refresh header.
struct EndLoader : ScrollViewDelegate, EGORefreshTableHeaderDelegate
{
    // Has to be set before this object becomes a scroll delegate, because the callbacks below use
    // it without a check for null.
    EGORefreshTableHeaderView *header = nullptr;
    int more = 0;
    int older = 0;
    int refreshes = 0;
    void scrollViewDidScroll(ScrollView *s) override { header->egoRefreshScrollViewDidScroll(s); }
    void scrollViewDidEndDragging(ScrollView *s, bool) override
    {
        // The header hears of the end of the drag first, while the offset is still where the
        // finger left it.
        header->egoRefreshScrollViewDidEndDragging(s);
        // Counts a load when the drag ends beyond the content. The wheel test expects the list to
        // make this same call when a wheel arrives at the end.
        if (s->isScrolledPastContentEnd())
            ++more;
    }
    void scrollViewDidEndDecelerating(ScrollView *s) override
    {
        // The comparison is with the minimum offset rather than 0, so it would also hold for a
        // list whose top inset moves its resting place.
        if (s->contentOffset().y() <= s->minimumContentOffset().y())
            ++older;
    }
    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *) override { ++refreshes; }
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *) override { return false; }
};

// Refuses every edit that would make the text longer than `limit`, and logs what it is asked.
struct LimitedText : TextViewDelegate
{
    // Counted in QString units: a text of 5 passes, and one of 6 is refused.
    int limit = 5;
    QStringList asked;
    int changes = 0;
    bool textViewShouldChangeTextInRangeReplacementText(TextView *v, int location, int length, const QString &t) override
    {
        // Logged before the decision, so refused edits appear in the list as well.
        asked.append(QStringLiteral("%1,%2,%3").arg(location).arg(length).arg(t));
        QString after = v->text();
        // An example: the text has 2 characters and 5 are inserted at 2 with length 0, which makes
        // 7, more than the limit, so the answer is no.
        after.replace(location, length, t);
        return after.size() <= limit;
    }
    void textViewDidChange(TextView *) override { ++changes; }
};

// Serves alerts and action sheets with the same wording. For a sheet it records the click and the
// end but not the coming dismissal, so a sheet's list has two entries where an alert's has three.
struct AlertRecorder : AlertViewDelegate, ActionSheetDelegate
{
    QStringList events;
    void alertViewClickedButtonAtIndex(AlertView *, int i) override { events.append(QStringLiteral("clicked %1").arg(i)); }
    void alertViewWillDismissWithButtonIndex(AlertView *, int i) override { events.append(QStringLiteral("will %1").arg(i)); }
    void alertViewDidDismissWithButtonIndex(AlertView *, int i) override { events.append(QStringLiteral("did %1").arg(i)); }
    void actionSheetClickedButtonAtIndex(ActionSheet *, int i) override { events.append(QStringLiteral("clicked %1").arg(i)); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet *, int i) override { events.append(QStringLiteral("did %1").arg(i)); }
};

// One section of rows named by the values in `items`, each cell filled with its value's colour;
// the cells asked for are logged.
class ColouredRows : public TableViewDataSource
{
public:
    QList<QRgb> items;
    // Lets a test prove that an update asked for the named rows and for no others. It has to be
    // cleared before the update in question.
    QList<IndexPath> asked;

    // Separators are turned off so that pixels near a row's edge show the cells' own colour. No
    // delegate is set, so rows keep the default height of 44 and row n starts at n * 44.
    void install(TableView *table)
    {
        table->resize(320, 300);
        table->setSeparatorStyle(TableView::SeparatorStyle::None);
        table->setDataSource(this);
        table->reloadData();
        table->show();
    }
    int tableViewNumberOfRowsInSection(TableView *, int) override { return int(items.size()); }
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tv, const IndexPath &ip) override
    {
        asked.append(ip);
        TableViewCell *cell = tv->dequeueReusableCellWithIdentifier("c");
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Default, "c");
        // Set on reused cells too, which would otherwise show the colour of the row they served
        // before.
        cell->setBackgroundColor(QColor::fromRgb(items.at(ip.row)));
        return cell;
    }
};

// The colour the table draws at `point` (its own coordinates).
QRgb drawnAt(TableView *table, const QPoint &point)
{
    // grab() returns physical pixels, so the point is scaled by the device pixel ratio. On a
    // display with ratio 2, point (160, 50) is read at pixel (320, 100).
    return table->grab().toImage().pixel(point * table->devicePixelRatioF());
}

// Allows 8 steps of difference in each of the three channels, to absorb rounding in blending, and
// ignores alpha. For instance 0xf80408 still counts as near 0xff0000, the differences being 7, 4
// and 8.
bool near(QRgb colour, QRgb wanted)
{
    return qAbs(qRed(colour) - qRed(wanted)) <= 8 && qAbs(qGreen(colour) - qGreen(wanted)) <= 8
        && qAbs(qBlue(colour) - qBlue(wanted)) <= 8;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table for
// the slot of the same stem. The tests build their own widgets, but the key window, the clipboard,
// the keyboard and the wait indicator are shared by the process and must not be left in a state
// that disturbs the next test.
class TestToolkit : public QObject
{
    Q_OBJECT
private slots:
    // A screen is laid out at the size it is shown at: its view has that size in viewDidLoad, and
    // visibleHeight() answers the same; a view loaded outside any container takes the bars off.
    void viewsLoadAtTheirShownSize_data()
    {
        QTest::addColumn<bool>("inTabBar");
        QTest::addColumn<bool>("hidesBottomBar");
        QTest::addColumn<int>("height");
        // The bars at the top take 64 of the 568 points, which leaves 504 for a pushed screen.
        QTest::newRow("pushed") << false << false << 568 - 64;
        QTest::newRow("above a tab bar") << true << false << 568 - 64 - TabBarController::barHeight;
        // Without the tab bar the screen gets its height back, so the result is the 504 of the
        // first row again.
        QTest::newRow("hiding the tab bar") << true << true << 568 - 64;
    }
    void viewsLoadAtTheirShownSize()
    {
        QFETCH(bool, inTabBar);
        QFETCH(bool, hidesBottomBar);
        QFETCH(int, height);
        // Notes the sizes inside viewDidLoad(), the earliest moment a screen can build its layout.
        // Checking after the push alone would miss a view that is loaded at one size and resized
        // later.
        struct Sizing : ViewController
        {
            QSize atLoad;
            int visibleAtLoad = 0;
            void viewDidLoad() override
            {
                atLoad = view()->size();
                visibleAtLoad = visibleHeight();
            }
        };
        AppWindow window;
        window.resize(320, 568);
        // On the heap because its release depends on the row: see the delete at the end of this
        // part.
        auto *nav = new NavigationController(new ViewController);
        TabBarController tabs;
        if (inTabBar) {
            tabs.setViewControllers({nav});
            window.setRootViewController(&tabs);
        } else {
            window.setRootViewController(nav);
        }
        window.show();
        // Pushed after the window is shown, so the container already has its final size when the
        // view is loaded.
        auto *screen = new Sizing;
        // Must be set before the push, since the height is expected to be right as early as
        // viewDidLoad().
        screen->setHidesBottomBarWhenPushed(hidesBottomBar);
        nav->pushViewController(screen, false);
        QCOMPARE(screen->atLoad, QSize(320, height));
        QCOMPARE(screen->visibleAtLoad, height);
        QCOMPARE(screen->view()->size(), QSize(320, height));
        // The root is taken out before the controllers go, so the window is not left pointing at a
        // destroyed one.
        window.setRootViewController(nullptr);
        // A window does not delete its root controller, so without a tab bar the stack has to be
        // deleted here. With one, it belongs to `tabs`.
        if (!inTabBar)
            delete nav;

        // This screen is in no container. Its view gets the full 568, and visibleHeight()
        // subtracts the 64 of the bars, which gives the same 504 as a pushed screen.
        Sizing alone;
        QCOMPARE(alone.view()->height(), 568);
        QCOMPARE(alone.visibleHeight(), 568 - 64);
    }

    void lifecycleOnPushPopPresent()
    {
        QStringList log;
        AppWindow window;
        auto *a = new LoggingScreen("A", &log);
        auto *nav = new NavigationController(a);
        window.setRootViewController(nav);
        // Setting a root on a window that is not shown yet must not load its view.
        QCOMPARE(log, QStringList());
        window.makeKeyAndVisible();
        // take() empties the log as it returns it, so each comparison covers just the calls since
        // the previous one.
        QCOMPARE(take(log), (QStringList{"A:load", "A:willAppear", "A:didAppear"}));
        QCOMPARE(AppWindow::keyWindow(), &window);

        auto *b = new LoggingScreen("B", &log);
        nav->pushViewController(b, true);
        // The calls interleave: the new view is loaded first, then both screens hear that the
        // change is coming, then both hear that it is done. Although the push is animated, the
        // whole sequence is there when it returns.
        QCOMPARE(take(log), (QStringList{"B:load", "A:willDisappear", "B:willAppear", "A:didDisappear", "B:didAppear"}));
        QCOMPARE(b->navigationController(), nav);
        QCOMPARE(b->view()->size(), QSize(320, 568 - 64));
        QCOMPARE(nav->navigationBar()->titleText(), QStringLiteral("B"));
        QVERIFY(nav->navigationBar()->backButton());
        // Pushing a screen that is already in the stack does nothing, whether it is on top like B
        // or further down like A. The empty log and the unchanged count of 2 confirm it.
        nav->pushViewController(b, true); // already there
        nav->pushViewController(a, true);
        QCOMPARE(log, QStringList());
        QCOMPARE(nav->viewControllers().size(), 2);

        // Present a stack over the window, then dismiss it from inside.
        auto *c = new LoggingScreen("C", &log);
        auto *modal = new NavigationController(c);
        // B asks for the presentation, but the stack that contains it becomes the presenter, as
        // the two comparisons of the presenting and presented controllers show.
        b->presentViewController(modal, true);
        QCOMPARE(take(log), (QStringList{"C:load", "B:willDisappear", "C:willAppear", "B:didDisappear", "C:didAppear"}));
        QCOMPARE(c->presentingViewController(), nav);
        QCOMPARE(nav->presentedViewController(), modal);
        QCOMPARE(window.topViewController(), modal);
        bool completed = false;
        // The completion captures a local by reference and is checked on the next line, so it has
        // to run before the dismissal returns.
        c->dismissViewController(true, [&] { completed = true; });
        QVERIFY(completed);
        QCOMPARE(take(log), (QStringList{"C:willDisappear", "B:willAppear", "C:didDisappear", "B:didAppear"}));
        // Dismissing does not release the modal stack at once. Its deletion is deferred, so C's
        // entry appears only after this call.
        flushDeletes();
        QCOMPARE(take(log), QStringList{"C:dealloc"});
        QCOMPARE(window.topViewController(), nav);

        // Pop: B goes, and is released once control returns to the event loop.
        QCOMPARE(nav->popViewController(true), b);
        QCOMPARE(take(log), (QStringList{"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
        QVERIFY(!nav->navigationBar()->backButton());
        // Until here B is still alive although it has left the stack, so code further up the call
        // chain can go on using it.
        flushDeletes();
        QCOMPARE(take(log), QStringList{"B:dealloc"});
        QCOMPARE(nav->popViewController(true), nullptr); // root stays

        // Pop to root: only the visible screen disappears; screens between get no calls.
        auto *d = new LoggingScreen("D", &log);
        auto *e = new LoggingScreen("E", &log);
        nav->pushViewController(d, false);
        nav->pushViewController(e, false);
        take(log);
        // The result lists the popped screens, D and E, so a size of 2 also shows that A was kept.
        QCOMPARE(nav->popToRootViewController(false).size(), 2);
        QCOMPARE(take(log), (QStringList{"E:willDisappear", "A:willAppear", "E:didDisappear", "A:didAppear"}));
        flushDeletes();
        // Only the number of entries is compared, because the order in which the two are released
        // is not part of the contract.
        QCOMPARE(take(log).size(), 2); // D and E released

        // A popped screen pushed again before the event loop runs is kept.
        auto *f = new LoggingScreen("F", &log);
        nav->pushViewController(f, false);
        nav->popViewController(false);
        // The pop has scheduled F for deletion, and pushing it again has to cancel that. If it did
        // not, the flush below would destroy the screen on top of the stack.
        nav->pushViewController(f, false);
        take(log);
        flushDeletes();
        QCOMPARE(log, QStringList());
        QCOMPARE(nav->topViewController(), f);

        // Switching the root: the old stack disappears (and is not deleted), the new one appears.
        auto *g = new LoggingScreen("G", &log);
        auto *other = new NavigationController(g);
        window.setRootViewController(other);
        QCOMPARE(take(log), (QStringList{"G:load", "F:willDisappear", "G:willAppear", "F:didDisappear", "G:didAppear"}));
        // viewIfLoaded() looks at the view without creating one. A null parent means the old
        // stack's view has been taken out of the window.
        QVERIFY(nav->viewIfLoaded()->parentWidget() == nullptr);
        // The first stack goes back in before the other is deleted, so the window's root is a live
        // controller at that point.
        window.setRootViewController(nav);
        delete other;
        take(log);
        delete nav;
        // Deleting a stack releases its screens from the bottom up and logs no disappearance, just
        // the two deallocations.
        QCOMPARE(take(log), (QStringList{"A:dealloc", "F:dealloc"}));
    }

    void navigationBarItems()
    {
        AppWindow window;
        auto *root = new ViewController;
        root->setTitle("root");
        // Declared after the window and so destroyed before it, which is why the root is reset to
        // null at the end of the test.
        NavigationController nav(root);
        window.setRootViewController(&nav);
        window.show();
        auto *second = new ViewController;
        second->setTitle(QStringLiteral("消息"));
        nav.pushViewController(second, false);
        NavigationBar *bar = nav.navigationBar();
        QCOMPARE(bar->titleText(), QStringLiteral("消息"));
        QVERIFY(bar->backButton());
        // The screen's own left items replace the back button; a -10 space pulls the button left.
        int taps = 0;
        auto *button = new QToolButton;
        button->resize(44, 44);
        auto *item = new BarButtonItem(button);
        second->setLeftBarButtonItems({BarButtonItem::fixedSpace(-10), item});
        QVERIFY(!bar->backButton());
        QCOMPARE(bar->leftItemWidgets(), QList<QWidget *>{button});
        // The x of 6 is a margin of 16 less the 10 of the negative space. The y of 0 and height of
        // 44 show that the spacer shifts the button sideways and does nothing else.
        QCOMPARE(button->geometry(), QRect(6, 0, 44, 44));
        auto *right = new BarButtonItem(QStringLiteral("保存"));
        // The counter is captured by reference, which works because click() below runs the action
        // before it returns.
        right->setAction([&] { ++taps; });
        second->setRightBarButtonItem(right);
        // value(0) gives a null pointer when there is no right item, so the check below fails
        // cleanly instead of the test crashing.
        auto *rightButton = qobject_cast<QToolButton *>(bar->rightItemWidgets().value(0));
        QVERIFY(rightButton);
        QCOMPARE(rightButton->text(), QStringLiteral("保存"));
        rightButton->click();
        QCOMPARE(taps, 1);
        // Back button pops.
        second->setLeftBarButtonItems({});
        // Becomes null when the screen is destroyed, so the release can be checked without
        // touching a dead object.
        QPointer<ViewController> gone(second);
        qobject_cast<QToolButton *>(bar->backButton())->click();
        QCOMPARE(nav.topViewController(), root);
        flushDeletes();
        QVERIFY(gone.isNull());
        nav.setNavigationBarHidden(true, false);
        // With the bar hidden the view starts at 0 and takes the full 568, including the 64 points
        // the bars had.
        QCOMPARE(root->view()->geometry(), QRect(0, 0, 320, 568));
        window.setRootViewController(nullptr);
    }

    void scrollOverscroll_data()
    {
        QTest::addColumn<qreal>("start");
        QTest::addColumn<qreal>("finger");
        QTest::addColumn<qreal>("during");
        QTest::addColumn<qreal>("rest");
        // content 1000 high in a 400-high view: the offset rests within [0, 600].
        QTest::newRow("pull down from the top") << 0.0 << 100.0 << -50.0 << 0.0;
        // Moving the finger down lowers the offset, and the part beyond the range counts half: 40
        // - 100 is -60, shown as -30. In the row above, 0 - 100 becomes -50 in the same way.
        QTest::newRow("pull down from inside") << 40.0 << 100.0 << -30.0 << 0.0;
        // 300 + 100 stays inside the range, so the offset follows the finger one to one and does
        // not move on release.
        QTest::newRow("within range") << 300.0 << -100.0 << 400.0 << 400.0;
        // 600 + 60 is 60 beyond the end; half of that gives 630, and letting go brings back 600.
        QTest::newRow("push up past the end") << 600.0 << -60.0 << 630.0 << 600.0;
    }

    void scrollOverscroll()
    {
        QFETCH(qreal, start);
        QFETCH(qreal, finger);
        QFETCH(qreal, during);
        QFETCH(qreal, rest);
        ScrollView view;
        view.resize(320, 400);
        view.setContentSize(QSizeF(320, 1000));
        ScrollRecorder rec;
        view.setScrollDelegate(&rec);
        view.setContentOffset(QPointF(0, start));
        view.beginDragging();
        // Calls the drag interface directly rather than sending mouse events, so no movement is
        // lost before the drag is recognised and the offsets can be compared exactly.
        view.dragBy(QPointF(0, finger));
        QCOMPARE(view.contentOffset().y(), during);
        QVERIFY(view.isDragging());
        view.endDragging();
        // The delegate is told the offset before it settles. The second argument is expected to be
        // true just when there is a way back to go, so it is false in the row that stays within
        // range.
        QCOMPARE(rec.events, (QStringList{"willBeginDragging",
                                         QStringLiteral("didEndDragging(%1,%2)").arg(during).arg(during != rest)}));
        QCOMPARE(view.contentOffset().y(), rest);
    }

    void scrollByMouseAndInsets()
    {
        ScrollView view;
        view.resize(320, 400);
        view.setContentSize(QSizeF(320, 1000));
        auto *header = new QWidget;
        // Lies above the content, from -88 to 0, and so is out of sight until the offset turns
        // negative.
        view.addContentSubview(header, QRectF(0, -88, 320, 88));
        ScrollRecorder rec;
        view.setScrollDelegate(&rec);
        view.show();
        // A real drag: negative offsets while the finger is down, the header comes into view.
        drag(&view, QPointF(100, 50), QPointF(0, 160), false);
        QVERIFY(view.isDragging());
        // Half of 160 would be -80. The check asks for less than -65, which leaves room for
        // movement used up before the view takes it for a drag.
        QVERIFY2(view.contentOffset().y() < -65, qPrintable(QString::number(view.contentOffset().y())));
        QVERIFY(std::any_of(rec.offsets.cbegin(), rec.offsets.cend(), [](qreal y) { return y < 0; }));
        // QRect::bottom() is one less than the lower edge, hence the 1 added. That edge sits at
        // content position 0, so at an offset of -80 it appears 80 points down.
        QCOMPARE(header->geometry().bottom() + 1, int(-view.contentOffset().y()));
        // Ends the drag that was left open above, at the point it had reached: 50 + 160 is 210.
        sendMouse(&view, QEvent::MouseButtonRelease, QPointF(100, 210));
        QVERIFY(!view.isDragging());
        QCOMPARE(view.contentOffset().y(), 0.0);
        QCOMPARE(header->geometry(), QRect(0, -88, 320, 88));

        // setContentOffset takes any value; an inset change pulls a resting offset into range.
        view.setContentOffset(QPointF(0, -65));
        QCOMPARE(view.contentOffset().y(), -65.0);
        // A top inset of 60 makes -60 the lowest resting offset, so the -65 set before is pulled
        // up to it. Removing the inset moves the limit back to 0, and the offset follows.
        view.setContentInset({60, 0, 0, 0});
        QCOMPARE(view.contentOffset().y(), -60.0);
        view.setContentInset({});
        QCOMPARE(view.contentOffset().y(), 0.0);
        // While dragging, inset changes leave the offset alone.
        view.beginDragging();
        view.setContentOffset(QPointF(0, -20));
        // The same inset change that would correct a resting view. Here it also moves the lower
        // limit to -20, so ending the drag finds the offset in range and leaves it there instead
        // of returning it to 0.
        view.setContentInset({20, 0, 0, 0});
        QCOMPARE(view.contentOffset().y(), -20.0);
        view.endDragging();
        QCOMPARE(view.contentOffset().y(), -20.0);
    }

    // An animated offset change eases over 0.3 s on the clock and then tells the delegate; a plain
    // set, a drag or a wheel turn stops it where it is, untold.
    void animatedOffsetChange()
    {
        // Counts finished animations. The total must stay at 2 through the cancelled ones further
        // down, which are not reported.
        struct Ends : ScrollViewDelegate
        {
            int ends = 0;
            void scrollViewDidEndScrollingAnimation(ScrollView *) override { ++ends; }
        };
        // Created before the view so that its animations run on this clock from the start. Nothing
        // moves until advance() is called.
        FakeClock clock;
        ScrollView view;
        view.resize(320, 400);
        view.setContentSize(QSizeF(320 * 4, 2000));
        Ends rec;
        view.setScrollDelegate(&rec);
        view.show();

        view.setContentOffset(QPointF(0, 400), true);
        QCOMPARE(view.contentOffset(), QPointF(0, 0));
        QVERIFY(view.isScrollAnimating());
        // 96 of 300 ms is 0.32; squared and doubled that is 0.2048, and 0.2048 of 400 points is
        // 81.92.
        clock.advance(96); // ease in: 32% of the time, 2 * 0.32² of the way
        QCOMPARE(view.contentOffset().y(), 81.92);
        // Stops one millisecond short of the end, to show that the delegate is not told early. The
        // single millisecond below then completes the animation.
        clock.advance(ScrollView::scrollAnimationMsec - 97);
        QVERIFY(view.contentOffset().y() > 380 && view.contentOffset().y() < 400);
        QCOMPARE(rec.ends, 0);
        clock.advance(1);
        QCOMPARE(view.contentOffset(), QPointF(0, 400));
        QCOMPARE(rec.ends, 1);
        QVERIFY(!view.isScrollAnimating());

        // The least scroll that shows the rectangle, animated likewise.
        view.scrollRectToVisible(QRectF(0, 900, 320, 100), true);
        QCOMPARE(view.contentOffset(), QPointF(0, 400));
        clock.advance(ScrollView::scrollAnimationMsec);
        // The rectangle ends at 1000 and the view is 400 high, so 600 is the first offset that
        // shows its lower edge. Scrolling further would also show it, but would not be the least
        // movement.
        QCOMPARE(view.contentOffset(), QPointF(0, 600));
        QCOMPARE(rec.ends, 2);

        // Cancelled by a plain set, a drag and a wheel turn: the offset stays where they left it.
        view.setContentOffset(QPointF(0, 1000), true);
        clock.advance(96);
        view.setContentOffset(QPointF(0, 50));
        // Running the clock for a whole animation's length proves that the cancelled one does not
        // come back and overwrite the offset.
        clock.advance(ScrollView::scrollAnimationMsec);
        QCOMPARE(view.contentOffset(), QPointF(0, 50));

        view.setContentOffset(QPointF(0, 850), true);
        clock.advance(150);
        view.beginDragging();
        // Read after the drag has begun, when the animation is already stopped, so it is a fixed
        // starting point for the comparison below.
        const qreal dragged = view.contentOffset().y();
        QVERIFY(dragged > 50 && dragged < 850);
        // The finger moves 10 up, so the offset grows by 10.
        view.dragBy(QPointF(0, -10));
        view.endDragging();
        clock.advance(ScrollView::scrollAnimationMsec);
        QCOMPARE(view.contentOffset().y(), dragged + 10);

        view.scrollRectToVisible(QRectF(0, 0, 10, 10), true);
        clock.advance(150);
        const qreal wheeled = view.contentOffset().y();
        wheelNotches(&view, QPoint(0, 1));
        clock.advance(ScrollView::scrollAnimationMsec);
        // A notch is worth 40 points and is added to the place where the animation was cut short,
        // not to the target it was heading for.
        QCOMPARE(view.contentOffset().y(), wheeled + 40);
        QCOMPARE(rec.ends, 2);

        // A paging view still settles on a page after a drag cuts an animation short.
        view.setContentOffset(QPointF(0, 0));
        // With the content no higher than the view, movement is left to the horizontal direction,
        // as paging needs here.
        view.setContentSize(QSizeF(320 * 4, 400));
        view.setPagingEnabled(true);
        view.setContentOffset(QPointF(960, 0), true);
        // 0.2048 of 960 is about 197. The drag adds 30, which makes about 227, or 71 % of the
        // first page, so the view settles on 320 rather than on the animation's target.
        clock.advance(96);
        view.beginDragging();
        view.dragBy(QPointF(-30, 0));
        view.endDragging();
        clock.advance(ScrollView::scrollAnimationMsec);
        QCOMPARE(view.contentOffset(), QPointF(320, 0));
        QCOMPARE(rec.ends, 2);
    }

    void pagingSettlesOnPages()
    {
        ScrollView view;
        view.resize(320, 400);
        view.setContentSize(QSizeF(320 * 4, 400));
        view.setPagingEnabled(true);
        view.beginDragging();
        // 150 of 320 is less than half a page but more than a third. These calls follow each other
        // at once, so the drag counts as quick and a third is enough to move on.
        view.dragBy(QPointF(-150, 0));
        view.endDragging();
        QCOMPARE(view.contentOffset(), QPointF(320, 0));
        view.beginDragging();
        view.dragBy(QPointF(-80, 0)); // less than a third
        view.endDragging();
        QCOMPARE(view.contentOffset(), QPointF(320, 0));
        view.beginDragging();
        // However far the drag goes, the view rests on the last page, which starts at 3 * 320 =
        // 960.
        view.dragBy(QPointF(-2000, 0)); // past the last page
        view.endDragging();
        QCOMPARE(view.contentOffset(), QPointF(960, 0));

        // Let go slowly, a drag settles on the nearest page: 40 % goes back, 60 % moves on.
        FakeClock clock;
        // Spreads the movement over 800 ms and then waits another 200 before letting go, so no
        // speed is left at the release and the position alone decides the page.
        const auto slowDrag = [&](qreal dx) {
            view.beginDragging();
            for (int i = 0; i < 4; ++i) {
                clock.advance(200);
                view.dragBy(QPointF(dx / 4, 0));
            }
            clock.advance(200);
            view.endDragging();
        };
        slowDrag(0.4 * 320);
        // 128 back from 960 is 832. Page 960 is 128 away and page 640 is 192 away, so the drag
        // returns to where it began.
        QCOMPARE(view.contentOffset(), QPointF(960, 0));
        slowDrag(0.6 * 320);
        // 192 back from 960 is 768, and now 640 is the nearer page.
        QCOMPARE(view.contentOffset(), QPointF(640, 0));
        // A quick one (40 % in 80 ms) still moves on.
        view.beginDragging();
        clock.advance(40);
        view.dragBy(QPointF(64, 0));
        clock.advance(40);
        view.dragBy(QPointF(64, 0));
        view.endDragging();
        // The same 128 points that were not enough when slow: 640 - 128 is 512, nearer to 640, yet
        // the speed carries the pager on to 320.
        QCOMPARE(view.contentOffset(), QPointF(320, 0));
    }

    // Wheel and touchpad over a horizontal pager inside a vertical page: sideways input ends on a
    // page, reported as a finished deceleration; vertical input goes on to the page around it.
    void wheelOnAPager()
    {
        FakeClock clock;
        ScrollView page;
        page.resize(320, 400);
        page.setContentSize(QSizeF(320, 1000));
        auto *pager = new ScrollView;
        // The pager covers part of the vertical page, so input sent to it has to be sorted by
        // direction between the two.
        page.addContentSubview(pager, QRectF(0, 100, 320, 150));
        pager->setContentSize(QSizeF(320 * 4, 150));
        pager->setPagingEnabled(true);
        SettleRecorder rec;
        pager->setScrollDelegate(&rec);
        page.show();

        // A touchpad swipe rests where the fingers leave it until they lift, then on the page.
        sendWheel(pager, {}, {}, Qt::ScrollBegin);
        for (int i = 0; i < 4; ++i)
            sendWheel(pager, QPoint(-45, 0), QPoint(-45, 0), Qt::ScrollUpdate);
        // Four updates of 45 points add up to 180, and the pager stays between two pages because
        // the gesture has not ended. Being past the middle, it goes on to 320 once it has.
        QCOMPARE(pager->contentOffset(), QPointF(180, 0));
        QVERIFY(rec.settled.isEmpty());
        sendWheel(pager, {}, {}, Qt::ScrollEnd);
        QCOMPARE(pager->contentOffset(), QPointF(320, 0));
        QCOMPARE(rec.settled, QList<QPointF>{QPointF(320, 0)});
        // Less than a third of a page: back to the same page, reported all the same.
        touchpadSwipe(pager, QPoint(-80, 0));
        // touchpadSwipe() counts in the direction of the offset, unlike the raw deltas above. So
        // -80 takes the pager from 320 to 240, a quarter of a page, and it returns.
        QCOMPARE(pager->contentOffset(), QPointF(320, 0));
        QCOMPARE(rec.settled.size(), 2);
        // A mouse wheel has no end: the pause after its last notch ends it.
        wheelNotches(pager, QPoint(1, 0), 3);
        // Three notches of 40 from 320 make 440. That is 120 of 320 points, over a third, which is
        // why the pager moves on to 640 after the pause.
        QCOMPARE(pager->contentOffset(), QPointF(440, 0));
        // One millisecond before the pause is over nothing may have settled. The next one triggers
        // it.
        clock.advance(ScrollView::wheelPauseMsec - 1);
        QCOMPARE(rec.settled.size(), 2);
        clock.advance(1);
        QCOMPARE(pager->contentOffset(), QPointF(640, 0));
        QCOMPARE(rec.settled.size(), 3);

        // Vertical input over the pager scrolls the page; the pager stays and reports nothing.
        wheelNotches(pager, QPoint(0, 1), 2);
        touchpadSwipe(pager, QPoint(0, 60));
        // Two notches of 40 and a swipe of 60 add up to 140 on the surrounding page.
        QCOMPARE(page.contentOffset(), QPointF(0, 140));
        QCOMPARE(pager->contentOffset(), QPointF(640, 0));
        // Waits out the pause, since a wrongly started settling of the pager would be reported
        // only then.
        clock.advance(ScrollView::wheelPauseMsec);
        QCOMPARE(rec.settled.size(), 3);
        // Past the last page: settled there once.
        touchpadSwipe(pager, QPoint(900, 0), 6);
        QCOMPARE(pager->contentOffset(), QPointF(960, 0));
        QCOMPARE(rec.settled.size(), 4);
        QCOMPARE(rec.settled.last(), QPointF(960, 0));
        // Nothing to scroll: the event is left to others.
        pager->setScrollEnabled(false);
        // sendWheel() returns whether the event was accepted. A false here means a view around the
        // pager could still use it.
        QVERIFY(!sendWheel(pager, {}, QPoint(120, 0), Qt::NoScrollPhase));
    }

    // A wheel arriving at an end does what a drag past it does (load more, load older), once per
    // arrival; pull-to-refresh stays a drag.
    void wheelAtTheEndsLoads()
    {
        FakeClock clock;
        ScrollView list;
        list.resize(320, 300);
        list.setContentSize(QSizeF(320, 1000));
        EndLoader loader;
        loader.header = new EGORefreshTableHeaderView(QRectF(0, -300, 320, 300), &list);
        loader.header->setDelegate(&loader);
        // The header has to exist, and to be known to the loader, before the loader becomes the
        // list's delegate on the next line, because scroll reports are passed straight on to it.
        list.addContentSubview(loader.header, QRectF(0, -300, 320, 300));
        list.setScrollDelegate(&loader);
        list.show();

        int notches = 0;
        // The limit of 100 notches keeps the loop from running forever should the list stop short
        // of its end.
        while (!list.isScrolledToContentEnd() && notches < 100) {
            QCOMPARE(loader.more, 0);
            wheelNotches(&list, QPoint(0, 1));
            ++notches;
        }
        // The content is 1000 high and the view 300, so the end is at 700. 17 notches reach 680,
        // and the 18th is cut to the remaining 20 points.
        QCOMPARE(notches, 18); // 700 points at 40 a notch
        QCOMPARE(loader.more, 1);
        QCOMPARE(list.contentOffset().y(), 700.0);
        // Turning on at the end is not a new arrival, so neither these notches nor the pause after
        // them may load again.
        wheelNotches(&list, QPoint(0, 1), 3);
        clock.advance(ScrollView::wheelPauseMsec);
        QCOMPARE(loader.more, 1);
        // One notch back leaves the end, to 660, and the next arrives there again, which counts as
        // a second load.
        wheelNotches(&list, QPoint(0, -1));
        wheelNotches(&list, QPoint(0, 1));
        QCOMPARE(loader.more, 2);

        // A touchpad swipe up to the top loads older rows once; no refresh.
        touchpadSwipe(&list, QPoint(0, -1200), 12);
        // The swipe of 1200 is longer than the 700 points available. The rest is dropped at 0
        // instead of pulling past the top, and so the header has nothing to refresh for.
        QCOMPARE(list.contentOffset().y(), 0.0);
        QCOMPARE(loader.older, 1);
        QCOMPARE(loader.refreshes, 0);
        QCOMPARE(loader.more, 2);
        // The pull of a drag refreshes.
        list.beginDragging();
        // A drag of 200 down from the top is halved to an offset of -100. It is the overscroll a
        // wheel does not produce.
        list.dragBy(QPointF(0, 200));
        list.endDragging();
        QCOMPARE(loader.refreshes, 1);
    }

    // Every edit path asks the delegate with the replaced range and the former text: refused edits
    // leave the text as it was, let-through ones are reported as changes.
    void textViewAsksForEveryEdit()
    {
        // Declared before the host widget, so the delegate is still there when the view is
        // destroyed.
        LimitedText limit;
        QWidget host;
        host.resize(320, 200);
        auto *view = new TextView(&host);
        view->resize(320, 100);
        view->setDelegate(&limit);
        host.show();
        view->becomeFirstResponder();

        commitInputMethod(view, QStringLiteral("中文"));
        QCOMPARE(view->text(), QStringLiteral("中文"));
        commitInputMethod(view, QStringLiteral("输入法测试")); // 7 in all
        QCOMPARE(view->text(), QStringLiteral("中文"));
        // A refused edit has to put the cursor back too, not just the text. Otherwise the next
        // edit would be asked about with a wrong position.
        QCOMPARE(view->textCursor().position(), 2);
        QCOMPARE(limit.changes, 1);
        // Backspace is asked about as the removal of the character before the cursor: position 1,
        // length 1, empty replacement.
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(view->text(), QStringLiteral("中"));
        QTest::keyClicks(view, "ab");
        // Moving the cursor changes no text, so it leaves no entry in the list. Delete then
        // removes the character after it, at 0.
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(view->text(), QStringLiteral("ab"));
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        // Cutting the selected text is one edit of length 2, not two of length 1.
        QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(view->text(), QString());
        // Undo goes through the delegate as well and appears as an insertion of "ab" at 0.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(view->text(), QStringLiteral("ab"));
        // Replaces what the cut has just put on the clipboard. Pasted after "ab", these four
        // characters would make 6, one over the limit.
        QApplication::clipboard()->setText(QStringLiteral("1234"));
        // Puts the cursor at the end without a selection, so the paste is asked about as a plain
        // insertion at 2.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(view->text(), QStringLiteral("ab"));

        // A drop: refused when too long, let through otherwise.
        auto drop = [view](const QString &text) {
            QMimeData data;
            data.setText(text);
            // To the right of the short text, so the drop lands at its end: position 2 in both
            // requests.
            const QPoint at(300, 5);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // The events go to the viewport, the child that receives mouse and drag input in a Qt
            // scroll area.
            QCoreApplication::sendEvent(view->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &move);
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &dropped);
        };
        drop(QStringLiteral("xyzw"));
        QCOMPARE(view->text(), QStringLiteral("ab"));
        drop(QStringLiteral("c"));
        QCOMPARE(view->text(), QStringLiteral("abc"));

        QCOMPARE(limit.asked, (QStringList{"0,0,中文", "2,0,输入法测试", "1,1,", "1,0,a", "2,0,b", "0,1,", "0,2,",
                                           "0,0,ab", "2,0,1234", "2,0,xyzw", "2,0,c"}));
        // Eleven requests less the three refused ones, which are the long input-method text, the
        // paste and the first drop, leave 8 changes.
        QCOMPARE(limit.changes, 8);
        // Text set by code is not asked about, and is reported.
        view->setText(QStringLiteral("由代码设置的很长的文字"));
        // The new text is longer than the limit and still goes in: setting text by code bypasses
        // the question, so the count of requests stays at 11 while the changes rise to 9.
        QCOMPARE(limit.asked.size(), 11);
        QCOMPARE(limit.changes, 9);
    }

    void tableReuseAndSelection()
    {
        Rows rows;
        TableView table;
        rows.install(&table);
        QCOMPARE(table.numberOfSections(), 3);
        // Header 22 + 30 rows of 44, then header 22 and rows of 60.
        QCOMPARE(table.rectForRowAtIndexPath({0, 1}), QRectF(0, 66, 320, 44));
        // The first section takes 22 + 1320, and the second header another 22, which puts this row
        // at 1364.
        QCOMPARE(table.rectForRowAtIndexPath({1, 0}), QRectF(0, 22 + 30 * 44 + 22, 320, 60));
        // Three headers make 66, two sections of 44-point rows 2640 and the section of 60-point
        // rows 1800: 4506 in all.
        QCOMPARE(table.contentSize().height(), 3 * 22 + 30 * 44 * 2 + 30 * 60.0);
        const int firstScreen = int(table.visibleCells().size());
        // Row 6 starts at 22 + 6 * 44 = 286 and is partly visible; row 7 would start at 330, below
        // the edge at 300.
        QCOMPARE(firstScreen, 7); // rows 0..6 intersect 0..300
        QCOMPARE(rows.made, firstScreen);
        QCOMPARE(table.cellForRowAtIndexPath({0, 0})->textLabel()->text(), QStringLiteral("0-0"));

        // Scrolling through everything reuses cells: only about a screenful is ever made.
        for (qreal y = 0; y < table.contentSize().height(); y += 37)
            table.setContentOffset(QPointF(0, y));
        // Steps of 37 are shorter than a row, so rows leave and enter one after another and the
        // pool can serve the new ones. The two extra cells allow for moments when one more row is
        // partly visible.
        QVERIFY2(rows.made <= firstScreen + 2, qPrintable(QString::number(rows.made)));
        table.scrollToRowAtIndexPath({1, 5}, TableView::ScrollPosition::Top);
        QCOMPARE(table.contentOffset().y(), table.rectForRowAtIndexPath({1, 5}).top());
        QCOMPARE(table.indexPathsForVisibleRows().first(), IndexPath(1, 5));
        table.scrollToRowAtIndexPath({0, 3}, TableView::ScrollPosition::Bottom);
        QCOMPARE(table.contentOffset().y(), 0.0); // its bottom (198) fits the first screen
        {
            // Animated, the rows slide there over 0.3 s.
            FakeClock clock;
            table.scrollToRowAtIndexPath({1, 5}, TableView::ScrollPosition::Top, true);
            QCOMPARE(table.contentOffset().y(), 0.0);
            clock.advance(ScrollView::scrollAnimationMsec);
            // Section 1's first row is at 1364, and five rows of 60 further down is 1664.
            QCOMPARE(table.contentOffset().y(), 22 + 30 * 44 + 22 + 5 * 60.0);
        }

        // Taps select; another tap deselects the former row first. Programmatic changes report nothing.
        table.setContentOffset(QPointF(0, 0));
        // 22 + 44 + 10 is 76, inside row 1, which spans 66 to 110. The next tap at 120 falls in
        // row 2.
        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(100, 22 + 44 + 10));
        QCOMPARE(rows.selected, QList<IndexPath>{IndexPath(0, 1)});
        QVERIFY(table.cellForRowAtIndexPath({0, 1})->isSelected());
        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(100, 22 + 2 * 44 + 10));
        QCOMPARE(rows.deselected, QList<IndexPath>{IndexPath(0, 1)});
        QCOMPARE(rows.selected.last(), IndexPath(0, 2));
        QVERIFY(!table.cellForRowAtIndexPath({0, 1})->isSelected());
        // Deselecting by code clears the selection, but the delegate's list keeps its single entry
        // from the tap.
        table.deselectRowAtIndexPath({0, 2}, true);
        QVERIFY(!table.indexPathForSelectedRow());
        QCOMPARE(rows.deselected.size(), 1);
        table.selectRowAtIndexPath({0, 3}, false, TableView::ScrollPosition::None);
        // A reload drops the selection and reports nothing, so the count of selected rows is still
        // the two from the taps.
        table.reloadData();
        QVERIFY(!table.indexPathForSelectedRow());
        QCOMPARE(rows.selected.size(), 2);
        // Headers end at 22, so a point at 10 belongs to no row, and the answer is a default
        // IndexPath.
        QCOMPARE(table.indexPathForRowAtPoint(QPointF(5, 10)), IndexPath()); // a header

        // The section index jumps to the section's top.
        QCOMPARE(table.sectionIndexTitles(), (QStringList{"A", "B", "C"}));
        QVERIFY(table.sectionIndexView()->isVisible());
        table.selectSectionIndex(2);
        // Section 0 takes 1342 points and section 1 1822, so the jump goes to 3164, the top of the
        // header rather than of the first row.
        QCOMPARE(table.contentOffset().y(), table.rectForSection(2).top());
    }

    // Row updates change only the rows they name; with a fade the new row's cell shows through at
    // mid-time while the rows below it move down, and a deleted row fades out in place.
    void tableRowsFadeAndMove()
    {
        constexpr QRgb red = 0xffff0000, blue = 0xff0000ff, green = 0xff00ff00;
        FakeClock clock;
        ColouredRows rows;
        rows.items = {blue, blue, blue, blue};
        TableView table;
        rows.install(&table);
        // The cell pointers are kept to prove identity: after an update the old rows must still be
        // shown by the very same cells, at shifted positions.
        const QList<TableViewCell *> before = table.visibleCells();
        QCOMPARE(before.size(), 4);
        table.selectRowAtIndexPath({0, 2}, false, TableView::ScrollPosition::None);

        rows.asked.clear();
        // The data changes first and the table is told afterwards, since it asks for counts and
        // cells during the call.
        rows.items.insert(1, red);
        table.insertRowsAtIndexPaths({{0, 1}}, TableView::RowAnimation::Fade);
        QCOMPARE(rows.asked, QList<IndexPath>{IndexPath(0, 1)});
        QCOMPARE(table.cellForRowAtIndexPath({0, 0}), before.at(0));
        QCOMPARE(table.cellForRowAtIndexPath({0, 2}), before.at(1));
        QCOMPARE(table.cellForRowAtIndexPath({0, 4}), before.at(3));
        // The selection stays with its row, not with the number: inserting above it turns row 2
        // into row 3.
        QCOMPARE(table.indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath(0, 3)));
        TableViewCell *added = table.cellForRowAtIndexPath({0, 1});
        // The clock has not moved yet, so the picture is that of the old table: the new cell is
        // transparent and the former row 1 still stands at 44.
        QCOMPARE(Fenwold::Animation::widgetOpacity(added), 0.0);
        QCOMPARE(table.contentFrame(before.at(1)).top(), 44.0);
        QVERIFY(near(drawnAt(&table, {160, 50}), blue));

        clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(table.isAnimatingRows());
        QVERIFY(isHalfway(Fenwold::Animation::widgetOpacity(added), 0, 1));
        // The middle of the way from 44 to 88 is 66, so at this moment the strip from 44 to 66 is
        // no longer covered by the moving row. The pixel read below, at 55, lies in it.
        QVERIFY(isHalfway(table.contentFrame(before.at(1)).top(), 44, 88));
        // Half the red row over the white table, above the row that moves down.
        const QRgb mid = drawnAt(&table, {160, 55});
        // Red at half opacity over white gives about (255, 128, 128): full red, with green and
        // blue equal and in the middle.
        QVERIFY2(qRed(mid) > 245 && isHalfway(qGreen(mid), 0, 255) && qBlue(mid) == qGreen(mid), qPrintable(QString::number(mid, 16)));

        clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(!table.isAnimatingRows());
        QCOMPARE(Fenwold::Animation::widgetOpacity(added), 1.0);
        QCOMPARE(table.contentFrame(before.at(1)), QRectF(0, 88, 320, 44));
        QVERIFY(near(drawnAt(&table, {160, 55}), red));

        // Deleting: the row's cell fades where it stood and goes back to the pool; the rows below
        // move up over it.
        const int pooled = table.reusableCellCount("c");
        rows.items.removeAt(0);
        table.deleteRowsAtIndexPaths({{0, 0}}, TableView::RowAnimation::Fade);
        // The deleted cell leaves the table's list at once although it is still being drawn, so
        // code going through the visible cells does not meet a row that no longer exists.
        QVERIFY(!table.visibleCells().contains(before.at(0)));
        QCOMPARE(table.cellForRowAtIndexPath({0, 0}), added);
        clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(isHalfway(Fenwold::Animation::widgetOpacity(before.at(0)), 1, 0));
        QCOMPARE(table.contentFrame(before.at(0)).top(), 0.0);
        QVERIFY(isHalfway(table.contentFrame(added).top(), 44, 0));
        clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(!before.at(0)->isVisible());
        QCOMPARE(table.reusableCellCount("c"), pooled + 1);
        QCOMPARE(table.contentFrame(added).top(), 0.0);

        // Reloading cross-fades the row; no other row is asked for.
        rows.asked.clear();
        rows.items[1] = green;
        table.reloadRowsAtIndexPaths({{0, 1}}, TableView::RowAnimation::Fade);
        QCOMPARE(rows.asked, QList<IndexPath>{IndexPath(0, 1)});
        TableViewCell *reloaded = table.cellForRowAtIndexPath({0, 1});
        // The old and new contents are on screen together during the cross-fade, so the row needs
        // a second cell and cannot refill its own.
        QVERIFY(reloaded != before.at(1));
        QCOMPARE(table.cellForRowAtIndexPath({0, 0}), added);
        clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(isHalfway(Fenwold::Animation::widgetOpacity(reloaded), 0, 1));
        QVERIFY(isHalfway(Fenwold::Animation::widgetOpacity(before.at(1)), 1, 0));
        clock.advance(TableView::rowAnimationMsec / 2);
        // The point at 66 is the middle of row 1, which spans 44 to 88.
        QVERIFY(near(drawnAt(&table, {160, 66}), green));
        QVERIFY(!before.at(1)->isVisible());
    }

    // Slides, instant updates, batches and a data source whose counts do not add up.
    void tableRowUpdates()
    {
        constexpr QRgb blue = 0xff0000ff, red = 0xffff0000;
        FakeClock clock;
        ColouredRows rows;
        rows.items = {blue, blue, blue};
        TableView table;
        rows.install(&table);
        const QList<TableViewCell *> before = table.visibleCells();

        // Right: the new row comes in from the right edge.
        rows.items.append(red);
        table.insertRowsAtIndexPaths({{0, 3}}, TableView::RowAnimation::Right);
        TableViewCell *added = table.cellForRowAtIndexPath({0, 3});
        // Starts one table width to the right at its final height: 3 rows of 44 make 132.
        QCOMPARE(table.contentFrame(added), QRectF(320, 132, 320, 44));
        clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(isHalfway(table.contentFrame(added).left(), 320, 0));
        clock.advance(TableView::rowAnimationMsec / 2);
        QCOMPARE(table.contentFrame(added).left(), 0.0);
        // Left: a deleted row leaves to the left.
        rows.items.removeAt(3);
        table.deleteRowsAtIndexPaths({{0, 3}}, TableView::RowAnimation::Left);
        clock.advance(TableView::rowAnimationMsec / 2);
        // The same cell now leaves on the other side, and halfway it stands at -160.
        QVERIFY(isHalfway(table.contentFrame(added).left(), 0, -320));
        clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(!added->isVisible());

        // Without an animation an update is done at once, still only for the rows named.
        rows.items.prepend(red);
        // No animation is named, and the default is to make the change at once.
        table.insertRowsAtIndexPaths({{0, 0}});
        QVERIFY(!table.isAnimatingRows());
        QCOMPARE(table.cellForRowAtIndexPath({0, 1}), before.at(0));
        QCOMPARE(table.contentFrame(before.at(0)).top(), 44.0);

        // A batch is one update: deletions by old rows, insertions by new ones.
        rows.asked.clear();
        rows.items = {blue, red, blue, red, blue}; // was red, blue, blue, blue: row 0 gone, 1 and 3 new
        // The data source already has 5 rows here, but the table keeps its old count of 4, and
        // asks for no cells, until endUpdates().
        table.beginUpdates();
        table.deleteRowsAtIndexPaths({{0, 0}}, TableView::RowAnimation::Automatic);
        // 4 rows less one deleted plus two inserted match the 5 in the data. Old rows 1, 2 and 3
        // fill the gaps left between the insertions and become rows 0, 2 and 4.
        table.insertRowsAtIndexPaths({{0, 1}, {0, 3}}, TableView::RowAnimation::Automatic);
        QCOMPARE(table.numberOfRowsInSection(0), 4);
        QVERIFY(rows.asked.isEmpty());
        table.endUpdates();
        QCOMPARE(table.cellForRowAtIndexPath({0, 0}), before.at(0));
        QCOMPARE(table.cellForRowAtIndexPath({0, 2}), before.at(1));
        QCOMPARE(table.cellForRowAtIndexPath({0, 4}), before.at(2));
        QCOMPARE(rows.asked.size(), 2);
        // Opacity 0 before the clock moves shows that Automatic starts the new rows with a fade.
        QCOMPARE(Fenwold::Animation::widgetOpacity(table.cellForRowAtIndexPath({0, 3})), 0.0);
        // A new update ends the running one first.
        rows.items.append(blue);
        // Comes while the batch is still fading. The running animation is carried to its end
        // first, so the row inserted before is fully opaque and its neighbours are in place.
        table.insertRowsAtIndexPaths({{0, 5}});
        QVERIFY(!table.isAnimatingRows());
        QCOMPARE(Fenwold::Animation::widgetOpacity(table.cellForRowAtIndexPath({0, 3})), 1.0);
        QCOMPARE(table.contentFrame(before.at(1)), table.rectForRowAtIndexPath({0, 2}));

        // Counts that do not match the update reload the whole table.
        rows.items.append(red);
        rows.items.append(red);
        // Must be announced before the call that warns. It also makes the test fail if the warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("do not match the update"));
        // Announces one new row where the data has two: 6 + 1 is 7, but the data source answers 8.
        // The table trusts the data source and drops the requested fade.
        table.insertRowsAtIndexPaths({{0, 6}}, TableView::RowAnimation::Fade);
        QCOMPARE(table.numberOfRowsInSection(0), 8);
        QVERIFY(!table.isAnimatingRows());
        // Without a header row 6 starts at 264 and row 7 at 308, so 7 cells are visible in 300
        // points.
        QCOMPARE(table.visibleCells().size(), 7);
    }

    void tableSwipeToDelete()
    {
        Rows rows;
        TableView table;
        rows.install(&table);
        // Brings an editable row to the top edge, so the swipe at y 20 falls on row 0 of section
        // 2.
        table.scrollToRowAtIndexPath({2, 0}, TableView::ScrollPosition::Top);
        // A swipe to the left on an editable row shows its delete button.
        drag(&table, QPointF(250, 20), QPointF(-120, 0));
        QVERIFY(table.deleteConfirmationIndexPath());
        QCOMPARE(*table.deleteConfirmationIndexPath(), IndexPath(2, 0));
        QPushButton *del = table.deleteConfirmationButton();
        QVERIFY(del->isVisible());
        QCOMPARE(del->text(), QStringLiteral("删除"));
        // The click runs the whole chain before it returns: the table asks the data source to
        // commit, and Rows lowers its count and deletes the row, which leaves 29.
        del->click();
        QCOMPARE(rows.deleted, QList<IndexPath>{IndexPath(2, 0)});
        QCOMPARE(table.numberOfRowsInSection(2), 29);
        QVERIFY(!del->isVisible());
        // Rows that cannot be edited do not offer it; a tap while it shows only hides it.
        table.scrollToRowAtIndexPath({0, 0}, TableView::ScrollPosition::Top);
        drag(&table, QPointF(250, 40), QPointF(-120, 0));
        QVERIFY(!table.deleteConfirmationIndexPath());
        // Asking by code obeys the same rule as a swipe: a row that cannot be edited shows
        // nothing.
        table.showDeleteConfirmationForRowAtIndexPath({0, 1});
        QVERIFY(!table.deleteConfirmationIndexPath());
        table.scrollToRowAtIndexPath({2, 3}, TableView::ScrollPosition::Top);
        table.showDeleteConfirmationForRowAtIndexPath({2, 3});
        QVERIFY(table.deleteConfirmationIndexPath());
        // With row 3 at the top, y 100 lies in row 5, not in the row that offers deletion. The tap
        // is used up by hiding the button, so nothing is selected or deleted.
        QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(!table.deleteConfirmationIndexPath());
        QVERIFY(rows.selected.isEmpty());
        QCOMPARE(rows.deleted.size(), 1);
    }

    void alertIndices_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("byIndex");
        QTest::addColumn<int>("cancelIndex");
        // A cancel button takes index 0 and pushes the others up by one.
        QTest::newRow("cancel and two") << QStringLiteral("取消") << QStringList{"A", "B"} << QStringList{"取消", "A", "B"} << 0;
        QTest::newRow("cancel only") << QStringLiteral("确定") << QStringList{} << QStringList{"确定"} << 0;
        // Without a cancel title the others start at 0, and the cancel index is -1, which matches
        // no button.
        QTest::newRow("no cancel") << QString() << QStringList{"A", "B"} << QStringList{"A", "B"} << -1;
    }

    void alertIndices()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(QStringList, byIndex);
        QFETCH(int, cancelIndex);
        // The alert attaches itself to the key window, so one has to exist before show().
        AppWindow window;
        window.makeKeyAndVisible();
        AlertRecorder rec;
        // Held through a QPointer because the alert deletes itself after it is dismissed. The last
        // check relies on the pointer turning null.
        QPointer<AlertView> alert = new AlertView(QStringLiteral("提示"), QStringLiteral("内容"), &rec, cancel, others);
        QCOMPARE(alert->numberOfButtons(), byIndex.size());
        for (int i = 0; i < byIndex.size(); ++i)
            QCOMPARE(alert->buttonTitleAtIndex(i), byIndex.at(i));
        QCOMPARE(alert->cancelButtonIndex(), cancelIndex);
        alert->show();
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->parentWidget(), &window);
        // The alert is a child laid over the window rather than a modal dialog, so no nested event
        // loop runs and show() returns at once.
        QVERIFY(!QApplication::activeModalWidget());
        const int last = int(byIndex.size()) - 1;
        QCOMPARE(alert->buttonAt(last)->text(), byIndex.last());
        QTest::mouseClick(alert->buttonAt(last), Qt::LeftButton);
        // The three calls arrive in this order during the click itself, with the index of the
        // button pressed.
        QCOMPARE(rec.events, (QStringList{QStringLiteral("clicked %1").arg(last), QStringLiteral("will %1").arg(last),
                                         QStringLiteral("did %1").arg(last)}));
        flushDeletes();
        QVERIFY(alert.isNull());
    }

    void actionSheetIndices()
    {
        AppWindow window;
        window.makeKeyAndVisible();
        AlertRecorder rec;
        // The cancel title is passed first and the destructive one second, yet the destructive
        // button gets index 0, the others follow from 1 and cancel comes last, at 3.
        auto *sheet = new ActionSheet(QStringLiteral("选择"), &rec, "D", "A", {"B", "C"});
        QCOMPARE(sheet->numberOfButtons(), 4);
        QCOMPARE(sheet->destructiveButtonIndex(), 0);
        QCOMPARE(sheet->cancelButtonIndex(), 3);
        QCOMPARE(sheet->firstOtherButtonIndex(), 1);
        const QStringList titles{"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(sheet->buttonTitleAtIndex(i), titles.at(i));
        sheet->showInView(&window);
        // The spy has to be in place before the click, since the dismissal is signalled while the
        // click is being handled.
        QSignalSpy done(sheet, &ActionSheet::didDismissWithButtonIndex);
        sheet->buttonAt(2)->click();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toInt(), 2);
        QCOMPARE(rec.events, (QStringList{"clicked 2", "did 2"}));

        // Without cancel and destructive the others count from 0; a touch outside a sheet with a
        // cancel button presses cancel.
        auto *plain = new ActionSheet(QString(), nullptr, QString(), QString(), {"X", "Y"});
        QCOMPARE(plain->cancelButtonIndex(), -1);
        QCOMPARE(plain->destructiveButtonIndex(), -1);
        QCOMPARE(plain->buttonTitleAtIndex(0), QStringLiteral("X"));
        // This sheet was not shown, so no dismissal will release it, and the test deletes it
        // itself.
        delete plain;
        auto *withCancel = new ActionSheet(QString(), &rec, QStringLiteral("取消"), QString(), {"X"});
        withCancel->showInView(&window);
        QSignalSpy cancelled(withCancel, &ActionSheet::clickedButtonAtIndex);
        // The sheet widget covers the window, so a point near the top hits the widget but lies
        // outside its panel of buttons. With one other button at 0, cancel is button 1.
        QTest::mouseClick(withCancel, Qt::LeftButton, {}, QPoint(160, 20));
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(cancelled.first().first().toInt(), 1);
    }

    // The wait indicator's count shows as a spinner drawn in the status-bar area, above the
    // screens, until the last activity stops.
    void networkActivitySpinner()
    {
        FakeClock clock;
        QStringList log;
        AppWindow window;
        auto *root = new NavigationController(new LoggingScreen("A", &log));
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = AppWindow::networkActivityFrame;
        QVERIFY(QRect(0, 0, window.width(), 20).contains(area));
        // The reference picture of the bare status area. Later grabs have to differ from it while
        // the spinner shows and match it exactly once it is gone.
        const QImage idle = window.grab(area).toImage();

        // One object shared by the whole process, so the two starts must be balanced by two stops
        // or the spinner would carry over into later tests.
        KZWaitIndicator *indicator = KZWaitIndicator::sharedKZWaitIndicator();
        indicator->startActivity();
        indicator->startActivity();
        // The indicator reaches the window through the event loop, so the check is repeated until
        // it holds instead of being made once.
        QTRY_VERIFY(window.networkActivityIndicator()->isVisible());
        QVERIFY(window.networkActivityIndicator()->isAnimating());
        QCOMPARE(window.networkActivityIndicator()->geometry(), area);
        QVERIFY(window.grab(area).toImage() != idle);
        // A screen presented later does not cover it.
        auto *modal = new NavigationController(new LoggingScreen("B", &log));
        root->presentViewController(modal, false);
        QVERIFY(window.grab(area).toImage() != idle);

        indicator->stopActivity();
        // Gives a wrongly sent hide the chance to arrive before the check. One activity of two is
        // still running, so the spinner has to stay.
        QCoreApplication::processEvents();
        QVERIFY(window.networkActivityIndicator()->isVisible());
        indicator->stopActivity();
        QTRY_VERIFY(!window.networkActivityIndicator()->isVisible());
        modal->dismissViewController(false);
        flushDeletes();
        QCOMPARE(window.grab(area).toImage(), idle);
        window.setRootViewController(nullptr);
        // The window does not own its root, so the stack is deleted by hand after it has been
        // taken out.
        delete root;
    }

    void toastTiming()
    {
        FakeClock clock;
        AppWindow window;
        window.makeKeyAndVisible();
        QPointer<Toast> toast = Toast::showText(QStringLiteral("网络不给力，请稍后再试。"));
        QCOMPARE(toast->parentWidget(), &window);
        QCOMPARE(toast->geometry().center(), window.rect().center());
        QCOMPARE(Toast::visibleToasts(&window).size(), 1);
        // The toast lasts 2000 ms: at 1999 it is still visible, and the next millisecond takes it
        // away.
        clock.advance(1999);
        QVERIFY(toast && toast->isVisible());
        clock.advance(1);
        // Accepts a toast that is hidden or already deleted, because its release is deferred and
        // its exact moment is not what is tested here.
        QVERIFY(!toast || !toast->isVisible());
        QVERIFY(Toast::visibleToasts(&window).isEmpty());
        flushDeletes();
        QVERIFY(toast.isNull());
    }

    // A tap or the Tab key asks the delegate before editing begins, as becomeFirstResponder()
    // does (once): a refusal keeps the focus away and tells the delegate of no begin or end.
    void tapAsksTheDelegate()
    {
        // Counts questions separately from begun and ended edits, so a refusal can be told from a
        // focus change that was allowed and then undone.
        struct Gate : TextFieldDelegate
        {
            bool allow = false;
            int asked = 0;
            int began = 0;
            int ended = 0;
            bool textFieldShouldBeginEditing(TextField *) override
            {
                ++asked;
                return allow;
            }
            void textFieldDidBeginEditing(TextField *) override { ++began; }
            void textFieldDidEndEditing(TextField *) override { ++ended; }
        } gate;
        QWidget host;
        host.resize(320, 100);
        // Created before the field under test: Qt's tab order follows creation, so Tab leads from
        // here to that field.
        auto *other = new TextField(&host);
        other->setGeometry(0, 0, 320, 30);
        auto *field = new TextField(&host);
        field->setGeometry(0, 50, 320, 30);
        field->setDelegate(&gate);
        host.show();
        host.activateWindow();
        // Focus is given only in an active window. Without the wait, a missing focus could come
        // from the window instead of the delegate's refusal.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        const auto tap = [field] { QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(100, 15)); };

        tap();
        QCOMPARE(gate.asked, 1);
        QVERIFY(!field->hasFocus());
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Tab);
        // The Tab key puts the question exactly once more, and the focus does not arrive either.
        QCOMPARE(gate.asked, 2);
        QVERIFY(!field->hasFocus());
        QCOMPARE(gate.began, 0);
        QCOMPARE(gate.ended, 0);

        gate.allow = true;
        tap();
        QCOMPARE(gate.asked, 3);
        QVERIFY(field->hasFocus());
        QCOMPARE(gate.began, 1);
        field->resignFirstResponder();
        QCOMPARE(gate.ended, 1);
        QVERIFY(field->becomeFirstResponder());
        // One question for each attempt: two refused, one allowed tap and this call make 4. A
        // second question raised by the focus change itself would show up here.
        QCOMPARE(gate.asked, 4);
        QCOMPARE(gate.began, 2);
    }

    void textInputDelegates()
    {
        struct Digits : TextFieldDelegate, TextViewDelegate
        {
            int returns = 0;
            QStringList asked;
            bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *, int, int, const QString &s) override
            {
                // An empty replacement, which is how a deletion looks, skips the loop and is
                // allowed.
                for (QChar c : s) {
                    if (!c.isDigit())
                        return false;
                }
                return true;
            }
            bool textFieldShouldReturn(TextField *f) override
            {
                ++returns;
                // Gives up the focus from inside the callback, so the field has to cope with
                // editing ending while it still handles the Return key.
                f->resignFirstResponder();
                return true;
            }
            bool textViewShouldChangeTextInRangeReplacementText(TextView *v, int, int, const QString &t) override
            {
                asked.append(t);
                // Uses the line break as a signal to finish: it is refused, so it does not enter
                // the text, and the view gives up the focus.
                if (t == "\n") {
                    v->resignFirstResponder();
                    return false;
                }
                return true;
            }
        } d;
        QWidget host;
        host.resize(320, 200);
        auto *field = new TextField(&host);
        field->setPlaceholder(QStringLiteral("请输入手机号"));
        field->setDelegate(&d);
        auto *view = new TextView(&host);
        view->move(0, 50);
        view->setPlaceholder(QStringLiteral("说点什么"));
        view->setDelegate(&d);
        host.show();
        QCOMPARE(field->placeholderText(), QStringLiteral("请输入手机号"));
        QCOMPARE(view->placeholderText(), QStringLiteral("说点什么"));
        field->becomeFirstResponder();
        // Every key is asked about on its own, so the digits get through and the letters between
        // them are dropped.
        QTest::keyClicks(field, "1a2b3");
        QCOMPARE(field->text(), QStringLiteral("123"));
        QTest::keyClicks(field, "xy4"); // refused twice in a row: neither comes back
        QCOMPARE(field->text(), QStringLiteral("1234"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(d.returns, 1);
        QVERIFY(!field->hasFocus());
        view->becomeFirstResponder();
        QTest::keyClicks(view, "ok");
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->text(), QStringLiteral("ok"));
        // The line break is the third request, while the text is still "ok".
        QCOMPARE(d.asked, (QStringList{"o", "k", "\n"}));
    }

    // Showing and activating the window brings up no field (and so no keyboard); a tap does, the
    // focus keys move on, and a pushed screen takes the focus away from the field it covers.
    void windowFocusWaitsForATap()
    {
        // The two fields exist from the moment the view is loaded and are null before. For the
        // pushed form the push loads the view, so its pointers can be used right after it.
        struct Form : ViewController
        {
            TextField *first = nullptr;
            TextField *second = nullptr;
            void viewDidLoad() override
            {
                first = new TextField(view());
                first->setGeometry(10, 10, 200, 30);
                second = new TextField(view());
                second->setGeometry(10, 50, 200, 30);
            }
        };
        AppWindow window;
        auto *form = new Form;
        auto *nav = new NavigationController(form);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        QApplication::setActiveWindow(&window);
        // The absence of focus means something only in an active window, so the checks below wait
        // for that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!form->first->hasFocus());
        QVERIFY(!form->second->hasFocus());
        QVERIFY(!Keyboard::instance().isVisible());

        QTest::mouseClick(form->first, Qt::LeftButton);
        QTRY_VERIFY(form->first->hasFocus());
        QVERIFY(Keyboard::instance().isVisible());
        QTest::keyClick(form->first, Qt::Key_Tab);
        QTRY_VERIFY(form->second->hasFocus());

        auto *next = new Form;
        // The second field of the covered form still has the focus at this point. The push has to
        // take it away without handing it to a field of the new form, or the keyboard would stay
        // up.
        nav->pushViewController(next, false);
        QVERIFY(!next->first->hasFocus());
        QVERIFY(!next->second->hasFocus());
        QVERIFY(!Keyboard::instance().isVisible());
        window.setRootViewController(nullptr);
        delete nav;
    }

    // A clipping label draws a too wide text from its left edge and cuts it, without "…"; a text
    // that fits keeps its alignment.
    void labelClipsAtTheEnd()
    {
        const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        Label wide(text);
        // Wide enough for the whole text, so its picture can serve as the reference the clipped
        // one is cut from.
        wide.resize(600, 15);
        Label clipped(text);
        clipped.resize(60, 15);
        Label elided(text);
        elided.resize(60, 15);
        for (Label *l : {&wide, &clipped, &elided}) {
            l->setTextAlignment(Qt::AlignCenter);
            l->setBackgroundColor(Qt::white);
        }
        // Back to the left, after the loop has centred the three labels. The clipped label stays
        // centred, which shows that the alignment is ignored while the text is too wide.
        wide.setTextAlignment(Qt::AlignLeft);
        clipped.setClipsAtEnd(true);
        QCOMPARE(clipped.grab().toImage(), wide.grab().toImage().copy(0, 0, 60, 15));
        // The two labels have the same size and text, so the difference lies in how the end is
        // treated.
        QVERIFY(elided.grab().toImage() != clipped.grab().toImage());
        QVERIFY(!clipped.showsWholeText());
        clipped.setText(QStringLiteral("AB"));
        elided.setText(QStringLiteral("AB"));
        // With a short text both labels centre it in the same way, so the clipping option leaves
        // no trace.
        QCOMPARE(clipped.grab().toImage(), elided.grab().toImage());
        QVERIFY(clipped.showsWholeText());
    }

    // A placeholder font changes how the placeholder alone is drawn; typed text keeps the field's font.
    void placeholderFont()
    {
        // Measures how high the dark pixels reach, from the first row containing one to the last.
        // With the first at 12 and the last at 20 the answer is 9, and with none it is 0.
        const auto inkHeight = [](TextField *field) {
            const QImage image = field->grab().toImage();
            int top = -1;
            int bottom = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 200) {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
            return top < 0 ? 0 : bottom - top + 1;
        };
        // A white background lies above the grey limit of 200, so just the letters count as ink.
        QPixmap white(1, 1);
        white.fill(Qt::white);
        TextField field;
        field.resize(240, 50);
        field.setBackground(white);
        QFont small;
        small.setPixelSize(10);
        field.setFont(small);
        // Capitals without descenders, used for the placeholder and the typed text alike, so a
        // difference in height comes from the font and not from the letters.
        field.setPlaceholder(QStringLiteral("MWMW"));
        const int plain = inkHeight(&field);
        QVERIFY(plain > 0);
        QFont big;
        big.setPixelSize(28);
        big.setBold(true);
        field.setPlaceholderFont(big);
        QCOMPARE(field.placeholderFont(), big);
        // The margins are loose because the exact glyph height depends on the installed font:
        // clearly higher at 28 pixels here, and close to the first measurement once text is typed.
        QVERIFY(inkHeight(&field) > plain + 8);
        field.setText(QStringLiteral("MWMW"));
        QVERIFY(inkHeight(&field) < plain + 4);
    }

    void controlsReportOnlyUserChanges()
    {
        SegmentedControl seg({QStringLiteral("日"), QStringLiteral("周"), QStringLiteral("月")});
        seg.resize(180, 29);
        seg.show();
        QSignalSpy segChanged(&seg, &SegmentedControl::valueChanged);
        // Set by code, so no signal is expected. The click that follows must produce the first
        // one.
        seg.setSelectedSegmentIndex(1);
        QCOMPARE(segChanged.size(), 0);
        // Three segments share 180 points, so each is 60 wide and x 150 falls in the third.
        QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(150, 10));
        QCOMPARE(seg.selectedSegmentIndex(), 2);
        QCOMPARE(segChanged.size(), 1);
        seg.setEnabledForSegmentAtIndex(false, 0);
        // x 10 is in the first segment, now disabled, so the selection stays on the third.
        QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(seg.selectedSegmentIndex(), 2);

        Switch sw;
        sw.show();
        QSignalSpy swChanged(&sw, &Switch::valueChanged);
        // The switch is turned on silently, even when animated. The click then turns it off and
        // sends the one signal.
        sw.setOn(true, true);
        QCOMPARE(swChanged.size(), 0);
        QTest::mouseClick(&sw, Qt::LeftButton);
        QVERIFY(!sw.isOn());
        QCOMPARE(swChanged.size(), 1);

        PageControl pc;
        pc.resize(200, 37);
        pc.setNumberOfPages(3);
        pc.show();
        // Three dots of 7 and two gaps of 9 between them make 39.
        QCOMPARE(PageControl::sizeForNumberOfPages(3).width(), 3 * 7 + 2 * 9);
        QSignalSpy pageChanged(&pc, &PageControl::valueChanged);
        // A click right of the dots moves one page forward, from 0 to 1, not to the page nearest
        // the click.
        QTest::mouseClick(&pc, Qt::LeftButton, {}, QPoint(190, 18));
        QCOMPARE(pc.currentPage(), 1);
        // Out of range, so it is limited to the last page, 2. The count below stays at 1 because
        // the change came from code.
        pc.setCurrentPage(7);
        QCOMPARE(pc.currentPage(), 2);
        QCOMPARE(pageChanged.size(), 1);
    }

    void buttonLayout()
    {
        Button b;
        b.resize(100, 44);
        QPixmap img(20, 20);
        img.fill(Qt::red);
        b.setImage(img);
        b.setTitle(QStringLiteral("返回"));
        // Measured rather than assumed, since it depends on the font. With a width of 30 the pair
        // would be 50 wide, the image would start at 25 and the title at 45.
        const qreal tw = b.titleSize().width();
        QVERIFY(tw > 0);
        // Image and title centred as a pair.
        QCOMPARE(b.imageRect().left(), (100 - 20 - tw) / 2);
        QCOMPARE(b.titleRect().left(), b.imageRect().right());
        // A title inset of left -8, right 8 moves a centred title 8 points left.
        const qreal before = b.titleRect().left();
        // The values are top, left, bottom and right. The left edge moves out by 8 and the right
        // edge in by 8, so the width is unchanged and the title shifts as a whole.
        b.setTitleEdgeInsets({0, -8, 0, 8});
        QCOMPARE(b.titleRect().left(), before - 8);
        // A title for the selected state has no effect until the button is selected, so the normal
        // one is still current on the next line.
        b.setTitle(QStringLiteral("选中"), Button::Selected);
        QCOMPARE(b.currentTitle(), QStringLiteral("返回"));
        b.setSelected(true);
        QCOMPARE(b.currentTitle(), QStringLiteral("选中"));
        QCOMPARE(b.currentTitleColor(), QColor(Qt::white)); // falls back to normal
    }

    // A custom button draws its picture faint while disabled; a picture fitted to the button fills
    // it keeping its aspect.
    void buttonPictureStates()
    {
        Button b;
        b.resize(40, 40);
        QPixmap wide(80, 40);
        wide.fill(Qt::red);
        b.setImage(wide);
        // Takes a new picture at each call, so it shows the button's present state. The point is
        // scaled to the physical pixels of the picture.
        const auto at = [&b](QPoint p) {
            const QImage shot = b.grab().toImage();
            return shot.pixelColor(p * shot.devicePixelRatio());
        };
        const auto isRed = [](const QColor &c) { return c.red() > 240 && c.green() < 15 && c.blue() < 15; };
        QVERIFY(isRed(at(QPoint(20, 5)))); // clamped to the button
        b.setEnabled(false);
        const QColor faint = at(QPoint(20, 5));
        // Accepts two forms of faintness: a translucent pixel, or red already mixed with a light
        // background, where half red over white has green near 128.
        QVERIFY2(faint.alpha() < 150 || faint.green() > 100, qPrintable(faint.name(QColor::HexArgb)));
        b.setEnabled(true);

        // At its own size the picture covers 16 to 24 across and 18 to 22 down in the middle of
        // the button, so the corner point (2, 2) is empty.
        QPixmap small(8, 4);
        small.fill(Qt::red);
        b.setImage(small);
        QVERIFY(!isRed(at(QPoint(2, 2)))); // drawn at its own size in the middle
        // Filling takes the larger scale: 40 / 4 is 10, which makes the picture 80 by 40, and the
        // overhang at the sides is cut.
        ButtonLook::setImageFit(&b, ButtonLook::ImageFit::AspectFill);
        QVERIFY(isRed(at(QPoint(2, 2))));
        QVERIFY(isRed(at(QPoint(37, 37))));
        // Fitting takes the smaller scale: 40 / 8 is 5, which makes 40 by 20. It covers 10 to 30
        // down, so y 5 lies above it and y 20 inside.
        ButtonLook::setImageFit(&b, ButtonLook::ImageFit::AspectFit);
        QVERIFY(!isRed(at(QPoint(20, 5)))); // the band above an 8:4 picture
        QVERIFY(isRed(at(QPoint(20, 20))));
    }

    // A child screen appears with its parent only while its view is shown in the parent's view; it
    // reports page views only when made to, unlike a screen of a stack.
    void childScreensAppearWhenShown()
    {
        QStringList log;
        auto *parent = new LoggingScreen("P", &log);
        auto *shown = new LoggingScreen("S", &log);
        auto *hidden = new LoggingScreen("H", &log);
        parent->addChildViewController(shown);
        parent->addChildViewController(hidden);
        // Adding a child controller does not place its view. The view has to be put into the
        // parent's by hand, and that is what decides whether the child appears.
        shown->view()->setParent(parent->view());
        hidden->view()->setParent(parent->view());
        // Hidden explicitly, because Qt shows the other children along with their parent but
        // leaves such a one hidden.
        hidden->view()->hide();
        QVERIFY(PageViews::reports(parent));
        QVERIFY(!PageViews::reports(shown));
        // A child is silent by default, so its page views have to be switched on, whereas the
        // parent reports without being told to.
        PageViews::setReports(shown, true);
        QVERIFY(PageViews::reports(shown));

        NavigationController stack(parent);
        QVERIFY(PageViews::reports(parent));
        AppWindow window;
        window.setRootViewController(&stack);
        window.makeKeyAndVisible();
        // Looks for single entries instead of comparing the whole log, as the order between parent
        // and child is not what is tested.
        QVERIFY(log.contains("S:didAppear"));
        QVERIFY(!log.contains("H:willAppear"));
        QVERIFY(shown->isVisible() && !hidden->isVisible());
        log.clear();
        window.setRootViewController(nullptr);
        QVERIFY(log.contains("S:didDisappear"));
        // A screen that did not appear must not be told that it disappears, which keeps the calls
        // paired.
        QVERIFY(!log.contains("H:willDisappear"));
    }

    void fakeWebViewAsksDelegate()
    {
        struct NoTel : WebViewDelegate
        {
            QStringList events;
            bool webViewShouldStartLoadWithRequestNavigationType(WebView *, const QUrl &url, NavigationType) override
            {
                // Logged before the answer, so the refused address is in the list although no
                // start follows it.
                events.append("ask " + url.toString());
                return url.scheme() != "tel";
            }
            void webViewDidStartLoad(WebView *) override { events.append("start"); }
            void webViewDidFinishLoad(WebView *) override { events.append("finish"); }
        } d;
        FakeWebView web;
        web.setDelegate(&d);
        web.loadRequest(QUrl("http://127.0.0.1/a"));
        // The fake does not load anything by itself. The test decides when a page is finished,
        // which is when the "finish" entry is written.
        web.finishLoad("A");
        QVERIFY(!web.simulateNavigation(QUrl("tel:10086")));
        QVERIFY(web.simulateNavigation(QUrl("http://127.0.0.1/b")));
        // The last navigation was allowed but not finished, so the list ends with its start. The
        // refused one left a question and nothing else.
        QCOMPARE(d.events, (QStringList{"ask http://127.0.0.1/a", "start", "finish", "ask tel:10086",
                                        "ask http://127.0.0.1/b", "start"}));
        QCOMPARE(web.refusedUrls, QList<QUrl>{QUrl("tel:10086")});
        QVERIFY(web.canGoBack());
        // Leads straight back to the first page, since the refused address did not enter the
        // history.
        web.goBack();
        QCOMPARE(web.url(), QUrl("http://127.0.0.1/a"));
    }
};

// LoggingScreen and TestToolkit declare Q_OBJECT in a source file instead of a header, so the moc
// output has to be included below, after both classes.
VELMOR_TEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
