/*
 * Lets a scroll view take over a drag that began on a widget inside it. handOff() begins the drag,
 * replays the distance moved so far, installs a DragTaker as event filter and grabs the mouse; the
 * taker then feeds moves to the scroll view until the release or a hide ends the drag.
 */
#include "ScrollDragHandOff.h"

#include "ScrollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Drives the scroll view's drag from the mouse events its grab brings, until the release.
class DragTaker : public QObject
{
public:
    // As a child of the scroll view, the taker is destroyed along with it.
    DragTaker(ScrollView *scroll, const QPointF &lastGlobal)
        : QObject(scroll)
        , m_scroll(scroll)
        , m_last(lastGlobal)
    {
        scroll->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_scroll)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPointF now = static_cast<QMouseEvent *>(event)->globalPosition();
            m_scroll->dragBy(now - m_last);
            m_last = now;
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            // On a release, buttons() holds those still down, so letting go of another button does
            // not end the drag.
            if (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
                return true;
            finish();
            return true;
        // A hidden scroll view ends the drag too, so the grab is not kept.
        case QEvent::Hide:
            finish();
            return false;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        // With the filter removed first, no later event can reach finish() again.
        m_scroll->removeEventFilter(this);
        if (QWidget::mouseGrabber() == m_scroll)
            m_scroll->releaseMouse();
        QPointer<ScrollView> scroll(m_scroll);
        // Deletion is deferred because this runs inside the object's own eventFilter().
        deleteLater();
        if (scroll && scroll->isDragging())
            scroll->endDragging();
    }

    ScrollView *m_scroll;
    QPointF m_last;
};

} // namespace

namespace ScrollDragHandOff {

ScrollView *enclosingScrollView(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<ScrollView *>(w))
            return scroll;
    }
    return nullptr;
}

bool handOff(const QWidget *child, const QPointF &pressGlobal, const QPointF &nowGlobal)
{
    if ((nowGlobal - pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return false;
    ScrollView *scroll = enclosingScrollView(child);
    if (!scroll || !scroll->isScrollEnabled() || scroll->isDragging() || scroll->isTracking())
        return false;
    scroll->beginDragging();
    // Catches up with the pointer: a press at y 100 that is now at 112 scrolls by 12, and the
    // taker counts on from 112.
    scroll->dragBy(nowGlobal - pressGlobal);
    new DragTaker(scroll, nowGlobal);
    scroll->grabMouse();
    return true;
}

} // namespace ScrollDragHandOff
