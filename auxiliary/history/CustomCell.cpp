/*
 * Shows one vehicle record as a timeline row and works out the height such a row needs. initView
 * creates the views once; setModel fills them from a record and calls layoutSubviews, which places
 * them from m_model. The static height methods need no cell, so the table can ask for a height
 * before a row exists. They measure the same strings in the same fonts as the labels use, so a
 * change to a text or font has to be made on both sides.
 */
#include "CustomCell.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"

using namespace Qt::StringLiterals;

namespace {
const QColor kLightGray(170, 170, 170);

qreal textHeight(const QString &text, qreal width, const QFont &f)
{
    return Fenwold::String::boundingRectWithSize(text, QSizeF(width, 4000), f).height();
}

QString remarkText(const VehicleHistory &model)
{
    return u"备注:%1"_s.arg(model.content);
}

QString topicText(const QString &topic)
{
    return u"主题:%1"_s.arg(topic);
}

QString costText(const VehicleHistory &model)
{
    return u"费用: "_s + model.cost + u"元"_s;
}

// Only an empty string means no cost; a cost of "0" still gets its line.
bool hasCost(const VehicleHistory &model)
{
    return !model.cost.isEmpty();
}

Label *makeLabel(QWidget *parent, const QFont &f, const QColor &color, Qt::Alignment alignment)
{
    auto *label = new Label(parent);
    label->setFont(f);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Qt::transparent);
    return label;
}
} // namespace

CustomCell::CustomCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    initView();
    // Entry 0 belongs to type 1. iconNameForType() keeps its own list in this order, so the two
    // have to be changed together.
    m_typeImageArray = {u"bsk_vehicles_history_icon_repair"_s,        u"bsk_vehicles_history_icon_maintain"_s,
                        u"bsk_vehicles_history_icon_insurance"_s,     u"bsk_vehicles_history_icon_annual_review"_s,
                        u"bsk_vehicles_history_icon_collide"_s,       u"bsk_vehicles_history_icon_sos"_s};
}

void CustomCell::initView()
{
    QWidget *host = contentView();
    m_cellLine = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_vertical_line"_s), host);
    Fenwold::View::setBackgroundColor(m_cellLine, kLightGray);
    m_bgView = new QWidget(host);
    Fenwold::View::setBackgroundColor(m_bgView, Fenwold::Color::colorWithHexString(u"#F9F9F9"_s));
    Fenwold::View::setCornerRadius(m_bgView, 0.5);
    // On these two modes a 320-wide layout has two pixels per unit, so a border of 0.5 is one
    // device pixel. Other modes get a border of 1.
    const QSize mode = Fenwold::Screen::currentModePixels();
    Fenwold::View::setBorder(m_bgView, Fenwold::Color::colorWithHexString(u"#D5D5D5"_s),
                             mode == QSize(640, 960) || mode == QSize(640, 1136) ? 0.5 : 1.0);
    m_cellIcon = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_vehicles_history_timeline_icon"_s), host);
    m_typeImageView = new ImageView(host);
    m_date = makeLabel(host, Fenwold::Label::pixelFont(13), Qt::black, Qt::AlignCenter);
    m_date->setNumberOfLines(0);
    m_day = makeLabel(host, Fenwold::Label::pixelFont(15), Qt::black, Qt::AlignCenter);
    m_day->setNumberOfLines(0);
    m_topic = makeLabel(host, Fenwold::Label::pixelFont(17, true), Qt::black, Qt::AlignLeft | Qt::AlignTop);
    m_topic->setNumberOfLines(2);
    m_costLabel = makeLabel(host, Fenwold::Label::pixelFont(14), kLightGray, Qt::AlignLeft | Qt::AlignVCenter);
    m_content = makeLabel(host, Fenwold::Label::pixelFont(14), kLightGray, Qt::AlignLeft | Qt::AlignTop);
    m_content->setNumberOfLines(0);
    m_lineView = new QWidget(host);
    Fenwold::View::setBackgroundColor(m_lineView, Fenwold::Color::colorWithHexString(u"#D4D4D2"_s));
}

qreal CustomCell::getCellViewHeight(const VehicleHistory &model)
{
    return textHeight(remarkText(model), 230, Fenwold::Label::pixelFont(14)) + 10;
}

qreal CustomCell::getTopicHeight(const QString &topic)
{
    return textHeight(topicText(topic), 230, Fenwold::Label::pixelFont(17, true)) + 1;
}

