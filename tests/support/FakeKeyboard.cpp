/*
 * Chooses where the keyboard appears: the focused widget's window, then the key window, then the
 * active one. A height change stays in the keyboard's current window, or acts as show() without
 * one.
 */
#include "FakeKeyboard.h"

#include "AppWindow.h"

#include <QApplication>

void FakeKeyboard::show(int height)
{
    QWidget *window = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
    if (!window)
        window = AppWindow::keyWindow();
    if (!window)
        window = QApplication::activeWindow();
    announceShow(window, frameIn(window, height));
}

void FakeKeyboard::changeHeight(int height)
{
    QWidget *target = Keyboard::window();
    if (!target) {
        show(height);
        return;
    }
    announceShow(target, frameIn(target, height));
}
