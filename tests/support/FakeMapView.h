#pragma once

#include "MapView.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// A map for tests: a real MapView (320 x 480 unless resized) that records what the app asked of
// it and can act as the user would. Install() makes MapView::create() return fakes while the
// returned guard lives.
class FakeMapView : public MapView
{
    Q_OBJECT
public:
    struct CameraCall
    {
        enum Kind { Region, Center, VisibleMapRect, ZoomLevel };
        Kind kind = Region;
        MapRegion region;     // Region
        MapCoordinate center; // Center
        MapRect rect;         // VisibleMapRect
        QMarginsF padding;    // VisibleMapRect
        double zoom = 0;      // ZoomLevel
        bool animated = false;
    };

    explicit FakeMapView(QWidget *parent = nullptr);
    ~FakeMapView() override;

    // ---- records
    QList<CameraCall> cameraCalls;
    QList<QPointer<MapAnnotation>> addedAnnotations;
    QStringList addedTitles; // the title of each added annotation, kept after it is gone
    QList<QPointer<MapAnnotation>> removedAnnotations;
    QList<QPointer<MapOverlay>> addedOverlays;
    QList<QPointer<MapOverlay>> removedOverlays;
    QList<QPointer<MapAnnotation>> selectCalls;
    QList<QPointer<MapAnnotation>> deselectCalls;
    QList<bool> showsUserLocationCalls;

    // The last region asked for with setRegion, or an invalid region.
    MapRegion lastRequestedRegion() const;
    // Annotations on the map of a given type.
    template <typename T>
    QList<T *> annotationsOfType() const
    {
        QList<T *> out;
        for (MapAnnotation *a : annotations())
            if (auto *t = qobject_cast<T *>(a))
                out.append(t);
        return out;
    }
    void clearRecords();

    // ---- acting as the user
    // Drags the map to `region` (region will/did-change, not animated).
    void simulateUserRegionChange(const MapRegion &region);
    // Taps the annotation's view (made if needed); false when it has none.
    bool simulateTapAnnotation(MapAnnotation *annotation);
    // Taps the map away from every annotation.
    void simulateTapEmptyMap();
    // A WGS-84 fix from the phone, fed to every map.
    static void simulateUserLocation(MapCoordinate wgs84);

    // ---- factory
    class Installation
    {
    public:
        Installation();
        ~Installation();
        Installation(const Installation &) = delete;
        Installation &operator=(const Installation &) = delete;
        // Fakes made while installed, oldest first (destroyed ones are null).
        QList<QPointer<FakeMapView>> made;
        FakeMapView *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    };
    static Installation *install() { return new Installation; }

    // MapView
    void setRegion(const MapRegion &region, bool animated = false) override;
    void setCenterCoordinate(MapCoordinate center, bool animated = false) override;
    void setVisibleMapRect(const MapRect &rect, const QMarginsF &edgePadding, bool animated = false) override;
    using MapView::setVisibleMapRect;
    void setZoomLevel(double zoom, bool animated = false) override;
    void addAnnotation(MapAnnotation *annotation) override;
    void removeAnnotation(MapAnnotation *annotation) override;
    void selectAnnotation(MapAnnotation *annotation, bool animated = false) override;
    void deselectAnnotation(MapAnnotation *annotation, bool animated = false) override;
    void addOverlay(MapOverlay *overlay) override;
    void removeOverlay(MapOverlay *overlay) override;
    void setShowsUserLocation(bool shows) override;

private:
    CameraCall &record(CameraCall::Kind kind, bool animated);
};
