#pragma once

#include <QString>
#include <QVariant>

// Number helpers on a number value (a reply's number, or text holding one). No state.
namespace Fenwold::Number {

// The value as a 32-bit integer (fractions cut off), "%d".
QString intString(const QVariant &number);
// The value as single precision, "%f" (six decimals).
QString floatString(const QVariant &number);
QString doubleString(const QVariant &number);
// Formats with a printf format holding exactly one floating conversion ("%.2f", "%5.1f", "%g";
// "%%" allowed). Any other format falls back to "%f".
QString floatStringWithFormat(const QVariant &number, const QString &format);
QString doubleStringWithFormat(const QVariant &number, const QString &format);

// New numbers: the 32-bit integer (wrapping), single or double value plus the argument.
QVariant addInt(const QVariant &number, qint32 value);
QVariant addFloat(const QVariant &number, float value);
QVariant addDouble(const QVariant &number, double value);

// A count or interval read from a reply, made safe before any arithmetic on it: a number, or a
// text that starts with one (read as Fenwold::String reads numbers); above `high` (infinity
// too) it is `high`; below `low`, NaN or not a number at all it is `fallback`.
qint64 bounded(const QVariant &value, qint64 low, qint64 high, qint64 fallback);

qint32 int32Value(const QVariant &number);
float floatValue(const QVariant &number);
double doubleValue(const QVariant &number);

} // namespace Fenwold::Number
