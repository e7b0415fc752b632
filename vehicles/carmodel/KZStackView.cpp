/*
 * Holds overlapping panels that slide in from the right edge, by call or by dragging. reloadData()
 * builds a container for each panel of the data source; containers, x positions, hidden flags and
 * offsets are parallel lists that share the panel index and must keep equal lengths. An
 * application-wide event filter per draggable panel turns mouse and wheel input into
 * dragTableView() calls, which move panels directly and on release hand them to an animation.
 * Slides run through movePanels(), one at a time: settle() stops the running one before the next
 * begins.
 */
#include "KZStackView.h"

#include "Clock.h"
#include "ClockAnimation.h"
#include "ScrollView.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// The soft shade along a panel's left edge: clear on the left to black at 5 % on the right.
class PanelShade : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 13));
        p.fillRect(rect(), g);
    }
};

// Turns mouse drags on a panel, its list included, into the stack's pan calls. The panel's
// content gets its presses first, so the application filter watches the whole panel: a press that
// turns into a mostly sideways drag moves the panel (the content sees no more of it), any other
// drag stays with the content. Sideways wheel and touchpad input over the panel pans it the same
// way: a gesture from its first mostly sideways step to ScrollEnd (or a pause of
// ScrollView::wheelPauseMsec without phases).
class PanRecognizer : public QObject
{
public:
    // A child of the panel, so it is deleted with it. The filter sits on the application, because
    // presses go to the widgets inside the panel and not to the panel itself; each event must
    // therefore be checked for belonging to this panel.
    PanRecognizer(KZStackView *stack, QWidget *panel)
        : QObject(panel), m_stack(stack), m_panel(panel)
    {
        qApp->installEventFilter(this);
    }
    ~PanRecognizer() override { qApp->removeEventFilter(this); }

protected:
    // Returning true withholds the event from its receiver, false lets it through. Until a drag is
    // recognised all events go through, so taps and vertical scrolling in the list work as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Wheel)
            return wheel(qobject_cast<QWidget *>(watched), static_cast<QWheelEvent *>(event));
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!m_stack || !widget || (widget != m_panel && !m_panel->isAncestorOf(widget)))
            return false;
        auto *e = static_cast<QMouseEvent *>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            // A second press during a drag must not reset the start point.
            if (e->button() != Qt::LeftButton || m_state == State::Dragging)
                return false;
            m_state = State::Possible;
            m_press = m_last = e->globalPosition();
            m_lastTime = Clock::instance().nowMSecs();
            m_velocity = 0;
            return false;
        case QEvent::MouseMove: {
            if (!(e->buttons() & Qt::LeftButton))
                return false;
            if (m_state == State::Possible) {
                // Decided where the content would start its own drag, before it sees the move.
                const QPointF moved = e->globalPosition() - m_press;
                // With a drag distance of 10, a move of (7, 2) adds up to 9 and is still
                // undecided; (9, 3) adds up to 12 and starts a pan, while (3, 9) fails and is left
                // to the content. Equal parts count as vertical.
                if (moved.manhattanLength() < QApplication::startDragDistance())
                    return false;
                m_state = qAbs(moved.x()) > qAbs(moved.y()) ? State::Dragging : State::Failed;
                if (m_state == State::Dragging && m_panel->isVisible())
                    m_panel->grabMouse(); // the release comes here, not to the content as a tap
            }
            if (m_state != State::Dragging)
                return false;
            // m_last still equals the press point at the first step, so that step includes the
            // distance covered before the drag was recognised and the panel does not lag behind
            // the pointer.
            const qreal dx = e->globalPosition().x() - m_last.x();
            const qint64 now = Clock::instance().nowMSecs();
            // In pixels per second: 12 pixels in 16 ms give 750. Two moves within the same
            // millisecond keep the former value, which avoids dividing by zero.
            if (now > m_lastTime)
                m_velocity = dx * 1000.0 / qreal(now - m_lastTime);
            const bool first = m_last == m_press;
            m_last = e->globalPosition();
            m_lastTime = now;
            m_stack->dragTableView(panelIndex(),
                                   first ? KZStackView::GestureState::Began : KZStackView::GestureState::Changed, dx);
            return true;
        }
        default: { // release
            if (e->button() != Qt::LeftButton)
                return false;
            const bool dragging = m_state == State::Dragging;
            // Cleared before the early return too, so a failed or undecided press does not affect
            // the next one.
            m_state = State::Idle;
            if (!dragging)
                return false;
            if (QWidget::mouseGrabber() == m_panel)
                m_panel->releaseMouse();
            m_stack->dragTableView(panelIndex(), KZStackView::GestureState::Ended, 0, m_velocity);
            // Through the grab the release reaches the panel itself, and the other watchers of the
            // press (the navigation's pop gesture) see it end; content never gets it as a tap.
            return widget != m_panel;
        }
        }
    }

