#pragma once

#include <QRect>

// A child screen that takes its frame from the screen holding it and fits its own content (list,
// scroller) to it: the pages of the personal centre. The holder reaches it through this interface.
class FramedChildScreen
{
public:
    virtual ~FramedChildScreen() = default;
    virtual void setFrame(const QRect &frame) = 0;
};
