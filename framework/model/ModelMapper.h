#pragma once

// Reply models: plain value types that list their JSON members once, in a field table.
//
// Declaring a model
// -----------------
//     struct Segment : KZModel                       // every model derives from KZModel (objectId)
//     {
//         QString recUid;                            // text: null QString until the member arrives
//         double startLat = 0;                       // real (double)
//         float speed = 0;                           // real
//         int isBind = 0;                            // integer
//         qint64 stamp = 0;                          // 64-bit integer
//         bool bindToUser = false;                   // flag
//         std::optional<double> allCount;            // number: "none" until the member arrives
//         SysConfig sysConfig;                       // object of a model class (or std::optional<>,
//                                                    //   std::shared_ptr<> for recursive types;
//                                                    //   copies of the model share that one)
//         QJsonObject detailDict;                    // object kept as a dictionary
//         QList<Vehicle> privates;                   // list of a model class (or of scalars)
//         QStringList grantedTo;                     // list of text
//         QJsonArray pointdata;                      // list kept as decoded (numbers, lists, ...)
//         QJsonValue time;                           // any value kept as decoded (text or number)
//
//         static const FieldTable<Segment> &fields()
//         {
//             static const FieldTable<Segment> table = FieldTable<Segment>()
//                 .text("recUid", &Segment::recUid)
//                 .real("startLat", &Segment::startLat)
//                 .real("speed", &Segment::speed)
//                 .integer("isBind", &Segment::isBind)
//                 .integer("stamp", &Segment::stamp)
//                 .flag("bindToUser", &Segment::bindToUser)
//                 .number("allCount", &Segment::allCount)
//                 .object("sysConfig", &Segment::sysConfig)
//                 .dict("detailDict", &Segment::detailDict)
//                 .list<Vehicle>("privates", &Segment::privates).filledByHook()
//                 .texts("grantedTo", &Segment::grantedTo)
//                 .values("pointdata", &Segment::pointdata)
//                 .field("time", &Segment::time)
//                 .afterFill([](Segment &s, const QJsonObject &json) { /* adjust s */ }, {"private"});
//             return table;
//         }
//     };
//
// A derived model starts its table with its base's: `FieldTable<RealTrackObj>().inherit(
// Vehicle::fields()).real("posSpeed", &RealTrackObj::posSpeed)...`; the base's hooks run before the
// derived ones. A reply is `struct Signin : BaseReponse { SigninDetail detail; }` with the table
// `.inherit(BaseReponse::fields()).object("detail", &Signin::detail)`. Keys are the wire names,
// spelled exactly. The builder only accepts a member of the kind the method names, so a table
// that compiles reads each member with the right coercion.
//
// Using a model
// -------------
//     Signin reply = ModelMapper::fromJson<Signin>(json);   // or ModelMapper::fill(reply, json)
//     QJsonObject back = ModelMapper::toJson(reply);        // the same table writes it back
//     bool same = ModelMapper::isEqual(a, b);               // equal written-back JSON
//     MapIssues issues; ModelMapper::fill(reply, json, &issues);  // what could not be mapped
//
// Rules
// -----
// - A member that is missing or null leaves the member as it was (the default of a new model).
// - Text members take text, numbers (as decimal text, integral values without ".0") and flags
//   ("1"/"0"). Integer, real and flag members take numbers, booleans and text holding a number.
//   Blank text leaves a number member untouched.
// - A JSON object makes a new nested model; a JSON array makes a new list, each element converted
//   as the element type says. Elements that cannot be converted are left out of the list.
// - The member `id`, when present and not null, fills `objectId` as text.
// - A value of the wrong kind (an object where a list is expected, text that holds no number, ...)
//   leaves the member untouched and is reported as a MapIssue with its key path, e.g.
//   "detail.segList[3].startLat"; members no table names are reported too. Issues never change
//   the result; without an issue list they are logged under "velmor.model" (debug level).
// - Writing back: text members are left out while null, std::optional/std::shared_ptr members
//   while empty; every other member is always written.

#include <QAnyStringView>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The base of every model: the text `objectId`, filled from the member `id`.
struct KZModel
{
    QString objectId;
};

// Something the mapper could not map: where (a key path) and why.
struct MapIssue
{
    QString path;
    QString problem;
};
using MapIssues = QList<MapIssue>;

template <class T> class FieldTable;

