/*
 * Shows a driving route between two positions on a map and follows both by polling the server.
 * viewDidLoad builds the map and bars, applies the stored status, starts the route search and
 * stores the request. Status 1 starts the timer; each reply moves the markers, saves the positions
 * and goes through setStatus again, until 2 or 3 removes the request and stops polling.
 * NavigationRequestStore keeps the request outside the page, so loadLocalRequest can refill a new
 * page, which must happen before its view loads.
 */
#include "RouteGuideViewController.h"

#include "AppSettings.h"
#include "Button.h"
#include "Clock.h"
#include "CoordinateConverter.h"
#include "DrivingRouteSearch.h"
#include "FenwoldAlert.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "KZError.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapOverlay.h"
#include "MapOverlayRenderer.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NaviTaskMessages.h"
#include "NavigationController.h"
#include "NavigationRequestStore.h"
#include "NotificationNames.h"
#include "PhoneLink.h"
#include "RouteAnnotation.h"
#include "ScreenRegistry.h"
#include "Utility.h"

#include <QJsonObject>
#include <QPainter>
#include <QSettings>

using namespace Qt::StringLiterals;

// Argument: "loadLocalRequest" (true fills the page from the stored request).
namespace {
// The bool exists to run the registration while the program's static objects are set up. The inner
// function runs later, when the screen is asked for, and fills the page before anyone can load its
// view.
const bool velmorScreen_RouteGuideViewController = [] {
    ScreenRegistry::registerScreen(u"RouteGuideViewController"_s, {u"loadLocalRequest"_s},
                                   [](const QVariantMap &arguments) {
        auto *page = new RouteGuideViewController;
        if (arguments.value(u"loadLocalRequest"_s).toBool())
            page->loadLocalRequest();
        return page;
    });
    return true;
}();

const QString kTaskId = NavigationRequestStore::taskIdKey();
const QString kTime = NavigationRequestStore::timeKey();
const QString kStatus = NavigationRequestStore::statusKey();
// The start and end keys follow the moving positions, rewritten by savePosition. The original keys
// keep the places the request was first stored with, so a reopened page can search the same route
// again.
const QString kStartLatitude = u"startLatitude"_s;
const QString kStartLongitude = u"startLongitude"_s;
const QString kEndLatitude = u"endLatitude"_s;
const QString kEndLongitude = u"endLongitude"_s;
const QString kOriginalStartLatitude = u"originalStartLatitude"_s;
const QString kOriginalStartLongitude = u"originalStartLongitude"_s;
const QString kOriginalEndLatitude = u"originalEndLatitude"_s;
const QString kOriginalEndLongitude = u"originalEndLongitude"_s;
const QString kPhoneNumber = u"phoneNumber"_s;
const QString kPhoneNumber2 = u"phoneNumber2"_s;
const QString kStartImageName = u"startImageName"_s;

const QString kDefaultStartImage = u"chefenxiang"_s;
const QString kStartNode = u"start_node"_s;
const QString kEndNode = u"end_node"_s;
constexpr int kFlagHeight = 30;
// Taken off the zoom level once the route has been fitted, to leave a margin around it.
constexpr double kZoomOut = 0.3;
constexpr int kTopBarHeight = 64;
constexpr int kBarControlY = 30; // 29.5 on the phone's half-point grid
constexpr int kPanelHeight = 84;
const QString kBlue = u"#005bac"_s;
// The tint of template pictures that name no colour of their own.
const QString kDefaultTint = u"#007aff"_s;

QSettings &preferences()
{
    return AppSettings::instance().preferences();
}

// A missing key reads as 0, and startSearchRoute takes latitude 0 as "no such place".
MapCoordinate coordinateOf(const QVariantMap &request, const QString &latitude, const QString &longitude)
{
    return MapCoordinate(request.value(latitude).toDouble(), request.value(longitude).toDouble());
}

void putCoordinate(QVariantMap &request, const QString &latitude, const QString &longitude, MapCoordinate c)
{
    request.insert(latitude, c.latitude);
    request.insert(longitude, c.longitude);
}

// A null or unknown type gives the default picture, so the result is never empty.
QString serviceTypeImage(const QString &serviceType)
{
    static const QHash<QString, QString> images{
        {u"200"_s, u"chuzu"_s},  {u"201"_s, u"zuche"_s},    {u"202"_s, u"pinche"_s}, {u"203"_s, u"huoyun"_s},
        {u"204"_s, u"daijia"_s}, {u"205"_s, u"zhuanche"_s}, {u"206"_s, u"wuliu"_s},  {u"207"_s, u"zayongche"_s},
    };
    return images.value(serviceType, kDefaultStartImage);
}

// A template picture: its shape filled with `tint`.
QPixmap tinted(const QString &name, const QColor &tint)
{
    QImage image = Fenwold::Image::imageNamed(name);
    if (image.isNull())
        return QPixmap();
    // SourceIn keeps the alpha of the picture and replaces its colour, so the image needs a format
    // with an alpha channel that QPainter can draw on.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    // The painter must let go of the image before it is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

// The view is returned hidden if its parent is already on screen: the caller shows it, or shows
// the parent after adding it.
QWidget *colouredView(QWidget *parent, const QRect &frame, const QColor &colour)
{
    auto *v = new QWidget(parent);
    v->setGeometry(frame);
    Fenwold::View::setBackgroundColor(v, colour);
    return v;
}

QColor withAlpha(Qt::GlobalColor colour, double alpha)
{
    QColor c(colour);
    c.setAlphaF(alpha);
    return c;
}
} // namespace

// The page is made without a parent, so whoever receives it has to take ownership.
RouteGuideViewController *RouteGuideViewController::routeGuideViewControllerWithStartAndEndAndVehicle(
    MapCoordinate start, MapCoordinate end, const PublicVehicle &vehicle)
{
    return new RouteGuideViewController(start, end, vehicle);
}

// ---- the page

RouteGuideViewController::RouteGuideViewController(QObject *parent) : BaseViewController(parent)
{
    // The page draws its own top bar with a close button, in place of the navigation bar.
    setFd_prefersNavigationBarHidden(true);
}

RouteGuideViewController::RouteGuideViewController(MapCoordinate start, MapCoordinate end,
                                                   std::optional<PublicVehicle> vehicle, QObject *parent)
    : RouteGuideViewController(parent)
{
    // The setters are usable here although no marker exists yet: moveMarker returns at once and
    // viewDidLoad later builds the markers from the stored coordinates.
    setStartCoordinate(start);
    setEndCoordinate(end);
    setVehicle(std::move(vehicle));
}

// Ends the polling with its pending request and detaches the map, so that neither calls back into
// a page that is being destroyed.
RouteGuideViewController::~RouteGuideViewController()
{
    stopTimer();
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// Worked out on first use and then kept. Null means "not worked out yet"; a name that is empty but
// not null is returned as it is, so callers still check for empty.
QString RouteGuideViewController::startImageName()
{
    if (m_startImageName.isNull())
        m_startImageName = serviceTypeImage(m_vehicle ? m_vehicle->serviceType : QString());
    return m_startImageName;
}

QString RouteGuideViewController::phoneNumber()
{
    // The mobile number comes first, the vehicle's phone second. The result is kept, so a vehicle
    // set later does not change a number already found. Without a vehicle it stays null and the
    // next call tries again.
    if (m_phoneNumber.isNull() && m_vehicle)
        m_phoneNumber = m_vehicle->mobilePhone.isEmpty() ? m_vehicle->vehiclePhone : m_vehicle->mobilePhone;
    return m_phoneNumber;
}

void RouteGuideViewController::setStartCoordinate(MapCoordinate coordinate)
{
    m_startCoordinate = coordinate;
    moveMarker(m_receiverAnnotation, coordinate);
}

void RouteGuideViewController::setEndCoordinate(MapCoordinate coordinate)
{
    m_endCoordinate = coordinate;
    moveMarker(m_senderAnnotation, coordinate);
}

// Moves a marker by taking it off the map, changing it and putting it back. The object stays the
// same, so pointers to it remain valid. Without a map or marker there is nothing to do, as the
// coordinate is already stored by the setter.
void RouteGuideViewController::moveMarker(RouteAnnotation *marker, MapCoordinate coordinate)
{
    if (!marker || !m_mapView)
        return;
    m_mapView->removeAnnotation(marker);
    marker->setCoordinate(coordinate);
    m_mapView->addAnnotation(marker);
}

// Fills the page from the stored request. The status is not read here but in viewDidLoad, once the
// label that shows it exists. Missing keys leave coordinates at 0 and texts empty.
void RouteGuideViewController::loadLocalRequest()
{
    const QVariantMap request = NavigationRequestStore::getRequest();
    m_taskId = request.value(kTaskId).toString();
    setStartCoordinate(coordinateOf(request, kStartLatitude, kStartLongitude));
    setEndCoordinate(coordinateOf(request, kEndLatitude, kEndLongitude));
    m_originalStartCoordinate = coordinateOf(request, kOriginalStartLatitude, kOriginalStartLongitude);
    m_originalEndCoordinate = coordinateOf(request, kOriginalEndLatitude, kOriginalEndLongitude);
    m_startImageName = request.value(kStartImageName).toString();
    m_phoneNumber = request.value(kPhoneNumber).toString();
}

void RouteGuideViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setFd_interactivePopDisabled(true);
    QWidget *page = view();

    m_mapView = MapView::create(page);
    // Markers and route are given in BD-09; positions from the server arrive as WGS-84 and are
    // converted in connectionSuccessedWithDictionary.
    m_mapView->setCoordinateSystem(MapCoordinateSystem::Bd09);
    m_mapView->setGeometry(0, 0, page->width(), page->height());
    m_mapView->setCenterCoordinate(m_startCoordinate, false);
    m_mapView->setRotateEnabled(false);
    m_mapView->setZoomEnabled(true);
    // Set before the first markers are added, because mapViewViewForAnnotation supplies their
    // views.
    m_mapView->setDelegate(this);
    m_mapView->show();

    addAnnotations();
    buildTopBar(page);
    // Comes after buildTopBar, as setStatus writes into m_topLabel, and before the search, as the
    // route's colour depends on m_status. An empty store means a fresh request, status 0; a stored
    // 1 starts polling right here.
    setStatus(NavigationRequestStore::isRequestEmpty() ? 0 : NavigationRequestStore::getRequest().value(kStatus).toInt());
    buildBottomPanel(page);

    observeApplicationState([this] { appWillBackGround(); }, [this] { appWillEnterForeground(); });

    // Without this flag the search's answer would be dropped; viewWillAppear sets it again when
    // the page returns.
    m_routeSearchDelegate = true;
    startSearchRoute();
    saveRequest();
}

void RouteGuideViewController::buildTopBar(QWidget *page)
{
    const int width = page->width();
    QColor barColour = Fenwold::Color::colorWithHexString(u"#585858"_s);
    barColour.setAlphaF(0.6);
    colouredView(page, QRect(0, 0, width, kTopBarHeight), barColour)->show();

    m_closeButton = new Button(page);
    m_closeButton->setGeometry(10, kBarControlY, 25, 25);
    m_closeButton->setImage(tinted(u"off"_s, Fenwold::Color::colorWithHexString(kDefaultTint)));
    connect(m_closeButton, &Button::clicked, this, &RouteGuideViewController::rightItemClicked);
    m_closeButton->show();

    m_topLabel = new Label(page);
    m_topLabel->setGeometry(45, kBarControlY, width - 90, 25);
    QFont font = m_topLabel->font();
    font.setPixelSize(16);
    m_topLabel->setFont(font);
    m_topLabel->setTextColor(Qt::white);
    m_topLabel->setTextAlignment(Qt::AlignCenter);
    m_topLabel->setBackgroundColor(Qt::transparent);
    m_topLabel->show();

    m_leaveButton = new Button(page);
    // QRect::right() is one less than the true edge, hence the + 1. On a page 320 wide the label
    // spans 45 to 275 and the button 285 to 310, which mirrors the close button's 10 to 35.
    m_leaveButton->setGeometry(m_topLabel->geometry().right() + 1 + 10, kBarControlY, 25, 20);
    m_leaveButton->setImage(Fenwold::Image::pixmapNamed(u"arrow_down_orange"_s));
    m_leaveButton->setImageEdgeInsets(Geometry::EdgeInsets{5, 0, 0, 0});
    connect(m_leaveButton, &Button::clicked, this, &RouteGuideViewController::leftItemClicked);
    m_leaveButton->show();
}

void RouteGuideViewController::buildBottomPanel(QWidget *page)
{
    const int width = page->width();
    const QColor blue = Fenwold::Color::colorWithHexString(kBlue);
    QWidget *panel = colouredView(page, QRect(0, page->height() - kPanelHeight, width, kPanelHeight), Qt::white);
    colouredView(panel, QRect(0, 0, width, 1), blue);
    colouredView(panel, QRect(0, 79, width, 5), blue);

    m_messageButton = new Button(panel);
    // Both buttons stand 50 from the middle. On a page 320 wide this one spans 66 to 110 and the
    // call button 210 to 254.
    m_messageButton->setGeometry(width / 2 - 94, 18, 44, 44);
    m_messageButton->setImage(Fenwold::Image::pixmapNamed(u"shakeNavi_msg"_s));
    // The number is looked up at the click, not when the panel is built.
    connect(m_messageButton, &Button::clicked, this, [this] { msmWithContent(phoneNumber(), QString()); });

    m_callButton = new Button(panel);
    m_callButton->setGeometry(width / 2 + 50, 18, 44, 44);
    m_callButton->setImage(tinted(u"shakeNavi_tel"_s, blue));
    connect(m_callButton, &Button::clicked, this, &RouteGuideViewController::showCallSheet);
    // Shown last, which brings up the lines and buttons added to it before.
    panel->show();
}

void RouteGuideViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (NavigationController *stack = navigationController())
        stack->setNavigationBarHidden(true, animated);
    // Takes back the delegate role that viewWillDisappear gave up. On the first appearance
    // viewDidLoad has usually set it already.
    if (m_mapView && !m_mapView->delegate())
        m_mapView->setDelegate(this);
    m_routeSearchDelegate = true;
    observeNaviNotifications();
}

