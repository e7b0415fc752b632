#pragma once

#include <QColor>

class Button;

// Looks of the phone's buttons that a Button draws besides its per-state titles, colours and
// pictures. States without their own pictures draw as on the phone: a custom button (the default)
// darkens its picture while pressed and draws it faint while disabled; a system button draws its
// title in its tint colour, faint while pressed and grey while disabled, and selected it is filled
// with the tint colour within its corners behind a white title (a colour or picture set for a
// state has the last word).
namespace ButtonLook {

// The phone's blue, the tint of system buttons unless told otherwise.
inline QColor systemTint()
{
    return QColor(0, 122, 255);
}

// Makes `button` a system button of that tint; its title colour for the normal state becomes the
// tint (set another one afterwards to keep it).
void setSystem(Button *button, const QColor &tint = systemTint());
bool isSystem(const Button *button);
QColor tint(const Button *button);
// A selected system button without a picture for that state: drawn tint-filled.
bool drawsSelectedFill(const Button *button);

// How the picture is drawn: at its own size (clamped to the content rectangle, the default), or over
// the whole content rectangle keeping its aspect (AspectFill crops it, AspectFit leaves bands).
enum class ImageFit { Natural, AspectFill, AspectFit };
void setImageFit(Button *button, ImageFit fit);
ImageFit imageFit(const Button *button);

} // namespace ButtonLook
