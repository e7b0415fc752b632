/*
 * Keeps a stack of screens and shows the view of the last one below a status strip and navigation
 * bar. Push, pop and replace follow one path: change m_stack, run transition, which sends the
 * appearance calls around showTop, then release the screens that left. Released screens are dealt
 * with later from the event loop, so a caller can still use the pointers it gets back. The stack
 * may change before the view is loaded; loadView then shows whatever is on top.
 */
#include "NavigationController.h"

#include "Geometry.h"
#include "NavigationBar.h"

#include <QPainter>

namespace {
// Fills the area above the bar in the bar's colour, read at each paint so that no copy is kept
// here; white stands in once the bar is gone.
class StatusStrip : public QWidget
{
public:
    explicit StatusStrip(NavigationBar *bar, QWidget *parent)
        : QWidget(parent), m_bar(bar)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_bar ? m_bar->barTintColor() : QColor(Qt::white));
    }

private:
    QPointer<NavigationBar> m_bar;
};
} // namespace

NavigationController::NavigationController(ViewController *rootViewController, QObject *parent)
    : ContainerViewController(parent)
{
    // No transition is needed for the root, as no view exists yet; loadView calls showTop for it.
    if (rootViewController) {
        adopt(rootViewController);
        m_stack.append(rootViewController);
    }
}

NavigationController::~NavigationController() = default;

// Entries become null when a screen is destroyed elsewhere, so the list is filtered; its size is
// the count of living screens.
QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> out;
    for (const auto &c : m_stack) {
        if (c)
            out.append(c);
    }
    return out;
}

ViewController *NavigationController::topViewController() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

// Follows the chain of presented screens to its end: if this controller presents A and A presents
// B, the result is B. With nothing presented it is the top of the stack.
ViewController *NavigationController::visibleViewController() const
{
    ViewController *presented = presentedViewController();
    if (presented) {
        while (presented->presentedViewController())
            presented = presented->presentedViewController();
        return presented;
    }
    return topViewController();
}

// Prepares a screen for the stack. Taking it off m_released matters when it was popped and comes
// back before the flush. setViewControllers also adopts screens that are already in the stack, so
// the connection is unique and one change refreshes the bar once.
void NavigationController::adopt(ViewController *controller)
{
    m_released.removeAll(controller);
    adoptChild(controller);
    connect(controller, &ViewController::navigationItemChanged, this, &NavigationController::refreshBar,
            Qt::UniqueConnection);
}

// Takes a screen that has left the stack off display and queues it for flushReleased. It isn't
// deleted here because the pop may have been started from the screen's own code, and because the
// pop methods return the pointer.
void NavigationController::release(ViewController *controller)
{
    if (!controller)
        return;
    disconnect(controller, &ViewController::navigationItemChanged, this, &NavigationController::refreshBar);
    if (QWidget *v = controller->viewIfLoaded()) {
        v->hide();
        v->setParent(nullptr);
    }
    m_released.append(controller);
    // One queued flush serves all the screens released before it runs.
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(this, &NavigationController::flushReleased, Qt::QueuedConnection);
    }
}

void NavigationController::flushReleased()
{
    // The flag is reset and the list taken over before any deletion, so a release made while a
    // screen is being destroyed starts a new list and a new flush instead of changing the one
    // being walked.
    m_flushScheduled = false;
    const auto released = std::exchange(m_released, {});
    for (const auto &c : released) {
        // Already destroyed, or back in the stack since its release.
        if (!c || m_stack.contains(c))
            continue;
        // A screen with a keeper is handed over to that object and lives on; the others are
        // deleted.
        if (QObject *keeper = c->keeper()) {
            disownChild(c.data());
            c->setParent(keeper);
        }
        else
            delete c.data();
    }
}

void NavigationController::childDestroyed()
{
    // Read before the null entries are removed, since afterwards nothing tells that it was the top
    // that vanished.
    const bool wasTop = !m_stack.isEmpty() && m_stack.last().isNull();
    m_stack.removeAll(nullptr);
    m_released.removeAll(nullptr);
    if (wasTop)
        showTop();
}

// Swaps the displayed screen in a fixed order: load the new view, announce the disappearance, then
// the appearance, swap the views, and finish both in the same order. The appearance calls are made
// just when this controller is itself on display or appearing, and not when from and to are the
// same screen. The stack must already be changed, because showTop reads it.
void NavigationController::transition(ViewController *from, ViewController *to, bool animated)
{
    const bool onDisplay = appearanceState() == AppearanceState::Appeared
        || appearanceState() == AppearanceState::Appearing;
    m_transitioning = true;
    if (onDisplay && to)
        to->view(); // the incoming screen loads before anything disappears
    if (onDisplay && from && from != to)
        from->beginAppearanceTransition(false, animated);
    if (onDisplay && to && from != to)
        to->beginAppearanceTransition(true, animated);
    showTop();
    if (onDisplay && from && from != to)
        from->endAppearanceTransition();
    if (onDisplay && to && from != to)
        to->endAppearanceTransition();
    m_transitioning = false;
    if (to)
        emit didShowViewController(to, animated);
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    // A screen can be in the stack once, so pushing it again does nothing.
    if (!controller || m_stack.contains(controller))
        return;
    ViewController *from = topViewController();
    adopt(controller);
    m_stack.append(controller);
    transition(from, controller, animated);
}