private:
    // Idle becomes Possible on a left press, then Dragging or Failed once the pointer has moved
    // far enough. Failed lasts until the release or the next press.
    enum class State { Idle, Possible, Dragging, Failed };
    // Gives -1 once the panel has left the stack's list; dragTableView() ignores that index.
    int panelIndex() const { return int(m_stack->stackViewArray().indexOf(m_panel)); }

    bool wheel(QWidget *widget, QWheelEvent *e)
    {
        if (!m_stack || !widget || (widget != m_panel && !m_panel->isAncestorOf(widget)) || m_state == State::Dragging)
            return false;
        // During a pan, momentum steps are swallowed without moving the panel. ScrollEnd finishes
        // the pan and, with the flag then cleared, is passed on to the content.
        if (e->phase() == Qt::ScrollEnd || e->phase() == Qt::ScrollMomentum) {
            if (m_wheelPanning && e->phase() == Qt::ScrollEnd)
                endWheelPan();
            return m_wheelPanning;
        }
        // Touchpads usually give pixels directly. Otherwise the angle is used, in eighths of a
        // degree: one wheel notch of 120 becomes 30 pixels.
        const QPointF delta = !e->pixelDelta().isNull() ? QPointF(e->pixelDelta()) : QPointF(e->angleDelta()) / 4;
        if (!m_wheelPanning) {
            // Only the first step decides; once a pan is on, later steps move the panel by their
            // sideways part whatever their direction.
            if (qAbs(delta.x()) <= qAbs(delta.y()))
                return false; // up and down belong to the list
            m_wheelPanning = true;
            m_lastTime = Clock::instance().nowMSecs();
            m_velocity = 0;
            m_stack->dragTableView(panelIndex(), KZStackView::GestureState::Began, delta.x());
        } else {
            const qint64 now = Clock::instance().nowMSecs();
            if (now > m_lastTime)
                m_velocity = delta.x() * 1000.0 / qreal(now - m_lastTime);
            m_lastTime = now;
            m_stack->dragTableView(panelIndex(), KZStackView::GestureState::Changed, delta.x());
        }
        // Devices without scroll phases send no end, so each step restarts a timer and the pan
        // ends when it runs out.
        if (e->phase() == Qt::NoScrollPhase) {
            if (!m_wheelPause) {
                m_wheelPause = new ClockTimer(this);
                m_wheelPause->setSingleShot(true);
                QObject::connect(m_wheelPause, &ClockTimer::timeout, this, [this] {
                    if (m_wheelPanning)
                        endWheelPan();
                });
            }
            m_wheelPause->start(ScrollView::wheelPauseMsec);
        }
        return true;
    }
    // Reached from ScrollEnd or from the timer. The last step's speed goes along, so a quick swipe
    // can throw the panel out as a mouse drag does.
    void endWheelPan()
    {
        m_wheelPanning = false;
        if (m_wheelPause)
            m_wheelPause->stop();
        if (m_stack)
            m_stack->dragTableView(panelIndex(), KZStackView::GestureState::Ended, 0, m_velocity);
    }

    bool m_wheelPanning = false;
    ClockTimer *m_wheelPause = nullptr;

    QPointer<KZStackView> m_stack;
    // Can be a plain pointer because this object is the panel's child; the stack is not its owner
    // and is guarded instead.
    QWidget *m_panel;
    State m_state = State::Idle;
    QPointF m_press;
    QPointF m_last;
    qint64 m_lastTime = 0;
    qreal m_velocity = 0;
};

} // namespace

KZStackView::KZStackView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame.toRect());
    setUP();
}

KZStackView::~KZStackView() = default;

void KZStackView::setUP()
{
    m_stackViewNumber = 0;
    m_offsetArray.clear();
    m_stackViewArray.clear();
}

QRectF KZStackView::panelFrame(int index) const
{
    if (index < 0 || index >= m_stackViewArray.size())
        return {};
    return QRectF(m_panelX.at(index), 0, width() - m_offsetArray.value(index), height());
}

