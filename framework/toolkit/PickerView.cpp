/*
 * Shows columns of rows as drums, keeping for each column a selected row and a scroll offset that
 * lags behind it while an animation runs. Reloading reads row counts and sizes into m_columns and
 * lays the columns out; painting, hit testing and dragging work from that stored geometry. Taps,
 * drags and wheel steps end in settle(), which moves the column through selectRow() and then tells
 * the delegate. Later changes to the data source's row counts need a reload call to be seen.
 */
#include "PickerView.h"

#include "ClockAnimation.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
// Vertical travel up to this distance still counts as a tap.
constexpr qreal tapSlop = 4;
} // namespace

PickerView::PickerView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame.isNull() ? QRect(0, 0, 320, 216) : frame);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(PickerViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadAllComponents();
}

void PickerView::setDelegate(PickerViewDelegate *delegate)
{
    m_delegate = delegate;
    reloadAllComponents();
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    m_showsSelectionIndicator = shows;
    update();
}

int PickerView::numberOfRowsInComponent(int component) const
{
    return valid(component) ? m_columns[component].rows : 0;
}

QSizeF PickerView::rowSizeForComponent(int component) const
{
    if (!valid(component))
        return {};
    return {m_columns[component].width, m_columns[component].rowHeight};
}

QRectF PickerView::columnRect(int component) const
{
    if (!valid(component))
        return {};
    return {m_columns[component].x, 0, m_columns[component].width, qreal(height())};
}

int PickerView::selectedRowInComponent(int component) const
{
    if (!valid(component) || m_columns[component].rows <= 0)
        return -1;
    return m_columns[component].selected;
}

void PickerView::reloadAllComponents()
{
    PickerViewDataSource *ds = m_dataSource.get();
    const int n = ds ? qMax(0, ds->numberOfComponentsInPickerView(this)) : 0;
    // Resizing keeps the state of the columns that remain, so a reload preserves their selected
    // rows as far as the new row counts allow.
    m_columns.resize(n);
    for (int i = 0; i < n; ++i)
        readColumn(i);
    layoutColumns();
    update();
}

void PickerView::reloadComponent(int component)
{
    if (!valid(component))
        return;
    readColumn(component);
    layoutColumns();
    update();
}

void PickerView::readColumn(int component)
{
    Column &c = m_columns[component];
    PickerViewDataSource *ds = m_dataSource.get();
    c.rows = ds ? qMax(0, ds->pickerViewNumberOfRowsInComponent(this, component)) : 0;
    qreal h = 0;
    if (PickerViewDelegate *d = m_delegate.get())
        h = d->pickerViewRowHeightForComponent(this, component);
    c.rowHeight = h > 0 ? h : defaultRowHeight;
    // A column that shrank selects its new last row; an empty one falls back to 0, which
    // selectedRowInComponent() reports as -1.
    if (c.selected >= c.rows)
        c.selected = qMax(0, c.rows - 1);
    // A running animation writes the offset itself, so it is left alone here; otherwise the offset
    // is recomputed, because the row height may have changed.
    if (!c.animation || !c.animation->isRunning())
        c.offset = c.selected * c.rowHeight;
}

// Gives each column its delegate width or an equal share, then centres the whole group. At width
// 320, three columns without widths of their own get (320 - 8) / 3 = 104 each and start at 0, 108
// and 216. If the delegate asks for 100 each, the total is 308 and the first column starts at 6.
void PickerView::layoutColumns()
{
    const int n = int(m_columns.size());
    if (n == 0)
        return;
    const qreal share = (width() - columnSpacing * (n - 1)) / n;
    qreal total = 0;
    for (int i = 0; i < n; ++i) {
        qreal w = 0;
        if (PickerViewDelegate *d = m_delegate.get())
            w = d->pickerViewWidthForComponent(this, i);
        m_columns[i].width = w > 0 ? w : share;
        total += m_columns[i].width;
    }
    total += columnSpacing * (n - 1);
    qreal x = (width() - total) / 2;
    for (int i = 0; i < n; ++i) {
        m_columns[i].x = x;
        x += m_columns[i].width + columnSpacing;
    }
}

void PickerView::resizeEvent(QResizeEvent *)
{
    layoutColumns();
}

QString PickerView::titleForRow(int row, int component) const
{
    if (PickerViewDelegate *d = m_delegate.get())
        return d->pickerViewTitleForRow(const_cast<PickerView *>(this), row, component);
    return QString();
}

