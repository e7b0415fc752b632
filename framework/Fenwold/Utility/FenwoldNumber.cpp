/*
 * Reads numbers out of QVariant values, formats them and adds to them. The string and add
 * functions go through int32Value(), floatValue() or doubleValue(), so the rules for odd input sit
 * in those three. bounded() stands apart: it reads text more leniently, through FenwoldString, and
 * forces the result into a range.
 */
#include "FenwoldNumber.h"

#include "FenwoldString.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Fenwold::Number {

qint64 bounded(const QVariant &value, qint64 low, qint64 high, qint64 fallback)
{
    double number = 0;
    bool ok = false;
    if (value.metaType().id() == QMetaType::QString) {
        // String::doubleValue() returns 0 both for "0" and for text without a number, so this test
        // tells them apart. "12px" passes and reads as 12.
        static const QRegularExpression startsWithNumber(QStringLiteral("^\\s*[+-]?(\\d|\\.\\d)"));
        const QString text = value.toString();
        ok = startsWithNumber.match(text).hasMatch();
        number = ok ? Fenwold::String::doubleValue(text) : 0;
    } else if (value.isValid() && !value.isNull()) {
        number = value.toDouble(&ok);
    }
    if (!ok || std::isnan(number) || number < double(low))
        return fallback;
    // Testing before the cast keeps infinity and huge values out of the conversion to qint64,
    // where they would be undefined. With a range of 1 to 60 and fallback 5, 90 gives 60, 12.9
    // gives 12 and 0 gives 5.
    if (number >= double(high))
        return high;
    return qint64(number);
}

double doubleValue(const QVariant &number)
{
    return number.toDouble();
}

float floatValue(const QVariant &number)
{
    return float(doubleValue(number));
}

qint32 int32Value(const QVariant &number)
{
    switch (number.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Integer types keep their low 32 bits, so 4294967297 becomes 1. The same value as a
        // double or as text takes the path below and is clamped to 2147483647.
        return qint32(quint32(number.toULongLong()));
    default:
        break;
    }
    const double d = number.toDouble();
    if (std::isnan(d))
        return 0;
    if (d >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (d <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(d); // truncates toward zero
}

QString intString(const QVariant &number)
{
    return QString::number(int32Value(number));
}

QString floatString(const QVariant &number)
{
    // The detour through float shows in the digits: 16777217 prints as 16777216.000000.
    return QString::asprintf("%f", double(floatValue(number)));
}

QString doubleString(const QVariant &number)
{
    return QString::asprintf("%f", doubleValue(number));
}

namespace {
// Only a format with exactly one floating conversion may be handed to printf.
bool isSingleFloatFormat(const QString &format)
{
    // The conversion letter is optional in the pattern so that an unsupported conversion such as
    // %d or %s still matches, with group 3 empty, and is refused. "%.1f%%" counts one float.
    static const QRegularExpression conversion(QStringLiteral("%(%|[-+ #0]*\\d*(\\.\\d*)?([fFeEgGaA])?)"));
    int floats = 0;
    auto it = conversion.globalMatch(format);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("%"))
            continue;
        if (m.captured(3).isEmpty())
            return false;
        ++floats;
    }
    return floats == 1;
}

QString formatDouble(double value, const QString &format)
{
    if (!isSingleFloatFormat(format)) {
        qWarning() << "Fenwold::Number: unsupported number format" << format;
        return QString::asprintf("%f", value);
    }
    // asprintf reads its format as UTF-8. It gets exactly one double, hence the check above:
    // another conversion would read an argument that does not match.
    return QString::asprintf(format.toUtf8().constData(), value);
}
} // namespace

QString floatStringWithFormat(const QVariant &number, const QString &format)
{
    return formatDouble(double(floatValue(number)), format);
}

QString doubleStringWithFormat(const QVariant &number, const QString &format)
{
    return formatDouble(doubleValue(number), format);
}

QVariant addInt(const QVariant &number, qint32 value)
{
    // The sum is unsigned because signed overflow is undefined: 2147483647 plus 1 wraps to
    // -2147483648.
    return QVariant(qint32(quint32(int32Value(number)) + quint32(value)));
}

QVariant addFloat(const QVariant &number, float value)
{
    return QVariant(floatValue(number) + value);
}

QVariant addDouble(const QVariant &number, double value)
{
    return QVariant(doubleValue(number) + value);
}

} // namespace Fenwold::Number
