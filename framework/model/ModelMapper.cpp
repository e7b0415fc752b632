#include "ModelMapper.h"

#include <QLoggingCategory>
#include <QVarLengthArray>

// The parsed document's own storage, read in place: a member name is compared with a known one
// without making a QString (or a QCborValue, which takes a reference on the storage) of it.
#include <QtCore/private/qcborvalue_p.h>
#include <QtCore/private/qjson_p.h>
#if QT_VERSION < QT_VERSION_CHECK(6, 4, 0) || QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#error "ModelMapper reads QtCore's private JSON storage as Qt 6.4 lays it out: check it against this Qt"
#endif

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

Q_LOGGING_CATEGORY(lcModel, "velmor.model", QtWarningMsg)

namespace ModelMapping {

namespace {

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
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return false;
    out = qint64(d);
    return true;
}

// Plain decimal text ("12", "-31.25"), the usual form of a number sent as text, read without the
// locale machinery of QString. False for anything else (white space, "+", exponents, ...), which
// is then left to QString's own conversion.
template <class N, class Text> bool readPlainDecimal(Text text, N &out)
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
    if (result.ec != std::errc() || result.ptr != buffer + n)
        return false;
    out = value;
    return true;
}

// A whole number as decimal text, as QString::number writes it, without its general formatting.
QString decimalText(qint64 n)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A number read from plain decimal text, taken when finite.
bool takeFinite(double plain, double &out)
{
    if (!std::isfinite(plain))
        return false;
    out = plain;
    return true;
}

// Text that holds a number: optional white space around a decimal number.
bool parseNumber(const QString &text, double &out)
{
    double plain = 0;
    if (readPlainDecimal(text, plain))
        return takeFinite(plain, out);
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

} // namespace

