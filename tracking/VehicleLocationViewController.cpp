/*
 * Keeps one vehicle's marker on a map up to date by polling a live-position service. The timers
 * fire once each, so replies, failures and the delayed move arm the next step themselves; where
 * nothing arms a timer, polling ends. m_vehicleReqNumber picks the handling of a reply: the first
 * after appearing shows the previous fix and leaves the fresh one to MoveVechile(), later ones go
 * straight to the display. The marker's vehicle decides what is asked for, while the session's
 * current vehicle receives the results and is then handed back to the marker. The map calls back
 * through the delegate methods for the marker's view and its callout.
 */
#include "VehicleLocationViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "KZError.h"
#include "KZHttpConnection.h"
#include "MYVehicleCalloutAnnotationView.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "RealTrackReplies.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Switch.h"
#include "UserData.h"
#include "Utility.h"
#include "VehicleAnnotation.h"
#include "VehicleAnnotationView.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(VehicleLocationViewController)

namespace {
const QString kVehicleViewId = u"vehicleAnnotation"_s;
const QString kCalloutViewId = u"MYVehicleCalloutAnnotation"_s;
constexpr double kVehicleSpan = 0.01;
constexpr int kStopPollingResult = 493;

// Zero in both fields stands for "no position". The exact comparison works because
// onVehicleChoiced() assigns plain zeros. A coordinate with only one zero, such as 0 / 109.5 on
// the equator, still counts as a position.
bool isAtZero(MapCoordinate c)
{
    return c.latitude == 0 && c.longitude == 0;
}
} // namespace

VehicleLocationViewController::VehicleLocationViewController(QObject *parent)
    : BaseViewController(parent)
    , m_pollTimer(new ClockTimer(this))
    , m_moveTimer(new ClockTimer(this))
    , m_userLocationTimer(new ClockTimer(this))
{
    // With repeating timers, requests would go out at a fixed rate whether or not the last one was
    // answered. Firing once ties the next request to the outcome of the previous one.
    for (ClockTimer *timer : {m_pollTimer, m_moveTimer, m_userLocationTimer})
        timer->setSingleShot(true);
    connect(m_pollTimer, &ClockTimer::timeout, this, &VehicleLocationViewController::getVehicleRealLocation);
    connect(m_moveTimer, &ClockTimer::timeout, this, &VehicleLocationViewController::MoveVechile);
    connect(m_userLocationTimer, &ClockTimer::timeout, this, &VehicleLocationViewController::showUserLocationInCenter);
}

VehicleLocationViewController::~VehicleLocationViewController()
{
    // The map holds a plain pointer to this object as its delegate. It may already be gone here,
    // which the QPointer shows as null; if it still lives, it must not call back into a destroyed
    // controller.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

void VehicleLocationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"我的车辆"_s);
    QWidget *root = view();

    m_mapView = MapView::create(root);
    m_mapView->setGeometry(0, 0, root->width(), visibleHeight());
    // Set before the marker is added below, since the marker's view comes from
    // mapViewViewForAnnotation().
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();

    // The panel places these; until then they only hold their texts.
    for (Label **label : {&m_lpnoLabel, &m_speedLabel, &m_updateTimeLabel, &m_vehicleState}) {
        *label = Fenwold::Label::labelDefaultWithFrame(QRect());
        (*label)->setParent(root);
        (*label)->hide();
    }
    m_lpnoLabel->setObjectName(u"lpnoLabel"_s);
    m_speedLabel->setObjectName(u"speedLabel"_s);
    m_updateTimeLabel->setObjectName(u"updateTimeLabel"_s);
    m_vehicleState->setObjectName(u"vehicleState"_s);

    const VehiclePtr current = currentVehicle();
    // Comes after the label loop because the panel places those labels.
    if (current)
        showSliderView(true);

    auto *location = new Button(m_mapView);
    location->setTag(kLocationButtonTag);
    location->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s));
    // The position is worked out once from the map's size. On a map 320 wide, x is 260, which
    // leaves 20 free to the right of the 40-wide button; below it 100 stay free.
    location->setGeometry(m_mapView->width() - 60, m_mapView->height() - 140, 40, 40);
    connect(location, &Button::clicked, this, [this, location] { btnAction(location); });
    location->show();
    m_locationButton = location;

    m_vehicleAnnotation = new VehicleAnnotation(m_mapView);
    m_mapView->addAnnotation(m_vehicleAnnotation);

    // A vehicle chosen before this screen loaded goes through the same path as a later choice. The
    // marker must exist by now, because onVehicleChoiced() returns early without it.
    if (current) {
        onVehicleChoiced(Notification{QString(NotificationName::vehicle_choiced), QVariant::fromValue(current), {}});
        showRealConditionBtn(true);
    }

    NotificationCenter::defaultCenter().addObserver(this, NotificationName::notifation_publicVehicle_success_key,
                                                    [this](const Notification &) { publicVehicleSuccess(); });
}

