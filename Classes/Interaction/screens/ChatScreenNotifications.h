#pragma once

#include <QLatin1String>

namespace NotificationName {
// The hold-to-talk button's finger: object {"state": 1 began, 2 changed, else ended;
// "point": QPointF in window coordinates}.
inline constexpr QLatin1String VoiceRecordTouch{"VoiceRecordTouch"};
} // namespace NotificationName
