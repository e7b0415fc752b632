// Navigation stack of the program, bar buttons, control helpers and the custom bar.

#include "TestMain.h"
#include "ScreenTestHelpers.h"

#include "AppWindow.h"
#include "BarButtonItem.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "CustomNavigationBar.h"
#include "FenwoldAlert.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldTextField.h"
#include "FenwoldViewController.h"
#include "ImageView.h"
#include "KZViewController.h"
#include "NavigationBar.h"
#include "ScrollView.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

// Drives the navigation controller, its swipe-back gesture, bar buttons, alerts and control
// helpers as Qt Test slots, several of them fed by a _data table. Tests that need the real stack
// put a controller into an AppWindow and make it visible first, because bars, back buttons and
// view sizes are read from the loaded views. Screen writes its appearance callbacks into a list
// owned by the test, while sendMouse() and drag() deliver input synchronously, so results are
// checked on the next line. Slots share no state. Objects that close themselves are watched
// through QPointer and checked after flushDeletes(). EdgeInsets is declared as a metatype so that
// table columns can carry it.
Q_DECLARE_METATYPE(Geometry::EdgeInsets)

namespace {

// A screen that counts its bar set-up and records its appearance callbacks. The log is borrowed,
// not owned: the list has to outlive the screen, and a null log turns recording off.
class Screen : public KZViewController
{
    Q_OBJECT
public:
    explicit Screen(const QString &name, QStringList *log = nullptr)
        : m_log(log)
    {
        setTitle(name);
    }
    // Puts up the back button as well as counting, so tests can rely on a spacer at index 0 and
    // the button at index 1 of the left items.
    void readyNavigationBar() override
    {
        ++readyCount;
        readyBackBarButtonItem();
    }
    // These four overrides only record and don't call the base class. The bar hiding checked in
    // pushRules() therefore works without the base versions of these callbacks.
    void viewWillAppear(bool animated) override { note(QStringLiteral(":willAppear"), animated); }
    void viewDidAppear(bool animated) override { note(QStringLiteral(":didAppear"), animated); }
    void viewWillDisappear(bool animated) override { note(QStringLiteral(":willDisappear"), animated); }
    void viewDidDisappear(bool animated) override { note(QStringLiteral(":didDisappear"), animated); }

    int readyCount = 0;

private:
    // Reads title() at the moment of the call, so an entry such as "A:willAppear" carries the
    // title the screen has then.
    void note(const QString &what, bool animated)
    {
        Q_UNUSED(animated)
        if (m_log)
            m_log->append(title() + what);
    }
    QStringList *m_log;
};

using VelmorTest::flushDeletes;
using VelmorTest::take;

// A mouse event as the window system would deliver it to the widget under the point.
void sendMouse(QWidget *root, QEvent::Type type, const QPoint &pos)
{
    // The target is looked up afresh for every event, without the grab a real press would give.
    // During a drag a move may reach another widget than the press did, for instance after the
    // view has shifted. Where root has no child at the point, root itself gets the event.
    QWidget *target = root->childAt(pos);
    if (!target)
        target = root;
    // Goes through global coordinates because the event needs its position in the target's own
    // system, while pos is given in root's.
    const QPointF global = root->mapToGlobal(QPointF(pos));
    // Qt separates the button that caused an event from the buttons held after it. A move is
    // caused by none but has the left one held; a release is caused by the left one and leaves
    // none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    // sendEvent() handles the event before it returns, so an event on the stack is enough and
    // callers can check the outcome at once.
    QApplication::sendEvent(target, &event);
}

// Presses at the first point, moves through the rest and releases at the last, which is thus both
// the final move and the release. For {100, 130, 300} that is press 100, move 130, move 300,
// release 300. The list must not be empty, since first() and last() need an element.
void drag(QWidget *root, const QList<QPoint> &points)
{
    sendMouse(root, QEvent::MouseButtonPress, points.first());
    for (const QPoint &p : points.mid(1))
        sendMouse(root, QEvent::MouseMove, p);
    sendMouse(root, QEvent::MouseButtonRelease, points.last());
}

// A new QPixmap has undefined content until fill() runs, so the colour checks depend on this step.
QPixmap filled(const QSize &size, const QColor &color)
{
    QPixmap p(size);
    p.fill(color);
    return p;
}

} // namespace

