#pragma once

#include <QColor>
#include <QString>

namespace Fenwold::Color {

// A colour from hexadecimal text: "#RRGGBB", "#AARRGGBB", the same behind "0X" or without "#",
// white space around allowed, any case. Anything else gives the clear colour (transparent).
QColor colorWithHexString(const QString &hex);

} // namespace Fenwold::Color