// Undoes viewWillAppear and also stops polling. Clearing m_routeSearchDelegate makes a search that
// answers after this point have no effect.
void RouteGuideViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    if (NavigationController *stack = navigationController())
        stack->setNavigationBarHidden(false, animated);
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    m_routeSearchDelegate = false;
    stopObservingNaviNotifications();
    stopTimer();
}

void RouteGuideViewController::observeNaviNotifications()
{
    if (m_naviObserver)
        return;
    // One helper object carries both subscriptions, and its presence shows that the page is
    // already observing. Appearing and returning to the foreground can therefore both call this
    // method without subscribing twice.
    m_naviObserver = new QObject(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(m_naviObserver, NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION,
                       [this](const Notification &) { naviAccepted(); });
    center.addObserver(m_naviObserver, NotificationName::MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION,
                       [this](const Notification &) { naviClosed(); });
}

void RouteGuideViewController::stopObservingNaviNotifications()
{
    delete m_naviObserver.data();
}

// ---- status and polling

void RouteGuideViewController::setStatus(int status)
{
    // The status is set before refreshRoute runs, because the renderer made there reads m_status
    // for its colour.
    m_status = status;
    NavigationRequestStore::saveStatus(status);
    switch (status) {
    case 0:
        if (m_topLabel)
            m_topLabel->setText(u"导航请求发送成功，请等待..."_s);
        break;
    case 1:
        // Each poll that still answers 1 comes through here again; startTimer then finds its timer
        // and leaves the interval alone.
        refreshRoute();
        if (m_topLabel)
            m_topLabel->setText(u"对方已开启导航"_s);
        startTimer();
        break;
    case 2:
    case 3:
        refreshRoute();
        // Removed after saveStatus above, so that nothing of the finished request stays in the
        // store for a later page to load.
        NavigationRequestStore::removeRequest();
        Fenwold::AlertView::showAlertViewWithTitleMessage(u"对方已关闭导航！"_s, QString());
        if (m_topLabel)
            m_topLabel->setText(u"导航结束！"_s);
        stopTimer();
        break;
    default:
        break;
    }
}

// Takes the same overlays off and puts them back, which makes the map ask
// mapViewRendererForOverlay for new renderers in the colour of the current status. The route
// itself is not searched again.
void RouteGuideViewController::refreshRoute()
{
    if (!m_mapView)
        return;
    const QList<MapOverlay *> overlays = m_mapView->overlays();
    m_mapView->removeOverlays(overlays);
    m_mapView->addOverlays(overlays);
}

void RouteGuideViewController::startTimer()
{
    // A running timer is kept, so repeated calls neither restart the interval nor double the
    // polling.
    if (m_updateTimer)
        return;
    m_updateTimer = new ClockTimer(this);
    connect(m_updateTimer, &ClockTimer::timeout, this, &RouteGuideViewController::updatePosition);
    m_updateTimer->start(pollIntervalMsec);
}

// Stops the polling and cancels a request still on its way. It may be called when nothing is
// running.
void RouteGuideViewController::stopTimer()
{
    delete m_updateTimer.data();
    if (m_operation) {
        // m_operation is emptied before the cancel, so anything called during it already sees no
        // pending request.
        cancelConnection(std::exchange(m_operation, nullptr));
    }
}

void RouteGuideViewController::updatePosition()
{
    m_operation = startHttpConnectionWithRequestData(NaviTaskMessages::navigateTaskPosition(m_taskId));
}

void RouteGuideViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                 const QJsonObject &reply)
{
    // Cleared before setStatus below, whose stopTimer would otherwise cancel the very connection
    // being handled. A late reply to an earlier poll does not match, so the newer request stays in
    // m_operation and can still be cancelled.
    if (connection == m_operation)
        m_operation = nullptr;
    const NavigateTaskPosition position = ModelMapper::fromJson<NavigateTaskPosition>(reply);
    // Positions are taken over just when the reply carries a "current" object. The sender moves
    // the end marker and the receiver the start marker, both converted from WGS-84.
    if (reply.value(u"detail"_s).toObject().value(u"current"_s).isObject()) {
        if (const std::optional<GeoCoordinate> sender = position.detail.currentSender())
            setEndCoordinate(CoordinateConverter::wgs84ToBd09(*sender));
        // A receiver without a readable position keeps its marker where it was.
        if (const std::optional<GeoCoordinate> receiver = position.detail.currentReceiver())
            setStartCoordinate(CoordinateConverter::wgs84ToBd09(*receiver));
        // Must come before setStatus: on status 2 or 3 that removes the request, and saving
        // afterwards would write one back.
        savePosition();
    }
    // The status is applied even when no positions came; a reply without one counts as 0, still
    // waiting.
    setStatus(position.detail.status.value_or(0));
}

