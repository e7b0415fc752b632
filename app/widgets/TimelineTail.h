#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class TableView;

// The run of a timeline below the last row of a list: a row clips its children, so the line a last
// row would draw on down the screen lies in the list's content instead, under the rows' own views.
namespace TimelineTail {

// A plain line of `color` (kept by the caller).
QWidget *line(const QColor &color);
// Places `line` `x` points from the list's left edge, from the bottom of the last row for `length`
// points; hidden while the list has no rows. Called after each change of the rows.
void place(TableView *table, QWidget *line, qreal x, qreal length);
// The same with a plain line of `color`, made on first use.
void place(TableView *table, QPointer<QWidget> &line, qreal x, qreal length, const QColor &color);

} // namespace TimelineTail
