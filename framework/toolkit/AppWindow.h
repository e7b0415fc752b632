#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ViewController.h"

class ActivityIndicatorView;

// The program's phone-sized window: one root screen, switchable, with screens presented over it
// full-size. The root screen is not owned (its owner may switch back to it later); presented
// screens are owned from presentation until their dismissal, when they are released.
// Appearance: the root appears when the window is shown; presenting makes the screen below
// disappear and the new one appear (will/will/did/did, as in a push), dismissal the reverse.
// Presentation and dismissal take effect at once; completions run right after.
// The status-bar area shows the network activity spinner above every screen while the shared
// KZWaitIndicator counts a running activity.
class AppWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AppWindow(QWidget *parent = nullptr);
    ~AppWindow() override;

    // The window toasts, alerts and sheets go to when no other is named: the last one made key,
    // else the first one created.
    static AppWindow *keyWindow();
    // The size of the window `controller` shows in: its own, else the key window's, else the
    // configured device size (before any window exists).
    static QSize sizeFor(const ViewController *controller = nullptr);
    void makeKeyWindow();
    void makeKeyAndVisible();

    ViewController *rootViewController() const { return m_root; }
    void setRootViewController(ViewController *controller);

    void presentViewController(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses `controller` and everything presented above it.
    void dismissViewController(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses the topmost presented screen, if any.
    void dismissTopViewController(bool animated, std::function<void()> completion = {});
    QList<ViewController *> presentedViewControllers() const;
    // The topmost presented screen, else the root.
    ViewController *topViewController() const;

    // Raises overlays (alerts, sheets, toasts: widgets marked with the property
    // "toolkitOverlay") above the screens.
    void raiseOverlays();

    // The status bar's network activity spinner: animating and shown while KZWaitIndicator is
    // visible, hidden otherwise.
    ActivityIndicatorView *networkActivityIndicator() const { return m_networkActivity; }
    static constexpr QRect networkActivityFrame{6, 3, 14, 14};

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void attach(ViewController *controller);
    void transition(ViewController *from, ViewController *to, bool animated);
    void releasePresented(ViewController *controller);
    void followNetworkActivity();

    QPointer<ViewController> m_root;
    QList<QPointer<ViewController>> m_presented;
    bool m_onDisplay = false;
    ActivityIndicatorView *m_networkActivity = nullptr;
};
