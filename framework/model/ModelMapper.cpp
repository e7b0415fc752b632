/*
 * Holds the parts of JSON-to-model mapping that do not depend on the model type: value
 * conversions, the lookup of member names, and the reporting of what could not be mapped. For an
 * object, locateMembers() turns names into iterator positions, which the filling code then uses to
 * read values, set objectId and name unknown members. A Context lives for one mapping run and
 * carries the remembered shapes and the issue sink through it. Conversions return false and leave
 * their output alone when a value does not fit, and the caller decides whether that is worth an
 * issue.
 */
#include "ModelMapper.h"

#include <QCborMap>
#include <QCborValue>
#include <QLoggingCategory>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

// Debug output is off by default at this level, so without an issue list a run collects nothing
// until debug is enabled for the category.
Q_LOGGING_CATEGORY(lcModel, "velmor.model", QtWarningMsg)

namespace ModelMapping {

namespace {

// Fallback passed to toInteger() to learn that a number is not a whole 64-bit value. A genuine
// minimum looks the same, but toInt64Of() still gets it right because truncate() accepts exactly
// -2^63.
constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();

const char *kindOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "a flag";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "text";
    case QJsonValue::Array: return "a list";
    case QJsonValue::Object: return "an object";
    case QJsonValue::Undefined: break;
    }
    return "nothing";
}

// A finite double as a 64-bit integer, cut towards zero; false when out of range.
bool truncate(double d, qint64 &out)
{
    // The upper bound 2^63 is excluded, because the largest qint64 is one less; the lower bound
    // -2^63 fits. Converting a double outside this range would be undefined behaviour.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return false;
    out = qint64(d);
    return true;
}

// Plain decimal text ("12", "-31.25"), the usual form of a number sent as text, read without the
// locale machinery of QString. False for anything else (white space, "+", exponents, ...), which
// is then left to QString's own conversion.
template <class N> bool readPlainDecimal(QStringView text, N &out)
{
    char buffer[32];
    const qsizetype n = text.size();
    if (n == 0 || n > qsizetype(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0)))
            return false;
        buffer[i] = char(c);
    }
    N value{};
    const auto result = std::from_chars(buffer, buffer + n, value);
    // The whole text must be used up: for an integer, "12.5" stops at the point and is refused, so
    // the caller can try another conversion.
    if (result.ec != std::errc() || result.ptr != buffer + n)
        return false;
    out = value;
    return true;
}

// A whole number as decimal text, as QString::number writes it, without its general formatting.
QString decimalText(qint64 n)
{
    // The longest value is 19 digits and a sign, 20 characters. to_chars() adds no terminator,
    // hence the explicit length.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Text that holds a number: optional white space around a decimal number.
bool parseNumber(const QString &text, double &out)
{
    double d = 0;
    bool ok = readPlainDecimal(text, d);
    if (!ok)
        d = text.trimmed().toDouble(&ok);
    // QString also converts "inf" and "nan", which must not pass as numbers.
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

} // namespace

QString formatPath(const PathNode *at)
{
    QVarLengthArray<const PathNode *, 16> chain;
    // Nodes link from leaf to root, so they are gathered here and read backwards below. An empty
    // root is skipped: in a list mapped at top level, the member `name` of element 2 gives
    // [2].name.
    for (const PathNode *n = at; n; n = n->parent) {
        if (!n->key.isEmpty() || n->index >= 0)
            chain.append(n);
    }
    QString path;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        const PathNode *n = *it;
        if (n->index >= 0) {
            path += u'[' + QString::number(n->index) + u']';
        } else {
            if (!path.isEmpty())
                path += u'.';
            path += n->key;
        }
    }
    return path;
}

KeyIndex::KeyIndex()
{
    // Known from the start, so `id` is located and not reported as unknown even when the table has
    // no field for it. setField() keeps the id flag, so a table may also read `id` into a field of
    // its own.
    m_slots.insert(QStringLiteral("id"), KeySlot{-1, true, true});
}

void KeyIndex::setField(const QString &key, int field)
{
    KeySlot &slot = m_slots[key];
    slot.field = field;
    slot.known = true;
}

void KeyIndex::setKnown(const QString &key)
{
    m_slots[key].known = true;
}

// The member names of the last object mapped with one key index, and their slots. The elements of
// a list mostly have the same members (in the same, sorted, order), so a name is compared with the
// one at its position first and looked up only when it differs. The names are copies: a shape
// never holds on to the parsed document.
struct Context::Shape
{
    const KeyIndex *index = nullptr;
    std::vector<QCborValue> keys;
    std::vector<KeySlot> keySlots;
};

