#pragma once

#include <QDateTime>
#include <QFont>
#include <QJsonValue>
#include <QSizeF>
#include <QString>
#include <QVariant>

// Text helpers used all over the program: emptiness tests for values read from replies and forms,
// the form validators, digests and codings, text measuring and date parsing. No state.
namespace Fenwold::String {

// The empty text "" (not a null QString).
QString empty();

// True for nothing (an invalid or null variant, a JSON null or undefined) and for "".
// Any other value is not empty: a single space, a number, a flag, a list.
bool isStringEmpty(const QVariant &value);
bool isStringEmpty(const QJsonValue &value);
bool isStringEmpty(const QString &value);
bool isStringEmpty(const char *value);
// isStringEmpty, or a text that is only white space and line breaks.
bool isStringEmptyOrBlank(const QVariant &value);
bool isStringEmptyOrBlank(const QJsonValue &value);
bool isStringEmptyOrBlank(const QString &value);
bool isStringEmptyOrBlank(const char *value);

// The number a text starts with, read as the server's numbers in text are read: leading white
// space, a sign, digits (for doubleValue also a fraction); the rest is ignored ("8.5km" is 8.5).
// A text that starts with no number is 0; an integer beyond the 32-bit range is clamped.
int intValue(const QString &text);
double doubleValue(const QString &text);

// True when the whole text matches the pattern (anchored at both ends, Unicode-aware classes).
// An invalid pattern matches nothing.
bool matchRegExp(const QString &text, const QString &pattern);

bool validateMobile(const QString &text);
bool validateLicensePlateNo(const QString &text);
bool validateEmail(const QString &text);
bool validateURL(const QString &text);
bool validateZipCode(const QString &text);
bool validateAccountNo(const QString &text);
bool validatePhoneNo(const QString &text);
bool validateTencentQQ(const QString &text);
bool validateIDCard(const QString &text);
bool validateIPAddress(const QString &text);
// count < 1: one or more letters; else exactly `count`.
bool validateLetter(const QString &text, int count);
bool validateUppercaseLetter(const QString &text, int count);
bool validateLowercaseLetter(const QString &text, int count);
bool validatePassword(const QString &text);
bool validateVIN(const QString &text);
// Digits, optionally a point and 1 to `decimals` digits (decimals < 1: digits only).
bool validateNumber(const QString &text, int decimals);

// Parses the text with a date pattern in the platform's notation ("yyyy-MM-dd HH:mm:ss", see
// Fenwold::Date::qtDateFormat), local time zone; an invalid QDateTime when it does not parse.
QDateTime stringDateWithFormat(const QString &text, const QString &format);

// MD5 of the UTF-8 bytes, 32 upper-case hexadecimal digits.
QString md5Encrypt(const QString &text);
// Percent-encodes everything but letters, digits and "-._~" (UTF-8, upper-case hex).
QString URLEncodedString(const QString &text);
QString URLDecodedString(const QString &text);
// Form decoding: "+" is a space, "%2B" a plus sign.
QString URLDecodedJavaString(const QString &text);
// Standard Base64 with padding, no line breaks, of the UTF-8 bytes.
QString Base64EncodedString(const QString &text);
// A null QString when the text is not valid Base64 or its bytes are not UTF-8.
QString Base64DecodedString(const QString &text);

// The size the text takes drawn with the font, wrapped by words within the box width.
QSizeF boundingRectWithSize(const QString &text, const QSizeF &box, const QFont &font);

// Whether the character is one of the common Han characters U+4E00..U+9FA5.
bool isHanCharacter(char16_t character);
// The lower-case letter that begins the Mandarin reading of a character in U+4E00..U+9FA5 (from a
// fixed table); any other character is returned as it is.
char16_t firstLetterOfHanCharacter(char16_t character);

} // namespace Fenwold::String
