/*
 * Keeps a content offset, moves the registered child widgets to match it, and turns mouse, wheel
 * and direct calls into offset changes. Every change goes through applyOffset(), which places the
 * subviews first and then tells the subclass hook, the delegate and didScroll(). A drag runs
 * through beginDragging(), dragBy() and endDragging(), and settles in decelerateTo(), as wheel
 * input on a paging view does. Hook and delegate calls may destroy the view, so methods that go on
 * afterwards hold a QPointer to it and return once that is null. While m_dragging is set, size and
 * inset changes do not clamp the offset.
 */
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
    // Movement back from beyond one end takes neither branch below unless it crosses the other
    // end, so it counts in full.
    qreal next = offset + change;
    if (change < 0 && next < lo) {
        // The part still inside the range counts in full. With lo 0, offset 10 and change -30,
        // inside is 10 and the other -20 is halved, giving -10. From an offset already below lo,
        // inside is 0 and the whole change is halved.
        const qreal inside = qBound<qreal>(0, offset - lo, -change);
        next = offset - inside + (change + inside) * 0.5;
    } else if (change > 0 && next > hi) {
        const qreal inside = qBound<qreal>(0, hi - offset, change);
        next = offset + inside + (change - inside) * 0.5;
    }
    // Without bounce the overshoot is cut off at the end of the range; qMax keeps the bounds in
    // order for qBound.
    if (!bounce)
        next = qBound(lo, next, qMax(lo, hi));
    return next;
}
} // namespace

ScrollView::ScrollView(QWidget *parent)
    : QWidget(parent)
{
    // Lets a style sheet background paint on this QWidget subclass.
    setAttribute(Qt::WA_StyledBackground, true);
    // Single shot, because each wheel event restarts the timer: it fires once, when the events
    // have paused.
    m_wheelPause.setSingleShot(true);
    connect(&m_wheelPause, &ClockTimer::timeout, this, &ScrollView::endWheelScrolling);
}

ScrollView::~ScrollView()
{
    // Cleared first, so nothing that runs during destruction can reach the delegate through this
    // view.
    m_scrollDelegate = nullptr;
    stopScrollAnimation();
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
    // Content smaller than the view would give a maximum below the minimum; qMax then collapses
    // the range to the minimum. Content 300 high in a view of 500 without insets gives 0, not
    // -200.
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
    // Stopped even for a non-animated set, or the next animation step would overwrite the new
    // offset.
    stopScrollAnimation();
    // An animated call to the offset already shown starts no animation, so the delegate gets no
    // end call for it.
    if (!animated || offset == m_offset) {
        applyOffset(offset);
        return;
    }
    if (!m_scrollAnimation)
        m_scrollAnimation = new ClockAnimation(this);
    // Captured by value: each step interpolates from this fixed start, not from the offset the
    // previous step left. From 0 to 200, progress 0.25 gives 50.
    const QPointF from = m_offset;
    m_scrollAnimation->start(
        scrollAnimationMsec, QEasingCurve::InOutQuad,
        [this, from, offset](qreal p) { applyOffset(from + (offset - from) * p); },
        [this, offset]() {
            // Not when the last step's scroll event moved the offset elsewhere.
            if (m_offset != offset)
                return;
            if (ScrollViewDelegate *d = m_scrollDelegate.get())
                d->scrollViewDidEndScrollingAnimation(this);
        });
}

bool ScrollView::isScrollAnimating() const
{
    return m_scrollAnimation && m_scrollAnimation->isRunning();
}

void ScrollView::stopScrollAnimation()
{
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
}

void ScrollView::applyOffset(const QPointF &offset)
{
    // Setting the current offset again notifies nobody, which also ends the recursion when a
    // listener sets the same offset from its callback.
    if (offset == m_offset)
        return;
    // Stored and applied to the subviews before anyone is told, so listeners see the new state and
    // may call back into the view.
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
    // A drag may hold the offset beyond the range on purpose; endDragging() settles it against the
    // range valid by then.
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
    QPointF target = m_offset;
    if (rect.bottom() > m_offset.y() + height())
        target.setY(rect.bottom() - height());
    // Compared with target, not m_offset, so the top edge wins when the rectangle is taller than
    // the view. With height 100 and offset 0, a rectangle from 50 to 250 first gives 150, then 50.
    // The left edge wins in the same way.
    if (rect.top() < target.y())
        target.setY(rect.top());
    if (rect.right() > m_offset.x() + width())
        target.setX(rect.right() - width());
    if (rect.left() < target.x())
        target.setX(rect.left());
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    // Unlike a plain setContentOffset(), the result is kept in range, so a rectangle near the end
    // of the content cannot leave the view resting past it.
    setContentOffset(QPointF(qBound(lo.x(), target.x(), hi.x()), qBound(lo.y(), target.y(), hi.y())), animated);
}

bool ScrollView::canScrollHorizontally() const
{
    // The bounce flag makes content that fits draggable too. wheelEvent() does not use this test
    // but needs a real range to move in.
    return m_alwaysBounceHorizontal || m_contentSize.width() + m_inset.left + m_inset.right > width();
}

