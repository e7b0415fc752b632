#pragma once

#include <Qt>
#include <functional>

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

// A control whose editing goes on after its delegate refused to end it, as the focus left it:
// it takes the focus back once the move under way is done, unless `stillEditing` says otherwise
// then or the focus went to another window or a popup (it comes back with them).
void keepFocusAfterRefusedEnd(QWidget *control, Qt::FocusReason reason, std::function<bool()> stillEditing);
