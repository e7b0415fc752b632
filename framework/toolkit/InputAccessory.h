#pragma once

class QWidget;

// Shows an editor's input accessory (the phone's bar above the keyboard) while the editor has the
// focus: full window width, its own height (25 when it has none), where a keyboard would begin
// (60 % down the window); hides it otherwise.
void placeInputAccessory(QWidget *accessory, QWidget *editor);
