#pragma once

#include "Keyboard.h"

// A keyboard driven by the test, installed as the shared one while it lives. It comes up in the
// window of the focused widget (else the key window): show(h) and changeHeight(h) announce a frame
// h points high at that window's bottom, hide() hides it.
class FakeKeyboard : public Keyboard
{
    Q_OBJECT
public:
    FakeKeyboard() { Keyboard::setInstance(this); }
    ~FakeKeyboard() override { Keyboard::setInstance(nullptr); }

    void show(int height = keyboardHeight());
    void changeHeight(int height);
    void hide() { announceHide(); }
};
