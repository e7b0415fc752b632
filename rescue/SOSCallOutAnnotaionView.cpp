/*
 * Builds a card of three stacked labels on a background picture and lays it out again each time an
 * annotation is set. The constructor creates and styles the labels but writes no texts, so a new
 * card stays blank until setAnnotation runs. Heights flow downwards: the address is measured
 * first, then the phone line and the card are placed from it. Tapped phone links come back through
 * the label's delegate call and are dialled there.
 */
#include "SOSCallOutAnnotaionView.h"

#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "Label.h"
#include "PhoneLink.h"
#include "SOSAnnotation.h"
#include "SOSTableViewCell.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kLabelX = 10;
constexpr int kLineHeight = 30;
constexpr int kBottomMargin = 20;

Label *whiteLabel(QWidget *parent, int size, bool bold)
{
    auto *label = new Label(parent);
    label->setFont(Fenwold::Label::pixelFont(size, bold));
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    return label;
}
} // namespace

SOSCallOutAnnotaionView::SOSCallOutAnnotaionView(MapAnnotation *annotation, const QString &reuseIdentifier,
                                                 QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent)
{
    resize(kWidth, kInitialHeight);
    // Touches on the card stay on the card: they neither select nor pan the map.
    setAttribute(Qt::WA_NoMousePropagation);
    m_bgView = new ImageView(this);
    m_bgView->setImage(Fenwold::Image::stretchable(
        Fenwold::Image::pixmapNamed(u"bsk_sos_help_map_popup_bg"_s), 10, 26));
    m_bgView->setGeometry(0, 0, kWidth, kInitialHeight);
    m_bgView->setUserInteractionEnabled(true);
    m_deptName = whiteLabel(m_bgView, 16, true);
    m_address = whiteLabel(m_bgView, 12, false);
    m_phone = new RichTextLabel(m_bgView);
    m_phone->setFont(Fenwold::Label::pixelFont(13));
    m_phone->setTextColor(Qt::white);
    m_phone->setCharacterWrap(true);
    m_phone->setDetectsPhoneNumbers(true);
    m_phone->setLinkColor(RichTextLabel::colorFromText(u"#1BA7FF"_s));
    m_phone->setLinkUnderlined(true);
    m_phone->setDelegate(this);
}

void SOSCallOutAnnotaionView::adjustLabelHeight(Label *label, int width)
{
    label->setAdjustsFontSizeToFitWidth(false);
    SOSTableViewCell::adjustLabelHeight(label, width);
}

void SOSCallOutAnnotaionView::setAnnotation(MapAnnotation *annotation)
{
    // Another kind of annotation, or null, skips the fill and goes straight to the base class,
    // leaving the old texts and size.
    auto *callout = qobject_cast<SOSCallOutAnnotation *>(annotation);
    if (callout) {
        m_deptName->setText(callout->deptName());
        m_deptName->setGeometry(kLabelX, 0, kWidth, kLineHeight);

        m_address->setText((m_isFrom4sView ? u"联系人: %1"_s : u"地址: %1"_s).arg(callout->address()));
        // The flag serves one fill only, so a recycled card falls back to the address wording
        // unless the caller sets it again before this call.
        m_isFrom4sView = false;
        adjustLabelHeight(m_address, kAddressWidth);
        // QRect::bottom() is top + height - 1, hence the + 1. The name ends at 29, so the address
        // starts at 29 + 1 + 5 = 35.
        m_address->move(kLabelX, m_deptName->geometry().bottom() + 1 + 5);

        m_phone->setText(u"电话:"_s + RichTextLabel::escaped(callout->phone()));
        m_phone->setGeometry(kLabelX, m_address->geometry().bottom() + 1, 200, kLineHeight);

        // With an address 30 tall the card is 30 + 30 + 30 + 20 = 110 high.
        m_bgView->setGeometry(0, 0, kWidth, kLineHeight + m_address->height() + kLineHeight + kBottomMargin);
        resize(m_bgView->size());
    }
    MapAnnotationView::setAnnotation(annotation); // tells the map the new size
}

bool SOSCallOutAnnotaionView::richTextLabelShouldFollowLink(RichTextLabel *, const RichTextLink &link)
{
    QString number = link.text;
    number.remove(u"电话："_s);
    // With nothing left to dial the link is handed back to the label; false means the tap was
    // dealt with here.
    if (number.isEmpty())
        return true;
    PhoneLink::dial(number, PhoneLink::Prompt);
    return false;
}
