/*
 * Builds and fills the rows of a vehicle timeline and measures their height. A row's subviews are
 * created once and found again by tag, so filling works the same for a new and a reused cell. Only
 * the service text has a variable height; the row's height and its two lines follow from it. The
 * line that goes on under the last row is left to TimelineTail, at the same x as the line in the
 * rows.
 */
#include "VehicleTimelineCell.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldNumber.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "Label.h"
#include "TableView.h"
#include "TimelineTail.h"

#include <QFontMetrics>

namespace {

const QString kCell = QStringLiteral("Cell");
constexpr int kLineX = 65;

QWidget *lightLine(QWidget *parent, int tag)
{
    auto *line = new QWidget(parent);
    Fenwold::View::setTag(line, tag);
    Fenwold::View::setBackgroundColor(line, Fenwold::Color::lightGray());
    return line;
}

Label *cellLabel(TableViewCell *cell, int tag, const QRect &frame, int size)
{
    auto *label = new Label(cell->contentView());
    Fenwold::View::setTag(label, tag);
    label->setGeometry(frame);
    label->setFont(Fenwold::Label::pixelFont(size, true));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

TableViewCell *build(int row)
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default, kCell);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    auto *icon = new KZImageView(cell->contentView());
    Fenwold::View::setTag(icon, 1000);
    icon->setGeometry(80, 20, 45, 45);
    // A long owner name ends in "…"; a plate keeps all its characters in the desktop's wider
    // digits by shrinking.
    cellLabel(cell, 1001, QRect(130, 20, 100, 20), 14)->setObjectName(QStringLiteral("ownerLabel"));
    cellLabel(cell, 1002, QRect(230, 20, 75, 20), 14)->setAdjustsFontSizeToFitWidth(true);
    cellLabel(cell, 1003, QRect(130, 42, 170, 20), 14);
    Label *service = cellLabel(cell, 1004, QRect(130, 65, 170, 20), 12);
    service->setTextColor(Fenwold::Color::gray());
    service->setNumberOfLines(0);
    Label *distance = cellLabel(cell, 1005, QRect(0, 20, 55, 20), 12);
    distance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    distance->setAdjustsFontSizeToFitWidth(true);
    lightLine(cell->contentView(), 1006);
    lightLine(cell->contentView(), 1007);
    // Created after the vertical line, so the heart is stacked above it and covers the line where
    // they cross.
    auto *node = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_riders_list_hert")),
                               cell->contentView());
    node->setGeometry(56, 21, 20, 20);
    if (row == 0)
        lightLine(cell->contentView(), 0)->setGeometry(0, 0, 320, 1); // 0.5 or 1 pt: one point here
    return cell;
}

QString orDashes(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("--") : text;
}

} // namespace

namespace VehicleTimelineCell {

// The limit is tested on the fractional value, and the metre form shows whole metres: "850" gives
// "850 m" and "1300" gives "1.3 km".
QString distanceText(const QString &distance)
{
    const double metres = Fenwold::Number::doubleValue(distance);
    if (metres <= 1000)
        return QStringLiteral("%1 m").arg(Fenwold::Number::int32Value(distance));
    return QString::asprintf("%.1f km", metres / 1000);
}

// The extra 4 is added only once the text measures more than 20: a measured 20 stays 20, while 21
// becomes 25. The font and the width of 170 have to match those of label 1004, or the text will
// not fit the height reserved for it.
int serviceHeight(const QString &text)
{
    if (text.isEmpty())
        return 20;
    const QFontMetrics metrics(Fenwold::Label::pixelFont(12, true));
    const int h = metrics.boundingRect(QRect(0, 0, 170, 20000), Qt::TextWrapAnywhere, text).height() + 4;
    return h - 4 <= 20 ? 20 : h;
}

int rowHeight(const QString &service)
{
    // The 75 is the 65 above the service text and 10 below it, so a single line gives a row of 95.
    return serviceHeight(service) + 75;
}

TableViewCell *cell(TableView *tableView, int row, const Row &data)
{
    TableViewCell *cell = tableView ? tableView->dequeueReusableCellWithIdentifier(kCell) : nullptr;
    if (!cell)
        cell = build(row);
    const int h = serviceHeight(data.service);
    auto find = [cell](int tag) { return Fenwold::View::subViewWithTag(cell->contentView(), tag); };
    // The casts are unchecked: each tag must keep the widget type that build() gave it, so change
    // both places together. A reused cell still shows its former row, which is why every field is
    // written again, empty ones included.
    static_cast<KZImageView *>(find(1000))
        ->setImageWithURL(data.logoUrl,
                          Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_default_car_50")));
    static_cast<Label *>(find(1001))->setText(QStringLiteral("车主: %1").arg(orDashes(data.owner)));
    static_cast<Label *>(find(1002))->setText(data.plate);
    static_cast<Label *>(find(1003))->setText(QStringLiteral("手机: %1").arg(orDashes(data.mobile)));
    auto *service = static_cast<Label *>(find(1004));
    service->setText(data.service);
    service->resize(170, h);
    static_cast<Label *>(find(1005))->setText(distanceText(data.distance));
    // With h = 20 the row is 95 high: the vertical line fills all 95, so rows join without a gap,
    // and the separator takes the last point at y = 94.
    find(1006)->setGeometry(kLineX, 0, 1, h + 75);
    find(1007)->setGeometry(kLineX, h + 74, 255, 1);
    cell->setGeometry(0, 0, 320, h + 75);
    return cell;
}

void placeTail(TableView *tableView, QPointer<QWidget> &tail, int viewHeight)
{
    TimelineTail::place(tableView, tail, kLineX, 2 * viewHeight, Fenwold::Color::lightGray());
}

} // namespace VehicleTimelineCell
