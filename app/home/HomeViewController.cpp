/*
 * Builds the home page, shows what the data controller signals and opens the screen behind each
 * tapped entry. viewDidLoad creates the views first, then connects the signals and finally draws
 * the carousel, because the slots use those views without checking them. The carousel runs on a
 * single-shot timer that each step or scroll arms again; leaving the page stops it and returning
 * restarts it. Menu taps, carousel taps and tile taps lead to pushScreen, some only after
 * checkBoundVehicle has found a bound vehicle. Callbacks that may outlive the page hold a QPointer
 * to it.
 */
#include "HomeViewController.h"

#include "Analytics.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "BadgeView.h"
#include "BaseWebViewController.h"
#include "CityDict.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldNumber.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "GuideViewManager.h"
#include "HomeDataController.h"
#include "ImageView.h"
#include "KZHttpRequestManager.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "ModuleCellView.h"
#include "MyUIPageControl.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NoticeMarquee.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "SessionReplies.h"
#include "SosPanel.h"
#include "TapGesture.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"
#include "VehicleLists.h"
#include "WeatherView.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

VELMOR_REGISTER_SCREEN(HomeViewController)

namespace {

// Set as the "tag" property on both menu scroll views, so scrollViewDidScroll can tell them from
// the carousel.
constexpr int kMenuScrollTag = 100;
constexpr int kCaptionHeight = 34;
constexpr int kDefaultCarouselSeconds = 5;
constexpr int kLongestCarouselSeconds = 3600;

QColor hex(const QString &text)
{
    return Fenwold::Color::colorWithHexString(text);
}

// A plain view filled with `color`.
QWidget *filledView(const QColor &color, QWidget *parent = nullptr)
{
    auto *view = new QWidget(parent);
    Fenwold::View::setBackgroundColor(view, color);
    return view;
}

// Frames are given in points with fractions; a widget takes the pixels between its rounded edges.
QRect snapped(const QRectF &frame)
{
    // Rounding the edges and not the size lets neighbouring frames meet without a gap or overlap.
    // A frame from 10.4 to 20.6 covers rows 10 to 20, and one starting at 20.6 begins at row 21.
    // QRect's corner constructor counts the bottom-right pixel as inside, hence the subtraction of
    // 1.
    const QPoint topLeft(qRound(frame.left()), qRound(frame.top()));
    const QPoint bottomRight(qRound(frame.right()), qRound(frame.bottom()));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

// A scroll view that reports taps (a press and release without a drag).
class TapScrollView : public ScrollView
{
public:
    using ScrollView::ScrollView;
    std::function<void()> onTap;

protected:
    void handleTap(const QPointF &) override
    {
        if (onTap) {
            // The handler is copied before the call, so it stays alive while it runs even if it
            // replaces onTap or destroys this view.
            auto tap = onTap;
            tap();
        }
    }
};

// The weather strip's background: the picture "transbar" stretched over the strip (its caps are
// one point wide), or a dark translucent fill while the bundle lacks the picture.
class WeatherBackdrop : public QWidget
{
public:
    WeatherBackdrop() : m_bar(Fenwold::Image::pixmapNamed(u"transbar"_s)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_bar.isNull())
            painter.fillRect(rect(), QColor(0, 0, 0, 102));
        else
            painter.drawPixmap(rect(), m_bar);
    }

private:
    const QPixmap m_bar; // read once, not on every paint
};

const SysConfig *systemConfiguration()
{
    // The result points into data held by the delegate and is null until that data exists. Callers
    // fetch it at each use and supply their own substitute for null.
    AppDelegate *app = AppDelegate::sharedDelegate();
    const SystemInit *init = app ? app->sysInitData() : nullptr;
    return init ? &init->detail.sysConfig : nullptr;
}

} // namespace

// ---- figures ----

HomeViewController::PageLayout HomeViewController::pageLayout(const QSizeF &viewSize, bool smallScreen)
{
    PageLayout l;
    const qreal w = viewSize.width();
    l.usableHeight = viewSize.height();
    l.carousel = QRectF(0, 0, w, w * 9 / 16);
    l.weather = QRectF(0, 0, w, 28);
    l.notice = QRectF(0, l.carousel.bottom(), w, 40);
    const qreal noticeBottom = l.notice.bottom();
    // On a normal screen the height below the notice is shared 1 : 1.5 : 1 between upper menu,
    // tile and lower menu, so the page fills the view exactly. For 320 x 570 the notice ends at
    // 220, leaving 350: menus of 100 and a tile of 150. A small screen uses fixed heights instead,
    // 524 in total at width 320, and the container scrolls when that exceeds the view.
    const qreal menuHeight = smallScreen ? 94 : (l.usableHeight - noticeBottom) / 3.5;
    l.upperMenu = QRectF(0, noticeBottom, w, menuHeight);
    const qreal tileHeight = smallScreen ? 116 : l.usableHeight - menuHeight - l.upperMenu.bottom();
    l.tile = QRectF(0, l.upperMenu.bottom(), w, tileHeight);
    l.lowerMenu = QRectF(0, l.tile.bottom(), w, menuHeight);
    l.contentSize = QSizeF(w, l.lowerMenu.bottom());
    return l;
}

