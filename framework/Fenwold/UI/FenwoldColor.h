#pragma once

#include <QColor>
#include <QString>

namespace Fenwold::Color {

// A colour from hexadecimal text: "#RRGGBB", "#AARRGGBB", the same behind "0X" or without "#",
// white space around allowed, any case. Anything else gives the clear colour (transparent).
QColor colorWithHexString(const QString &hex);

// The phone platform's named greys (white at 1/3, 1/2 and 2/3): darker than Qt's colours of the
// same names (Qt::darkGray is the platform's plain grey).
QColor darkGray();  // #555555
QColor gray();      // #808080
QColor lightGray(); // #aaaaaa

} // namespace Fenwold::Color
