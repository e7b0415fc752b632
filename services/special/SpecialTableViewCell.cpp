/*
 * Builds a merchant row from fixed positions and fills it from a record. The constructor creates
 * the parts once through setUP(), and layoutParts() places them by the row height and the width
 * given at construction. setDetailData() refills the same widgets but doesn't touch the category,
 * so a caller that reuses a row must also call setCatagory().
 */
#include "SpecialTableViewCell.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "KZImageView.h"
#include "Label.h"

using namespace Qt::StringLiterals;

namespace {
Label *makeLabel(QWidget *parent, int pointSize, const QColor &color)
{
    auto *label = new Label(parent);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    return label;
}
} // namespace

SpecialTableViewCell::SpecialTableViewCell(const QString &reuseIdentifier, int width, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent), m_width(width)
{
    setSelectionStyle(SelectionStyle::None);
    setUP();
}

void SpecialTableViewCell::setUP()
{
    QWidget *content = contentView();
    const QColor grey = Fenwold::Color::colorWithHexString(u"#6D6D6D"_s);
    m_logo = new KZImageView(content);
    m_name = makeLabel(content, 14, grey);
    m_name->setObjectName(u"merchantName"_s);
    m_badge = makeLabel(content, 14, Qt::white);
    m_badge->setTextAlignment(Qt::AlignCenter);
    m_badge->setAdjustsFontSizeToFitWidth(true);
    m_badge->setBackgroundColor(QColor(35, 148, 229));
    m_badge->hide();
    m_phone = makeLabel(content, 12, grey);
    m_distance = makeLabel(content, 12, Qt::red);
    m_distance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_distance->setAdjustsFontSizeToFitWidth(true);
    m_address = makeLabel(content, 12, grey);
    m_address->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_address->setAdjustsFontSizeToFitWidth(true);
    m_line = new QWidget(content);
    // A plain child widget paints its palette's window colour only with this set; without it the
    // divider would not show.
    m_line->setAutoFillBackground(true);
    QPalette palette = m_line->palette();
    palette.setColor(QPalette::Window, QColor(0xdd, 0xdd, 0xdd));
    m_line->setPalette(palette);
    layoutParts();
}

void SpecialTableViewCell::layoutParts()
{
    const int h = rowHeight;
    const int pad = int(contentPadding);
    const int logoH = h - 2 * pad;
    const int logoW = logoH * 4 / 3;
    m_logo->setGeometry(pad, pad, logoW, logoH);
    const int right = pad + logoW;
    const int nameX = right + 10;
    // With width 320 the logo is 96 x 72 and ends at x 104, the name runs from 114 to 250, and the
    // badge from 260 to 310, leaving 10 at the edge. The lower bound of 0 guards against negative
    // widths in narrow rows.
    const int nameW = std::max(0, m_width - right - 80);
    m_name->setGeometry(nameX, pad, nameW, 20);
    m_badge->setGeometry(nameX + nameW + 10, pad, 50, 20);
    const int phoneY = pad + logoH / 2 - 10;
    m_phone->setGeometry(nameX, phoneY, 100, 20);
    // Spans nearly the whole row, over the logo and phone. Its right alignment and transparent
    // background keep those readable.
    m_distance->setGeometry(10, phoneY, std::max(0, m_width - 20), 20);
    m_address->setGeometry(nameX, pad + logoH - 20, std::max(0, m_width - right - 20), 20);
    m_line->setGeometry(pad, h - 1, std::max(0, m_width - 20), 1);
}

void SpecialTableViewCell::setCatagory(const QString &catagory)
{
    m_catagory = catagory;
    m_badge->setText(catagory);
    m_badge->setVisible(!catagory.isEmpty());
}

void SpecialTableViewCell::setDetailData(const SpecialServiceInfo &info)
{
    m_detailData = info;
    m_logo->setImageWithURL(info.logoUrl, Fenwold::Image::pixmapNamed(u"poi_default"_s));
    m_name->setText(info.merchantName);
    m_phone->setText(info.telephone);
    m_distance->setText(info.distance);
    m_address->setText(info.address);
}