QList<HomeViewController::Entry> HomeViewController::upperEntries()
{
    // The third value is the service type that TryGoToServicePageWithServiceType acts on when the
    // cell is tapped.
    return {{u"车辆定位"_s, u"home_car"_s, u"13"_s},
            {u"违章查询"_s, u"home_pecc"_s, u"10"_s},
            {u"代驾服务"_s, u"home_daijia"_s, u"16"_s},
            {u"特色服务"_s, u"home_tese"_s, u"14"_s}};
}

QList<HomeViewController::Entry> HomeViewController::lowerEntries()
{
    // Types "1" and "11" have no entry in screenNameForType: "11" goes to the vehicle comparison
    // and "1" asks the server where to go.
    return {{u"保险服务"_s, u"home_baoxian"_s, u"1"_s},
            {u"汽车生活"_s, u"home_life"_s, u"15"_s},
            {u"车友互动"_s, u"home_pk"_s, u"11"_s},
            {u"个人中心"_s, u"home_usercenter"_s, u"12"_s}};
}

QString HomeViewController::screenNameForType(const QString &type)
{
    // A type missing from this table gives an empty name, which the caller takes as a sign to ask
    // the server for the service's links.
    static const QHash<QString, QString> screens{
        {u"13"_s, u"VehicleLocationViewController"_s},   {u"10"_s, u"PeccancyQueryViewController"_s},
        {u"16"_s, u"AiDaiJiaViewController"_s},          {u"14"_s, u"SpecialServiceViewController"_s},
        {u"15"_s, u"CarFriendServiceMenuViewController"_s}, {u"12"_s, u"UserCenterViewController"_s}};
    return screens.value(type);
}

QString HomeViewController::provinceIdForCity(const QString &cityName)
{
    if (cityName.isEmpty())
        return QString();
    // An unreadable bundle and an unmatched city both end in an empty id, just like an empty city
    // name, so callers cannot tell these cases apart.
    const std::optional<CityTreeByCurrentCity> dict = CityDict::readBundle();
    if (!dict)
        return QString();
    const auto city = dict->detail.cityMatchingLocatedName(cityName);
    return city ? city->provinceId : QString();
}

QString HomeViewController::getCurrentLocationProvinceId()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app ? provinceIdForCity(app->lastPhoneLocationCity()) : QString();
}

QList<HomePages> HomeViewController::carouselList(const QList<HomePages> &pages)
{
    // At most six entries are shown. With two or more, a copy of the first is added at the end, so
    // A, B, C becomes A, B, C, A: the carousel can move forward onto the copy and then jump to
    // offset 0 without a visible change. Code that counts real entries must leave the copy out.
    QList<HomePages> list = pages.mid(0, 6);
    if (list.size() >= 2)
        list.append(list.first());
    return list;
}

QString HomeViewController::carouselImageUrl(const QString &largeImgUrl)
{
    // Asks for the larger rendition by swapping the size part of the address; an address without
    // that part is used as it is.
    return QString(largeImgUrl).replace(u"wapimg-180-40"_s, u"wapimg-640-40"_s);
}

int HomeViewController::carouselIntervalSeconds(const QString &picShowInterval)
{
    // A step that re-arms itself after 0 s would never let the event loop rest; a huge one would
    // overflow the timer's milliseconds.
    return int(Fenwold::Number::bounded(picShowInterval, 1, kLongestCarouselSeconds, kDefaultCarouselSeconds));
}

QString HomeViewController::displayName()
{
    return AppSettings::instance().string(u"app/displayName"_s, QGuiApplication::applicationDisplayName());
}

// ---- life cycle ----

HomeViewController::HomeViewController(QObject *parent)
    : BaseViewController(parent), m_data(new HomeDataController(this)), m_carouselStep(new ClockTimer(this))
{
    // Each start gives one step only, so whatever wants the carousel to go on must call
    // picIntervalTimeControl again.
    m_carouselStep->setSingleShot(true);
    connect(m_carouselStep, &ClockTimer::timeout, this, &HomeViewController::autoChangeHomePage);
    // Listening begins before the page has views, so the data side can already hold results when
    // viewDidLoad runs. The contract alert is connected here too, since it needs none of the
    // page's widgets.
    m_data->observeNotifications();
    connect(m_data, &HomeDataController::serviceContractExpired, this, &HomeViewController::showContractExpiredAlert);
}

