#pragma once

#include <QPointF>

class QWidget;
class ScrollView;

// For widgets inside a scroll view that take presses themselves (a chat bubble, a button): a
// press that turns into a drag moves the scroll view around them, as a drag that starts on the
// scroll view itself does.
namespace ScrollDragHandOff {

// The nearest scroll view among the ancestors of `widget`, or none.
ScrollView *enclosingScrollView(const QWidget *widget);

// Called from the child's mouse move while its press lasts (global positions). Once the press has
// moved far enough to be a drag, the scroll view around `child` takes the rest of the gesture: it
// grabs the mouse, follows the moves as a drag and ends the drag on the release (no tap). Answers
// true at that moment; the child then drops its press (it sees no more of the gesture).
bool handOff(const QWidget *child, const QPointF &pressGlobal, const QPointF &nowGlobal);

} // namespace ScrollDragHandOff
