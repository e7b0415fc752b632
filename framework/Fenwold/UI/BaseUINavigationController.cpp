/*
 * Gives a navigation stack its blue bar, a bar visibility chosen by each screen, and a drag to the
 * right that goes back. The recognizer watches mouse events through an application-wide filter,
 * decides once per touch whether the drag belongs to it, then moves the top screen with the
 * pointer and pops it if it was dragged far enough. The controller creates the recognizer on
 * demand, at the latest on the first push, and on pushing it also gives screens a block that
 * applies their bar preference when they appear.
 */
#include "BaseUINavigationController.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "NavigationBar.h"

#include "ScrollView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

const char *const BaseUINavigationController::barColor = "#005bac";

// ---- FullscreenPopGestureRecognizer

FullscreenPopGestureRecognizer::FullscreenPopGestureRecognizer(BaseUINavigationController *navigationController)
    : QObject(navigationController)
    , m_navigationController(navigationController)
{
    // Touches land on the stack's descendants; the application filter sees them all first.
    qApp->installEventFilter(this);
}

FullscreenPopGestureRecognizer::~FullscreenPopGestureRecognizer()
{
    qApp->removeEventFilter(this);
}

// The plain decision, working only on the values passed in. An edge limit of 0 or less means the
// drag may start anywhere; with a limit of 40, a touch at x = 40 is accepted and one at 41 is
// refused. A drag to the left is refused as well.
bool FullscreenPopGestureRecognizer::gestureRecognizerShouldBegin(const PopGestureInput &input)
{
    if (input.stackCount < 2)
        return false;
    if (input.interactivePopDisabled)
        return false;
    if (input.maxAllowedInitialDistanceToLeftEdge > 0 && input.touchX > input.maxAllowedInitialDistanceToLeftEdge)
        return false;
    if (input.transitioning)
        return false;
    return input.translationX > 0;
}

// Collects the present state of the stack for the decision above. The location must be in the
// stack view's coordinates, since its x is compared with the top screen's edge limit.
bool FullscreenPopGestureRecognizer::gestureRecognizerShouldBegin(const QPointF &location,
                                                                  const QPointF &translation) const
{
    BaseUINavigationController *nav = m_navigationController;
    if (!nav)
        return false;
    PopGestureInput input;
    input.stackCount = int(nav->viewControllers().size());
    if (ViewController *top = nav->topViewController()) {
        input.interactivePopDisabled = top->fd_interactivePopDisabled();
        input.maxAllowedInitialDistanceToLeftEdge = top->fd_interactivePopMaxAllowedInitialDistanceToLeftEdge();
    }
    input.touchX = location.x();
    input.transitioning = nav->isTransitioning();
    input.translationX = translation.x();
    return gestureRecognizerShouldBegin(input);
}

// Walks from the touched widget up to, but not including, the stack view, looking for something
// that needs the drag itself. A text field settles the matter at once: enabled, it keeps the drag
// for selecting text; disabled, it gives it up without its parents being asked.
bool FullscreenPopGestureRecognizer::contentTakesDragRight(QWidget *widget, const QWidget *root)
{
    for (QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<ScrollView *>(w); scroll && scroll->scrollsOnDragRight())
            return true;
        if (w->property(takesHorizontalDragsProperty).toBool())
            return true;
        // Text is selected by dragging across it.
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            return w->isEnabled();
    }
    return false;
}

QWidget *FullscreenPopGestureRecognizer::stackView() const
{
    return m_navigationController ? m_navigationController->viewIfLoaded() : nullptr;
}

// Follows one left-button touch from press to release. Presses are only observed and passed on;
// moves and the release are swallowed once the gesture has begun, so the widgets below stop
// reacting to them.
bool FullscreenPopGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *root = stackView();
    // An application filter sees events for every object, so whatever is not a widget within this
    // visible stack is let through untouched.
    if (!m_enabled || !widget || !root || !root->isVisible() || (widget != root && !root->isAncestorOf(widget)))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);

    if (type == QEvent::MouseButtonPress) {
        // A press that a widget ignores is offered to its parents and comes through here again.
        // The tracking flag keeps the first, innermost widget as the touched one.
        if (mouse->button() != Qt::LeftButton || m_tracking)
            return false;
        m_tracking = true;
        m_state = State::Possible;
        m_startGlobal = mouse->globalPosition();
        m_startLocal = root->mapFromGlobal(mouse->globalPosition());
        m_touched = widget;
        // Settled at the press and kept for the whole touch.
        m_contentTakesDrag = contentTakesDragRight(widget, root);
        return false;
    }
    if (!m_tracking)
        return false;
    const QPointF translation = mouse->globalPosition() - m_startGlobal;

    if (type == QEvent::MouseMove) {
        if (m_state == State::Possible) {
            // Too small a movement leaves the question open, so a slightly unsteady tap still
            // works as a tap.
            if (qMax(qAbs(translation.x()), qAbs(translation.y())) < recognitionDistance)
                return false;
            // A drag of 12 across and 5 down counts as horizontal; equal amounts do not. The
            // verdict is final for this touch: after Failed, later moves are passed on even if
            // they turn to the right.
            const bool horizontal = qAbs(translation.x()) > qAbs(translation.y());
            m_state = horizontal && !m_contentTakesDrag && gestureRecognizerShouldBegin(m_startLocal, translation)
                ? State::Began
                : State::Failed;
            if (m_state == State::Began) {
                // The touched control no longer gets its click.
                if (auto *button = qobject_cast<QAbstractButton *>(m_touched.data()))
                    button->setDown(false);
                ViewController *top = m_navigationController->topViewController();
                m_moved = top ? top->viewIfLoaded() : nullptr;
            }
        }
        if (m_state != State::Began)
            return false;
        follow(translation);
        return true;
    }

    // Release.
    if (mouse->button() != Qt::LeftButton)
        return false;
    // Remembered because the state is reset below, while the return value must still swallow the
    // release that belongs to a begun gesture.
    const bool began = m_state == State::Began;
    m_tracking = false;
    if (began)
        finish(translation);
    m_state = State::Possible;
    return began;
}

