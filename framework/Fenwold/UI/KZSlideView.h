#pragma once

#include "DelegatePointer.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <memory>

class ClockAnimation;
class KZSlideView;

// Where a slide view goes when it opens.
enum KZSlideViewDirection {
    KZSlideViewDirectionRight = 1092,
    KZSlideViewDirectionLeft = 1093,
    KZSlideViewDirectionDown = 1094,
    KZSlideViewDirectionUp = 1095,
};

// The drag on a slide view: its phase and the finger's movement since the touch began.
class KZPanGestureRecognizer
{
public:
    enum State { Possible, Began, Changed, Ended, Cancelled };

    explicit KZPanGestureRecognizer(QWidget *view = nullptr) : m_view(view) {}

    QWidget *view() const { return m_view; }
    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    QPointF translation() const { return m_translation; }
    void setTranslation(const QPointF &translation) { m_translation = translation; }
    bool isFinished() const { return m_state == Ended || m_state == Cancelled; }

private:
    QPointer<QWidget> m_view;
    State m_state = Possible;
    QPointF m_translation;
};

// The geometry of a slide: closed at `origin`, open `slideDistance` away in `direction`. No widgets.
class KZSlideTrack
{
public:
    int direction = KZSlideViewDirectionLeft;
    QPointF origin;
    qreal slideDistance = 0;

    static bool isKnownDirection(int direction);
    static bool isVertical(int direction);
    // The frame origin when open; `origin` for an unknown direction.
    QPointF openOrigin() const;
    // The origin for a drag that began at `panOrigin` and moved by `translation`: along the slide
    // axis kept between the closed and the open position; the other coordinate stays. An unknown
    // direction does not move.
    QPointF draggedOrigin(const QPointF &panOrigin, const QPointF &translation) const;
    // Whether a drag let go at `position` ends open: strictly more than half the distance out.
    bool opensAt(const QPointF &position) const;
    // A drag begins when it runs mostly along the slide axis.
    static bool shouldBeginDrag(int direction, const QPointF &translation);
};

class KZSlideViewDelegate
{
public:
    virtual ~KZSlideViewDelegate() = default;
    // Told when the open or close animation starts.
    virtual void kzSlideViewStateChanged(KZSlideView *slideView, bool opened) { Q_UNUSED(slideView) Q_UNUSED(opened) }
    // Whether the panel takes a touch at that point (its own coordinates); a touch it declines goes
    // to the view behind it.
    virtual bool kzSlideViewShouldInterruptTouchEventAtPoint(KZSlideView *slideView, const QPointF &point)
    {
        Q_UNUSED(slideView) Q_UNUSED(point) return true;
    }
    // After every drag step.
    virtual void slideViewDidPan(KZPanGestureRecognizer *gesture) { Q_UNUSED(gesture) }
};

// A panel that slides a fixed distance out of its resting place and back, by code or by dragging.
// Touches the delegate declines reach the widget behind the panel (presses that a child of the
// panel takes for itself are not asked about).
class KZSlideView : public QWidget
{
    Q_OBJECT
public:
    explicit KZSlideView(const QRect &frame, QWidget *parent = nullptr);
    // Keeps `contentView` as a child showing the content (nullptr for none).
    KZSlideView(const QRect &frame, QWidget *contentView, QWidget *parent);
    ~KZSlideView() override;

    bool isOpen() const { return m_isOpen; }
    KZSlideViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KZSlideViewDelegate *delegate) { m_delegate = delegate; }
    int direction() const { return m_track.direction; }
    // Also sets slideDistance: the width for sideways directions, the height for vertical ones.
    void setDirection(int direction);
    qreal slideDistance() const { return m_track.slideDistance; }
    void setSlideDistance(qreal distance) { m_track.slideDistance = distance; }
    qreal animDuration() const { return m_animDuration; }
    void setAnimDuration(qreal seconds) { m_animDuration = seconds; }
    QWidget *contentView() const { return m_contentView; }
    void setContentView(QWidget *view);
    KZPanGestureRecognizer *recognizer() const { return m_recognizer.get(); }
    QPointF panOrigin() const { return m_panOrigin; }
    void setPanOrigin(const QPointF &origin) { m_panOrigin = origin; }
    QPointF origin() const { return m_track.origin; }
    void setOrigin(const QPointF &origin) { m_track.origin = origin; }
    KZSlideTrack track() const { return m_track; }

    void animatOpen();
    void animatClose();
    bool isAnimating() const;

    bool pointInside(const QPointF &point);
    // The pan gesture's steps; the mouse feeds them, tests may call them directly.
    bool gestureRecognizerShouldReceiveTouch();
    bool gestureRecognizerShouldBegin(const QPointF &translation) const;
    void gestureRecognizerDidPan(KZPanGestureRecognizer *gesture);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void animateTo(const QPointF &target);
    void moveOrigin(const QPointF &origin);
    QWidget *widgetBehind(const QPointF &globalPos);
    bool forward(QMouseEvent *event);

    DelegatePointer<KZSlideViewDelegate> m_delegate;
    KZSlideTrack m_track;
    qreal m_animDuration = 0.3;
    bool m_isOpen = false;
    QPointer<QWidget> m_contentView;
    std::unique_ptr<KZPanGestureRecognizer> m_recognizer;
    QPointF m_panOrigin;
    ClockAnimation *m_animation;
    QPointer<QWidget> m_forwardTarget;
    bool m_tracking = false;
    QPointF m_pressGlobal;
};