namespace ModelMapping {

// One step of the key path being mapped; built on the stack, formatted only for an issue.
struct PathNode
{
    const PathNode *parent = nullptr;
    QStringView key;      // a member name, or empty for a list position
    qsizetype index = -1; // a list position
};

QString formatPath(const PathNode *at);

// What a member name stands for in a model's table.
struct KeySlot
{
    int field = -1;     // the field that reads the member (its index in the table), or -1
    bool known = false; // named by the table (a field, a member a hook reads, or `id`)
    bool id = false;    // the member `id`, which fills `objectId`
};

// Member name -> slot of one table, built with the table.
class KeyIndex
{
public:
    KeyIndex();
    void setField(const QString &key, int field); // -1: a field that is only written back
    void setKnown(const QString &key);
    KeySlot slotOf(const QString &key) const { return m_slots.value(key); }

private:
    QHash<QString, KeySlot> m_slots;
};

// Where the members a table names sit in one JSON object (positions of its iterators).
struct MemberPositions
{
    explicit MemberPositions(qsizetype fields) : field(fields, -1) {}
    QVarLengthArray<qsizetype, 32> field; // per field of the table; -1: not in the object
    qsizetype id = -1;
    QVarLengthArray<qsizetype, 4> unknown; // members no table names; only while collecting issues
};

// A member or list element read in place (no QJsonValue copy), its type looked up once.
class JsonRef
{
public:
    JsonRef(QJsonValueConstRef v) : m_ref(v), m_type(v.type()) {}
    QJsonValue::Type type() const { return m_type; }
    bool isString() const { return m_type == QJsonValue::String; }
    bool isBool() const { return m_type == QJsonValue::Bool; }
    bool isObject() const { return m_type == QJsonValue::Object; }
    bool isArray() const { return m_type == QJsonValue::Array; }
    bool isAbsent() const { return m_type == QJsonValue::Null || m_type == QJsonValue::Undefined; }
    QString toString() const { return m_ref.toString(); }
    double toDouble() const { return m_ref.toDouble(); }
    qint64 toInteger(qint64 defaultValue) const { return m_ref.toInteger(defaultValue); }
    bool toBool() const { return m_ref.toBool(); }
    QJsonObject toObject() const { return m_ref.toObject(); }
    QJsonArray toArray() const { return m_ref.toArray(); }
    QJsonValue toValue() const { return m_ref; }
    QJsonValueConstRef ref() const { return m_ref; }

private:
    QJsonValueConstRef m_ref;
    QJsonValue::Type m_type;
};

// One mapping run: collects its issues and remembers the member names of the objects it maps.
class Context
{
public:
    explicit Context(MapIssues *sink);
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    bool collecting() const { return m_collecting; }
    void report(const PathNode *at, const QString &problem);
    void wrongType(const PathNode *at, const char *expected, const JsonRef &got)
    {
        if (m_collecting)
            reportWrongType(at, expected, got.toValue());
    }

    // Finds the members of `json` that `index` names, in one pass over the object.
    void locateMembers(const QJsonObject &json, const KeyIndex &index, MemberPositions &out);
    void reportUnknownMembers(const QJsonObject &json, const MemberPositions &found, const PathNode *at);

private:
    struct Shape;
    Shape &shapeFor(const KeyIndex &index);
    void reportWrongType(const PathNode *at, const char *expected, const QJsonValue &got);

