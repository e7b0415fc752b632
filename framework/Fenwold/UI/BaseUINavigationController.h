#pragma once

#include "NavigationController.h"

#include <QImage>
#include <QPoint>
#include <QPointer>

class BaseUINavigationController;

// What decides whether the full-screen back pan may begin.
struct PopGestureInput
{
    int stackCount = 0;              // screens on the stack
    bool interactivePopDisabled = false; // of the top screen
    float maxAllowedInitialDistanceToLeftEdge = 0; // of the top screen, 0 for no limit
    qreal touchX = 0;                // where the touch began, in the stack's view
    bool transitioning = false;      // a push or pop is under way
    qreal translationX = 0;          // the pan's horizontal move so far
};

// The full-screen back pan of a BaseUINavigationController: one finger (the left mouse button)
// pressed anywhere on the stack's view and moved to the right takes the top screen with it; let
// go past half the width, the screen is popped, else it slides back. A move that is more
// vertical than horizontal is left to the views below, and so is a drag on content that takes
// it itself: a scroll view away from its left end, a text field, a view marked with
// takesHorizontalDragsProperty (a map). Once the pan has begun, it takes the touch's further events.
class FullscreenPopGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    enum class State { Possible, Began, Failed };
    // Movement, in points, before a pan is recognised.
    static constexpr int recognitionDistance = 10;

    explicit FullscreenPopGestureRecognizer(BaseUINavigationController *navigationController);
    ~FullscreenPopGestureRecognizer() override;

    // The gesture delegate's rule, tested in this order: at least 2 screens, the top one not
    // disabled, the touch within the top one's distance limit (when above 0), no transition
    // under way, a move to the right.
    static bool gestureRecognizerShouldBegin(const PopGestureInput &input);
    // The same for the stack as it is now.
    bool gestureRecognizerShouldBegin(const QPointF &location, const QPointF &translation) const;

    // A view property (bool): drags on the view and its children are the view's own.
    static constexpr const char *takesHorizontalDragsProperty = "takesHorizontalDrags";
    // Whether a press on `widget` (below `root`) starts a drag its content takes.
    static bool contentTakesDragRight(QWidget *widget, const QWidget *root);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Whether a touch is being followed, and what became of it.
    bool isTracking() const { return m_tracking; }
    State state() const { return m_state; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *stackView() const;
    void follow(const QPointF &translation);
    void finish(const QPointF &translation);

    QPointer<BaseUINavigationController> m_navigationController;
    bool m_enabled = true;
    bool m_tracking = false;
    State m_state = State::Possible;
    QPointF m_startGlobal;
    QPointF m_startLocal;
    QPointer<QWidget> m_touched;
    bool m_contentTakesDrag = false;
    QPointer<QWidget> m_moved; // the top screen's view while it follows the pan
};

// Every navigation stack of the program: the app's bar (blue "#005bac", white 18-point title),
// the bottom bar hidden for every screen pushed above the first, the full-screen back pan, and
// the bar shown or hidden by each screen's fd_prefersNavigationBarHidden (while
// fd_viewControllerBasedNavigationBarAppearanceEnabled, the default).
class BaseUINavigationController : public NavigationController
{
    Q_OBJECT
public:
    // initWithCustomStyleWithRootViewController
    explicit BaseUINavigationController(ViewController *rootViewController = nullptr, QObject *parent = nullptr);
    ~BaseUINavigationController() override;

    // The stack's tab item: the title, the pictures redrawn at 30 x 30 points.
    void setTabBarItemWithTitleNormalImageHighlitedImage(const QString &title, const QString &normalImage,
                                                         const QString &highlitedImage);

    // Pushing a screen already on the stack does nothing. The pushed screen hides the bottom bar
    // unless it is the first one.
    void pushViewController(ViewController *controller, bool animated) override;

    // Made on first use (the first push).
    FullscreenPopGestureRecognizer *fd_fullscreenPopGestureRecognizer();
    bool fd_viewControllerBasedNavigationBarAppearanceEnabled() const { return m_appearanceEnabled; }
    void setFd_viewControllerBasedNavigationBarAppearanceEnabled(bool enabled) { m_appearanceEnabled = enabled; }

    // Back from the top of any stack: pops when it holds more than one screen, else dismisses the
    // stack, animated. Nothing without a stack.
    static void goBack(NavigationController *navigationController);

    static const char *const barColor; // "#005bac"
    static constexpr int titlePointSize = 18;

protected:
    void loadView() override;
    // A pushed screen shows or hides the bar as it prefers.
    bool isNavigationBarHiddenFor(const ViewController *child) const override;

private:
    FullscreenPopGestureRecognizer *m_popGesture = nullptr;
    bool m_appearanceEnabled = true;
};
