/*
 * Draws one record of the fault timeline with fixed positions and a height that follows the
 * message text. The constructor creates the child views once, setModel() fills them for each
 * record and then lays them out, and layoutSubviews() places them from the stored model.
 * getCellViewHeight() is the shared measure: the list derives its row height from it and the cell
 * its box and text heights, so they have to change together.
 */
#include "FaultHisListCell.h"

#include "ConditionLook.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"

using namespace Qt::StringLiterals;
using ConditionLook::picture;
using ConditionLook::systemFont;

namespace {
Label *makeLabel(QWidget *parent, int pixels, Qt::Alignment alignment)
{
    auto *label = new Label(parent);
    label->setFont(systemFont(pixels));
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Qt::transparent);
    return label;
}
} // namespace

FaultHisListCell::FaultHisListCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    // Siblings created later are drawn on top, so this order matters: the marker covers the line,
    // and the family icon and texts lie over the framed box.
    QWidget *host = contentView();
    m_cellLine = new ImageView(picture(u"bsk_common_vertical_line"_s), host);
    m_bgView = new QWidget(host);
    Fenwold::View::setBackgroundColor(m_bgView, Fenwold::Color::colorWithHexString(u"#F9F9F9"_s));
    Fenwold::View::setCornerRadius(m_bgView, 0.5);
    Fenwold::View::setBorder(m_bgView, Fenwold::Color::colorWithHexString(u"#D5D5D5"_s), boxBorderWidth());
    m_cellIcon = new ImageView(picture(u"bsk_condition_current_date"_s), host);
    m_month = makeLabel(host, 13, Qt::AlignCenter);
    m_month->setNumberOfLines(1);
    m_month->setAdjustsFontSizeToFitWidth(true);
    m_day = makeLabel(host, 15, Qt::AlignCenter);
    m_day->setNumberOfLines(1);
    m_day->setAdjustsFontSizeToFitWidth(true);
    m_troubleIconImage = new ImageView(host);
    m_topic = makeLabel(host, 14, Qt::AlignLeft | Qt::AlignVCenter);
    m_content = makeLabel(host, 11, Qt::AlignLeft | Qt::AlignTop);
    m_content->setTextColor(QColor(170, 170, 170));
    m_content->setNumberOfLines(0);
}

// The image has no parent, so the caller has to take charge of it.
ImageView *FaultHisListCell::timelineTail()
{
    return new ImageView(picture(u"bsk_common_vertical_line"_s));
}

// Needs no cell and no row width, so the list can ask for a height before a cell exists.
qreal FaultHisListCell::getCellViewHeight(const FaultListData &model)
{
    return Fenwold::String::boundingRectWithSize(model.tcMsg, QSizeF(230, 4000), systemFont(12)).height() + 10 + 18;
}

// The order of the names must follow the index from familyIndex(), which runs along "PCBU": a code
// starting with P has index 0 and takes the first picture. A negative index means no known family.
QString FaultHisListCell::familyIconName(const QString &code)
{
    static const QStringList names = {u"bsk_condition_history_power"_s, u"bsk_condition_history_site"_s,
                                      u"bsk_condition_history_body"_s, u"bsk_condition_history_signal"_s};
    const int at = ConditionLook::familyIndex(code);
    return at >= 0 ? names.at(at) : u"bsk_condition_history_other"_s;
}

qreal FaultHisListCell::boxBorderWidth()
{
    const QSize mode = Fenwold::Screen::currentModePixels();
    return mode == QSize(640, 960) || mode == QSize(640, 1136) ? 0.5 : 1.0;
}

void FaultHisListCell::setModel(const FaultListData &model)
{
    m_model = model;
    // "yyyy-MM-dd…": a shorter time shows neither month nor day.
    const QString monthDay = model.reportMonthDay();
    // The slices expect "MM-dd": "03-07" gives 03 for the month and, after skipping the dash, 07
    // for the day.
    m_month->setText(monthDay.isEmpty() ? QString() : u"%1月"_s.arg(monthDay.left(2)));
    m_day->setText(monthDay.isEmpty() ? QString() : u"%1日"_s.arg(monthDay.mid(3, 2)));
    m_topic->setText(u"故障码：%1"_s.arg(model.tcCode));
    m_content->setText(u"故障描述：%1"_s.arg(model.tcMsg));
    m_troubleIconImage->setImage(QPixmap());
    m_troubleIconImage->setImage(picture(familyIconName(model.tcCode)));
    // The box height and the marker's visibility depend on the record, so a reused cell of
    // unchanged size still needs a new layout.
    layoutSubviews();
}

void FaultHisListCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (!m_cellLine)
        return;
    const qreal h = getCellViewHeight(m_model);
    const int rowWidth = width();
    // The timeline runs through the whole row (a row clips its children); below the last row the
    // list runs it on (timelineTail).
    m_cellLine->setGeometry(kLineX, 0, 1, height());
    m_cellIcon->setGeometry(33, 10, 34, 34);
    // Month and day end where the marker begins, shrinking to fit.
    const int dateWidth = m_cellIcon->x() - 5;
    m_month->setGeometry(5, 4, dateWidth, 25);
    m_day->setGeometry(5, 22, dateWidth, 25);
    // Set in both directions on each pass, because a reused cell may have hidden its marker for
    // the previous record.
    for (QWidget *marker : {static_cast<QWidget *>(m_cellIcon), static_cast<QWidget *>(m_month),
                            static_cast<QWidget *>(m_day)})
        marker->setHidden(m_model.hiddenIcon);
    m_troubleIconImage->setGeometry(82, 5, 34, 34);
    // For a message 30 high, h is 58: the box runs from 18 to 90 and the description from 41 to
    // 89, just inside it. The list makes that row 98 high, which leaves 8 below the box.
    m_bgView->setGeometry(72, 18, rowWidth - 92, qRound(h + 14));
    m_topic->setGeometry(130, 26, 205, 20);
    const int topicBottom = m_topic->geometry().y() + m_topic->height();
    m_content->setGeometry(80, topicBottom - 5, rowWidth - 100, qRound(h - 10));
}