    MapIssues *m_sink;
    bool m_collecting;
    std::vector<std::unique_ptr<Shape>> m_shapes;
    Shape *m_lastShape = nullptr;
};

// The coercions, in one place. Each returns false (leaving `out` alone) for a value it cannot take.
// The QJsonValueConstRef and JsonRef forms read a member or element in place, without a QJsonValue copy.
bool toText(const QJsonValue &v, QString &out);
bool toText(QJsonValueConstRef v, QString &out);
bool toText(const JsonRef &v, QString &out);
bool toInt64(const QJsonValue &v, qint64 &out);
bool toInt64(QJsonValueConstRef v, qint64 &out);
bool toInt64(const JsonRef &v, qint64 &out);
bool toInt(const QJsonValue &v, int &out);
bool toInt(QJsonValueConstRef v, int &out);
bool toInt(const JsonRef &v, int &out);
bool toDouble(const QJsonValue &v, double &out);
bool toDouble(QJsonValueConstRef v, double &out);
bool toDouble(const JsonRef &v, double &out);
bool toFlag(const QJsonValue &v, bool &out);
bool toFlag(QJsonValueConstRef v, bool &out);
bool toFlag(const JsonRef &v, bool &out);
bool isBlankText(const QJsonValue &v);
bool isBlankText(QJsonValueConstRef v);
bool isBlankText(const JsonRef &v);
double floatToJson(float f); // the shortest double that reads back as the same float

// The model-level rule that needs no template: `id` fills objectId.
void fillObjectId(KZModel &model, const JsonRef &id, Context &ctx, const PathNode *at);

template <class M>
concept MappedModel = requires {
    { M::fields() } -> std::same_as<const FieldTable<M> &>;
};

template <class T> void fillModel(T &model, const QJsonObject &json, Context &ctx, const PathNode *at);
template <class T> QJsonObject writeModel(const T &model);

// How one member type is read from and written to JSON. `read` gets a value that is neither
// missing nor null (a reference into the parsed object or list, read in place), stores it in a
// fresh `out` and returns true, or reports and returns false. `write` returns an undefined
// QJsonValue for "leave the member out".
template <class V> struct JsonCodec
{
    static constexpr bool supported = false;
};

template <class V, bool (*Convert)(const JsonRef &, V &)> struct ScalarCodec
{
    static constexpr bool supported = true;
    static bool read(V &out, const JsonRef &v, Context &ctx, const PathNode &at, const char *what)
    {
        if (Convert(v, out))
            return true;
        if (!isBlankText(v))
            ctx.wrongType(&at, what, v);
        return false;
    }
};

template <> struct JsonCodec<QString>
{
    static constexpr bool supported = true;
    static bool read(QString &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        if (toText(v, out))
            return true;
        ctx.wrongType(&at, "text", v);
        return false;
    }
    static QJsonValue write(const QString &v) { return v.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(v); }
};

template <> struct JsonCodec<int> : ScalarCodec<int, toInt>
{
    static bool read(int &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        return ScalarCodec::read(out, v, ctx, at, "an integer");
    }
    static QJsonValue write(int v) { return QJsonValue(v); }
};

template <> struct JsonCodec<qint64> : ScalarCodec<qint64, toInt64>
{
    static bool read(qint64 &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        return ScalarCodec::read(out, v, ctx, at, "an integer");
    }
    static QJsonValue write(qint64 v) { return QJsonValue(v); }
};

template <> struct JsonCodec<double> : ScalarCodec<double, toDouble>
{
    static bool read(double &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        return ScalarCodec::read(out, v, ctx, at, "a number");
    }
    static QJsonValue write(double v) { return QJsonValue(v); }
};

template <> struct JsonCodec<float>
{
    static constexpr bool supported = true;
    static bool read(float &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        double d = 0;
        if (!JsonCodec<double>::read(d, v, ctx, at))
            return false;
        out = float(d);
        return true;
    }
    static QJsonValue write(float v) { return QJsonValue(floatToJson(v)); }
};

template <> struct JsonCodec<bool> : ScalarCodec<bool, toFlag>
{
    static bool read(bool &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        return ScalarCodec::read(out, v, ctx, at, "a flag");
    }
    static QJsonValue write(bool v) { return QJsonValue(v); }
};

// Objects and lists kept as decoded.
template <class V> struct KeptCodec
{
    static constexpr bool supported = true;
    static constexpr bool isObject = std::is_same_v<V, QJsonObject>;
    static bool read(V &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        if (isObject ? !v.isObject() : !v.isArray()) {
            ctx.wrongType(&at, isObject ? "an object" : "a list", v);
            return false;
        }
        if constexpr (isObject)
            out = v.toObject();
        else
            out = v.toArray();
        return true;
    }
    static QJsonValue write(const V &v) { return v; }
};

template <> struct JsonCodec<QJsonObject> : KeptCodec<QJsonObject> {};
template <> struct JsonCodec<QJsonArray> : KeptCodec<QJsonArray> {};

// A member that keeps whatever value arrives (text or number alike); left out while null.
template <> struct JsonCodec<QJsonValue>
{
    static constexpr bool supported = true;
    static bool read(QJsonValue &out, const JsonRef &v, Context &, const PathNode &)
    {
        out = v.toValue();
        return true;
    }
    static QJsonValue write(const QJsonValue &v) { return v.isNull() ? QJsonValue(QJsonValue::Undefined) : v; }
};

template <class M>
    requires MappedModel<M>
struct JsonCodec<M>
{
    static constexpr bool supported = true;
    static bool read(M &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        if (!v.isObject()) {
            ctx.wrongType(&at, "an object", v);
            return false;
        }
        fillModel(out, v.toObject(), ctx, &at);
        return true;
    }
    static QJsonValue write(const M &v) { return writeModel(v); }
};

template <class E> struct JsonCodec<QList<E>>
{
    static constexpr bool supported = JsonCodec<E>::supported;
    static bool read(QList<E> &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        if (!v.isArray()) {
            ctx.wrongType(&at, "a list", v);
            return false;
        }
        readArray(out, v.toArray(), ctx, at);
        return true;
    }
    static void readArray(QList<E> &out, const QJsonArray &array, Context &ctx, const PathNode &at)
    {
        out.reserve(array.size());
        qsizetype i = 0;
        for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it, ++i) {
            const JsonRef element = *it;
            const PathNode node{&at, {}, i};
            if (element.isAbsent()) {
                if (ctx.collecting())
                    ctx.report(&node, QStringLiteral("null element left out"));
                continue;
            }
            E &item = out.emplace_back();
            if (!JsonCodec<E>::read(item, element, ctx, node))
                out.removeLast();
        }
    }
    static QJsonValue write(const QList<E> &list)
    {
        QJsonArray array;
        for (const E &item : list) {
            const QJsonValue v = JsonCodec<E>::write(item);
            array.append(v.isUndefined() ? QJsonValue() : v);
        }
        return array;
    }
};