// The timer is left running, so a failed poll shows its message and the next interval tries again.
void RouteGuideViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection == m_operation)
        m_operation = nullptr;
    Utility::showHttpErrorMessage(error, view());
}

void RouteGuideViewController::savePosition()
{
    // Reads the whole request, changes four values and stores it back, so that task, time, status,
    // phone and original places survive.
    QVariantMap request = NavigationRequestStore::getRequest();
    putCoordinate(request, kStartLatitude, kStartLongitude, m_startCoordinate);
    putCoordinate(request, kEndLatitude, kEndLongitude, m_endCoordinate);
    NavigationRequestStore::storeRequest(request);
}

// Stores the request the first time the page opens. A request that already has a time is left
// alone: a reopened page must neither renew its time, which the timeout check depends on, nor
// replace its original places with positions that have moved since.
void RouteGuideViewController::saveRequest()
{
    if (NavigationRequestStore::getRequest().contains(kTime))
        return;
    if (m_taskId.isEmpty())
        m_taskId = u""_s;
    // The call also fills m_startImageName, which the map below reads directly.
    if (startImageName().isEmpty())
        m_startImageName = u""_s;
    const QString phone = phoneNumber().isEmpty() ? u""_s : phoneNumber();
    QVariantMap request{
        {kTaskId, m_taskId},
        {kTime, Clock::instance().now().addSecs(NavigationRequestStore::timeShiftSecs)},
        {kPhoneNumber, phone},
        {kPhoneNumber2, u""_s},
        {kStatus, m_status},
        {kStartImageName, m_startImageName},
    };
    putCoordinate(request, kStartLatitude, kStartLongitude, m_startCoordinate);
    putCoordinate(request, kEndLatitude, kEndLongitude, m_endCoordinate);
    // On the first save the current positions are the original ones; later saves in savePosition
    // leave these keys as they are.
    putCoordinate(request, kOriginalStartLatitude, kOriginalStartLongitude, m_startCoordinate);
    putCoordinate(request, kOriginalEndLatitude, kOriginalEndLongitude, m_endCoordinate);
    NavigationRequestStore::storeRequest(request);
}

