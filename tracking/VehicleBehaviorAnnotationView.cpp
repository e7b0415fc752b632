/*
 * Shows a driving event on the map as an icon with its time above it. The constructor creates the
 * label and the icon view first and then calls setAnnotation() to fill them, and later calls
 * refill the same widgets. Selection changes nothing but the label's visibility, so the text is
 * ready before the marker is selected.
 */
#include "VehicleBehaviorAnnotationView.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "Label.h"
#include "TrackMapObjects.h"

using namespace Qt::StringLiterals;

VehicleBehaviorAnnotationView::VehicleBehaviorAnnotationView(MapAnnotation *annotation,
                                                             const QString &reuseIdentifier, QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent)
{
    resize(kWidth, kHeight);
    auto *container = new QWidget(this);
    container->setGeometry(0, 0, kWidth, kHeight);

    m_timevalue = new Label(container);
    m_timevalue->setGeometry(0, 0, kWidth, 13);
    // The font argument is an offset from the base size, so the subtraction gives size 10 whatever
    // the base is.
    m_timevalue->setFont(Fenwold::Label::defaultFont(10 - Fenwold::Label::baseFontSize, false));
    m_timevalue->setTextColor(Qt::white);
    m_timevalue->setBackgroundColor(Fenwold::Color::gray());
    m_timevalue->setVisible(isSelected());

    m_imgValue = new ImageView(container);
    m_imgValue->setGeometry(15, 15, 20, 20);

    // The base constructor already received the annotation, but the label and icon can be filled
    // only now that they exist.
    setAnnotation(annotation);
}

QString VehicleBehaviorAnnotationView::iconNameForType(const QString &behaviorType)
{
    // toInt() gives 0 for text that is not a number, which ends in the default case; " 3 " is
    // trimmed and counts as 3.
    switch (behaviorType.trimmed().toInt()) {
    case 1:
        return u"bsk_mycar_map_icon_speed_up"_s;
    case 2:
        return u"bsk_mycar_map_icon_decelerate"_s;
    case 3:
        return u"bsk_mycar_map_icon_turn_around"_s;
    case 4:
        return u"bsk_mycar_map_icon_brake"_s;
    default:
        return {};
    }
}

QString VehicleBehaviorAnnotationView::timeText(const QString &startTime)
{
    // Index 10 is the space before the time, so "yyyy-MM-dd 08:30:15" gives " 08:30:15" with the
    // space kept. A text of 10 characters or fewer gives an empty result.
    return startTime.mid(10, 9);
}

void VehicleBehaviorAnnotationView::setAnnotation(MapAnnotation *annotation)
{
    MapAnnotationView::setAnnotation(annotation);
    auto *event = qobject_cast<VehicleBehaviorAnnotation *>(annotation);
    if (!event || !m_timevalue)
        return;
    const VehicleBehavior &info = event->vehicleBehaviorInfo();
    m_timevalue->setText(timeText(info.startTime));
    const QString icon = iconNameForType(info.behaviorType);
    // The null pixmap clears the icon of an earlier event when the view is refilled with an
    // unknown type.
    m_imgValue->setImage(icon.isEmpty() ? QPixmap() : QPixmap::fromImage(Fenwold::Image::kzImageNamed(icon)));
}

void VehicleBehaviorAnnotationView::setSelected(bool selected, bool animated)
{
    MapAnnotationView::setSelected(selected, animated);
    if (m_timevalue)
        m_timevalue->setVisible(selected);
}
