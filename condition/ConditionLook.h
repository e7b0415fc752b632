#pragma once

#include "FenwoldImage.h"
#include "FenwoldLabel.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

// Shared look of the condition screens.
namespace ConditionLook {

// The system font of `pixels` points.
inline QFont systemFont(int pixels, bool bold = false)
{
    return Fenwold::Label::defaultFont(pixels - Fenwold::Label::baseFontSize, bold);
}

// The platform's named colours: orange (the driving figures) and light grey (separators).
inline QColor orange()
{
    return QColor::fromRgbF(1, 0.5, 0);
}
inline QColor lightGray()
{
    return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
}

// The application's picture of that name.
inline QPixmap picture(const QString &name)
{
    return QPixmap::fromImage(Fenwold::Image::imageNamed(name));
}

// The fault family of a code by its first letter: 0 "P" power, 1 "C" chassis, 2 "B" body,
// 3 "U" signal; -1 for any other letter and for no code.
inline int familyIndex(const QString &code)
{
    return code.isEmpty() ? -1 : int(QStringLiteral("PCBU").indexOf(code.at(0)));
}

} // namespace ConditionLook
