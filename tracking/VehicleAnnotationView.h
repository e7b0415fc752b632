#pragma once

#include "ImageView.h"
#include "MapAnnotationView.h"

#include <QPointer>

class MapView;
struct Notification;

// The view of a VehicleAnnotation: a car picture in an image view that the marker turns to the
// vehicle's heading. Once it is given its annotation (a second time, as the map's view factory
// does), it follows the annotation's moves and re-centres its map on each one, except on a move
// to (0, 0).
class VehicleAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static constexpr int kSize = 64;

    // 64 x 64 at the origin; the picture is centred at its own size.
    VehicleAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, QWidget *parent = nullptr);
    // The given frame; the picture is scaled to fit with its aspect ratio kept.
    explicit VehicleAnnotationView(const QRect &frame, QWidget *parent = nullptr);
    ~VehicleAnnotationView() override;

    ImageView *imageView() const { return m_imageView; }
    // The picture goes to the image view; a null pixmap shows nothing.
    void setImage(const QPixmap &image) override;

    // The map this view re-centres: taken from every VehicleAnnotation the view is given.
    MapView *mapView() const { return m_mapView; }
    void setMapView(MapView *mapView) { m_mapView = mapView; }
    bool isObservingMovement() const { return m_observingMovement; }

    void setAnnotation(MapAnnotation *annotation) override;
    // Follows a move of the annotation: re-centres the map on it (animated, zoom kept) unless it
    // stands at (0, 0).
    void didMoveAnnotation(const Notification &notification);

private:
    void makeImageView(ImageView::ContentMode mode);

    ImageView *m_imageView = nullptr;
    QPointer<MapView> m_mapView;
    bool m_observingMovement = false;
};
