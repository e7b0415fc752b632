/*
 * Shows a given point and address on a map that is fixed at construction time. The registered
 * factory turns the screen arguments into a coordinate and a text, and viewDidLoad builds the map,
 * adds the annotation, frames it and then selects it.
 */
#include "PickMePoiViewController.h"

#include "MapView.h"
#include "POIAnnotation.h"
#include "ScreenRegistry.h"

using namespace Qt::StringLiterals;

// Arguments "address", "latitude" and "longitude" (the map's coordinates).
namespace {
const bool velmorScreen_PickMePoiViewController = [] {
    ScreenRegistry::registerScreen(u"PickMePoiViewController"_s, {u"address"_s, u"latitude"_s, u"longitude"_s},
                                   [](const QVariantMap &arguments) {
        return new PickMePoiViewController(arguments.value(u"address"_s).toString(),
                                           MapCoordinate(arguments.value(u"latitude"_s).toDouble(),
                                                         arguments.value(u"longitude"_s).toDouble()));
    });
    return true;
}();

constexpr double kRegionMeters = 1000;
} // namespace

PickMePoiViewController::PickMePoiViewController(const QString &address, const MapCoordinate &myCoordinate,
                                                 QObject *parent)
    : BaseViewController(parent)
    , m_address(address)
    , m_myCoordinate(myCoordinate)
{
}

PickMePoiViewController::~PickMePoiViewController() = default;

void PickMePoiViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"我的位置"_s);
    QWidget *v = view();
    m_mapView = MapView::create(v);
    m_mapView->setGeometry(0, 0, v->width(), visibleHeight());
    m_mapView->show();
    m_annotation = new POIAnnotation(m_myCoordinate, m_address, this);
    m_mapView->addAnnotation(m_annotation);
    // The region spans 1000 by 1000 metres around the point.
    m_mapView->setRegion(MapRegion::withDistance(m_myCoordinate, kRegionMeters, kRegionMeters), false);
    // Selection comes last, after the annotation has been added and the region set.
    m_mapView->selectAnnotation(m_annotation, false);
}