template <class V> struct JsonCodec<std::optional<V>>
{
    static constexpr bool supported = JsonCodec<V>::supported;
    static bool read(std::optional<V> &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        V value{};
        if (!JsonCodec<V>::read(value, v, ctx, at))
            return false;
        out = std::move(value);
        return true;
    }
    static QJsonValue write(const std::optional<V> &v)
    {
        return v ? JsonCodec<V>::write(*v) : QJsonValue(QJsonValue::Undefined);
    }
};

template <class V> struct JsonCodec<std::shared_ptr<V>>
{
    static constexpr bool supported = JsonCodec<V>::supported;
    static bool read(std::shared_ptr<V> &out, const JsonRef &v, Context &ctx, const PathNode &at)
    {
        auto value = std::make_shared<V>();
        if (!JsonCodec<V>::read(*value, v, ctx, at))
            return false;
        out = std::move(value);
        return true;
    }
    static QJsonValue write(const std::shared_ptr<V> &v)
    {
        return v ? JsonCodec<V>::write(*v) : QJsonValue(QJsonValue::Undefined);
    }
};

// The model class inside V (V itself, or the pointee of std::optional / std::shared_ptr).
template <class V> struct NestedModel { using type = V; };
template <class V> struct NestedModel<std::optional<V>> { using type = V; };
template <class V> struct NestedModel<std::shared_ptr<V>> { using type = V; };

// One field of a table, type-erased over the member it reads and writes.
template <class T> struct FieldAccess
{
    virtual ~FieldAccess() = default;
    virtual void read(T &model, const JsonRef &v, Context &ctx, const PathNode &at) const = 0;
    virtual QJsonValue write(const T &model) const = 0;
};

template <class T, class V> struct MemberAccess final : FieldAccess<T>
{
    explicit MemberAccess(V T::*m) : member(m) {}
    void read(T &model, const JsonRef &v, Context &ctx, const PathNode &at) const override
    {
        V value{};
        if (JsonCodec<V>::read(value, v, ctx, at))
            model.*member = std::move(value);
    }
    QJsonValue write(const T &model) const override { return JsonCodec<V>::write(model.*member); }
    V T::*member;
};

template <class T, class B> struct BaseAccess final : FieldAccess<T>
{
    explicit BaseAccess(std::shared_ptr<const FieldAccess<B>> b) : base(std::move(b)) {}
    void read(T &model, const JsonRef &v, Context &ctx, const PathNode &at) const override
    {
        base->read(static_cast<B &>(model), v, ctx, at);
    }
    QJsonValue write(const T &model) const override { return base->write(static_cast<const B &>(model)); }
    std::shared_ptr<const FieldAccess<B>> base;
};

} // namespace ModelMapping

