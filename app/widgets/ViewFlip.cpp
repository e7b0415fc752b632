/*
 * Turns one widget into view by squeezing it to a sliver and widening it again; only the incoming
 * widget is animated, as the outgoing one is hidden at the start.
 */
#include "ViewFlip.h"

#include "ClockAnimation.h"

#include <QPointer>
#include <QWidget>
#include <cmath>

namespace ViewFlip {

ClockAnimation *flip(QObject *context, QWidget *host, QWidget *current, QWidget *next, const QRect &frame, bool fromLeft,
                     int msec, std::function<void()> done)
{
    if (!host || !next)
        return nullptr;
    if (current && current != next && current->parentWidget() == host)
        current->hide();
    next->setParent(host);
    next->setGeometry(frame);
    next->lower();
    next->show();
    // The host may delete the widget during the turn, so both callbacks check a guarded pointer.
    QPointer<QWidget> turning(next);
    return ClockAnimation::start(
        context, msec,
        [turning, frame, fromLeft](qreal p) {
            if (!turning)
                return;
            // For a frame 320 wide at x = 0, p = 0.25 gives a width of 226. At p = 0.5 the width
            // would be 0 and is held at 1. From the left, the left edge stays fixed in the first
            // half and the right edge in the second, so p = 0.75 gives x = 94.
            const int w = qMax(1, int(std::abs(std::cos(M_PI * p)) * frame.width()));
            const int x = fromLeft == (p < 0.5) ? frame.x() : frame.x() + frame.width() - w;
            turning->setGeometry(x, frame.y(), w, frame.height());
        },
        [turning, frame, done = std::move(done)] {
            if (turning)
                turning->setGeometry(frame);
            if (done)
                done();
        },
        QEasingCurve::InOutQuad);
}

} // namespace ViewFlip