void KZStackView::reloadData()
{
    // Deletes the contents and pan recognisers along with their containers, so the pointers in
    // m_pans and m_stackViewArray are stale until the clears below.
    for (QWidget *panel : std::as_const(m_stackViewArray))
        delete panel;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    m_pans.clear();
    m_stackViewArray.clear();
    m_panelX.clear();
    m_hidden.clear();
    KZStackViewDataSource *ds = m_dataSource.get();
    // Without a data source the count is 0, so the loops below never use ds when it is null.
    m_stackViewNumber = ds ? qMax(0, ds->numberOfStackView(this)) : 0;
    m_offsetArray.clear();
    for (int i = 0; i < m_stackViewNumber; ++i)
        m_offsetArray.append(ds->stackViewViewOffSetAtIndex(this, i));
    const qreal w = width();
    const qreal h = height();
    for (int i = 0; i < m_stackViewNumber; ++i) {
        auto *container = new QWidget(this);
        container->setAttribute(Qt::WA_StyledBackground, false);
        // The first panel rests at the left edge; the others wait just outside the right edge,
        // hidden.
        const qreal x = i == 0 ? 0 : w;
        container->setGeometry(QRectF(x, 0, w - m_offsetArray.at(i), h).toRect());
        m_stackViewArray.append(container);
        m_panelX.append(x);
        m_hidden.append(i != 0);
        if (QWidget *content = ds->stackViewCustomViewAtIndexWithContainerView(this, i, container)) {
            // Setting a parent hides a widget in Qt, so the content needs its own show(). It is
            // lowered to stay beneath the shade.
            content->setParent(container);
            content->lower();
            content->show();
        }
        // The first panel gets neither shade nor recogniser, so it cannot be dragged away.
        if (i >= 1) {
            auto *shade = new PanelShade(container);
            // Lets presses on the shaded strip reach the list under it.
            shade->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Centred on the left edge: only its right half lies inside the container.
            shade->setGeometry(QRectF(-kShadeWidth / 2, -h / 2, kShadeWidth, 2 * h).toRect());
            shade->raise();
            addPanGestureRecognizer(container);
        }
        container->setVisible(i == 0);
    }
}

// An index that is out of range counts as hidden, so callers can ask before the panels are built.
bool KZStackView::viewHiddenAtIndex(int index) const
{
    if (index < 0 || index >= m_stackViewNumber || index >= m_hidden.size())
        return true;
    return m_hidden.at(index);
}

// The exact position is kept beside the rounded one of the widget: three drag steps of 0.4 add up
// to 1.2, where rounding each step would leave the panel still.
void KZStackView::setPanelX(int index, qreal x)
{
    m_panelX[index] = x;
    QWidget *panel = m_stackViewArray.at(index);
    panel->move(qRound(x), 0);
}

// Cuts a running slide short. Panels on their way out are put straight into their final place and
// hidden; shown panels stay where the slide left them, and the next slide starts from there.
void KZStackView::settle()
{
    if (!m_animation)
        return;
    m_animation->stop();
    for (int i = 1; i < m_stackViewArray.size(); ++i) {
        if (m_hidden.at(i)) {
            setPanelX(i, width());
            m_stackViewArray.at(i)->hide();
        }
    }
}

void KZStackView::resetTablePositionFromIndex(int index)
{
    // Index 0 is refused, so the first panel stays in view whatever the caller asks.
    if (index < 1 || index >= m_stackViewArray.size())
        return;
    for (int i = index; i < m_stackViewArray.size(); ++i) {
        setPanelX(i, width());
        m_hidden[i] = true;
        m_stackViewArray.at(i)->hide();
    }
}

void KZStackView::movePanels(const QList<int> &panels, const QList<qreal> &targets, int durationMs,
                             Completion completion)
{
    settle();
    // Read after settle(), which may have moved hidden panels to the right edge.
    QList<qreal> starts;
    for (int i : panels)
        starts.append(m_panelX.at(i));
    QPointer<KZStackView> self(this);
    m_animation = ClockAnimation::start(
        this, durationMs,
        [this, panels, starts, targets](qreal t) {
            // The panels may have been rebuilt in fewer number since the slide began, hence the
            // check of each index. Halfway in eased time, a slide from 375 to 64 stands at 219.5.
            for (int k = 0; k < panels.size(); ++k)
                if (panels.at(k) < m_stackViewArray.size())
                    setPanelX(panels.at(k), starts.at(k) + (targets.at(k) - starts.at(k)) * t);
        },
        [self, panels, completion] {
            if (!self)
                return;
            // A panel sliding out is hidden only here, so it remains visible on its way.
            for (int i : panels)
                if (i < self->m_stackViewArray.size() && self->m_hidden.at(i))
                    self->m_stackViewArray.at(i)->hide();
            // Called last, when the panels are in their final state, so that it may start another
            // slide.
            if (completion)
                completion();
        },
        QEasingCurve::InOutQuad);
}

