/*
 * Builds a card's picture, title and button once, so a reused cell needs only new data.
 * setDetailData() stores the entry, fills the views and lays them out, and the button later hands
 * that stored entry to the handler. cellHeight() and layoutSubviews() compute the same stack of
 * gaps separately, so a change to one must be matched in the other.
 */
#include "VehicleServiceConfigTableCell.h"

#include "Button.h"
#include "FenwoldLabel.h"
#include "KZImageView.h"
#include "Label.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kTitleGap = 10;
constexpr int kTitleHeight = 20;
constexpr int kButtonGap = 10;
constexpr QSize kButtonSize(100, 28);
const QColor kBlue(0x00, 0x5b, 0xac);

} // namespace

VehicleServiceConfigTableCell::VehicleServiceConfigTableCell(Style style, const QString &reuseIdentifier,
                                                             QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    m_banner = new KZImageView(contentView());
    m_banner->setObjectName(u"banner"_s);

    m_title = new Label(contentView());
    m_title->setObjectName(u"title"_s);
    m_title->setTextColor(Qt::black);
    m_title->setFont(Fenwold::Label::pixelFont(14));
    m_title->setTextAlignment(Qt::AlignCenter);
    m_title->setAdjustsFontSizeToFitWidth(true);
    m_title->setBackgroundColor(Qt::transparent);

    m_button = new Button(contentView());
    m_button->setObjectName(u"viewButton"_s);
    m_button->setTitle(u"立即查看"_s);
    m_button->setTitleColor(kBlue);
    m_button->setTitleFont(Fenwold::Label::pixelFont(14));
    m_button->setBackgroundColor(Qt::transparent);
    m_button->setBorder(1, kBlue);
    m_button->setCornerRadius(4);
    // The entry is read at the time of the click, so a reused cell reports the one it shows now.
    // Without a handler the click does nothing.
    connect(m_button, &Button::clicked, this, [this] {
        if (m_handler)
            m_handler(m_detailData);
    });
}

qreal VehicleServiceConfigTableCell::cellHeight(qreal width)
{
    // The 84 is 8 of padding, a gap of 10, the title's 20, a gap of 10, the button's 28 and 8
    // below. A width of 320 gives 160 + 84 = 244.
    return width / 2.0 + 84;
}

void VehicleServiceConfigTableCell::setDetailData(const VehicleServiceUrlConfigDetail &detail)
{
    m_detailData = detail;
    m_title->setText(detail.name);
    m_banner->setImageWithURL(detail.pic);
    layoutSubviews();
}

void VehicleServiceConfigTableCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int w = contentView()->width();
    const int bannerHeight = w / 2;
    m_banner->setGeometry(0, contentPadding, w, bannerHeight);
    const int titleTop = contentPadding + bannerHeight + kTitleGap;
    m_title->setGeometry(contentPadding, titleTop, width() - 2 * contentPadding, kTitleHeight);
    m_button->setGeometry((w - kButtonSize.width()) / 2, titleTop + kTitleHeight + kButtonGap, kButtonSize.width(),
                          kButtonSize.height());
}
