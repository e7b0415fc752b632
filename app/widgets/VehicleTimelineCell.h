#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class TableView;
class TableViewCell;

// The time-line row of the vehicle lists near the user (granted vehicles, public vehicles): a
// vertical line through all rows with a heart at each, the vehicle logo, owner, plate, mobile
// number, the service text of any number of lines and the distance. Reuse identifier "Cell";
// subviews by tag: 1000 logo, 1001 owner, 1002 plate, 1003 mobile, 1004 service text, 1005
// distance, 1006 vertical line, 1007 row separator.
namespace VehicleTimelineCell {

struct Row
{
    QString logoUrl;
    QString owner;  // "车主: %@", "--" when empty
    QString plate;
    QString mobile; // "手机: %@", "--" when empty
    QString service;
    QString distance; // metres, as text
};

// "%d m" with the whole metres up to 1000, else "%.1f km".
QString distanceText(const QString &distance);
// The service text's part of the row: its height in bold 12 within 170 plus 4, at least 20.
int serviceHeight(const QString &text);
// serviceHeight + 75.
int rowHeight(const QString &service);
// A reused or new row for `row`, filled. The vertical line runs through the row; below the last row
// the list runs it on for twice the screen's height (placeTail, after each change of the rows).
TableViewCell *cell(TableView *tableView, int row, const Row &data);
void placeTail(TableView *tableView, QPointer<QWidget> &tail, int viewHeight);

} // namespace VehicleTimelineCell