void FullscreenPopGestureRecognizer::follow(const QPointF &translation)
{
    // Moving back left of the starting point gives a negative translation, which is held at 0 so
    // the screen never leaves its place to the left.
    if (m_moved)
        m_moved->move(qMax(0, int(translation.x())), m_moved->y());
}

// Returns the screen to x = 0 in either case, then pops if the drag passed half its width: at a
// width of 375 the middle is 187.5, so 188 pops and 187 does not. The stack size is checked again
// because it may have changed during the drag.
void FullscreenPopGestureRecognizer::finish(const QPointF &translation)
{
    QWidget *moved = m_moved;
    m_moved = nullptr;
    if (moved)
        moved->move(0, moved->y());
    BaseUINavigationController *nav = m_navigationController;
    const int width = moved ? moved->width() : (stackView() ? stackView()->width() : 0);
    if (nav && translation.x() > width / 2.0 && nav->viewControllers().size() > 1)
        nav->popViewController(true);
}

// ---- BaseUINavigationController

BaseUINavigationController::BaseUINavigationController(ViewController *rootViewController, QObject *parent)
    : NavigationController(rootViewController, parent)
{
}

BaseUINavigationController::~BaseUINavigationController() = default;

// The base class runs first, and the colours and font are then applied to its bar. Only the size
// of the title font is changed, so its family and weight stay as they were.
void BaseUINavigationController::loadView()
{
    NavigationController::loadView();
    NavigationBar *bar = navigationBar();
    bar->setBarTintColor(Fenwold::Color::colorWithHexString(QLatin1String(barColor)));
    bar->setTitleColor(Qt::white);
    // Items without a picture of their own (the plain back arrow) stay readable on the blue.
    bar->setTintColor(Qt::white);
    QFont font = bar->titleFont();
    font.setPixelSize(titlePointSize);
    bar->setTitleFont(font);
}

void BaseUINavigationController::setTabBarItemWithTitleNormalImageHighlitedImage(const QString &title,
                                                                                 const QString &normalImage,
                                                                                 const QString &highlitedImage)
{
    const QSizeF side(30, 30);
    auto picture = [&side](const QString &name) {
        // A name that yields no picture leaves the item with an empty image instead of passing a
        // null one to the scaling.
        const QImage image = Fenwold::Image::imageNamed(name);
        return image.isNull() ? QImage() : Fenwold::Image::scaledToSize(image, side);
    };
    // The present item is copied, changed and set back, so its other fields survive.
    TabBarItem item = tabBarItem();
    item.title = title;
    item.image = picture(normalImage);
    item.selectedImage = picture(highlitedImage);
    setTabBarItem(item);
}

// With only the root left there is nothing to pop, so the whole navigation controller is dismissed
// instead.
void BaseUINavigationController::goBack(NavigationController *navigationController)
{
    if (!navigationController)
        return;
    if (navigationController->viewControllers().size() > 1)
        navigationController->popViewController(true);
    else
        navigationController->dismissViewController(true);
}

FullscreenPopGestureRecognizer *BaseUINavigationController::fd_fullscreenPopGestureRecognizer()
{
    // Made once and owned by this controller as its QObject parent. Later calls return the same
    // one, so only one filter is installed per stack.
    if (!m_popGesture)
        m_popGesture = new FullscreenPopGestureRecognizer(this);
    return m_popGesture;
}

// A screen's own preference counts only once it carries the appearance block; otherwise the base
// class decides.
bool BaseUINavigationController::isNavigationBarHiddenFor(const ViewController *child) const
{
    if (m_appearanceEnabled && child && child->fd_willAppearInjectBlock())
        return child->fd_prefersNavigationBarHidden();
    return NavigationController::isNavigationBarHiddenFor(child);
}

void BaseUINavigationController::pushViewController(ViewController *controller, bool animated)
{
    fd_fullscreenPopGestureRecognizer();
    if (!controller)
        return;
    if (m_appearanceEnabled) {
        // The block is stored in the screens and may outlive this controller, so it holds a
        // guarded pointer and does nothing once the controller is gone.
        QPointer<BaseUINavigationController> self(this);
        const ViewController::WillAppearInjectBlock block = [self](ViewController *screen, bool appearAnimated) {
            if (self && screen)
                self->setNavigationBarHidden(screen->fd_prefersNavigationBarHidden(), appearAnimated);
        };
        controller->setFd_willAppearInjectBlock(block);
        ViewController *top = topViewController();
        // The screen being covered gets the block too if it has none, so that its own bar
        // preference is applied when it appears again. An existing block is left alone.
        if (top && !top->fd_willAppearInjectBlock())
            top->setFd_willAppearInjectBlock(block);
    }
    // A controller already on the stack is not pushed twice, though by now its appearance block
    // has been renewed.
    if (viewControllers().contains(controller))
        return;
    // Set before the push: false for the first screen on an empty stack, true for those above it.
    controller->setHidesBottomBarWhenPushed(!viewControllers().isEmpty());
    NavigationController::pushViewController(controller, animated);
}