// ---- the route and the markers

void RouteGuideViewController::startSearchRoute()
{
    // The original places win when they were loaded, with latitude 0 meaning none. If the request
    // began at latitude 39.90 and the receiver has since moved to 39.95, the route is still drawn
    // from 39.90; a new page without originals uses the current coordinates.
    const MapCoordinate start = m_originalStartCoordinate.latitude != 0 ? m_originalStartCoordinate : m_startCoordinate;
    const MapCoordinate end = m_originalEndCoordinate.latitude != 0 ? m_originalEndCoordinate : m_endCoordinate;
    // The search may answer after the page is gone or off screen; the guarded pointer covers the
    // first case, the flag the second.
    QPointer<RouteGuideViewController> self(this);
    DrivingRouteSearch::instance().searchDrivingRoute(start, end, this, [self](int errorCode, const PlannedRoute &route) {
        if (self && self->m_routeSearchDelegate)
            self->routeSearched(errorCode, route);
    });
}

// Clears the map and draws the route found. The receiver and sender markers are put back before
// the error check, so a failed search still leaves both on the map, without a line.
void RouteGuideViewController::routeSearched(int errorCode, const PlannedRoute &route)
{
    if (!m_mapView)
        return;
    m_mapView->removeOverlays(m_mapView->overlays());
    m_mapView->removeAnnotations(m_mapView->annotations());
    // Has to run before the loop, because it also takes off the start and end markers of an
    // earlier search.
    addAnnotations();
    if (errorCode != DrivingRouteSearch::kSuccess)
        return;

    const qsizetype steps = route.steps.size();
    QList<MapPoint> points;
    // The first step adds the start marker and the last the end marker: with three steps these are
    // i = 0 and i = 2, while a single step adds both. The points of the steps are joined in order
    // into one line.
    for (qsizetype i = 0; i < steps; ++i) {
        if (i == 0) {
            m_startAnnotation = new RouteAnnotation(0, route.start, u"起点"_s, this);
            m_mapView->addAnnotation(m_startAnnotation);
        }
        if (i == steps - 1) {
            m_endAnnotation = new RouteAnnotation(1, route.destination, u"终点"_s, this);
            m_mapView->addAnnotation(m_endAnnotation);
        }
        for (const GeoCoordinate &c : route.steps.at(i).points)
            points.append(MapView::mapPointForCoordinate(c));
    }
    // A route without points ends here, so no empty line is added and no rectangle is computed
    // from nothing.
    if (points.isEmpty())
        return;
    m_mapView->addOverlay(MapPolyline::fromMapPoints(points, this));
    m_mapView->setVisibleMapRect(MapProjection::boundingRect(points), false);
    // Fits first, then zooms out: a fitted level of 14.0 becomes 13.7, which keeps the ends of the
    // route off the map's edge.
    m_mapView->setZoomLevel(m_mapView->zoomLevel() - kZoomOut, false);
}

