#pragma once

class QWidget;

// The phone's keyboard bar on the desktop: while `control` has the focus, `accessory` is shown
// across its window where a phone keyboard would begin (its own height, 25 points when it has
// none); else it is hidden. Null accessories are ignored.
void placeInputAccessory(QWidget *control, QWidget *accessory);
