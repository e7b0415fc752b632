/*
 * Draws the callout of a vehicle and switches between its faces as the owner's profile becomes
 * known. setAnnotation takes over the vehicle's data and asks for the profile; the answer, at once
 * or later through a signal, ends in showvCard. That method picks the face from the vCard's state:
 * null means not known yet, empty means known to have no content. Each face has its own layout,
 * and the flag set with the layout tells paintEvent which background to draw.
 */
#include "PublicVehicleCalloutAnnotationView.h"

#include "ActivityIndicatorView.h"
#include "AppDelegate.h"
#include "Button.h"
#include "CarFriendRows.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "InteractionController.h"
#include "KZImageView.h"
#include "Label.h"
#include "PublicVehicleAnnotation.h"
#include "ServerPictures.h"
#include "SessionReplies.h"
#include "XmppJid.h"
#include "XmppvCardTempModule.h"

#include <QPainter>
#include <QPainterPath>

namespace {

Label *label(QWidget *parent, const QFont &font, const QColor &color)
{
    auto *l = new Label(parent);
    l->setFont(font);
    l->setTextColor(color);
    l->setBackgroundColor(Qt::transparent);
    return l;
}

} // namespace

PublicVehicleCalloutAnnotationView::PublicVehicleCalloutAnnotationView(MapAnnotation *annotation,
                                                                       const QString &reuseIdentifier, QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent)
{
    // The size comes first, because the button's frame further down is taken from rect().
    resize(kWidth, kHeight);
    const QColor brown = Fenwold::Color::colorWithHexString(QStringLiteral("#7B6D5E"));
    m_headview = new KZImageView(this);
    m_headview->setGeometry(10, 17, 46, 46);
    m_headview->setCornerRadius(23);
    m_headview->setImage(Fenwold::Image::pixmapNamed(QStringLiteral("male_default_head_img")));
    // QRect::right() is the last pixel inside, so 1 is added to get the edge: 10 + 46 = 56.
    const int right = m_headview->geometry().right() + 1;

    m_tipLb = label(this, Fenwold::Label::defaultFont(2, true), brown);
    m_tipLb->setGeometry(right + 10, 10, 110, 50);
    m_tipLb->setNumberOfLines(0);
    m_tipLb->setText(QStringLiteral("该车主未开启车友互动功能"));
    m_tipLb->hide();
    m_nameLb = label(this, Fenwold::Label::defaultFont(2, true), brown);
    m_signatureLb = label(this, Fenwold::Label::defaultFont(-2, true), Fenwold::Color::gray());
    m_signatureLb->setNumberOfLines(0);
    m_vehcileLpno = label(this, Fenwold::Label::defaultFont(0, false), Fenwold::Color::gray());
    m_vehcileLpno->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_icon = new KZImageView(this);
    m_arrow = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_nearby-arrow")), this);
    m_arrow->hide();
    m_indicatorView = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, this);
    m_backBtn = new Button(this);
    m_backBtn->setGeometry(rect());
    m_backBtn->hide();
    connect(m_backBtn, &Button::clicked, this, [this] { showChatView(); });
    // Name, signature, plate, logo and spinner have no frames until this call lays them out.
    resetUIWithInteraction();

    // Connected once per view, not per vehicle, because views are reused; vCardArrived sorts out
    // whose card came in. Without a module there are no later updates.
    if (XmppvCardTempModule *module = InteractionController::sharedInteractionController().xmppvCardTempModule())
        connect(module, &XmppvCardTempModule::vCardArrived, this, &PublicVehicleCalloutAnnotationView::vCardArrived);
}

gloox::JID PublicVehicleCalloutAnnotationView::ownerJid() const
{
    return XmppJid::jidWithUnescapedUser(m_userName, InteractionController::resource());
}