HomeViewController::~HomeViewController()
{
    // The panel was obtained from SosPanel and is put away here, not deleted. closeSosView also
    // copes with a page whose viewDidLoad never ran.
    closeSosView();
}

void HomeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(displayName());
    // The page is still built when nobody is logged in, so its views are there to take the data
    // that arrives after the login.
    if (AppDelegate *app = AppDelegate::sharedDelegate(); app && !app->isLogin())
        app->showLoginViewWithAnimated(false);

    QWidget *root = view();
    const PageLayout layout = pageLayout(QSizeF(root->width(), visibleHeight()), Fenwold::Screen::isSmallScreen());

    m_container = new ScrollView(root);
    m_container->setGeometry(snapped(QRectF(0, 0, layout.contentSize.width(), layout.usableHeight)));
    m_container->setShowsVerticalScrollIndicator(false);
    m_container->setShowsHorizontalScrollIndicator(false);

    QWidget *carousel = filledView(hex(u"80444444"_s));
    m_container->addContentSubview(carousel, layout.carousel);
    // initADViews places its children from this widget's width and height, so the size must be set
    // before that call. The same holds for the two menus and the tile area below.
    carousel->resize(snapped(layout.carousel).size());
    initADViews(carousel);

    m_weatherView = new WeatherView(QRectF(QPointF(0, 0), layout.weather.size()), new WeatherBackdrop);
    QWidget *weatherStrip = m_weatherView->parentWidget();
    m_container->addContentSubview(weatherStrip, layout.weather);
    // The strip lies over the top of the carousel and stays hidden until weather or a driving
    // restriction arrives.
    weatherStrip->hide();

    m_marqueeBackgroundView = filledView(hex(u"#f4f4f4"_s));
    m_container->addContentSubview(m_marqueeBackgroundView, layout.notice);
    m_marqueeLabel = new QLabel(m_marqueeBackgroundView);
    m_marqueeLabel->setGeometry(44, 0, 100, 40);
    m_marqueeLabel->setFont(Fenwold::Label::pixelFont(14));
    QPalette labelPalette = m_marqueeLabel->palette();
    labelPalette.setColor(QPalette::WindowText, hex(u"#585858"_s));
    m_marqueeLabel->setPalette(labelPalette);
    m_marqueeLeftView = filledView(hex(u"#f4f4f4"_s), m_marqueeBackgroundView);
    m_marqueeLeftView->setGeometry(0, 0, 44, 40);
    auto *start = new ImageView(Fenwold::Image::pixmapNamed(u"home_start"_s), m_marqueeLeftView);
    start->setGeometry(15, 13, 14, 14);
    // The left part is kept above the label, so text moving left disappears behind the icon and
    // does not run across it.
    m_marqueeLeftView->raise();
    m_marquee = new NoticeMarquee(m_marqueeLabel, m_marqueeBackgroundView, m_marqueeLeftView, root, this);
    // Closes the notice's loop: the marquee asks for text, the data side requests it, and
    // marqueeChanged below sets the label and starts the run.
    connect(m_marquee, &NoticeMarquee::textNeeded, m_data, &HomeDataController::getMarqueeInfo);
    QPointer<HomeViewController> self(this);
    TapGesture::attach(m_marqueeBackgroundView, [self] {
        // Taps do nothing until the first notice reply has arrived and set m_noticeTapsEnabled.
        if (self && self->m_noticeTapsEnabled)
            self->m_data->singleTapAction();
    });

    m_upperMenu = filledView(Qt::white);
    m_container->addContentSubview(m_upperMenu, layout.upperMenu);
    m_upperMenu->resize(snapped(layout.upperMenu).size());
    setUpTopMenuView(m_upperMenu);

    m_tileArea = new QWidget;
    m_tileArea->setObjectName(u"homeTileArea"_s);
    Fenwold::View::setBackgroundColor(m_tileArea, hex(u"#f4f4f4"_s));
    Fenwold::View::setBorder(m_tileArea, hex(u"#dcdcdc"_s), 1);
    m_container->addContentSubview(m_tileArea, layout.tile);
    m_tileArea->resize(snapped(layout.tile).size());
    initModuleViews(m_tileArea);

    m_lowerMenu = filledView(Qt::white);
    m_container->addContentSubview(m_lowerMenu, layout.lowerMenu);
    m_lowerMenu->resize(snapped(layout.lowerMenu).size());
    setUpBottomMenuView(m_lowerMenu);

    m_sosView = SosPanel::defaultSosView();
    if (m_sosView)
        m_sosView->setHostViewController(this);

    m_container->setContentSize(layout.contentSize);

    connect(m_data, &HomeDataController::carouselChanged, this, &HomeViewController::reloadTopScrollViewContent);
    connect(m_data, &HomeDataController::weatherChanged, this,
            [this](const std::optional<Weather> &today, const QString &washIndex) {
                // Weather and restriction come as separate signals in either order, so each of the
                // two slots shows the strip itself.
                m_weatherView->parentWidget()->show();
                m_weatherView->refreshWeather(today);
                m_weatherView->refreshWash(washIndex);
            });
    connect(m_data, &HomeDataController::restrictionChanged, this, [this](const QString &restLicense) {
        m_weatherView->parentWidget()->show();
        m_weatherView->refreshRestLicense(restLicense);
    });
    connect(m_data, &HomeDataController::conditionChanged, this,
            [this](const QString &title, double percent, bool animated) {
                m_moduleItem1->setTitle(title);
                m_moduleItem1->setPercent(percent, animated);
            });
    connect(m_data, &HomeDataController::oilCostChanged, this, [this](const QString &mileage, const QString &fuelCost) {
        m_moduleItem1->setSubDetail1(mileage);
        m_moduleItem1->setSubDetail2(fuelCost);
    });
    connect(m_data, &HomeDataController::marqueeChanged, this, [this](const QString &text) {
        m_marqueeLabel->setText(text);
        m_noticeTapsEnabled = true;
        // An empty notice waits for the next appearance: asking again at once would repeat the
        // request without end.
        if (text.isEmpty())
            m_marquee->stop();
        else
            runMarquee();
    });
    connect(m_data, &HomeDataController::messageBadgeChanged, this, &HomeViewController::setMessageBadge);
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::interaction_run_light,
                                                    [this](const Notification &) { runMarquee(); });
    // What the data side held before the page existed (a login's cached carousel).
    reloadTopScrollViewContent();
    m_data->initCityData();
}

void HomeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Restarts the carousel wait that viewWillDisappear stopped.
    picIntervalTimeControl();
    showSosView();
    runMarquee();
}

void HomeViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Coming back to the page within an hour of the last fetch sends no refresh.
    m_data->refreshWhenStale();
    GuideViewManager::tryShowGuide();
    if (m_moduleItem1)
        m_moduleItem1->setNeedsDisplay();
}

void HomeViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    closeSosView();
    // Without this the carousel would keep turning and arming itself while another screen is in
    // front.
    m_carouselStep->stop();
}

void HomeViewController::runMarquee()
{
    // The frequency is read at every run, so a newly received value applies from the next one.
    // Before viewDidLoad there is no marquee and the call does nothing.
    if (m_marquee)
        m_marquee->run(m_data->marqueeInfo().detail.marqueeFrequency);
}

// ---- navigation bar ----

void HomeViewController::readyNavigationBar()
{
    setLeftBarButtonItemWithTitleImageWhenTouchedUp(QString(), QString(), {});
    readyVehicleChoiceBarButtonItem();
    auto *holder = new QWidget;
    // The holder is 20 wider than the 44-wide entry. The entry starts at the right end, and
    // setMessageBadge moves it left to make room for a longer badge text.
    holder->resize(64, 44);
    QWidget *entry = messageItemView();
    entry->setParent(holder);
    entry->move(20, 0);
    // The badge overhangs the entry's corner: it lies in the holder, which does not cut it off.
    m_messageBadgeView->setParent(holder);
    placeMessageBadge();
    setRightBarButtonItemWithCustomView(holder);
}

void HomeViewController::placeMessageBadge()
{
    // The entry's top-right corner, 3 to the left and 8 down.
    const QPointF corner = m_messageBadgeView->parentWidget() == m_messageItemView ? QPointF(44, 0)
                                                                                    : QPointF(m_messageItemView->x() + 44, 0);
    // The anchor is given in the coordinates of the badge's current parent. Inside the entry the
    // corner is x 44; inside the holder, with the entry at 16, it is 60, which puts the anchor at
    // 57.
    m_messageBadgeView->setAnchor(corner + QPointF(-3, 8));
    m_messageBadgeView->raise();
}

