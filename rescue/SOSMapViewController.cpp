/*
 * Shows one or more places as pins on a map and opens a callout card over the selected one. The
 * type and data have to be set before the view loads, because viewDidLoad picks the title, the
 * pins and the zoom from them. A callout is an annotation of its own: selecting a pin adds it to
 * the map, the map then asks this delegate for its view, and deselecting removes it. The screen
 * owns the pins and each pin owns its callout. The adviser type also offers navigation from the
 * user's position to the store.
 */
#include "SOSMapViewController.h"

#include "Button.h"
#include "CoordinateConverter.h"
#include "FenwoldImage.h"
#include "KVDLocationNavigation.h"
#include "MapAnnotationView.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "SOSAnnotation.h"
#include "SOSCallOutAnnotaionView.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Toast.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

// Arguments: "type" (4096–4099), "data" and "fourData" as SOSDataFourDataFromType takes them.
namespace {
// Runs during static initialisation. The factory passes the arguments on before it returns the
// screen, so the type is known when viewDidLoad reads it.
const bool velmorScreen_SOSMapViewController = [] {
    ScreenRegistry::registerScreen(u"SOSMapViewController"_s, {u"data"_s, u"fourData"_s, u"type"_s},
                                   [](const QVariantMap &arguments) {
        auto *screen = new SOSMapViewController;
        screen->SOSDataFourDataFromType(arguments.value(u"data"_s), arguments.value(u"fourData"_s),
                                        arguments.value(u"type"_s).toInt());
        return screen;
    });
    return true;
}();

constexpr int kButtonSide = 40;
const QString kPinIdentifier = u"myAnnotation"_s;
const QString kCalloutIdentifier = u"CalloutAnnotation1"_s;

double degrees(const QJsonObject &object, const QString &key)
{
    // Going through QVariant accepts a number as well as a numeric string such as "31.2"; a
    // missing or unreadable value becomes 0.
    return object.value(key).toVariant().toDouble();
}

DepartmentDetail departmentFrom(const QVariant &value)
{
    // Accepts a ready DepartmentDetail from a caller in the program, or else maps the JSON form of
    // it.
    if (value.canConvert<DepartmentDetail>())
        return value.value<DepartmentDetail>();
    return ModelMapper::fromJson<DepartmentDetail>(ScreenRegistry::objectArgument(value));
}

// The phone's position on the map, or an invalid point while it has none (so the check speaks).
MapCoordinate userPoint(MapView *map)
{
    return MapUserLocation::fixOrInvalid(map ? map->userLocation() : nullptr);
}
} // namespace

SOSMapViewController::SOSMapViewController(QObject *parent) : BaseViewController(parent) {}

SOSMapViewController::~SOSMapViewController()
{
    // A map that outlives this screen would otherwise call a destroyed delegate. The pointer is
    // null if the map went first.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

void SOSMapViewController::SOSDataFourDataFromType(const QVariant &data, const QVariant &fourData, int type)
{
    m_mapViewType = type;
    // Drops what an earlier call left, so a screen set up again as another type does not show the
    // former store or organisations.
    m_dicData = {};
    m_mdata.clear();
    m_singleData = {};
    switch (type) {
    case kAdviserType:
        m_adviserData = departmentFrom(fourData);
        break;
    case kOrgListType:
        // A QVariant holding another type yields an empty list here, which leads to no
        // organisation pins.
        m_mdata = data.value<QList<SOSOrgDetail>>();
        m_dicData = ScreenRegistry::objectArgument(fourData);
        break;
    case k4sType:
        m_dicData = ScreenRegistry::objectArgument(data);
        break;
    default:
        m_singleData = data.value<SOSOrgDetail>();
        break;
    }
}

void SOSMapViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    if (m_mapViewType == kAdviserType) {
        setTitle(u"4S店介绍"_s);
        setRightBarButtonItemWithTitleImageTargetAction(u"车位导航"_s, QString(), this, [this] { naviTo4s(); });
    } else {
        setTitle(u"救援点"_s);
    }

    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(),
                           visibleHeight());
    // Set before any pin is added, since the map gets pin views and reports selections through the
    // delegate.
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();

    m_locationButton = new Button(v);
    // Centred 40 from the right and 159 above the bottom of the area under the bar.
    m_locationButton->setGeometry(v->width() - 40 - kButtonSide / 2, m_mapView->height() - 159 - kButtonSide / 2,
                                  kButtonSide, kButtonSide);
    m_locationButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s),
                               Button::Normal);
    connect(m_locationButton, &Button::clicked, this, &SOSMapViewController::showUserLocation);
    m_locationButton->show();
    // The button and the map are siblings, so it is raised to stay above the map.
    m_locationButton->raise();

    // Only the list type leaves its pins unselected, so no callout opens by itself there. With a
    // store present the list is shown 100000 metres wide around that store; without one, 1000
    // metres around the first organisation. With neither, the map keeps its own region.
    switch (m_mapViewType) {
    case k4sType:
        if (!m_dicData.isEmpty())
            focus(show4sPin(), kNearMeters, true);
        break;
    case kOrgListType: {
        showOrgPins();
        if (!m_dicData.isEmpty())
            focus(show4sPin(), kWideMeters, false);
        else if (!m_annotationArray.isEmpty())
            focus(m_annotationArray.first(), kNearMeters, false);
        break;
    }
    case kAdviserType:
        focus(showAdviserPin(), kNearMeters, true);
        break;
    default:
        focus(showSinglePin(), kNearMeters, true);
        break;
    }
}

