#pragma once

#include "ImageView.h"
#include "MapAnnotationView.h"

#include <QPointer>

class Label;
#include "MapView.h"

// The view of a PublicVehicleAnnotation: 40 x 40 centred on the pin, the icon of the vehicle's
// service type in an image view (which the pin turns to the heading) and a name label above it.
class PublicVehicleAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static constexpr int kSize = 40;
    static constexpr int kLabelLeft = 15;
    static constexpr int kLabelAbove = 28;
    static constexpr int kLabelWidth = 70;

    // 40 x 40 at (-20, -20); the icon centred at its own size, "bsk_common_map_car" until set.
    PublicVehicleAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, QWidget *parent = nullptr);
    // The given frame; the icon scaled to fit.
    explicit PublicVehicleAnnotationView(const QRect &frame, QWidget *parent = nullptr);

    // The icon of a service type: "bsk_common_map_car" for imageType 1, else the type's table
    // ("zayongche" for none or an unknown type).
    static QString imageNameForServiceType(const QString &serviceType, int imageType = 0);

    ImageView *imageView() const { return m_imageView; }
    Label *nameLabel() const { return m_nameLabel; }
    MapView *mapView() const { return m_mapView; }
    void setMapView(MapView *mapView) { m_mapView = mapView; }

    // A pin: its icon, its label (alias, else plate; hidden at (0, 0)), then the pin itself.
    void setAnnotation(MapAnnotation *annotation) override;
    // The image goes to the image view.
    void setImage(const QPixmap &image) override;

private:
    void makeImageView(ImageView::ContentMode mode);

    ImageView *m_imageView = nullptr;
    Label *m_nameLabel = nullptr;
    QPointer<MapView> m_mapView;
};
