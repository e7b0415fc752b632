#pragma once

#include "BadgeView.h"
#include "BaseViewController.h"
#include "HomeReplies.h"
#include "Label.h"
#include "ModuleCellView.h"
#include "MyUIPageControl.h"
#include "ScrollView.h"
#include "SosPanel.h"
#include "WeatherView.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <memory>

class ClockTimer;
class HomeDataController;
class KZImageView;
class MenuCellView;
class NoticeMarquee;
class QLabel;

// The screen the user lands on after login. It owns the home data controller (requests, cache,
// badge and notice data) from its creation, so it hears the login that follows at once; the
// page's views show what that controller's signals report. From top to bottom: the picture
// carousel with its caption, dots and the weather strip over it, the scrolling notice, the upper
// menu, the condition tile and the lower menu, all in one vertical scroll container. Registered
// as the "HomeViewController" screen, the root of the logged-in home stack.
class HomeViewController : public BaseViewController, public ScrollViewDelegate
{
    Q_OBJECT
public:
    // The frames of the page for a view of `viewSize` points; a small screen has fixed menu and
    // tile heights and scrolls, any other fills the usable height exactly.
    struct PageLayout
    {
        qreal usableHeight = 0; // H: the view's height less the bars
        QRectF carousel;
        QRectF weather;
        QRectF notice;
        QRectF upperMenu;
        QRectF tile;
        QRectF lowerMenu;
        QSizeF contentSize;
    };
    static PageLayout pageLayout(const QSizeF &viewSize, bool smallScreen);

    // A home menu entry: its title, picture and service type.
    struct Entry
    {
        QString title;
        QString imageName;
        QString type;
    };
    static QList<Entry> upperEntries();
    static QList<Entry> lowerEntries();
    // The screen an entry type pushes directly ("16", "10", "13", "14", "15", "12"); empty for
    // the types handled otherwise.
    static QString screenNameForType(const QString &type);

    // The province id of the city `cityName` in the bundle's city dictionary: the first city
    // whose name, cut to three characters, matches the name cut to three characters (shorter
    // names are compared whole); empty when the name is empty or nothing matches.
    static QString provinceIdForCity(const QString &cityName);
    // The same for the phone's last city (the application delegate's).
    static QString getCurrentLocationProvinceId();

    // The carousel entries of a cache reply: at most six, and the first once more at the end
    // (the wrap page) when there are two or more.
    static QList<HomePages> carouselList(const QList<HomePages> &pages);
    // A carousel picture's address: every "wapimg-180-40" becomes "wapimg-640-40".
    static QString carouselImageUrl(const QString &largeImgUrl);
    // Seconds between automatic carousel steps: `picShowInterval` as an integer, 5 when empty.
    static int carouselIntervalSeconds(const QString &picShowInterval);
    // The navigation title: the application's display name (setting app/displayName).
    static QString displayName();

    explicit HomeViewController(QObject *parent = nullptr);
    ~HomeViewController() override;

    HomeDataController *dataController() const { return m_data; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The home screen is the root of its stack: an empty left item and the vehicle chooser in
    // place of the back button, the message entry on the right, the app's name as title.
    void readyNavigationBar() override;

    // The message entry of the bar, made on first use.
    QWidget *messageItemView();

    void initADViews(QWidget *area);
    void setUpTopMenuView(QWidget *menu);
    void setUpBottomMenuView(QWidget *menu);
    void initModuleViews(QWidget *area);

    // Carousel.
    void reloadTopScrollViewContent();
    void scrollViewDidScroll(ScrollView *scrollView) override;
    // Arms the next automatic step (one step is pending at a time).
    void picIntervalTimeControl();
    void autoChangeHomePage();
    bool isCarouselStepPending() const;
    void getDetailWithIndex(int index);

    // Entries.
    void TryGoToServicePageWithServiceType(const QString &type, const QString &title);
    void gotoAddVehiclePage();
    void gotoBindVehiclePage();
    void gotoMessagePage();
    // The condition tile's two parts.
    void conditionTileLeftTapped();
    void conditionTileRightTapped();

    void showSosView();
    void closeSosView();

    // The service contract of the current vehicle has run out: "续费" opens the renewal packages
    // of the current vehicle, "知道了" only closes it.
    void showContractExpiredAlert();

    // Views, for the data side and tests.
    ScrollView *containerView() const { return m_container; }
    ScrollView *topScrollView() const { return m_topScrollView; }
    Label *topTitle() const { return m_topTitle; }
    MyUIPageControl *pageControl() const { return m_pageControl; }
    const QList<HomePages> &topArray() const { return m_topArray; }
    QList<KZImageView *> carouselPageViews() const { return m_pageViews; }
    WeatherView *weatherView() const { return m_weatherView; }
    QWidget *marqueeBackgroundView() const { return m_marqueeBackgroundView; }
    QWidget *marqueeLeftView() const { return m_marqueeLeftView; }
    QLabel *marqueeLabel() const { return m_marqueeLabel; }
    QWidget *upperMenuView() const { return m_upperMenu; }
    QWidget *tileAreaView() const { return m_tileArea; }
    QWidget *lowerMenuView() const { return m_lowerMenu; }
    QList<MenuCellView *> menuCells() const { return m_menuCells; }
    ModuleCellView *moduleItem1() const { return m_moduleItem1; }
    BadgeView *messageBadgeView() const { return m_messageBadgeView; }
    SosPanel *sosView() const { return m_sosView.get(); }

private:
    void setUpMenuView(QWidget *menu, const QList<Entry> &entries);
    void runMarquee();
    void setMessageBadge(const QString &text, int pictureX);
    void placeMessageBadge();
    // The vehicle checks of the comparison and the condition tile: the alert for a missing or
    // unbound vehicle; true when the current vehicle may go on.
    bool checkBoundVehicle(const QString &noVehicleMessage, const QString &unboundMessage);
    void gotoVehicleComparison();

    HomeDataController *m_data = nullptr;
    ClockTimer *m_carouselStep = nullptr;
    QPointer<ScrollView> m_container;
    QPointer<ScrollView> m_topScrollView;
    QPointer<Label> m_topTitle;
    QPointer<MyUIPageControl> m_pageControl;
    QList<HomePages> m_topArray;
    QList<KZImageView *> m_pageViews;
    QPointer<WeatherView> m_weatherView;
    QPointer<QWidget> m_marqueeBackgroundView;
    QPointer<QWidget> m_marqueeLeftView;
    QPointer<QLabel> m_marqueeLabel;
    NoticeMarquee *m_marquee = nullptr;
    bool m_noticeTapsEnabled = false;
    QPointer<QWidget> m_upperMenu;
    QPointer<QWidget> m_tileArea;
    QPointer<QWidget> m_lowerMenu;
    QList<MenuCellView *> m_menuCells;
    QPointer<ModuleCellView> m_moduleItem1;
    QPointer<QWidget> m_messageItemView;
    QPointer<BadgeView> m_messageBadgeView;
    std::unique_ptr<SosPanel> m_sosView;
};