// Takes a marker off the map and gives up its object; a null marker is skipped.
void RouteGuideViewController::takeOff(QPointer<RouteAnnotation> &marker)
{
    if (!marker)
        return;
    if (m_mapView)
        m_mapView->removeAnnotation(marker);
    // Deletion waits for the event loop because this can run inside a map callback. The pointer is
    // cleared at once, since it would otherwise still point to the marker until then.
    marker->deleteLater();
    marker = nullptr;
}

// Replaces the markers with new receiver and sender ones at the current coordinates. The route's
// start and end markers are taken off too, and routeSearched is what adds them.
void RouteGuideViewController::addAnnotations()
{
    if (!m_mapView)
        return;
    takeOff(m_senderAnnotation);
    takeOff(m_receiverAnnotation);
    takeOff(m_startAnnotation);
    takeOff(m_endAnnotation);
    m_receiverAnnotation = new RouteAnnotation(0, m_startCoordinate, QString(), this);
    m_mapView->addAnnotation(m_receiverAnnotation);
    m_senderAnnotation = new RouteAnnotation(1, m_endCoordinate, QString(), this);
    m_mapView->addAnnotation(m_senderAnnotation);
}

MapAnnotationView *RouteGuideViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    auto *marker = qobject_cast<RouteAnnotation *>(annotation);
    if (!marker)
        return nullptr;
    if (marker->type() == 0) {
        // Receiver and route start share one kind of view. A reused view keeps the picture and
        // offset it was made with and just gets the new marker.
        MapAnnotationView *view = mapView->dequeueReusableAnnotationView(kStartNode);
        if (view) {
            view->setAnnotation(marker);
            return view;
        }
        view = new MapAnnotationView(marker, kStartNode);
        const QString name = startImageName().isEmpty() ? kDefaultStartImage : startImageName();
        view->setImage(Fenwold::Image::pixmapNamed(name));
        // A negative offset moves the view up: one 40 high is raised by 20, so its lower edge
        // stands on the coordinate instead of its centre.
        view->setCenterOffset(QPointF(0, -view->height() / 2.0));
        return view;
    }
    MapAnnotationView *view = mapView->dequeueReusableAnnotationView(kEndNode);
    if (view) {
        view->setAnnotation(marker);
    } else {
        view = new MapAnnotationView(marker, kEndNode);
        const QImage flag = Fenwold::Image::imageNamed(u"shakeNavi_flag"_s);
        // Without the picture its height would be 0 and the division below would have no meaning.
        if (!flag.isNull()) {
            const QSizeF points = Fenwold::Image::pointSize(flag);
            // Scales to a height of 30 and keeps the proportions: a flag of 20 x 40 becomes 15 x
            // 30.
            const QSizeF size(kFlagHeight * points.width() / points.height(), kFlagHeight);
            view->setImage(QPixmap::fromImage(Fenwold::Image::scaledToSize(flag, size)));
        }
    }
    view->setCenterOffset(QPointF(0, -Fenwold::Image::pointSize(view->image().toImage()).height() / 2));
    return view;
}

