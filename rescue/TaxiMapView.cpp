/*
 * Keeps a map showing a moving vehicle, the user's point and the vehicle's path. Each new position
 * goes through addVehiclePath, which replaces the pin, recentres the map and lengthens the crumb
 * path, after which only the area around the new segment is repainted. The map draws its lines
 * with what rendererForOverlay supplies, and that choice depends on m_crumbs naming the live
 * trail. Zooming to the vehicle waits in a retry loop until the first pin exists.
 */
#include "TaxiMapView.h"

#include "Clock.h"
#include "MapView.h"
#include "SosTrackReplies.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "MapAnnotationView.h"

#include <QEvent>
#include <QPainter>
#include <QTransform>
#include <QtMath>

using namespace Qt::StringLiterals;

CrumbPath::CrumbPath(MapCoordinate first, QObject *parent) : MapMultiPoint(parent)
{
    // The path starts with one point and only grows, which is what lets addCoordinate read the
    // last one without a check.
    setCoordinates({first});
}

MapRect CrumbPath::addCoordinate(MapCoordinate coordinate)
{
    QList<MapCoordinate> all = coordinates();
    const MapPoint last = MapProjection::pointForCoordinate(all.last());
    all.append(coordinate);
    setCoordinates(all);
    // An empty rectangle at the old end is widened to take in the new point. With ends at (10, 20)
    // and (13, 16) in map points, the result spans x 10 to 13 and y 16 to 20.
    return MapRect(last.x, last.y, 0, 0).united(MapProjection::pointForCoordinate(coordinate));
}

