/*
 * Slides a panel between a closed and an open position and decides who receives each mouse press.
 * KZSlideTrack does the arithmetic, while KZSlideView turns mouse events into gesture steps, moves
 * itself and informs its delegate. A press is either claimed by the panel, which records its
 * starting position, or handed to the widget behind, which then also gets the moves and the
 * release. A claimed press becomes a drag once it is long enough and runs along the slide axis;
 * letting go starts the open or close animation from wherever the panel is.
 */
#include "KZSlideView.h"

#include "ClockAnimation.h"

#include <QApplication>
#include <QMouseEvent>

// ---- KZSlideTrack

bool KZSlideTrack::isKnownDirection(int direction)
{
    // Relies on the four enum values being consecutive, with Right lowest and Up highest.
    return direction >= KZSlideViewDirectionRight && direction <= KZSlideViewDirectionUp;
}

bool KZSlideTrack::isVertical(int direction)
{
    return direction == KZSlideViewDirectionDown || direction == KZSlideViewDirectionUp;
}

QPointF KZSlideTrack::openOrigin() const
{
    // With origin (100, 0) and distance 80, Left opens at (20, 0) and Right at (180, 0).
    switch (direction) {
    case KZSlideViewDirectionRight:
        return origin + QPointF(slideDistance, 0);
    case KZSlideViewDirectionLeft:
        return origin - QPointF(slideDistance, 0);
    case KZSlideViewDirectionDown:
        return origin + QPointF(0, slideDistance);
    case KZSlideViewDirectionUp:
        return origin - QPointF(0, slideDistance);
    default:
        return origin;
    }
}

QPointF KZSlideTrack::draggedOrigin(const QPointF &panOrigin, const QPointF &translation) const
{
    if (!isKnownDirection(direction))
        return panOrigin;
    const QPointF open = openOrigin();
    QPointF next = panOrigin;
    // The limits are sorted because the open position is the smaller one for Left and Up, and
    // qBound needs its minimum first. Closed at x 100 and open at 20, a drag of -120 from 100
    // would reach -20 and is held at 20.
    if (isVertical(direction))
        next.setY(qBound(qMin(origin.y(), open.y()), panOrigin.y() + translation.y(), qMax(origin.y(), open.y())));
    else
        next.setX(qBound(qMin(origin.x(), open.x()), panOrigin.x() + translation.x(), qMax(origin.x(), open.x())));
    return next;
}

bool KZSlideTrack::opensAt(const QPointF &position) const
{
    if (!isKnownDirection(direction))
        return false;
    // Measures how far out the panel is, positive towards the open side. For distance 80, 40 still
    // closes and 41 opens.
    qreal out = 0;
    switch (direction) {
    case KZSlideViewDirectionRight:
        out = position.x() - origin.x();
        break;
    case KZSlideViewDirectionLeft:
        out = origin.x() - position.x();
        break;
    case KZSlideViewDirectionDown:
        out = position.y() - origin.y();
        break;
    default:
        out = origin.y() - position.y();
        break;
    }
    return out > slideDistance / 2;
}

bool KZSlideTrack::shouldBeginDrag(int direction, const QPointF &translation)
{
    const qreal dx = std::abs(translation.x());
    const qreal dy = std::abs(translation.y());
    // An exact diagonal such as (10, 10) starts no drag, since neither axis dominates.
    return isVertical(direction) ? dy > dx : dx > dy;
}

// ---- KZSlideView

KZSlideView::KZSlideView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_recognizer(std::make_unique<KZPanGestureRecognizer>(this))
    , m_animation(new ClockAnimation(this))
{
    // The geometry must be set before setDirection(), which takes the slide distance from the
    // current size.
    setGeometry(frame);
    m_track.origin = frame.topLeft();
    setDirection(KZSlideViewDirectionLeft);
}

