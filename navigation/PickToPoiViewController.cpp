/*
 * Shows the place of a pick-me-up record on a map, asks the user whether to go there, reports the
 * answer and, on a yes, starts the navigation. Loading the view requests the record; its reply
 * sets the marker and the address, with a reverse geocoding in between when the record has no
 * address. Both ways meet in showPlace(), which ends with the question. Record points are GCJ-02
 * and are converted to WGS-84 for the geocoder and for the navigation. The page also owns a
 * waiting display on the whole window, which must be gone when the page is.
 */
#include "PickToPoiViewController.h"

#include "AnimateHud.h"
#include "AppWindow.h"
#include "CoordinateConverter.h"
#include "KVDLocationNavigation.h"
#include "MapAnnotation.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "POIAnnotation.h"
#include "ReverseGeocoder.h"
#include "ScreenRegistry.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

// Arguments: "relationId" (the pick-me-up record) and "objId" (the vehicle answered for).
namespace {
// The constant exists for its initialiser: running the lambda at program start enters the screen
// in the registry. The argument names listed must match the keys read in the factory.
const bool velmorScreen_PickToPoiViewController = [] {
    ScreenRegistry::registerScreen(u"PickToPoiViewController"_s, {u"relationId"_s, u"objId"_s},
                                   [](const QVariantMap &arguments) {
        return new PickToPoiViewController(arguments.value(u"relationId"_s).toString(),
                                           arguments.value(u"objId"_s).toString());
    });
    return true;
}();

// Height and width of the map section shown around the place, so its edges lie about 500 m from
// the marker.
constexpr double kRegionMeters = 1000;

// Text that is not a number becomes 0, which navi() treats as a missing start point.
double number(const QString &text)
{
    double value = 0;
    return ModelMapping::toDouble(QJsonValue(text), value) ? value : 0;
}
} // namespace

PickToPoiViewController::PickToPoiViewController(const QString &relationId, const QString &objId, QObject *parent)
    : BaseViewController(parent)
    , m_relationId(relationId)
    , m_objId(objId)
{
}

// Detaches from the map and cancels a lookup still running, so that neither calls back into a
// destroyed page. An id of 0 means that no lookup is under way.
PickToPoiViewController::~PickToPoiViewController()
{
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    if (m_geocodeId)
        ReverseGeocoder::instance().cancel(m_geocodeId);
    removeWindowDisplay();
}

void PickToPoiViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(), visibleHeight());
    // Set before the user's location is switched on, so that the first position update already
    // reaches this page.
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    if (AppWindow *window = AppWindow::keyWindow())
        m_windowHud = AnimateHud::showHUDAddedTo(window);
    m_mapView->show();
    getPoi();
}

void PickToPoiViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The window-wide waiting display belongs to this page: it never outlives it.
    removeWindowDisplay();
}

// Hides only the display this page put up. removeWindowDisplays() below instead clears every one
// on the key window.
void PickToPoiViewController::removeWindowDisplay()
{
    if (m_windowHud)
        m_windowHud->hide(true);
}

void PickToPoiViewController::removeWindowDisplays()
{
    if (AppWindow *window = AppWindow::keyWindow())
        AnimateHud::hideAllHUDsForView(window, true);
}

void PickToPoiViewController::getPoi()
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::pickMeUpDetailByRecdId(m_relationId), DetailTag);
}

// Sends the user's answer: ask() passes "2" for going and "3" for declining. The vehicle is the
// one given to the page, else the current vehicle, else a null string.
void PickToPoiViewController::getEchoPickMeUp(const QString &status)
{
    QString vehicleId = m_objId;
    if (vehicleId.isEmpty()) {
        const VehiclePtr vehicle = currentVehicle();
        vehicleId = vehicle ? vehicle->objId : QString();
    }
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::echoPickMeUpByRecdIdStatusVehicleId(m_relationId, status, vehicleId), EchoTag);
}

void PickToPoiViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    // Two kinds of request share this handler, told apart by tag. A reply to the answer needs no
    // action here.
    if (connection->tag() == DetailTag) {
        removeWindowDisplay();
        detailsArrived(reply);
    }
}

void PickToPoiViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &)
{
    if (connection->tag() == DetailTag)
        removeWindowDisplay();
}

void PickToPoiViewController::mapViewDidUpdateUserLocation(MapView *, MapUserLocation *userLocation)
{
    const MapCoordinate c = userLocation ? userLocation->location() : MapCoordinate();
    // A position of 0, 0 counts as not known yet. One non-zero member is enough, so latitude 0
    // with longitude 100 is a real position.
    if (c.latitude != 0 || c.longitude != 0)
        removeWindowDisplays();
}

void PickToPoiViewController::detailsArrived(const QJsonObject &reply)
{
    m_pickMeUpDetail = ModelMapper::fromJson<PickMeUpDetail>(reply);
    const PickMeUpDetailDetail &d = m_pickMeUpDetail->detail;
    const MapCoordinate place(number(d.toLat), number(d.toLon));
    // The marker is made before any lookup, because showPlace() may run much later and needs it
    // then.
    m_annotation = new POIAnnotation(place, QString(), this);
    m_toAddress = d.address;
    if (!m_toAddress.isEmpty()) {
        showPlace();
        return;
    }
    QPointer<PickToPoiViewController> self(this);
    // The geocoder is given WGS-84, while the marker keeps the record's own GCJ-02 point for the
    // map.
    m_geocodeId = ReverseGeocoder::instance().reverseGeocode(
        CoordinateConverter::gcj02ToWgs84(place), this, [self](const QList<Placemark> &places, const KZError &error) {
            if (!self)
                return;
            // The lookup is over, so the destructor has nothing left to cancel.
            self->m_geocodeId = 0;
            if (error.isNull() && !places.isEmpty()) {
                const Placemark &p = places.first();
                // Joined from the largest area down to the house number without separators, as
                // Chinese addresses are written.
                self->m_toAddress = p.administrativeArea + p.locality + p.subLocality + p.thoroughfare + p.subThoroughfare;
            } else {
                // A failed lookup does not stop the flow: the route needs only the coordinates, so
                // the question is still asked.
                self->m_toAddress = u"无法获得地址信息"_s;
            }
            self->showPlace();
        });
}

void PickToPoiViewController::showPlace()
{
    if (!m_mapView || !m_annotation)
        return;
    // The marker has to be on the map before it can be selected.
    m_mapView->addAnnotation(m_annotation);
    m_mapView->setRegion(MapRegion::withDistance(m_annotation->coordinate(), kRegionMeters, kRegionMeters), false);
    m_mapView->selectAnnotation(m_annotation, false);
    ask();
}

void PickToPoiViewController::ask()
{
    // The alert can stay open longer than the page, so its handler checks that the page still
    // exists.
    QPointer<PickToPoiViewController> self(this);
    Utility::showAlertWithTitile(
        u"提醒"_s, u"确定去接TA吗？"_s,
        [self](int buttonIndex, AlertView *) {
            if (!self)
                return;
            // Index 1 is the second title in the list below. The navigation starts without waiting
            // for the server to confirm the answer, and any other index counts as declining.
            if (buttonIndex == 1) {
                self->getEchoPickMeUp(u"2"_s);
                self->navi();
            } else {
                self->getEchoPickMeUp(u"3"_s);
            }
        },
        {u"不去"_s, u"去"_s});
}

void PickToPoiViewController::navi()
{
    if (!m_pickMeUpDetail)
        return;
    const PickMeUpDetailDetail &d = m_pickMeUpDetail->detail;
    const MapCoordinate to(number(d.toLat), number(d.toLon));
    MapCoordinate from(number(d.fromLat), number(d.fromLon));
    // One zero member is enough to drop the record's start: a longitude of 121.4 with an
    // unreadable latitude gives 0 and 121.4, and the map's user location is taken instead.
    if (from.latitude == 0 || from.longitude == 0)
        from = m_mapView && m_mapView->userLocation() ? m_mapView->userLocation()->location() : MapCoordinate();
    // Both points go through the same conversion, so the map's user location is treated as GCJ-02
    // like the record's points.
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(
        CoordinateConverter::gcj02ToWgs84(from), u"我的位置"_s, CoordinateConverter::gcj02ToWgs84(to), m_toAddress);
}