ViewController *NavigationController::popViewController(bool animated)
{
    // The last living screen cannot be popped.
    if (viewControllers().size() < 2)
        return nullptr;
    ViewController *from = topViewController();
    m_stack.removeAll(from);
    ViewController *to = topViewController();
    transition(from, to, animated);
    // Released after the transition, so the screen gets its closing appearance call before its
    // view loses its parent.
    release(from);
    return from;
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller, bool animated)
{
    const QList<ViewController *> all = viewControllers();
    // With A, B, C, D and a pop to B, the index is 1, C and D are released and A and B stay. Just
    // D, the old top, gets disappearance calls. An unknown screen or the current top gives an
    // empty list.
    const int index = all.indexOf(controller);
    if (index < 0 || index == all.size() - 1)
        return {};
    const QList<ViewController *> popped = all.mid(index + 1);
    ViewController *from = all.last();
    m_stack.clear();
    for (ViewController *c : all.mid(0, index + 1))
        m_stack.append(c);
    transition(from, controller, animated);
    for (ViewController *c : popped)
        release(c);
    return popped;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    const QList<ViewController *> all = viewControllers();
    if (all.isEmpty())
        return {};
    // With the root alone on the stack this returns an empty list, as the root is already the top.
    return popToViewController(all.first(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    // The old screens and top are noted before the stack is cleared. Going from A, B, C to A, D
    // makes the transition run from C to D, and then B and C are released while A stays adopted.
    const QList<ViewController *> old = viewControllers();
    ViewController *from = topViewController();
    m_stack.clear();
    for (ViewController *c : controllers) {
        // Null entries and repeats are skipped; the first place of a repeated screen counts.
        if (!c || m_stack.contains(c))
            continue;
        adopt(c);
        m_stack.append(c);
    }
    // Screens below the top are not on display.
    for (const auto &c : std::as_const(m_stack)) {
        if (c != m_stack.last() && c->viewIfLoaded())
            c->viewIfLoaded()->hide();
    }
    transition(from, topViewController(), animated);
    for (ViewController *c : old) {
        if (!m_stack.contains(c))
            release(c);
    }
}

NavigationBar *NavigationController::navigationBar()
{
    // Asking for the view makes loadView run if it hasn't yet, and that creates the bar.
    view();
    return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    Q_UNUSED(animated)
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    if (isViewLoaded())
        layoutViews();
}

// The area below strip and bar, in this view's coordinates. With a strip of 20 and a bar of 44, a
// view 480 high leaves 416 from y = 64; with the bar hidden it is the whole view. Before loading,
// the device size is used.
QRect NavigationController::contentRect() const
{
    const QWidget *v = viewIfLoaded();
    const QSize size = v ? v->size() : Geometry::deviceSize();
    const int top = m_barHidden ? 0 : Geometry::statusBarHeight + Geometry::navigationBarHeight;
    return QRect(0, top, size.width(), qMax(0, size.height() - top));
}

QSize NavigationController::sizeForChildView(const ViewController *child) const
{
    const QSize own = shownSize();
    // Asks about this child rather than reading m_barHidden, so the size can be worked out for a
    // screen that isn't on top.
    const int top = isNavigationBarHiddenFor(child) ? 0 : Geometry::statusBarHeight + Geometry::navigationBarHeight;
    return QSize(own.width(), qMax(0, own.height() - top));
}

void NavigationController::loadView()
{
    QWidget *root = makeRootView();
    m_bar = new NavigationBar(root);
    m_statusStrip = new StatusStrip(m_bar, root);
    m_content = new QWidget(root);
    // Has to come before layoutViews, which finds the root through viewIfLoaded, and after
    // m_content is made, which showTop needs.
    setView(root);
    layoutViews();
    showTop();
}

void NavigationController::layoutViews()
{
    QWidget *root = viewIfLoaded();
    if (!root || !m_bar)
        return;
    const int w = root->width();
    m_statusStrip->setGeometry(0, 0, w, Geometry::statusBarHeight);
    m_bar->setGeometry(0, Geometry::statusBarHeight, w, Geometry::navigationBarHeight);
    m_statusStrip->setVisible(!m_barHidden);
    m_bar->setVisible(!m_barHidden);
    m_content->setGeometry(contentRect());
    // Just the top view follows a new size; a lower one gets its geometry from showTop when it
    // comes up.
    if (ViewController *top = topViewController()) {
        if (QWidget *v = top->viewIfLoaded())
            v->setGeometry(0, 0, m_content->width(), m_content->height());
    }
}

void NavigationController::showTop()
{
    // Without a loaded view there is nowhere to show a screen, and its view should not be loaded
    // early.
    if (!m_content)
        return;
    ViewController *top = topViewController();
    for (const auto &c : std::as_const(m_stack)) {
        if (c && c != top && c->viewIfLoaded())
            c->viewIfLoaded()->hide();
    }
    if (top) {
        QWidget *v = top->view();
        // Moving a widget to a new parent hides it, so show comes after; a view already in place
        // is not moved again.
        if (v->parentWidget() != m_content)
            v->setParent(m_content);
        v->setGeometry(0, 0, m_content->width(), m_content->height());
        v->show();
        v->raise();
    }
    refreshBar();
}

// Rebuilds the bar from the top screen, after a change of the stack or of a screen's navigation
// item. The back button is asked for when more than one living screen is in the stack, and its
// callback checks that this controller still exists.
void NavigationController::refreshBar()
{
    if (!m_bar)
        return;
    ViewController *top = topViewController();
    QPointer<NavigationController> self(this);
    m_bar->showItem(top, viewControllers().size() > 1, [self]() {
        if (self)
            self->popViewController(true);
    });
}