class TestNav : public QObject
{
    Q_OBJECT
private slots:
    void barStyleAndBackButton()
    {
        AppWindow window;
        auto *a = new Screen(QStringLiteral("A"));
        // The screen is given as root at construction, so it is already on the stack when the
        // window shows the controller.
        auto *nav = new BaseUINavigationController(a);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        NavigationBar *bar = nav->navigationBar();
        QCOMPARE(bar->barTintColor(), QColor(0x00, 0x5b, 0xac));
        QCOMPARE(bar->titleColor(), QColor(Qt::white));
        QCOMPARE(bar->titleFont().pixelSize(), 18);

        // The screen base readies its bar once, when its view loads: the back button picture.
        QCOMPARE(a->readyCount, 1);
        const QList<BarButtonItem *> left = a->leftBarButtonItems();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0)->kind(), BarButtonItem::Kind::FixedSpace);
        QCOMPARE(left.at(0)->width(), -10.0);
        // The custom view is a plain widget pointer. The cast gives null for anything but a
        // Button, and the QVERIFY below leaves the test before it is dereferenced.
        auto *back = qobject_cast<Button *>(left.at(1)->customView());
        QVERIFY(back);
        QVERIFY(!back->imageForState(Button::Normal).isNull());
        // The picture alone is 30 points wide, so the 44-point minimum decides the width.
        QCOMPARE(back->size(), QSize(44, 44));
        QVERIFY(!Fenwold::Image::imageNamed(QStringLiteral("bsk_common_navi_button_back")).isNull());

        // The back button pops a stack of two.
        auto *b = new Screen(QStringLiteral("B"));
        nav->pushViewController(b, true);
        // The push has already loaded B's view and readied its bar, so index 1 exists here.
        auto *backB = qobject_cast<Button *>(b->leftBarButtonItems().at(1)->customView());
        // click() runs the handler synchronously; although B was pushed animated, the stack is
        // checked right after without waiting.
        backB->click();
        QCOMPARE(nav->viewControllers(), QList<ViewController *>{a});
    }

    void pushRules()
    {
        // Declared before the window so that it is destroyed after it; a screen that still records
        // during teardown finds the list alive.
        QStringList log;
        AppWindow window;
        // Starts without a root screen, so that the next push meets an empty stack.
        auto *nav = new BaseUINavigationController;
        window.setRootViewController(nav);
        window.makeKeyAndVisible();

        auto *a = new Screen(QStringLiteral("A"), &log);
        // Set to true on purpose: only then does the check below show that the first push cleared
        // it.
        a->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(a, false);
        QVERIFY(!a->hidesBottomBarWhenPushed()); // the first screen keeps the bottom bar
        auto *b = new Screen(QStringLiteral("B"), &log);
        nav->pushViewController(b, true);
        // B never set this flag itself; pushing onto a non-empty stack turned it on.
        QVERIFY(b->hidesBottomBarWhenPushed());
        // Both "will" calls come before both "did" calls, and in each pair the leaving screen goes
        // first. take() also has to empty the list, because the check after the repeated pushes
        // expects nothing in it.
        QCOMPARE(take(log), (QStringList{"A:willAppear", "A:didAppear", "A:willDisappear", "B:willAppear",
                                         "A:didDisappear", "B:didAppear"}));

        // A screen already on the stack: nothing happens, its bottom-bar flag included.
        a->setHidesBottomBarWhenPushed(false);
        // Covers both places a duplicate can be in: A lies below the top, B is the top. A real
        // push would have turned A's flag back on, as it did for B.
        nav->pushViewController(a, true);
        nav->pushViewController(b, true);
        QCOMPARE(nav->viewControllers(), (QList<ViewController *>{a, b}));
        QVERIFY(!a->hidesBottomBarWhenPushed());
        QCOMPARE(log, QStringList());

        // Each screen shows or hides the bar as it appears.
        auto *c = new Screen(QStringLiteral("C"));
        // Set before the push, because the bar is switched while the screen appears.
        c->setFd_prefersNavigationBarHidden(true);
        nav->pushViewController(c, true);
        QVERIFY(nav->isNavigationBarHidden());
        // B appears again with its default preference, which brings the bar back.
        nav->popViewController(true);
        QVERIFY(!nav->isNavigationBarHidden());
        // A screen that hides the bar in its own viewWillAppear() has the last word.
        struct HidesBar : Screen
        {
            // A class local to a function can't have Q_OBJECT, and none is needed here as it adds
            // no signals or slots.
            HidesBar() : Screen(QStringLiteral("H")) {}
            void viewWillAppear(bool animated) override
            {
                Screen::viewWillAppear(animated);
                // Needs navigationController() to be set by the time viewWillAppear() runs. Its
                // call must also come after the controller's own choice of bar state, or the bar
                // would be shown again.
                navigationController()->setNavigationBarHidden(true, animated);
            }
        };
        nav->pushViewController(new HidesBar, true);
        QVERIFY(nav->isNavigationBarHidden());
        nav->popViewController(true);
        QVERIFY(!nav->isNavigationBarHidden());

        // Switched off: the screens no longer decide.
        nav->setFd_viewControllerBasedNavigationBarAppearanceEnabled(false);
        auto *d = new Screen(QStringLiteral("D"));
        d->setFd_prefersNavigationBarHidden(true);
        nav->pushViewController(d, true);
        QVERIFY(!nav->isNavigationBarHidden());
        QVERIFY(!d->fd_willAppearInjectBlock());
    }

    void popGesturePredicate_data()
    {
        // The first row is the accepted case, and the others mainly change the one condition that
        // is to refuse it. Values must have exactly the column types, hence 0.0f for the float and
        // 200.0 for the qreal.
        QTest::addColumn<int>("stack");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<float>("maxDistance");
        QTest::addColumn<qreal>("touchX");
        QTest::addColumn<bool>("transitioning");
        QTest::addColumn<qreal>("translationX");
        QTest::addColumn<bool>("begins");
        // A maxDistance of 0 means no limit: a touch at 200 still begins.
        QTest::newRow("two screens, move right") << 2 << false << 0.0f << 200.0 << false << 12.0 << true;
        QTest::newRow("stack of one") << 1 << false << 0.0f << 200.0 << false << 12.0 << false;
        QTest::newRow("empty stack") << 0 << false << 0.0f << 200.0 << false << 12.0 << false;
        // Three screens and a touch close to the edge would otherwise qualify, so the refusal can
        // only come from the flag.
        QTest::newRow("disabled") << 3 << true << 0.0f << 10.0 << false << 12.0 << false;
        // This row and the next fix the boundary as inclusive: with a limit of 40, a touch at 40
        // begins and one at 41 does not.
        QTest::newRow("x 41 beyond 40") << 2 << false << 40.0f << 41.0 << false << 12.0 << false;
        QTest::newRow("x 40 within 40") << 2 << false << 40.0f << 40.0 << false << 12.0 << true;
        QTest::newRow("transition running") << 2 << false << 0.0f << 10.0 << true << 12.0 << false;
        QTest::newRow("move left") << 2 << false << 0.0f << 200.0 << false << -12.0 << false;
        // The move has to be strictly to the right; zero is refused just like -12.
        QTest::newRow("no horizontal move") << 2 << false << 0.0f << 200.0 << false << 0.0 << false;
    }

    void popGesturePredicate()
    {
        QFETCH(int, stack);
        QFETCH(bool, disabled);
        QFETCH(float, maxDistance);
        QFETCH(qreal, touchX);
        QFETCH(bool, transitioning);
        QFETCH(qreal, translationX);
        QFETCH(bool, begins);
        // The decision is a static function of plain values, so each rule can be checked without a
        // window, a stack or mouse events.
        PopGestureInput input;
        input.stackCount = stack;
        input.interactivePopDisabled = disabled;
        input.maxAllowedInitialDistanceToLeftEdge = maxDistance;
        input.touchX = touchX;
        input.transitioning = transitioning;
        input.translationX = translationX;
        QCOMPARE(FullscreenPopGestureRecognizer::gestureRecognizerShouldBegin(input), begins);
    }

    void popGestureOnTheStack()
    {
        AppWindow window;
        auto *a = new Screen(QStringLiteral("A"));
        auto *nav = new BaseUINavigationController(a);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // Events go to the controller's view, so the points include the navigation bar and
        // sendMouse() finds the widget below them.
        QWidget *root = nav->view();
        // A pan on the root screen never begins.
        drag(root, {{100, 300}, {130, 300}, {300, 300}});
        QCOMPARE(nav->viewControllers().size(), 1);

        auto *b = new Screen(QStringLiteral("B"));
        nav->pushViewController(b, true);
        QVERIFY(nav->fd_fullscreenPopGestureRecognizer());
        // To the left, too vertical, or let go before half the width: B stays.
        drag(root, {{200, 300}, {180, 300}, {20, 300}});
        // The first move goes 5 across and 30 down, so the drag counts as vertical. The long way
        // right that follows doesn't turn it into a swipe.
        drag(root, {{100, 200}, {105, 230}, {250, 400}});
        // Recognised as a swipe, but it covers only 50 points of a 320-point view, short of the
        // 160 that make up half.
        drag(root, {{100, 300}, {115, 300}, {150, 300}});
        QCOMPARE(nav->topViewController(), b);
        // A swipe that was let go too early must also put the view back at the left edge.
        QCOMPARE(b->view()->x(), 0);

        // The view follows the finger; past half the width the screen is popped.
        sendMouse(root, QEvent::MouseButtonPress, {100, 300});
        // A first move of 15 points to the right, with no vertical part, lets the gesture begin.
        sendMouse(root, QEvent::MouseMove, {115, 300});
        sendMouse(root, QEvent::MouseMove, {190, 300});
        // 190 - 100 = 90: the shift is measured from the press, not from the point where the
        // gesture was recognised.
        QCOMPARE(b->view()->x(), 90);
        // 290 - 100 = 190 is past 160, so the release below pops B.
        sendMouse(root, QEvent::MouseMove, {290, 300});
        sendMouse(root, QEvent::MouseButtonRelease, {290, 300});
        QCOMPARE(nav->viewControllers(), QList<ViewController *>{a});

        // A screen that must not be left by a swipe, and a distance limit (negative means none).
        auto *c = new Screen(QStringLiteral("C"));
        nav->pushViewController(c, true);
        // Set after the push, so the value has to be read when a drag starts and not when the
        // screen goes onto the stack.
        c->setFd_interactivePopDisabled(true);
        drag(root, {{10, 300}, {30, 300}, {300, 300}});
        QCOMPARE(nav->topViewController(), c);
        c->setFd_interactivePopDisabled(false);
        c->setFd_interactivePopMaxAllowedInitialDistanceToLeftEdge(40);
        // Starts one point outside the limit of 40. Its 259 points of travel would be plenty for a
        // pop.
        drag(root, {{41, 300}, {60, 300}, {300, 300}});
        QCOMPARE(nav->topViewController(), c);
        c->setFd_interactivePopMaxAllowedInitialDistanceToLeftEdge(-5);
        // A negative limit is stored as 0, the value for "no limit".
        QCOMPARE(c->fd_interactivePopMaxAllowedInitialDistanceToLeftEdge(), 0.0f);
        // With the limit gone a start at 100 is accepted, and 200 points of travel are past half
        // the width.
        drag(root, {{100, 300}, {120, 300}, {300, 300}});
        QCOMPARE(nav->topViewController(), a);
    }

    // Content that takes a rightward drag keeps it: a sideways scroller away from its left end, a
    // text field, a view marked as taking drags. At its left end the scroller lets the screen go.
    void popGestureLeavesContentDragsAlone()
    {
        AppWindow window;
        auto *a = new Screen(QStringLiteral("A"));
        auto *nav = new BaseUINavigationController(a);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        auto *b = new Screen(QStringLiteral("B"));
        nav->pushViewController(b, false);
        auto *pages = new ScrollView(b->view());
        pages->setGeometry(0, 0, 320, 200);
        // Three pages of 320 points. The offset of 320 set below shows the middle one, so there is
        // content to the left for a rightward drag to reveal.
        pages->setContentSize(QSizeF(960, 200));
        pages->setPagingEnabled(true);
        pages->setContentOffset(QPointF(320, 0));
        auto *field = new QLineEdit(b->view());
        field->setGeometry(10, 300, 200, 30);
        auto *marked = new QWidget(b->view());
        marked->setGeometry(0, 350, 320, 100);
        // The property is how a widget without scrolling or text of its own claims sideways drags.
        marked->setProperty(FullscreenPopGestureRecognizer::takesHorizontalDragsProperty, true);
        // Children added to a parent that is already visible stay hidden until shown, and
        // childAt() skips hidden widgets. The casts give the list elements one common type.
        for (QWidget *w : {static_cast<QWidget *>(pages), static_cast<QWidget *>(field), marked})
            w->show();
        QWidget *root = nav->view();
        // B's view doesn't start at the top of root. Adding its origin lets the points below be
        // written in the coordinates of the geometries above.
        const QPoint origin = b->view()->mapTo(root, QPoint());

        // Starts on the scroller. 200 points to the right would take the offset from 320 to 120,
        // and paging settles it on page 0. The two checks together show that the scroller took the
        // drag and the screen did not.
        drag(root, {origin + QPoint(60, 100), origin + QPoint(80, 100), origin + QPoint(260, 100)});
        QCOMPARE(nav->topViewController(), b);
        QCOMPARE(pages->contentOffset(), QPointF(0, 0));
        // y 315 lies in the text field, which spans 300 to 330.
        drag(root, {origin + QPoint(20, 315), origin + QPoint(40, 315), origin + QPoint(300, 315)});
        QCOMPARE(nav->topViewController(), b);
        // y 400 lies in the marked view, which spans 350 to 450.
        drag(root, {origin + QPoint(20, 400), origin + QPoint(40, 400), origin + QPoint(300, 400)});
        QCOMPARE(nav->topViewController(), b);

        // Depends on the first drag having left the scroller at offset 0. It has nothing more to
        // show on the left, so the same kind of drag now moves the screen, and 240 points are
        // enough for a pop.
        drag(root, {origin + QPoint(60, 100), origin + QPoint(80, 100), origin + QPoint(300, 100)});
        QCOMPARE(nav->topViewController(), a);
    }

    void barButtonSizes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("hasImage");
        QTest::newRow("nothing") << QString() << QString() << false;
        QTest::newRow("image only") << QString() << QStringLiteral("bsk_common_navi_button_back") << true;
        // A name that finds no picture must count as no picture: no 30 points are added to the
        // width.
        QTest::newRow("missing image") << QString() << QStringLiteral("no_such_picture") << false;
        QTest::newRow("short title") << QStringLiteral("A") << QString() << false;
        QTest::newRow("title and image") << QStringLiteral("保存设置") << QStringLiteral("bsk_common_navi_button_back")
                                         << true;
    }

    void barButtonSizes()
    {
        QFETCH(QString, title);
        QFETCH(QString, image);
        QFETCH(bool, hasImage);
        ViewController screen;
        // The test owns the button it gets. Being declared after the screen, the button is
        // destroyed before it.
        std::unique_ptr<Button> button(screen.makeCustomBarButtonItem(title, image));
        QFont font = button->titleFont();
        QCOMPARE(font.pixelSize(), 18);
        const qreal titleWidth = title.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(title);
        // Title width plus 30 for a picture, at least 44, rounded up. A picture alone gives
        // max(30, 44) = 44; a title of 72 points with a picture gives 102.
        const int expected = int(std::ceil(qMax<qreal>(titleWidth + (hasImage ? 30 : 0), 44)));
        QCOMPARE(button->geometry(), QRect(0, 0, expected, 44));
        QCOMPARE(button->imageForState(Button::Normal).isNull(), !hasImage);
        if (hasImage)
            QCOMPARE(ImageView::imageSize(button->imageForState(Button::Normal)), QSizeF(30, 30));
        QCOMPARE(button->titleColorForState(Button::Normal), QColor(Qt::white));
        QCOMPARE(button->titleColorForState(Button::Highlighted), QColor(Qt::black));
    }

    void barButtonTitleOf60Points()
    {
        // A 60-point title and a picture: 90 x 44.
        ViewController screen;
        // Has to match the button's title font in size, or the width measured here would not be
        // the one the button uses.
        QFont font;
        font.setPixelSize(18);
        // A run of one character that comes to exactly 60 points in the bar-button font.
        QString title;
        const QFontMetricsF metrics(font);
        // Tries runs of 1 to 12 of each printable ASCII character and stops at the first hit,
        // because both loops test title.isEmpty(). A character 12 points wide matches at n = 5,
        // one of 10 points at n = 6.
        for (char16_t c = u'!'; c <= u'~' && title.isEmpty(); ++c) {
            for (int n = 1; n <= 12 && title.isEmpty(); ++n) {
                const QString candidate(n, QChar(c));
                // Compared exactly on purpose: a width of 60.2 would round up to 91 with the
                // picture and miss the expected 90.
                if (metrics.horizontalAdvance(candidate) == 60)
                    title = candidate;
            }
        }
        // Whether such a title exists depends on the installed font, so its absence skips the test
        // instead of failing it.
        if (title.isEmpty())
            QSKIP("no candidate title is exactly 60 points wide in this font");
        std::unique_ptr<Button> button(screen.makeCustomBarButtonItem(title, "bsk_common_navi_button_back"));
        QCOMPARE(button->size(), QSize(90, 44));
    }

    void barButtonPlacement()
    {
        ViewController screen;
        int taps = 0;
        // On an empty side the helper adds a spacer before the button, which makes two items out
        // of one call.
        screen.addRightBarButtonItemWithTitleImageTargetAction(QStringLiteral("分享"), QString(), &screen,
                                                               [&taps] { ++taps; });
        QList<BarButtonItem *> right = screen.rightBarButtonItems();
        QCOMPARE(right.size(), 2);
        QCOMPARE(right.at(0)->kind(), BarButtonItem::Kind::FixedSpace);
        QCOMPARE(right.at(0)->width(), -10.0);
        qobject_cast<Button *>(right.at(1)->customView())->click();
        QCOMPARE(taps, 1);

        // One item already: the new button is appended without a spacer.
        ViewController other;
        other.setRightBarButtonItem(new BarButtonItem(QStringLiteral("old")));
        // Two items afterwards, not three: the spacer comes only with the first button of a side.
        other.addRightBarButtonItemWithTitleImageWhenTouchedUp(QStringLiteral("新"), QString(), [] {});
        right = other.rightBarButtonItems();
        QCOMPARE(right.size(), 2);
        QCOMPARE(right.at(0)->title(), QStringLiteral("old"));
        QCOMPARE(right.at(1)->kind(), BarButtonItem::Kind::CustomView);

        // Set replaces the side; clear empties it.
        other.setRightBarButtonItemWithTitleImageWhenTouchedUp(QStringLiteral("x"), QString(), [] {});
        // Again spacer plus button. An append would have left three items.
        QCOMPARE(other.rightBarButtonItems().size(), 2);
        QCOMPARE(other.rightBarButtonItems().at(0)->kind(), BarButtonItem::Kind::FixedSpace);
        other.clearRightBarButtonItems();
        QVERIFY(other.rightBarButtonItems().isEmpty());

        // The target/action form does nothing once its target is gone.
        auto *target = new QObject;
        // The returned pointer lets the button be clicked after its target is deleted. The lambda
        // touches only taps, so if it did run, the count would be 2.
        Button *b = screen.addLeftBarButtonItemWithTitleImageTargetAction(QStringLiteral("t"), QString(), target,
                                                                          [&taps] { ++taps; });
        delete target;
        b->click();
        QCOMPARE(taps, 1);
    }

    void leftBarItemClickPopsOrDismisses()
    {
        AppWindow window;
        auto *home = new Screen(QStringLiteral("Home"));
        auto *nav = new BaseUINavigationController(home);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();

        auto *root = new Screen(QStringLiteral("Root"));
        // Watched through QPointer because dismissing the controller is meant to delete it.
        QPointer<BaseUINavigationController> modal = new BaseUINavigationController(root);
        home->presentViewController(modal, true);
        auto *second = new Screen(QStringLiteral("Second"));
        modal->pushViewController(second, true);
        // With a screen below it, the click goes back one step inside the modal stack.
        second->leftBarItemClick();
        QCOMPARE(modal->viewControllers(), QList<ViewController *>{root});
        // Root is the bottom screen of the modal stack, so there is nothing to pop and the whole
        // controller is dismissed.
        root->leftBarItemClick();
        QVERIFY(window.presentedViewControllers().isEmpty());
        // Deletion is deferred to the event loop. Without this step the pointer below could still
        // be set.
        flushDeletes();
        QVERIFY(modal.isNull());
        QCOMPARE(window.topViewController(), nav);
    }

    void orientation()
    {
        BaseUINavigationController empty;
        QVERIFY(!empty.shouldAutorotate());
        // With no screen the mask is empty, yet the preferred orientation below still names a
        // usable single value.
        QCOMPARE(empty.supportedInterfaceOrientations(), Qt::ScreenOrientations());
        QCOMPARE(empty.preferredInterfaceOrientationForPresentation(), Qt::PortraitOrientation);
        BaseUINavigationController nav(new Screen(QStringLiteral("A")));
        QVERIFY(nav.shouldAutorotate());
        // QCOMPARE wants the same type on both sides, so the single enum value is wrapped into the
        // flags type.
        QCOMPARE(nav.supportedInterfaceOrientations(), Qt::ScreenOrientations(Qt::PortraitOrientation));
    }

    void tabBarItem()
    {
        BaseUINavigationController nav(new Screen(QStringLiteral("A")));
        nav.setTabBarItemWithTitleNormalImageHighlitedImage(QStringLiteral("首页"),
                                                            QStringLiteral("bsk_common_navi_button_back"),
                                                            QStringLiteral("no_such_picture"));
        QCOMPARE(nav.tabBarItem().title, QStringLiteral("首页"));
        QCOMPARE(Fenwold::Image::pointSize(nav.tabBarItem().image), QSizeF(30, 30));
        // A missing selected picture stays null; the normal one is not put in its place.
        QVERIFY(nav.tabBarItem().selectedImage.isNull());
    }

    void alertIndexes_data()
    {
        // With a cancel title that button takes index 0 and the others follow from 1. An empty
        // title creates no button, so the others move down to 0 and 1.
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("pressedTitle");
        QTest::newRow("cancel is 0") << QStringLiteral("取消") << 0 << QStringLiteral("取消");
        QTest::newRow("first other is 1") << QStringLiteral("取消") << 1 << QStringLiteral("A");
        QTest::newRow("second other is 2") << QStringLiteral("取消") << 2 << QStringLiteral("B");
        QTest::newRow("no cancel: first other is 0") << QString() << 0 << QStringLiteral("A");
        QTest::newRow("no cancel: second other is 1") << QString() << 1 << QStringLiteral("B");
    }

    void alertIndexes()
    {
        QFETCH(QString, cancel);
        QFETCH(int, pressed);
        QFETCH(QString, pressedTitle);
        AppWindow window;
        window.makeKeyAndVisible();
        QList<int> reported;
        // The alert deletes itself after it closes, so it is held in a QPointer that can be tested
        // afterwards.
        QPointer<AlertView> alert = Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
            QStringLiteral("提示"), QStringLiteral("消息"),
            [&reported](AlertView *a, int index) {
                // On failure QVERIFY returns from the lambda only; the test itself goes on to the
                // checks below.
                QVERIFY(a);
                reported.append(index);
            },
            cancel, {QStringLiteral("A"), QStringLiteral("B")});
        QVERIFY(alert->isPanelVisible());
        QCOMPARE(alert->buttonTitleAtIndex(pressed), pressedTitle);
        alert->buttonAt(pressed)->click();
        // Comparing the whole list shows that the block ran exactly once, and already within
        // click().
        QCOMPARE(reported, QList<int>{pressed});
        flushDeletes();
        QVERIFY(alert.isNull());
    }

    void plainAlert()
    {
        AppWindow window;
        window.makeKeyAndVisible();
        AlertView *alert = Fenwold::AlertView::showAlertViewWithTitleMessage(QStringLiteral("提示"), QStringLiteral("x"));
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
        QVERIFY(!alert->delegate());
        QVERIFY(!Fenwold::AlertView::didDismissBlok(alert));
        // Closing has to work with neither a delegate nor a block to report to.
        alert->clickButtonAtIndex(0);
        flushDeletes();
    }

    void actionSheetIndexes_data()
    {
        // Buttons are numbered from top to bottom: destructive, the others, cancel last. With A,
        // B, C and D that gives 0, 1, 2 and 3.
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("pressedTitle");
        QTest::newRow("destructive A") << 0 << QStringLiteral("A");
        QTest::newRow("other B") << 1 << QStringLiteral("B");
        QTest::newRow("other C") << 2 << QStringLiteral("C");
        QTest::newRow("cancel D") << 3 << QStringLiteral("D");
    }

    void actionSheetIndexes()
    {
        QFETCH(int, pressed);
        QFETCH(QString, pressedTitle);
        AppWindow window;
        window.makeKeyAndVisible();
        QList<int> reported;
        // Titles are passed as cancel, destructive, others, which is not the order of the indexes:
        // D comes first here but gets index 3.
        ActionSheet *sheet = Fenwold::ActionSheet::actionSheetWithTitleBlockCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
            QStringLiteral("选择"), [&reported](ActionSheet *, int index) { reported.append(index); },
            QStringLiteral("D"), QStringLiteral("A"), {QStringLiteral("B"), QStringLiteral("C")});
        QVERIFY(!sheet->isPanelVisible()); // not shown yet
        QCOMPARE(sheet->destructiveButtonIndex(), 0);
        QCOMPARE(sheet->cancelButtonIndex(), 3);
        // Unlike the alert helpers, the factory only builds the sheet; it has to be shown before a
        // button is pressed.
        sheet->showInView(&window);
        QCOMPARE(sheet->buttonTitleAtIndex(pressed), pressedTitle);
        sheet->buttonAt(pressed)->click();
        QCOMPARE(reported, QList<int>{pressed});
        flushDeletes();
    }

    void labelFactories_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("bold");
        // The colour is a QVariant because the helper takes a QColor or a hex string. An empty
        // variant or any other type, such as the number 5, gives black.
        QTest::addColumn<QVariant>("color");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QColor>("textColor");
        QTest::newRow("default") << 0 << false << QVariant() << 14 << QColor(Qt::black);
        // The offset is added to a base size of 14 pixels: +2 gives 16 and -2 gives 12.
        QTest::newRow("+2") << 2 << false << QVariant() << 16 << QColor(Qt::black);
        QTest::newRow("-2 bold") << -2 << true << QVariant() << 12 << QColor(Qt::black);
        QTest::newRow("hex text") << 0 << false << QVariant(QStringLiteral("#005bac")) << 14 << QColor(0, 0x5b, 0xac);
        QTest::newRow("colour") << 0 << true << QVariant(QColor(Qt::red)) << 14 << QColor(Qt::red);
        QTest::newRow("a number") << 0 << false << QVariant(5) << 14 << QColor(Qt::black);
    }

    void labelFactories()
    {
        QFETCH(int, offset);
        QFETCH(bool, bold);
        QFETCH(QVariant, color);
        QFETCH(int, pixelSize);
        QFETCH(QColor, textColor);
        std::unique_ptr<Label> label(
            Fenwold::Label::labelDefaultWithFrameWithFontWithColorIsBold(QRect(1, 2, 100, 20), offset, color, bold));
        QCOMPARE(label->geometry(), QRect(1, 2, 100, 20));
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->textColor(), textColor);
        // The label must not paint over what lies behind it, so only the transparency of its
        // background matters here.
        QCOMPARE(label->backgroundColor().alpha(), 0);
        QCOMPARE(label->shadowColor(), QColor(Qt::white));
        QCOMPARE(label->shadowOffset(), QPointF(0, 0.5));
    }

    void labelTextWidth()
    {
        std::unique_ptr<Label> label(Fenwold::Label::boldLabelDefaultWithFrameWithFont(QRect(5, 6, 10, 20), 2));
        // Without text the size is zero, whatever bounds are offered.
        QCOMPARE(Fenwold::Label::textSize(label.get(), QSizeF(100, 100)), QSizeF(0, 0));
        label->setText(QStringLiteral("车联网生活"));
        // Changes the label and also returns the new frame. Position and height stay, only the
        // width follows the text, rounded up so that the last character is not cut.
        const QRect frame = Fenwold::Label::frameFitToTextWidth(label.get());
        const qreal width = QFontMetricsF(label->font()).horizontalAdvance(QStringLiteral("车联网生活"));
        QCOMPARE(frame, QRect(5, 6, int(std::ceil(width)), 20));
        QCOMPARE(label->geometry(), frame);
    }

    void textFieldFactories()
    {
        std::unique_ptr<TextField> plain(Fenwold::TextField::textFieldDefaultWithFrame(QRect(0, 0, 200, 40)));
        QCOMPARE(plain->font().pixelSize(), 14);
        QVERIFY(!plain->font().bold());
        QVERIFY(Fenwold::TextField::isShowAccessoryView(plain.get()));
        QVERIFY(plain->inputAccessoryView());
        // The bar above the keyboard is as wide as the 320-point screen, not as the 200-point
        // field.
        QCOMPARE(plain->inputAccessoryView()->size(), QSize(320, 25));
        QCOMPARE(plain->clearButtonMode(), TextField::ViewMode::WhileEditing);
        QVERIFY(!plain->leftView());

        std::unique_ptr<TextField> bold(Fenwold::TextField::boldTextFieldDefaultWithFrameWithFont(QRect(0, 0, 200, 40), 2));
        QCOMPARE(bold->font().pixelSize(), 16);
        QVERIFY(bold->font().bold());

        // A caption of spaces only counts as no caption, so no left view is made.
        std::unique_ptr<TextField> blank(
            Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabel(QRect(0, 0, 200, 40), 0, QStringLiteral("  ")));
        QVERIFY(!blank->leftView());

        auto *right = new QWidget;
        std::unique_ptr<TextField> captioned(Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabelRightView(
            QRect(0, 0, 200, 40), -2, QStringLiteral("用户名"), right));
        auto *caption = qobject_cast<Label *>(captioned->leftView());
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("用户名"));
        // The caption is 100 points wide and takes its height from the field.
        QCOMPARE(caption->size(), QSize(100, 40));
        // The font offset of -2 applies to the caption too: 14 - 2 = 12.
        QCOMPARE(caption->font().pixelSize(), 12);
        QCOMPARE(captioned->leftViewMode(), TextField::ViewMode::Always);
        QCOMPARE(captioned->rightView(), right);
        QCOMPARE(captioned->rightViewMode(), TextField::ViewMode::Always);
    }

    void keyboardHideBar()
    {
        AppWindow window;
        window.makeKeyAndVisible();
        auto *field = Fenwold::TextField::textFieldDefaultWithFrame(QRect(10, 100, 200, 40));
        // setParent() leaves a widget hidden, so show() has to follow before the field can take
        // the focus.
        field->setParent(&window);
        field->show();
        QWidget *bar = field->inputAccessoryView();
        // On twice: still the one bar.
        Fenwold::TextField::setShowAccessoryView(field, true);
        QCOMPARE(field->inputAccessoryView(), bar);

        window.activateWindow();
        field->setFocus();
        // Window activation and focus may arrive through the event loop, so this waits and retries
        // instead of checking once.
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(bar->isVisible());
        // The bar itself is the button: clicking it takes the focus from the field, which is what
        // hides the keyboard.
        qobject_cast<Button *>(bar)->click();
        QVERIFY(!field->hasFocus());

        // Off removes whatever accessory the field had.
        field->setInputAccessoryView(new QWidget);
        Fenwold::TextField::setShowAccessoryView(field, false);
        QVERIFY(!field->inputAccessoryView());
        QVERIFY(!Fenwold::TextField::isShowAccessoryView(field));

        // Text views the same, the bar as wide as the screen.
        auto *view = new TextView(&window);
        // A TextView built directly starts without the bar; the text field above had it from its
        // factory.
        QVERIFY(!Fenwold::TextView::isShowAccessoryView(view));
        Fenwold::TextView::setShowAccessoryView(view, true);
        QVERIFY(view->inputAccessoryView());
        QCOMPARE(view->inputAccessoryView()->width(), 320);
        view->show();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        qobject_cast<Button *>(view->inputAccessoryView())->click();
        QVERIFY(!view->hasFocus());
    }

    void imageDirection_data()
    {
        // Insets are listed as top, left, bottom, right. For "above", the title's 12 is the
        // picture height 10 plus half the span 2, and its -20 is minus the picture width. The
        // picture's values mirror this with the title's height and width, known only once the font
        // has measured the text.
        QTest::addColumn<int>("direction");
        QTest::addColumn<Geometry::EdgeInsets>("imageInsets");
        QTest::addColumn<Geometry::EdgeInsets>("titleInsets");
        // image 20 x 10, title tw x th, span 4 (half 2); tw and th filled in below.
        QTest::newRow("above") << 0 << Geometry::EdgeInsets{0, 0, -1, -2} << Geometry::EdgeInsets{12, -20, 0, 0};
        QTest::newRow("left") << 1 << Geometry::EdgeInsets{0, 0, 0, 2} << Geometry::EdgeInsets{0, 2, 0, 0};
        QTest::newRow("below") << 2 << Geometry::EdgeInsets{-1, 0, 0, -2} << Geometry::EdgeInsets{0, -20, 12, 0};
        // The title's -42 is -2 x 20 - 2: twice the picture width plus half the span, so that the
        // title passes the picture completely.
        QTest::newRow("right") << 3 << Geometry::EdgeInsets{0, 0, 0, -3} << Geometry::EdgeInsets{0, -42, 0, 0};
        QTest::newRow("centred") << 4 << Geometry::EdgeInsets{0, 0, 0, -2} << Geometry::EdgeInsets{0, -20, 0, 0};
    }

    void imageDirection()
    {
        QFETCH(int, direction);
        QFETCH(Geometry::EdgeInsets, imageInsets);
        QFETCH(Geometry::EdgeInsets, titleInsets);
        Button button;
        // Larger than picture and title together, so both keep their natural size. The centre lies
        // at x 100, which the check for direction 0 uses.
        button.resize(200, 80);
        button.setImage(filled(QSize(20, 10), Qt::red));
        button.setTitle(QStringLiteral("标题"));
        // Measured before the insets are set, as they are computed from this size.
        const QSizeF title = button.titleRect().size();
        const qreal tw = title.width();
        const qreal th = title.height();
        // Stand-ins in the table: -1 = th + half, -2 = -tw, -3 = -2 tw - half.
        auto resolve = [tw, th](Geometry::EdgeInsets in) {
            for (qreal *v : {&in.top, &in.left, &in.bottom, &in.right}) {
                if (*v == -1)
                    *v = th + 2;
                else if (*v == -2)
                    *v = -tw;
                else if (*v == -3)
                    *v = -2 * tw - 2;
            }
            return in;
        };
        Fenwold::Button::setImageDirectionWithSpan(&button, direction, 4);
        QCOMPARE(button.imageEdgeInsets(), resolve(imageInsets));
        QCOMPARE(button.titleEdgeInsets(), resolve(titleInsets));
        const QRectF image = button.imageRect();
        const QRectF text = button.titleRect();
        switch (direction) {
        case 0:
            // Centred content moves by half of an inset. The picture rises by (th + 2) / 2 and the
            // title drops by 12 / 2 = 6, so two edges that would otherwise share the centre line
            // at y 40 end up 2 points apart.
            QCOMPARE(text.top() - image.bottom(), 2.0); // half the span apart
            QCOMPARE(image.center().x(), 100.0);
            break;
        case 2:
            QCOMPARE(image.top() - text.bottom(), 2.0);
            break;
        case 3:
            QVERIFY(image.left() > text.right());
            break;
        case 4:
            // The "centred" direction puts the title on top of the picture, with one common
            // centre.
            QCOMPARE(image.center(), text.center());
            break;
        default:
            break;
        }
    }

    void imageDirectionDoesNothing()
    {
        const Geometry::EdgeInsets none;
        // There is nothing to arrange unless both parts exist, so with only a picture, and further
        // down only a title, the insets keep their zero defaults.
        Button noTitle;
        noTitle.resize(100, 40);
        noTitle.setImage(filled(QSize(20, 10), Qt::red));
        Fenwold::Button::setImageDirectionWithSpan(&noTitle, 0, 4);
        QCOMPARE(noTitle.imageEdgeInsets(), none);

        Button noImage;
        noImage.resize(100, 40);
        noImage.setTitle(QStringLiteral("t"));
        Fenwold::Button::setImageDirection(&noImage, 0);
        QCOMPARE(noImage.titleEdgeInsets(), none);

        Button both;
        both.resize(100, 40);
        both.setImage(filled(QSize(20, 10), Qt::red));
        both.setTitle(QStringLiteral("t"));
        // 5 and -1 are the first values on either side of the valid range 0 to 4.
        Fenwold::Button::setImageDirectionWithSpan(&both, 5, 4);
        Fenwold::Button::setImageDirectionWithSpan(&both, -1, 4);
        QCOMPARE(both.imageEdgeInsets(), none);
        QCOMPARE(both.titleEdgeInsets(), none);
    }

    void buttonFactoriesAndClickBlock()
    {
        std::unique_ptr<GlossyButton> glossy(Fenwold::Button::btnWithDefaultStylewithFrame(QRect(0, 0, 100, 40)));
        QCOMPARE(glossy->tintColor(), QColor(0xb3, 0xdf, 0x57));
        QVERIFY(glossy->graphicsEffect());
        // Taken before the button is selected, as the selected state shows the same colours in
        // reverse order.
        const QList<QColor> up = glossy->gradientColors();
        glossy->setSelected(true);
        QCOMPARE(glossy->gradientColors(), (QList<QColor>{up.crbegin(), up.crend()}));
        std::unique_ptr<GlossyButton> coloured(
            Fenwold::Button::btnWithDefaultStylewithFrameWithTintColor(QRect(), QColor(Qt::red)));
        QCOMPARE(coloured->tintColor(), QColor(Qt::red));
        // The colour argument accepts any variant; a number is no colour and gives the grey
        // default.
        std::unique_ptr<GlossyButton> other(Fenwold::Button::btnWithDefaultStylewithFrameWithTintColor(QRect(), 7));
        QCOMPARE(other->tintColor(), QColor(0x55, 0x55, 0x55));

        std::unique_ptr<Button> blue(Fenwold::Button::btnDefaultFrameTitle(QRect(0, 0, 80, 30), QStringLiteral("登录")));
        QCOMPARE(blue->titleForState(Button::Normal), QStringLiteral("登录"));
        QCOMPARE(blue->font().pixelSize(), 16);
        QCOMPARE(blue->backgroundImageForState(Button::Normal).toImage().pixelColor(0, 0), QColor(0, 0x5b, 0xac));

        int clicks = 0;
        QAbstractButton *seen = nullptr;
        QVERIFY(!Fenwold::Button::buttonClickBlock(blue.get()));
        // The steps 1 and 10 tell the outcomes apart: 1 means the first block stayed, 11 that both
        // ran, 20 that the second was connected twice.
        Fenwold::Button::setClickBlock(blue.get(), [&](QAbstractButton *b) {
            ++clicks;
            seen = b;
        });
        Fenwold::Button::setClickBlock(blue.get(), [&](QAbstractButton *b) {
            clicks += 10;
            seen = b;
        });
        blue->click();
        QCOMPARE(clicks, 10); // the second block replaced the first, one connection
        QCOMPARE(seen, blue.get());
    }

    void navigationScreenshot()
    {
        AppWindow window;
        auto *a = new Screen(QStringLiteral("A"));
        auto *nav = new BaseUINavigationController(a);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        a->view()->setStyleSheet(QStringLiteral("background: #ff0000;"));
        // A QWidget subclass paints a style sheet background only with this attribute set; without
        // it the red checked below would be missing.
        a->view()->setAttribute(Qt::WA_StyledBackground, true);
        // 548 points of window height less the 44-point bar leave 504.
        QCOMPARE(a->view()->size(), QSize(320, 504));
        const QImage shot = Fenwold::ViewController::screenshot(nav);
        QCOMPARE(Fenwold::Image::pointSize(shot), QSizeF(320, 548));
        // pixelColor() counts device pixels while the positions are in points, so each coordinate
        // is multiplied by the scale.
        const qreal scale = shot.devicePixelRatio();
        // x 300 is near the right end of the bar, away from the title and the back button, so
        // plain bar colour is found there.
        QCOMPARE(shot.pixelColor(int(300 * scale), int(5 * scale)), QColor(0, 0x5b, 0xac)); // the bar on top
        QCOMPARE(shot.pixelColor(int(160 * scale), int(300 * scale)), QColor(Qt::red));    // the screen below
        // Any other screen: its view alone.
        QCOMPARE(Fenwold::Image::pointSize(Fenwold::ViewController::screenshot(a)), QSizeF(320, 504));
    }

    void mergeNavBar()
    {
        const QImage bar = filled(QSize(10, 10), Qt::blue).toImage();
        const QImage view = filled(QSize(100, 50), Qt::green).toImage();
        const QImage merged = Fenwold::ViewController::mergeNavBarView(bar, view);
        // The bar picture is stretched from 10 x 10 to the view's width and a height of 44; with
        // the 50 points of the view that makes 94.
        QCOMPARE(Fenwold::Image::pointSize(merged), QSizeF(100, 94));
        const qreal scale = merged.devicePixelRatio(); // the screen's scale (2 by default)
        // Takes points, so half points reach the last pixel: at scale 2, (99.5, 43.5) is pixel
        // (199, 87), the bar's last corner, and y 44 is row 88, the first of the view.
        auto at = [&merged, scale](qreal x, qreal y) { return merged.pixelColor(int(x * scale), int(y * scale)); };
        QCOMPARE(at(0, 0), QColor(Qt::blue));
        QCOMPARE(at(99.5, 43.5), QColor(Qt::blue));
        QCOMPARE(at(50, 44), QColor(Qt::green));
        QCOMPARE(at(99.5, 93.5), QColor(Qt::green));
        // Without a view picture there is no width to stretch the bar to, and the result is null.
        QVERIFY(Fenwold::ViewController::mergeNavBarView(bar, QImage()).isNull());
    }

    void customBarBackButtons()
    {
        CustomNavigationBar bar;
        ViewController titled;
        // 200 wide letters are far more than a back button can hold, so its upper limit of 160
        // points takes effect.
        titled.setTitle(QString(200, QLatin1Char('W')));
        // Has to come before the button is made: the button takes its title from the item shown.
        bar.showItem(&titled, false, {});
        const QPixmap picture = filled(QSize(30, 30), Qt::gray);
        Button *longOne = bar.backButtonWithHighlightLeftCapWidth(picture, picture, 14);
        QCOMPARE(longOne->geometry(), QRect(0, 0, 160, 30));
        QCOMPARE(longOne->titleElideMode(), Qt::ElideRight);
        QCOMPARE(longOne->titleEdgeInsets(), (Geometry::EdgeInsets{0, 6, 0, 3}));
        const QImage drawn = longOne->grab().toImage();
        QCOMPARE(drawn.size(), QSize(160, 30));
        QCOMPARE(drawn.pixelColor(159, 0), QColor(Qt::gray)); // the picture stretched to the width
        bar.setTextOnBackButton(QString(), longOne);
        QCOMPARE(longOne->width(), 21); // 1.5 x 14
        bar.setTextOnBackButton(QStringLiteral("返回"), longOne);
        // The text width plus the same 21 points that an empty title leaves, rounded up.
        const qreal width = QFontMetricsF(longOne->titleFont()).horizontalAdvance(QStringLiteral("返回")) + 21;
        QCOMPARE(longOne->width(), int(std::ceil(width)));
        QCOMPARE(longOne->titleForState(Button::Normal), QStringLiteral("返回"));
        delete longOne;

        // The highlight picture must also serve the selected state, which is the one checked here.
        std::unique_ptr<Button> image(bar.imageBackButtonWithHighlightWithFrame(picture, filled(QSize(30, 30), Qt::red),
                                                                                QRect(0, 0, 50, 30)));
        QCOMPARE(image->backgroundImageForState(Button::Selected).toImage().pixelColor(0, 0), QColor(Qt::red));

        // Background picture and shadow view.
        bar.resize(320, 44);
        bar.setBackgroundWith(filled(QSize(4, 4), Qt::magenta));
        QCOMPARE(bar.grab().toImage().pixelColor(160, 22), QColor(Qt::magenta));
        bar.clearBackground();
        QVERIFY(!bar.navigationBarBackgroundImage());
        auto *shadow = new ImageView;
        bar.setBarShadowImage(shadow);
        QCOMPARE(shadow->parentWidget(), &bar);
        QPointer<ImageView> old(shadow);
        // Setting null deletes the previous shadow view at once. No flushDeletes() comes in
        // between, so a deferred delete would fail the check.
        bar.setBarShadowImage(nullptr);
        QVERIFY(old.isNull());
    }

    void customBarBack()
    {
        AppWindow window;
        auto *home = new Screen(QStringLiteral("Home"));
        window.setRootViewController(new BaseUINavigationController(home));
        window.makeKeyAndVisible();
        auto *root = new Screen(QStringLiteral("Root"));
        // A plain NavigationController on purpose: the custom bar's back() must not depend on the
        // derived class.
        auto *modal = new NavigationController(root);
        home->presentViewController(modal, false);
        modal->pushViewController(new Screen(QStringLiteral("Next")), false);

        CustomNavigationBar bar;
        bar.setNavigationController(modal);
        // Two screens on the stack, so this goes back one. The second call finds only the bottom
        // screen and dismisses the presented controller.
        bar.back();
        QCOMPARE(modal->viewControllers(), QList<ViewController *>{root});
        bar.back();
        QVERIFY(window.presentedViewControllers().isEmpty());
    }
};

// Screen and TestNav use Q_OBJECT inside a .cpp file, so moc's output has to be included below,
// after both classes are complete.
VELMOR_TEST_MAIN(TestNav)
#include "tst_nav.moc"