QWidget *HomeViewController::messageItemView()
{
    // Created on first use and then reused, because either readyNavigationBar or an early badge
    // signal may be the first to need it.
    if (m_messageItemView)
        return m_messageItemView;
    m_messageItemView = new QWidget;
    m_messageItemView->resize(44, 44);
    Button *icon = makeCustomBarButtonItem(QString(), u"home_msg"_s);
    icon->setParent(m_messageItemView);
    icon->setGeometry(8, 8, 28, 28);
    // The icon lets touches through to the entry, whose tap gesture opens the message page.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int fontSize = Fenwold::Screen::isSmallScreen() ? 10 : Fenwold::Screen::isLargeScreen() ? 14 : 12;
    m_messageBadgeView = new BadgeView(QPointF(44 - 3, 0 + 8), fontSize, m_messageItemView);
    QPointer<HomeViewController> self(this);
    TapGesture::attach(m_messageItemView, [self] {
        if (self)
            self->gotoMessagePage();
    });
    return m_messageItemView;
}

void HomeViewController::setMessageBadge(const QString &text, int pictureX)
{
    // Makes sure the entry and its badge exist, as a count may arrive before the navigation bar is
    // built.
    messageItemView();
    m_messageItemView->move(pictureX, m_messageItemView->y());
    m_messageBadgeView->setText(text);
    // Must follow the move, because the anchor is worked out from the entry's x. For 120 unread
    // messages the text is "99+", the entry goes to 3 and the anchor to 3 + 44 - 3 = 44.
    placeMessageBadge();
}

// ---- page parts ----

void HomeViewController::initADViews(QWidget *area)
{
    const int w = area->width();
    const int h = area->height();
    auto *pages = new TapScrollView(area);
    pages->setGeometry(0, 0, w, h);
    pages->setPagingEnabled(true);
    pages->setShowsHorizontalScrollIndicator(false);
    pages->setScrollDelegate(this);
    QPointer<HomeViewController> self(this);
    pages->onTap = [self] {
        // The page control returns to 0 when the carousel reaches the copied last page, so its
        // value leads to the entry on view.
        if (self && self->m_pageControl)
            self->getDetailWithIndex(self->m_pageControl->currentPage());
    };
    m_topScrollView = pages;

    // The caption covers the bottom 34 of the picture: the title takes the upper 24 and the page
    // dots are placed at 29, below it.
    QWidget *caption = filledView(QColor(0, 0, 0, 102), area);
    caption->setGeometry(0, h - kCaptionHeight, w, kCaptionHeight);
    m_topTitle = new Label(caption);
    m_topTitle->setGeometry(10, 0, w - 20, 24);
    m_topTitle->setTextColor(Qt::white);
    m_topTitle->setFont(Fenwold::Label::pixelFont(12));
    m_topTitle->setTextAlignment(Qt::AlignCenter);
    m_pageControl = new MyUIPageControl(QPointF(w / 2.0, 29), caption);
}

void HomeViewController::setUpTopMenuView(QWidget *menu)
{
    setUpMenuView(menu, upperEntries());
}

void HomeViewController::setUpBottomMenuView(QWidget *menu)
{
    setUpMenuView(menu, lowerEntries());
}

void HomeViewController::setUpMenuView(QWidget *menu, const QList<Entry> &entries)
{
    const qreal w = menu->width();
    const qreal m = menu->height();
    const QColor lineColor = hex(u"#dcdcdc"_s);
    filledView(lineColor, menu)->setGeometry(0, 0, int(w), 1);
    // The line lies on the menu's last pixel row: a height of 100 gives 99.
    filledView(lineColor, menu)->setGeometry(0, int(std::ceil(m - 0.5)) - 1, int(w), 1);

    auto *scroll = new ScrollView(menu);
    scroll->setGeometry(snapped(QRectF(0, 10, w, m - 10)));
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    // The content is exactly as large as the view, so there is nothing to scroll to;
    // scrollViewDidScroll also resets any offset that still occurs.
    scroll->setContentSize(QSizeF(w, m - 10));
    scroll->setScrollDelegate(this);
    scroll->setProperty("tag", kMenuScrollTag);

    qreal x = 0;
    QPointer<HomeViewController> self(this);
    for (const Entry &entry : entries) {
        // The width is divided by four to match the four entries of each list, so a longer list
        // would run past the content's right edge.
        const QRectF frame(x, 0, w / 4, m - 10);
        auto *cell = new MenuCellView(QRectF(QPointF(0, 0), frame.size()));
        scroll->addContentSubview(cell, frame);
        cell->setTitle(entry.title);
        cell->setImageName(entry.imageName);
        // The entry is captured by value because the list it comes from is a temporary that is
        // gone when the cell is tapped.
        TapGesture::attach(cell, [self, entry] {
            if (self)
                self->TryGoToServicePageWithServiceType(entry.type, entry.title);
        });
        m_menuCells.append(cell);
        x = frame.right();
    }
}

