#include "InputAccessory.h"

#include <QWidget>

void placeInputAccessory(QWidget *accessory, QWidget *editor)
{
    if (!accessory || !editor)
        return;
    QWidget *top = editor->window();
    if (editor->hasFocus() && top && top != editor) {
        accessory->setParent(top);
        accessory->resize(top->width(), accessory->height() > 0 ? accessory->height() : 25);
        accessory->move(0, top->height() * 6 / 10 - accessory->height());
        accessory->show();
        accessory->raise();
    } else {
        accessory->hide();
    }
}
