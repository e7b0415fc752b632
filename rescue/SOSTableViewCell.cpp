/*
 * Builds one row's widgets once, in the constructor, and refills them for each record. The two
 * public setters take their record apart and pass plain strings to fill(), which sets the texts
 * and works out the geometry from top to bottom. Text heights drive the layout: the description
 * and address decide the row's height, and the name pushes down what lies below it. The row's size
 * is therefore meaningful only after a setter has run.
 */
#include "SOSTableViewCell.h"

#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "Label.h"

#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace {

QWidget *line(QWidget *parent)
{
    auto *w = new QWidget(parent);
    // A plain QWidget does not paint its palette's background unless this is on, and the line
    // would be invisible.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Fenwold::Color::lightGray());
    w->setPalette(p);
    return w;
}

Button *rowButton(QWidget *parent, const QString &title, const QString &icon)
{
    auto *button = new Button(parent);
    button->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_periphery_common_sos_button"_s));
    // Callers start the title with spaces, which keep the text clear of the icon laid over the
    // button from x 10 to 26.
    button->setTitle(title);
    button->setFont(Fenwold::Label::pixelFont(13, true));
    button->setTitleColor(Fenwold::Color::darkGray());
    auto *iconView = new ImageView(Fenwold::Image::pixmapNamed(icon), button);
    iconView->setGeometry(10, 5, 16, 15);
    return button;
}
} // namespace

SOSTableViewCell::SOSTableViewCell(const QString &reuseIdentifier, int screenWidth, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent), m_width(screenWidth)
{
    // Done here so that fill() can use the widgets without checking them.
    createVehicleDetail();
}

void SOSTableViewCell::createVehicleDetail()
{
    m_view = new QWidget(contentView());
    m_verticalLine = line(m_view);
    m_horizontalLine = line(m_view);
    m_circleView = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_periphery_common_sos_circle"_s), m_view);
    m_circleView->setGeometry(11, 2, 33, 33);
    // A child of the circle, so its coordinates are the circle's own and the number stays centred
    // on it.
    m_number = new Label(m_circleView);
    m_number->setGeometry(0, 0, 33, 33);
    m_number->setFont(Fenwold::Label::pixelFont(13, true));
    m_number->setTextColor(Qt::white);
    m_number->setTextAlignment(Qt::AlignCenter);
    m_number->setAdjustsFontSizeToFitWidth(true);
    m_orgName = new Label(m_view);
    m_orgName->setFont(Fenwold::Label::pixelFont(15, true));
    m_distance = new Label(m_view);
    m_distance->setFont(Fenwold::Label::pixelFont(14));
    m_distance->setTextColor(Fenwold::Color::gray());
    m_distance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_distance->setAdjustsFontSizeToFitWidth(true);
    m_imgView = new KZImageView(m_view);
    m_imgView->setImage(Fenwold::Image::pixmapNamed(u"bsk_sos_help_image_bg_others"_s));
    m_desc = new Label(m_view);
    m_desc->setFont(Fenwold::Label::pixelFont(12));
    m_desc->setTextColor(Fenwold::Color::gray());
    m_desc->setNumberOfLines(0);
    m_orgAddress = new Label(m_view);
    m_orgAddress->setFont(Fenwold::Label::pixelFont(13));
    m_orgAddress->setNumberOfLines(0);
    m_phone = new Label(m_view);
    m_phone->setFont(Fenwold::Label::pixelFont(13));
    m_mapBtn = rowButton(m_view, u"     地图"_s, u"bsk_periphery_common_sos_map"_s);
    m_phoneBtn = rowButton(m_view, u"     电话"_s, u"bsk_periphery_common_sos_phone"_s);
}

int SOSTableViewCell::measuredHeight(const QString &text, int width)
{
    const QFontMetrics metrics(Fenwold::Label::pixelFont(13));
    // The 100000 pixel height lets the text wrap freely, and max(1, width) keeps the rectangle
    // valid on a very narrow screen. A measured 20 stays 20, while 21 becomes 25.
    const int h = metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text).height();
    return h > 20 ? h + 4 : 20;
}

void SOSTableViewCell::adjustLabelHeight(Label *label, int width)
{
    label->setNumberOfLines(0);
    const QFontMetrics metrics(label->font());
    const int h = metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, label->text()).height();
    label->resize(width, h);
}

QRect SOSTableViewCell::getCellViewFrame() const
{
    // Reflects the last fill(); before that the view has no row geometry.
    return m_view->geometry();
}