void HomeViewController::initModuleViews(QWidget *area)
{
    m_moduleItem1 = new ModuleCellView(QRectF(QPointF(0, 0), area->size()), area);
    const QColor pink = hex(u"#ff6ea1"_s);
    m_moduleItem1->setSubTitle(u"车况指数"_s);
    // "--" is more than a placeholder: conditionTileLeftTapped reads the title back and treats
    // this text as no data yet.
    m_moduleItem1->setTitle(u"--"_s);
    m_moduleItem1->setSubDetailTitle1(u"今日里程："_s);
    m_moduleItem1->setSubDetailTitle2(u"今日油费："_s);
    m_moduleItem1->setSubDetail1(u"%1km"_s.arg(u"--"_s));
    m_moduleItem1->setSubDetail2(u"%1元"_s.arg(u"--"_s));
    m_moduleItem1->setTitleColor(pink);
    m_moduleItem1->conditionProgressView()->setProgressColor(pink);
    m_moduleItem1->setPercent(0, false);
    QPointer<HomeViewController> self(this);
    m_moduleItem1->setLeftClickBlock([self] {
        if (self)
            self->conditionTileLeftTapped();
    });
    m_moduleItem1->setRightClickBlock([self] {
        if (self)
            self->conditionTileRightTapped();
    });
}

// ---- carousel ----

void HomeViewController::reloadTopScrollViewContent()
{
    // The data side may have entries before the page is built; viewDidLoad calls this method again
    // once the views exist.
    if (!m_topScrollView)
        return;
    m_pageControl->setCurrentPage(0);
    m_topScrollView->setContentOffset(QPointF(0, 0));
    // Stopped after the offset is reset, because scrollViewDidScroll ends by arming the step
    // again.
    m_carouselStep->stop();

    m_topArray = carouselList(m_data->carouselPages());
    m_topTitle->setText(u"暂无数据"_s);
    const int w = m_topScrollView->width();
    const int h = m_topScrollView->height();
    // One view width per page, the copied one included: three entries at width 360 make four pages
    // and a content width of 1440.
    m_topScrollView->setContentSize(QSizeF(qreal(w) * m_topArray.size(), h));
    // The old pages are deleted here and the list cleared at once, so no pointer to a deleted view
    // stays in it.
    qDeleteAll(m_pageViews);
    m_pageViews.clear();
    const QPixmap placeholder = Fenwold::Image::pixmapNamed(u"default_car1"_s);
    for (int i = 0; i < m_topArray.size(); ++i) {
        auto *page = new KZImageView;
        page->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        m_topScrollView->addContentSubview(page, QRectF(qreal(i) * w, 0, w, h));
        page->setImageWithURL(carouselImageUrl(m_topArray.at(i).largeImgUrl), placeholder);
        m_pageViews.append(page);
    }
    if (!m_topArray.isEmpty())
        m_topTitle->setText(m_topArray.first().infoTitle);
    const int count = int(m_topArray.size());
    // The copied page gets no dot: four pages show three dots, while one page shows one and an
    // empty list none.
    m_pageControl->setNumberOfPages(count > 1 ? count - 1 : count);
    if (count > 1)
        picIntervalTimeControl();
}

void HomeViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (scrollView == m_topScrollView) {
        // Any movement restarts the wait, so the next automatic step is timed from the last scroll
        // and does not interrupt a drag.
        m_carouselStep->stop();
        const qreal width = scrollView->width();
        if (width <= 0)
            return;
        // Truncation makes the page change only after a full width: at width 360 an offset of 700
        // is still page 1. A pull to the left of less than one width counts as page 0, not as a
        // negative page.
        const int page = int(std::trunc(scrollView->contentOffset().x() / width));
        const int count = int(m_topArray.size());
        if (page >= 0)
            m_pageControl->setCurrentPage(page);
        // Reaching the last page, the copy of the first, jumps back to the start without
        // animation. With A, B, C, A at width 360, offset 1080 gives page 3 and the carousel goes
        // to offset 0.
        if (page < 0 || page >= count - 1) {
            m_pageControl->setCurrentPage(0);
            scrollView->setContentOffset(QPointF(0, 0));
        }
        // For the copied page the title is the first entry's, so it stays right after the jump.
        if (page >= 0 && page < count)
            m_topTitle->setText(m_topArray.at(page).infoTitle);
        picIntervalTimeControl();
    } else if (scrollView->property("tag").toInt() == kMenuScrollTag) {
        // The offset is written only when it differs from zero, so the reset cannot set off scroll
        // callbacks without end.
        if (scrollView->contentOffset() != QPointF(0, 0))
            scrollView->setContentOffset(QPointF(0, 0));
    }
}