KZSlideView::KZSlideView(const QRect &frame, QWidget *contentView, QWidget *parent)
    : KZSlideView(frame, parent)
{
    setContentView(contentView);
}

KZSlideView::~KZSlideView() = default;

void KZSlideView::setDirection(int direction)
{
    // A known direction overwrites the slide distance, so a custom distance has to be set
    // afterwards. An unknown direction leaves the distance as it was.
    m_track.direction = direction;
    if (direction == KZSlideViewDirectionRight || direction == KZSlideViewDirectionLeft)
        m_track.slideDistance = width();
    else if (direction == KZSlideViewDirectionDown || direction == KZSlideViewDirectionUp)
        m_track.slideDistance = height();
}

void KZSlideView::setContentView(QWidget *view)
{
    m_contentView = view;
    if (view && view->parentWidget() != this) {
        // setParent() hides a widget, so it has to be shown again.
        view->setParent(this);
        view->show();
    }
}

bool KZSlideView::isAnimating() const
{
    return m_animation->isRunning();
}

void KZSlideView::moveOrigin(const QPointF &origin)
{
    move(origin.toPoint());
}

void KZSlideView::animateTo(const QPointF &target)
{
    // Starts from the current position, so a panel released halfway continues from there. The
    // duration is held in seconds and passed in milliseconds: 0.3 becomes 300.
    const QPointF start = pos();
    QPointer<KZSlideView> self(this);
    m_animation->start(qRound(m_animDuration * 1000), QEasingCurve::OutQuad, [self, start, target](qreal t) {
        if (self)
            self->moveOrigin(start + (target - start) * t);
    });
}

void KZSlideView::animatOpen()
{
    // The other coordinate stays where the panel is.
    QPointF target = m_track.openOrigin();
    if (KZSlideTrack::isVertical(m_track.direction))
        target.setX(pos().x());
    else if (KZSlideTrack::isKnownDirection(m_track.direction))
        target.setY(pos().y());
    else
        target = pos();
    animateTo(target);
    // The delegate may delete the panel during the call, so the guard is checked before a member
    // is written. Inside the callback isOpen() still gives the previous state.
    QPointer<KZSlideView> self(this);
    if (KZSlideViewDelegate *d = m_delegate.get())
        d->kzSlideViewStateChanged(this, true);
    if (self)
        m_isOpen = true;
}

void KZSlideView::animatClose()
{
    // Returns to the full resting origin, both coordinates, whereas opening changes just the one
    // along the slide axis.
    animateTo(m_track.origin);
    QPointer<KZSlideView> self(this);
    if (KZSlideViewDelegate *d = m_delegate.get())
        d->kzSlideViewStateChanged(this, false);
    if (self)
        m_isOpen = false;
}

bool KZSlideView::pointInside(const QPointF &point)
{
    // Points outside the panel are declined without asking the delegate; without a delegate,
    // points inside are taken.
    if (!QRectF(rect()).contains(point))
        return false;
    if (KZSlideViewDelegate *d = m_delegate.get())
        return d->kzSlideViewShouldInterruptTouchEventAtPoint(this, point);
    return true;
}

bool KZSlideView::gestureRecognizerShouldReceiveTouch()
{
    // Drag translations are measured from the press, so this position must be recorded before the
    // first pan step adds one to it.
    m_panOrigin = pos();
    return true;
}

bool KZSlideView::gestureRecognizerShouldBegin(const QPointF &translation) const
{
    return KZSlideTrack::shouldBeginDrag(m_track.direction, translation);
}

void KZSlideView::gestureRecognizerDidPan(KZPanGestureRecognizer *gesture)
{
    if (!gesture)
        return;
    QPointer<KZSlideView> self(this);
    // A slide still running would keep moving the panel away from the pointer.
    if (gesture->state() == KZPanGestureRecognizer::Began)
        m_animation->stop();
    const QPointF next = m_track.draggedOrigin(m_panOrigin, gesture->translation());
    moveOrigin(next);
    if (gesture->isFinished()) {
        if (m_track.opensAt(next))
            animatOpen();
        else
            animatClose();
        // Opening or closing calls the delegate, which may have deleted the panel; nothing of it
        // may be touched then. Otherwise the final pan notice follows the state notice.
        if (!self)
            return;
    }
    if (KZSlideViewDelegate *d = m_delegate.get())
        d->slideViewDidPan(gesture);
}

