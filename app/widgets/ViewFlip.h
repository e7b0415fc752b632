#pragma once

#include <QRect>

class ClockAnimation;
class QObject;
class QWidget;

namespace ViewFlip {

// The "View Flip" turn about the vertical axis: `next` is put into `host` at `frame` (behind the
// host's other children) and shown, `current` is hidden, and `next` narrows to one edge and widens
// again over `msec` (ease in and out) — from the left edge when `fromLeft`. The animation belongs
// to `context`; the caller may stop it (the returned one) before starting another.
ClockAnimation *flip(QObject *context, QWidget *host, QWidget *current, QWidget *next, const QRect &frame, bool fromLeft,
                     int msec);

} // namespace ViewFlip
