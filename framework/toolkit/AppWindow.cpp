/*
 * Runs a stack of full-size screens inside one window and tells them when they appear and
 * disappear. The root and the presented screens are held in QPointers; the last live presented
 * screen, else the root, is the one on top. A change of screens updates the stack first, then
 * announces it, swaps the views, lifts the overlays again and finally reports completion. While
 * the window is off display no appearance calls are made; showEvent() and hideEvent() make them
 * for the top screen.
 */
#include "AppWindow.h"

#include "ActivityIndicatorView.h"
#include "Geometry.h"
#include "KZWaitIndicator.h"
#include "ViewController.h"

#include <QShowEvent>

namespace {
// Built on first use, so it does not depend on the initialisation order of other statics. Creation
// order matters: keyWindow() falls back to the first live entry.
QList<QPointer<AppWindow>> &windows()
{
    static QList<QPointer<AppWindow>> list;
    return list;
}
// Turns null by itself when the key window is destroyed, which sends keyWindow() to its fallback.
QPointer<AppWindow> &keyPointer()
{
    static QPointer<AppWindow> key;
    return key;
}
} // namespace

AppWindow::AppWindow(QWidget *parent)
    : QWidget(parent)
{
    resize(Geometry::deviceSize());
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    windows().append(this);

    m_networkActivity = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this);
    m_networkActivity->setObjectName(QStringLiteral("networkActivityIndicator"));
    // The mark makes raiseOverlays() lift the spinner above a newly attached screen.
    m_networkActivity->setProperty("toolkitOverlay", true);
    m_networkActivity->setGeometry(networkActivityFrame);
    // The indicator may change on any thread; the spinner follows on this one.
    connect(KZWaitIndicator::sharedKZWaitIndicator(), &KZWaitIndicator::networkActivityIndicatorVisibleChanged, this,
            &AppWindow::followNetworkActivity);
    // The signal reports only later changes, so an activity already running at construction has to
    // be picked up here.
    followNetworkActivity();
}

AppWindow::~AppWindow()
{
    // The root screen is not ours: give it its view back before Qt deletes our children.
    if (m_root) {
        m_root->m_window = nullptr;
        if (QWidget *v = m_root->viewIfLoaded()) {
            v->hide();
            v->setParent(nullptr);
        }
    }
    // Presented screens are children of the window and die in the base destructor, after
    // m_presented is gone. Without the disconnect their destroyed() signal could run the lambda on
    // a dead list.
    for (ViewController *c : presentedViewControllers())
        disconnect(c, &QObject::destroyed, this, nullptr);
    m_presented.clear();
    windows().removeAll(this);
    windows().removeAll(nullptr);
}

AppWindow *AppWindow::keyWindow()
{
    if (keyPointer())
        return keyPointer();
    windows().removeAll(nullptr);
    return windows().isEmpty() ? nullptr : windows().first().data();
}

QSize AppWindow::sizeFor(const ViewController *controller)
{
    const AppWindow *window = controller ? controller->window() : nullptr;
    if (!window)
        window = keyWindow();
    return window ? window->size() : Geometry::deviceSize();
}

void AppWindow::makeKeyWindow()
{
    keyPointer() = this;
}

void AppWindow::makeKeyAndVisible()
{
    makeKeyWindow();
    show();
    raise();
    activateWindow();
}

// Loads the view if needed and puts it on top at full size. Reparenting a widget hides it, so
// show() has to follow setParent().
void AppWindow::attach(ViewController *controller)
{
    QWidget *v = controller->view();
    if (v->parentWidget() != this)
        v->setParent(this);
    v->setGeometry(rect());
    v->show();
    v->raise();
}

// Keeps the order will-disappear, will-appear, swap of the views, did-disappear, did-appear.
// Either side may be null, as with the first root, and equal sides get no appearance calls. Off
// display, a view that is already loaded is still attached, but silently.
void AppWindow::transition(ViewController *from, ViewController *to, bool animated)
{
    if (m_onDisplay && to)
        to->view(); // the incoming screen loads before anything disappears
    if (m_onDisplay && from && from != to)
        from->beginAppearanceTransition(false, animated);
    if (m_onDisplay && to && from != to)
        to->beginAppearanceTransition(true, animated);
    if (to && (m_onDisplay || to->isViewLoaded()))
        attach(to); // else loaded when the window is shown
    if (from && from != to && from->viewIfLoaded())
        from->viewIfLoaded()->hide();
    // attach() has just raised the screen above everything, alerts included, so the overlays must
    // come up again.
    raiseOverlays();
    if (m_onDisplay && from && from != to)
        from->endAppearanceTransition();
    if (m_onDisplay && to && from != to)
        to->endAppearanceTransition();
}

void AppWindow::setRootViewController(ViewController *controller)
{
    if (m_root == controller)
        return;
    ViewController *old = m_root;
    m_root = controller;
    // Set before the transition, so the screen's appearance callbacks already find their window.
    if (controller)
        controller->m_window = this;
    // With screens presented above it, neither the old nor the new root is visible, so neither
    // gets appearance calls. attach() raises the new view, hence the lower() afterwards.
    const bool covered = !presentedViewControllers().isEmpty();
    if (covered) {
        // The root is under presented screens: swap quietly.
        if (controller)
            attach(controller);
        if (controller && controller->viewIfLoaded())
            controller->viewIfLoaded()->lower();
    } else {
        transition(old, controller, false);
    }
    if (old) {
        // The link is cut only after the old root has disappeared, and left alone if the screen
        // now belongs to another window.
        if (old->m_window == this)
            old->m_window = nullptr;
        // The window does not own the old root; a view left as its child would be deleted with it.
        if (QWidget *v = old->viewIfLoaded()) {
            v->hide();
            v->setParent(nullptr);
        }
    }
}

