/*
 * Carries a timeline's vertical line on below a table's last row, as one widget that is moved
 * again on each call.
 */
#include "TimelineTail.h"

#include "FenwoldView.h"
#include "TableView.h"

namespace TimelineTail {

QWidget *line(const QColor &color)
{
    auto *view = new QWidget;
    Fenwold::View::setBackgroundColor(view, color);
    return view;
}

void place(TableView *table, QWidget *line, qreal x, qreal length)
{
    if (!table || !line)
        return;
    line->setObjectName(QStringLiteral("timelineTail"));
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    int section = table->numberOfSections() - 1;
    // Trailing sections may be empty: with row counts 3, 0 the search ends at section 0, row 2.
    while (section >= 0 && table->numberOfRowsInSection(section) == 0)
        --section;
    if (section < 0) {
        line->hide();
        return;
    }
    const QRectF last = table->rectForRowAtIndexPath(IndexPath(section, table->numberOfRowsInSection(section) - 1));
    table->setContentFrame(line, QRectF(x, last.bottom(), 1, length));
    // lower() puts a widget beneath all its siblings, so the background goes second to end up
    // under the line.
    line->lower();
    if (QWidget *background = table->backgroundView())
        background->lower();
    line->show();
}

void place(TableView *table, QPointer<QWidget> &line, qreal x, qreal length, const QColor &color)
{
    if (!line)
        line = TimelineTail::line(color);
    place(table, line.data(), x, length);
}

} // namespace TimelineTail
