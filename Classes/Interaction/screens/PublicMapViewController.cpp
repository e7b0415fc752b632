/*
 * Shows a map of public vehicles and keeps its pins in step with the area on view. A region change
 * or the closing of a callout arms a single-shot timer; when it fires, the visible rectangle is
 * sent as a request, and the reply replaces the old pins as a whole. Selecting a pin opens its
 * callout and holds back further loads, because a reload would remove the pin being looked at. A
 * second timer repeats the attempt to centre on the user until a position is known. All button
 * presses go through one handler keyed by tag.
 */
#include "PublicMapViewController.h"

#include "Analytics.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PublicVehicleAnnotation.h"
#include "PublicVehicleMapParts.h"
#include "ScreenRegistry.h"
#include "Utility.h"

#include <QEvent>

VELMOR_REGISTER_SCREEN(PublicMapViewController)

namespace {

// Starting and ending a page view both use this one name, so that the two log entries belong to
// the same page.
const QString kPageName = QStringLiteral("车友》附近》地图页面");

// The request carries coordinates as text; %f gives six decimals, so 116.4 becomes "116.400000".
QString fixed(double value)
{
    return QString::asprintf("%f", value);
}

} // namespace

PublicMapViewController::PublicMapViewController(QObject *parent)
    : BaseViewController(parent)
{
    // Has no interval of its own: scheduleGetCar passes the delay with each start.
    m_loadTimer = new ClockTimer(this);
    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &ClockTimer::timeout, this, &PublicMapViewController::getCar);
    m_centreTimer = new ClockTimer(this);
    m_centreTimer->setSingleShot(true);
    m_centreTimer->setInterval(kRetryMsec);
    connect(m_centreTimer, &ClockTimer::timeout, this, &PublicMapViewController::showUserLocationInCenter);
}

// The map view may outlive this controller, so it must not keep a delegate pointer to it.
PublicMapViewController::~PublicMapViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// The list holds QPointers, so a button already destroyed with its parent reads as null and is
// skipped. An unknown tag gives nullptr, which callers have to check.
Button *PublicMapViewController::buttonWithTag(int tag) const
{
    for (const QPointer<Button> &b : m_buttons)
        if (b && b->tag() == tag)
            return b;
    return nullptr;
}

bool PublicMapViewController::isLoadPending() const
{
    return m_loadTimer->isActive();
}

void PublicMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    const int w = v->width();

    auto *searchBar = new Button(v);
    const QPixmap bar = Fenwold::Image::pixmapNamed(QStringLiteral("bsk_overt_vehicles_searchbar"));
    // The height follows the image's proportions at the view's width: an image of 640 x 88 in a
    // view 320 wide gives 44. A missing image, or one of zero width, falls back to 44 and avoids
    // dividing by zero.
    m_searchBarHeight = bar.isNull() || bar.width() == 0 ? 44 : qRound(qreal(bar.height()) * w / bar.width());
    searchBar->setBackgroundImage(bar, Button::Normal);
    searchBar->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_overt_vehicles_searchbar_hl")), Button::Highlighted);
    searchBar->setTag(kSearchBar);
    m_buttons << searchBar;

    m_mapView = MapView::create(v);
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);

    // These buttons are children of the map, not of the view, so layoutFace has to place them in
    // map coordinates.
    auto addMapButton = [this](int tag, const QString &image) {
        auto *button = new Button(m_mapView);
        button->resize(40, 40);
        button->setImage(Fenwold::Image::pixmapNamed(image));
        button->setTag(tag);
        m_buttons << button;
        return button;
    };
    addMapButton(kNavigate, QStringLiteral("bsk_common_nav"))->hide();
    addMapButton(kLocateMe, QStringLiteral("bsk_common_location_people"));
    // Runs after all three buttons are in the list, so one loop connects them all. The tag is
    // captured by value because the loop variable is gone by the time of a click.
    for (const QPointer<Button> &b : std::as_const(m_buttons)) {
        const int tag = b->tag();
        connect(b, &Button::clicked, this, [this, tag] { btnAction(tag); });
    }
    layoutFace();
    // The layout uses absolute frames, so a later resize of the view has to run layoutFace again.
    v->installEventFilter(this);
    showUserLocationInCenter();
}