// With a remark 17 high, a cost line of 17 and a topic of 21 this gives 17 + 17 + 21 + 16 = 71, or
// 54 without a cost. The table adds 40 to it for the row, and layoutSubviews adds 3 for the
// bubble.
qreal CustomCell::getViewHeight(const VehicleHistory &model)
{
    const qreal remark = textHeight(remarkText(model), 230, Fenwold::Label::pixelFont(14));
    const qreal cost = hasCost(model) ? textHeight(costText(model), 230, Fenwold::Label::pixelFont(14)) : 0;
    const qreal topic = textHeight(topicText(model.topic), 180, Fenwold::Label::pixelFont(17, true));
    return remark + cost + topic + 16;
}

QString CustomCell::iconNameForType(int type)
{
    static const QStringList timeline = {u"bsk_vehicles_history_icon_repair"_s, u"bsk_vehicles_history_icon_maintain"_s,
                                         u"bsk_vehicles_history_icon_insurance"_s,
                                         u"bsk_vehicles_history_icon_annual_review"_s,
                                         u"bsk_vehicles_history_icon_collide"_s, u"bsk_vehicles_history_icon_sos"_s};
    // Types count from 1 and the list from 0, so type 3 reads entry 2, insurance. The range test
    // keeps at() within the list; numbers missing from the table below, such as 0 or 10, get the
    // "other" icon.
    if (type >= 1 && type <= 6)
        return timeline.at(type - 1);
    // the expense categories of the expense book
    static const QHash<int, QString> expense = {
        {7, u"account_class_tolls"_s},  {8, u"account_class_parking"_s},    {9, u"account_class_car_wash"_s},
        {11, u"account_class_refuel"_s}, {12, u"account_class_violation"_s}, {13, u"account_class_parts"_s},
        {14, u"account_class_ornament"_s}, {15, u"account_class_loan"_s},
    };
    return expense.value(type, u"account_class_other"_s);
}

void CustomCell::setModel(const VehicleHistory &model)
{
    m_model = model;
    // Reads fixed positions of "yyyy-MM-dd": "2024-05-03" gives 05月 here and 03日 below. A shorter
    // string does not fail, since mid() past the end returns an empty string.
    m_date->setText(u"%1月"_s.arg(model.handleDate.mid(5, 2)));
    m_day->setText(u"%1日"_s.arg(model.handleDate.mid(8, 2)));
    m_topic->setText(topicText(model.topic));
    // Set to empty without a cost, because a reused cell still holds the text of its former
    // record.
    m_costLabel->setText(hasCost(model) ? costText(model) : QString());
    m_content->setText(remarkText(model));
    m_typeImageView->setImage(Fenwold::Image::pixmapNamed(iconNameForType(model.type)));
    // Called directly because a new record can change the text heights while the cell keeps its
    // size.
    layoutSubviews();
}

void CustomCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The pointer is null until initView has run, and there is nothing to place before that.
    if (!m_cellLine)
        return;
    const qreal viewHeight = getViewHeight(m_model);
    // Lets the vertical line span the whole row even if the cell has not yet been given its full
    // height.
    const int rowHeight = std::max(height(), qRound(viewHeight + 40));
    m_cellLine->setGeometry(50, 0, 1, rowHeight);
    m_cellIcon->setGeometry(40, 10, 22, 22);
    m_typeImageView->setGeometry(77, 12, 34, 34);
    m_bgView->setGeometry(67, 25, 240, qRound(viewHeight + 3));
    m_date->setGeometry(5, 4, 35, 15);
    m_day->setGeometry(5, 6, 35, 50);
    const qreal topicHeight = getTopicHeight(m_model.topic);
    m_topic->setGeometry(130, 30, 180, qRound(topicHeight));
    // The lower edge of what is placed so far. For a topic height of 22 it is 30 + 22 = 52: the
    // cost line then takes 54 to 74 and the remark starts at 75, or at 53 when there is no cost.
    int below = m_topic->geometry().y() + m_topic->height();
    if (hasCost(m_model)) {
        m_costLabel->setGeometry(80, below + 2, 230, 20);
        m_costLabel->show();
        below = m_costLabel->geometry().y() + m_costLabel->height();
    } else {
        m_costLabel->hide();
    }
    m_content->setGeometry(80, below + 1, 230, qRound(getCellViewHeight(m_model)));
    m_lineView->setGeometry(50, 0, 270, 1);
    // Set in both directions, so a reused cell gets its marks back. m_cellLine is left out, which
    // keeps the timeline unbroken through rows of the same day.
    for (QWidget *mark : {static_cast<QWidget *>(m_cellIcon), static_cast<QWidget *>(m_date),
                          static_cast<QWidget *>(m_day), static_cast<QWidget *>(m_lineView)})
        mark->setHidden(m_model.hiddenIcon);
    // These overlap the bubble's frame and have to stay above it.
    for (QWidget *top : {static_cast<QWidget *>(m_typeImageView), static_cast<QWidget *>(m_topic),
                         static_cast<QWidget *>(m_costLabel), static_cast<QWidget *>(m_content)})
        top->raise();
}