Context::Context(MapIssues *sink)
    : m_sink(sink), m_collecting(sink != nullptr || lcModel().isDebugEnabled())
{
}

// Defined here because destroying the unique_ptr elements needs the complete Shape.
Context::~Context() = default;

Context::Shape &Context::shapeFor(const KeyIndex &index)
{
    // Shapes are told apart by the address of the index, so a table must stay in place during the
    // run. The last one is tried first because list elements ask for the same one repeatedly.
    if (m_lastShape && m_lastShape->index == &index)
        return *m_lastShape;
    for (const auto &shape : m_shapes) {
        if (shape->index == &index)
            return *(m_lastShape = shape.get());
    }
    auto shape = std::make_unique<Shape>();
    shape->index = &index;
    m_lastShape = shape.get();
    m_shapes.push_back(std::move(shape));
    return *m_lastShape;
}

void Context::locateMembers(const QJsonObject &json, const KeyIndex &index, MemberPositions &out)
{
    Shape &shape = shapeFor(index);
    // The map shares the object's storage and lists its members in the same order; unlike the
    // object's iterator it gives a name without making a QString of it.
    const QCborMap members = QCborMap::fromJsonObject(json);
    size_t position = 0;
    for (auto it = members.constBegin(), end = members.constEnd(); it != end; ++it, ++position) {
        const QCborValue key = it.key();
        // With a and c remembered and an object of a, b, c: a matches, b differs from c and
        // replaces it after a lookup, and c lies past the end and is appended. Entries beyond a
        // shorter object stay, and are compared again before use.
        const bool seen = position < shape.keys.size();
        if (!seen || key != shape.keys[position]) {
            const QString name = key.toString();
            const KeySlot slot = index.slotOf(name);
            if (!seen) {
                shape.keys.emplace_back(name);
                shape.keySlots.push_back(slot);
            } else {
                shape.keys[position] = QCborValue(name);
                shape.keySlots[position] = slot;
            }
        }
        // Taken only now, because push_back() above may have moved the vector's storage.
        const KeySlot &slot = shape.keySlots[position];
        if (slot.field >= 0)
            out.field[slot.field] = qsizetype(position);
        if (slot.id)
            out.id = qsizetype(position);
        if (!slot.known && m_collecting)
            out.unknown.append(qsizetype(position));
    }
}

namespace {
constexpr qsizetype kRecentTextSlots = 64; // a power of two
constexpr qsizetype kRecentTextMaxSize = 32;
} // namespace

void Context::reportUnknownMembers(const QJsonObject &json, const MemberPositions &found, const PathNode *at)
{
    const auto begin = json.constBegin();
    for (const qsizetype position : found.unknown) {
        // PathNode only views the name, so this string has to outlive the report() call.
        const QString key = (begin + position).key();
        const PathNode node{at, key};
        report(&node, QStringLiteral("unknown member"));
    }
}

void Context::report(const PathNode *at, const QString &problem)
{
    if (!m_collecting)
        return;
    MapIssue issue{formatPath(at), problem};
    if (m_sink)
        m_sink->append(issue);
    else
        qCDebug(lcModel).noquote() << issue.path << issue.problem;
}

void Context::reportWrongType(const PathNode *at, const char *expected, const QJsonValue &got)
{
    QString problem = QStringLiteral("expected %1, got %2").arg(QLatin1StringView(expected), QLatin1StringView(kindOf(got)));
    if (got.isString())
        problem += QStringLiteral(" \"%1\"").arg(got.toString().left(40));
    report(at, problem);
}

