/*
 * Drives a zoomable photo view, a pager of such views and a tab bar controller with synthetic
 * input, then compares geometry, signals, recorded calls and drawn pixels. The input helpers hand
 * events straight to a widget, so the outcome can be checked on the next line. Tests that depend
 * on time create a FakeClock before the widgets and advance it by hand, because a tap is reported
 * once the double-click interval has passed. In the tab tests the screens append to one shared
 * string list, declared before the controllers so that it outlives them, and the order of calls
 * across screens can be read from it.
 */
#include "AppWindow.h"
#include "BaseTableViewController.h"
#include "BaseUINavigationController.h"
#include "FakeClock.h"
#include "KZPageView.h"
#include "TabBarController.h"
#include "TestMain.h"
#include "ZoomablePhotoView.h"

#include <QSignalSpy>
#include <QWheelEvent>

namespace {

// Mouse events at global positions, so that a widget moving under the pointer gets the local
// position it would get from the system.
void mouse(QWidget *w, QEvent::Type type, const QPointF &global, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
    // Delivery is synchronous: on return the widget has handled the event, and so have its parents
    // if the widget ignored it.
    QApplication::sendEvent(w, &e);
}

// The global point is taken once, before the press, so the release lands on the same screen
// position even if the press moves the widget. The buttons passed are those still held after the
// event: left for the press, none for the release.
void click(QWidget *w, const QPointF &local)
{
    const QPointF g = w->mapToGlobal(local);
    mouse(w, QEvent::MouseButtonPress, g, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, g, Qt::NoButton);
}

// As the system sends a double click: press, release, double-click, release.
void doubleClick(QWidget *w, const QPointF &local)
{
    const QPointF g = w->mapToGlobal(local);
    mouse(w, QEvent::MouseButtonPress, g, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, g, Qt::NoButton);
    mouse(w, QEvent::MouseButtonDblClick, g, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, g, Qt::NoButton);
}

// Ten equal moves, so a drag by -200 advances 20 pixels at a time. The release repeats the last
// move's position and adds no travel of its own. The start is fixed in global coordinates, which
// keeps the path straight when a pager shifts the widget meanwhile.
void drag(QWidget *w, const QPointF &fromLocal, const QPointF &by)
{
    const QPointF start = w->mapToGlobal(fromLocal);
    mouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i)
        mouse(w, QEvent::MouseMove, start + by * (i / 10.0), Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, start + by, Qt::NoButton);
}

// One notch is an angle delta of 120, the Qt convention; a negative count turns the wheel the
// other way. The pixel delta stays empty, so a receiver has the angle alone to go by.
void wheel(QWidget *w, const QPointF &local, int notches)
{
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The default shape is wider than the 320 by 480 view used below, so the width decides the fit:
// min(320 / 800, 480 / 600) = 0.4 gives 320 by 240.
QImage photo(int w = 800, int h = 600)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// Three photo pages, the way an album pager shows them.
class PhotoPages : public PageViewDatasource
{
public:
    int pagesOfPageView() override { return 3; }
    QWidget *pageViewPageAtIndex(KZPageView *, int) override
    {
        // Built anew for each request, with no parent and without regard to the index, so the
        // three pages show the same picture.
        auto *view = new ZoomablePhotoView;
        view->setImage(photo());
        return view;
    }
};

// Records the appearance calls of a screen.
class Screen : public ViewController
{
public:
    // The name serves both as the tab title and as the prefix of the log entries, for example "a
    // will appear".
    Screen(const QString &name, QStringList *log)
        : m_name(name), m_log(log)
    {
        setTabBarItem({name, QImage(), QImage(), 0});
    }
    // The four overrides record the call and do not pass it on to the base class.
    void viewWillAppear(bool) override { *m_log << m_name + QStringLiteral(" will appear"); }
    void viewDidAppear(bool) override { *m_log << m_name + QStringLiteral(" did appear"); }
    void viewWillDisappear(bool) override { *m_log << m_name + QStringLiteral(" will disappear"); }
    void viewDidDisappear(bool) override { *m_log << m_name + QStringLiteral(" did disappear"); }

private:
    QString m_name;
    // Not owned. It is written through on each appearance call, so it must outlive the screen.
    QStringList *m_log;
};

// Answers the controller's question whether a tab may be selected and records both the question
// and the later notice, so a test can tell a refused selection (should alone) from a completed one
// (should, then did).
class Chooser : public TabBarControllerDelegate
{
public:
    // Index to refuse. The default -1 matches no tab in the list, so those are accepted; a screen
    // not in the list would also give -1 from indexOf and be refused.
    int refused = -1;
    QStringList calls;
    bool tabBarControllerShouldSelectViewController(TabBarController *tabs, ViewController *screen) override
    {
        const int index = int(tabs->viewControllers().indexOf(screen));
        // Recorded before the answer is given, so a refused question shows up in the list too.
        calls << QStringLiteral("should %1").arg(index);
        return index != refused;
    }
    void tabBarControllerDidSelectViewController(TabBarController *tabs, ViewController *screen) override
    {
        calls << QStringLiteral("did %1").arg(tabs->viewControllers().indexOf(screen));
    }
};

} // namespace

