/*
 * Turns a merchant record into a map pin: the annotation keeps the record with its position and
 * texts, and the view draws the pin picture with the logo on top.
 */
#include "SpecialServicePOIAnnotation.h"

#include "FenwoldImage.h"
#include "KZImageView.h"

using namespace Qt::StringLiterals;

SpecialServicePOIAnnotation::SpecialServicePOIAnnotation(const SpecialServiceInfo &info, QObject *parent)
    : MapAnnotation(MapCoordinate(double(info.latitude.toFloat()), double(info.longitude.toFloat())),
                    info.merchantName, u"%1 %2"_s.arg(info.address, info.telephone), parent)
    , m_poiInfo(info)
{
}

SpecialSevicePOIAnnotaionView::SpecialSevicePOIAnnotaionView(MapAnnotation *annotation, const QString &reuseIdentifier)
    : MapAnnotationView(annotation, reuseIdentifier)
{
    resize(40, 52);
    showSelected(false);
    m_imageIv = new KZImageView(this);
    m_imageIv->setGeometry(QRectF(7.5, 9, 25, 25).toRect());
    m_imageIv->setCornerRadius(12.5);
    // Has to follow the creation of the logo view: a call made from the base constructor can't
    // reach this override, so the logo is loaded here.
    setAnnotation(annotation);
}

void SpecialSevicePOIAnnotaionView::showSelected(bool selected)
{
    setImage(QPixmap::fromImage(
        Fenwold::Image::imageNamed(selected ? u"bsk_map_location_select_poi"_s : u"bsk_map_location_poi"_s)));
    resize(40, 52);
}

void SpecialSevicePOIAnnotaionView::setAnnotation(MapAnnotation *annotation)
{
    MapAnnotationView::setAnnotation(annotation);
    auto *pin = qobject_cast<SpecialServicePOIAnnotation *>(annotation);
    // An annotation of another kind, or null, fails the cast and leaves the logo as it was.
    if (pin && m_imageIv)
        m_imageIv->setImageWithURL(pin->poiInfo().logoUrl,
                                   Fenwold::Image::pixmapNamed(u"Icon-Small"_s));
}
