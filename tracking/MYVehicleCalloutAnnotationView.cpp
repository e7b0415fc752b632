/*
 * Builds the callout card from top to bottom and keeps its two switches in step with a vehicle
 * record. The constructor derives the lower positions from the bottom edge of the row above and
 * sets the height last, so a change to the first row shifts what follows. State then comes in by
 * two routes: setAnnotation() reads both flags when the card gets its vehicle, and
 * publicStateChanged() reads the share flag again later. The observer behind the second route
 * lives from constructor to destructor.
 */
#include "MYVehicleCalloutAnnotationView.h"

#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Switch.h"
#include "VehicleAnnotation.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kRowHeight = 31;
constexpr int kCornerRadius = 5;

// Aligns the switch to the right: on a card 200 wide, x is 200 - 61 = 139 and the 51 pixels end 10
// short of the edge. The card must have its width before this is called.
Switch *makeSwitch(QWidget *card, int y)
{
    auto *toggle = new Switch(card);
    toggle->setGeometry(card->width() - 61, y, 51, kRowHeight);
    toggle->setOnTintColor(Fenwold::Color::colorWithHexString(QStringLiteral("#005bac")));
    return toggle;
}
} // namespace

MYVehicleCalloutAnnotationView::MYVehicleCalloutAnnotationView(MapAnnotation *annotation,
                                                               const QString &reuseIdentifier, QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent)
{
    resize(kWidth, 0);
    // Touches on the card stay on the card: they neither select nor pan the map.
    setAttribute(Qt::WA_NoMousePropagation);
    m_hideDrivePathLabel = Fenwold::Label::labelDefaultWithFrame(QRect(10, 4, 100, kRowHeight));
    m_hideDrivePathLabel->setParent(this);
    m_hideDrivePathLabel->setText(QStringLiteral("隐藏行踪"));
    m_hideDrivePathSwitch = makeSwitch(this, 4);

    auto *separator = new QWidget(this);
    separator->setObjectName(QStringLiteral("separator"));
    // QRect::bottom() is y + height - 1, hence the + 1. The first row covers 4 to 34, the line
    // sits at 39, the second row at 44, and the card ends at 44 + 31 + 4 = 79.
    separator->setGeometry(4, m_hideDrivePathSwitch->geometry().bottom() + 1 + 4, width() - 8, 1);
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, QColor(Fenwold::Color::lightGray()));
    separator->setPalette(palette);

    const int shareY = separator->geometry().bottom() + 1 + 4;
    m_shareLabel = Fenwold::Label::labelDefaultWithFrame(QRect(10, shareY, 100, kRowHeight));
    m_shareLabel->setParent(this);
    m_shareLabel->setText(QStringLiteral("车辆分享"));
    m_shareSwitch = makeSwitch(this, shareY);
    resize(kWidth, m_shareSwitch->geometry().bottom() + 1 + 4);

    NotificationCenter::defaultCenter().addObserver(this, NotificationName::NOTIFATION_PUBLIC_STATE_CHANGED,
                                                    [this](const Notification &n) { publicStateChanged(n); });
}

MYVehicleCalloutAnnotationView::~MYVehicleCalloutAnnotationView()
{
    // The observer's lambda holds this, so it must not outlive the card.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MYVehicleCalloutAnnotationView::setAnnotation(MapAnnotation *annotation)
{
    MapAnnotationView::setAnnotation(annotation);
    auto *callout = qobject_cast<MYVehicleCalloutAnnotation *>(annotation);
    // Without a vehicle the switches keep the state they had.
    if (!callout || !callout->vehicle())
        return;
    m_hideDrivePathSwitch->setOn(callout->vehicle()->invisibleStatus == 1, false);
    m_shareSwitch->setOn(callout->vehicle()->ispublic == 1, false);
}

void MYVehicleCalloutAnnotationView::publicStateChanged(const Notification &notification)
{
    auto *callout = qobject_cast<MYVehicleCalloutAnnotation *>(annotation());
    // Null when the post carries no vehicle. The ids are compared, not the pointers, because the
    // posted record may be another object for the same vehicle.
    const VehiclePtr changed = notification.object.value<VehiclePtr>();
    if (!callout || !callout->vehicle() || !changed || changed->objId != callout->vehicle()->objId)
        return;
    m_shareSwitch->setOn(callout->vehicle()->ispublic == 1, false);
}

void MYVehicleCalloutAnnotationView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    p.fillPath(card, Qt::white);
}
