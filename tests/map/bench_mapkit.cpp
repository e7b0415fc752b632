#include "MapOverlay.h"
#include "MapOverlayRenderer.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

// Draw time of a 100,000-point polyline with a colour per segment (speed colours of a long trip):
// the first frame at a new zoom level after a frame at the level before (it simplifies the line
// for the new level) and the median of the frames after it while the map pans (VELMOR_BENCH_RUNS
// frames, 5 unless given).
class BenchMapKit : public QObject, public MapViewDelegate
{
    Q_OBJECT

    QList<QColor> m_colours;

public:
    MapOverlayRenderer *mapViewRendererForOverlay(MapView *, MapOverlay *overlay) override
    {
        auto *r = new MapPolylineRenderer(qobject_cast<MapPolyline *>(overlay));
        r->setLineWidth(6);
        r->setSegmentColors(m_colours);
        return r;
    }

private slots:
    void drawLongColouredPolyline_data()
    {
        QTest::addColumn<double>("zoomIn");
        QTest::newRow("whole track") << 0.0;
        QTest::newRow("zoomed in x8") << 3.0;
    }

    void drawLongColouredPolyline()
    {
        QFETCH(double, zoomIn);
        const int n = 100000;
        QList<MapCoordinate> points;
        points.reserve(n);
        for (int i = 0; i < n; ++i)
            points.append(MapCoordinate(30.0 + 0.1 * std::sin(i / 300.0), 120.0 + 0.3 * i / n));
        const QColor speed[4] = {Qt::red, QColor(0xffff8000), QColor(0xffffc000), QColor(0xff20a000)};
        m_colours.clear();
        for (int i = 0; i + 1 < n; ++i)
            m_colours.append(speed[(i / 7) % 4]);

        MapView map;
        map.resize(320, 480);
        map.setDelegate(this);
        auto *line = new MapPolyline(points);
        map.addOverlay(line);
        map.setVisibleMapRect(line->boundingMapRect());
        const double zoom = map.zoomLevel() + zoomIn;
        const int frames = std::max(1, qEnvironmentVariableIntValue("VELMOR_BENCH_RUNS") ?: 5);
        QImage target(map.size(), QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer timer;
        auto timedFrame = [&] {
            timer.restart();
            map.render(&target);
            return timer.nsecsElapsed() / 1e6;
        };
        auto median = [](std::vector<double> times) {
            std::sort(times.begin(), times.end());
            const size_t n = times.size();
            return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        };

        // the map has been on screen at a level before (as before a pinch): its first frame, with
        // the process's one-time painting set-up, is not measured
        map.setZoomLevel(zoom - 1);
        map.render(&target);
        // first frames at new levels, a pinch's steps apart
        std::vector<double> firsts;
        for (int i = frames; i >= 0; --i) {
            map.setZoomLevel(zoom - 0.05 * i);
            firsts.push_back(timedFrame());
        }
        firsts.erase(firsts.begin());

        const MapCoordinate centre = map.centerCoordinate();
        std::vector<double> panned;
        for (int i = 0; i < frames; ++i) {
            // a pan of a few pixels between frames, as a finger moves the map
            map.setCenterCoordinate(MapCoordinate(centre.latitude, centre.longitude + (i + 1) * 1e-5));
            panned.push_back(timedFrame());
        }
        qInfo("%s: first frame at a new zoom level %.1f ms (target: <= %d ms), panned frames %.1f ms "
              "(medians of %d)",
              QTest::currentDataTag(), median(firsts), zoomIn > 0 ? 8 : 33, median(panned), frames);
    }
};

VELMOR_TEST_MAIN(BenchMapKit)
#include "bench_mapkit.moc"
