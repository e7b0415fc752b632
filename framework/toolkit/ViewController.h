#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "TabBarItem.h"

class AppWindow;
class BarButtonItem;
class Button;
class NavigationController;
class TabBarController;

// Base of every screen controller. The controller owns its root widget (`view()`), made on first
// use by loadView() and followed by viewDidLoad(); the appearance calls come from whoever shows
// the screen (window, navigation stack, modal presentation) through beginAppearanceTransition() /
// endAppearanceTransition(), which keep will/did calls paired and never repeat a state.
// Cleanup that a screen needs when it goes belongs in its destructor; the view is deleted last,
// by this base.
class ViewController : public QObject
{
    Q_OBJECT
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // Loads the view on first use: loadView(), then the view takes the size it will be shown at
    // (plannedViewSize(), when known), then viewDidLoad() lays it out at that size.
    QWidget *view();
    QWidget *viewIfLoaded() const { return m_view; }
    // The size the view is shown at: the area its container gives it (under a navigation bar,
    // above a shown tab bar), the window's size for a root or presented screen; invalid when the
    // screen sits in no container or window, or in a screen that places its views itself.
    QSize plannedViewSize() const;
    // The height the screen's content can use, in points (the area under the status and navigation
    // bars, above a shown tab bar): the planned height of the view when its container sizes it;
    // for a view outside any container, its height less the 64 points of the bars it will be
    // shown under. Layouts take their height from here and never take bars off themselves.
    int visibleHeight() const;
    bool isViewLoaded() const { return !m_view.isNull(); }

    QString title() const { return m_title; }
    virtual void setTitle(const QString &title);

    // Navigation item: what the navigation bar shows while this screen is on top. Items and the
    // title view become owned by the screen.
    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *view);
    QList<BarButtonItem *> leftBarButtonItems() const;
    QList<BarButtonItem *> rightBarButtonItems() const;
    BarButtonItem *leftBarButtonItem() const;
    BarButtonItem *rightBarButtonItem() const;
    void setLeftBarButtonItems(const QList<BarButtonItem *> &items);
    void setRightBarButtonItems(const QList<BarButtonItem *> &items);
    void setLeftBarButtonItem(BarButtonItem *item);
    void setRightBarButtonItem(BarButtonItem *item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

    // The screen's entry in a tab bar.
    const TabBarItem &tabBarItem() const { return m_tabBarItem; }
    void setTabBarItem(const TabBarItem &item);

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    // Containment and presentation.
    ViewController *parentViewController() const { return m_parentViewController; }
    // Child screens: `child` becomes owned by this screen, has it as parent (so it finds the
    // stack and window this screen sits in) and receives this screen's appearance calls. Its
    // view is placed by this screen.
    void addChildViewController(ViewController *child);
    QList<ViewController *> childViewControllers() const;
    NavigationController *navigationController() const;
    // The nearest tab bar controller holding this screen (through its containers), if any.
    TabBarController *tabBarController() const;
    AppWindow *window() const;
    ViewController *presentingViewController() const;
    ViewController *presentedViewController() const { return m_presented; }
    // Presents `controller` over the window's topmost screen; the window owns it until dismissed.
    void presentViewController(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presented; when it presents nothing, dismisses this screen (or
    // the presented container it sits in).
    void dismissViewController(bool animated, std::function<void()> completion = {});

    AppearanceState appearanceState() const { return m_appearance; }
    bool isVisible() const { return m_appearance == AppearanceState::Appeared; }
    // Used by containers and the window; calls viewWill…/viewDid… once per state change.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // A screen with a keeper is not deleted when a stack lets it go: the keeper takes it back as its
    // child (and deletes it with itself), so that it can be shown again as it was.
    QObject *keeper() const { return m_keeper; }
    void setKeeper(QObject *keeper) { m_keeper = keeper; }

    // Values of the navigation stack's full-screen back pan for this screen (used while it is on
    // top). The maximum initial distance from the left edge is in points, 0 for no limit; a
    // negative value is stored as 0. The will-appear block runs right before viewWillAppear(), so
    // that what the screen does there (showing or hiding the bar) has the last word.
    using WillAppearInjectBlock = std::function<void(ViewController *screen, bool animated)>;
    bool fd_interactivePopDisabled() const { return m_fdPopDisabled; }
    void setFd_interactivePopDisabled(bool disabled) { m_fdPopDisabled = disabled; }
    bool fd_prefersNavigationBarHidden() const { return m_fdBarHidden; }
    void setFd_prefersNavigationBarHidden(bool hidden) { m_fdBarHidden = hidden; }
    float fd_interactivePopMaxAllowedInitialDistanceToLeftEdge() const { return m_fdMaxDistance; }
    void setFd_interactivePopMaxAllowedInitialDistanceToLeftEdge(float distance);
    WillAppearInjectBlock fd_willAppearInjectBlock() const { return m_fdWillAppear; }
    void setFd_willAppearInjectBlock(WillAppearInjectBlock block) { m_fdWillAppear = std::move(block); }

    // Navigation additions (framework/Fenwold/UI/ViewControllerNavigation.cpp). Bar buttons are
    // Buttons shown as custom-view items; with an image name, the application's picture of that
    // name is shown at 30 x 30 points. The "WhenTouchedUp" forms run the block on a single tap;
    // the "TargetAction" forms run the action on a click while `target` (when given) exists.
    void clearLeftBarButtonItems();
    void clearRightBarButtonItems();
    Button *makeCustomBarButtonItem(const QString &title, const QString &image);
    Button *makeCustomBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                               std::function<void()> block);
    Button *makeCustomBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                              QObject *target, std::function<void()> action);
    // The side's items become a fixed space of -10 and the view's item (the screen owns the view).
    void setLeftBarButtonItemWithCustomView(QWidget *view);
    void setRightBarButtonItemWithCustomView(QWidget *view);
    // Appends the view's item to the side's items, no space.
    void addLeftBarButtonItemWithCustomView(QWidget *view);
    void addRightBarButtonItemWithCustomView(QWidget *view);
    Button *setLeftBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                            std::function<void()> block);
    Button *setRightBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                             std::function<void()> block);
    Button *setLeftBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                           QObject *target, std::function<void()> action);
    Button *setRightBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                            QObject *target, std::function<void()> action);
    // As the set forms when the side has no items; else the button is appended without a space.
    Button *addLeftBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                            std::function<void()> block);
    Button *addRightBarButtonItemWithTitleImageWhenTouchedUp(const QString &title, const QString &image,
                                                             std::function<void()> block);
    Button *addLeftBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                           QObject *target, std::function<void()> action);
    Button *addRightBarButtonItemWithTitleImageTargetAction(const QString &title, const QString &image,
                                                            QObject *target, std::function<void()> action);
    // Called once the view has loaded by screens built on KZViewController; empty here.
    virtual void readyNavigationBar() {}
    // The standard back button ("bsk_common_navi_button_back") running leftBarItemClick().
    virtual void readyBackBarButtonItem();
    // Pops this screen's stack when it holds more than one screen, else dismisses the stack.
    virtual void leftBarItemClick();

    // Orientation answers: every screen is portrait only.
    virtual bool shouldAutorotate() const { return true; }
    virtual Qt::ScreenOrientations supportedInterfaceOrientations() const { return Qt::PortraitOrientation; }
    virtual Qt::ScreenOrientation preferredInterfaceOrientationForPresentation() const
    {
        return Qt::PortraitOrientation;
    }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }

signals:
    void titleChanged(const QString &title);
    void navigationItemChanged();
    void tabBarItemChanged();

protected:
    void setView(QWidget *view);
    // The size a container gives the view of its child `child`; invalid when the container does not
    // size its children's views.
    virtual QSize sizeForChildView(const ViewController *child) const
    {
        Q_UNUSED(child) return {};
    }
    // plannedViewSize() when valid, else the loaded view's size, else the device's.
    QSize shownSize() const;
    // Containers pass appearance on to their visible child: `begin` true with `appearing`, or
    // false for the end of the transition.
    virtual void forwardAppearanceTransition(bool begin, bool appearing, bool animated);

private:
    friend class NavigationController;
    friend class AppWindow;
    friend class ContainerViewController;
    void setItems(QList<QPointer<BarButtonItem>> &slot, const QList<BarButtonItem *> &items);

    QPointer<QWidget> m_view;
    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<QPointer<BarButtonItem>> m_leftItems;
    QList<QPointer<BarButtonItem>> m_rightItems;
    bool m_hidesBackButton = false;
    bool m_hidesBottomBarWhenPushed = false;
    TabBarItem m_tabBarItem;
    bool m_fdPopDisabled = false;
    QPointer<QObject> m_keeper;
    bool m_fdBarHidden = false;
    float m_fdMaxDistance = 0;
    WillAppearInjectBlock m_fdWillAppear;
    bool m_lastAnimated = false;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    QPointer<ViewController> m_parentViewController;
    QList<QPointer<ViewController>> m_children;
    QPointer<AppWindow> m_window;           // set on roots and presented screens
    QPointer<ViewController> m_presenting;  // set on presented screens
    QPointer<ViewController> m_presented;   // set on presenters
};