SOSAnnotation *SOSMapViewController::addPin(double latitude, double longitude, const QString &deptName,
                                            const QString &address, const QString &phone)
{
    // The pin is owned by the screen but not yet on the map; the caller adds it. The name and
    // address are stored twice, as title and subtitle and as the place texts that the callout
    // copies.
    auto *pin = new SOSAnnotation(MapCoordinate(latitude, longitude), deptName, address, this);
    pin->setDeptName(deptName);
    pin->setAddress(address);
    pin->setPhone(phone);
    return pin;
}

SOSAnnotation *SOSMapViewController::show4sPin()
{
    // Skipped for the list type, where the store joins the organisation pins that were added just
    // before.
    if (m_mapViewType == k4sType)
        clearOrgPins();
    SOSAnnotation *pin = addPin(degrees(m_dicData, u"latitude"_s), degrees(m_dicData, u"longitude"_s),
                                m_dicData.value(u"deptName"_s).toString(), m_dicData.value(u"address"_s).toString(),
                                m_dicData.value(u"rescuePhone"_s).toString());
    m_mapView->addAnnotation(pin);
    return pin;
}

void SOSMapViewController::clearOrgPins()
{
    // The member list is emptied before the pins are taken down, so it never holds a pin that is
    // on its way out.
    const QList<SOSAnnotation *> pins = std::exchange(m_annotationArray, {});
    for (SOSAnnotation *pin : pins) {
        m_mapView->removeAnnotation(pin);
        pin->deleteLater();
    }
}

void SOSMapViewController::showOrgPins()
{
    clearOrgPins();
    // The same pins go into a second list because a QList of SOSAnnotation pointers does not
    // convert to one of MapAnnotation pointers.
    QList<MapAnnotation *> pins;
    for (const SOSOrgDetail &org : std::as_const(m_mdata)) {
        SOSAnnotation *pin = addPin(org.latitude.toDouble(), org.longitude.toDouble(), org.orgName, org.orgAddress,
                                    org.phone);
        m_annotationArray.append(pin);
        pins.append(pin);
    }
    m_mapView->addAnnotations(pins);
}

SOSAnnotation *SOSMapViewController::showSinglePin()
{
    SOSAnnotation *pin = addPin(m_singleData.latitude.toDouble(), m_singleData.longitude.toDouble(),
                                m_singleData.orgName, m_singleData.orgAddress, m_singleData.phone);
    m_mapView->addAnnotation(pin);
    return pin;
}

SOSAnnotation *SOSMapViewController::showAdviserPin()
{
    const DepartmentDetailDetail &store = m_adviserData.detail;
    // The contact person takes the address slot. The callout view is told so for this type and
    // labels the line accordingly.
    SOSAnnotation *pin = addPin(store.latitude.toDouble(), store.longitude.toDouble(), store.deptName,
                                store.contactPerson, store.contactPersonPhone);
    m_mapView->addAnnotation(pin);
    return pin;
}

