/*
 * Joins the business list and the map into one page that flips between them. Both are created when
 * the page loads, and a flip exchanges their views and then the button in the bar that leads to
 * the other face. Records pass from list to map by notification, not through this class. A
 * business announced by either one is received here and opened as a web page. The page view logged
 * is that of the face showing when logging begins.
 */
#include "PoiServiceViewController.h"

#include "Analytics.h"
#include "ClockAnimation.h"
#include "Clock.h"
#include "MerchantReplies.h"
#include "ModelMapper.h"
#include "NotificationNames.h"
#include "PoiListViewController.h"
#include "PoiMapViewController.h"
#include "ScreenRegistry.h"
#include "ViewFlip.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Arguments: "category" and "title".
const bool velmorScreen_PoiServiceViewController = [] {
    ScreenRegistry::registerScreen(u"PoiServiceViewController"_s, {u"category"_s}, [](const QVariantMap &arguments) {
        auto *screen = new PoiServiceViewController;
        screen->setCategory(arguments.value(u"category"_s).toString());
        return screen;
    });
    // The detail page takes address and title in its constructor and the category by setter;
    // arguments left out become empty strings.
    ScreenRegistry::registerScreen(u"DZPoiDetailViewControllerViewController"_s, {u"url"_s, u"title"_s, u"category"_s},
                                   [](const QVariantMap &arguments) {
        auto *screen = new DZPoiDetailViewControllerViewController(arguments.value(u"url"_s).toString(),
                                                                  arguments.value(u"title"_s).toString());
        screen->setCategory(arguments.value(u"category"_s).toString());
        return screen;
    });
    return true;
}();

// One name for all businesses, so detail views are counted together.
const QString kDetailPage = u"大众点评商家详情页面"_s;

// The business a show_poi notification carries (a record, or its JSON form).
std::optional<FindBusinessDetail> businessOf(const QVariant &object)
{
    // Tried first because the list and the map post the record itself; the JSON form is read only
    // when no record can be had.
    if (object.canConvert<FindBusinessDetail>())
        return object.value<FindBusinessDetail>();
    const QJsonObject json = ScreenRegistry::objectArgument(object);
    if (json.isEmpty())
        return std::nullopt;
    return ModelMapper::fromJson<FindBusinessDetail>(json);
}

} // namespace

void DZPoiDetailViewControllerViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(kDetailPage);
}

void DZPoiDetailViewControllerViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(kDetailPage);
}

PoiServiceViewController::PoiServiceViewController(QObject *parent) : BaseViewController(parent) {}

void PoiServiceViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    // The two screens stay the page's own; only their views stand in the page.
    m_map = new PoiMapViewController(this);
    m_map->setTitle(title());
    m_map->view()->setParent(v);
    m_map->view()->show();
    m_mapFrame = m_map->view()->geometry();
    // The map counts as the current face, so goListView below has a view to flip away from.
    m_currentView = m_map->view();
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::show_poi,
                                                    [this](const Notification &n) { showPOI(n); });
    // The category is handed over once, here; setting it on the page after loading does not reach
    // the list.
    m_list = new PoiListViewController(m_category, this);
    m_list->setTitle(title());
    QWidget *listView = m_list->view();
    m_listFrame = QRect(listView->x(), listView->y(), v->width(), v->height());
    goListView();
}

// A flip still running is stopped first, so two never move the same views. nextItem names the face
// the new button leads to, not the one being shown.
void PoiServiceViewController::flipTo(QWidget *target, const QRect &frame, bool fromLeft, const QString &nextItem)
{
    if (m_flip)
        m_flip->stop();
    // A page not on screen yet (its load) shows the face at once.
    const int msec = view()->isVisible() ? kFlipMsec : 0;
    m_flip = ViewFlip::flip(this, view(), m_currentView, target, frame, fromLeft, msec);
    m_currentView = target;
    QPointer<PoiServiceViewController> self(this);
    // The button follows after a delay. Flips in quick succession each leave a timer, and with
    // equal delays they fire in order, so the last flip decides the button.
    ClockTimer::singleShot(rightItemDelayMsec, this, [self, nextItem] {
        if (self)
            self->changeRightBtn(nextItem);
    });
}

void PoiServiceViewController::goListView()
{
    if (m_list)
        flipTo(m_list->view(), m_listFrame, false, u"map"_s);
}

void PoiServiceViewController::goMapView()
{
    if (m_map)
        flipTo(m_map->view(), m_mapFrame, true, u"List"_s);
}

void PoiServiceViewController::changeRightBtn(const QString &kind)
{
    // Only "map" is compared; any other text, such as the "List" passed by goMapView, gives the
    // button back to the list.
    if (kind == u"map")
        m_rightButton =
            setRightBarButtonItemWithTitleImageTargetAction(u"  地图  "_s, QString(), this, [this] { goMapView(); });
    else
        m_rightButton =
            setRightBarButtonItemWithTitleImageTargetAction(u"  列表  "_s, QString(), this, [this] { goListView(); });
}

void PoiServiceViewController::showPOI(const Notification &notification)
{
    const std::optional<FindBusinessDetail> business = businessOf(notification.object);
    if (!business)
        return;
    // Only a web page of the partner opens here.
    const QUrl url(business->business_url);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return;
    auto *page = new DZPoiDetailViewControllerViewController(business->business_url, u"商户详情"_s);
    // The detail page receives this page's title as its category, not m_category.
    page->setCategory(title());
    pushScreen(page);
}

void PoiServiceViewController::beginLogPageView()
{
    m_loggedPage.clear();
    // viewIfLoaded compares without loading a view merely for the check. Before the page has
    // loaded neither face matches, and nothing is logged.
    if (m_list && m_currentView == m_list->viewIfLoaded())
        m_loggedPage = u"大众点评[%1]列表页面"_s.arg(title());
    else if (m_map && m_currentView == m_map->viewIfLoaded())
        m_loggedPage = u"大众点评[%1]地图页面"_s.arg(title());
    if (!m_loggedPage.isEmpty())
        Analytics::instance().beginLogPageView(m_loggedPage);
}

// Uses the stored name, so a flip or a new title in between cannot end a different page view from
// the one begun. Taking the name out also makes a second call do nothing.
void PoiServiceViewController::endLogPageView()
{
    // Ends the page view begun when the page came on screen.
    if (!m_loggedPage.isEmpty())
        Analytics::instance().endLogPageView(std::exchange(m_loggedPage, QString()));
}
