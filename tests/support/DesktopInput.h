#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

// Desktop input as the window system delivers it: mouse wheel, touchpad and input method.
namespace VelmorTest {

// A wheel event to `target` that goes on up its parents until one takes it, as the window system's
// do; a touchpad gesture then stays with the view that took it, until its ScrollEnd. Answers
// whether a view took it.
inline bool sendWheel(QWidget *target, const QPoint &pixels, const QPoint &angle, Qt::ScrollPhase phase)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
    return event.isAccepted();
}

// Mouse wheel notches, each moving the content offset by 40 points in `direction` (+1: towards
// the end of the content).
inline void wheelNotches(QWidget *target, const QPoint &direction, int notches = 1)
{
    for (int i = 0; i < notches; ++i)
        sendWheel(target, {}, -direction * 120, Qt::NoScrollPhase);
}

// A two-finger touchpad swipe, from ScrollBegin to ScrollEnd, moving the content offset by
// `offsetChange` in `steps` equal movements.
inline void touchpadSwipe(QWidget *target, const QPoint &offsetChange, int steps = 4)
{
    sendWheel(target, {}, {}, Qt::ScrollBegin);
    for (int i = 0; i < steps; ++i)
        sendWheel(target, -offsetChange / steps, -offsetChange / steps, Qt::ScrollUpdate);
    sendWheel(target, {}, {}, Qt::ScrollEnd);
}

// Text typed through an input method: composed first, then committed.
inline void commitInputMethod(QWidget *target, const QString &text)
{
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(target, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(target, &commit);
}

} // namespace VelmorTest