void HomeViewController::picIntervalTimeControl()
{
    // The interval is read each time the step is armed, so a changed configuration applies from
    // the next step. Starting a timer that is already running begins the wait anew.
    const SysConfig *config = systemConfiguration();
    m_carouselStep->start(carouselIntervalSeconds(config ? config->picShowInterval : QString()) * 1000);
}

bool HomeViewController::isCarouselStepPending() const
{
    return m_carouselStep->isActive();
}

void HomeViewController::autoChangeHomePage()
{
    if (!m_topScrollView || !m_pageControl)
        return;
    const int next = m_pageControl->currentPage() + 1;
    m_topScrollView->setContentOffset(QPointF(qreal(next) * m_topScrollView->width(), 0), true);
    // When the target is the copied last page, no step is armed here; scrollViewDidScroll does so
    // as it jumps back to the start. With three entries, moving from page 2 to page 3 is that
    // case.
    if (next != m_topArray.size() - 1)
        picIntervalTimeControl();
}

void HomeViewController::getDetailWithIndex(int index)
{
    // The index comes from the page control, which stays at 0 even when the carousel is empty.
    if (index < 0 || index >= m_topArray.size())
        return;
    // A copy, so a carousel reload during the calls below cannot take the entry away.
    const HomePages page = m_topArray.at(index);
    // This id marks an entry that opens the comparison and not an article, so it leaves before the
    // click is reported to the data side.
    if (page.infoId == u"sys_pk") {
        gotoVehicleComparison();
        return;
    }
    const QString screen =
        page.infoTypeId == u"2" ? u"MarketActivityDetailViewController"_s : u"VehicleInfoDetailViewController"_s;
    ViewController *detail = ScreenRegistry::create(screen, {{u"newsId"_s, page.infoId}});
    m_data->clickCarouselPage(page.infoId);
    Analytics::instance().event(u"eventid_advert"_s, u"首页广告点击"_s);
    pushScreen(detail);
}

// ---- entries ----

bool HomeViewController::checkBoundVehicle(const QString &noVehicleMessage, const QString &unboundMessage)
{
    // Checks for a vehicle first and for its binding second, since each lack has its own message
    // and target screen. On false the user has already been offered the way there and the caller
    // should just return; on true currentVehicle() is not null.
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle) {
        offerToGo(noVehicleMessage, [this] { gotoAddVehiclePage(); });
        return false;
    }
    if (vehicle->isBind == 0) {
        offerToGo(unboundMessage, [this] { gotoBindVehiclePage(); });
        return false;
    }
    return true;
}

void HomeViewController::gotoVehicleComparison()
{
    // Recorded before the vehicle check, so taps that end in the offer to add or bind a vehicle
    // are counted as well.
    Analytics::instance().event(u"eventid_advert"_s, u"首页广告栏车辆PK点击"_s);
    if (!checkBoundVehicle(u"亲爱的用户，检测到您未添加车辆，请先添加并绑定车辆后，才可以进行PK哦~"_s,
                           u"亲爱的用户，检测到您未绑定车辆，请先绑定车辆，才可以进行车辆PK哦~"_s))
        return;
    const SysConfig *config = systemConfiguration();
    // Both values go into one arg call, which replaces them in a single pass, so a "%2" inside the
    // configured address is not taken for a placeholder. The vehicle can be used directly because
    // the check above passed.
    const QString url = u"%1pklist?vehicleId=%2"_s.arg(config ? config->PKHtmlUrl : QString(), currentVehicle()->objId);
    pushScreen(ScreenRegistry::create(u"CarPKViewController"_s, {{u"url"_s, url}, {u"title"_s, u"车辆PK"_s}}));
}