// The colour is chosen when the renderer is made, so a later change of status shows once
// refreshRoute has the map ask again. Overlays other than lines get no renderer.
MapOverlayRenderer *RouteGuideViewController::mapViewRendererForOverlay(MapView *, MapOverlay *overlay)
{
    auto *line = qobject_cast<MapPolyline *>(overlay);
    if (!line)
        return nullptr;
    auto *renderer = new MapPolylineRenderer(line);
    renderer->setLineWidth(5);
    switch (m_status) {
    case 0:
        renderer->setFillColor(withAlpha(Qt::cyan, 1.0));
        renderer->setStrokeColor(withAlpha(Qt::blue, 0.7));
        break;
    case 1:
        renderer->setFillColor(withAlpha(Qt::green, 1.0));
        renderer->setStrokeColor(withAlpha(Qt::green, 0.7));
        break;
    case 2:
        renderer->setFillColor(withAlpha(Qt::red, 1.0));
        renderer->setStrokeColor(withAlpha(Qt::red, 0.7));
        break;
    default:
        break;
    }
    return renderer;
}

void RouteGuideViewController::mapViewRegionDidChangeAnimated(MapView *, bool)
{
    addAnnotations();
}

// ---- background, foreground, leaving

void RouteGuideViewController::appWillBackGround()
{
    // Nothing is observed or polled in the background; appWillEnterForeground starts both again.
    stopObservingNaviNotifications();
    stopTimer();
}

