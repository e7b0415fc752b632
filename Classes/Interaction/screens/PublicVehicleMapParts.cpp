/*
 * Supplies the annotation views, callout handling, information panel and navigation call for maps
 * of public vehicles. It keeps no state of its own: a pin remembers its open callout, and closing
 * reads it back from there. Adding a callout annotation to the map only announces it; its view is
 * made when the map's delegate asks viewForAnnotation.
 */
#include "PublicVehicleMapParts.h"

#include "Button.h"
#include "CoordinateConverter.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KVDLocationNavigation.h"
#include "Label.h"
#include "MapView.h"
#include "PublicVehicleAnnotation.h"
#include "PublicVehicleAnnotationView.h"
#include "PublicVehicleCalloutAnnotationView.h"

namespace PublicVehicleMapParts {

// Each kind has its own reuse identifier, so a dequeued view is of the class the cast expects; a
// null result leads to a new view.
MapAnnotationView *viewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    if (qobject_cast<PublicVehicleAnnotation *>(annotation)) {
        const QString identifier = QStringLiteral("vehicleAnnotation");
        auto *view = qobject_cast<PublicVehicleAnnotationView *>(mapView->dequeueReusableAnnotationView(identifier));
        if (!view) {
            view = new PublicVehicleAnnotationView(annotation, identifier);
            view->setMapView(mapView);
        }
        // Needed for new views as well as reused ones, since this call is what loads the
        // annotation's data into the view.
        view->setAnnotation(annotation);
        return view;
    }
    if (qobject_cast<PublicVehicleCalloutAnnotation *>(annotation)) {
        const QString identifier = QStringLiteral("vehicleCallAnnotation");
        auto *view = qobject_cast<PublicVehicleCalloutAnnotationView *>(mapView->dequeueReusableAnnotationView(identifier));
        if (!view)
            view = new PublicVehicleCalloutAnnotationView(annotation, identifier);
        view->setAnnotation(annotation);
        // The callout is 80 high, so with its centre 90 above the coordinate it spans 130 to 50
        // above it and leaves the pin visible.
        view->setCenterOffset(QPointF(0, -90));
        return view;
    }
    return nullptr;
}

// The pin has room for one callout pointer, so an earlier callout has to be closed first or it can
// no longer be found through the pin. `owner` becomes the parent of the new annotation.
void openCallout(MapView *mapView, PublicVehicleAnnotation *pin, QObject *owner)
{
    auto *callout = new PublicVehicleCalloutAnnotation(owner);
    callout->setCoordinate(pin->coordinate());
    callout->setTitle(pin->title());
    callout->setSubtitle(pin->subtitle());
    callout->setPublicVehicle(pin->publicVehicle());
    pin->setCalloutAnnotation(callout);
    mapView->addAnnotation(callout);
}

// Accepts a null pin and a pin without a callout. The pointer is cleared before the deferred
// deletion, so a second call finds nothing to do.
void closeCallout(MapView *mapView, PublicVehicleAnnotation *pin)
{
    PublicVehicleCalloutAnnotation *callout = pin ? pin->calloutAnnotation() : nullptr;
    if (!callout)
        return;
    mapView->removeAnnotation(callout);
    pin->setCalloutAnnotation(nullptr);
    callout->deleteLater();
}

InfoPanel buildInfoPanel(QWidget *panel, const QColor &textColor)
{
    InfoPanel parts;
    Fenwold::View::setBackgroundPattern(panel, Fenwold::Image::pixmapNamed(QStringLiteral("bsk_location_navi2")));
    // The shadow lies outside the panel and therefore becomes its sibling; a panel without a
    // parent gets none. Its frame is read from the panel once, so the panel must already be in
    // place.
    if (QWidget *above = panel->parentWidget()) {
        auto *shadow = new ImageView(above);
        shadow->setImage(Fenwold::Image::stretchable(
            Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_shadow_top")), 0, 15));
        shadow->setGeometry(panel->x(), panel->y() - 6, panel->width(), 6);
    }
    // The size argument is relative to 14: 3 gives the 17 of the plate and -1 the 13 of the
    // service text.
    parts.lpnoLabel = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(QRect(60, 8, 200, 24), 3, textColor);
    parts.lpnoLabel->setParent(panel);
    parts.lpnoLabel->setTextAlignment(Qt::AlignCenter);
    parts.serviceTypeDesc = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(QRect(60, 34, 200, 36), -1, textColor);
    parts.serviceTypeDesc->setParent(panel);
    parts.serviceTypeDesc->setTextAlignment(Qt::AlignCenter);
    parts.serviceTypeDesc->setNumberOfLines(0);
    auto *button = new Button(panel);
    button->setGeometry(0, 0, 60, 74);
    button->setTitle(QStringLiteral("导  航"));
    button->setTitleColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005bac")));
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    button->setTitleFont(font);
    button->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_navigation")));
    Fenwold::Button::setImageDirectionWithSpan(button, 0, 2);
    // The button is returned unconnected; the caller sets its tag and click handler.
    parts.navigationButton = button;
    return parts;
}

// Both points must be converted: the two systems differ by up to several hundred metres within
// China, so converting just one would shift the route's start against its end.
void navigate(const GeoCoordinate &fromGcj, const GeoCoordinate &toGcj, const QString &toName)
{
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(
        CoordinateConverter::gcj02ToWgs84(fromGcj), QStringLiteral("我的位置"), CoordinateConverter::gcj02ToWgs84(toGcj),
        toName);
}

} // namespace PublicVehicleMapParts