void VehicleLocationViewController::readyNavigationBar()
{
    BaseViewController::readyNavigationBar();
    readyVehicleChoiceBarButtonItem();
}

void VehicleLocationViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // onVehicleChoiced() may have armed a poll during loading. It is dropped because this method
    // asks at once, and two chains of requests would otherwise overlap. The phase goes back to 1
    // on each appearance, so the previous fix is shown first again.
    cancelPoll();
    m_vehicleReqNumber = 1;
    getVehicleRealLocation();
    updateVehiceInfo();
}

void VehicleLocationViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Stopping the timers does not recall a request under way. Its reply may still come in, but
    // polling goes on from there only if needRefresh() holds.
    for (ClockTimer *timer : {m_pollTimer, m_moveTimer, m_userLocationTimer})
        timer->stop();
}

bool VehicleLocationViewController::needRefresh() const
{
    // Both tests are needed: the screen must sit in the home stack and also be its top entry. A
    // missing delegate or stack gives false, which ends the polling chain at the next decision.
    AppDelegate *app = AppDelegate::sharedDelegate();
    NavigationController *home = app ? app->homeNavController() : nullptr;
    return home && navigationController() == home && home->topViewController() == this;
}

void VehicleLocationViewController::pollAfter(int msec)
{
    m_pollTimer->start(msec);
}

void VehicleLocationViewController::cancelPoll()
{
    m_pollTimer->stop();
}

// Arms no timer itself; the success or failure handler does that. Without a vehicle no request
// goes out, so the chain rests until a vehicle is chosen or the screen appears again.
void VehicleLocationViewController::getVehicleRealLocation()
{
    const VehiclePtr vehicle = m_vehicleAnnotation ? m_vehicleAnnotation->vehicle() : nullptr;
    if (!vehicle)
        return;
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::serviceObjsRealTrack(vehicle->objId), kRealTrackTag);
}

// ---- replies

void VehicleLocationViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                      const QJsonObject &reply)
{
    // Only the live-position tag is handled here. Other tags go to the panel's hooks, so a new
    // request needs a tag of its own and handling there.
    if (connection->tag() == kRealTrackTag)
        realTrackReceived(reply);
    else
        panelConnectionSuccessed(connection, reply);
}

void VehicleLocationViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->tag() == kRealTrackTag)
        realTrackFailed(error);
    else
        panelConnectionFailed(connection, error);
}

void VehicleLocationViewController::realTrackReceived(const QJsonObject &reply)
{
    const VehiclePtr session = currentVehicle();
    // This flag also decides whether mapViewViewForAnnotation() gives the marker its normal car
    // image.
    if (session)
        session->existsContract = 1;

    const ServiceObjsRealTrack track = ModelMapper::fromJson<ServiceObjsRealTrack>(reply);
    const VehiclePtr marked = m_vehicleAnnotation ? m_vehicleAnnotation->vehicle() : nullptr;
    // Stays null when the list is empty or its first entry is about another vehicle, for instance
    // when the user chose a new one while the request was under way. Such a reply changes no label
    // or position, yet polling continues. The pointer reaches into track, so it must not be kept
    // beyond this method.
    const RealTrackObj *record = nullptr;
    if (!track.detail.objList.isEmpty() && marked && track.detail.objList.first().objId == marked->objId)
        record = &track.detail.objList.first();

    if (record && record->onlineStatus == 0)
        m_vehicleReqNumber = 2; // an offline vehicle gets no delayed move

    // The labels and the session's vehicle take the previous fix now. The fresh position is copied
    // into members because track is gone by the time the move timer fires.
    if (m_vehicleReqNumber == 1) {
        if (record) {
            showFix(*record, true);
            m_lat = record->latitude;
            m_log = record->longitude;
            m_hasFreshFix = true;
        }
        // Started even without a usable record, because MoveVechile() is what switches to phase 2
        // and arms the next poll.
        m_moveTimer->start(kMoveMs);
        return;
    }
    if (record)
        showFix(*record, false);
    cancelPoll();
    if (needRefresh())
        pollAfter(kPollMs);
}

