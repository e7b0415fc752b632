#pragma once

#include "ContainerViewController.h"
#include "DelegatePointer.h"

#include <QColor>
#include <QPointer>

class TabBarController;

// Asked before and told after the user picks a tab; both optional.
class TabBarControllerDelegate
{
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController *tabBarController,
                                                           ViewController *viewController)
    {
        Q_UNUSED(tabBarController) Q_UNUSED(viewController) return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController *tabBarController,
                                                         ViewController *viewController)
    {
        Q_UNUSED(tabBarController) Q_UNUSED(viewController)
    }
};

// The bar itself: one equal-width tab per screen, its picture above its title.
class TabBar : public QWidget
{
    Q_OBJECT
public:
    explicit TabBar(TabBarController *owner, QWidget *parent = nullptr);

    int count() const;
    // Where tab `index` sits in the bar.
    QRect itemRect(int index) const;
    int indexAt(const QPoint &position) const;

signals:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<TabBarController> m_owner;
    int m_pressed = -1;
};

// Screens side by side behind a 49-point bar at the bottom; the selected one fills the space
// above it. The controller owns its screens. Switching tabs calls the appearance of both screens
// (old will-disappear, new will-appear, old did-disappear, new did-appear) while the controller
// is on display. The bar hides while the selected screen (the top of its stack, for a navigation
// stack) hides the bottom bar.
class TabBarController : public ContainerViewController
{
    Q_OBJECT
public:
    static constexpr int barHeight = 49;

    explicit TabBarController(QObject *parent = nullptr);

    QList<ViewController *> viewControllers() const;
    // Screens no longer listed are released. The selection stays when still in range, else the
    // first screen is selected (-1 with none).
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);

    int selectedIndex() const { return m_selected; }
    // An index out of range is ignored; the delegate is not asked.
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    void setSelectedViewController(ViewController *controller);

    TabBarControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TabBarControllerDelegate *delegate) { m_delegate = delegate; }

    // Appearance of the tabs.
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    QColor selectedTitleColor() const { return m_selectedTitleColor; }
    void setSelectedTitleColor(const QColor &color);
    // Tints the picture of a selected tab that has no selected picture of its own.
    QColor selectedImageTintColor() const { return m_tintColor; }
    void setSelectedImageTintColor(const QColor &color);
    QColor barTintColor() const { return m_barColor; }
    void setBarTintColor(const QColor &color);

    TabBar *tabBar();
    bool isTabBarHidden() const;
    // A tap on tab `index`, as the bar reports it: asks the delegate, selects, tells the delegate.
    void tabTapped(int index);

    // The height screens leave free at the bottom for a tab bar: 49 for a screen inside a tab bar
    // controller, 0 when the screen or a container below the tab bar hides the bottom bar, or
    // when the screen sits in none.
    static int bottomBarHeight(const ViewController *screen);

protected:
    void loadView() override;
    // Orientation answers and appearance calls go to the selected screen.
    ViewController *shownChildViewController() const override { return selectedViewController(); }
    void layoutViews() override;
    void childDestroyed() override;
    // The space above the bar, or the whole when the child (the top of its stack) hides the bar.
    QSize sizeForChildView(const ViewController *child) const override;

private:
    void adopt(ViewController *controller);
    void select(int index, bool animated);
    void showSelected();
    void refreshBar();

    QList<QPointer<ViewController>> m_controllers;
    int m_selected = -1;
    DelegatePointer<TabBarControllerDelegate> m_delegate;
    QWidget *m_content = nullptr;
    TabBar *m_bar = nullptr;
    QColor m_titleColor{0x92, 0x92, 0x92};
    QColor m_selectedTitleColor{0x00, 0x5b, 0xac};
    QColor m_tintColor{0x00, 0x5b, 0xac};
    QColor m_barColor{0xf7, 0xf7, 0xf7};
};
