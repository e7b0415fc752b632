#include "ScrollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

namespace {
// Moves `offset` by `change` along one axis; the part beyond [lo, hi] counts half.
qreal rubberBand(qreal offset, qreal change, qreal lo, qreal hi, bool bounce)
{
    qreal next = offset + change;
    if (change < 0 && next < lo) {
        const qreal inside = qBound<qreal>(0, offset - lo, -change);
        next = offset - inside + (change + inside) * 0.5;
    } else if (change > 0 && next > hi) {
        const qreal inside = qBound<qreal>(0, hi - offset, change);
        next = offset + inside + (change - inside) * 0.5;
    }
    if (!bounce)
        next = qBound(lo, next, qMax(lo, hi));
    return next;
}
} // namespace

ScrollView::ScrollView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

ScrollView::~ScrollView()
{
    m_scrollDelegate = nullptr;
    // Children outlive this part of the object: their destruction must not reach m_frames.
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    m_frames.clear();
}

QPointF ScrollView::minimumContentOffset() const
{
    return QPointF(-m_inset.left, -m_inset.top);
}

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF lo = minimumContentOffset();
    return QPointF(qMax(lo.x(), m_contentSize.width() + m_inset.right - width()),
                   qMax(lo.y(), m_contentSize.height() + m_inset.bottom - height()));
}

QPointF ScrollView::restingOffset() const
{
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    return QPointF(qBound(lo.x(), m_offset.x(), hi.x()), qBound(lo.y(), m_offset.y(), hi.y()));
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    Q_UNUSED(animated)
    applyOffset(offset);
}

void ScrollView::applyOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    placeContentSubviews();
    QPointer<ScrollView> self(this);
    contentOffsetChanged();
    if (!self)
        return;
    if (ScrollViewDelegate *d = m_scrollDelegate.get())
        d->scrollViewDidScroll(this);
    if (self)
        emit didScroll();
}

void ScrollView::clampIfResting()
{
    if (m_dragging)
        return;
    applyOffset(restingOffset());
}

void ScrollView::setContentSize(const QSizeF &size)
{
    if (m_contentSize == size)
        return;
    m_contentSize = size;
    clampIfResting();
}

void ScrollView::setContentInset(const EdgeInsets &inset)
{
    if (m_inset == inset)
        return;
    m_inset = inset;
    clampIfResting();
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    Q_UNUSED(animated)
    QPointF target = m_offset;
    if (rect.bottom() > m_offset.y() + height())
        target.setY(rect.bottom() - height());
    if (rect.top() < target.y())
        target.setY(rect.top());
    if (rect.right() > m_offset.x() + width())
        target.setX(rect.right() - width());
    if (rect.left() < target.x())
        target.setX(rect.left());
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    applyOffset(QPointF(qBound(lo.x(), target.x(), hi.x()), qBound(lo.y(), target.y(), hi.y())));
}

bool ScrollView::canScrollHorizontally() const
{
    return m_alwaysBounceHorizontal || m_contentSize.width() + m_inset.left + m_inset.right > width();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || m_contentSize.height() + m_inset.top + m_inset.bottom > height();
}

void ScrollView::beginDragging()
{
    if (m_dragging)
        return;
    m_dragging = true;
    m_dragStartOffset = m_offset;
    if (ScrollViewDelegate *d = m_scrollDelegate.get())
        d->scrollViewWillBeginDragging(this);
}

void ScrollView::dragBy(const QPointF &fingerDelta)
{
    if (!m_dragging)
        beginDragging();
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    QPointF next = m_offset;
    if (canScrollHorizontally())
        next.setX(rubberBand(m_offset.x(), -fingerDelta.x(), lo.x(), hi.x(), m_bounces));
    if (canScrollVertically())
        next.setY(rubberBand(m_offset.y(), -fingerDelta.y(), lo.y(), hi.y(), m_bounces));
    applyOffset(next);
}

