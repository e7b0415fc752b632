#pragma once

#include "Clock.h"
#include "ClockAnimation.h"
#include "DelegatePointer.h"
#include "Geometry.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class ScrollView;

// Scroll events, all optional.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView *scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewWillBeginDragging(ScrollView *scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate)
    {
        Q_UNUSED(scrollView) Q_UNUSED(willDecelerate)
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView *scrollView) { Q_UNUSED(scrollView) }
    virtual void scrollViewDidEndDecelerating(ScrollView *scrollView) { Q_UNUSED(scrollView) }
    // An animated setContentOffset() or scrollRectToVisible() arrived (not called when cancelled).
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *scrollView) { Q_UNUSED(scrollView) }
};

// A scrolling area in points. Content subviews are placed in content coordinates (which may be
// negative: a header above the content sits at y < 0) and move with the content offset, the
// content point shown at the view's top-left corner. The offset rests within
// [-inset.top, contentHeight + inset.bottom - height] (likewise in x); while the user drags it may
// go beyond, at half the finger's speed, and it settles back into range when the drag ends.
// setContentOffset() takes any value and never clamps; changes of inset, content size or view size
// pull a resting offset back into range. Drags and their settling happen at once, so the offset
// logic can be driven by direct calls: beginDragging(), dragBy(), endDragging(). An animated
// setContentOffset() or scrollRectToVisible() moves the offset over scrollAnimationMsec (ease in-out,
// on the Clock) and then tells the delegate; a non-animated set, a drag or a wheel turn cancels it.
//
// A mouse wheel or touchpad moves the offset within range along the axis it turns on; on an axis
// the view cannot scroll the event goes on to the parent. Wheel input ends with the touchpad's
// ScrollEnd, or after a pause of a phase-less wheel; a paging view then settles on a page as a
// drag's release does and reports a finished deceleration. A wheel turn that arrives at an end
// counts as a drag released just past that end, so what such a drag starts (loading more rows,
// or older ones) starts for the wheel too, once per arrival.
class ScrollView : public QWidget
{
    Q_OBJECT
public:
    using EdgeInsets = Geometry::EdgeInsets;

    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    ScrollViewDelegate *scrollDelegate() const { return m_scrollDelegate.get(); }
    void setScrollDelegate(ScrollViewDelegate *delegate) { m_scrollDelegate = delegate; }

    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &offset, bool animated = false);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets &inset);
    QPointF minimumContentOffset() const;
    // Whether a drag to the right would scroll the content: it scrolls sideways and is away from its
    // left end (a screen-wide back swipe leaves such a drag to it).
    bool scrollsOnDragRight() const;
    // Whether the view's bottom edge is beyond the end of the content (a drag past the last row).
    bool isScrolledPastContentEnd() const { return m_offset.y() + height() > m_contentSize.height(); }
    QPointF maximumContentOffset() const;
    // Whether the view rests at the end of content taller than the view.
    bool isScrolledToContentEnd() const
    {
        return maximumContentOffset().y() > minimumContentOffset().y() && m_offset.y() >= maximumContentOffset().y();
    }
    // Scrolls the least distance that shows `rect` (content coordinates).
    void scrollRectToVisible(const QRectF &rect, bool animated = false);
    static constexpr int scrollAnimationMsec = 300;
    // Whether an animated offset change is under way.
    bool isScrollAnimating() const;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool paging) { m_pagingEnabled = paging; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; }

    bool isDragging() const { return m_dragging; }
    bool isTracking() const { return m_tracking; }
    bool isDecelerating() const { return m_decelerating; }
    // Whether wheel or touchpad input is under way (it ends with ScrollEnd or a pause).
    bool isWheelScrolling() const { return m_wheelScrolling; }
    // The pause after which a mouse wheel's input counts as ended (touchpads end with ScrollEnd;
    // without one, after the longer pause).
    static constexpr int wheelPauseMsec = 200;
    static constexpr int touchpadPauseMsec = 1000;
    // A paging drag let go faster than flickSpeed points per millisecond (measured over the last
    // flickWindowMs) moves on once it went a third of a page; a slower one settles on the nearest page.
    static constexpr qreal flickSpeed = 0.3;
    static constexpr qint64 flickWindowMs = 100;

    // Drag driving: what mouse drags do, callable directly. `fingerDelta` is the finger's
    // movement: moving down (positive y) pulls the content down (the offset decreases).
    void beginDragging();
    void dragBy(const QPointF &fingerDelta);
    void endDragging();

    // Content subviews (reparented to this view; not deleted when removed).
    void addContentSubview(QWidget *view, const QRectF &frame);
    void setContentFrame(QWidget *view, const QRectF &frame);
    QRectF contentFrame(QWidget *view) const;
    void removeContentSubview(QWidget *view);
    bool isContentSubview(QWidget *view) const { return m_frames.contains(view); }
    // The content rectangle now shown.
    QRectF visibleContentRect() const;

signals:
    void didScroll();

protected:
    // Called after every offset change, before the delegate hears of it.
    virtual void contentOffsetChanged() {}
    // A press and release without a drag (position in view coordinates).
    virtual void handleTap(const QPointF &position) { Q_UNUSED(position) }
    // A drag that starts mostly sideways on a view that cannot scroll sideways; answer true to
    // take it (the scroll view then ignores the rest of the gesture).
    virtual bool handleSidewaysSwipe(const QPointF &pressPosition, qreal dx)
    {
        Q_UNUSED(pressPosition) Q_UNUSED(dx) return false;
    }
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void placeContentSubviews();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyOffset(const QPointF &offset);
    void stopScrollAnimation();
    void clampIfResting();
    QPointF restingOffset() const;
    // Where a paging view settles after moving from `start`.
    QPointF pageTarget(const QPointF &start, bool flick) const;
    // Whether the drag was let go moving at flickSpeed or more (over the last flickWindowMs).
    bool releasedAsFlick() const;
    // Moves to `target` as a deceleration the delegate hears of.
    void decelerateTo(const QPointF &target);
    void endWheelScrolling();
    // A wheel arrived at an end: a drag released just past it in `direction` (offset change).
    void passEndByWheel(const QPointF &direction);

    DelegatePointer<ScrollViewDelegate> m_scrollDelegate;
    QPointF m_offset;
    bool m_wheelScrolling = false;
    bool m_wheelMoved = false; // the wheel moved the offset since the view last settled
    QPointF m_wheelStartOffset;
    ClockTimer m_wheelPause;
    ClockAnimation *m_scrollAnimation = nullptr; // made on first use
    QSizeF m_contentSize;
    EdgeInsets m_inset;
    QHash<QWidget *, QRectF> m_frames;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_pagingEnabled = false;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_dragging = false;
    bool m_tracking = false;
    bool m_decelerating = false;
    bool m_swipeTaken = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    QPointF m_dragStartOffset;
    QList<std::pair<qint64, QPointF>> m_dragSamples; // (framework clock ms, offset) while dragging
};
