/*
 * Turns hexadecimal text into a QColor and supplies the platform's three named greys.
 */
#include "FenwoldColor.h"

namespace Fenwold::Color {

namespace {
// Reads the leading hexadecimal digits of a pair; 0 when there are none.
int hexPair(QStringView pair)
{
    int value = 0;
    for (QChar c : pair) {
        // Matches upper-case digits, which is why colorWithHexString upper-cases the text first.
        // "1A" gives 1 * 16 + 10 = 26.
        const int digit = QStringView(u"0123456789ABCDEF").indexOf(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}
} // namespace

QColor colorWithHexString(const QString &hex)
{
    const QColor clear(0, 0, 0, 0);
    QString s = hex.trimmed().toUpper();
    // Measured with the prefix still on, so the length is checked again below: "#12345" passes
    // here and fails there with five digits.
    if (s.size() < 6)
        return clear;
    if (s.startsWith(QLatin1String("0X"), Qt::CaseInsensitive))
        s.remove(0, 2);
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    QString alpha = QStringLiteral("FF");
    // Eight digits carry alpha in front: "80FF0000" becomes alpha 128 with red 255.
    if (s.size() == 8) {
        alpha = s.left(2);
        s.remove(0, 2);
    }
    if (s.size() != 6)
        return clear;
    const QStringView v(s);
    return QColor(hexPair(v.mid(0, 2)), hexPair(v.mid(2, 2)), hexPair(v.mid(4, 2)), hexPair(alpha));
}

QColor darkGray()
{
    return QColor::fromRgbF(1 / 3.0, 1 / 3.0, 1 / 3.0);
}

QColor gray()
{
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}

QColor lightGray()
{
    return QColor::fromRgbF(2 / 3.0, 2 / 3.0, 2 / 3.0);
}

} // namespace Fenwold::Color
