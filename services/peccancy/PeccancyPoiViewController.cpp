/*
 * Shows the place of a traffic violation as a pin on a map. viewDidLoad() creates the map and then
 * sends the request; the reply either places the pin or goes to showFailure(), which a failed
 * connection reaches as well. The reply supplies the position only, while the text on the pin is
 * the one the screen was opened with.
 */
#include "PeccancyPoiViewController.h"

#include "FenwoldString.h"
#include "KZError.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "POIAnnotation.h"
#include "ScreenRegistry.h"
#include "Toast.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

// Arguments: "poi" (the place text) and "time" (the violation time).
namespace {
// Registers the screen during static initialization. A missing "time" argument arrives as a null
// string, which getPoi() treats differently from an empty one.
const bool velmorScreen_PeccancyPoiViewController = [] {
    ScreenRegistry::registerScreen(u"PeccancyPoiViewController"_s, {u"poi"_s, u"time"_s},
                                   [](const QVariantMap &arguments) {
        return new PeccancyPoiViewController(arguments.value(u"poi"_s).toString(),
                                             arguments.value(u"time"_s).toString());
    });
    return true;
}();

constexpr double kRegionMeters = 1000;
} // namespace

PeccancyPoiViewController::PeccancyPoiViewController(const QString &poi, const QString &time, QObject *parent)
    : BaseViewController(parent)
    , m_address(poi)
    , m_time(time)
{
}

void PeccancyPoiViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"违章地点"_s);
    QWidget *v = view();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(), visibleHeight());
    m_mapView->show();
    getPoi();
}

// Without a current vehicle the id is JSON null, and the request is still sent. A null time is
// sent as JSON null too, while an empty one stays an empty string.
void PeccancyPoiViewController::getPoi()
{
    const VehiclePtr vehicle = currentVehicle();
    const QJsonValue objId = vehicle ? QJsonValue(vehicle->objId) : QJsonValue();
    const QJsonValue time = m_time.isNull() ? QJsonValue() : QJsonValue(m_time);
    setShowProgressHUD(true);
    startHttpConnectionWithRequestData(NetProtocolDict::getPositionBybjectidTime(objId, time));
}

void PeccancyPoiViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    // A reply without a usable position takes the failure road rather than a pin at (0, 0).
    const QJsonObject detail = reply.value(u"detail"_s).toObject();
    MapCoordinate coordinate;
    // The chain stops at the first failure, so isValid() runs only when both numbers have been
    // read.
    if (!ModelMapping::toDouble(detail.value(u"latitude"_s), coordinate.latitude)
        || !ModelMapping::toDouble(detail.value(u"longitude"_s), coordinate.longitude) || !coordinate.isValid()) {
        showFailure(reply.value(u"resultNote"_s).toVariant());
        return;
    }
    if (!m_mapView)
        return;
    auto *annotation = new POIAnnotation(coordinate, m_address);
    m_annotation = annotation;
    m_mapView->addAnnotation(annotation);
    m_mapView->setRegion(MapRegion::withDistance(coordinate, kRegionMeters, kRegionMeters), false);
    m_mapView->selectAnnotation(annotation, false);
}

void PeccancyPoiViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // The note has the same key as in a reply, so both kinds of failure end in the same toast.
    showFailure(error.userInfo().value(u"resultNote"_s));
}

// Without a note there is no message at all: the map simply stays without a pin.
void PeccancyPoiViewController::showFailure(const QVariant &resultNote)
{
    if (Fenwold::String::isStringEmpty(resultNote))
        return;
    Toast::showText(resultNote.toString(), nullptr, 2000);
}
