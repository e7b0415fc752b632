#pragma once

#include "Button.h"
#include "ContainerViewController.h"
#include "DelegatePointer.h"
#include "ImageView.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class ClockAnimation;
class ImageView;
class KZTabBarController;

// A tab of KZTabBarController: its icon above its title, no highlight dimming.
class KZTab : public Button
{
    Q_OBJECT
public:
    // `icon` names the normal picture; "<icon without extension>_selected" the selected one.
    explicit KZTab(const QString &icon, QWidget *parent = nullptr);

    // Size of the icon in points (0 x 0 without one).
    qreal imageWidth() const { return m_imageWidth; }
    qreal imageHeight() const { return m_imageHeight; }
    // Places the tab; with a title, the icon moves up and the title under it.
    void setFrame(const QRect &frame);

private:
    qreal m_imageWidth = 0;
    qreal m_imageHeight = 0;
};

// ViewController(KZTabBarController): the tab bar controller holding a screen as its page (not
// owned). Setting it sets the screen's dynamic property "KZTabBarController", so the screen gets a
// QDynamicPropertyChangeEvent (the key-value notice). The getter falls back to the tab bar
// controller of the screen's navigation controller, else nullptr.
KZTabBarController *kzTabBarController(const ViewController *screen);
void setKzTabBarController(ViewController *screen, KZTabBarController *controller);

// Asked before and told after a selection; both optional.
class KZTabBarControllerDelegate
{
public:
    virtual ~KZTabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(KZTabBarController *tabBarController,
                                                           ViewController *viewController)
    {
        Q_UNUSED(tabBarController) Q_UNUSED(viewController) return true;
    }
    virtual void tabBarControllerDidSelectViewController(KZTabBarController *tabBarController,
                                                         ViewController *viewController)
    {
        Q_UNUSED(tabBarController) Q_UNUSED(viewController)
    }
};

// Behaviour a higher layer adds to every KZTabBarController (the chat area's navigation bar and
// login). viewDidLoad replaces the controller's own handling of the event.
class KZTabBarControllerAdditions
{
public:
    virtual ~KZTabBarControllerAdditions() = default;
    virtual void viewDidLoad(KZTabBarController *controller) = 0;
    virtual void viewWillAppear(KZTabBarController *controller, bool animated) = 0;
    virtual void viewWillDisappear(KZTabBarController *controller, bool animated) = 0;
};

// A screen with its own bar of icon tabs at the bottom and the selected page above it. The pages,
// icons and titles are read once, when the view loads; the controller owns its pages.
class KZTabBarController : public ContainerViewController
{
    Q_OBJECT
public:
    static constexpr qreal kDefaultBarHeight = 49;
    static constexpr int kSlideHalfMsec = 150;
    static constexpr int kSecondHalfDelayMsec = 140;

    explicit KZTabBarController(QObject *parent = nullptr);
    explicit KZTabBarController(const QPixmap &backgroundImage, QObject *parent = nullptr);
    KZTabBarController(const QPixmap &backgroundImage, const QPixmap &indicatorImage, QObject *parent = nullptr);

    // Installs the additions of a higher layer (not owned; nullptr removes them).
    static void installAdditions(KZTabBarControllerAdditions *additions);

    QList<ViewController *> viewControllers() const;
    void setViewControllers(const QList<ViewController *> &controllers);
    QStringList icons() const { return m_icons; }
    void setIcons(const QStringList &icons) { m_icons = icons; }
    QStringList titles() const { return m_titles; }
    void setTitles(const QStringList &titles) { m_titles = titles; }

    QPixmap backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QPixmap &image);
    QPixmap tabIndicatorImage() const { return m_indicatorImage; }
    void setTabIndicatorImage(const QPixmap &image);

    qreal barHeight() const { return m_barHeight; }
    void setBarHeight(qreal height);
    void setHideTabBar(bool hide);

    KZTabBarControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KZTabBarControllerDelegate *delegate) { m_delegate = delegate; }

    // Selects page `index` when it exists (ignored otherwise).
    void setSelectViewControllerIndex(int index);
    int getSelectViewControllerIndex() const { return m_selectIndex; }
    ViewController *selectViewController() const { return m_selectViewController; }
    KZTab *selectTab() const { return m_selectTab; }

    QWidget *tabBarView() const { return m_tabBarView; }
    ImageView *tabBarImageView() const { return m_tabBarImageView; }
    ImageView *tabIndicator() const { return m_tabIndicator; }
    QWidget *contentView() const { return m_contentView; }
    QList<KZTab *> tabs() const;

    // The selection steps.
    void tabClick(KZTab *tab);
    void tabSelectIndex(int index);
    void indicatorTransWithDeltaX(qreal deltaX);
    void indicatorTrans2WithDeltaX(qreal deltaX);
    void setSelectContentViewController(ViewController *controller);

    bool shouldAutorotate() const override { return false; }
    Qt::ScreenOrientations supportedInterfaceOrientations() const override { return Qt::PortraitOrientation; }
    Qt::ScreenOrientation preferredInterfaceOrientationForPresentation() const override
    {
        return Qt::PortraitOrientation;
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    ViewController *shownChildViewController() const override { return m_selectViewController; }
    void layoutViews() override;
    void childDestroyed() override;

private:
    void placeBackground();
    void buildTabs();
    void moveIndicatorTo(qreal x);
    QRect contentFrame() const;

    QList<QPointer<ViewController>> m_viewControllers;
    QStringList m_icons;
    QStringList m_titles;
    QPixmap m_backgroundImage;
    QPixmap m_indicatorImage;
    qreal m_barHeight = kDefaultBarHeight;
    qreal m_barBottomMargin = 0;
    bool m_contentFull = false;
    DelegatePointer<KZTabBarControllerDelegate> m_delegate;
    QWidget *m_tabBarView = nullptr;
    QPointer<ImageView> m_tabBarImageView;
    QPointer<ImageView> m_tabIndicator;
    QPointer<QWidget> m_contentView;
    QList<QPointer<KZTab>> m_tabs;
    QPointer<ViewController> m_selectViewController;
    QPointer<KZTab> m_selectTab;
    int m_selectIndex = 0;
    qreal m_indicatorX = 0;
    qreal m_slideEndX = 0;
    QPointer<ClockAnimation> m_slide;
    quint64 m_slideGeneration = 0;
};