void KZStackView::hideStackViewFromIndex(int index, bool animated, Completion completion)
{
    // In this branch the completion runs before the function returns, even when the index is out
    // of range. Callers use that to clear their data before showing the next panel.
    if (!animated || index < 1 || index >= m_stackViewArray.size()) {
        settle();
        resetTablePositionFromIndex(index);
        if (completion)
            completion();
        return;
    }
    QList<int> panels;
    QList<qreal> targets;
    for (int i = index; i < m_stackViewArray.size(); ++i) {
        // The flag is set before the slide starts, so viewHiddenAtIndex() already reports the
        // panel as gone and settle() knows where to put it if the slide is interrupted.
        m_hidden[i] = true;
        panels.append(i);
        targets.append(width());
    }
    movePanels(panels, targets, kAnimationMs, std::move(completion));
}

void KZStackView::showStackViewAtIndex(int index, bool animated, Completion completion)
{
    // Unlike hiding, showing an index that does not exist drops the completion.
    if (index < 0 || index >= m_stackViewArray.size())
        return;
    settle();
    // Cleared before movePanels(), whose end callback hides any moved panel that still carries the
    // flag.
    m_hidden[index] = false;
    QWidget *panel = m_stackViewArray.at(index);
    panel->show();
    panel->raise();
    if (!animated) {
        setPanelX(index, m_offsetArray.at(index));
        if (completion)
            completion();
        return;
    }
    movePanels({index}, {m_offsetArray.at(index)}, kAnimationMs, std::move(completion));
}

void KZStackView::addPanGestureRecognizer(QWidget *view)
{
    // One recogniser per panel; a second would apply each drag step twice.
    if (!view || m_pans.value(view))
        return;
    m_pans.insert(view, new PanRecognizer(this, view));
}

void KZStackView::removePanGestureRecognizer(QWidget *view)
{
    if (QObject *pan = m_pans.take(view)) {
        view->removeEventFilter(pan);
        delete pan;
    }
}

// Began and Changed move the panels by one step, not by the distance from the start; Ended decides
// between hiding and sliding back. The visible panels to the right of p travel with it.
void KZStackView::dragTableView(int p, GestureState state, qreal translationX, qreal velocityX)
{
    if (p < 0 || p >= m_stackViewArray.size())
        return;
    const qreal o = m_offsetArray.at(p);
    const qreal w = width() - o;
    if (state != GestureState::Ended) {
        for (int i = p; i < m_stackViewArray.size(); ++i) {
            if (m_hidden.at(i))
                continue;
            const qreal panelWidth = width() - m_offsetArray.at(i);
            // Limits the centre so that p cannot go left of its resting place. On a stack 375 wide
            // with offset 64, p is 311 wide and its lowest centre is 219.5; a step of -20 from
            // rest gives 199.5, is raised to 219.5 and leaves x at 64.
            const qreal centre = qMax(m_panelX.at(i) + panelWidth / 2 + translationX, o + w / 2);
            setPanelX(i, centre - panelWidth / 2);
        }
        return;
    }
    if (p < 1)
        return;
    // Either a fast enough throw to the right or the position is sufficient. With p 311 wide the
    // limit is about 207, so a panel released at 210 slides out, together with those after it, and
    // one at 200 goes back.
    if (velocityX > kHideVelocity || m_panelX.at(p) > w * 2 / 3) {
        hideStackViewFromIndex(p, true);
        return;
    }
    QList<int> panels;
    QList<qreal> targets;
    // Hidden panels are left out, as sliding them to their offsets would bring them into view.
    for (int i = p; i < m_stackViewArray.size(); ++i) {
        if (m_hidden.at(i))
            continue;
        panels.append(i);
        targets.append(m_offsetArray.at(i));
    }
    movePanels(panels, targets, kSnapBackMs, {});
}

// Hidden panels follow the right edge, since after widening their old x would lie inside the
// stack. Shown panels keep their x and only change width and height.
void KZStackView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int i = 0; i < m_stackViewArray.size(); ++i) {
        if (m_hidden.at(i))
            m_panelX[i] = width();
        m_stackViewArray.at(i)->setGeometry(QRectF(m_panelX.at(i), 0, width() - m_offsetArray.at(i), height()).toRect());
    }
}
