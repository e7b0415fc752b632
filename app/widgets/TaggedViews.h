#pragma once

#include "FenwoldView.h"

#include <QWidget>

// The first widget of type T below `root` (at any depth, in child order) whose tag
// (Fenwold::View::tag) is `tag`; null when none is.
template <class T> T *viewWithTag(const QWidget *root, int tag)
{
    if (!root)
        return nullptr;
    for (T *view : root->findChildren<T *>())
        if (Fenwold::View::tag(view) == tag)
            return view;
    return nullptr;
}
