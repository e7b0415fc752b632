#pragma once

#include <QRect>

#include <functional>

class ClockAnimation;
class QObject;
class QWidget;

namespace ViewFlip {

// The "View Flip" turn about the vertical axis: `next` is put into `host` at `frame` (behind the
// host's other children) and shown, `current` is hidden, and `next` narrows to one edge and widens
// again over `msec` (ease in and out) — from the left edge when `fromLeft`. The animation belongs
// to `context`; the caller may stop it (the returned one) before starting another. `done` runs once
// `next` stands whole at `frame` again (not when the animation was stopped or its context went).
ClockAnimation *flip(QObject *context, QWidget *host, QWidget *current, QWidget *next, const QRect &frame, bool fromLeft,
                     int msec, std::function<void()> done = {});

} // namespace ViewFlip