void RouteGuideViewController::appWillEnterForeground()
{
    // No stored request (removed while the page was away) leaves as a timed-out one does.
    if (NavigationRequestStore::isRequestEmpty() || NavigationRequestStore::isRequestTimeOut(4)) {
        NavigationRequestStore::removeRequest();
        leavePage();
        return;
    }
    observeNaviNotifications();
    // Started whatever the status is, so a page still waiting at 0 learns by polling of an answer
    // that came while it was not observing.
    startTimer();
}

void RouteGuideViewController::leavePage()
{
    // Pops the page, or dismisses its stack when the page is alone on it.
    ViewController::leftBarItemClick();
}

// Asks first, then drops the request and leaves. Index 1 is the confirm button; cancelling keeps
// both page and request. The guarded pointer is needed because the page can go away while the
// alert is open.
void RouteGuideViewController::rightItemClicked()
{
    QPointer<RouteGuideViewController> self(this);
    Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
        u"关闭导航"_s, u"关闭后无法再次查看位置导航，确定关闭？"_s,
        [self](::AlertView *, int index) {
            if (!self || index != 1)
                return;
            NavigationRequestStore::removeRequest();
            self->leavePage();
        },
        u"取消"_s, {u"确定"_s});
}

// Leaves without touching the stored request, unlike rightItemClicked, so the guidance can be
// opened again from it.
void RouteGuideViewController::leftItemClicked()
{
    NavigationController *stack = navigationController();
    if (!stack)
        return;
    const QList<ViewController *> screens = stack->viewControllers();
    // Also skips the screen beneath this one: in a stack A, B, this page the index is 2 and it
    // returns to A. With A and this page the index is 1 and a plain pop leads to A.
    const qsizetype index = screens.indexOf(this);
    if (index >= 2)
        stack->popToViewController(screens.at(index - 2), true);
    else
        stack->popViewController(true);
}