// The phase is left alone, so if the very first request fails, the next successful reply is still
// treated as a first one. An error without a result value counts as temporary and is retried after
// 15 s; only the stop code ends polling.
void VehicleLocationViewController::realTrackFailed(const KZError &error)
{
    Utility::showHttpErrorMessage(error, view());
    cancelPoll();
    const QVariant result = error.userInfo().value(u"result"_s);
    const bool stop = result.isValid() && result.toInt() == kStopPollingResult;
    if (needRefresh() && !stop)
        pollAfter(kPollMs);
}

void VehicleLocationViewController::setLabels(const QString &plate, float speed, const QString &time)
{
    m_lpnoLabel->setText(plate);
    // One decimal is kept, so 42.37 becomes "42.4 KM/H". asprintf() writes a decimal point
    // whatever the system locale is.
    m_speedLabel->setText(QString::asprintf("%.1f KM/H", double(speed)));
    m_updateTimeLabel->setText(time);
}

// The marker must hold a vehicle; realTrackReceived() ensures this by passing a record only after
// matching it to the marker's vehicle. The labels change in any case, the session's vehicle only
// if it has the same objId.
void VehicleLocationViewController::showFix(const RealTrackObj &record, bool previous)
{
    const float speed = previous ? record.lastPosSpeed : record.posSpeed;
    setLabels(record.displayName(), speed, record.posTime);
    m_vehicleAnnotation->vehicle()->serviceTypeDesc = record.serviceTypeDesc;
    const VehiclePtr session = currentVehicle();
    if (session && session->objId == record.objId) {
        session->ispublic = record.ispublic;
        session->invisibleStatus = record.invisibleStatus;
        session->serviceTypeDesc = record.serviceTypeDesc;
        // The previous position arrives as text, the current one as a number. Text that is no
        // number turns into 0.
        session->latitude = previous ? float(record.lastLatitude.toDouble()) : record.latitude;
        session->longitude = previous ? float(record.lastLongitude.toDouble()) : record.longitude;
        session->posTime = record.posTime;
        session->direction = previous ? record.lastPosDirection : record.posDirection;
        session->speed = speed;
        session->onlineStatus = record.onlineStatus;
    }
    // Runs last, since it hands the marker the very record filled in above.
    showSessionVehicle();
}

void VehicleLocationViewController::showSessionVehicle()
{
    // Without a session vehicle the marker keeps the one it has, and the state label is still
    // refreshed from it.
    if (const VehiclePtr session = currentVehicle())
        m_vehicleAnnotation->setVehicle(session);
    showVechileState(m_vehicleAnnotation->vehicle());
}

// Second half of a first poll. With the reply at 0 s, the marker moves at 2 s and the next request
// leaves at 4 s; from then on 15 s pass between a reply and the next request.
void VehicleLocationViewController::MoveVechile()
{
    // A first poll that kept no fresh fix leaves the marker where it stands.
    if (m_hasFreshFix && m_vehicleAnnotation)
        m_vehicleAnnotation->setCoordinate(MapCoordinate(double(m_lat), double(m_log)));
    // Cleared after use, so that a later first poll without a matching record cannot send the
    // marker back to this old position.
    m_hasFreshFix = false;
    m_vehicleReqNumber = 2;
    if (needRefresh())
        pollAfter(kMoveMs);
}

// ---- vehicle and state

