/*
 * Shows the car picture of a marker and moves the map along with it. Both constructors set the
 * geometry before makeImageView(), which sizes the picture to the view's rectangle.
 * setAnnotation() takes the map from the marker and starts or ends the observation of its moves,
 * and didMoveAnnotation() then centres that map.
 */
#include "VehicleAnnotationView.h"

#include "FenwoldImage.h"
#include "MapView.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "VehicleAnnotation.h"

VehicleAnnotationView::VehicleAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent)
{
    setGeometry(0, 0, kSize, kSize);
    makeImageView(ImageView::ContentMode::Center);
}

// This view starts without an annotation, so the first setAnnotation() call merely stores one and
// the next call begins the observation.
VehicleAnnotationView::VehicleAnnotationView(const QRect &frame, QWidget *parent)
    : MapAnnotationView(nullptr, QString(), parent)
{
    setGeometry(frame);
    makeImageView(ImageView::ContentMode::ScaleAspectFit);
}

VehicleAnnotationView::~VehicleAnnotationView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void VehicleAnnotationView::makeImageView(ImageView::ContentMode mode)
{
    m_imageView = new ImageView(this);
    m_imageView->setGeometry(rect());
    m_imageView->setContentMode(mode);
    m_imageView->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_map_car")));
}

void VehicleAnnotationView::setImage(const QPixmap &image)
{
    // Until makeImageView() has run there is no image view, and the base class takes the picture.
    if (m_imageView)
        m_imageView->setImage(image);
    else
        MapAnnotationView::setImage(image);
}

void VehicleAnnotationView::setAnnotation(MapAnnotation *annotation)
{
    auto *marker = qobject_cast<VehicleAnnotation *>(annotation);
    m_mapView = marker ? marker->mapView() : nullptr;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // annotation() still returns the annotation held before this call, because the base class gets
    // the new one last. Calling the base first would make the null branch below unreachable.
    if (annotation && this->annotation()) {
        // The flag keeps repeated calls from registering a further observer.
        if (!m_observingMovement) {
            center.addObserver(this, NotificationName::vehicle_annotation_moved,
                               [this](const Notification &n) { didMoveAnnotation(n); }, annotation);
            m_observingMovement = true;
        }
    } else if (!annotation && this->annotation()) {
        m_observingMovement = false;
        center.removeObserver(this);
    }
    MapAnnotationView::setAnnotation(annotation);
}

void VehicleAnnotationView::didMoveAnnotation(const Notification &)
{
    MapAnnotation *marker = annotation();
    if (!marker || !m_mapView)
        return;
    const MapCoordinate at = marker->coordinate();
    // One non-zero value is enough: (0, 100) centres the map, (0, 0) does not.
    if (at.latitude != 0 || at.longitude != 0)
        m_mapView->setCenterCoordinate(at, true);
}
