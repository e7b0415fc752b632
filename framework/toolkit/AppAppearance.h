#pragma once

#include <QFont>
#include <QPalette>

// The app's own look, the same on every desktop: the Fusion style, a light palette and a default
// font of its own. apply() sets them for the whole application, over whatever the desktop's theme
// gave it (per-class palettes and fonts included); run it once at start, after the QApplication.
namespace AppAppearance {

QPalette palette();
QFont font();
inline constexpr int defaultFontPixelSize = 12;
void apply();

} // namespace AppAppearance