// The JSON members of model T: key -> member, in declaration order, plus hooks run after filling.
// Built once per model in its static `fields()`; see the top of this file.
template <class T> class FieldTable
{
public:
    using Hook = std::function<void(T &, const QJsonObject &)>;

    struct Field
    {
        QString key;
        bool mapped = true; // false: filled by a hook, only written back
        bool inherited = false;
        std::shared_ptr<const ModelMapping::FieldAccess<T>> access;
    };

    // Every field and hook of a base model's table (first, so derived fields and hooks follow).
    template <class B> FieldTable &inherit(const FieldTable<B> &base)
    {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "inherit() takes a base class's table");
        for (const auto &f : base.entries()) {
            Field field{f.key, f.mapped, true,
                        std::make_shared<ModelMapping::BaseAccess<T, B>>(f.access)};
            put(std::move(field));
        }
        for (const auto &hook : base.hooks())
            m_hooks.push_back([hook](T &model, const QJsonObject &json) { hook(static_cast<B &>(model), json); });
        for (const QString &key : base.knownKeys())
            know(key);
        return *this;
    }

    template <class C> FieldTable &text(QAnyStringView key, QString C::*m) { return add(key, m); }
    template <class C> FieldTable &integer(QAnyStringView key, int C::*m) { return add(key, m); }
    template <class C> FieldTable &integer(QAnyStringView key, qint64 C::*m) { return add(key, m); }
    template <class C> FieldTable &real(QAnyStringView key, float C::*m) { return add(key, m); }
    template <class C> FieldTable &real(QAnyStringView key, double C::*m) { return add(key, m); }
    template <class C> FieldTable &flag(QAnyStringView key, bool C::*m) { return add(key, m); }
    // "number": absent until the member arrives.
    template <class C, class N> FieldTable &number(QAnyStringView key, std::optional<N> C::*m)
    {
        static_assert(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>, "number() takes std::optional<int/qint64/float/double>");
        return add(key, m);
    }
    // An object of a model class: by value, std::optional<M> or std::shared_ptr<M>.
    template <class M = void, class C, class V> FieldTable &object(QAnyStringView key, V C::*m)
    {
        using Nested = typename ModelMapping::NestedModel<V>::type;
        static_assert(ModelMapping::MappedModel<Nested>, "object() takes a model member (a class with its own fields())");
        static_assert(std::is_void_v<M> || std::is_same_v<M, Nested>, "object<M>() names another class than the member's");
        return add(key, m);
    }
    // An object kept as a dictionary.
    template <class C> FieldTable &dict(QAnyStringView key, QJsonObject C::*m) { return add(key, m); }
    // A list whose element type is the member's: QList<Model>, QList<int>, QList<double>, ...
    template <class E = void, class C, class V> FieldTable &list(QAnyStringView key, QList<V> C::*m)
    {
        static_assert(std::is_void_v<E> || std::is_same_v<E, V>, "list<E>() names another element class than the member's");
        return add(key, m);
    }
    template <class C> FieldTable &texts(QAnyStringView key, QStringList C::*m) { return add(key, m); }
    // A list kept with its elements as decoded (numbers, lists of lists, no element class).
    template <class C> FieldTable &values(QAnyStringView key, QJsonArray C::*m) { return add(key, m); }
    // Any supported member type, when no named kind fits.
    template <class C, class V> FieldTable &field(QAnyStringView key, V C::*m) { return add(key, m); }

    // The field added last is not read from its member (a hook fills it) but is written back.
    FieldTable &filledByHook()
    {
        Q_ASSERT(!m_fields.empty());
        m_fields.back().mapped = false;
        m_index.setField(m_fields.back().key, -1);
        return *this;
    }

    // Runs after the fields (and `id`) are filled: `void(T &, const QJsonObject &)` or a member
    // function `void T::f(const QJsonObject &)`. `reads` names the members the hook consumes, so
    // they are not reported as unknown.
    template <class F> FieldTable &afterFill(F hook, std::initializer_list<QAnyStringView> reads = {})
    {
        m_hooks.push_back([hook](T &model, const QJsonObject &json) { std::invoke(hook, model, json); });
        for (QAnyStringView key : reads)
            know(key.toString());
        return *this;
    }

    const std::vector<Field> &entries() const { return m_fields; }
    const std::vector<Hook> &hooks() const { return m_hooks; }
    const QSet<QString> &knownKeys() const { return m_keys; }
    bool hasField(const QString &key) const { return m_fieldKeys.contains(key); }
    const ModelMapping::KeyIndex &keyIndex() const { return m_index; }