// Traced for a view of 320 x 568 with a search bar of 44: bottom is 526 and the map is 482 high.
// The navigation button goes to x 260 and y 526 - 204 - 44 - 20 = 258 inside the map, which puts
// its centre 204 above the bottom.
void PublicMapViewController::layoutFace()
{
    QWidget *v = viewIfLoaded();
    if (!v || !m_mapView)
        return;
    const int w = v->width();
    const int bottom = v->height() - kShorterBy; // the face's visible bottom
    if (Button *searchBar = buttonWithTag(kSearchBar))
        searchBar->setGeometry(0, 0, w, m_searchBarHeight);
    // qMax keeps the height from going negative when the view is lower than the search bar plus
    // the 42 left free.
    m_mapView->setGeometry(0, m_searchBarHeight, w, qMax(0, bottom - m_searchBarHeight));
    // Centred 40 from the right edge, 204 and 159 above the bottom.
    const QList<std::pair<int, int>> placed{{kNavigate, 204}, {kLocateMe, 159}};
    for (const auto &[tag, aboveBottom] : placed)
        if (Button *button = buttonWithTag(tag))
            button->move(w - 40 - 20, bottom - aboveBottom - m_mapView->y() - 20);
}

// Only reacts to the resize and passes the event on, so the view still handles it itself.
bool PublicMapViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == viewIfLoaded())
        layoutFace();
    return BaseViewController::eventFilter(watched, event);
}

// Cancels a waiting load and a waiting centring attempt, so neither runs once the screen has gone.
void PublicMapViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    m_loadTimer->stop();
    m_centreTimer->stop();
}

void PublicMapViewController::beginLogPageView()
{
    Analytics::instance().beginLogPageView(kPageName);
}

void PublicMapViewController::endLogPageView()
{
    Analytics::instance().endLogPageView(kPageName);
}

// Latitude and longitude both 0 count as "no position yet". Each such attempt arms the single-shot
// timer once more, and the first real position ends the chain.
void PublicMapViewController::showUserLocationInCenter()
{
    if (!m_mapView)
        return;
    MapUserLocation *user = m_mapView->userLocation();
    const MapCoordinate at = user && user->hasFix() ? user->location() : MapCoordinate();
    if (at.latitude == 0 && at.longitude == 0) {
        m_centreTimer->start();
        return;
    }
    m_mapView->setRegion(MapRegion(at.latitude, at.longitude, 0.01, 0.01), false);
}

// The latest call wins: region changes at 0 ms and 1500 ms with a delay of 2000 ms lead to one
// request at 3500 ms.
void PublicMapViewController::scheduleGetCar(int msec)
{
    m_loadTimer->stop();
    m_loadTimer->start(msec);
}

void PublicMapViewController::getCar()
{
    if (!m_mapView)
        return;
    // Map points grow downward, so the origin is the north-west corner. For an origin of (100,
    // 200) and a size of 50 x 80, the south-west corner is (100, 280) and the north-east one (150,
    // 200).
    const MapRect rect = m_mapView->visibleMapRect();
    const MapCoordinate southWest =
        MapView::coordinateForMapPoint(MapPoint(rect.origin.x, rect.origin.y + rect.size.height));
    const MapCoordinate northEast =
        MapView::coordinateForMapPoint(MapPoint(rect.origin.x + rect.size.width, rect.origin.y));
    // Gives no service type (a null JSON value) and asks for page 0 with 20 vehicles.
    startHttpConnectionWithRequestData(
        NetProtocolDict::findVehicleListWithLeftLongitudeWithLeftLatitudeWithRightLongitudeWithRightLatitudeWithServiceTypeWithPageNoWithOnePageNum(
            fixed(southWest.longitude), fixed(southWest.latitude), fixed(northEast.longitude), fixed(northEast.latitude),
            QJsonValue(), QStringLiteral("0"), QStringLiteral("20")));
}

void PublicMapViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_findVehicleList = ModelMapper::fromJson<FindVehicleList>(reply);
    if (!m_mapView)
        return;
    // The callout is reachable only through its pin, so it is closed before the pin goes.
    // deleteLater puts off the deletion until the event loop runs again; m_curAnnotation is a
    // QPointer and then turns null by itself.
    for (PublicVehicleAnnotation *pin : std::as_const(m_carAnnotationArray)) {
        PublicVehicleMapParts::closeCallout(m_mapView, pin);
        m_mapView->removeAnnotation(pin);
        pin->deleteLater();
    }
    m_carAnnotationArray.clear();
    m_carAnnotationArray.reserve(20);
    for (const PublicVehicle &vehicle : m_findVehicleList.detail.vehicleList) {
        auto *pin = new PublicVehicleAnnotation(m_mapView, this);
        pin->setImageType(1);
        m_mapView->addAnnotation(pin);
        m_carAnnotationArray.append(pin);
        pin->setPublicVehicle(vehicle);
    }
}

MapAnnotationView *PublicMapViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    return PublicVehicleMapParts::viewForAnnotation(mapView, annotation);
}

// The first region change schedules a load in any case; later ones do so only while no callout is
// open.
void PublicMapViewController::mapViewRegionDidChangeAnimated(MapView *, bool)
{
    if (m_changeFlag == 0 || !m_detailOpened)
        scheduleGetCar(kLoadDelayMsec);
    m_changeFlag = 1;
}

// A null view, or one whose annotation is not a vehicle pin, such as the callout itself, is
// ignored.
void PublicMapViewController::mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    auto *pin = qobject_cast<PublicVehicleAnnotation *>(view ? view->annotation() : nullptr);
    if (!pin)
        return;
    m_curAnnotation = pin;
    PublicVehicleMapParts::openCallout(mapView, pin, this);
    // Set before the map is centred on the pin, since that move is a region change too and could
    // schedule a load that replaces the pins. Stopping the timer drops a load already waiting.
    m_detailOpened = true;
    m_loadTimer->stop();
    mapView->setCenterCoordinate(pin->coordinate(), false);
    if (Button *nav = btnNav())
        nav->show();
}

void PublicMapViewController::mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    auto *pin = qobject_cast<PublicVehicleAnnotation *>(view ? view->annotation() : nullptr);
    if (!pin)
        return;
    PublicVehicleMapParts::closeCallout(mapView, pin);
    m_detailOpened = false;
    // The short delay leaves room for selecting another pin: a selection within these 100 ms stops
    // the timer, and the pins stay.
    scheduleGetCar(kReloadMsec);
    if (Button *nav = btnNav())
        nav->hide();
}

void PublicMapViewController::btnAction(int tag)
{
    switch (tag) {
    case kSearchBar:
        NotificationCenter::defaultCenter().post(QString(NotificationName::show_vehiclesearch));
        break;
    // Does nothing until a vehicle has been selected, or after its pin was deleted.
    // m_curAnnotation outlives a deselection; hiding the button is what ends navigation from the
    // map.
    case kNavigate: {
        if (!m_mapView || !m_curAnnotation)
            return;
        MapUserLocation *user = m_mapView->userLocation();
        const MapCoordinate from = user ? user->location() : MapCoordinate();
        PublicVehicleMapParts::navigate(from, m_curAnnotation->coordinate(), m_curAnnotation->publicVehicle().licensePlateNo);
        break;
    }
    // Moves only the centre and keeps the zoom, unlike showUserLocationInCenter, which sets the
    // span as well. A position that SafeLocation rejects leaves the map where it is.
    case kLocateMe: {
        if (!m_mapView)
            return;
        const MapCoordinate at = MapUserLocation::fixOrInvalid(m_mapView->userLocation());
        if (Utility::SafeLocation(at))
            m_mapView->setCenterCoordinate(at, true);
        break;
    }
    default:
        break;
    }
}

void PublicMapViewController::initModuleAreaView(QWidget *panel)
{
    const PublicVehicleMapParts::InfoPanel parts = PublicVehicleMapParts::buildInfoPanel(panel, Fenwold::Color::darkGray());
    m_lpnoLabel = parts.lpnoLabel;
    m_serviceTypeDesc = parts.serviceTypeDesc;
    // Shares the tag of the map's navigation button but is not added to m_buttons, so btnNav still
    // finds the one on the map.
    parts.navigationButton->setTag(kNavigate);
    connect(parts.navigationButton, &Button::clicked, this, [this] { btnAction(kNavigate); });
}