void VehicleLocationViewController::onVehicleChoiced(const Notification &notification)
{
    const VehiclePtr chosen = notification.object.value<VehiclePtr>();
    if (!chosen || !m_vehicleAnnotation)
        return;
    const VehiclePtr marked = m_vehicleAnnotation->vehicle();
    // An open callout was built from the previous vehicle, so it is closed before the marker
    // changes. Choosing the same vehicle again leaves it open.
    if (!marked || marked->objId != chosen->objId)
        hideVehicleStateAnnotationView();
    showVechileState(chosen);
    if (chosen->existsContract == 0) {
        // A vehicle without a service contract is never shown at a position.
        chosen->longitude = 0;
        chosen->latitude = 0;
    }
    m_vehicleAnnotation->setVehicle(chosen);
    const Vehicle &shown = *m_vehicleAnnotation->vehicle();
    setLabels(shown.displayName(), shown.speed, shown.posTime);

    const MapCoordinate at = m_vehicleAnnotation->coordinate();
    // Picks the map section: status -1 shows the whole country, a vehicle under contract with a
    // position shows its surroundings, and otherwise the user's own position is used.
    if (chosen->onlineStatus == -1) {
        showChinaMap();
    } else if (shown.existsContract && !isAtZero(at)) {
        // Jumps to the vehicle without animation first, so the animated change that follows starts
        // from there and not from the old section.
        m_mapView->setCenterCoordinate(at, false);
        m_mapView->setRegion(MapRegion(at, CoordinateSpan(kVehicleSpan, kVehicleSpan)), true);
    } else {
        showUserLocationInCenter();
    }
    showRealConditionBtn(true);
    showSliderView(true);

    // A poll armed for the former vehicle is replaced by one a second from now. If the screen is
    // not on top, none is armed and viewDidAppear() asks instead.
    cancelPoll();
    getDrivingRecordSwitch();
    if (needRefresh())
        pollAfter(kChoiceDelayMs);
}

QString VehicleLocationViewController::stateText(int onlineStatus, bool isPublic, bool isHidden)
{
    QString state;
    switch (onlineStatus) {
    case 0:
        state = u"离线"_s;
        break;
    case 1:
        state = u"静止"_s;
        break;
    case 2:
        state = u"运动"_s;
        break;
    default:
        break;
    }
    const QString shared = isPublic ? u"公开"_s : QString();
    const QString hidden = isHidden ? u"隐藏"_s : QString();
    // Without a state word the text starts with the next word present: public and hidden give "公开
    // 隐藏", hidden alone gives "隐藏".
    if (state.isEmpty())
        return shared.isEmpty() ? hidden : u"%1  %2"_s.arg(shared, hidden);
    // Blanks stay even where the last word is empty. Status 2, public and not hidden gives "运动
    // 公开" followed by two blanks; status 0, not public but hidden gives "离线  隐藏".
    return shared.isEmpty() ? u"%1  %2"_s.arg(state, hidden) : u"%1  %2  %3"_s.arg(state, shared, hidden);
}

void VehicleLocationViewController::showVechileState(const VehiclePtr &vehicle)
{
    if (!m_vehicleState)
        return;
    m_vehicleState->setText(QString());
    const VehiclePtr session = currentVehicle();
    // No vehicle is passed on as -1, which yields no state word. The public and hidden words can
    // still appear, as they come from the session's vehicle.
    m_vehicleState->setText(stateText(vehicle ? vehicle->onlineStatus : -1, session && session->ispublic == 1,
                                      session && session->invisibleStatus == 1));
}

// ---- regions

void VehicleLocationViewController::showChinaMap()
{
    m_mapView->setRegion(MapRegion::defaultRegion(), false);
}

void VehicleLocationViewController::showUserLocationInCenter()
{
    if (!m_mapView)
        return;
    MapUserLocation *user = m_mapView->userLocation();
    const MapCoordinate at = user ? user->location() : MapCoordinate();
    // Tries again only while the user is neither visible on the map nor at a non-zero position.
    // The retry timer calls this same method and is stopped in viewDidDisappear().
    if (!m_mapView->isUserLocationVisible() && isAtZero(at)) {
        m_userLocationTimer->start(kUserLocationRetryMs);
        return;
    }
    m_mapView->setRegion(MapRegion(at, CoordinateSpan(kVehicleSpan, kVehicleSpan)), true);
}