bool ScrollView::scrollsOnDragRight() const
{
    return canScrollHorizontally() && m_offset.x() > minimumContentOffset().x();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || m_contentSize.height() + m_inset.top + m_inset.bottom > height();
}

void ScrollView::beginDragging()
{
    if (m_dragging)
        return;
    // The drag starts from wherever a running animation had got to.
    stopScrollAnimation();
    m_dragging = true;
    m_dragStartOffset = m_offset;
    // The first sample is the start itself, so releasedAsFlick() has a reference even for a drag
    // shorter than flickWindowMs.
    m_dragSamples = {{Clock::instance().nowMSecs(), m_offset}};
    if (ScrollViewDelegate *d = m_scrollDelegate.get())
        d->scrollViewWillBeginDragging(this);
}

void ScrollView::dragBy(const QPointF &fingerDelta)
{
    // Lets a caller start with dragBy() alone; the delegate still hears of the drag's beginning
    // first.
    if (!m_dragging)
        beginDragging();
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    QPointF next = m_offset;
    // On an axis that cannot scroll, the finger's movement is dropped and the offset stays as it
    // is.
    if (canScrollHorizontally())
        next.setX(rubberBand(m_offset.x(), -fingerDelta.x(), lo.x(), hi.x(), m_bounces));
    if (canScrollVertically())
        next.setY(rubberBand(m_offset.y(), -fingerDelta.y(), lo.y(), hi.y(), m_bounces));
    applyOffset(next);
    const qint64 at = Clock::instance().nowMSecs();
    // Records the offset really reached, after rubber-banding and any listener's change, not the
    // finger's position. With samples at 0, 40, 90 and 150 ms, the loop below drops only the one
    // at 0, as the one at 40 is already 110 ms old.
    m_dragSamples.append({at, m_offset});
    // Keep what the release speed needs: the newest sample at least flickWindowMs old and those after.
    while (m_dragSamples.size() > 2 && at - m_dragSamples.at(1).first >= flickWindowMs)
        m_dragSamples.removeFirst();
}

bool ScrollView::releasedAsFlick() const
{
    if (m_dragSamples.isEmpty())
        return true;
    const qint64 at = Clock::instance().nowMSecs();
    // Speed over the last flickWindowMs: from the newest sample that old (else the first) to now.
    auto reference = m_dragSamples.constFirst();
    // Samples are in time order, so the last match is the newest one old enough. If the finger
    // rested for 100 ms before release, that is the final sample, the distance is 0 and the
    // release counts as slow.
    for (const auto &sample : m_dragSamples) {
        if (at - sample.first >= flickWindowMs)
            reference = sample;
    }
    const qint64 elapsed = at - reference.first;
    if (elapsed <= 0)
        return true; // moves with no time between them (made by code)
    const QPointF moved = m_offset - reference.second;
    // The faster axis decides: 44 points in 110 ms is 0.4 per millisecond, a flick.
    return std::max(std::abs(moved.x()), std::abs(moved.y())) / qreal(elapsed) >= flickSpeed;
}

QPointF ScrollView::pageTarget(const QPointF &start, bool flick) const
{
    // The page size is a divisor below, so an empty view falls back to plain clamping.
    if (width() <= 0 || height() <= 0)
        return restingOffset();
    // A flick goes to the page the offset moved towards once it went a third of the way; a slow
    // release settles on the nearest page.
    auto page = [flick](qreal from, qreal now, qreal size) {
        if (!flick)
            return std::round(now / size);
        // Pages count from offset 0. With size 300 and a start at 0, a flick at 120 has moved 0.4
        // and goes to page 1, while at 90 it returns to page 0. A slow release at 120 rounds to
        // page 0.
        const qreal startPage = std::round(from / size);
        const qreal moved = (now - startPage * size) / size;
        if (moved > 1.0 / 3)
            return startPage + std::ceil(moved - 1.0 / 3);
        if (moved < -1.0 / 3)
            return startPage + std::floor(moved + 1.0 / 3);
        return startPage;
    };
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    // The last page may be shorter than the view: content 700 wide in a view of 300 ends at 400,
    // not at page 2's 600.
    return QPointF(qBound(lo.x(), page(start.x(), m_offset.x(), width()) * width(), hi.x()),
                   qBound(lo.y(), page(start.y(), m_offset.y(), height()) * height(), hi.y()));
}

void ScrollView::endDragging()
{
    if (!m_dragging)
        return;
    // Cleared before the delegate is called, so a size or inset change made there clamps the
    // offset at once.
    m_dragging = false;
    QPointer<ScrollView> self(this);
    QPointF target = m_pagingEnabled ? pageTarget(m_dragStartOffset, releasedAsFlick()) : restingOffset();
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
    decelerateTo(target);
}