void SOSTableViewCell::setSOSData(const QList<SOSOrgDetail> &records, int row)
{
    // An index outside the list leaves the row's earlier contents in place.
    if (row < 0 || row >= records.size())
        return;
    const SOSOrgDetail &org = records.at(row);
    m_number->setText(QString::number(row + 1));
    m_imgView->setImageWithURL(org.icon, Fenwold::Image::pixmapNamed(u"bsk_sos_help_image_bg_4s"_s));
    // A distance that evaluates to zero is shown as blank, so "0" gives no text and "1.5" is shown
    // as it came.
    fill(org.orgName, Fenwold::String::doubleValue(org.distance) != 0 ? org.distance : QString(), org.desc, org.orgAddress, org.phone);
}

void SOSTableViewCell::setSOS4sData(const QJsonObject &store)
{
    // setSOSData() does not put the other circle picture back, so a cell filled here must not be
    // reused for an organisation row. The badge number is left as it was.
    m_circleView->setImage(Fenwold::Image::pixmapNamed(u"bsk_sos_help_he_bg"_s));
    m_imgView->setImage(Fenwold::Image::pixmapNamed(u"bsk_sos_help_image_bg_4s"_s));
    // Going through QVariant accepts the distance as either a JSON number or a string; the other
    // members must be strings, or they come out empty.
    fill(store.value(u"deptName"_s).toString(), store.value(u"distance"_s).toVariant().toString(),
         store.value(u"deptNote"_s).toString(), store.value(u"address"_s).toString(),
         store.value(u"rescuePhone"_s).toString());
}

void SOSTableViewCell::fill(const QString &name, const QString &distance, const QString &desc,
                            const QString &address, const QString &phone)
{
    // At a width of 320 this is 170, so the text column runs from x 130 to 300.
    const int textWidth = m_width - 150;
    m_distance->setGeometry(m_width - 10 - 70, 8, 70, 20);
    m_distance->setText(distance);
    // At a width of 320 the distance starts at 240, which leaves 180 for the name, from x 50 to
    // 230.
    m_labelWidth = m_distance->x() - 10 - 50;
    m_orgName->setText(name);
    m_orgName->move(50, 8);
    adjustLabelHeight(m_orgName, int(m_labelWidth));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added here and below to get
    // the first free row.
    const int nameBottom = m_orgName->geometry().bottom() + 1;
    // Measured in the 13 pixel font although the description is drawn at 12, which leaves it a
    // little spare room.
    const int h1 = measuredHeight(desc, textWidth);
    // The prefix is measured too, since it can push the address onto another line.
    const int h2 = measuredHeight(u"地址: %1"_s.arg(address), textWidth);
    m_imgView->setGeometry(40, nameBottom + 10, 74, 56);
    m_desc->setText(desc);
    m_desc->setGeometry(130, nameBottom, textWidth, h1);
    m_orgAddress->setText(u"地址: %1"_s.arg(address));
    m_orgAddress->setGeometry(130, m_desc->geometry().bottom() + 1 + 2, textWidth, h2);
    const bool hasPhone = !phone.isEmpty();
    m_phone->setText(hasPhone ? u"电话: %1"_s.arg(phone) : QString());
    m_phone->setGeometry(130, m_orgAddress->geometry().bottom() + 1 + 2, textWidth, 20);
    // Set both ways, because a reused cell may have hidden these for an earlier record without a
    // phone.
    m_phone->setVisible(hasPhone);
    // Without a phone the buttons move up to just below the address; the row's height does not
    // shrink.
    const int buttonY = (hasPhone ? m_phone->geometry().bottom() + 1 : m_orgAddress->geometry().bottom() + 1) + 5;
    m_mapBtn->setGeometry(130, buttonY, 70, 24);
    m_phoneBtn->setGeometry(230, buttonY, 70, 24);
    m_phoneBtn->setVisible(hasPhone);
    // The name's height is not part of the sum. With a phone the buttons end at 61 + name height +
    // h1 + h2, so a name up to 63 pixels high keeps them above the line at h1 + h2 + 124. The
    // smallest row, with both texts at 20, is 170 high.
    const int height = h1 + h2 + 130;
    m_horizontalLine->setGeometry(27, h1 + h2 + 124, m_width - 27, 1);
    m_verticalLine->setGeometry(27, 0, 1, height);
    m_view->setGeometry(0, 0, m_width, height);
    // Keeps the timeline behind the badge, which is centred on it.
    m_verticalLine->lower();
    resize(m_width, height);
}