private:
    template <class C, class V> FieldTable &add(QAnyStringView key, V C::*m)
    {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
        static_assert(ModelMapping::JsonCodec<V>::supported, "the model mapper does not support this member type");
        put(Field{key.toString(), true, false,
                  std::make_shared<ModelMapping::MemberAccess<T, V>>(static_cast<V T::*>(m))});
        return *this;
    }

    // A key declared again replaces the earlier field (a derived model redefining a base member).
    void put(Field field)
    {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            Field &existing = m_fields[i];
            if (existing.key == field.key) {
                if (!existing.inherited)
                    qWarning("FieldTable: key \"%s\" declared twice", qPrintable(field.key));
                existing = std::move(field);
                m_index.setField(existing.key, existing.mapped ? int(i) : -1);
                return;
            }
        }
        m_keys.insert(field.key);
        m_fieldKeys.insert(field.key);
        m_index.setField(field.key, field.mapped ? int(m_fields.size()) : -1);
        m_fields.push_back(std::move(field));
    }

    void know(const QString &key)
    {
        m_keys.insert(key);
        m_index.setKnown(key);
    }

    std::vector<Field> m_fields;
    std::vector<Hook> m_hooks;
    QSet<QString> m_keys;      // every member name the table reads (fields and hooks)
    QSet<QString> m_fieldKeys; // member names of fields
    ModelMapping::KeyIndex m_index;
};

namespace ModelMapping {

// One pass over the members finds what each field reads; the fields are then filled in the order
// the table declares them, so hooks and issues see the same order whatever the reply's.
template <class T> void fillModel(T &model, const QJsonObject &json, Context &ctx, const PathNode *at)
{
    const FieldTable<T> &table = T::fields();
    const auto &fields = table.entries();
    MemberPositions found(qsizetype(fields.size()));
    ctx.locateMembers(json, table.keyIndex(), found);
    const auto begin = json.constBegin();
    for (size_t i = 0; i < fields.size(); ++i) {
        const qsizetype position = found.field[qsizetype(i)];
        if (position < 0)
            continue;
        const JsonRef value = *(begin + position);
        if (value.isAbsent())
            continue;
        const auto &field = fields[i];
        const PathNode node{at, field.key};
        field.access->read(model, value, ctx, node);
    }
    if constexpr (std::is_base_of_v<KZModel, T>) {
        if (found.id >= 0)
            fillObjectId(model, *(begin + found.id), ctx, at);
    }
    if (!found.unknown.isEmpty())
        ctx.reportUnknownMembers(json, found, at);
    for (const auto &hook : table.hooks())
        hook(model, json);
}

template <class T> QJsonObject writeModel(const T &model)
{
    const FieldTable<T> &table = T::fields();
    QJsonObject json;
    if constexpr (std::is_base_of_v<KZModel, T>) {
        if (!model.objectId.isNull() && !table.hasField(QStringLiteral("id")))
            json.insert(QStringLiteral("id"), model.objectId);
    }
    for (const auto &field : table.entries()) {
        const QJsonValue value = field.access->write(model);
        if (!value.isUndefined())
            json.insert(field.key, value);
    }
    return json;
}

} // namespace ModelMapping

namespace ModelMapper {

// Fills `model` from `json` (members not in the reply keep their values); `issues`, when given,
// receives what could not be mapped.
template <class T> void fill(T &model, const QJsonObject &json, MapIssues *issues = nullptr)
{
    static_assert(ModelMapping::MappedModel<T>, "T needs a static fields() returning const FieldTable<T> &");
    ModelMapping::Context ctx(issues);
    ModelMapping::fillModel(model, json, ctx, nullptr);
}

// A new model from `json`.
template <class T> T fromJson(const QJsonObject &json, MapIssues *issues = nullptr)
{
    T model{};
    fill(model, json, issues);
    return model;
}

// A list of new models from the object elements of `array` (other elements are left out).
template <class T> QList<T> listFromJson(const QJsonArray &array, MapIssues *issues = nullptr)
{
    ModelMapping::Context ctx(issues);
    QList<T> list;
    ModelMapping::JsonCodec<QList<T>>::readArray(list, array, ctx, ModelMapping::PathNode{});
    return list;
}

// The model written back as JSON by its table.
template <class T> QJsonObject toJson(const T &model)
{
    static_assert(ModelMapping::MappedModel<T>, "T needs a static fields() returning const FieldTable<T> &");
    return ModelMapping::writeModel(model);
}

template <class T> QJsonArray toJson(const QList<T> &list)
{
    return ModelMapping::JsonCodec<QList<T>>::write(list).toArray();
}

// True when both models write back the same JSON.
template <class T> bool isEqual(const T &a, const T &b)
{
    return toJson(a) == toJson(b);
}

} // namespace ModelMapper
