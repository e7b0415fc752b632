#pragma once

#include <QtGlobal>

// Whether `value` stands about halfway from `from` to `to` (within 5 % of the way): a ClockAnimation
// steps every 16 ms, so at half its time it shows its last frame before the exact middle.
inline bool isHalfway(double value, double from, double to)
{
    return qAbs(value - (from + to) / 2) <= qAbs(to - from) * 0.05;
}
