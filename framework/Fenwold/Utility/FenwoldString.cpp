/*
 * Tests, validates, converts and measures text. The validators hand a pattern to matchRegExp(),
 * which decides that the whole text must fit. The emptiness tests for variant and JSON values
 * share emptyCheck(), which separates missing values from values that are not text. Conversions
 * that can fail report it by their result: a null string, an invalid date or 0.
 */
#include "FenwoldString.h"

#include "FenwoldDate.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace Fenwold::String {

QString empty()
{
    return QStringLiteral("");
}

namespace {

// The text a value holds, or nullopt for values that are not text (numbers, lists, ...).
// `isNothing` is set for nil-like values.
std::optional<QString> textOf(const QVariant &value, bool &isNothing)
{
    isNothing = false;
    if (!value.isValid() || value.isNull()) {
        isNothing = true;
        return std::nullopt;
    }
    const int type = value.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar)
        return value.toString();
    // A JSON value inside a variant is unwrapped, so that JSON null counts as nothing and a JSON
    // string as text.
    if (type == QMetaType::QJsonValue) {
        const QJsonValue json = value.toJsonValue();
        if (json.isNull() || json.isUndefined()) {
            isNothing = true;
            return std::nullopt;
        }
        if (json.isString())
            return json.toString();
    }
    return std::nullopt;
}

// A missing value is empty, but a value that is not text never is: the number 0 and an empty list
// both give false. With `blank`, text of whitespace alone counts as empty too.
bool emptyCheck(const QVariant &value, bool blank)
{
    bool nothing = false;
    const auto text = textOf(value, nothing);
    if (nothing)
        return true;
    if (!text)
        return false;
    return blank ? text->trimmed().isEmpty() : text->isEmpty();
}

} // namespace

bool isStringEmpty(const QVariant &value) { return emptyCheck(value, false); }
bool isStringEmpty(const QJsonValue &value) { return emptyCheck(QVariant::fromValue(value), false); }
bool isStringEmpty(const QString &value) { return value.isEmpty(); }
bool isStringEmpty(const char *value) { return !value || !*value; }

bool isStringEmptyOrBlank(const QVariant &value) { return emptyCheck(value, true); }
bool isStringEmptyOrBlank(const QJsonValue &value) { return emptyCheck(QVariant::fromValue(value), true); }
bool isStringEmptyOrBlank(const QString &value) { return value.trimmed().isEmpty(); }
bool isStringEmptyOrBlank(const char *value) { return isStringEmptyOrBlank(QString::fromUtf8(value)); }

bool matchRegExp(const QString &text, const QString &pattern)
{
    // Anchoring makes the whole text match, so the ^ and $ in some patterns below add nothing.
    // With Unicode properties on, \d and \w also accept digits and letters outside ASCII, while
    // classes such as [0-9] do not. An invalid pattern matches nothing.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid())
        return false;
    return re.match(text).hasMatch();
}

bool validateMobile(const QString &text)
{
    return matchRegExp(text, QStringLiteral("^[1][3-8]\\d{9}"));
}

bool validateLicensePlateNo(const QString &text)
{
    // Seven characters in total: one in the range 4E00 to 9FA5, one letter, then five letters,
    // digits or underscores.
    return matchRegExp(text, QStringLiteral("^[\\x{4E00}-\\x{9FA5}]{1}[A-Za-z]{1}[A-Za-z_0-9]{5}$"));
}

bool validateEmail(const QString &text)
{
    return matchRegExp(text, QStringLiteral("\\w+([-+\\.]\\w+)*@\\w+([-\\.]\\w+)*\\.\\w+([-\\.]\\w+)*"));
}

bool validateURL(const QString &text)
{
    return matchRegExp(text, QStringLiteral("[a-zA-Z]+://[^\\s]*"));
}

bool validateZipCode(const QString &text)
{
    return matchRegExp(text, QStringLiteral("[1-9]\\d{5}(?!\\d)"));
}

bool validateAccountNo(const QString &text)
{
    // One letter plus 4 to 15 more characters, so 5 to 16 in length.
    return matchRegExp(text, QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]{4,15}$"));
}

bool validatePhoneNo(const QString &text)
{
    return matchRegExp(text, QStringLiteral("\\d{3}-\\d{8}|\\d{4}-\\d{7}"));
}

bool validateTencentQQ(const QString &text)
{
    return matchRegExp(text, QStringLiteral("[1-9][0-9]{4,}"));
}

bool validateIDCard(const QString &text)
{
    static const QString monthDay = QStringLiteral("(0\\d|1[0-2])([012]\\d|3[01])");
    // Two lengths are accepted: 8 + 4 + 3 = 15 digits, or 6 + 4 + 4 + 4 = 18 characters, of which
    // the last may be X. Only the shape is tested; the last character is not computed.
    return matchRegExp(text, QStringLiteral("[1-9]\\d{7}") + monthDay + QStringLiteral("\\d{3}"))
        || matchRegExp(text, QStringLiteral("[1-9]\\d{5}[1-9]\\d{3}") + monthDay + QStringLiteral("(\\d{4}|\\d{3}[0-9Xx])"));
}

