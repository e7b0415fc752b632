#pragma once

class QWidget;

// The phone's keyboard bar on the desktop: while `control` has the focus, `accessory` is shown
// across its window with its bottom on the keyboard's top (Keyboard::topIn; its own height, 25
// points when it has none) and follows the keyboard's frame; else it is hidden. Null accessories
// are ignored.
void placeInputAccessory(QWidget *control, QWidget *accessory);

// The height `accessory` takes over the keyboard (0 for none).
int inputAccessoryHeight(const QWidget *accessory);

// Gives `control` the focus; when it is not on screen yet (a screen asking while it is being
// built), again as soon as it is shown. cancelFocusWhenShown() drops a request still waiting.
void focusNowOrWhenShown(QWidget *control);
void cancelFocusWhenShown(QWidget *control);
