/*
 * Follows one vehicle on a map by polling for its position. viewDidLoad() builds the map and
 * banner, then each appearance starts a fresh poller, whose answers move the pin, extend the path
 * and change the banner text. The first real position also triggers one request for the earlier
 * track, and that reply is drawn as a path line. The map calls back into this class for pins and
 * overlay renderers. The type must be set before loading, as both the title and the poller read
 * it.
 */
#include "SOSVehicleDetailViewController.h"

#include "Clock.h"
#include "FenwoldImage.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "SosTrackReplies.h"
#include "TaxiMapView.h"
#include "Utility.h"

#include <QEvent>
#include <QFont>

using namespace Qt::StringLiterals;

namespace {
// Used both to parse the start time and to write the end time, so the request carries one format.
const QString kTimeFormat = u"yyyy-MM-dd HH:mm:ss"_s;
const QString kCarIdentifier = u"CarAnnotation"_s;
const QString kUserIdentifier = u"startAnnotation"_s;

} // namespace

SOSVehicleDetailViewController::SOSVehicleDetailViewController(QObject *parent) : BaseViewController(parent) {}

SOSVehicleDetailViewController::~SOSVehicleDetailViewController()
{
    // The poller is created without a parent, so this screen has to stop and delete it.
    if (m_gpsClient) {
        m_gpsClient->stopQuery();
        delete m_gpsClient;
    }
}

void SOSVehicleDetailViewController::sosDataType(int type)
{
    m_type = type;
}

QString SOSVehicleDetailViewController::failureText(int type)
{
    // Any type other than 1, including the initial 0, gets the survey wording.
    return type == 1 ? u"救援车辆信息获取失败"_s : u"勘察车辆信息获取失败"_s;
}

void SOSVehicleDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(m_type == 1 ? u"救援车辆信息"_s : u"查勘车辆信息"_s);

    m_mapView = new TaxiMapView(view());
    m_mapView->mapView()->setDelegate(this);

    m_msgLab = new Label(view());
    m_msgLab->setObjectName(u"msgLab"_s);
    m_msgLab->setGeometry(0, 0, view()->width(), bannerHeight);
    m_msgLab->setNumberOfLines(2);
    QFont font = m_msgLab->font();
    font.setPixelSize(12);
    m_msgLab->setFont(font);
    m_msgLab->setTextColor(Qt::white);
    m_msgLab->setBackgroundColor(QColor(u"#808080"_s));
    m_msgLab->setText(u" "_s);
    m_msgLab->raise();
    // The banner has a fixed frame, so it follows the view's width through this filter. The event
    // is still passed on to the base class.
    view()->installEventFilter(this);
    // Set on loading and not on each appearance, so showing the screen again restarts the polling
    // but does not ask for the track again.
    m_number = 1;
}

bool SOSVehicleDetailViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_msgLab && watched == view() && event->type() == QEvent::Resize)
        m_msgLab->setGeometry(0, 0, view()->width(), bannerHeight);
    return BaseViewController::eventFilter(watched, event);
}

void SOSVehicleDetailViewController::viewWillAppear(bool animated)
{
    getTaxiGps(m_type);
    BaseViewController::viewWillAppear(animated);
}

void SOSVehicleDetailViewController::getTaxiGps(int type)
{
    if (m_gpsClient) {
        m_gpsClient->stopQuery();
        // deleteLater() keeps the old poller alive until control returns to the event loop;
        // without a delegate it cannot report to this screen in the meantime.
        m_gpsClient->setDelegate(nullptr);
        m_gpsClient->deleteLater();
    }
    m_gpsClient = new TaxiGpsClient;
    m_gpsClient->setDelegate(this);
    // The argument is the screen's type, despite the method's name.
    m_gpsClient->startQueryWithVehicleId(type);
}