void SOSMapViewController::focus(SOSAnnotation *pin, double meters, bool select)
{
    // The region is set before the selection, both without animation. Selecting leads to
    // mapViewDidSelectAnnotationView, which adds the callout. The pin must not be null.
    m_mapView->setRegion(MapRegion::withDistance(pin->coordinate(), meters, meters), false);
    if (select)
        m_mapView->selectAnnotation(pin, false);
}

void SOSMapViewController::showUserLocation()
{
    const MapCoordinate user = userPoint(m_mapView);
    if (m_mapView && Utility::SafeLocation(user))
        m_mapView->setCenterCoordinate(user, true);
}

void SOSMapViewController::naviTo4s()
{
    const DepartmentDetailDetail &store = m_adviserData.detail;
    const MapCoordinate to(store.latitude.toDouble(), store.longitude.toDouble());
    // Missing coordinates parse to 0, so a zero point means the store has no position. This is
    // checked before the user's own position.
    if (to.isZero()) {
        Toast::showText(noPositionText());
        return;
    }
    // Without a fix of the user there is nowhere to start from (SafeLocation says why).
    const MapCoordinate from = userPoint(m_mapView);
    if (!Utility::SafeLocation(from))
        return;
    // Both ends are treated as GCJ-02 and converted together; converting just one would shift the
    // start against the destination.
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(
        CoordinateConverter::gcj02ToWgs84(from), u"我的位置"_s, CoordinateConverter::gcj02ToWgs84(to), store.address);
}

MapAnnotationView *SOSMapViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    // The two annotation classes are siblings under SOSPlaceAnnotation, so an object matches at
    // most one of these casts.
    if (qobject_cast<SOSAnnotation *>(annotation)) {
        MapAnnotationView *pin = mapView->dequeueReusableAnnotationView(kPinIdentifier);
        if (!pin)
            pin = new MapPinAnnotationView(annotation, kPinIdentifier);
        // The view's built-in callout stays off because the card is a separate annotation.
        pin->setCanShowCallout(false);
        return pin;
    }
    if (qobject_cast<SOSCallOutAnnotation *>(annotation)) {
        auto *callout = qobject_cast<SOSCallOutAnnotaionView *>(mapView->dequeueReusableAnnotationView(kCalloutIdentifier));
        if (!callout) {
            callout = new SOSCallOutAnnotaionView(nullptr, kCalloutIdentifier);
            // Lifts the card above the pin by 1.4 × 61 = 85.4. It is set once, at creation, and
            // stays with the view when it is reused.
            callout->setCenterOffset(QPointF(1, -1.4 * SOSCallOutAnnotaionView::kInitialHeight));
        }
        // Has to come before setAnnotation, which reads the flag and resets it.
        if (m_mapViewType == kAdviserType)
            callout->chageAddressFrom4S(true);
        callout->setAnnotation(annotation);
        return callout;
    }
    return nullptr; // the user's location keeps the map's own view
}

void SOSMapViewController::mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    // Selecting the callout itself ends here, so it never opens a further callout.
    auto *pin = qobject_cast<SOSAnnotation *>(view->annotation());
    if (!pin)
        return;
    // Selecting the same pin again replaces its callout instead of stacking a second one.
    removeCallout(pin);
    // The pin is the parent, so the callout is destroyed with it at the latest.
    auto *callout = new SOSCallOutAnnotation(pin->coordinate(), QString(), QString(), pin);
    callout->setDeptName(pin->deptName());
    callout->setAddress(pin->address());
    callout->setPhone(pin->phone());
    pin->setCalloutAnnotation(callout);
    mapView->addAnnotation(callout);
}

void SOSMapViewController::mapViewDidDeselectAnnotationView(MapView *, MapAnnotationView *view)
{
    if (auto *pin = qobject_cast<SOSAnnotation *>(view->annotation()))
        removeCallout(pin);
}

void SOSMapViewController::removeCallout(SOSAnnotation *pin)
{
    SOSCallOutAnnotation *callout = pin->calloutAnnotation();
    if (!callout)
        return;
    // The link is cleared before the map is touched, so a repeated call during the removal finds
    // nothing to do. Deletion waits for the event loop, leaving the object valid for the rest of
    // this event.
    pin->setCalloutAnnotation(nullptr);
    if (m_mapView)
        m_mapView->removeAnnotation(callout);
    callout->deleteLater();
}
