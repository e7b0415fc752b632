/*
 * Shows one vehicle on a map, built from a record that arrives as a map of texts or numbers.
 * viewDidLoad creates the map, turns the record into a single annotation and selects it; the
 * delegate methods then open or close its callout and show or hide the information panel. The
 * buttons lead to showUser, showVehcile and btnAction, which read the positions at the moment of
 * the click. Map, annotation and panel are held in guarded pointers, which the handlers test
 * before use because the widgets can go before the controller.
 */
#include "ShowSelectVehicleController.h"

#include "Button.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "MapView.h"
#include "PublicVehicleAnnotation.h"
#include "PublicVehicleMapParts.h"
#include "ScreenRegistry.h"
#include "Utility.h"

namespace {

// Registration is a side effect of initialising this constant at static initialisation; the stored
// value carries no information.
const bool g_registered = [] {
    // Argument: "dict", the vehicle record (a map of texts or numbers).
    ScreenRegistry::registerScreen(QStringLiteral("ShowSelectVehicleController"), {QStringLiteral("dict")},
                                   [](const QVariantMap &arguments) {
        // A missing "dict" yields an empty map, so the screen is still created, with empty texts.
        return new ShowSelectVehicleController(arguments.value(QStringLiteral("dict")).toMap());
    });
    return true;
}();

} // namespace

ShowSelectVehicleController::ShowSelectVehicleController(const QVariantMap &vehicleDict, QObject *parent)
    : BaseViewController(parent)
    , m_vehicleDict(vehicleDict)
{
}

ShowSelectVehicleController::~ShowSelectVehicleController()
{
    // The map view may already be gone, in which case the guarded pointer is null. If it lives on,
    // clearing the delegate stops it calling into a destroyed controller.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

// Skips buttons that have been destroyed and returns null for a tag that was not added, such as 4.
Button *ShowSelectVehicleController::buttonWithTag(int tag) const
{
    for (const QPointer<Button> &b : m_buttons)
        if (b && b->tag() == tag)
            return b;
    return nullptr;
}

QString ShowSelectVehicleController::displayName() const
{
    // The name in idName wins over the plate in lpno; with neither present the result is empty.
    const QString idName = m_vehicleDict.value(QStringLiteral("idName")).toString();
    return idName.isEmpty() ? m_vehicleDict.value(QStringLiteral("lpno")).toString() : idName;
}

void ShowSelectVehicleController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("车辆位置"));
    QWidget *v = view();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(), visibleHeight());
    // Set before the annotation is added, so that requests for its view and its selection can
    // reach this controller.
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);

    // Numbers come out as text and absent keys as empty text.
    auto text = [this](const char *key) { return m_vehicleDict.value(QString::fromLatin1(key)).toString(); };
    PublicVehicle vehicle;
    vehicle.userName = text("userName");
    vehicle.longitude = text("longitude");
    vehicle.latitude = text("latitude");
    vehicle.vehicleId = text("objId");
    vehicle.licensePlateNo = text("lpno");
    vehicle.logoPath = text("picture");
    vehicle.direction = text("direction");
    vehicle.serviceType = text("serviceTypeId");
    m_curAnnotation = new PublicVehicleAnnotation(m_mapView, this);
    m_mapView->addAnnotation(m_curAnnotation);
    m_curAnnotation->setPublicVehicle(vehicle);
    // The coordinate is read after setPublicVehicle, because the position comes in with the
    // record.
    m_mapView->setRegion(MapRegion::withDistance(m_curAnnotation->coordinate(), 1000, 1000), false);
    m_mapView->selectAnnotation(m_curAnnotation, false);

    // Three buttons centred 40 from the right edge.
    const int userY = v->height() - 144;
    // With a view 320 wide, a button spans x 260 to 300, which puts its centre at 280.
    auto addButton = [this, v](int tag, const char *image, int centreY) {
        auto *button = new Button(m_mapView);
        button->setTag(tag);
        button->setImage(Fenwold::Image::pixmapNamed(QString::fromLatin1(image)));
        button->setGeometry(v->width() - 40 - 20, centreY - 20, 40, 40);
        m_buttons << button;
        return button;
    };
    // In a view 480 high the centres lie at 336 for the user, 381 for the vehicle and 291 for
    // navigation, leaving 5 between buttons 40 high.
    connect(addButton(kShowUser, "bsk_common_location_people", userY), &Button::clicked, this, [this] { showUser(); });
    connect(addButton(kShowVehicle, "bsk_common_location_car", userY + 45), &Button::clicked, this, [this] { showVehcile(); });
    connect(addButton(kNavigate, "bsk_common_nav", userY + 45 - 90), &Button::clicked, this, [this] { btnAction(); });
}

void ShowSelectVehicleController::showUser()
{
    if (!m_mapView)
        return;
    const MapCoordinate at = MapUserLocation::fixOrInvalid(m_mapView->userLocation());
    // Without a position that passes this test the map stays where it is.
    if (Utility::SafeLocation(at))
        m_mapView->setCenterCoordinate(at, true);
}

void ShowSelectVehicleController::showVehcile()
{
    if (m_mapView && m_curAnnotation)
        m_mapView->setCenterCoordinate(m_curAnnotation->coordinate(), true);
}

void ShowSelectVehicleController::btnAction()
{
    if (!m_mapView || !m_curAnnotation)
        return;
    MapUserLocation *user = m_mapView->userLocation();
    // Without a user location a default-built coordinate is passed as the starting point.
    PublicVehicleMapParts::navigate(user ? user->location() : MapCoordinate(), m_curAnnotation->coordinate(), displayName());
}

void ShowSelectVehicleController::initModuleAreaView(QWidget *panel)
{
    // Remembered for the selection callbacks, which also work while no panel has been set.
    m_content = panel;
    const PublicVehicleMapParts::InfoPanel parts = PublicVehicleMapParts::buildInfoPanel(panel, Qt::black);
    m_lpnoLabel = parts.lpnoLabel;
    m_serviceTypeDesc = parts.serviceTypeDesc;
    m_lpnoLabel->setText(displayName());
    const QString service = m_vehicleDict.value(QStringLiteral("serviceTypeDesc")).toString();
    m_serviceTypeDesc->setText(service.isEmpty() ? QStringLiteral("暂无公开信息") : service);
    connect(parts.navigationButton, &Button::clicked, this, [this] { btnAction(); });
}

MapAnnotationView *ShowSelectVehicleController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    return PublicVehicleMapParts::viewForAnnotation(mapView, annotation);
}

void ShowSelectVehicleController::mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    // A null view and an annotation of another class both end as a null pin, so the early return
    // covers the two cases.
    auto *pin = qobject_cast<PublicVehicleAnnotation *>(view ? view->annotation() : nullptr);
    if (!pin)
        return;
    PublicVehicleMapParts::openCallout(mapView, pin, this);
    mapView->setCenterCoordinate(pin->coordinate(), true);
    if (m_content)
        m_content->show();
}

void ShowSelectVehicleController::mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    auto *pin = qobject_cast<PublicVehicleAnnotation *>(view ? view->annotation() : nullptr);
    if (!pin)
        return;
    PublicVehicleMapParts::closeCallout(mapView, pin);
    if (m_content)
        m_content->hide();
}
