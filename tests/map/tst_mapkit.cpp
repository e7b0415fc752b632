/*
 * Checks coordinate conversion, projection and region arithmetic with plain function calls, then
 * drives a map widget through annotations, overlays, gestures, user location and tiles, and last
 * its recording fake. A typical widget test builds a map, gives it a size, attaches a delegate
 * that logs callbacks as strings, and compares that log or grabbed pixels after a step. The log is
 * cleared just before the step under test, so the calls of the set-up don't count. Settings and
 * the location feed are shared by the whole process, so they are reset before each test. Tiles
 * come from a small server in the same process and thread, which answers only while the test lets
 * the event loop run.
 */
#include "CoordinateConverter.h"
#include "FakeMapView.h"
#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "MapCalloutView.h"
#include "MapOverlay.h"
#include "MapOverlayRenderer.h"
#include "MapTileLoader.h"
#include "MapUserLocationFeed.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "AppSettings.h"
#include "KZPath.h"
#include "TestMain.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>

namespace {

// A delegate that records every call and hands out views through the reuse pool.
class RecordingDelegate : public QObject, public MapViewDelegate
{
public:
    // The log in call order, with entries such as "will:1" or "select:pin". Tests compare the
    // whole list, so an extra, missing or swapped callback fails them.
    QStringList calls;
    // Gets an entry only when the pool had no view to offer, so its size is the number of views
    // created, not the number of times a view was handed out.
    QList<MapAnnotationView *> madeViews;
    int viewRequests = 0;
    QWidget *tappedControl = nullptr;
    // Left empty, it makes the delegate answer null, which the map must take as an overlay that
    // isn't drawn.
    std::function<MapOverlayRenderer *(MapOverlay *)> rendererFactory;

    // Follows the reuse pattern: ask the pool first, create only when it is empty, then bind the
    // view to the annotation. The identifier used to create a view must equal the one used to
    // dequeue it, or the pool would never give it back.
    MapAnnotationView *mapViewViewForAnnotation(MapView *map, MapAnnotation *annotation) override
    {
        ++viewRequests;
        // Null leaves the view to the map itself. The user location test relies on this, as it
        // expects a MapUserLocationView and not a pin.
        if (qobject_cast<MapUserLocation *>(annotation))
            return nullptr;
        MapAnnotationView *view = map->dequeueReusableAnnotationView(QStringLiteral("pin"));
        if (!view) {
            view = new MapAnnotationView(annotation, QStringLiteral("pin"));
            view->resize(20, 30);
            // Lifts the centre of the 30 pixel high view by 15 pixels, so that the middle of its
            // bottom edge, the tip of a pin, stands on the coordinate.
            view->setCenterOffset(QPointF(0, -15));
            view->setCanShowCallout(true);
            view->setRightCalloutAccessoryView(new QPushButton(QStringLiteral(">")));
            madeViews.append(view);
        }
        // Needed for the reused case: a view from the pool must be bound to the new annotation, or
        // the log and the callout would show the title of an earlier one.
        view->setAnnotation(annotation);
        return view;
    }
    MapOverlayRenderer *mapViewRendererForOverlay(MapView *, MapOverlay *overlay) override
    {
        // Logged before the factory is asked, so the entry says that the map wanted a renderer,
        // even if it then gets null.
        calls << QStringLiteral("renderer");
        return rendererFactory ? rendererFactory(overlay) : nullptr;
    }
    void mapViewRegionWillChangeAnimated(MapView *, bool animated) override
    {
        calls << QStringLiteral("will:%1").arg(animated);
    }
    void mapViewRegionDidChangeAnimated(MapView *, bool animated) override
    {
        calls << QStringLiteral("did:%1").arg(animated);
    }
    void mapViewDidSelectAnnotationView(MapView *, MapAnnotationView *view) override
    {
        // The title is read through the view, so the map has to make this call, and the deselect
        // one, while the view still holds its annotation.
        calls << QStringLiteral("select:") + view->annotation()->title();
    }
    void mapViewDidDeselectAnnotationView(MapView *, MapAnnotationView *view) override
    {
        calls << QStringLiteral("deselect:") + view->annotation()->title();
    }
    void mapViewAnnotationViewCalloutAccessoryControlTapped(MapView *, MapAnnotationView *view, QWidget *control) override
    {
        calls << QStringLiteral("accessory:") + view->annotation()->title();
        tappedControl = control;
    }
    void mapViewDidUpdateUserLocation(MapView *, MapUserLocation *) override { calls << QStringLiteral("userLocation"); }
};

// A tiny HTTP server on 127.0.0.1 that answers every GET with one PNG tile.
class TileServer : public QTcpServer
{
public:
    // Encoded once in the constructor and sent unchanged for each request, whatever tile is asked
    // for.
    QByteArray png;
    // Request paths in order of arrival. Tests use the first to check the filled-in URL template
    // and the count to show that no further request came.
    QStringList paths;

    // Encodes the tile into memory and wires up the replies. PNG is lossless, so tests can compare
    // a drawn pixel with the fill colour exactly.
    TileServer()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(10, 200, 30));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until nextPendingConnection() returns null.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    // A request starting "GET /tiles/9/426/210.png HTTP/1.1" splits at the spaces,
                    // and piece 1 is the path. value() gives an empty array instead of failing
                    // when there is no such piece.
                    paths << QString::fromLatin1(request.split(' ').value(1));
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(png.size()) + "\r\n\r\n" + png);
                    // Closes only after the pending bytes are written, so the reply isn't cut off.
                    // It matches the "Connection: close" header: one socket serves one tile.
                    s->disconnectFromHost();
                });
                // deleteLater rather than delete, because the socket is still emitting this
                // signal. Without it, finished sockets would pile up as children of the server
                // until it is destroyed.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

// Renders the widget with its child widgets and reads the pixel nearest to p. Image pixels equal
// widget coordinates only at a device pixel ratio of 1, and p must lie inside the widget.
QColor pixelAt(QWidget &w, QPointF p)
{
    const QImage image = w.grab().toImage();
    return image.pixelColor(p.toPoint());
}

