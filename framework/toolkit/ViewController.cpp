/*
 * Holds the state behind one screen: a root widget loaded on demand, navigation bar items, a place
 * in a tree of parent and child screens, and an appearance state. view() loads the widget, sizes
 * it from plannedViewSize() and then calls viewDidLoad(). Lookups for the window, stack or
 * presenter climb m_parentViewController, and the window is read from the outermost screen.
 * Appearance takes two calls, beginAppearanceTransition() then endAppearanceTransition(), each
 * reaching the children after the screen's own hook. Widgets, items and related screens sit in
 * QPointers, so one deleted elsewhere reads as null.
 */
#include "ViewController.h"

#include "OwnedWidget.h"

#include "AppWindow.h"
#include "BarButtonItem.h"
#include "Geometry.h"
#include "NavigationController.h"
#include "TabBarController.h"

namespace {
// Whether `widget` lies in `ancestor` and shows with it: no widget between them is hidden on
// purpose (before the window is first shown every widget counts as hidden, so only an explicit
// hide counts).
bool shownWithin(const QWidget *widget, const QWidget *ancestor)
{
    if (!ancestor)
        return false;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Tested before the hidden check, so a hidden `ancestor` still counts: the answer concerns
        // only what lies below it. A null `widget` skips the loop and gives false.
        if (w == ancestor)
            return true;
        if ((w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) || w->isWindow())
            return false;
    }
    return false;
}
} // namespace

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // An item listed on both sides is deleted once: its other QPointer is null by the time the
    // second loop gets there.
    for (const auto &item : std::as_const(m_leftItems))
        delete item.data();
    for (const auto &item : std::as_const(m_rightItems))
        delete item.data();
    delete m_titleView.data();
    // Child screens outlive this line, as QObject deletes them afterwards. Their views placed
    // inside this one go with it, which nulls their m_view and leaves their destructors nothing to
    // delete twice.
    delete m_view.data();
}

QWidget *ViewController::view()
{
    if (!m_view) {
        loadView();
        // An override of loadView() that sets no view gets a plain widget, so viewDidLoad() can
        // rely on one.
        if (!m_view)
            setView(new QWidget);
        const QSize planned = plannedViewSize();
        if (planned.isValid())
            m_view->resize(planned);
        // m_view is already set here, so a call to view() from viewDidLoad() returns it instead of
        // loading again.
        viewDidLoad();
    }
    return m_view;
}

QSize ViewController::plannedViewSize() const
{
    // A contained screen takes its size from its parent alone and never falls through to m_window.
    // The parent's view is read with viewIfLoaded(), so that asking for a size does not load it.
    if (m_parentViewController) {
        const QSize given = m_parentViewController->sizeForChildView(this);
        if (given.isValid())
            return given;
        // A screen that places its child screens itself: a child starts at its parent's size.
        if (const QWidget *parentView = m_parentViewController->viewIfLoaded())
            return parentView->size();
        return {};
    }
    if (m_window)
        return m_window->size();
    return {};
}

int ViewController::visibleHeight() const
{
    const QSize planned = plannedViewSize();
    if (planned.isValid())
        return planned.height();
    const int height = m_view ? m_view->height() : Geometry::deviceSize().height();
    // For example, a 667-point view less 64 points of bars and a bottom bar of 49 leaves 554; a
    // view shorter than its bars gives 0, not a negative height.
    return qMax(0, height - Geometry::statusBarHeight - Geometry::navigationBarHeight
                       - TabBarController::bottomBarHeight(this));
}

QSize ViewController::shownSize() const
{
    const QSize planned = plannedViewSize();
    if (planned.isValid())
        return planned;
    return m_view ? m_view->size() : Geometry::deviceSize();
}

void ViewController::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    // Stored before the signals, so a slot that reads title() gets the new text.
    m_title = title;
    emit titleChanged(title);
    emit navigationItemChanged();
}

void ViewController::setTitleView(QWidget *view)
{
    if (replaceOwnedWidget(m_titleView, view))
        emit navigationItemChanged();
}

static QList<BarButtonItem *> livingItems(const QList<QPointer<BarButtonItem>> &slot)
{
    QList<BarButtonItem *> out;
    for (const auto &item : slot) {
        // Items deleted elsewhere leave null entries in the slot; skipping them makes the first
        // living item the one the single-item getters return.
        if (item)
            out.append(item);
    }
    return out;
}

QList<BarButtonItem *> ViewController::leftBarButtonItems() const
{
    return livingItems(m_leftItems);
}

QList<BarButtonItem *> ViewController::rightBarButtonItems() const
{
    return livingItems(m_rightItems);
}

BarButtonItem *ViewController::leftBarButtonItem() const
{
    const auto items = leftBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

BarButtonItem *ViewController::rightBarButtonItem() const
{
    const auto items = rightBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

void ViewController::setItems(QList<QPointer<BarButtonItem>> &slot, const QList<BarButtonItem *> &items)
{
    // Items no longer listed are released; listed ones become ours.
    for (const auto &old : std::as_const(slot)) {
        // Deletion waits for the event loop, because the item being replaced may be the one whose
        // click led here.
        if (old && !items.contains(old.data()))
            old->deleteLater();
    }
    slot.clear();
    for (BarButtonItem *item : items) {
        if (!item)
            continue;
        // Null entries are dropped, and the signal below goes out even when the new list equals
        // the old one.
        item->setParent(this);
        slot.append(item);
    }
    emit navigationItemChanged();
}

void ViewController::setLeftBarButtonItems(const QList<BarButtonItem *> &items)
{
    setItems(m_leftItems, items);
}

void ViewController::setRightBarButtonItems(const QList<BarButtonItem *> &items)
{
    setItems(m_rightItems, items);
}

void ViewController::setLeftBarButtonItem(BarButtonItem *item)
{
    // A null item empties the side.
    setLeftBarButtonItems(item ? QList<BarButtonItem *>{item} : QList<BarButtonItem *>{});
}

void ViewController::setRightBarButtonItem(BarButtonItem *item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem *>{item} : QList<BarButtonItem *>{});
}

void ViewController::setHidesBackButton(bool hides)
{
    if (m_hidesBackButton == hides)
        return;
    m_hidesBackButton = hides;
    emit navigationItemChanged();
}

NavigationController *ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller does not find itself, and the
    // nearest enclosing one wins.
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    }
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *p = m_parentViewController; p; p = p->m_parentViewController) {
        if (auto *tabs = qobject_cast<TabBarController *>(p))
            return tabs;
    }
    return nullptr;
}