// Qt Test runs each private slot as a separate test function. They share no members: each builds
// its own widgets and can run alone or in a different order.
class TestPhotoAndTabs : public QObject
{
    Q_OBJECT

private slots:
    void photoFitsAndDoubleClickZoomsAboutThePoint()
    {
        FakeClock clock;
        ZoomablePhotoView view;
        view.resize(320, 480);
        view.setImage(photo());
        view.show();
        // The fitted photo is 240 high; the remaining 240 pixels are split evenly above and below,
        // hence top 120.
        QCOMPARE(view.imageRect(), QRectF(0, 120, 320, 240));
        QSignalSpy taps(&view, &ZoomablePhotoView::tapped);

        const QPointF point(100, 200);
        // The point's place in the photo, in units of the photo's width for both axes: (100 / 320,
        // 80 / 320) = (0.3125, 0.25). At scale 3 the same spot is (300 / 960, 240 / 960), so the
        // value must not change.
        const QPointF before = (point - view.imageRect().topLeft()) / view.imageRect().width();
        doubleClick(&view, point);
        QCOMPARE(view.zoomScale(), 3.0);
        QCOMPARE(view.imageRect().size(), QSizeF(960, 720));
        const QPointF after = (point - view.imageRect().topLeft()) / view.imageRect().width();
        QVERIFY2(qAbs(after.x() - before.x()) < 1e-9 && qAbs(after.y() - before.y()) < 1e-9, "the point moved");

        // A drag pans the magnified photo, never beyond its edges.
        drag(&view, QPointF(160, 240), QPointF(-40, 0));
        // Zooming about x = 100 put the left edge at 100 - 100 * 3 = -200; the drag then adds its
        // -40 in full, since the lower limit is 320 - 960 = -640.
        QCOMPARE(view.imageRect().left(), -200.0 - 40);
        // Far more than the photo can travel. The left and top edges stop at 0, where a further
        // shift would uncover the view's background.
        drag(&view, QPointF(160, 240), QPointF(2000, 2000));
        QCOMPARE(view.imageRect().topLeft(), QPointF(0, 0));

        doubleClick(&view, point);
        QCOMPARE(view.zoomScale(), 1.0);
        QCOMPARE(view.imageRect(), QRectF(0, 120, 320, 240));
        // Gives a tap that might still be waiting for its interval time to come out; without this
        // a count of zero would prove little.
        clock.advance(2000);
        QCOMPARE(taps.count(), 0); // double-clicks and drags are not taps
    }

