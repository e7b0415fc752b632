#pragma once

#include <QImage>

class QWidget;
class ViewController;

// Screen snapshots for sharing.
namespace Fenwold::ViewController {

// A navigation stack: its bar merged above its visible screen's view (mergeNavBarView); any other
// screen: its view.
QImage screenshot(::ViewController *screen);
// The view rendered at its frame's size, transparent where it does not paint, at the screen's
// scale when that is above 1.5, else 1.
QImage viewshot(QWidget *view);
// A new image as wide as the view image and 44 points taller: the view image at y 44, the bar
// image stretched over (-5, 0, width + 10, 44).
QImage mergeNavBarView(const QImage &navigationBar, const QImage &view);

} // namespace Fenwold::ViewController