QWidget *KZSlideView::widgetBehind(const QPointF &globalPos)
{
    QWidget *top = window();
    if (top == this)
        return nullptr;
    const bool wasTransparent = testAttribute(Qt::WA_TransparentForMouseEvents);
    // childAt() skips widgets with this attribute, so the search finds what lies beneath the
    // panel. The former value is restored right after.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *behind = top->childAt(top->mapFromGlobal(globalPos.toPoint()));
    setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
    return behind ? behind : top;
}

bool KZSlideView::forward(QMouseEvent *event)
{
    // Without a target, or once it has been destroyed, this returns false and the caller handles
    // the event itself.
    QWidget *target = m_forwardTarget;
    if (!target)
        return false;
    // The position is converted to the target's coordinates. sendEvent() delivers synchronously,
    // so a copy on the stack is enough.
    QMouseEvent copy(event->type(), target->mapFromGlobal(event->globalPosition()), event->scenePosition(),
                     event->globalPosition(), event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(target, &copy);
    event->accept();
    return true;
}

void KZSlideView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!pointInside(event->position())) {
        // The panel declines the touch: the widget behind it gets the whole press.
        m_forwardTarget = widgetBehind(event->globalPosition());
        // With nothing behind to take it, the ignored press goes on to the parent by Qt's usual
        // route.
        if (!forward(event))
            event->ignore();
        return;
    }
    m_forwardTarget = nullptr;
    m_tracking = gestureRecognizerShouldReceiveTouch();
    m_pressGlobal = event->globalPosition();
    m_recognizer->setState(KZPanGestureRecognizer::Possible);
    m_recognizer->setTranslation(QPointF());
    event->accept();
}

void KZSlideView::mouseMoveEvent(QMouseEvent *event)
{
    if (forward(event) || !m_tracking)
        return;
    // Global coordinates are used because the panel moves under the pointer, which would distort
    // local ones.
    const QPointF translation = event->globalPosition() - m_pressGlobal;
    if (m_recognizer->state() == KZPanGestureRecognizer::Possible) {
        // With a start distance of 10, a move of (6, 3) has length 9 and still counts as a click.
        if (translation.manhattanLength() < QApplication::startDragDistance())
            return;
        if (!gestureRecognizerShouldBegin(translation)) {
            // A drag across the slide axis is given up until the next press, even if it turns
            // later.
            m_tracking = false;
            return;
        }
        m_recognizer->setState(KZPanGestureRecognizer::Began);
    } else {
        m_recognizer->setState(KZPanGestureRecognizer::Changed);
    }
    m_recognizer->setTranslation(translation);
    gestureRecognizerDidPan(m_recognizer.get());
}

void KZSlideView::mouseReleaseEvent(QMouseEvent *event)
{
    if (forward(event)) {
        m_forwardTarget = nullptr;
        return;
    }
    // Read before tracking is cleared. A press that never became a drag ends here without moving
    // the panel.
    const bool panning = m_tracking && m_recognizer->state() != KZPanGestureRecognizer::Possible;
    m_tracking = false;
    if (!panning)
        return;
    m_recognizer->setState(KZPanGestureRecognizer::Ended);
    m_recognizer->setTranslation(event->globalPosition() - m_pressGlobal);
    // Kept as the last step, since the delegate called from it may delete the panel.
    gestureRecognizerDidPan(m_recognizer.get());
}

void KZSlideView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a press before the double click: it already chose who takes the touch.
    if (!forward(event))
        event->accept();
}