    void singleClickTapsOnceTheIntervalHasPassed()
    {
        FakeClock clock;
        ZoomablePhotoView view;
        view.resize(320, 480);
        view.setImage(photo());
        QSignalSpy taps(&view, &ZoomablePhotoView::tapped);
        click(&view, QPointF(160, 240));
        // Stops one millisecond short, so this and the next step pin the tap to the exact end of
        // the interval.
        clock.advance(QApplication::doubleClickInterval() - 1);
        QCOMPARE(taps.count(), 0);
        clock.advance(1);
        QCOMPARE(taps.count(), 1);
        QCOMPARE(view.zoomScale(), 1.0);
        // A second click after the interval is a new tap, not a double-click.
        click(&view, QPointF(160, 240));
        clock.advance(QApplication::doubleClickInterval());
        QCOMPARE(taps.count(), 2);
        QCOMPARE(view.zoomScale(), 1.0);
    }

    void wheelAndSetterStayWithinOneToThree()
    {
        ZoomablePhotoView view;
        view.resize(320, 480);
        view.setImage(photo());
        // The scale starts at 1, so a single notch yields the step factor itself.
        wheel(&view, QPointF(160, 240), 1);
        QCOMPARE(view.zoomScale(), ZoomablePhotoView::wheelStep);
        wheel(&view, QPointF(160, 240), 20);
        QCOMPARE(view.zoomScale(), 3.0);
        // Zooming out at a corner must still end in the centred, fitted position, whatever point
        // the wheel was over.
        wheel(&view, QPointF(10, 10), -40);
        QCOMPARE(view.zoomScale(), 1.0);
        QCOMPARE(view.imageRect(), QRectF(0, 120, 320, 240));
        // A pinch zooms about its centre.
        const QPointF centre(100, 200);
        // The value 0.5 is a relative change: from scale 1 it leads to 1.5.
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre, centre,
                                  view.mapToGlobal(centre), 0.5, QPointF());
        QApplication::sendEvent(&view, &pinch);
        QCOMPARE(view.zoomScale(), 1.5);
        // The point keeps its x; the photo, still shorter than the view, stays centred vertically.
        QCOMPARE(view.imageRect().topLeft(), QPointF(100 - 100 * 1.5, (480 - 240 * 1.5) / 2));
        view.setZoomScale(7);
        QCOMPARE(view.zoomScale(), 3.0);
        view.setZoomScale(0.2);
        QCOMPARE(view.zoomScale(), 1.0);
        // A new photo starts fitted.
        view.setZoomScale(2);
        view.setImage(photo(300, 900));
        QCOMPARE(view.zoomScale(), 1.0);
        // A tall photo is fitted by height: 480 / 900 gives a width of 160, leaving 80 on either
        // side.
        QCOMPARE(view.imageRect(), QRectF(80, 0, 160, 480));
    }

    void swipeAtOnePagesTheParentAndPansWhenZoomed()
    {
        FakeClock clock;
        QWidget window;
        window.resize(320, 480);
        PhotoPages pages;
        KZPageView pager(QRectF(0, 0, 320, 480), &window);
        pager.setPageDatasource(&pages);
        pager.reloadData();
        window.show();
        // The cast gives null for a page of another type, and the check after it leaves the test
        // before the pointer is used.
        auto *first = qobject_cast<ZoomablePhotoView *>(pager.pageArray().at(0));
        QVERIFY(first);

        // The events go to the photo, yet it is the pager that must move: at scale 1 the photo has
        // nothing to pan.
        drag(first, QPointF(250, 240), QPointF(-200, 0));
        QCOMPARE(pager.pageNo(), 1);
        // Read without advancing the clock, so page and offset must be settled once the release is
        // handled.
        QCOMPARE(pager.contentOffset().x(), 320.0);

        auto *second = qobject_cast<ZoomablePhotoView *>(pager.pageArray().at(1));
        QVERIFY(second);
        // Zooming about the centre puts the left edge at 160 - 160 * 3 = -320. The drag by -200
        // ends at -520, short of the limit of -640, so the photo can absorb it whole.
        second->setZoomScale(3, QPointF(160, 240));
        const qreal left = second->imageRect().left();
        drag(second, QPointF(250, 240), QPointF(-200, 0));
        QCOMPARE(pager.pageNo(), 1);
        QCOMPARE(pager.contentOffset().x(), 320.0);
        QCOMPARE(second->imageRect().left(), left - 200);
    }

    void tabSelectionAsksTheDelegateAndIgnoresBadIndices()
    {
        QStringList log;
        TabBarController tabs;
        auto *a = new Screen(QStringLiteral("a"), &log);
        auto *b = new Screen(QStringLiteral("b"), &log);
        auto *c = new Screen(QStringLiteral("c"), &log);
        tabs.setViewControllers({a, b, c});
        QCOMPARE(tabs.selectedIndex(), 0);
        QCOMPARE(a->tabBarController(), &tabs);

        // One past the last tab. The request is dropped, not clamped to 2, and the selection stays
        // at 0.
        tabs.setSelectedIndex(3);
        QCOMPARE(tabs.selectedIndex(), 0);
        tabs.setSelectedIndex(-1);
        QCOMPARE(tabs.selectedIndex(), 0);

        AppWindow window;
        window.resize(320, 568);
        window.setRootViewController(&tabs);
        window.show();
        // The unselected screens b and c get no appearance calls when the window is shown.
        QCOMPARE(log, QStringList({QStringLiteral("a will appear"), QStringLiteral("a did appear")}));
        log.clear();

        Chooser chooser;
        chooser.refused = 1;
        tabs.setDelegate(&chooser);
        TabBar *bar = tabs.tabBar();
        QCOMPARE(bar->geometry(), QRect(0, 568 - 49, 320, 49));
        QCOMPARE(a->view()->height(), 568 - 49);
        // The click on tab 1 is refused: the question is recorded, no notice follows, and no
        // screen receives an appearance call.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(1).center());
        QCOMPARE(tabs.selectedIndex(), 0);
        QCOMPARE(chooser.calls, QStringList({QStringLiteral("should 1")}));
        QVERIFY(log.isEmpty());

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(2).center());
        QCOMPARE(tabs.selectedIndex(), 2);
        QCOMPARE(tabs.selectedViewController(), c);
        // Skips the entry left by the refused click.
        QCOMPARE(chooser.calls.mid(1), QStringList({QStringLiteral("should 2"), QStringLiteral("did 2")}));
        // The calls interleave: both "will" calls come before either "did" call, with the leaving
        // screen first in each pair.
        QCOMPARE(log, QStringList({QStringLiteral("a will disappear"), QStringLiteral("c will appear"),
                                   QStringLiteral("a did disappear"), QStringLiteral("c did appear")}));
        QVERIFY(c->view()->isVisible());
        QVERIFY(!a->view()->isVisible());
        // Takes the controller out while both objects exist. The window is declared later and so
        // is destroyed first.
        window.setRootViewController(nullptr);
    }

    void bottomBarHeightFollowsTheBar()
    {
        QStringList log;
        Screen outside(QStringLiteral("outside"), &log);
        // A screen outside a tab bar controller, and a null screen, both give 0.
        QCOMPARE(TabBarController::bottomBarHeight(&outside), 0);
        QCOMPARE(TabBarController::bottomBarHeight(nullptr), 0);

        TabBarController tabs;
        auto *root = new Screen(QStringLiteral("root"), &log);
        auto *nav = new BaseUINavigationController(root);
        auto *plain = new Screen(QStringLiteral("plain"), &log);
        tabs.setViewControllers({nav, plain});
        // The layout is checked without a window: sizing the controller's view is enough.
        tabs.view()->resize(320, 568);
        // The root is found through its navigation controller, although it is not itself one of
        // the tabs.
        QCOMPARE(TabBarController::bottomBarHeight(root), 49);
        QCOMPARE(TabBarController::bottomBarHeight(&tabs), 0); // the tab bar itself sits in none
        QCOMPARE(TabBarController::bottomBarHeight(plain), 49);
        QCOMPARE(root->tabBarController(), &tabs);
        QVERIFY(!tabs.isTabBarHidden());

        // Screens pushed above the first hide the bar.
        auto *pushed = new Screen(QStringLiteral("pushed"), &log);
        nav->pushViewController(pushed, false);
        QCOMPARE(TabBarController::bottomBarHeight(pushed), 0);
        QVERIFY(tabs.isTabBarHidden());
        QVERIFY(tabs.tabBar()->isHidden());
        // With the bar hidden the tab's view takes the full height; popping gives the 49 pixels
        // back.
        QCOMPARE(nav->view()->height(), 568);
        nav->popViewController(false);
        QVERIFY(!tabs.isTabBarHidden());
        QCOMPARE(nav->view()->height(), 568 - 49);

        // The flag alone turns the result to 0, even though this screen is a tab and was not
        // pushed.
        plain->setHidesBottomBarWhenPushed(true);
        QCOMPARE(TabBarController::bottomBarHeight(plain), 0);

        // The screen bases leave the bar's height free.
        auto *list = new BaseTableViewController;
        auto *listNav = new BaseUINavigationController(list);
        tabs.setViewControllers({nav, listNav});
        tabs.setSelectedIndex(1);
        // 568 less 64 and the bar's 49 leaves 455 for the table.
        QCOMPARE(list->tableView()->height(), 568 - 64 - 49);
    }

    void selectedTabShowsItsColours()
    {
        QStringList log;
        TabBarController tabs;
        QImage picture(60, 60, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0x80, 0x80, 0x80));
        auto *a = new Screen(QStringLiteral("a"), &log);
        auto *b = new Screen(QStringLiteral("b"), &log);
        a->setTabBarItem({QStringLiteral("甲"), picture, QImage(), 1});
        b->setTabBarItem({QStringLiteral("乙"), picture, QImage(), 2});
        tabs.setViewControllers({a, b});
        tabs.setSelectedImageTintColor(QColor(255, 128, 0));
        tabs.setTitleColor(QColor(0x80, 0x80, 0x80));
        tabs.setSelectedTitleColor(QColor(0x00, 0x5b, 0xac));
        tabs.view()->resize(320, 568);
        // The pixels below are looked up at widget coordinates, which requires a grab with a
        // device pixel ratio of 1.
        const QImage bar = tabs.tabBar()->grab().toImage();
        auto pictureColor = [&](int index) {
            const QRect cell = tabs.tabBar()->itemRect(index);
            return bar.pixelColor(cell.center().x(), 18);
        };
        // The tint replaces the picture's grey. Multiplying the two would give about (128, 64, 0)
        // instead.
        QCOMPARE(pictureColor(0), QColor(255, 128, 0));
        QCOMPARE(pictureColor(1), QColor(0x80, 0x80, 0x80));
        // Titles are drawn in their state's colour (the selected one blue, the other grey).
        auto bluishTitle = [&](int index) {
            const QRect cell = tabs.tabBar()->itemRect(index);
            for (int y = 34; y < 48; ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = bar.pixelColor(x, y);
                    // The selected title colour has blue 172 above red, while in grey they are
                    // equal. The threshold of 60 also accepts partly covered edge pixels, and one
                    // match is enough.
                    if (c.blue() - c.red() > 60)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(bluishTitle(0));
        QVERIFY(!bluishTitle(1));
    }

    void tabItemsAndNavigationItemsShareOneRecord()
    {
        BaseUINavigationController nav;
        nav.setTabBarItemWithTitleNormalImageHighlitedImage(QStringLiteral("设置"), QStringLiteral("tab_setting"),
                                                           QStringLiteral("tab_setting-selected"));
        // A local copy: changing its tag affects the controller only once it is set again.
        TabBarItem item = nav.tabBarItem();
        QCOMPARE(item.title, QStringLiteral("设置"));
        // Attached after the first assignment, so it counts just the second one.
        QSignalSpy changed(&nav, &ViewController::tabBarItemChanged);
        item.tag = 10001;
        nav.setTabBarItem(item);
        QCOMPARE(nav.tabBarItem().tag, 10001);
        QCOMPARE(changed.count(), 1);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
VELMOR_TEST_MAIN(TestPhotoAndTabs)
#include "tst_photo_and_tabs.moc"