void ScrollView::decelerateTo(const QPointF &target)
{
    QPointer<ScrollView> self(this);
    stopScrollAnimation();
    // This settling covers the wheel movement so far, so endWheelScrolling() will not settle a
    // second time.
    m_wheelMoved = false;
    m_decelerating = true;
    if (ScrollViewDelegate *d = m_scrollDelegate.get())
        d->scrollViewWillBeginDecelerating(this);
    if (!self)
        return;
    // The move is a single step, so isDecelerating() is true just for the callbacks made between
    // here and the reset below.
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
    // Adding a known view again only updates its frame; a second connection would be redundant.
    // The lambda uses the pointer as a key and does not touch the dying widget.
    if (!m_frames.contains(view))
        connect(view, &QObject::destroyed, this, [this, view]() { m_frames.remove(view); });
    m_frames.insert(view, frame);
    view->setGeometry(frame.translated(-m_offset).toRect());
    // QWidget::setParent() hides the widget, so it has to be shown again.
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
    // The view stays a child where it last was and merely stops following the offset. Dropping the
    // connection lets a later add connect afresh.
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
    // A press ends wheel input: a paging view settles first.
    QPointer<ScrollView> self(this);
    // Done before tracking starts, since settling calls the delegate, which may destroy the view.
    endWheelScrolling();
    if (!self)
        return;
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
        // Below this distance the gesture can still become a tap on release.
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        // Asked before the m_scrollEnabled test, so a subclass can take sideways swipes while
        // scrolling is off.
        if (std::abs(moved.x()) > std::abs(moved.y()) && !canScrollHorizontally()
            && handleSidewaysSwipe(m_pressPos, moved.x())) {
            m_swipeTaken = true;
            return;
        }
        if (!m_scrollEnabled)
            return;
        beginDragging();
        // The first step is measured from the press, so the distance spent on passing the
        // threshold still moves the content.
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
    // Swallowed rather than ignored, so the parent does not scroll under a drag.
    if (m_dragging) {
        event->accept();
        return;
    }
    // Points: a touchpad gives pixels, a wheel notch (120) moves 40.
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                         : QPointF(event->angleDelta()) / 3.0;
    // One axis per event; a tie goes to the vertical one.
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    const bool canMove = m_scrollEnabled && !delta.isNull() && (sideways ? hi.x() > lo.x() : hi.y() > lo.y());
    if (!canMove) {
        // A touchpad's ScrollBegin carries no movement yet: left to Qt, the first movement picks
        // the view that takes the gesture.
        if (event->phase() == Qt::ScrollEnd && m_wheelScrolling) {
            endWheelScrolling();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    event->accept();
    stopScrollAnimation();
    if (!m_wheelScrolling) {
        m_wheelScrolling = true;
        // Kept for the whole run of events, as pageTarget() judges the total distance moved.
        m_wheelStartOffset = m_offset;
    }
    QPointF next = m_offset;
    if (sideways)
        next.setX(qBound(lo.x(), m_offset.x() - delta.x(), hi.x()));
    else
        next.setY(qBound(lo.y(), m_offset.y() - delta.y(), hi.y()));
    const QPointF change = next - m_offset;
    QPointer<ScrollView> self(this);
    // At an end further turns give no change, so passEndByWheel() runs on arrival and not on each
    // later event.
    if (!change.isNull()) {
        m_wheelMoved = true;
        applyOffset(next);
        if (!self)
            return;
        const bool arrived = sideways ? (change.x() < 0 ? next.x() <= lo.x() : next.x() >= hi.x())
                                      : (change.y() < 0 ? next.y() <= lo.y() : next.y() >= hi.y());
        if (arrived) {
            passEndByWheel(sideways ? QPointF(change.x() < 0 ? -1 : 1, 0) : QPointF(0, change.y() < 0 ? -1 : 1));
            if (!self)
                return;
            // The simulated drag has already settled the view, so later wheel movement is measured
            // from here.
            m_wheelStartOffset = m_offset;
        }
    }
    if (event->phase() == Qt::ScrollEnd)
        endWheelScrolling();
    else
        m_wheelPause.start(event->phase() == Qt::NoScrollPhase ? wheelPauseMsec : touchpadPauseMsec);
}

void ScrollView::passEndByWheel(const QPointF &direction)
{
    // Half the finger's movement shows beyond the end: one point past it.
    QPointer<ScrollView> self(this);
    beginDragging();
    // The offset moves against the finger, hence the minus sign. Without bounce the offset stays
    // at the end, but the drag callbacks still come.
    if (self)
        dragBy(-direction * 2);
    if (self)
        endDragging();
}

void ScrollView::endWheelScrolling()
{
    m_wheelPause.stop();
    if (!m_wheelScrolling)
        return;
    // Cleared before settling, so a call made from a delegate callback returns early.
    m_wheelScrolling = false;
    // Wheel input has no release speed and is judged as a flick: a third of a page is enough to
    // move on.
    if (m_pagingEnabled && m_wheelMoved)
        decelerateTo(pageTarget(m_wheelStartOffset, true));
    else
        m_wheelMoved = false;
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clampIfResting();
    // Called even if the offset stayed the same, because the visible rectangle has changed size.
    contentOffsetChanged();
}
