/*
 * Turns mouse events on a view into taps by filtering them before the view sees them. A left press
 * is remembered, a move may hand it over to scrolling, and a release near the press point goes to
 * tapped(), which counts it and runs the block.
 */
#include "TapGesture.h"

#include "Clock.h"
#include "ScrollDragHandOff.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

TapGesture::TapGesture(QWidget *view, int tapsRequired, std::function<void()> block)
    : QObject(view)
    , m_view(view)
    , m_block(std::move(block))
    , m_tapsRequired(qMax(1, tapsRequired))
{
    view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    view->installEventFilter(this);
}

TapGesture *TapGesture::attach(QWidget *view, std::function<void()> block)
{
    return attach(view, 1, std::move(block));
}

TapGesture *TapGesture::attach(QWidget *view, int numberOfTapsRequired, std::function<void()> block)
{
    return view ? new TapGesture(view, numberOfTapsRequired, std::move(block)) : nullptr;
}

void TapGesture::tapped()
{
    const qint64 now = Clock::instance().nowMSecs();
    // With two taps required, taps at 1000 and 1300 are 300 apart, so the second makes 2 and runs
    // the block; had it come at 1400, it would count as 1.
    m_taps = m_taps > 0 && now - m_lastTap <= tapIntervalMsec ? m_taps + 1 : 1;
    m_lastTap = now;
    if (m_taps < m_tapsRequired || !m_block)
        return;
    m_taps = 0;
    auto block = m_block; // the block may delete the view and us
    block();
}

void TapGesture::detachAll(QWidget *view)
{
    if (!view)
        return;
    const auto gestures = view->findChildren<TapGesture *>(Qt::FindDirectChildrenOnly);
    for (TapGesture *g : gestures) {
        // The filter goes at once but the object later, because this may be called from a block
        // that the gesture itself is still running.
        view->removeEventFilter(g);
        g->deleteLater();
    }
}

bool TapGesture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    // Qt sends a double-click event in place of the second press, so without this case a quick
    // second tap would be lost.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_pressPos = e->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        // A press that turns into a drag scrolls the scroll view around the view: no tap.
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_pressed
            && ScrollDragHandOff::handOff(m_view, m_view->mapToGlobal(QPointF(m_pressPos)), e->globalPosition()))
            m_pressed = false;
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressed)
            return false;
        m_pressed = false;
        const QPoint pos = e->position().toPoint();
        // The block run by tapped() may delete this gesture, so nothing after the call touches a
        // member.
        if (m_view->rect().contains(pos) && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance() * 2)
            tapped();
        return true;
    }
    default:
        return false;
    }
}
