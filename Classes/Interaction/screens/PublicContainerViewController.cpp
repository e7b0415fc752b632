/*
 * Hosts two child controllers, a map and a list, as full-size faces of one view and shows one at a
 * time. viewDidLoad builds both up front with the map on show, then subscribes to the
 * notifications that drive the page. goListView and goMapView flip between them, and m_currentView
 * records the face on show so that faceOf can turn it back into a controller when appearance calls
 * are passed on. The faces are held by weak pointers, so later calls test them before use.
 */
#include "PublicContainerViewController.h"

#include "Analytics.h"
#include "ClockAnimation.h"
#include "InteractionController.h"
#include "NavigationController.h"
#include "NearyByViewController.h"
#include "NotificationNames.h"
#include "PublicMapViewController.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "PageViews.h"
#include "ViewFlip.h"

#include <QEvent>

VELMOR_REGISTER_SCREEN(PublicContainerViewController)

PublicContainerViewController::PublicContainerViewController(QObject *parent)
    : BaseViewController(parent)
{
}

QRect PublicContainerViewController::faceFrame()
{
    // The page's view already lies under the navigation bar: the faces fill it.
    return view()->rect();
}

bool PublicContainerViewController::eventFilter(QObject *watched, QEvent *event)
{
    // isViewLoaded and viewIfLoaded keep a resize from forcing a face to load its view. The casts
    // give the two controller types one common pointer type for the loop.
    if (event->type() == QEvent::Resize && watched == viewIfLoaded()) {
        // The faces follow the page (a tab bar sizes it after it was made).
        for (ViewController *face : {static_cast<ViewController *>(m_map.data()), static_cast<ViewController *>(m_list.data())})
            if (face && face->isViewLoaded())
                face->viewIfLoaded()->setGeometry(faceFrame());
    }
    return BaseViewController::eventFilter(watched, event);
}

void PublicContainerViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("公开车辆"));
    setRightBarButtonItemWithTitleImageTargetAction(QStringLiteral("  列表  "), QString(), this, [this] { goListView(); });

    // The container is set before m_list->view() is called, because that call loads the list's
    // view and loading needs to know where the filter panel goes.
    QWidget *v = view();
    m_list = new NearyByViewController;
    m_list->setContainerView(v);
    addChildViewController(m_list);
    QWidget *listView = m_list->view();
    listView->setParent(v);
    listView->setGeometry(faceFrame());
    listView->hide();

    // The map is added last but lowered to the bottom of the stack, so siblings already in the
    // page stay above it.
    m_map = new PublicMapViewController;
    addChildViewController(m_map);
    PageViews::setReports(m_map, true); // the map face logs its page; the list face does not
    QWidget *mapView = m_map->view();
    mapView->setParent(v);
    const QRect frame = faceFrame();
    mapView->setGeometry(frame);
    mapView->show();
    mapView->lower();
    m_currentView = mapView;
    m_isMapView = true;

    v->installEventFilter(this);

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QString(NotificationName::show_vehiclesearch), [this](const Notification &) { goVehicleSearch(); });
    center.addObserver(this, QString(NotificationName::show_public_vehicle),
                       [this](const Notification &n) { showPublicVehicle(n.object); });
    center.addObserver(this, QString(NotificationName::nearbySliderView), [this](const Notification &n) { changeView(n); });
}

void PublicContainerViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(m_isMapView ? QStringLiteral("车友》附近》地图页面")
                                                       : QStringLiteral("车友》附近》列表页面"));
}

// Matches by view address without loading anything; null means the view belongs to neither face.
ViewController *PublicContainerViewController::faceOf(const QWidget *faceView) const
{
    if (m_map && m_map->viewIfLoaded() == faceView)
        return m_map;
    if (m_list && m_list->viewIfLoaded() == faceView)
        return m_list;
    return nullptr;
}

void PublicContainerViewController::forwardAppearanceTransition(bool begin, bool appearing, bool animated)
{
    if (ViewController *face = faceOf(m_currentView)) {
        if (begin)
            face->beginAppearanceTransition(appearing, animated);
        else
            face->endAppearanceTransition();
    }
}

// Returns early off screen, since the page's next appearance reaches the new face through
// forwardAppearanceTransition, and also when the face is unchanged, which would otherwise
// disappear and appear again. From list to map the order is: list begins leaving, map begins
// coming, list ends, map ends. None of this waits for the animation.
void PublicContainerViewController::flipAppearance(QWidget *from, QWidget *to)
{
    if (from == to || !isViewLoaded() || !view()->isVisible())
        return;
    ViewController *leaving = faceOf(from);
    ViewController *coming = faceOf(to);
    if (leaving)
        leaving->beginAppearanceTransition(false, true);
    if (coming)
        coming->beginAppearanceTransition(true, true);
    if (leaving)
        leaving->endAppearanceTransition();
    if (coming)
        coming->endAppearanceTransition();
}

void PublicContainerViewController::goListView()
{
    if (!m_list)
        return;
    // A flip still running is stopped first, so two animations never move the faces together. The
    // state changes at once rather than when the animation ends, so another tap within the 500 ms
    // starts from the face chosen last.
    if (m_flip)
        m_flip->stop();
    QWidget *next = m_list->view();
    QWidget *previous = m_currentView;
    m_flip = ViewFlip::flip(this, view(), m_currentView, next, faceFrame(), false, kFlipMsec);
    m_currentView = next;
    m_isMapView = false;
    flipAppearance(previous, next);
}

void PublicContainerViewController::goMapView()
{
    if (!m_map)
        return;
    if (m_flip)
        m_flip->stop();
    QWidget *next = m_map->view();
    QWidget *previous = m_currentView;
    m_flip = ViewFlip::flip(this, view(), m_currentView, next, faceFrame(), true, kFlipMsec);
    m_currentView = next;
    m_isMapView = true;
    flipAppearance(previous, next);
}

void PublicContainerViewController::goVehicleSearch()
{
    if (NavigationController *nav = InteractionController::sharedInteractionController().rootNavController())
        nav->pushViewController(ScreenRegistry::create(QStringLiteral("VehicleSearchController")), true);
}

// The vehicle travels on unchanged under the key "dict"; PublicListViewController, for one, posts
// a map with lpno, latitude, longitude and serviceTypeDesc.
void PublicContainerViewController::showPublicVehicle(const QVariant &vehicle)
{
    if (!vehicle.isValid() || vehicle.isNull())
        return;
    if (NavigationController *nav = navigationController())
        nav->pushViewController(
            ScreenRegistry::create(QStringLiteral("ShowSelectVehicleController"), {{QStringLiteral("dict"), vehicle}}), true);
}

void PublicContainerViewController::changeView(const Notification &notification)
{
    // The same notification also carries "1" and "9" for the list's filter button, so other values
    // are ignored here.
    const QString object = notification.object.toString();
    if (object == QLatin1String("2"))
        goListView();
    else if (object == QLatin1String("3"))
        goMapView();
}