void HomeViewController::TryGoToServicePageWithServiceType(const QString &type, const QString &title)
{
    if (type.isEmpty())
        return;
    // Handled before the table lookup, as "11" is not in the table and would otherwise be sent to
    // the server.
    if (type == u"11") {
        gotoVehicleComparison();
        return;
    }
    if (const QString screen = screenNameForType(type); !screen.isEmpty()) {
        QVariantMap arguments;
        if (type == u"16")
            arguments.insert(u"title"_s, title);
        else if (!ScreenRegistry::isRegistered(screen))
            arguments.insert(u"entryTitle"_s, title); // the placeholder's title
        pushScreen(ScreenRegistry::create(screen, arguments));
        return;
    }

    // Reached only by types without a screen of their own. The server's answer decides between a
    // list of links and a single web page, and the indicator covers the wait.
    AnimateHud::showHUDAddedTo(view());
    const QString provinceId = getCurrentLocationProvinceId();
    QPointer<HomeViewController> self(this);
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
        NetProtocolDict::getVehServiceUrlConfigProvinceIdPageNo(type, provinceId, 0),
        [self, type, title, provinceId](KZHttpConnection *, const QJsonObject &reply) {
            // The reply can arrive after the page is gone. The type, title and province are
            // captured by value, so they remain those of the tap.
            if (!self)
                return;
            // Removed before the answer is examined, so the indicator also goes away when the
            // reply leads to no screen.
            AnimateHud::hideAllHUDsForView(self->view(), true);
            const auto config = ModelMapper::fromJson<VehicleServiceUrlConfig>(reply.value(u"detail"_s).toObject());
            // Only a multiType of 1 opens the first link directly; other values open the list
            // screen. With 1 and an empty list nothing opens.
            if (Fenwold::String::intValue(config.multiType) != 1) {
                QVariantList links;
                for (const VehicleServiceUrlConfigDetail &link : config.dataList)
                    links.append(ModelMapper::toJson(link).toVariantMap());
                self->pushScreen(ScreenRegistry::create(u"VehicleServiceViewController"_s,
                                                  {{u"style"_s, u"plain"_s},
                                                   {u"dataList"_s, links},
                                                   {u"serviceType"_s, type},
                                                   {u"provinceId"_s, provinceId},
                                                   {u"curPageNo"_s, 1},
                                                   {u"title"_s, title}}));
            } else if (!config.dataList.isEmpty()) {
                const VehicleServiceUrlConfigDetail &first = config.dataList.first();
                // A link without a name takes the title of the tapped menu entry.
                const QString pageTitle = Utility::isStringEmpty(first.name) ? title : first.name;
                self->pushScreen(new BaseWebViewController(first.url, pageTitle));
            }
        },
        hudFailHandler(), this);
}

void HomeViewController::gotoAddVehiclePage()
{
    pushScreen(ScreenRegistry::create(u"AddVehicleViewController"_s));
}

void HomeViewController::gotoBindVehiclePage()
{
    // Looked up again because the user may answer the offer after the current vehicle has changed
    // or gone.
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle)
        return;
    pushScreen(ScreenRegistry::create(u"VehicleSettingViewController"_s,
                                {{u"vehicle"_s, ModelMapper::toJson(GrantedVehicle::fromVehicle(*vehicle)).toVariantMap()}}));
}

void HomeViewController::gotoMessagePage()
{
    pushScreen(ScreenRegistry::create(u"MessageCategoryViewController"_s));
}

void HomeViewController::conditionTileLeftTapped()
{
    if (!checkBoundVehicle(u"亲爱的用户，添加并绑定车辆后才可以查看车况指数哦~"_s,
                           u"亲爱的用户，检测到您未绑定车辆，请先绑定车辆，才可以查看车况指数哦~"_s))
        return;
    const QString title = m_moduleItem1 ? m_moduleItem1->title() : QString();
    // The tile's title serves as the state: it is "--" until an examination result gives a score,
    // and there is no index to pass on before that.
    if (title.isEmpty() || title == u"--") {
        QWidget *window = view()->window();
        Toast::showText(u"暂时还没有车况数据，请稍后再试"_s, window);
        return;
    }
    pushScreen(ScreenRegistry::create(u"CurrentFaultViewController"_s, {{u"conditionIndex"_s, title}}));
}

void HomeViewController::conditionTileRightTapped()
{
    pushScreen(ScreenRegistry::create(u"VehicleFuelAnaViewController"_s));
}

// ---- SOS panel ----

void HomeViewController::showSosView()
{
    if (m_sosView)
        m_sosView->showSosView();
}

void HomeViewController::closeSosView()
{
    if (m_sosView)
        m_sosView->closeSosView();
}

// ---- contract ----

void HomeViewController::showContractExpiredAlert()
{
    QPointer<HomeViewController> self(this);
    Utility::showAlertWithTitile(
        u"提示"_s, u"您的服务期已到期，请续费后使用，此时与车况和GPS有关的功能均无法正常使用！"_s,
        [self](int buttonIndex, AlertView *) {
            // Button 1 is the renewal and button 0 only closes the alert. The answer may also come
            // after the page is gone.
            if (!self || buttonIndex != 1)
                return;
            AppDelegate *app = AppDelegate::sharedDelegate();
            // The vehicle is the one current when the button is pressed, which may differ from the
            // one current when the alert appeared.
            const VehiclePtr vehicle = currentVehicle();
            if (!app || !vehicle || !self->navigationController())
                return;
            // Set only after the checks have passed, so an answer that opens no screen leaves the
            // flag untouched, and before the renewal screen is created.
            app->setIsHomeXf(true);
            self->pushScreen(ScreenRegistry::create(u"TcListViewController"_s, {{u"vehicle"_s, QVariant::fromValue(vehicle)}}));
        },
        {u"知道了"_s, u"续费"_s});
}