void ScrollView::endDragging()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    QPointer<ScrollView> self(this);
    QPointF target = restingOffset();
    if (m_pagingEnabled && width() > 0 && height() > 0) {
        // Settle on the page the drag moved towards once it went a third of the way.
        auto page = [](qreal start, qreal now, qreal size) {
            const qreal startPage = std::round(start / size);
            const qreal moved = (now - startPage * size) / size;
            if (moved > 1.0 / 3)
                return startPage + std::ceil(moved - 1.0 / 3);
            if (moved < -1.0 / 3)
                return startPage + std::floor(moved + 1.0 / 3);
            return startPage;
        };
        const QPointF lo = minimumContentOffset();
        const QPointF hi = maximumContentOffset();
        target.setX(qBound(lo.x(), page(m_dragStartOffset.x(), m_offset.x(), width()) * width(), hi.x()));
        target.setY(qBound(lo.y(), page(m_dragStartOffset.y(), m_offset.y(), height()) * height(), hi.y()));
    }
    const bool willDecelerate = target != m_offset;
    if (ScrollViewDelegate *d = m_scrollDelegate.get())
        d->scrollViewDidEndDragging(this, willDecelerate);
    if (!self)
        return;
    if (!willDecelerate)
        return;
    // The delegate may have changed the inset: settle against the current range.
    if (!m_pagingEnabled)
        target = restingOffset();
    m_decelerating = true;
    if (ScrollViewDelegate *d = m_scrollDelegate.get())
        d->scrollViewWillBeginDecelerating(this);
    if (!self)
        return;
    applyOffset(target);
    if (!self)
        return;
    m_decelerating = false;
    if (ScrollViewDelegate *d = m_scrollDelegate.get())
        d->scrollViewDidEndDecelerating(this);
}

void ScrollView::addContentSubview(QWidget *view, const QRectF &frame)
{
    if (!view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    if (!m_frames.contains(view))
        connect(view, &QObject::destroyed, this, [this, view]() { m_frames.remove(view); });
    m_frames.insert(view, frame);
    view->setGeometry(frame.translated(-m_offset).toRect());
    view->show();
}

void ScrollView::setContentFrame(QWidget *view, const QRectF &frame)
{
    if (!m_frames.contains(view)) {
        addContentSubview(view, frame);
        return;
    }
    m_frames[view] = frame;
    view->setGeometry(frame.translated(-m_offset).toRect());
}

QRectF ScrollView::contentFrame(QWidget *view) const
{
    return m_frames.value(view);
}

void ScrollView::removeContentSubview(QWidget *view)
{
    if (m_frames.remove(view))
        disconnect(view, &QObject::destroyed, this, nullptr);
}

QRectF ScrollView::visibleContentRect() const
{
    return QRectF(m_offset, QSizeF(size()));
}

void ScrollView::placeContentSubviews()
{
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it)
        it.key()->setGeometry(it.value().translated(-m_offset).toRect());
}

void ScrollView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_tracking = true;
    m_swipeTaken = false;
    m_pressPos = m_lastPos = event->position();
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    const QPointF pos = event->position();
    if (!m_dragging && !m_swipeTaken) {
        const QPointF moved = pos - m_pressPos;
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        if (std::abs(moved.x()) > std::abs(moved.y()) && !canScrollHorizontally()
            && handleSidewaysSwipe(m_pressPos, moved.x())) {
            m_swipeTaken = true;
            return;
        }
        if (!m_scrollEnabled)
            return;
        beginDragging();
        m_lastPos = m_pressPos;
    }
    if (m_dragging) {
        dragBy(pos - m_lastPos);
        m_lastPos = pos;
    }
}

void ScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    if (m_dragging)
        endDragging();
    else if (!m_swipeTaken)
        handleTap(event->position());
    m_swipeTaken = false;
}

void ScrollView::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollEnabled || m_dragging)
        return;
    const QPoint delta = event->angleDelta();
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    QPointF next = m_offset - QPointF(delta.x(), delta.y()) / 3.0;
    next = QPointF(qBound(lo.x(), next.x(), hi.x()), qBound(lo.y(), next.y(), hi.y()));
    QPointer<ScrollView> self(this);
    m_wheelScrolling = true;
    applyOffset(next);
    if (self)
        m_wheelScrolling = false;
    event->accept();
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clampIfResting();
    contentOffsetChanged();
}