QString formatPath(const PathNode *at)
{
    QVarLengthArray<const PathNode *, 16> chain;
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

namespace {

// A member name as the parsed document stores it, and whether it is `name` (held also as UTF-8).
// Anything this does not recognise counts as another name, which is then looked up in full.
bool storedKeyIs(const QCborContainerPrivate &d, qsizetype keyIndex, const QString &name, const QByteArray &utf8)
{
    const QtCbor::Element &e = d.elements.at(keyIndex);
    if (e.type != QCborValue::String)
        return false;
    const QtCbor::ByteData *b = d.byteData(e);
    if (!b)
        return name.isEmpty();
    if (e.flags & QtCbor::Element::StringIsUtf16)
        return b->asStringView() == QStringView(name);
    // US-ASCII or UTF-8 bytes
    return b->len == utf8.size() && std::memcmp(b->byte(), utf8.constData(), size_t(b->len)) == 0;
}

} // namespace

// The member names of the last object mapped with one key index, and their slots. The elements of
// a list mostly have the same members (in the same, sorted, order), so a name is compared with the
// one at its position first and looked up only when it differs. The names are copies: a shape
// never holds on to the parsed document.
struct Context::Shape
{
    const KeyIndex *index = nullptr;
    std::vector<QString> keys;
    std::vector<QByteArray> utf8Keys;
    std::vector<KeySlot> keySlots;
};

Context::Context(MapIssues *sink)
    : m_sink(sink), m_collecting(sink != nullptr || lcModel().isDebugEnabled())
{
}

Context::~Context() = default;

Context::Shape &Context::shapeFor(const KeyIndex &index)
{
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
    const size_t count = size_t(json.size());
    if (count == 0)
        return;
    // Member `position`'s value sits at 2 * position + 1 in the object's storage, its name before it.
    const auto begin = json.constBegin();
    const QCborContainerPrivate &d = *QJsonPrivate::Value::container(*begin);
    Q_ASSERT(QJsonPrivate::Value::indexHelper(*begin) == 1);
    for (size_t position = 0; position < count; ++position) {
        const bool seen = position < shape.keys.size();
        if (!seen || !storedKeyIs(d, qsizetype(2 * position), shape.keys[position], shape.utf8Keys[position])) {
            QString name = (begin + qsizetype(position)).key();
            QByteArray utf8 = name.toUtf8();
            const KeySlot slot = index.slotOf(name);
            if (!seen) {
                shape.keys.push_back(std::move(name));
                shape.utf8Keys.push_back(std::move(utf8));
                shape.keySlots.push_back(slot);
            } else {
                shape.keys[position] = std::move(name);
                shape.utf8Keys[position] = std::move(utf8);
                shape.keySlots[position] = slot;
            }
        }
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
// A string member or element where the parsed document stores it: its element, whose flags tell
// how the text is encoded, and its bytes (none for an empty text).
struct StoredString
{
    const QtCbor::Element &element;
    const QtCbor::ByteData *bytes;
};
StoredString storedString(const JsonRef &v)
{
    const QJsonValueConstRef r = v.ref();
    const QtCbor::Element &e = QJsonPrivate::Value::elementHelper(r);
    return {e, QJsonPrivate::Value::container(r)->byteData(e)};
}

constexpr qsizetype kRecentTextSlots = 64; // a power of two
constexpr qsizetype kRecentTextMaxSize = 32;
} // namespace

bool Context::readText(const JsonRef &v, QString &out)
{
    if (!v.isString())
        return toText(v, out);
    const auto [e, b] = storedString(v);
    if (!b || !(e.flags & QtCbor::Element::StringIsAscii) || b->len == 0 || b->len > kRecentTextMaxSize)
        return toText(v, out);
    if (!m_recentTexts)
        m_recentTexts = std::make_unique<QString[]>(size_t(kRecentTextSlots));
    const QLatin1StringView text = b->asLatin1();
    QString &recent = m_recentTexts[qsizetype(qHashBits(text.data(), size_t(text.size()))) & (kRecentTextSlots - 1)];
    if (recent != text)
        recent = text;
    out = recent;
    return true;
}

void Context::reportUnknownMembers(const QJsonObject &json, const MemberPositions &found, const PathNode *at)
{
    const auto begin = json.constBegin();
    for (const qsizetype position : found.unknown) {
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

// Well-formed UTF-8 as UTF-16, the same text QString::fromUtf8() makes of it, by a shorter path for
// the common forms; anything else (a byte order mark first, a malformed or overlong sequence, a
// surrogate) is left to QString::fromUtf8().
QString utf8Text(const char *bytes, qsizetype size)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes);
    const auto *end = in + size;
    if (size >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF)
        return QString::fromUtf8(bytes, size);
    QString text(size, Qt::Uninitialized); // never more UTF-16 units than UTF-8 bytes
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *const first = out;
    const auto continuation = [](uchar b) { return (b & 0xC0) == 0x80; };
    while (in < end) {
        const uchar c = *in;
        if (c < 0x80) {
            *out++ = c;
            ++in;
        } else if ((c & 0xE0) == 0xC0 && end - in >= 2 && continuation(in[1])) {
            const char16_t u = char16_t(((c & 0x1F) << 6) | (in[1] & 0x3F));
            if (u < 0x80)
                return QString::fromUtf8(bytes, size);
            *out++ = u;
            in += 2;
        } else if ((c & 0xF0) == 0xE0 && end - in >= 3 && continuation(in[1]) && continuation(in[2])) {
            const char16_t u = char16_t(((c & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                return QString::fromUtf8(bytes, size);
            *out++ = u;
            in += 3;
        } else if ((c & 0xF8) == 0xF0 && end - in >= 4 && continuation(in[1]) && continuation(in[2])
                   && continuation(in[3])) {
            const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12)
                | (char32_t(in[2] & 0x3F) << 6) | char32_t(in[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return QString::fromUtf8(bytes, size);
            *out++ = QChar::highSurrogate(u);
            *out++ = QChar::lowSurrogate(u);
            in += 4;
        } else {
            return QString::fromUtf8(bytes, size);
        }
    }
    text.truncate(out - first);
    return text;
}

// The text of a string member or element, read from the parsed document's storage as
// QJsonValueConstRef::toString() reads it.
QString storedText(const JsonRef &v)
{
    const auto [e, b] = storedString(v);
    if (!b)
        return QString();
    if (e.flags & QtCbor::Element::StringIsUtf16)
        return b->toString();
    if (e.flags & QtCbor::Element::StringIsAscii)
        return b->asLatin1();
    return utf8Text(b->byte(), b->len);
}

// readPlainDecimal() on a string member or element where it is stored, without a QString copy.
// UTF-8 bytes beyond US-ASCII are no digits, so the bytes are read as Latin-1.
template <class N> bool readStoredPlainDecimal(const JsonRef &v, N &out)
{
    const auto [e, b] = storedString(v);
    if (!b)
        return false;
    if (e.flags & QtCbor::Element::StringIsUtf16)
        return readPlainDecimal(b->asStringView(), out);
    return readPlainDecimal(b->asLatin1(), out);
}

// Each coercion once, for a QJsonValue and for a reference into a parsed object or list.
template <class V> bool toTextOf(const V &v, QString &out)
{
    switch (v.type()) {
    case QJsonValue::String:
        if constexpr (std::is_same_v<V, JsonRef>)
            out = storedText(v);
        else
            out = v.toString();
        if (out.isNull())
            out = QString(QLatin1StringView(""));
        return true;
    case QJsonValue::Double: {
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
        if constexpr (std::is_same_v<V, JsonRef>) {
            if (readStoredPlainDecimal(v, out))
                return true;
        }
        const QString text = v.toString();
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
        if constexpr (std::is_same_v<V, JsonRef>) {
            double plain = 0;
            if (readStoredPlainDecimal(v, plain))
                return takeFinite(plain, out);
        }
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
    double d = 0;
    if (!toDoubleOf(v, d))
        return false;
    out = d != 0;
    return true;
}

template <class V> bool isBlankTextOf(const V &v)
{
    return v.isString() && v.toString().trimmed().isEmpty();
}

} // namespace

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
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, f);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

void fillObjectId(KZModel &model, const JsonRef &id, Context &ctx, const PathNode *at)
{
    if (id.isAbsent())
        return;
    if (!toText(id, model.objectId)) {
        const PathNode node{at, u"id"};
        ctx.wrongType(&node, "text", id);
    }
}

} // namespace ModelMapping