bool validateIPAddress(const QString &text)
{
    return matchRegExp(text, QStringLiteral("\\d+\\.\\d+\\.\\d+\\.\\d+"));
}

namespace {
// A count below 1 means one or more characters; otherwise the length must be exact, so 3 with
// [A-Z] gives ^[A-Z]{3}$. `cls` must not hold a % followed by a digit, since the second arg()
// would replace it.
bool validateClass(const QString &text, int count, const QString &cls)
{
    if (count < 1)
        return matchRegExp(text, QStringLiteral("^%1+$").arg(cls));
    return matchRegExp(text, QStringLiteral("^%1{%2}$").arg(cls).arg(count));
}
} // namespace

bool validateLetter(const QString &text, int count)
{
    return validateClass(text, count, QStringLiteral("[A-Za-z]"));
}

bool validateUppercaseLetter(const QString &text, int count)
{
    return validateClass(text, count, QStringLiteral("[A-Z]"));
}

bool validateLowercaseLetter(const QString &text, int count)
{
    return validateClass(text, count, QStringLiteral("[a-z]"));
}

bool validatePassword(const QString &text)
{
    // One ASCII letter plus 5 to 17 word characters, so 6 to 18 in length.
    return matchRegExp(text, QStringLiteral("^[a-zA-Z]\\w{5,17}$"));
}

bool validateVIN(const QString &text)
{
    return matchRegExp(text, QStringLiteral("^[A-Za-z0-9]{17}"));
}

bool validateNumber(const QString &text, int decimals)
{
    if (decimals < 1)
        return matchRegExp(text, QStringLiteral("[0-9]+"));
    // With 2 decimals "3", "3.1" and "3.14" pass, but "3.", ".5" and "-3" do not.
    return matchRegExp(text, QStringLiteral("[0-9]+(\\.[0-9]{1,%1})?").arg(decimals));
}

QDateTime stringDateWithFormat(const QString &text, const QString &format)
{
    // Uses the same locale and pattern translation as Date::dateStringWithFormat(), so both read a
    // pattern alike.
    const QDateTime parsed = QLocale().toDateTime(text, Fenwold::Date::qtDateFormat(format));
    return parsed.isValid() ? parsed : QDateTime();
}

QString md5Encrypt(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString URLEncodedString(const QString &text)
{
    // Reserved characters are escaped too, so this suits one component and not a whole URL: "a
    // b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString URLDecodedString(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString URLDecodedJavaString(const QString &text)
{
    QString spaced = text;
    // Plus signs are replaced before decoding, because an encoded plus must survive: "a+b%2Bc"
    // gives "a b+c". Afterwards the two could not be told apart.
    spaced.replace(QLatin1Char('+'), QLatin1String("%20"));
    return URLDecodedString(spaced);
}

QString Base64EncodedString(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString Base64DecodedString(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toUtf8(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    // Stateless makes a character cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens on conversion to QString, so hasError() is meaningful only after this
    // line.
    QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        return {};
    // Null is reserved for failure, so decoding to no text must not return it.
    if (result.isNull())
        result = empty();
    return result;
}

QSizeF boundingRectWithSize(const QString &text, const QSizeF &box, const QFont &font)
{
    // Text layout works in fixed point: keep "unbounded" boxes within its range.
    constexpr qreal kMax = 1.0e6;
    const qreal width = std::clamp<qreal>(box.width(), 0, kMax);
    const qreal height = std::clamp<qreal>(box.height(), 0, kMax);
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, width, height), Qt::TextWordWrap, text).size();
}

int intValue(const QString &text)
{
    // Reads a leading integer and ignores the rest: "12abc" gives 12 and "3.9" gives 3. Here \d is
    // ASCII only, so toLongLong() can fail only by overflow.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok);
    if (!ok) // more digits than a 64-bit number holds
        return match.captured(1).startsWith(u'-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    // Values that fit 64 bits but not an int are clamped too: 3000000000 gives 2147483647.
    return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double doubleValue(const QString &text)
{
    // The exponent counts only when complete: "1.5e3x" gives 1500, while "1e" gives 1.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

namespace detail {
// Indexed by character minus kFirstHan. The highest index is 0x9FA5 - 0x4E00 = 20901, so a wider
// range needs a longer table.
extern const char kPinyinInitials[20903];
}

namespace {
constexpr char16_t kFirstHan = 0x4E00;
constexpr char16_t kLastHan = 0x9FA5;
} // namespace

bool isHanCharacter(char16_t character)
{
    return character >= kFirstHan && character <= kLastHan;
}

char16_t firstLetterOfHanCharacter(char16_t character)
{
    // The range check guards the table index; a character outside the range is returned unchanged.
    return isHanCharacter(character) ? char16_t(detail::kPinyinInitials[character - kFirstHan]) : character;
}

} // namespace Fenwold::String
