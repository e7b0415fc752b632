/*
 * Builds and paints a small white card describing one public vehicle, with an icon at the left and
 * two text rows beside it. The constructor places the children with fixed frames and bare
 * captions. setAnnotation then overwrites the icon and both texts from the annotation, so the same
 * view can be handed another vehicle.
 */
#include "ShakeVehicleCalloutAnnotationView.h"

#include "AppDelegate.h"
#include "FenwoldImage.h"
#include "KZImageView.h"
#include "Label.h"
#include "PublicVehicleAnnotation.h"
#include "ServerPictures.h"
#include "SessionReplies.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kCornerRadius = 5;

QPixmap placeholder()
{
    return Fenwold::Image::pixmapNamed(u"bsk_common_location_car"_s);
}

Label *blackLabel(QWidget *card, const QRect &frame, const QString &text)
{
    auto *label = new Label(card);
    label->setGeometry(frame);
    label->setTextColor(Qt::black);
    label->setText(text);
    return label;
}
} // namespace

// The annotation given here reaches only the base class: a virtual call made during base
// construction cannot run this class's setAnnotation. The captions stay bare until setAnnotation
// is called on the finished object.
ShakeVehicleCalloutAnnotationView::ShakeVehicleCalloutAnnotationView(MapAnnotation *annotation,
                                                                     const QString &reuseIdentifier, QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent)
{
    resize(kWidth, kHeight);
    // Touches on the card stay on the card: they neither select nor pan the map.
    setAttribute(Qt::WA_NoMousePropagation);
    m_iconImg = new KZImageView(this);
    m_iconImg->setGeometry(5, 10, 40, 40);
    m_iconImg->setImage(placeholder());
    m_lpno = blackLabel(this, QRect(50, 0, 160, 30), u"车牌号:"_s);
    m_detail = blackLabel(this, QRect(50, 30, 160, 30), u"车辆别名: "_s);
}

void ShakeVehicleCalloutAnnotationView::setAnnotation(MapAnnotation *annotation)
{
    MapAnnotationView::setAnnotation(annotation);
    auto *callout = qobject_cast<PublicVehicleCalloutAnnotation *>(annotation);
    if (!callout)
        return;
    const PublicVehicle &vehicle = callout->publicVehicle();
    const QString base = vehicleIconBase();
    // The two-argument arg fills both places in one pass, so a percent sign in the base is not
    // taken for a marker. Base "icons" and logoPath "7.png" give "icons/7.png".
    m_iconImg->setImageWithURL(u"%1/%2"_s.arg(base, vehicle.logoPath), placeholder());
    m_lpno->setText(u"车牌号: %1"_s.arg(vehicle.licensePlateNo));
    m_detail->setText(u"车辆别名: %1"_s.arg(vehicle.idName));
}

void ShakeVehicleCalloutAnnotationView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    p.fillPath(card, Qt::white);
}
