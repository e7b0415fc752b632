/*
 * Draws a vehicle pin as an icon with a name label above it. The constructor for a pin lays out
 * both; the one taking a frame makes just the icon, so m_nameLabel stays null there. setAnnotation
 * picks the icon from the service type and hands it to setImage, which puts it in the image view.
 * The pin's setPublicVehicle calls setAnnotation again when its vehicle changes while the map
 * shows this view.
 */
#include "PublicVehicleAnnotationView.h"

#include "FenwoldImage.h"
#include "FenwoldView.h"
#include "Label.h"
#include "PublicVehicleAnnotation.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {
const QString kPlainCar = u"bsk_common_map_car"_s;

} // namespace

PublicVehicleAnnotationView::PublicVehicleAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier,
                                                         QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent)
{
    // The name label stands 15 pt left of and 28 pt above the 40-pt pin; the view takes in both
    // (a child outside its view is not drawn), and the centre offset keeps the pin on the point.
    const QRect pin(kLabelLeft, kLabelAbove, kSize, kSize);
    setGeometry(0, 0, kLabelWidth, kLabelAbove + kSize);
    makeImageView(ImageView::ContentMode::Center);
    // Replaces the full-view frame that makeImageView has just given the picture.
    m_imageView->setGeometry(pin);
    // The pin's centre is at y = 28 + 20 = 48 and the view's at 68 / 2 = 34, so the offset is -14:
    // the view moves up and the icon's centre lands on the coordinate.
    setCenterOffset(QPointF(0, height() / 2.0 - QRectF(pin).center().y()));

    m_nameLabel = new Label(this);
    m_nameLabel->setGeometry(pin.x() - kLabelLeft, pin.y() - kLabelAbove, kLabelWidth, 20);
    m_nameLabel->setTextColor(Qt::white);
    QFont font = m_nameLabel->font();
    font.setPixelSize(12);
    m_nameLabel->setFont(font);
    m_nameLabel->setTextAlignment(Qt::AlignCenter);
    Fenwold::View::setBackgroundColor(m_nameLabel, QColor(0, 0, 0, 0x70));
    Fenwold::View::setCornerRadius(m_nameLabel, 4);
}

PublicVehicleAnnotationView::PublicVehicleAnnotationView(const QRect &frame, QWidget *parent)
    : MapAnnotationView(nullptr, QString(), parent)
{
    setGeometry(frame);
    makeImageView(ImageView::ContentMode::ScaleAspectFit);
}

void PublicVehicleAnnotationView::makeImageView(ImageView::ContentMode mode)
{
    m_imageView = new ImageView(this);
    m_imageView->setGeometry(rect());
    m_imageView->setContentMode(mode);
    m_imageView->setImage(Fenwold::Image::pixmapNamed(kPlainCar));
}

// An imageType of 1 wins over the table. Some types share a picture, such as 202 and 500 with
// "pinche".
QString PublicVehicleAnnotationView::imageNameForServiceType(const QString &serviceType, int imageType)
{
    if (imageType == 1)
        return kPlainCar;
    static const QHash<QString, QString> icons{
        {u"200"_s, u"chuzu"_s},      {u"201"_s, u"zuche"_s},     {u"202"_s, u"pinche"_s},
        {u"500"_s, u"pinche"_s},     {u"203"_s, u"huoyun"_s},    {u"204"_s, u"daijia"_s},
        {u"205"_s, u"zhuanche"_s},   {u"206"_s, u"wuliu"_s},     {u"501"_s, u"wuliu"_s},
        {u"207"_s, u"zayongche"_s},  {u"302"_s, u"jiuyuanche"_s}, {u"301"_s, u"jiuhuzhe"_s},
        {u"303"_s, u"ershou"_s},
    };
    return icons.value(serviceType, u"zayongche"_s);
}

void PublicVehicleAnnotationView::setAnnotation(MapAnnotation *annotation)
{
    if (auto *pin = qobject_cast<PublicVehicleAnnotation *>(annotation)) {
        const PublicVehicle &vehicle = pin->publicVehicle();
        setImage(Fenwold::Image::pixmapNamed(imageNameForServiceType(vehicle.serviceType, pin->imageType())));
        if (m_nameLabel) {
            m_nameLabel->setText(vehicle.idName.isEmpty() ? vehicle.licensePlateNo : vehicle.idName);
            const MapCoordinate at = pin->coordinate();
            // One non-zero coordinate is enough to show the label, so a place on the equator keeps
            // it.
            m_nameLabel->setVisible(at.latitude != 0 || at.longitude != 0);
        }
    }
    MapAnnotationView::setAnnotation(annotation);
}

// Until makeImageView has run there is no image view, and the base takes the image.
void PublicVehicleAnnotationView::setImage(const QPixmap &image)
{
    if (m_imageView)
        m_imageView->setImage(image);
    else
        MapAnnotationView::setImage(image);
}