QWidget *PickerView::viewForRow(int row, int component)
{
    PickerViewDelegate *d = m_delegate.get();
    if (!d || !valid(component) || row < 0 || row >= m_columns[component].rows)
        return nullptr;
    Column &c = m_columns[component];
    QWidget *view = d->pickerViewViewForRow(this, row, component, c.reusingView.data());
    if (!view)
        return nullptr;
    // The picker takes over a newly supplied view and deletes the one it replaces, so the delegate
    // must not keep using the former. The view stays hidden because painting renders it into an
    // image.
    if (view != c.reusingView) {
        delete c.reusingView.data();
        c.reusingView = view;
        view->setParent(this);
        view->hide();
    }
    return view;
}

// The spacing between columns belongs to none of them, so a point there gives -1.
int PickerView::columnAt(qreal x) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (x >= m_columns[i].x && x < m_columns[i].x + m_columns[i].width)
            return i;
    }
    return -1;
}

int PickerView::rowAtPoint(const QPointF &point, int *component) const
{
    const int col = columnAt(point.x());
    if (component)
        *component = col;
    if (col < 0)
        return -1;
    const Column &c = m_columns[col];
    // Turns the point into a distance from the top of row 0. With height 216, row height 36 and
    // offset 72 (row 2 in the middle), y = 150 gives 150 - 108 + 72 + 18 = 132, and 132 / 36
    // rounds down to row 3.
    const qreal fromTop = point.y() - height() / 2.0 + c.offset + c.rowHeight / 2;
    const int row = int(std::floor(fromTop / c.rowHeight));
    return (row >= 0 && row < c.rows) ? row : -1;
}

bool PickerView::isAnimating(int component) const
{
    return valid(component) && m_columns[component].animation && m_columns[component].animation->isRunning();
}

void PickerView::scrollTo(int component, qreal offset, bool animated)
{
    Column &c = m_columns[component];
    // The former animation has to stop first, or two of them would write the same offset.
    if (c.animation)
        c.animation->stop();
    // The added 1 is there because qFuzzyCompare does not work when one of the values is 0, which
    // is the offset of row 0.
    if (!animated || qFuzzyCompare(c.offset + 1, offset + 1)) {
        c.offset = offset;
        update();
        return;
    }
    const qreal from = c.offset;
    QPointer<PickerView> self(this);
    // Each step looks the column up by index instead of holding a reference, since a reload during
    // the animation may reallocate m_columns or remove the column.
    c.animation = ClockAnimation::start(
        this, animationMs,
        [self, component, from, offset](qreal p) {
            if (!self || !self->valid(component))
                return;
            self->m_columns[component].offset = from + (offset - from) * p;
            self->update();
        },
        {}, QEasingCurve::OutCubic);
}

void PickerView::selectRow(int row, int component, bool animated)
{
    if (!valid(component) || m_columns[component].rows <= 0)
        return;
    Column &c = m_columns[component];
    // The selection changes before the wheel moves, so selectedRowInComponent() already gives the
    // target row during the animation.
    c.selected = qBound(0, row, c.rows - 1);
    scrollTo(component, c.selected * c.rowHeight, animated);
}

// Common end of every user gesture. The delegate is called last, when the new selection is already
// in place, and it is called even if the row is the one that was selected before.
void PickerView::settle(int component, int row)
{
    if (!valid(component) || m_columns[component].rows <= 0)
        return;
    selectRow(row, component, true);
    if (PickerViewDelegate *d = m_delegate.get())
        d->pickerViewDidSelectRow(this, m_columns[component].selected, component);
}

void PickerView::userSelectRow(int row, int component)
{
    settle(component, row);
}

void PickerView::mousePressEvent(QMouseEvent *event)
{
    m_dragColumn = columnAt(event->position().x());
    m_dragMoved = false;
    if (m_dragColumn < 0)
        return;
    Column &c = m_columns[m_dragColumn];
    // Catching a moving wheel stops it where it is, so the drag starts from the offset on screen.
    if (c.animation)
        c.animation->stop();
    m_dragStartY = event->position().y();
    m_dragStartOffset = c.offset;
}

void PickerView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragColumn < 0 || !valid(m_dragColumn))
        return;
    const qreal dy = event->position().y() - m_dragStartY;
    // Once set, this stays set until the next press, so moving back to the starting point does not
    // turn the drag into a tap again.
    if (std::abs(dy) > tapSlop)
        m_dragMoved = true;
    if (!m_dragMoved)
        return;
    Column &c = m_columns[m_dragColumn];
    const qreal maxOffset = qMax<qreal>(0, (c.rows - 1) * c.rowHeight);
    // Dragging down lowers the offset and brings earlier rows to the middle. Ten rows of height 36
    // limit it to 0 to 324, so the first and last rows can reach the band but not pass it.
    c.offset = qBound<qreal>(0, m_dragStartOffset - dy, maxOffset);
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent *event)
{
    const int col = m_dragColumn;
    // Cleared before the checks, so that an early return leaves no drag behind.
    m_dragColumn = -1;
    if (!valid(col) || m_columns[col].rows <= 0)
        return;
    const Column &c = m_columns[col];
    int row;
    if (m_dragMoved) {
        // A drag settles on the nearest row: offset 100 with row height 36 is 2.78 rows, so row 3.
        row = int(std::lround(c.offset / c.rowHeight));
    } else {
        row = rowAtPoint(event->position());
        // A tap beyond the rows settles on the selected row again, which also brings home a wheel
        // that the press stopped halfway.
        if (row < 0)
            row = c.selected;
    }
    settle(col, row);
}

