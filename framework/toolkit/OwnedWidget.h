#pragma once

#include <QPointer>
#include <QWidget>

// Replaces the widget a view owns in `slot` by `view`, deleting the former one; `view` becomes a
// shown child of `parent` when one is given. Answers false (and does nothing) when `view` is
// already the one held.
template <typename T>
bool replaceOwnedWidget(QPointer<T> &slot, T *view, QWidget *parent = nullptr)
{
    if (slot == view)
        return false;
    delete slot.data();
    slot = view;
    if (view && parent) {
        view->setParent(parent);
        view->show();
    }
    return true;
}
