#pragma once

class Button;

namespace Fenwold::Button {

// Places image and title of a button against each other by direction: 0 image above the title,
// 1 image left of it, 2 below, 3 right of it, 4 centred on each other; `span` points apart. Works
// on the current image and the title's size on one line in the title font, so set both first:
// nothing happens without an image or a title of some size, or for a direction outside 0..4.
void setImageDirection(::Button *button, int direction, double span = 0);

} // namespace Fenwold::Button