void CrumbPathView::draw(QPainter &painter, const MapViewport &viewport)
{
    auto *crumbs = qobject_cast<MapMultiPoint *>(overlay());
    if (!crumbs || crumbs->pointCount() < 2 || lineWidth() <= 0)
        return;
    QPolygonF line;
    for (const MapPoint &p : crumbs->points())
        line.append(viewport.toPixel(p));
    QColor colour = strokeColor();
    // The two opacities multiply: a stroke alpha of 0.5 under a renderer alpha of 0.5 is drawn at
    // 0.25.
    colour.setAlphaF(colour.alphaF() * alpha());
    QPen pen(colour, lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

QColor TaxiMapView::lineColor()
{
    return QColor(u"#FF00EA"_s);
}

TaxiMapView::TaxiMapView(QWidget *parent) : QObject(nullptr)
{
    m_map = MapView::create(parent);
    // The object becomes a child of the map it has just created, so deleting the map deletes it
    // too. This is why the base constructor is given no parent.
    setParent(m_map);
    if (parent) {
        m_map->setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    m_map->installEventFilter(this);
    m_map->setShowsUserLocation(true);
    // There is no pin yet, so this call only starts the retry loop.
    showUserLocation();
}

bool TaxiMapView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_map->parent() && event->type() == QEvent::Resize)
        m_map->setGeometry(m_map->parentWidget()->rect());
    // Records the first showing, so that showUserLocation can tell a map not yet shown from one
    // that has left the screen.
    if (watched == m_map && event->type() == QEvent::Show)
        m_wasOnScreen = true;
    return QObject::eventFilter(watched, event);
}

void TaxiMapView::showUserLocation()
{
    // Before the first showing an invisible map does not stop the loop. Afterwards it returns
    // without scheduling another try, which ends the loop.
    if (m_wasOnScreen && !m_map->isVisible())
        return;
    if (!m_carAnnotation) {
        ClockTimer::singleShot(zoomRetryMsec, this, [this] { showUserLocation(); });
        return;
    }
    m_map->setRegion(MapRegion::withDistance(m_carAnnotation->coordinate(), zoomMeters, zoomMeters), true);
}

void TaxiMapView::addVehiclePath(const VehiclePositionDetail &position)
{
    // A value that can't be read as a number becomes 0.
    const MapCoordinate at(position.resuceLatitude.toDouble(), position.resuceLongitude.toDouble());
    addTaxiView(at);
    m_map->setCenterCoordinate(at, false);
    if (!m_crumbs) {
        // The trail is stored before it is added, so that rendererForOverlay already recognises it
        // when the map asks. With a single point it draws nothing yet.
        m_crumbs = new CrumbPath(at);
        m_map->addOverlay(m_crumbs);
        return;
    }
    const MapRect changed = m_crumbs->addCoordinate(at);
    if (!changed.isNull())
        redrawTrail(changed);
}

void TaxiMapView::redrawTrail(const MapRect &changed)
{
    const MapRect visible = m_map->visibleMapRect();
    // Pixels per map point. A map 400 pixels wide showing 8000 map points gives 0.05, so the
    // 8-pixel line covers 160 map points.
    const double zoomScale = visible.size.width > 0 ? m_map->width() / visible.size.width : 1;
    // The line's width in map points at this scale.
    const double roadWidth = zoomScale > 0 ? lineWidth / zoomScale : 0;
    // A negative inset enlarges the area by a line width on each side, since the stroke and its
    // round caps reach beyond the segment's bounds.
    m_lastTrailRedraw = changed.insetBy(-roadWidth, -roadWidth);
    const MapViewport viewport = m_map->viewport();
    const QRectF pixels = QRectF(viewport.toPixel(m_lastTrailRedraw.origin),
                                 viewport.toPixel({m_lastTrailRedraw.maxX(), m_lastTrailRedraw.maxY()}));
    // Rounding outwards and adding a pixel on each side covers the smoothed edges of the line.
    m_map->update(pixels.normalized().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void TaxiMapView::reloteVehicleViewPositon(MapAnnotationView *view, const VehiclePositionDetail &position)
{
    if (!view)
        return;
    const double radians = Fenwold::String::intValue(position.resuceDirection) / 180.0 * M_PI;
    // The unturned picture is kept on the view and every turn starts from it. Headings of 90 and
    // then 100 therefore give 100 degrees, not 190, and repeated resampling doesn't blur the
    // picture.
    QPixmap base = view->property("upright").value<QPixmap>();
    if (base.isNull()) {
        base = view->image();
        view->setProperty("upright", base);
    }
    view->setImage(base.transformed(QTransform().rotateRadians(radians), Qt::SmoothTransformation));
    view->setProperty("rotation", radians);
}

void TaxiMapView::addAboardLocationView(MapCoordinate coordinate)
{
    removeAboardLocationView();
    m_aboardAnnotation = new AboardLocationAnnotation(coordinate);
    m_map->addAnnotation(m_aboardAnnotation);
}

void TaxiMapView::removeAboardLocationView()
{
    if (!m_aboardAnnotation)
        return;
    m_map->removeAnnotation(m_aboardAnnotation);
    m_aboardAnnotation->deleteLater();
    // The deletion is deferred, so the QPointer would not clear itself yet and has to be reset by
    // hand.
    m_aboardAnnotation = nullptr;
}

void TaxiMapView::addTaxiView(MapCoordinate coordinate)
{
    // The pin is replaced rather than moved, so a pointer from carAnnotation() must not be kept
    // across position updates.
    removeTaxiView();
    m_carAnnotation = new CarAnnotation(coordinate);
    m_map->addAnnotation(m_carAnnotation);
}

void TaxiMapView::removeTaxiView()
{
    if (!m_carAnnotation)
        return;
    m_map->removeAnnotation(m_carAnnotation);
    m_carAnnotation->deleteLater();
    m_carAnnotation = nullptr;
}

void TaxiMapView::addVehiclePathLine(const QList<SegTrackPath> &points)
{
    if (points.isEmpty())
        return;
    QList<MapCoordinate> line;
    line.reserve(points.size());
    for (const SegTrackPath &p : points)
        line.append(MapCoordinate(p.latitude.toDouble(), p.longitude.toDouble()));
    auto *polyline = new MapPolyline(line);
    m_lines.append(polyline);
    m_map->addOverlay(polyline);
    const MapRect bounds = polyline->boundingMapRect();
    // Negative insets add a tenth of the size on each side: bounds 1000 wide are shown in 1200.
    m_map->setVisibleMapRect(bounds.insetBy(-bounds.size.width * 0.1, -bounds.size.height * 0.1), false);
}

void TaxiMapView::removeAllView()
{
    removeTaxiView();
    removeAboardLocationView();
    // The list is copied first because the loop below still needs the overlays once the map has
    // let them go.
    const QList<MapOverlay *> overlays = m_map->overlays();
    m_map->removeOverlays(overlays);
    for (MapOverlay *overlay : overlays)
        if (overlay->parent() == m_map)
            overlay->deleteLater();
    // With the trail forgotten, the next position starts a new one instead of extending the old.
    m_crumbs = nullptr;
    m_lines.clear();
}

MapOverlayRenderer *TaxiMapView::rendererForOverlay(MapOverlay *overlay) const
{
    MapOverlayRenderer *renderer = nullptr;
    if (overlay == m_crumbs)
        renderer = new CrumbPathView(m_crumbs);
    else if (auto *line = qobject_cast<MapPolyline *>(overlay))
        renderer = new MapPolylineRenderer(line);
    if (renderer) {
        renderer->setStrokeColor(lineColor());
        renderer->setLineWidth(lineWidth);
    }
    return renderer;
}