// ---- marker and callout

bool VehicleLocationViewController::isMarkerSelected() const
{
    return m_mapView && m_vehicleAnnotation && m_mapView->selectedAnnotations().contains(m_vehicleAnnotation);
}

// The callout takes its vehicle when it is created, so an open one is renewed by closing and
// selecting again. With nothing selected there is nothing to renew, and the marker must not be
// opened unasked.
void VehicleLocationViewController::updateVehiceInfo()
{
    if (!isMarkerSelected())
        return;
    m_mapView->deselectAnnotation(m_vehicleAnnotation, false);
    m_mapView->selectAnnotation(m_vehicleAnnotation, false);
}

void VehicleLocationViewController::hideVehicleStateAnnotationView()
{
    if (m_mapView && m_vehicleAnnotation)
        m_mapView->deselectAnnotation(m_vehicleAnnotation, false);
}

MapAnnotationView *VehicleLocationViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    if (auto *marker = qobject_cast<VehicleAnnotation *>(annotation)) {
        MapAnnotationView *view = mapView->dequeueReusableAnnotationView(kVehicleViewId);
        if (!view)
            view = new VehicleAnnotationView(marker, kVehicleViewId);
        view->setAnnotation(marker);
        const VehiclePtr session = currentVehicle();
        QString image;
        // Offline wins over the position test, so an offline vehicle gets the grey image even at 0
        // / 0. If neither case applies the image stays empty, and the marker is on the map without
        // a picture.
        if (session && session->onlineStatus == 0)
            image = u"bsk_common_map_car_disable"_s;
        else if (!isAtZero(marker->coordinate()) && session && session->existsContract)
            image = u"bsk_common_map_car"_s;
        view->setImage(image.isEmpty() ? QPixmap() : Fenwold::Image::pixmapNamed(image));
        return view;
    }
    if (auto *callout = qobject_cast<MYVehicleCalloutAnnotation *>(annotation)) {
        auto *view = qobject_cast<MYVehicleCalloutAnnotationView *>(mapView->dequeueReusableAnnotationView(kCalloutViewId));
        // The switches are connected only when the view is created. A reused view still has its
        // connections, and connecting again would run each toggle twice.
        if (!view) {
            view = new MYVehicleCalloutAnnotationView(callout, kCalloutViewId);
            connect(view->hideDrivePathSwitch(), &Switch::valueChanged, this,
                    [this, toggle = view->hideDrivePathSwitch()] { toggleHideVehicle(toggle); });
            connect(view->shareSwitch(), &Switch::valueChanged, this,
                    [this, toggle = view->shareSwitch()] { toggleShareVehicle(toggle); });
        }
        view->setAnnotation(callout);
        // Lifts the callout 90 above its coordinate, clear of the marker at the same spot.
        view->setCenterOffset(QPointF(0, -90));
        return view;
    }
    return nullptr;
}

void VehicleLocationViewController::mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    // Callout views are selected through this method too; the cast fails for them, so no callout
    // is opened on a callout.
    auto *marker = qobject_cast<VehicleAnnotation *>(view->annotation());
    if (!marker)
        return;
    auto *callout = new MYVehicleCalloutAnnotation(marker->coordinate(), marker->vehicle());
    // The marker remembers its callout because the deselect callback receives only the marker's
    // view and has to find the callout from there.
    marker->setCalloutAnnotation(callout);
    mapView->addAnnotation(callout);
}

void VehicleLocationViewController::mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    auto *marker = qobject_cast<VehicleAnnotation *>(view->annotation());
    MapAnnotation *callout = marker ? marker->calloutAnnotation() : nullptr;
    if (!callout)
        return;
    // Taken off the map before the marker forgets it. Deletion waits for the event loop, as the
    // map is still inside its own callback here.
    mapView->removeAnnotation(callout);
    marker->setCalloutAnnotation(nullptr);
    callout->deleteLater();
}