// The bound is inclusive, so an eps of 0 demands exact equality. A NaN on either side makes the
// comparison false, so a broken result can't pass.
bool near(double a, double b, double eps)
{
    return std::fabs(a - b) <= eps;
}

} // namespace

// QtTest calls each private slot as a test of its own, except init(), which it runs before each of
// them, and referencePoints_data(), which supplies the rows for referencePoints().
class TestMapKit : public QObject
{
    Q_OBJECT

private slots:
    // Both objects are singletons and would carry state from one test to the next: the tile URL
    // override of the tile test would make later maps download, and an old fix would break the "no
    // fix yet" checks of the user location test.
    void init()
    {
        AppSettings::instance().clearOverrides();
        MapUserLocationFeed::instance().clear();
    }

    // ---------------------------------------------------------------- conversion
    void referencePoints_data()
    {
        // Column names and types must match the QFETCH lines of referencePoints(), which look them
        // up by name at run time.
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("expLat");
        QTest::addColumn<double>("expLon");
        // In degrees for both axes. One degree of latitude is about 111 km, so 1e-9 is about a
        // tenth of a millimetre, 1e-6 about 11 cm and 5e-5 about 5.5 m.
        QTest::addColumn<double>("tolerance");
        // published values of the forward formulas
        QTest::newRow("wgs->gcj Beijing") << "wgs84ToGcj02" << 39.915 << 116.404 << 39.91640428150164 << 116.41024449916938 << 1e-9;
        // another implementation's published value (its constants differ in the last digits)
        QTest::newRow("wgs->gcj 40,116") << "wgs84ToGcj02" << 40.0 << 116.0 << 40.001213650174 << 116.006141221789 << 1e-6;
        QTest::newRow("gcj->bd Beijing") << "gcj02ToBd09" << 39.915 << 116.404 << 39.92133699351021 << 116.41036949371029 << 1e-9;
        // published one-step inverses: the iterated inverse lies within a few metres of them
        QTest::newRow("bd->gcj Beijing") << "bd09ToGcj02" << 39.915 << 116.404 << 39.90865673957631 << 116.39762729119315 << 2e-5;
        // The expected value is the input minus the forward offset at that same point: 2 * 39.915
        // - 39.91640428150164 = 39.91359571849836. The offset should really be taken at the
        // unknown WGS-84 point, which explains the wide tolerance.
        QTest::newRow("gcj->wgs Beijing") << "gcj02ToWgs84" << 39.915 << 116.404 << 39.91359571849836 << 116.39775550083061 << 5e-5;
        // A tolerance of 0 means that the input must come back unchanged, not merely close to it.
        // The rows below ask the same of the inverse and of points just beyond two edges of the
        // box.
        QTest::newRow("outside China") << "wgs84ToGcj02" << 48.8566 << 2.3522 << 48.8566 << 2.3522 << 0.0;
        QTest::newRow("outside China inverse") << "gcj02ToWgs84" << 40.7128 << -74.006 << 40.7128 << -74.006 << 0.0;
        QTest::newRow("just west of the box") << "wgs84ToGcj02" << 40.0 << 72.003 << 40.0 << 72.003 << 0.0;
        QTest::newRow("just north of the box") << "wgs84ToGcj02" << 55.83 << 120.0 << 55.83 << 120.0 << 0.0;
    }