namespace {

// Each coercion once, for a QJsonValue and for a reference into a parsed object or list.
template <class V> bool toTextOf(const V &v, QString &out)
{
    switch (v.type()) {
    case QJsonValue::String:
        out = v.toString();
        // A null text is left out when writing back, so an empty text that did arrive is made
        // non-null.
        if (out.isNull())
            out = QString(QLatin1StringView(""));
        return true;
    case QJsonValue::Double: {
        // 12.0 becomes "12"; 2.5 is not whole and gets the fewest digits that read back the same.
        const qint64 whole = v.toInteger(kNotWhole);
        out = whole != kNotWhole ? decimalText(whole)
                                 : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QJsonValue::Bool:
        out = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    default:
        return false;
    }
}

template <class V> bool toInt64Of(const V &v, qint64 &out)
{
    switch (v.type()) {
    case QJsonValue::Double: {
        const qint64 whole = v.toInteger(kNotWhole);
        if (whole != kNotWhole) {
            out = whole;
            return true;
        }
        return truncate(v.toDouble(), out);
    }
    case QJsonValue::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    case QJsonValue::String: {
        const QString text = v.toString();
        // Integer parsing comes before the detour through double, which would turn
        // 9007199254740993 into 9007199254740992. Text such as "3.9" or "1e3" does take the
        // detour, giving 3 and 1000.
        if (readPlainDecimal(text, out))
            return true;
        bool ok = false;
        const qint64 whole = text.trimmed().toLongLong(&ok);
        if (ok) {
            out = whole;
            return true;
        }
        double d = 0;
        return parseNumber(text, d) && truncate(d, out);
    }
    default:
        return false;
    }
}

template <class V> bool toIntOf(const V &v, int &out)
{
    qint64 wide = 0;
    // Checked in 64 bits before narrowing, so 3000000000 is refused instead of wrapping.
    if (!toInt64Of(v, wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    out = int(wide);
    return true;
}

template <class V> bool toDoubleOf(const V &v, double &out)
{
    switch (v.type()) {
    case QJsonValue::Double:
        out = v.toDouble();
        return true;
    case QJsonValue::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    case QJsonValue::String:
        return parseNumber(v.toString(), out);
    default:
        return false;
    }
}

template <class V> bool toFlagOf(const V &v, bool &out)
{
    if (v.isBool()) {
        out = v.toBool();
        return true;
    }
    if (v.isString()) {
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
        if (text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
    }
    // Anything else follows its number: "0" and "0.0" are false, 2 and "0.5" are true, and text
    // such as "yes" is refused.
    double d = 0;
    if (!toDoubleOf(v, d))
        return false;
    out = d != 0;
    return true;
}

// ScalarCodec asks this after a failed conversion, so that blank text leaves the member untouched
// without raising an issue.
template <class V> bool isBlankTextOf(const V &v)
{
    return v.isString() && v.toString().trimmed().isEmpty();
}

} // namespace

// The number and flag codecs take the JsonRef overloads as template arguments, so those must keep
// the form bool(const JsonRef &, V &).
bool toText(const QJsonValue &v, QString &out) { return toTextOf(v, out); }
bool toText(QJsonValueConstRef v, QString &out) { return toTextOf(JsonRef(v), out); }
bool toText(const JsonRef &v, QString &out) { return toTextOf(v, out); }
bool toInt64(const QJsonValue &v, qint64 &out) { return toInt64Of(v, out); }
bool toInt64(QJsonValueConstRef v, qint64 &out) { return toInt64Of(JsonRef(v), out); }
bool toInt64(const JsonRef &v, qint64 &out) { return toInt64Of(v, out); }
bool toInt(const QJsonValue &v, int &out) { return toIntOf(v, out); }
bool toInt(QJsonValueConstRef v, int &out) { return toIntOf(JsonRef(v), out); }
bool toInt(const JsonRef &v, int &out) { return toIntOf(v, out); }
bool toDouble(const QJsonValue &v, double &out) { return toDoubleOf(v, out); }
bool toDouble(QJsonValueConstRef v, double &out) { return toDoubleOf(JsonRef(v), out); }
bool toDouble(const JsonRef &v, double &out) { return toDoubleOf(v, out); }
bool toFlag(const QJsonValue &v, bool &out) { return toFlagOf(v, out); }
bool toFlag(QJsonValueConstRef v, bool &out) { return toFlagOf(JsonRef(v), out); }
bool toFlag(const JsonRef &v, bool &out) { return toFlagOf(v, out); }
bool isBlankText(const QJsonValue &v) { return isBlankTextOf(v); }
bool isBlankText(QJsonValueConstRef v) { return isBlankTextOf(JsonRef(v)); }
bool isBlankText(const JsonRef &v) { return isBlankTextOf(v); }

double floatToJson(float f)
{
    if (!std::isfinite(f))
        return double(f);
    // Printing the float and reading the text as a double avoids stray digits: 0.1f widened
    // directly is 0.10000000149011612, while this gives 0.1. One byte is kept free for the
    // terminator strtod() needs.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, f);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

void fillObjectId(KZModel &model, const JsonRef &id, Context &ctx, const PathNode *at)
{
    // A null id leaves objectId as it was; a numeric 42 is stored as "42".
    if (id.isAbsent())
        return;
    if (!toText(id, model.objectId)) {
        const PathNode node{at, u"id"};
        ctx.wrongType(&node, "text", id);
    }
}

} // namespace ModelMapping