void SOSVehicleDetailViewController::getTaxiLocationSuccess(const VehiclePositionDetail *detail)
{
    // The map and the banner are both created in viewDidLoad(), so this check covers the label as
    // well.
    if (!m_mapView)
        return;
    // A null detail means the query failed. Returning here leaves m_number unchanged, so the track
    // request waits for the first real position.
    if (!detail) {
        m_msgLab->setText(failureText(m_type));
        return;
    }
    // m_carView is the pin last handed out by mapViewViewForAnnotation(), and is null before the
    // first one.
    TaxiMapView::reloteVehicleViewPositon(m_carView, *detail);
    m_mapView->addVehiclePath(*detail);
    m_msgLab->setText(detail->note);
    // Read at single precision, as the server's point has always been taken.
    m_mapView->addAboardLocationView(
        MapCoordinate(double(detail->userLatitude.toFloat()), double(detail->userLongitude.toFloat())));
    if (m_number == 1)
        searchSOSDetailVechileId(detail->rescueStartTime, detail->rescueVehicleId);
    m_number = 2;
}

void SOSVehicleDetailViewController::searchSOSDetailVechileId(const QString &startTime, const QString &vehicleId)
{
    const QDateTime start = QDateTime::fromString(startTime, kTimeFormat);
    // Stays undefined when the start time does not match the format, since no end can be derived
    // from it.
    QJsonValue end(QJsonValue::Undefined);
    if (start.isValid()) {
        const QDateTime now = Clock::instance().now();
        const QDateTime dayLater = start.addDays(1);
        // Takes the earlier of the two times. A start on Monday at 08:00 gives 10:30 when asked
        // that day at 10:30, but Tuesday 08:00 when asked on Wednesday.
        end = (dayLater > now ? now : dayLater).toString(kTimeFormat);
    }
    // A member the position reply lacked stays out of the request (the reply model's own rule).
    using Text = ModelMapping::JsonCodec<QString>;
    startHttpConnectionWithRequestData(
        NetProtocolDict::sosSegTrackDataObjIdBeginTimeEndTime(Text::write(vehicleId), Text::write(startTime), end));
}

void SOSVehicleDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                       const QJsonObject &reply)
{
    Q_UNUSED(connection)
    if (m_mapView)
        m_mapView->addVehiclePathLine(ModelMapper::fromJson<SOSSegTrackPath>(reply).detail.pointList);
}

void SOSVehicleDetailViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    Q_UNUSED(connection)
    Utility::showHttpErrorMessage(error);
}

MapAnnotationView *SOSVehicleDetailViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    const bool car = qobject_cast<CarAnnotation *>(annotation);
    // Other annotations get no view from this class.
    if (!car && !qobject_cast<AboardLocationAnnotation *>(annotation))
        return nullptr;
    // The image and offset are set only when a pin is created, so the two kinds need separate
    // reuse identifiers; a shared one could show the user's point as a car.
    const QString identifier = car ? kCarIdentifier : kUserIdentifier;
    MapAnnotationView *pin = mapView->dequeueReusableAnnotationView(identifier);
    if (pin) {
        pin->setAnnotation(annotation);
    } else {
        pin = new MapAnnotationView(annotation, identifier);
        pin->setImage(Fenwold::Image::pixmapNamed(car ? u"bsk_sos_help_map_car"_s : u"bsk_sos_accident_map_car"_s));
        pin->setCanShowCallout(false);
        // Raises the pin by half its height, 20 for a 40 pixel image, so that its bottom edge
        // marks the position. It comes after setImage() because it depends on the height.
        if (car)
            pin->setCenterOffset(QPointF(0, -pin->height() / 2.0));
    }
    // Recorded for new and reused pins alike, so the next position moves the one on display.
    if (car)
        m_carView = pin;
    return pin;
}

MapOverlayRenderer *SOSVehicleDetailViewController::mapViewRendererForOverlay(MapView *mapView, MapOverlay *overlay)
{
    Q_UNUSED(mapView)
    return m_mapView ? m_mapView->rendererForOverlay(overlay) : nullptr;
}

// Makes the screen known to the registry, which creates screens from their class name.
VELMOR_REGISTER_SCREEN(SOSVehicleDetailViewController)