void PickerView::wheelEvent(QWheelEvent *event)
{
    const int col = columnAt(event->position().x());
    // Movement left over from another column or an earlier touchpad gesture must not count towards
    // this one.
    if (event->phase() == Qt::ScrollBegin || col != m_wheelColumn) {
        m_wheelColumn = col;
        m_wheelRemainder = 0;
    }
    if (col < 0 || m_columns[col].rows <= 0)
        return;
    event->accept();
    // A touchpad reports points (a row per row height), a mouse wheel eighths of a degree (a row per
    // notch of 120); steps smaller than a row add up.
    const bool pixels = !event->pixelDelta().isNull();
    const qreal step = pixels ? m_columns[col].rowHeight : 120;
    m_wheelRemainder += pixels ? event->pixelDelta().y() : event->angleDelta().y();
    // The cast rounds towards zero, and the rest is kept for the next event: an angle sum of -180
    // gives -1 row and leaves -60. A positive sum moves to earlier rows, hence the subtraction
    // below.
    const int rows = int(m_wheelRemainder / step);
    if (rows == 0)
        return;
    m_wheelRemainder -= rows * step;
    settle(col, m_columns[col].selected - rows);
}

void PickerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal h = height();
    p.fillRect(rect(), m_background);

    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        if (c.rows <= 0)
            continue;
        const QRectF colRect(c.x, 0, c.width, h);
        p.save();
        p.setClipRect(colRect);
        const qreal half = h / 2;
        // Only rows that can touch the visible height are visited. With height 216, row height 36
        // and offset 72, the range is -1 to 5, cut to start at row 0 and to end at the column's
        // last row.
        const int first = qMax(0, int(std::floor((c.offset - half) / c.rowHeight)));
        const int last = qMin(c.rows - 1, int(std::ceil((c.offset + half) / c.rowHeight)));
        for (int row = first; row <= last; ++row) {
            const qreal centreY = half + row * c.rowHeight - c.offset;
            const QRectF rowRect(c.x, centreY - c.rowHeight / 2, c.width, c.rowHeight);
            if (QWidget *view = viewForRow(row, i)) {
                // Drawn through an image of its own: the view is a hidden child of this picker.
                const qreal dpr = devicePixelRatioF();
                // The image is sized in device pixels, so the view stays sharp on high-density
                // screens.
                QImage image((QSizeF(view->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(Qt::transparent);
                // The view has to be rendered before the next row is requested, since the delegate
                // may return the same widget with new content. Without the window background flag,
                // the picker's own background shows through.
                view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                p.drawImage(QPointF(c.x + view->x(), std::round(centreY - view->height() / 2.0)), image);
            } else {
                p.setPen(Qt::black);
                QFont f = font();
                f.setPixelSize(20);
                p.setFont(f);
                p.drawText(rowRect, Qt::AlignCenter, titleForRow(row, i));
            }
        }
        p.restore();
    }

    // Fade towards the top and bottom edges, as on a drum.
    QLinearGradient fade(0, 0, 0, h);
    QColor edge = m_background;
    edge.setAlpha(230);
    // The clear stops use the background colour with zero alpha, so only the opacity changes along
    // the fade and not the hue.
    QColor clear = m_background;
    clear.setAlpha(0);
    fade.setColorAt(0, edge);
    fade.setColorAt(0.35, clear);
    fade.setColorAt(0.65, clear);
    fade.setColorAt(1, edge);
    p.fillRect(rect(), fade);

    if (m_showsSelectionIndicator && !m_columns.isEmpty()) {
        // The band spans from the first column to the last, but its height comes from the first
        // column alone.
        const qreal rh = m_columns.first().rowHeight;
        const qreal left = m_columns.first().x;
        const qreal right = m_columns.last().x + m_columns.last().width;
        const QRectF band(left, h / 2 - rh / 2, right - left, rh);
        p.fillRect(band, QColor(0, 91, 172, 18));
        p.setPen(QPen(QColor(0xc8, 0xc7, 0xcc), 1));
        p.drawLine(band.topLeft(), band.topRight());
        p.drawLine(band.bottomLeft(), band.bottomRight());
    }
}