// Also called on a reused view, so it overwrites plate, name, profile and logo of the previous
// vehicle. An annotation of another class leaves the contents as they were.
void PublicVehicleCalloutAnnotationView::setAnnotation(MapAnnotation *annotation)
{
    MapAnnotationView::setAnnotation(annotation);
    auto *callout = qobject_cast<PublicVehicleCalloutAnnotation *>(annotation);
    if (!callout)
        return;
    const PublicVehicle &vehicle = callout->publicVehicle();
    m_vehcileLpno->setText(vehicle.licensePlateNo);
    // Has to be set before showUserinfo, which builds the owner's JID from it.
    m_userName = vehicle.userName;
    showUserinfo();
    m_icon->setImageWithURL(vehicleIconBase() + vehicle.logoPath,
                            Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_default_car_50")));
}

void PublicVehicleCalloutAnnotationView::showUserinfo()
{
    if (m_userName.trimmed().isEmpty()) {
        // A vehicle without an owner's chat name has no profile to fetch: the owner has no car-friend face.
        m_vCard = XMPPvCardTemp::vCardTemp();
        showvCard();
        return;
    }
    XmppvCardTempModule *module = InteractionController::sharedInteractionController().xmppvCardTempModule();
    // A card not at hand comes back null and shows the spinner until vCardArrived delivers it. A
    // missing module gives a null card as well.
    m_vCard = module ? module->vCardTempForJID(ownerJid(), true) : XMPPvCardTemp();
    showvCard();
}

// The signal may concern any user, so the user part of the JID is compared with the current
// owner's. Once the view has been reused for another vehicle, a late card of the previous owner is
// dropped here.
void PublicVehicleCalloutAnnotationView::vCardArrived(const gloox::JID &jid, const XMPPvCardTemp &vCard)
{
    if (m_userName.isEmpty() || jid.username() != ownerJid().username())
        return;
    m_vCard = vCard;
    showvCard();
}

void PublicVehicleCalloutAnnotationView::showvCard()
{
    // These four belong to the face with content and are shown or hidden together.
    QList<QWidget *> profile{m_backBtn, m_arrow, m_nameLb, m_signatureLb};
    if (m_vCard.isNull()) {
        m_indicatorView->startAnimating();
        m_tipLb->hide();
        for (QWidget *w : profile)
            w->hide();
        resetUIWithInteraction();
        return;
    }
    m_indicatorView->stopAnimating();
    if (m_vCard.isEmpty()) {
        m_tipLb->show();
        for (QWidget *w : profile)
            w->hide();
        resetUIWithoutInteraction();
        return;
    }
    InteractionController &chat = InteractionController::sharedInteractionController();
    const gloox::JID jid = ownerJid();
    m_nameLb->setText(chat.userDispalyName(jid, chat.userForJID(jid), m_vCard));
    m_signatureLb->setText(m_vCard.signature());
    m_tipLb->hide();
    for (QWidget *w : profile)
        w->show();
    // The transparent button covers the whole callout and has to lie above the labels to receive
    // the tap.
    m_backBtn->raise();
    resetUIWithInteraction();
}

// The frames build on each other: the avatar ends at 56, the name covers 66 to 176, the plate 176
// to 256, and the logo 231 to 256, flush with the plate's right edge. The resize matters on a
// reused view that was last shown narrow.
void PublicVehicleCalloutAnnotationView::resetUIWithInteraction()
{
    m_withInteraction = true;
    resize(kWidth, kHeight);
    const int right = m_headview->geometry().right() + 1;
    m_nameLb->setGeometry(right + 10, 10, 110, 30);
    m_signatureLb->setGeometry(right + 15, 35, 110, 40);
    m_vehcileLpno->setGeometry(m_nameLb->geometry().right() + 1, 15, 80, 20);
    m_icon->setGeometry(m_vehcileLpno->geometry().right() + 1 - 25, 35, 25, 25);
    m_arrow->setGeometry(264, 30, 24, 24);
    m_indicatorView->setGeometry(60, 17, 46, 46);
    m_backBtn->setGeometry(rect());
    update();
}

// The width follows from the contents: plate from 66 to 146, logo from 166 to 191, plus a margin
// of 20 gives 211 instead of 294. The resize must therefore come after the logo's frame and before
// the button takes over rect().
void PublicVehicleCalloutAnnotationView::resetUIWithoutInteraction()
{
    m_withInteraction = false;
    const int right = m_headview->geometry().right() + 1;
    m_vehcileLpno->setGeometry(right + 10, (kHeight - 20) / 2, 80, 20);
    m_icon->setGeometry(m_vehcileLpno->geometry().right() + 1 + 20, (kHeight - 25) / 2, 25, 25);
    resize(m_icon->geometry().right() + 1 + 20, kHeight);
    m_backBtn->setGeometry(rect());
    update();
}

// Reached only through the covering button, which is hidden unless the vCard has content.
void PublicVehicleCalloutAnnotationView::showChatView()
{
    CarFriendRows::openRosterDetail(ownerJid(), m_vCard);
}

void PublicVehicleCalloutAnnotationView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_withInteraction) {
        p.fillRect(rect(), QBrush(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_chat_nearby_bg-info"))));
        return;
    }
    QPainterPath card;
    // A pen 1 wide is centred on its path; moving the path in by half a pixel keeps the whole
    // border inside the widget. At a width of 211 the path runs from 0.5 to 210.5.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(card, Qt::white);
    p.setPen(QPen(Fenwold::Color::lightGray(), 1));
    p.drawPath(card);
}