void ViewController::setTabBarItem(const TabBarItem &item)
{
    m_tabBarItem = item;
    emit tabBarItemChanged();
}

AppWindow *ViewController::window() const
{
    const ViewController *c = this;
    while (c->m_parentViewController)
        c = c->m_parentViewController;
    return c->m_window;
}

ViewController *ViewController::presentingViewController() const
{
    // Each level is checked on the way up, so a screen inside a presented container gets that
    // container's presenter.
    const ViewController *c = this;
    while (c) {
        if (c->m_presenting)
            return c->m_presenting;
        c = c->m_parentViewController;
    }
    return nullptr;
}

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    AppWindow *w = window();
    // A null controller ends here too, and `completion` is not run.
    if (!w || !controller) {
        qWarning("ViewController::presentViewController: screen is not in a window");
        return;
    }
    w->presentViewController(controller, animated, std::move(completion));
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    AppWindow *w = window();
    if (!w)
        return;
    // The presented screen sits on the outermost container of this screen.
    const ViewController *outer = this;
    while (outer->m_parentViewController)
        outer = outer->m_parentViewController;
    // What was presented goes first: if A presents B and B presents C, a call from within B closes
    // C and leaves B up. With nothing to dismiss, `completion` runs at once.
    if (outer->m_presented)
        w->dismissViewController(outer->m_presented, animated, std::move(completion));
    else if (outer->m_presenting)
        w->dismissViewController(const_cast<ViewController *>(outer), animated, std::move(completion));
    else if (completion)
        completion();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    m_lastAnimated = animated;
    if (appearing) {
        // Repeats are ignored, but a reversal is not: `true` during Disappearing moves to
        // Appearing, and the later end call then sends viewDidAppear() with no viewDidDisappear()
        // before it.
        if (m_appearance == AppearanceState::Appeared || m_appearance == AppearanceState::Appearing)
            return;
        // Loads the view now, so that viewDidLoad() has run before the block and viewWillAppear().
        view();
        m_appearance = AppearanceState::Appearing;
        // The block first: what the screen's own viewWillAppear() does has the last word.
        if (m_fdWillAppear) {
            const WillAppearInjectBlock block = m_fdWillAppear; // may replace itself
            block(this, animated);
        }
        viewWillAppear(animated);
    } else {
        if (m_appearance == AppearanceState::Disappeared || m_appearance == AppearanceState::Disappearing)
            return;
        m_appearance = AppearanceState::Disappearing;
        viewWillDisappear(animated);
    }
    forwardAppearanceTransition(true, appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // The state settles before the hook runs, so isVisible() is already true inside
    // viewDidAppear(). With no transition open, nothing is sent, to the children either.
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(m_lastAnimated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(m_lastAnimated);
    } else {
        return;
    }
    forwardAppearanceTransition(false, false, m_lastAnimated);
}

// A child screen appears with this screen only while its view is shown in this screen's view, as
// on the phone a child whose view is not in the view tree appears only when it is put there (and
// told so by whoever puts it there).
void ViewController::forwardAppearanceTransition(bool begin, bool appearing, bool animated)
{
    // Loops over a fresh list, so a hook that adds a child does not disturb it. End and disappear
    // calls go to every child, since one that never began appearing ignores them by its own state.
    for (ViewController *child : childViewControllers()) {
        if (!begin) {
            child->endAppearanceTransition();
        } else if (!appearing) {
            child->beginAppearanceTransition(false, animated);
        } else {
            // Only a child on display in this view appears with it.
            if (shownWithin(child->viewIfLoaded(), m_view))
                child->beginAppearanceTransition(true, animated);
        }
    }
}

void ViewController::addChildViewController(ViewController *child)
{
    if (!child || child == this || m_children.contains(child))
        return;
    // Makes this screen delete the child with itself. Adding sends no appearance call, even when
    // this screen is already visible.
    child->setParent(this);
    child->m_parentViewController = this;
    m_children.append(child);
}

QList<ViewController *> ViewController::childViewControllers() const
{
    QList<ViewController *> out;
    for (const auto &child : m_children)
        if (child)
            out.append(child);
    return out;
}

void ViewController::setFd_interactivePopMaxAllowedInitialDistanceToLeftEdge(float distance)
{
    m_fdMaxDistance = qMax(distance, 0.0f);
}

void ViewController::loadView()
{
    auto *v = new QWidget;
    // The size it will be shown at when its container or window is known already.
    const QSize planned = plannedViewSize();
    v->resize(planned.isValid() ? planned : Geometry::deviceSize());
    setView(v);
}

void ViewController::setView(QWidget *view)
{
    m_view = view;
    // Names the screen on its view, for helpers that work from a widget (the keyboard manager).
    if (view)
        view->setProperty("velmorViewController", QVariant::fromValue(static_cast<QObject *>(this)));
}
