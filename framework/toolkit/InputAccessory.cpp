#include "InputAccessory.h"

#include <QWidget>

void placeInputAccessory(QWidget *control, QWidget *accessory)
{
    if (!control || !accessory)
        return;
    QWidget *top = control->window();
    if (control->hasFocus() && top && top != control) {
        accessory->setParent(top);
        accessory->resize(top->width(), accessory->height() > 0 ? accessory->height() : 25);
        // Where a phone keyboard would begin: the lower part of the window.
        accessory->move(0, top->height() * 6 / 10 - accessory->height());
        accessory->show();
        accessory->raise();
    } else {
        accessory->hide();
    }
}