// Bottom to top, without entries whose controller has been destroyed.
QList<ViewController *> AppWindow::presentedViewControllers() const
{
    QList<ViewController *> out;
    for (const auto &c : m_presented) {
        if (c)
            out.append(c);
    }
    return out;
}

ViewController *AppWindow::topViewController() const
{
    const auto presented = presentedViewControllers();
    return presented.isEmpty() ? m_root.data() : presented.last();
}

// A null controller, the root or a screen already presented is ignored, and then the completion
// does not run. This differs from dismissal, which runs its completion even when there is nothing
// to dismiss.
void AppWindow::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller == m_root || presentedViewControllers().contains(controller))
        return;
    ViewController *from = topViewController();
    // Parenting makes the window the owner. The links and the stack are complete before
    // transition(), so callbacks see the new screen as the top one.
    controller->setParent(this);
    controller->m_window = this;
    controller->m_presenting = from;
    if (from)
        from->m_presented = controller;
    m_presented.append(controller);
    // QPointers are already null when destroyed() is emitted, so removing null entries drops
    // exactly the dead screens.
    connect(controller, &QObject::destroyed, this, [this]() { m_presented.removeAll(nullptr); });
    transition(from, controller, animated);
    if (completion)
        completion();
}

// With A, B and C presented, dismissing B leaves A in the stack and releases B and C. Only C gets
// disappearance calls, since B already had its own when C covered it, and A gets the appearance
// calls.
void AppWindow::dismissViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    const QList<ViewController *> presented = presentedViewControllers();
    const int index = presented.indexOf(controller);
    if (index < 0) {
        if (completion)
            completion();
        return;
    }
    ViewController *from = presented.last();
    const QList<ViewController *> gone = presented.mid(index);
    m_presented.clear();
    for (ViewController *c : presented.mid(0, index))
        m_presented.append(c);
    ViewController *to = topViewController();
    if (to)
        to->m_presented = nullptr;
    if (m_onDisplay && from)
        from->beginAppearanceTransition(false, animated);
    if (m_onDisplay && to)
        to->beginAppearanceTransition(true, animated);
    for (ViewController *c : gone) {
        if (c->viewIfLoaded())
            c->viewIfLoaded()->hide();
    }
    if (to)
        attach(to);
    raiseOverlays();
    if (m_onDisplay && from)
        from->endAppearanceTransition();
    if (m_onDisplay && to)
        to->endAppearanceTransition();
    // Released only after the appearance calls, which still need the controllers and their window.
    for (ViewController *c : gone)
        releasePresented(c);
    if (completion)
        completion();
}

void AppWindow::dismissTopViewController(bool animated, std::function<void()> completion)
{
    const auto presented = presentedViewControllers();
    if (presented.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    dismissViewController(presented.last(), animated, std::move(completion));
}

void AppWindow::releasePresented(ViewController *controller)
{
    controller->m_presenting = nullptr;
    controller->m_window = nullptr;
    // Deferred to the event loop, because a screen may be dismissed from one of its own methods.
    controller->deleteLater();
}

void AppWindow::followNetworkActivity()
{
    if (KZWaitIndicator::sharedKZWaitIndicator()->isNetworkActivityIndicatorVisible()) {
        m_networkActivity->startAnimating();
        m_networkActivity->raise();
    } else {
        m_networkActivity->stopAnimating();
    }
}

void AppWindow::raiseOverlays()
{
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->property("toolkitOverlay").toBool() && w->isVisible())
            w->raise();
    }
}

void AppWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring a minimised window also sends a show event; hideEvent() ignores the spontaneous
    // hide before it, so the flag is still set and the top screen is not told twice.
    if (m_onDisplay)
        return;
    m_onDisplay = true;
    if (ViewController *top = topViewController()) {
        attach(top);
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
    // Activation focuses the window's focus widget, else its first focusable child: the window
    // holds the focus itself so no field (and no keyboard) comes up until a screen or a tap asks.
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
}

// Qt calls this for the Tab keys and also when the widget holding the focus gets hidden. Returning
// true tells it the focus has been dealt with.
bool AppWindow::focusNextPrevChild(bool next)
{
    // A focused field that is hidden (its screen covered or gone) hands the focus to the window,
    // as the keyboard goes down when a screen leaves; the focus keys still move between fields.
    if (QWidget *focused = focusWidget(); focused && focused != this && !focused->isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void AppWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_onDisplay)
        return;
    m_onDisplay = false;
    if (ViewController *top = topViewController()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
}

// Covered screens are resized too, so they fit when uncovered. An overlay without the fill mark,
// such as the spinner, keeps its own geometry.
void AppWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        if (w->property("toolkitOverlayFill").toBool() || (m_root && w == m_root->viewIfLoaded()))
            w->setGeometry(rect());
    }
    for (ViewController *c : presentedViewControllers()) {
        if (c->viewIfLoaded())
            c->viewIfLoaded()->setGeometry(rect());
    }
}