    // Picks the conversion by the name in the row. That name must be one of the four keys, since
    // value() gives a null function pointer for another one and the call would crash.
    void referencePoints()
    {
        QFETCH(QString, conversion);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, expLat);
        QFETCH(double, expLon);
        QFETCH(double, tolerance);
        const QHash<QString, MapCoordinate (*)(MapCoordinate)> fns{
            {"wgs84ToGcj02", CoordinateConverter::wgs84ToGcj02}, {"gcj02ToWgs84", CoordinateConverter::gcj02ToWgs84},
            {"gcj02ToBd09", CoordinateConverter::gcj02ToBd09},   {"bd09ToGcj02", CoordinateConverter::bd09ToGcj02}};
        const MapCoordinate out = fns.value(conversion)(MapCoordinate(lat, lon));
        // Twelve decimals in the failure message, because the tightest rows differ from a pass
        // only in the ninth decimal and beyond.
        QVERIFY2(near(out.latitude, expLat, tolerance), qPrintable(QString::number(out.latitude, 'f', 12)));
        QVERIFY2(near(out.longitude, expLon, tolerance), qPrintable(QString::number(out.longitude, 'f', 12)));
    }

    void roundTripsAcrossChina()
    {
        using namespace CoordinateConverter;
        // Counts the comparisons to prove that the loops ran. The grid has 15 latitudes (1.0 to
        // 52.8) and 16 longitudes (72.5 to 137.0), which with 6 trips each gives 1440, above the
        // 1000 asked for below.
        int checked = 0;
        for (double lat = 1.0; lat < 56; lat += 3.7) {
            for (double lon = 72.5; lon < 137.8; lon += 4.3) {
                const MapCoordinate p(lat, lon);
                // Each pair of functions is run in both orders, so neither direction can hide an
                // error that only shows when it comes first. The last two trips chain both
                // offsets.
                const struct { MapCoordinate back; const char *name; } trips[] = {
                    {gcj02ToWgs84(wgs84ToGcj02(p)), "wgs->gcj->wgs"}, {wgs84ToGcj02(gcj02ToWgs84(p)), "gcj->wgs->gcj"},
                    {bd09ToGcj02(gcj02ToBd09(p)), "gcj->bd->gcj"},   {gcj02ToBd09(bd09ToGcj02(p)), "bd->gcj->bd"},
                    {bd09ToWgs84(wgs84ToBd09(p)), "wgs->bd->wgs"},   {wgs84ToBd09(bd09ToWgs84(p)), "bd->wgs->bd"},
                };
                for (const auto &t : trips) {
                    QVERIFY2(near(t.back.latitude, lat, 1e-6) && near(t.back.longitude, lon, 1e-6),
                             qPrintable(QStringLiteral("%1 at %2,%3").arg(t.name).arg(lat).arg(lon)));
                    ++checked;
                }
                // inside the box the offset is real (tens to hundreds of metres)
                if (!outOfChina(p))
                    QVERIFY(MapProjection::distance(p, wgs84ToGcj02(p)) > 1);
            }
        }
        QVERIFY(checked > 1000);
        // convert() picks the same functions
        const MapCoordinate p(31.23, 121.47);
        // Exact comparison is right here: convert() should reach the very same function, so even
        // the last bits agree. The equal-systems case must return its input untouched.
        QCOMPARE(convert(p, MapCoordinateSystem::Wgs84, MapCoordinateSystem::Bd09), wgs84ToBd09(p));
        QCOMPARE(convert(p, MapCoordinateSystem::Bd09, MapCoordinateSystem::Gcj02), bd09ToGcj02(p));
        QCOMPARE(convert(p, MapCoordinateSystem::Gcj02, MapCoordinateSystem::Gcj02), p);
    }

    void badCoordinatesPassThrough()
    {
        // Only the latitude is NaN, so a check of the longitude alone would miss it. The result is
        // tested with isnan because NaN never equals itself, and an inverse that iterates must
        // also come to an end on such input.
        const MapCoordinate nan(std::nan(""), 116.0);
        const MapCoordinate out = CoordinateConverter::gcj02ToWgs84(nan);
        QVERIFY(std::isnan(out.latitude));
        QVERIFY(std::isnan(CoordinateConverter::bd09ToGcj02(nan).latitude));
        // Both values are outside the ranges of 90 and 180 degrees. They are neither clamped nor
        // wrapped, so a caller gets back exactly what it passed in.
        const MapCoordinate far(120.0, 500.0);
        QCOMPARE(CoordinateConverter::wgs84ToBd09(far), far);
    }

    // ---------------------------------------------------------------- geometry
    void projection()
    {
        // The world is a square of MapWorldSize, with longitude 0 and the equator crossing in its
        // middle. x is linear in longitude and compared directly, while y gets a small tolerance.
        const MapPoint origin = MapProjection::pointForCoordinate(MapCoordinate(0, 0));
        QCOMPARE(origin.x, MapWorldSize / 2);
        QVERIFY(near(origin.y, MapWorldSize / 2, 1e-6));
        // This latitude is where the Web Mercator square ends, so it maps to y = 0 at the top: y
        // grows southwards.
        QVERIFY(near(MapProjection::pointForCoordinate(MapCoordinate(85.0511287798, -180)).y, 0, 1));
        // -89.9 lies beyond the southern limit of the square, yet y must stop at the lower edge
        // instead of running on towards infinity.
        QVERIFY(near(MapProjection::pointForCoordinate(MapCoordinate(-89.9, 180)).y, MapWorldSize, 1));
        const MapCoordinate c(39.9, 116.4);
        const MapCoordinate back = MapProjection::coordinateForPoint(MapProjection::pointForCoordinate(c));
        QVERIFY(near(back.latitude, c.latitude, 1e-9) && near(back.longitude, c.longitude, 1e-9));
    }

    void rectInset()
    {
        // As the platform's inset: positive values shrink the rectangle, negative ones grow it.
        const MapRect r(100, 200, 40, 20);
        // The inset applies to both sides of an axis: x becomes 100 + 4 and the width 40 - 2 * 4 =
        // 32, y becomes 200 + 2 and the height 20 - 2 * 2 = 16.
        QCOMPARE(r.insetBy(4, 2), MapRect(104, 202, 32, 16));
        QCOMPARE(r.insetBy(-4, -2), MapRect(96, 198, 48, 24));
        // Two insets of 30 exceed the width of 40. The width stops at 0 instead of becoming -20,
        // while x still moves by the full 30.
        QCOMPARE(r.insetBy(30, 0), MapRect(130, 200, 0, 20));
        // Growing a null rectangle must not turn it into a real one, or "nothing to show" would
        // become a small area somewhere.
        QVERIFY(MapRect::null().insetBy(-5, -5).isNull());
    }

    void regionFitting()
    {
        // With no points there is still a usable region, so a caller can pass the result to a map
        // without checking for an empty list.
        const MapRegion empty = MapRegion::fitting({});
        QVERIFY(empty.isValid());
        QCOMPARE(empty.center, MapCoordinate(35.0, 105.0));

        const MapRegion one = MapRegion::fitting({MapCoordinate(30.5, 114.3)});
        QVERIFY(one.isValid());
        QCOMPARE(one.center, MapCoordinate(30.5, 114.3));
        // A single point has no extent, so a span of 0.01 degrees stands in. A span of 0 would
        // send the map to its closest zoom, as degenerateRegions() shows.
        QCOMPARE(one.span, CoordinateSpan(0.01, 0.01));

        // The NaN point and the one at latitude 95 are skipped. The others cover latitudes 30 to
        // 31 and longitudes 114 to 116, hence the centre 30.5, 115 and the span 1 by 2, with no
        // margin added.
        const MapRegion many = MapRegion::fitting(
            {MapCoordinate(30, 114), MapCoordinate(31, 116), MapCoordinate(30.2, 115), MapCoordinate(std::nan(""), 1), MapCoordinate(95, 0)});
        QCOMPARE(many.center, MapCoordinate(30.5, 115));
        QCOMPARE(many.span, CoordinateSpan(1, 2));

        QVERIFY(!MapRegion(0, 0, -1, 1).isValid());
        QVERIFY(!MapRegion(91, 0, 1, 1).isValid());
    }

    // ---------------------------------------------------------------- the map
    void annotationDrawnAtProjectedPixel()
    {
        MapView map;
        map.resize(400, 300);
        RecordingDelegate delegate;
        map.setDelegate(&delegate);
        map.setRegion(MapRegion(39.9, 116.4, 0.05, 0.05));
        auto *a = new MapAnnotation(MapCoordinate(39.91, 116.39), QStringLiteral("A"));
        map.addAnnotation(a);
        QCOMPARE(a->parent(), &map); // adopted
        MapAnnotationView *view = map.viewForAnnotation(a);
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), &map);

        // independent projection: pixel = (point - centre point) * (pixels per point) + half size
        const MapRect visible = map.visibleMapRect();
        // Pixels per map point, from the width of 400 pixels. The same factor is used for y
        // because the projection is drawn at one scale on both axes; 200 and 150 below are half
        // the widget's size.
        const double ppp = 400.0 / visible.size.width;
        const MapPoint centre = MapProjection::pointForCoordinate(map.centerCoordinate());
        const MapPoint p = MapProjection::pointForCoordinate(a->coordinate());
        const QPointF expected((p.x - centre.x) * ppp + 200, (p.y - centre.y) * ppp + 150);
        // Undoes the placement: the view's centre minus its offset is the pixel on which its
        // coordinate was put.
        const QPointF drawn = QRectF(view->geometry()).center() - view->centerOffset();
        // A widget sits on whole pixels, so each axis may be off by half a pixel from the exact
        // position. The conversion checked next isn't rounded and has to agree far more closely.
        QVERIFY2(std::fabs(drawn.x() - expected.x()) <= 0.6 && std::fabs(drawn.y() - expected.y()) <= 0.6,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(drawn.x()).arg(drawn.y()).arg(expected.x()).arg(expected.y())));
        QVERIFY((map.convertCoordinateToPoint(a->coordinate()) - expected).manhattanLength() < 1e-6);
        const MapCoordinate back = map.convertPointToCoordinate(expected);
        QVERIFY(near(back.latitude, 39.91, 1e-9) && near(back.longitude, 116.39, 1e-9));

        // the view follows a move of its annotation
        a->setCoordinate(MapCoordinate(39.89, 116.41));
        const QPointF moved = map.convertCoordinateToPoint(a->coordinate());
        // manhattanLength() adds both axes, so the limit is twice the 0.6 pixels allowed per axis
        // above.
        QVERIFY((QRectF(view->geometry()).center() - view->centerOffset() - moved).manhattanLength() <= 1.2);
    }

    void regionsAndRects()
    {
        MapView map;
        map.resize(320, 480);
        const MapRegion asked(31.2, 121.5, 0.02, 0.02);
        map.setRegion(asked);
        const MapRegion got = map.region();
        QVERIFY(near(got.center.latitude, 31.2, 1e-9) && near(got.center.longitude, 121.5, 1e-9));
        // the narrow axis fits exactly, the other is widened to the view's shape
        QVERIFY(near(got.span.longitudeDelta, 0.02, 1e-9));
        // The view is 1.5 times as high as wide, so the longitude span decides the zoom. At
        // latitude 31.2 about 0.02 * 1.5 * cos(31.2°) = 0.026 degrees of latitude are then in
        // sight, more than asked for.
        QVERIFY(got.span.latitudeDelta >= 0.02);
        const MapRegion fits = map.regionThatFits(asked);
        QVERIFY(near(fits.span.latitudeDelta, got.span.latitudeDelta, 1e-9));

        // a visible rectangle with padding keeps the rectangle inside the padded area
        const MapRect track = MapProjection::rectForRegion(MapRegion(31.25, 121.45, 0.1, 0.05));
        // In the order left, top, right, bottom. In the 320 by 480 view this leaves x from 10 to
        // 310 and y from 40 to 420, an area of 300 by 380 pixels.
        const QMarginsF padding(10, 40, 10, 60);
        map.setVisibleMapRect(track, padding);
        QCOMPARE(map.visibleMapRect(), map.mapRectThatFits(track, padding));
        const QRectF px = map.convertRegionToRect(MapProjection::regionForRect(track));
        QVERIFY2(px.left() >= 9.5 && px.top() >= 39.5 && px.right() <= 310.5 && px.bottom() <= 420.5,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(px.left()).arg(px.top()).arg(px.right()).arg(px.bottom())));
        // The check above would also pass with the map zoomed out too far. One axis must therefore
        // fill the padded area, to within a pixel.
        QVERIFY(std::fabs(px.height() - 380) < 1 || std::fabs(px.width() - 300) < 1);

        // zoom level and the whole-world edge cases
        map.setZoomLevel(14.7);
        // A fractional level is kept as set and not snapped to a whole tile level; a level that is
        // too high, as below, is limited instead.
        QCOMPARE(map.zoomLevel(), 14.7);
        map.setZoomLevel(40);
        QCOMPARE(map.zoomLevel(), MapView::MaximumZoomLevel);
        map.setRegion(MapRegion(0, 0, 180, 360));
        QVERIFY(map.region().isValid());
    }

    void degenerateRegions()
    {
        MapView map;
        map.resize(320, 480);
        RecordingDelegate delegate;
        map.setDelegate(&delegate);
        map.setRegion(MapRegion::fitting({}));
        QVERIFY(map.region().isValid());
        map.setRegion(MapRegion::fitting({MapCoordinate(22.54, 114.06)}));
        QVERIFY(near(map.centerCoordinate().latitude, 22.54, 1e-9));
        map.setRegion(MapRegion(22.54, 114.06, 0, 0)); // zero span: closest zoom
        QCOMPARE(map.zoomLevel(), MapView::MaximumZoomLevel);
        QVERIFY(map.region().isValid());

        delegate.calls.clear();
        // None of the three requests that follow may move the map or reach the delegate, not even
        // with a will/did pair around an unchanged region. A zero span, in contrast, is accepted
        // above.
        const MapRegion before = map.region();
        map.setRegion(MapRegion(std::nan(""), 0, 1, 1));
        map.setRegion(MapRegion(10, 10, -720, -720)); // the span of an empty bounding box
        map.setVisibleMapRect(MapRect::null());
        QCOMPARE(map.region(), before);
        QVERIFY(delegate.calls.isEmpty());
    }

    void regionSetBeforeLayout()
    {
        MapView map;
        // Without a size there is no scale to compute, so the request has to be stored and applied
        // on the first real resize.
        map.resize(0, 0);
        const MapRegion asked(30.66, 104.07, 0.01, 0.01);
        map.setRegion(asked);
        QCOMPARE(map.region(), asked); // kept until the map has a size
        map.resize(300, 300);
        // Either axis may be the one that fits. In this square view it is the latitude: 0.01
        // degrees of it need about 0.01 / cos(30.66°) = 0.0116 degrees of longitude in sight.
        QVERIFY(near(map.region().span.latitudeDelta, 0.01, 1e-6) || near(map.region().span.longitudeDelta, 0.01, 1e-6));
        QVERIFY(near(map.centerCoordinate().latitude, 30.66, 1e-9));
    }

    void delegateHearsRegionChanges()
    {
        MapView map;
        map.resize(320, 480);
        map.setRegion(MapRegion(39.9, 116.4, 0.05, 0.05));
        RecordingDelegate delegate;
        map.setDelegate(&delegate);
        map.setCenterCoordinate(MapCoordinate(39.95, 116.3), true);
        // Compared without running the event loop, so even an animated move must report both its
        // start and its end before the setter returns.
        QCOMPARE(delegate.calls, QStringList({"will:1", "did:1"}));
        delegate.calls.clear();
        map.setCenterCoordinate(MapCoordinate(39.95, 116.3), true); // no move, no call
        QVERIFY(delegate.calls.isEmpty());

        // a drag pans by the mouse distance
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QPointF startPx = map.convertCoordinateToPoint(map.centerCoordinate());
        // The coordinate under the pointer at the press. After the drag it must be at the release
        // point, 60 pixels right and 40 down, so no part of the movement may be lost to a drag
        // threshold.
        const MapCoordinate under = map.convertPointToCoordinate(QPointF(100, 100));
        QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&map, QPoint(120, 110));
        QTest::mouseMove(&map, QPoint(160, 140));
        QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(160, 140));
        // Two mouse moves give a single pair of calls: the whole drag counts as one region change,
        // and it isn't animated.
        QCOMPARE(delegate.calls, QStringList({"will:0", "did:0"}));
        const QPointF nowPx = map.convertCoordinateToPoint(under);
        QVERIFY((nowPx - QPointF(160, 140)).manhattanLength() < 1);
        Q_UNUSED(startPx)
    }

    void viewsAreReusedByIdentifier()
    {
        MapView map;
        map.resize(320, 480);
        RecordingDelegate delegate;
        map.setDelegate(&delegate);
        map.setRegion(MapRegion(39.9, 116.4, 0.02, 0.02));
        auto *near1 = new MapAnnotation(MapCoordinate(39.9, 116.4), QStringLiteral("near"));
        // About ten degrees away from a region only 0.02 degrees wide, so the two annotations are
        // never in sight together and one view can serve both.
        auto *far1 = new MapAnnotation(MapCoordinate(30.0, 110.0), QStringLiteral("far"));
        map.addAnnotations({near1, far1});
        QVERIFY(map.viewForAnnotation(near1));
        QVERIFY(!map.viewForAnnotation(far1)); // out of sight: no view
        QCOMPARE(delegate.madeViews.size(), 1);
        MapAnnotationView *first = map.viewForAnnotation(near1);

        // Moving away puts the first annotation's view into the pool before the other one asks for
        // a view. In the reverse order a second view would have to be created.
        map.setCenterCoordinate(far1->coordinate());
        QVERIFY(!map.viewForAnnotation(near1));
        QCOMPARE(map.viewForAnnotation(far1), first); // the same widget, given the other annotation
        QCOMPARE(first->annotation(), far1);
        QCOMPARE(delegate.madeViews.size(), 1);

        map.removeAnnotation(far1);
        QVERIFY(!map.annotations().contains(far1));
        // Removal returns the view to the pool. Dequeuing takes it out again, so the second
        // request finds nothing: only one view was ever made.
        QCOMPARE(map.dequeueReusableAnnotationView(QStringLiteral("pin")), first);
        QVERIFY(!map.dequeueReusableAnnotationView(QStringLiteral("pin")));
    }

    void selectionCalloutAndAccessory()
    {
        MapView map;
        map.resize(320, 480);
        RecordingDelegate delegate;
        map.setDelegate(&delegate);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        map.setRegion(MapRegion(39.9, 116.4, 0.02, 0.02));
        auto *a = new MapAnnotation(MapCoordinate(39.9, 116.4), QStringLiteral("起点"), QStringLiteral("08:15:30"));
        auto *b = new MapAnnotation(MapCoordinate(39.905, 116.405), QStringLiteral("终点"));
        map.addAnnotations({a, b});
        // Drops the region change calls of the set-up, so that the log holds only what the click
        // causes.
        delegate.calls.clear();

        // The click goes to the map widget, not to the pin. The view is a child of the map, so its
        // geometry is already in the map's coordinates.
        QTest::mouseClick(&map, Qt::LeftButton, {}, map.viewForAnnotation(a)->geometry().center());
        QCOMPARE(delegate.calls, QStringList({"select:起点"}));
        QCOMPARE(map.selectedAnnotations(), QList<MapAnnotation *>({a}));
        QVERIFY(map.viewForAnnotation(a)->isSelected());
        // This pointer is used again after the callout has closed, so the map must hide the
        // callout and not delete it on deselection.
        MapCalloutView *callout = map.calloutView();
        QVERIFY(callout->isVisible());
        QCOMPARE(callout->titleText(), QStringLiteral("起点"));
        QCOMPARE(callout->subtitleText(), QStringLiteral("08:15:30"));
        // the callout stands above its view
        QVERIFY(callout->geometry().bottom() <= map.viewForAnnotation(a)->geometry().top() + 1);

        auto *button = qobject_cast<QPushButton *>(map.viewForAnnotation(a)->rightCalloutAccessoryView());
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(delegate.calls.last(), QStringLiteral("accessory:起点"));
        QCOMPARE(delegate.tappedControl, button);

        // selecting another deselects the first; a tap on the empty map deselects
        delegate.calls.clear();
        map.selectAnnotation(b, true);
        // The order matters: the old selection ends before the new one begins, so a delegate never
        // sees two selected views.
        QCOMPARE(delegate.calls, QStringList({"deselect:起点", "select:终点"}));
        delegate.calls.clear();
        // The bottom left corner is far from both pins: one has its tip at the centre (160, 240),
        // the other at about (240, 136).
        QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(5, 470));
        QCOMPARE(delegate.calls, QStringList({"deselect:终点"}));
        QVERIFY(map.selectedAnnotations().isEmpty());
        QVERIFY(!callout->isVisible());

        // removing or destroying a selected annotation leaves a consistent map
        map.selectAnnotation(a);
        delegate.calls.clear();
        map.removeAnnotation(a);
        // Removing a selected annotation has to end the selection first, with the usual call,
        // while the view still knows its title.
        QCOMPARE(delegate.calls, QStringList({"deselect:起点"}));
        map.selectAnnotation(b);
        // Destroys the annotation without telling the map, which must notice by itself and drop it
        // from the selection and the list. Otherwise both would keep a dangling pointer.
        delete b;
        QVERIFY(map.selectedAnnotations().isEmpty());
        QVERIFY(map.annotations().isEmpty());
        QVERIFY(!callout->isVisible());
    }

    void goneDelegateGetsNoCall()
    {
        MapView map;
        map.resize(320, 480);
        auto *delegate = new RecordingDelegate;
        map.setDelegate(delegate);
        // The map still has this delegate set. The same order occurs at the end of other tests,
        // where the delegate is declared after the map and so destroyed before it.
        delete delegate;
        map.setRegion(MapRegion(39.9, 116.4, 0.02, 0.02));
        map.addAnnotation(new MapAnnotation(MapCoordinate(39.9, 116.4), QStringLiteral("x")));
        QVERIFY(map.viewForAnnotation(map.annotations().first())); // the default pin
        QVERIFY(!map.delegate());
    }

    void overlaysWithSegmentColours()
    {
        MapView map;
        map.resize(300, 300);
        RecordingDelegate delegate;
        delegate.rendererFactory = [](MapOverlay *overlay) -> MapOverlayRenderer * {
            if (auto *line = qobject_cast<MapPolyline *>(overlay)) {
                auto *r = new MapPolylineRenderer(line);
                r->setLineWidth(6);
                r->setStrokeColor(Qt::red);
                // Colours go to segments by index: p0-p1 is green, p1-p2 is yellow, and p2-p3 has
                // no entry and falls back to red.
                r->setSegmentColors({QColor(0xff20a000), QColor(0xffffc000)}); // third segment: stroke colour
                return r;
            }
            if (auto *polygon = qobject_cast<MapPolygon *>(overlay)) {
                auto *r = new MapPolygonRenderer(polygon);
                // Black with an alpha of 48 out of 255. fromRgba() is needed because the QColor
                // constructor that takes a QRgb ignores the alpha and would give an opaque fill.
                r->setFillColor(QColor::fromRgba(0x30000000));
                return r;
            }
            return nullptr;
        };
        map.setDelegate(&delegate);
        map.setRegion(MapRegion(30, 120, 1, 1));
        // The segments run across, up and across again, so the middle of each is well away from
        // the others and shows a single colour.
        const MapCoordinate p0(29.8, 119.7), p1(29.8, 120.0), p2(30.2, 120.0), p3(30.2, 120.3);
        auto *line = new MapPolyline({p0, p1, p2, p3});
        delegate.calls.clear();
        map.addOverlay(line);
        QCOMPARE(delegate.calls, QStringList({"renderer"}));
        QVERIFY(map.rendererForOverlay(line));

        // Averages in pixels, not in degrees: segments are straight on the screen, while latitude
        // isn't linear there.
        auto mid = [&](MapCoordinate a, MapCoordinate b) {
            return (map.convertCoordinateToPoint(a) + map.convertCoordinateToPoint(b)) / 2;
        };
        const QImage image = map.grab().toImage();
        QCOMPARE(image.pixelColor(mid(p0, p1).toPoint()), QColor(0xff20a000));
        QCOMPARE(image.pixelColor(mid(p1, p2).toPoint()), QColor(0xffffc000));
        QCOMPARE(image.pixelColor(mid(p2, p3).toPoint()), QColor(Qt::red));
        const QColor background = map.backgroundColor();
        QCOMPARE(image.pixelColor(5, 295), background);

        // the world-covering dimming polygon darkens everything but keeps the line on top
        auto *dim = new MapPolygon({MapCoordinate(90, -180), MapCoordinate(90, 0), MapCoordinate(90, 180),
                                    MapCoordinate(-90, 180), MapCoordinate(-90, 0), MapCoordinate(-90, -180)});
        // The line is used again right away, so removing an overlay must not destroy it.
        map.removeOverlay(line);
        map.addOverlays({dim, line});
        map.setZoomLevel(MapView::MaximumZoomLevel); // huge pixel coordinates are clipped
        const QImage dimmed = map.grab().toImage();
        const QColor corner = dimmed.pixelColor(5, 295);
        // The fill leaves 1 - 48 / 255 = 0.81 of the background's red, between the bounds of 0.7
        // and 1. Values outside them would mean no dimming, or a fill drawn twice or too dark.
        QVERIFY(corner.red() < background.red() && corner.red() > background.red() * 0.7);

        // an overlay the delegate gives no renderer is not drawn; a removed one neither
        map.setRegion(MapRegion(30, 120, 1, 1));
        map.removeOverlay(dim);
        map.removeOverlay(line);
        QCOMPARE(pixelAt(map, mid(p0, p1)), background);
        QVERIFY(map.overlays().isEmpty());
    }

    void longColouredPolylineIsDrawn()
    {
        MapView map;
        map.resize(320, 480);
        RecordingDelegate delegate;
        const int n = 100000;
        QList<MapCoordinate> points;
        QList<QColor> colours;
        points.reserve(n);
        for (int i = 0; i < n; ++i)
            points.append(MapCoordinate(30.0 + 0.1 * std::sin(i / 500.0), 120.0 + 0.2 * i / n));
        // The colour changes after 50 segments and repeats after 200: segments 0 to 49 are red, 50
        // to 99 orange, and 200 is red again. There is one segment fewer than points, hence the i
        // + 1 < n below.
        const QColor speed[4] = {Qt::red, QColor(0xffff8000), QColor(0xffffc000), QColor(0xff20a000)};
        for (int i = 0; i + 1 < n; ++i)
            colours.append(speed[(i / 50) % 4]);
        delegate.rendererFactory = [&](MapOverlay *o) -> MapOverlayRenderer * {
            auto *r = new MapPolylineRenderer(qobject_cast<MapPolyline *>(o));
            r->setLineWidth(6);
            r->setSegmentColors(colours);
            return r;
        };
        map.setDelegate(&delegate);
        auto *line = new MapPolyline(points);
        map.addOverlay(line);
        // A negative inset grows the rectangle by a tenth on each side, which keeps the ends of
        // the line off the edge of the view.
        map.setVisibleMapRect(line->boundingMapRect().insetBy(-line->boundingMapRect().size.width * 0.1,
                                                             -line->boundingMapRect().size.height * 0.1));
        QElapsedTimer timer;
        timer.start();
        const QImage image = map.grab().toImage();
        // The time is only reported. A limit here would make the test depend on the speed of the
        // machine.
        qInfo("100000-point coloured polyline drawn in %lld ms", timer.elapsed());
        const QPointF first = map.convertCoordinateToPoint(points[10]);
        QVERIFY(image.pixelColor(first.toPoint()) != map.backgroundColor());
    }

    void longLineSimplifiedPerZoomLevel()
    {
        MapView map;
        map.resize(320, 480);
        RecordingDelegate delegate;
        QList<MapCoordinate> points;
        for (int i = 0; i < 5000; ++i)
            points.append(MapCoordinate(30.0, 120.0 + 0.2 * i / 5000));
        MapPolylineRenderer *renderer = nullptr;
        // Keeps the renderer that the map asked for, so that the test can read its counter. It is
        // set during addOverlay(), before the first use below.
        delegate.rendererFactory = [&](MapOverlay *o) -> MapOverlayRenderer * {
            renderer = new MapPolylineRenderer(qobject_cast<MapPolyline *>(o));
            renderer->setLineWidth(4);
            renderer->setStrokeColor(Qt::blue);
            return renderer;
        };
        map.setDelegate(&delegate);
        auto *line = new MapPolyline(points);
        map.addOverlay(line);
        // zoomed in on the middle: only the runs near it are simplified
        map.setCenterCoordinate(points[2500]);
        map.setZoomLevel(16);
        QImage image = map.grab().toImage();
        // The counter goes up as stretches of the line are simplified. A few, but not none, shows
        // that the work was limited to what is near the view.
        const int first = renderer->simplifications();
        QVERIFY(first > 0 && first < 10);
        QCOMPARE(image.pixelColor(map.convertCoordinateToPoint(points[2500]).toPoint()), QColor(Qt::blue));

        // a small pan reuses them; a new zoom level simplifies again
        map.setCenterCoordinate(points[2505]);
        image = map.grab().toImage();
        // Five points are a shift of 0.0002 degrees. An equal count proves that the stored result
        // was used, and the pixel check after it that the line is still drawn in the right place.
        QCOMPARE(renderer->simplifications(), first);
        QCOMPARE(image.pixelColor(map.convertCoordinateToPoint(points[2500]).toPoint()), QColor(Qt::blue));
        map.setZoomLevel(15);
        image = map.grab().toImage();
        QVERIFY(renderer->simplifications() > first);
        QCOMPARE(image.pixelColor(map.convertCoordinateToPoint(points[2400]).toPoint()), QColor(Qt::blue));
    }

    void userLocation()
    {
        MapView map;
        map.resize(320, 480);
        RecordingDelegate delegate;
        map.setDelegate(&delegate);
        map.setRegion(MapRegion(39.9, 116.4, 0.05, 0.05));
        map.setShowsUserLocation(true);
        MapUserLocation *me = map.userLocation();
        // The annotation exists as soon as the option is on, but with a zero location and no view
        // until a fix arrives. Otherwise a marker would show at latitude 0, longitude 0.
        QVERIFY(me && map.annotations().contains(me));
        QVERIFY(me->location().isZero()); // no fix yet
        QVERIFY(!map.isUserLocationVisible());
        QVERIFY(!map.viewForAnnotation(me));

        const MapCoordinate wgs(39.9, 116.4);
        // A static call that feeds the location source shared by all maps, so it reaches this real
        // map as well as a fake one.
        FakeMapView::simulateUserLocation(wgs);
        // Fixes come in as WGS-84 and each map converts them to its own system, which is GCJ-02
        // here as none was set.
        QCOMPARE(me->location(), CoordinateConverter::wgs84ToGcj02(wgs));
        QCOMPARE(delegate.calls.last(), QStringLiteral("userLocation"));
        QVERIFY(qobject_cast<MapUserLocationView *>(map.viewForAnnotation(me)));
        QVERIFY(map.isUserLocationVisible());

        map.removeAnnotations(map.annotations()); // the user location stays
        QCOMPARE(map.annotations(), QList<MapAnnotation *>({me}));

        // a BD-09 map shows the same fix in its own system
        MapView bd;
        bd.setCoordinateSystem(MapCoordinateSystem::Bd09);
        bd.setShowsUserLocation(true);
        // This map was created after the fix and still shows it, so the feed must hand its last
        // fix to newcomers and not only announce new ones.
        QCOMPARE(bd.userLocation()->location(), CoordinateConverter::wgs84ToBd09(wgs));

        map.setShowsUserLocation(false);
        // The pointer is only compared here, not followed, so the check holds whether or not the
        // map has deleted the annotation.
        QVERIFY(!map.annotations().contains(me));
        QVERIFY(!map.isUserLocationVisible());
    }

    void tilesFromServerAndDiskCache()
    {
        TileServer server;
        // No port is given, so the system picks a free one and parallel runs don't collide. The
        // port becomes part of the URL below.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(server.serverPort());
        // Set before the map is created, because the map takes its template from this setting.
        // init() clears it again before the next test.
        AppSettings::instance().setOverride(QStringLiteral("map/tileUrl"), url);
        {
            MapView map;
            QCOMPARE(map.tileUrlTemplate(), url);
            map.resize(256, 256);
            map.setRegion(MapRegion(30, 120, 0.5, 0.5));
            map.grab();
            // Drawing starts the downloads, and the wait runs the event loop that both the server
            // and the loader need. Waiting for a request as well keeps the check from passing
            // before the first download has begun.
            QTRY_VERIFY_WITH_TIMEOUT(!server.paths.isEmpty() && map.tileLoader()->runningDownloads() == 0, 10000);
            // Tiles exist only at whole levels, so a fractional zoom such as 9.4 requests level 9.
            const int z = int(std::lround(map.zoomLevel()));
            QVERIFY(server.paths.first().startsWith(QStringLiteral("/tiles/%1/").arg(z)));
            QVERIFY(server.paths.first().endsWith(QStringLiteral(".png")));
            QTRY_COMPARE_WITH_TIMEOUT(pixelAt(map, QPointF(128, 128)), QColor(10, 200, 30), 10000);
            QVERIFY(map.tileLoader()->cacheFolder().startsWith(KZPath::appCacheDir()));
        }
        // a second map reads the same tiles from disk
        const int requests = server.paths.size();
        // With the server closed, a tile can only come from the disk. The unchanged request count
        // confirms it.
        server.close();
        MapView again;
        again.resize(256, 256);
        again.setRegion(MapRegion(30, 120, 0.5, 0.5));
        // No retry here, unlike above: a cached tile has to be in the very first picture, without
        // a pass through the event loop.
        QCOMPARE(pixelAt(again, QPointF(128, 128)), QColor(10, 200, 30));
        QCOMPARE(server.paths.size(), requests);

        // only http and https
        for (const QString &bad : {QStringLiteral("file:///etc/{z}/{x}/{y}"), QStringLiteral("ftp://127.0.0.1/{z}/{x}/{y}")}) {
            again.setTileUrlTemplate(bad);
            // A refused template is stored as empty, not left at the old value, so the tiles shown
            // before must vanish and the plain background return.
            QVERIFY(again.tileUrlTemplate().isEmpty());
            QCOMPARE(pixelAt(again, QPointF(128, 128)), again.backgroundColor());
        }
    }

    // ---------------------------------------------------------------- the fake
    void fakeMapRecords()
    {
        // While this object lives, MapView::create() hands out fakes, and last() gives the newest
        // of them. The map is a child of the screen, which owns it.
        std::unique_ptr<FakeMapView::Installation> fakes(FakeMapView::install());
        QWidget screen;
        MapView *made = MapView::create(&screen);
        FakeMapView *fake = fakes->last();
        QCOMPARE(made, fake);
        RecordingDelegate delegate;
        fake->setDelegate(&delegate);

        fake->setRegion(MapRegion(39.9, 116.4, 0.01, 0.01), true);
        fake->setCenterCoordinate(MapCoordinate(39.91, 116.41));
        auto *a = new MapAnnotation(MapCoordinate(39.91, 116.41), QStringLiteral("pin"));
        fake->addAnnotations({a});
        auto *line = new MapPolyline({MapCoordinate(39.9, 116.4), MapCoordinate(39.91, 116.41)});
        fake->addOverlay(line);
        // Only calls that move the camera are counted. Adding an annotation and an overlay is
        // recorded in lists of its own, checked below.
        QCOMPARE(fake->cameraCalls.size(), 2);
        QCOMPARE(fake->cameraCalls[0].kind, FakeMapView::CameraCall::Region);
        QVERIFY(fake->cameraCalls[0].animated);
        // Still the region of the first call, although the centre was set after it.
        QCOMPARE(fake->lastRequestedRegion(), MapRegion(39.9, 116.4, 0.01, 0.01));
        QCOMPARE(fake->cameraCalls[1].center, MapCoordinate(39.91, 116.41));
        QCOMPARE(fake->addedAnnotations.size(), 1);
        QCOMPARE(fake->addedOverlays.size(), 1);
        QCOMPARE(fake->annotationsOfType<MapAnnotation>().size(), 1);

        delegate.calls.clear();
        QVERIFY(fake->simulateTapAnnotation(a));
        QCOMPARE(delegate.calls, QStringList({"select:pin"}));
        // Simulated gestures reach the delegate like real ones but stay out of the recorded calls,
        // so a test can tell what the app asked for from what the user did. The region change
        // below follows the same rule.
        QVERIFY(fake->selectCalls.isEmpty()); // a user tap is not a call of the app
        fake->simulateTapEmptyMap();
        QCOMPARE(delegate.calls.last(), QStringLiteral("deselect:pin"));

        delegate.calls.clear();
        fake->simulateUserRegionChange(MapRegion(39.0, 116.0, 0.1, 0.1));
        QCOMPARE(delegate.calls, QStringList({"will:0", "did:0"}));
        QCOMPARE(fake->cameraCalls.size(), 2);

        // Ends the installation, after which create() must return real maps again. Left in place,
        // it would leak fakes into other code that creates a map.
        fakes.reset();
        MapView *real = MapView::create(&screen);
        QVERIFY(!qobject_cast<FakeMapView *>(real));
    }
};

// The .moc include has to stay at the end: the Q_OBJECT class is declared in a .cpp, so its
// generated code is compiled here, after the class.
VELMOR_TEST_MAIN(TestMapKit)
#include "tst_mapkit.moc"