// ---- texting and calling

bool RouteGuideViewController::isDialable(const QString &number)
{
    // Two stars in a row mark a masked number, such as 138****1234; a single star is accepted.
    return !number.isEmpty() && !number.contains(u"**"_s);
}

void RouteGuideViewController::msmWithContent(const QString &number, const QString &content)
{
    // No number or a masked one: nothing to text.
    if (isDialable(number))
        PhoneLink::sendText(number, content);
}

void RouteGuideViewController::showCallSheet()
{
    const QString number = phoneNumber();
    if (!isDialable(number))
        return;
    QPointer<RouteGuideViewController> self(this);
    ::ActionSheet *sheet = Fenwold::ActionSheet::actionSheetWithTitleBlockCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
        QString(),
        [self, number](::ActionSheet *, int index) {
            if (self && index == 0)
                self->tel(number);
        },
        u"取消"_s, QString(), {number});
    // The sheet is attached to the call button, or to the whole page if there is none.
    sheet->showInView(m_callButton ? static_cast<QWidget *>(m_callButton) : view());
}

// Checks the number itself instead of relying on the test made before the sheet was shown.
void RouteGuideViewController::tel(const QString &number)
{
    if (isDialable(number))
        PhoneLink::dial(number, PhoneLink::Direct);
}
