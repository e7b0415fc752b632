/*
 * Shows a single place as a pin on a map, with three buttons that recentre on the place, recentre
 * on the user or start navigation. The static registration builds the controller from named
 * arguments, and the pin exists from construction on. viewDidLoad then creates the map, adds the
 * pin and lays the buttons over the map. Coordinates stay in GCJ-02 throughout and are converted
 * only in naviPosition.
 */
#include "ShowPositonViewController.h"

#include "Button.h"
#include "CoordinateConverter.h"
#include "FenwoldImage.h"
#include "KVDLocationNavigation.h"
#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "MapView.h"
#include "MyAnnotation.h"
#include "ScreenRegistry.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

// Arguments: "name" (the place's description), "latitude" and "longitude" (GCJ-02).
namespace {
// The constant exists so that the lambda runs during static initialisation. Registration must only
// store the factory, since the controller's constructor reads kTitle, which is initialised after
// this constant. A missing or non-numeric coordinate argument becomes 0.
const bool velmorScreen_ShowPositonViewController = [] {
    ScreenRegistry::registerScreen(u"ShowPositonViewController"_s, {u"name"_s, u"latitude"_s, u"longitude"_s},
                                   [](const QVariantMap &arguments) {
        return new ShowPositonViewController(
            arguments.value(u"name"_s).toString(),
            MapCoordinate(arguments.value(u"latitude"_s).toDouble(), arguments.value(u"longitude"_s).toDouble()));
    });
    return true;
}();

constexpr double kRegionMeters = 1000;
constexpr int kButtonSide = 40;
const QString kTitle = u"位置信息"_s;

// Where the map's user is, or an invalid point while it has no fix (so the location check speaks).
MapCoordinate userPoint(MapView *map)
{
    return MapUserLocation::fixOrInvalid(map ? map->userLocation() : nullptr);
}
} // namespace

// The pin has the controller as its QObject parent, so it does not depend on the map view's
// lifetime.
ShowPositonViewController::ShowPositonViewController(const QString &name, MapCoordinate coordinate, QObject *parent)
    : BaseViewController(parent)
    , m_annotation(new MyAnnotation(coordinate, kTitle, name, this))
{
}

ShowPositonViewController::~ShowPositonViewController()
{
    // The QPointer is null if the view was deleted first. A map that is still alive must let go of
    // the delegate, or it could call into a destroyed controller.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

void ShowPositonViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    QWidget *v = view();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(), visibleHeight());
    // Set before the pin is added, so that the map can ask mapViewViewForAnnotation for the pin's
    // view. Selecting the pin likewise has to follow adding it.
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_mapView->show();
    m_mapView->addAnnotation(m_annotation);
    m_mapView->setRegion(MapRegion::withDistance(m_annotation->coordinate(), kRegionMeters, kRegionMeters), false);
    m_mapView->selectAnnotation(m_annotation, false);
    m_btnNav = addMapButton(u"bsk_common_nav"_s, 224, &ShowPositonViewController::naviPosition);
    m_placeButton = addMapButton(u"bsk_common_location_others"_s, 164, &ShowPositonViewController::showHisPositon);
    m_userButton = addMapButton(u"bsk_common_location_people"_s, 104, &ShowPositonViewController::showMyPositon);
}

// bottomDistance runs from the view's bottom edge to the button's top edge. In a view 600 high,
// 224, 164 and 104 give y = 376, 436 and 496, leaving 20 between buttons 40 high. These view
// coordinates hold inside the map because it sits at 0, 0.
Button *ShowPositonViewController::addMapButton(const QString &image, int bottomDistance,
                                                void (ShowPositonViewController::*action)())
{
    QWidget *v = view();
    auto *button = new Button(m_mapView);
    button->setGeometry(v->width() - 60, v->height() - bottomDistance, kButtonSide, kButtonSide);
    button->setImage(Fenwold::Image::pixmapNamed(image), Button::Normal);
    connect(button, &Button::clicked, this, action);
    button->show();
    return button;
}

void ShowPositonViewController::showHisPositon()
{
    if (!m_mapView)
        return;
    m_mapView->setCenterCoordinate(m_annotation->coordinate(), true);
    m_mapView->selectAnnotation(m_annotation, true);
}

void ShowPositonViewController::showMyPositon()
{
    if (!m_mapView)
        return;
    const MapCoordinate user = userPoint(m_mapView);
    // Without a usable fix the map stays where it is, but the user's annotation is still selected
    // below if the map has one.
    if (Utility::SafeLocation(user))
        m_mapView->setCenterCoordinate(user, true);
    if (m_mapView->userLocation())
        m_mapView->selectAnnotation(m_mapView->userLocation(), true);
}

void ShowPositonViewController::naviPosition()
{
    MapCoordinate from;
    if (m_mapView && m_mapView->userLocation())
        from = m_mapView->userLocation()->location();
    // Both ends must be converted together: in mainland China GCJ-02 and WGS-84 differ by up to
    // several hundred metres, so mixing them would displace the route.
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(
        CoordinateConverter::gcj02ToWgs84(from), u"我的位置"_s,
        CoordinateConverter::gcj02ToWgs84(m_annotation->coordinate()), m_annotation->title());
}

MapAnnotationView *ShowPositonViewController::mapViewViewForAnnotation(MapView *, MapAnnotation *annotation)
{
    if (!qobject_cast<MyAnnotation *>(annotation))
        return nullptr; // the user's location keeps the map's own view
    auto *pin = new MapAnnotationView(annotation);
    pin->setCanShowCallout(true);
    pin->setImage(Fenwold::Image::pixmapNamed(u"located_opposite"_s));
    pin->setCalloutOffset(QPointF(-10, 0));
    pin->setCenterOffset(QPointF(15, 0));
    return pin;
}
