#include "FenwoldButton.h"

#include "Button.h"
#include "ImageView.h"

namespace Fenwold::Button {

void setImageDirection(::Button *button, int direction, double span)
{
    if (!button || direction < 0 || direction > 4)
        return;
    const QSizeF image = ImageView::imageSize(button->currentImage());
    const QSizeF title = button->titleSize();
    const double iw = image.width(), ih = image.height();
    const double tw = title.width(), th = title.height();
    if (iw <= 0 || ih <= 0 || tw <= 0 || th <= 0)
        return;
    const double half = span / 2;
    using Insets = ::Button::EdgeInsets; // top, left, bottom, right
    Insets imageInsets;
    Insets titleInsets;
    switch (direction) {
    case 0:
        imageInsets = {0, 0, th + half, -tw};
        titleInsets = {ih + half, -iw, 0, 0};
        break;
    case 1:
        imageInsets = {0, 0, 0, half};
        titleInsets = {0, half, 0, 0};
        break;
    case 2:
        imageInsets = {th + half, 0, 0, -tw};
        titleInsets = {0, -iw, ih + half, 0};
        break;
    case 3:
        imageInsets = {0, 0, 0, -2 * tw - half};
        titleInsets = {0, -2 * iw - half, 0, 0};
        break;
    default:
        imageInsets = {0, 0, 0, -tw};
        titleInsets = {0, -iw, 0, 0};
        break;
    }
    button->setImageEdgeInsets(imageInsets);
    button->setTitleEdgeInsets(titleInsets);
}

} // namespace Fenwold::Button
