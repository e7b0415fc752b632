#pragma once

#include "ContainerViewController.h"

class NavigationBar;

// A stack of screens under a navigation bar. Push, pop and replacement switch the visible screen
// at once (the `animated` flags are accepted for the callers' sake) and, while the stack itself is
// on display, call the lifecycle in this order: old viewWillDisappear, new viewWillAppear, old
// viewDidDisappear, new viewDidAppear. The stack owns its screens; a screen taken off the stack is
// released when control returns to the event loop, unless it is pushed again before that.
class NavigationController : public ContainerViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController *rootViewController = nullptr, QObject *parent = nullptr);
    ~NavigationController() override;

    QList<ViewController *> viewControllers() const;
    virtual void setViewControllers(const QList<ViewController *> &controllers, bool animated);
    ViewController *topViewController() const;
    // The screen the user sees: what the stack presented, else the top screen.
    ViewController *visibleViewController() const;

    // Pushing a screen that is already on the stack does nothing.
    virtual void pushViewController(ViewController *controller, bool animated);
    // Does nothing (answers nullptr) on a stack of one screen.
    virtual ViewController *popViewController(bool animated);
    virtual QList<ViewController *> popToRootViewController(bool animated);
    virtual QList<ViewController *> popToViewController(ViewController *controller, bool animated);

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    virtual void setNavigationBarHidden(bool hidden, bool animated);
    // True while a push or pop is calling the lifecycle of the screens involved.
    bool isTransitioning() const { return m_transitioning; }
    // The area under the bar in which screens' views are shown.
    QRect contentRect() const;

signals:
    void didShowViewController(ViewController *controller, bool animated);

protected:
    void loadView() override;
    // Orientation answers and appearance calls go to the top screen.
    ViewController *shownChildViewController() const override { return topViewController(); }
    void layoutViews() override;
    void childDestroyed() override;
    // The content area under the bar, for the bar as it will be while `child` is on top.
    QSize sizeForChildView(const ViewController *child) const override;
    // Whether the bar is hidden while `child` is on top.
    virtual bool isNavigationBarHiddenFor(const ViewController *child) const
    {
        Q_UNUSED(child) return m_barHidden;
    }

private:
    void adopt(ViewController *controller);
    void release(ViewController *controller);
    void flushReleased();
    void transition(ViewController *from, ViewController *to, bool animated);
    void showTop();
    void refreshBar();

    QList<QPointer<ViewController>> m_stack;
    QList<QPointer<ViewController>> m_released;
    QWidget *m_statusStrip = nullptr;
    NavigationBar *m_bar = nullptr;
    QWidget *m_content = nullptr;
    QPointer<ViewController> m_barScreen;
    bool m_barHidden = false;
    bool m_transitioning = false;
    bool m_flushScheduled = false;
};
