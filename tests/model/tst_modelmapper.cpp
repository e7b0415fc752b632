/*
 * Checks how ModelMapper turns server replies into C++ models and back. Small models defined here
 * describe their members in static field tables, and Reply nests them under `detail`, so one JSON
 * text can exercise conversions, nesting, lists, inheritance and hooks together. The main table
 * test parses a reply, fills a Reply while collecting issues, writes the model back and looks up
 * key paths in the result, so a row covers reading and writing at once. Further tests cover
 * filling an existing model, text storage forms, equality, freed heap memory, request envelopes
 * and the stored device identifier.
 */
#include "BaseNetProtocolDict.h"
#include "BaseReponse.h"
#include "DeviceIdentifier.h"
#include "HeapTuning.h"
#include "ModelMapper.h"
#include "TestMain.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Leaf model used by value, as an optional and as a list element. It has a double and a float
// member, so `real` is tried at both widths.
struct Segment : KZModel
{
    QString recUid;
    double startLat = 0;
    float speed = 0;
    int mileAge = 0;

    // The function-local static is built on the first call and then returned by reference, so
    // later calls share one table. A new member needs an entry in the chain, but `id` does not:
    // the rows below read it into a Segment although it is not listed here.
    static const FieldTable<Segment> &fields()
    {
        static const FieldTable<Segment> table = FieldTable<Segment>()
            .text("recUid", &Segment::recUid)
            .real("startLat", &Segment::startLat)
            .real("speed", &Segment::speed)
            .integer("mileAge", &Segment::mileAge);
        return table;
    }
};

struct Vehicle : KZModel
{
    QString lpno;
    QString idName;
    int isBind = 0;
    double latitude = 0;
    QString displayName; // not on the wire: made by the hook

    static const FieldTable<Vehicle> &fields()
    {
        // filledByHook() belongs to the entry just before it: displayName is written back, but a
        // value for it in the reply is not read. Moving the call to another place in the chain
        // would mark another member.
        static const FieldTable<Vehicle> table = FieldTable<Vehicle>()
            .text("lpno", &Vehicle::lpno)
            .text("idName", &Vehicle::idName)
            .integer("isBind", &Vehicle::isBind)
            .real("latitude", &Vehicle::latitude)
            .text("displayName", &Vehicle::displayName).filledByHook()
            .afterFill([](Vehicle &v, const QJsonObject &) {
                // A blank name counts as none: idName " " with lpno "A1" gives "A1". The trimmed
                // text only decides the case; a name that is used keeps its own blanks.
                v.displayName = v.idName.trimmed().isEmpty() ? v.lpno : v.idName;
            });
        return table;
    }
};

// Derived model with a table and a hook of its own on top of Vehicle's, for checking that
// inheritance carries over both fields and hook.
struct RealTrackObj : Vehicle
{
    float posSpeed = 0;
    QString lastLatitude;
    QString trail; // proves the base hook ran first

    static const FieldTable<RealTrackObj> &fields()
    {
        // Inheriting brings in Vehicle's entries and its hook, which has to run before the hook
        // named here. That hook is a member function, where Vehicle uses a lambda, so both ways of
        // naming one are covered.
        static const FieldTable<RealTrackObj> table = FieldTable<RealTrackObj>()
            .inherit(Vehicle::fields())
            .real("posSpeed", &RealTrackObj::posSpeed)
            .text("lastLatitude", &RealTrackObj::lastLatitude)
            .text("trail", &RealTrackObj::trail).filledByHook()
            .afterFill(&RealTrackObj::afterFill);
        return table;
    }
    // Depends on displayName, which Vehicle's hook makes. Run too early, it would yield "/track"
    // instead of "A1/track".
    void afterFill(const QJsonObject &) { trail = displayName + QStringLiteral("/track"); }
};

// Recursive model: a struct cannot hold itself by value, so the child sits behind a pointer, and a
// null pointer ends the chain.
struct Node : KZModel
{
    QString name;
    std::shared_ptr<Node> child;

    static const FieldTable<Node> &fields()
    {
        // Building this table must not ask for Node's own table, although `child` is a Node:
        // entering fields() again while its static is being initialised is undefined behaviour.
        static const FieldTable<Node> table = FieldTable<Node>()
            .text("name", &Node::name)
            .object("child", &Node::child);
        return table;
    }
};

// A model with a member of its own named `id`: the member fills both.
struct Brand : KZModel
{
    QString id;
    QString name;

    static const FieldTable<Brand> &fields()
    {
        static const FieldTable<Brand> table = FieldTable<Brand>()
            .text("id", &Brand::id)
            .text("name", &Brand::name);
        return table;
    }
};

// Brings the kinds of member the table has builder calls for into one model, so a row can address
// them as "detail.<key>". The initial values matter to the tests, because a member that is missing
// or unusable in the reply is expected to keep them.
struct Detail : KZModel
{
    QString plateNo;
    int count = 0;
    qint64 stamp = 0;
    double lat = 0;
    float dir = 0;
    bool open = false;
    // Optional so that a missing number differs from zero: nothing is written while it is empty,
    // yet a received 0 is written as 0.
    std::optional<double> allCount;
    Segment last;
    std::optional<Segment> first;
    std::shared_ptr<Node> tree;
    QList<Segment> segList;
    QList<RealTrackObj> objList;
    QStringList tags;
    QList<int> types;
    QJsonObject raw;
    QJsonArray rows;
    QJsonArray unReadCount; // filled from `counts` by the hook

    static const FieldTable<Detail> &fields()
    {
        // The calls with <Segment> name the model type explicitly and the others let it be deduced
        // from the member, so both forms have to keep compiling.
        static const FieldTable<Detail> table = FieldTable<Detail>()
            .text("plateNo", &Detail::plateNo)
            .integer("count", &Detail::count)
            .integer("stamp", &Detail::stamp)
            .real("lat", &Detail::lat)
            .real("dir", &Detail::dir)
            .flag("open", &Detail::open)
            .number("allCount", &Detail::allCount)
            .object("last", &Detail::last)
            .object<Segment>("first", &Detail::first)
            .object("tree", &Detail::tree)
            .list<Segment>("segList", &Detail::segList)
            .list("objList", &Detail::objList)
            .texts("tags", &Detail::tags)
            .list("types", &Detail::types)
            .dict("raw", &Detail::raw)
            .values("rows", &Detail::rows)
            .values("unReadCount", &Detail::unReadCount).filledByHook()
            .afterFill([](Detail &d, const QJsonObject &json) {
                // The hook takes its value from the raw reply object. A missing `counts` gives an
                // empty array, since toArray() on an undefined value does. Naming "counts" after
                // the lambda declares it as a key the hook reads; otherwise it would be reported
                // like other unknown members.
                d.unReadCount = json.value(QLatin1StringView("counts")).toArray();
            }, {"counts"});
        return table;
    }
};

// The outermost model. `detail` is held by value, so it exists with its defaults even when the
// reply has none, and "detail.count" is then written as 0.
struct Reply : BaseReponse
{
    Detail detail;

    static const FieldTable<Reply> &fields()
    {
        static const FieldTable<Reply> table = FieldTable<Reply>()
            .inherit(BaseReponse::fields())
            .object("detail", &Reply::detail);
        return table;
    }
};

// Member names beyond US-ASCII: a parsed reply stores them as UTF-8, an object built in code as UTF-16.
struct Place : KZModel
{
    QString city;
    int count = 0;
    double lat = 0;

    static const FieldTable<Place> &fields()
    {
        static const FieldTable<Place> table = FieldTable<Place>()
            .text("城市", &Place::city)
            .integer("数", &Place::count)
            .real("lat", &Place::lat);
        return table;
    }
};

// Parses a literal from the tests. A syntax error ends the whole run through qFatal(), so a typo
// in a row cannot pass for a mapping result. The root should be an object: for an array,
// doc.object() returns an empty object.
QJsonObject parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s in %s", qPrintable(error.errorString()), json);
    return doc.object();
}

// The value at a key path such as "detail.segList[1].recUid" or "detail.rows[1][0]".
QJsonValue valueAt(const QJsonObject &root, const QString &path)
{
    // Group 1 is a run of characters other than dots and brackets, group 2 an index in brackets.
    // "detail.rows[1][0]" yields detail, rows, 1 and 0; the dots match neither and are skipped. A
    // key that itself contains a dot cannot be addressed.
    static const QRegularExpression step(QStringLiteral(R"(([^.\[\]]+)|\[(\d+)\])"));
    QJsonValue current = root;
    for (auto it = step.globalMatch(path); it.hasNext();) {
        const auto m = it.next();
        // A step that leads nowhere needs no check: a value of another kind converts to an empty
        // object or array, and looking up a missing key or index gives Undefined. That carries
        // through the remaining steps and compares equal to `absent`.
        current = m.hasCaptured(1) ? current.toObject().value(m.captured(1))
                                   : current.toArray().at(m.captured(2).toInt());
    }
    return current;
}

// Sorted, so tests do not depend on the order in which issues are found; expected lists must be
// written in sorted order too. Duplicates stay, so a path reported twice fails the comparison.
QStringList issuePaths(const MapIssues &issues)
{
    QStringList paths;
    for (const MapIssue &issue : issues)
        paths << issue.path;
    paths.sort();
    return paths;
}

} // namespace

using Expectations = QList<std::pair<QString, QJsonValue>>;
// The alias hides the comma in the pair type, which would otherwise split the argument of this
// one-parameter macro. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Expectations)
const QJsonValue absent(QJsonValue::Undefined);

// Qt Test runs the private slots as tests and takes the rows for a slot from the one of the same
// name with the _data suffix.
class TestModelMapper : public QObject
{
    Q_OBJECT
private slots:
    // Each row: a reply, what its model writes back at some key paths (Undefined = left out), and
    // the key paths reported as not mapped.
    void mappingRules_data()
    {
        // Names and types of the columns must agree with the QFETCH calls in mappingRules().
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Expectations>("expect");
        QTest::addColumn<QStringList>("issues");

        // `result` is -1 until a usable number arrives, which keeps a reply without one apart from
        // a reply with a real 0.
        QTest::newRow("result absent") << QByteArray(R"({"cmd":"init"})")
            << Expectations{{"result", -1}, {"cmd", "init"}, {"resultNote", absent}, {"id", absent}, {"detail.count", 0}}
            << QStringList{};
        // A null member is treated like a missing one and is not an issue. A null inside a list is
        // one, as the list rows show.
        QTest::newRow("result null") << QByteArray(R"({"result":null,"resultNote":null})")
            << Expectations{{"result", -1}, {"resultNote", absent}} << QStringList{};
        QTest::newRow("result as text") << QByteArray(R"({"result":"0","totalRecordNum":"25","pageNo":1})")
            << Expectations{{"result", 0}, {"totalRecordNum", 25}, {"pageNo", 1}} << QStringList{};
        QTest::newRow("result of a wrong kind") << QByteArray(R"({"result":{"a":0}})")
            << Expectations{{"result", -1}} << QStringList{"result"};
        QTest::newRow("result text without a number") << QByteArray(R"({"result":"ok"})")
            << Expectations{{"result", -1}} << QStringList{"result"};

        // The inherited id is text whatever the reply sends. Whole numbers lose their fraction
        // part, 7.0 becoming "7", while the next row keeps "4.5".
        QTest::newRow("id number") << QByteArray(R"({"result":0,"id":42,"detail":{"id":7.0}})")
            << Expectations{{"id", "42"}, {"detail.id", "7"}} << QStringList{};
        QTest::newRow("id fraction, text, null") << QByteArray(R"({"id":4.5,"detail":{"id":"abc"},"cmd":"x"})")
            << Expectations{{"id", "4.5"}, {"detail.id", "abc"}} << QStringList{};
        QTest::newRow("id null") << QByteArray(R"({"id":null})") << Expectations{{"id", absent}} << QStringList{};

        // Blanks around a number are dropped, as in " 31.5 ". The stamp needs more than 32 bits,
        // so this also shows that text is not read through an int.
        QTest::newRow("text to number")
            << QByteArray(R"({"detail":{"count":"12","stamp":"1234567890123","lat":" 31.5 ","dir":"90","open":"1"}})")
            << Expectations{{"detail.count", 12}, {"detail.stamp", 1234567890123LL}, {"detail.lat", 31.5},
                            {"detail.dir", 90}, {"detail.open", true}}
            << QStringList{};
        // Fractions are cut towards zero for integer members: "12.9" gives 12, and -7.8 gives -7
        // where rounding down would give -8. The text "false" has to become false, although it is
        // not empty.
        QTest::newRow("fractions, flags and booleans to numbers")
            << QByteArray(R"({"detail":{"count":"12.9","stamp":-7.8,"lat":true,"open":"false","allCount":"5"}})")
            << Expectations{{"detail.count", 12}, {"detail.stamp", -7}, {"detail.lat", 1}, {"detail.open", false},
                            {"detail.allCount", 5}}
            << QStringList{};
        // 1e15 must come out as plain digits; Qt's default number formatting would turn it into
        // "1e+15".
        QTest::newRow("number to text") << QByteArray(R"({"cmd":1e15,"resultNote":3.25,"detail":{"plateNo":42}})")
            << Expectations{{"cmd", "1000000000000000"}, {"resultNote", "3.25"}, {"detail.plateNo", "42"}}
            << QStringList{};
        // 9007199254740992 is 2 to the power of 53, up to which a double holds whole numbers
        // exactly. A negative zero must lose its sign.
        QTest::newRow("negative, large and signed-zero whole numbers to text")
            << QByteArray(R"({"cmd":-42,"resultNote":9007199254740992,"detail":{"plateNo":-0}})")
            << Expectations{{"cmd", "-42"}, {"resultNote", "9007199254740992"}, {"detail.plateNo", "0"}}
            << QStringList{};
        QTest::newRow("flag to text") << QByteArray(R"({"detail":{"plateNo":true}})")
            << Expectations{{"detail.plateNo", "1"}} << QStringList{};
        // Empty and missing text differ: an empty string is written back as "", a null one is left
        // out.
        QTest::newRow("empty text stays empty") << QByteArray(R"({"detail":{"plateNo":""}})")
            << Expectations{{"detail.plateNo", ""}} << QStringList{};
        // Blank text counts as no value, so the number keeps its initial state and nothing is
        // reported. The next row reports text that is not blank but holds no number.
        QTest::newRow("blank text leaves a number alone") << QByteArray(R"({"detail":{"count":" ","allCount":""}})")
            << Expectations{{"detail.count", 0}, {"detail.allCount", absent}} << QStringList{};
        // The whole text has to be a number: "12abc" is not read as 12 but leaves count at 0 and
        // is reported.
        QTest::newRow("text without a number") << QByteArray(R"({"detail":{"count":"12abc","lat":"north"}})")
            << Expectations{{"detail.count", 0}, {"detail.lat", 0}} << QStringList{"detail.count", "detail.lat"};
        // Leading zeros do not mean octal, so "007" is 7, and "1e2" is 100. "1.2.3" is refused as
        // a whole rather than read up to the second dot, which leaves allCount absent.
        QTest::newRow("plain decimal text and other number text")
            << QByteArray(R"({"detail":{"count":"-12","stamp":"007","lat":"-.5","dir":"1e2","allCount":"1.2.3"}})")
            << Expectations{{"detail.count", -12}, {"detail.stamp", 7}, {"detail.lat", -0.5}, {"detail.dir", 100},
                            {"detail.allCount", absent}}
            << QStringList{"detail.allCount"};
        // 3000000000 exceeds the largest 32-bit int, 2147483647. count keeps 0 and is reported
        // instead of wrapping round, while the 64-bit stamp takes the same number.
        QTest::newRow("integer out of range") << QByteArray(R"({"detail":{"count":3000000000,"stamp":3000000000}})")
            << Expectations{{"detail.count", 0}, {"detail.stamp", 3000000000LL}} << QStringList{"detail.count"};

        QTest::newRow("list of models")
            << QByteArray(R"({"detail":{"segList":[{"recUid":"a","startLat":1.5,"speed":"2.5"},{"recUid":"b","id":3}]}})")
            << Expectations{{"detail.segList[0].recUid", "a"}, {"detail.segList[0].startLat", 1.5},
                            {"detail.segList[0].speed", 2.5}, {"detail.segList[1].recUid", "b"},
                            {"detail.segList[1].id", "3"}, {"detail.segList[2]", absent}}
            << QStringList{};
        // Unusable elements are dropped and the rest close up, but issues keep the positions of
        // the input. The element "c" is at index 4 in the reply and at index 1 in the model, so
        // its bad startLat is reported as segList[4].startLat.
        QTest::newRow("list elements that are no model")
            << QByteArray(R"({"detail":{"segList":[{"recUid":"a"},"x",null,5,{"recUid":"c","startLat":"n"}]}})")
            << Expectations{{"detail.segList[0].recUid", "a"}, {"detail.segList[1].recUid", "c"},
                            {"detail.segList[1].startLat", 0}, {"detail.segList[2]", absent}}
            << QStringList{"detail.segList[1]", "detail.segList[2]", "detail.segList[3]", "detail.segList[4].startLat"};
        // Elements with other members than the one before: nothing carries over from the last element.
        QTest::newRow("list elements of different shapes")
            << QByteArray(R"({"detail":{"segList":[{"recUid":"a","speed":1},{"mileAge":"2","数":1,"recUid":"b"},
                             {"recUid":"c"},{"speed":3,"startLat":4},{"recUid":"e","speed":5}]}})")
            << Expectations{{"detail.segList[0].speed", 1}, {"detail.segList[1].recUid", "b"},
                            {"detail.segList[1].mileAge", 2}, {"detail.segList[1].speed", 0},
                            {"detail.segList[2].recUid", "c"}, {"detail.segList[2].mileAge", 0},
                            {"detail.segList[3].recUid", absent}, {"detail.segList[3].startLat", 4},
                            {"detail.segList[4].recUid", "e"}, {"detail.segList[4].speed", 5}}
            << QStringList{"detail.segList[1].数"};
        QTest::newRow("list of texts") << QByteArray(R"({"detail":{"tags":["a",1,2.5,true,{}]}})")
            << Expectations{{"detail.tags", QJsonArray{"a", "1", "2.5", "1"}}} << QStringList{"detail.tags[4]"};
        // A list member has no slot for a missing number, so null is dropped and reported here,
        // just like "x".
        QTest::newRow("list of integers") << QByteArray(R"({"detail":{"types":[1,"2",null,"x"]}})")
            << Expectations{{"detail.types", QJsonArray{1, 2}}} << QStringList{"detail.types[2]", "detail.types[3]"};
        // Empty lists are written as [] and not left out, unlike null texts and empty optionals.
        QTest::newRow("empty lists") << QByteArray(R"({"detail":{"segList":[],"tags":[]}})")
            << Expectations{{"detail.segList", QJsonArray{}}, {"detail.tags", QJsonArray{}}} << QStringList{};

        QTest::newRow("nested model") << QByteArray(R"({"detail":{"last":{"recUid":"z","speed":"3.5"}}})")
            << Expectations{{"detail.last.recUid", "z"}, {"detail.last.speed", 3.5}, {"detail.first", absent}}
            << QStringList{};
        // A present object creates the optional model; its members that did not arrive keep their
        // defaults, so recUid is null and left out.
        QTest::newRow("optional nested model") << QByteArray(R"({"detail":{"first":{"mileAge":"8"}}})")
            << Expectations{{"detail.first.mileAge", 8}, {"detail.first.recUid", absent}} << QStringList{};
        QTest::newRow("recursive model")
            << QByteArray(R"({"detail":{"tree":{"name":"a","child":{"name":"b","child":{"name":"c","child":null}}}}})")
            << Expectations{{"detail.tree.child.child.name", "c"}, {"detail.tree.child.child.child", absent}}
            << QStringList{};
        QTest::newRow("kept as decoded") << QByteArray(R"({"detail":{"raw":{"a":{"b":1}},"rows":[[1,2],["x"]]}})")
            << Expectations{{"detail.raw.a.b", 1}, {"detail.rows[1][0]", "x"}} << QStringList{};
        QTest::newRow("number absent until present") << QByteArray(R"({"detail":{"allCount":0}})")
            << Expectations{{"detail.allCount", 0}} << QStringList{};

        // Ignored means not stored; the members still show up in the issue list, with the index of
        // their list element.
        QTest::newRow("unknown members ignored") << QByteArray(R"({"foo":1,"detail":{"bar":[1],"segList":[{"baz":2}]}})")
            << Expectations{{"foo", absent}, {"detail.bar", absent}, {"detail.segList[0].baz", absent}}
            << QStringList{"detail.bar", "detail.segList[0].baz", "foo"};
        // Gives every member here a value of a kind it cannot take. Each keeps its default and
        // causes one issue, and mapping goes on with the next. An empty array for the optional
        // `first` does not create the model.
        QTest::newRow("wrong kinds are harmless")
            << QByteArray(R"({"cmd":[1],"detail":{"segList":{"a":1},"tags":"x","last":"text","first":[],
                             "raw":[1],"rows":{},"plateNo":{"a":1},"count":[1],"open":{},"tree":5,"id":{}}})")
            << Expectations{{"cmd", absent}, {"detail.segList", QJsonArray{}}, {"detail.tags", QJsonArray{}},
                            {"detail.last.recUid", absent}, {"detail.first", absent}, {"detail.raw", QJsonObject{}},
                            {"detail.rows", QJsonArray{}}, {"detail.plateNo", absent}, {"detail.count", 0},
                            {"detail.open", false}, {"detail.tree", absent}, {"detail.id", absent}}
            << QStringList{"cmd", "detail.count", "detail.first", "detail.id", "detail.last", "detail.open",
                           "detail.plateNo", "detail.raw", "detail.rows", "detail.segList", "detail.tags",
                           "detail.tree"};
        // When the object itself is of a wrong kind, one issue names it, and there are none for
        // the members inside.
        QTest::newRow("detail of a wrong kind") << QByteArray(R"({"result":0,"detail":[1,2]})")
            << Expectations{{"result", 0}, {"detail.count", 0}} << QStringList{"detail"};

        // Follows both hooks: the blank idName makes displayName "A1" and then trail "A1/track",
        // while the second vehicle takes "Mine". lastLatitude is a text member, so 30.25 arrives
        // as a number and is kept as "30.25".
        QTest::newRow("derived model keeps base fields and hooks")
            << QByteArray(R"({"detail":{"objList":[{"lpno":"A1","idName":" ","isBind":"1","latitude":30.5,
                             "posSpeed":"12.5","lastLatitude":30.25,"id":9},{"lpno":"B2","idName":"Mine"}]}})")
            << Expectations{{"detail.objList[0].lpno", "A1"}, {"detail.objList[0].isBind", 1},
                            {"detail.objList[0].latitude", 30.5}, {"detail.objList[0].posSpeed", 12.5},
                            {"detail.objList[0].lastLatitude", "30.25"}, {"detail.objList[0].id", "9"},
                            {"detail.objList[0].displayName", "A1"}, {"detail.objList[0].trail", "A1/track"},
                            {"detail.objList[1].trail", "Mine/track"}}
            << QStringList{};
        // The 9 sent under the member's own key is ignored without an issue; the hook's value from
        // `counts` wins.
        QTest::newRow("hook reads another member") << QByteArray(R"({"detail":{"unReadCount":[9],"counts":[1,2]}})")
            << Expectations{{"detail.unReadCount", QJsonArray{1, 2}}} << QStringList{};
        QTest::newRow("member filled by a hook is not read") << QByteArray(R"({"detail":{"unReadCount":[9]}})")
            << Expectations{{"detail.unReadCount", QJsonArray{}}} << QStringList{};
    }

    // Expected values are looked up in the written-back JSON and not in the model, so an error in
    // either direction fails the row. Paths a row does not list are not compared, but an unlisted
    // issue does fail it.
    void mappingRules()
    {
        QFETCH(QByteArray, input);
        QFETCH(Expectations, expect);
        QFETCH(QStringList, issues);

        MapIssues found;
        const Reply reply = ModelMapper::fromJson<Reply>(parse(input.constData()), &found);
        const QJsonObject written = ModelMapper::toJson(reply);
        for (const auto &[path, value] : expect) {
            const QJsonValue actual = valueAt(written, path);
            if (actual != value) {
                qWarning().noquote() << QJsonDocument(written).toJson(QJsonDocument::Compact);
                // A QJsonDocument holds only an object or an array, so single values are wrapped
                // in an array to print them. An Undefined value appears as [null] in the message.
                QFAIL(qPrintable(QStringLiteral("%1: got %2, expected %3")
                                     .arg(path, QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact),
                                          QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))));
            }
        }
        QCOMPARE(issuePaths(found), issues);

        // Issues are only collected: the model is the same without an issue list.
        QVERIFY(ModelMapper::isEqual(ModelMapper::fromJson<Reply>(parse(input.constData())), reply));
    }

    // Uses fill() on a model that already has values, where mappingRules() starts from a new one.
    // Members missing from the reply must survive, but a nested object that is present replaces
    // the nested model as a whole.
    void membersAfterFilling()
    {
        Reply reply;
        reply.cmd = QStringLiteral("kept");
        reply.detail.count = 5;
        ModelMapper::fill(reply, parse(R"({"id":42,"result":null,"detail":{"segList":[{"speed":0.1}]}})"));
        QCOMPARE(reply.objectId, QStringLiteral("42"));
        QCOMPARE(reply.result, -1);
        QCOMPARE(reply.cmd, QStringLiteral("kept")); // missing member leaves the value
        QCOMPARE(reply.detail.count, 0);              // a present object is a new model
        QVERIFY(reply.resultNote.isNull());
        QCOMPARE(reply.detail.segList.size(), 1);
        // 0.1 arrives as a double and is narrowed, so the comparison needs the float literal; the
        // double 0.1 is another number.
        QCOMPARE(reply.detail.segList[0].speed, 0.1f);
        QVERIFY(!reply.detail.allCount.has_value());

        const Brand brand = ModelMapper::fromJson<Brand>(parse(R"({"id":12,"name":"b"})"));
        QCOMPARE(brand.id, QStringLiteral("12"));
        QCOMPARE(brand.objectId, QStringLiteral("12"));
        // The outer parentheses keep the commas of the braced object from being taken as separate
        // macro arguments.
        QCOMPARE(ModelMapper::toJson(brand), (QJsonObject{{"id", "12"}, {"name", "b"}}));

        // The 3 is no model and is dropped even though no issue list is passed, leaving one
        // element.
        const auto list = ModelMapper::listFromJson<Segment>(QJsonArray{QJsonObject{{"recUid", "a"}}, 3});
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].recUid, QStringLiteral("a"));
    }

    // Consecutive list elements whose names and texts are stored in other forms (parsed or built in
    // code) read the same; a name of the same length but other text is another member.
    void storedForms()
    {
        // Parsed and built objects alternate, so what the mapper may remember from one element's
        // names meets the other form in the next. 城区 has the length of 城市 and the same first
        // character, so only comparing the full text keeps it out of `city`.
        const QJsonArray list{parse(R"({"城市":"上海","数":"12","lat":"-3.5","x":1})"),
                              QJsonObject{{"城市", "北京"}, {"数", "7"}, {"lat", "2.25"}, {"x", 1}},
                              parse(R"({"城区":"浦东","数":" 8 ","lat":1,"x":2})"),
                              QJsonObject{{"城市", "广州"}, {"数", -2}, {"lat", "0"}}};
        MapIssues issues;
        const QList<Place> places = ModelMapper::listFromJson<Place>(list, &issues);
        QCOMPARE(places.size(), 4);
        const QStringList cities{places[0].city, places[1].city, places[2].city, places[3].city};
        // QString's == treats null and empty as equal, so the third city needs the isNull() check
        // that follows to show it was not set.
        QCOMPARE(cities, (QStringList{"上海", "北京", QString(), "广州"}));
        QVERIFY(places[2].city.isNull());
        const QList<int> counts{places[0].count, places[1].count, places[2].count, places[3].count};
        QCOMPARE(counts, (QList<int>{12, 7, 8, -2}));
        const QList<double> lats{places[0].lat, places[1].lat, places[2].lat, places[3].lat};
        QCOMPARE(lats, (QList<double>{-3.5, 2.25, 1, 0}));
        QCOMPARE(issuePaths(issues), (QStringList{"[0].x", "[1].x", "[2].x", "[2].城区"}));

        // Reading again without an issue list must give the same models.
        const QList<Place> again = ModelMapper::listFromJson<Place>(list);
        QCOMPARE(ModelMapper::toJson(again), ModelMapper::toJson(places));
    }

    // Texts beyond US-ASCII, which a parsed reply holds as UTF-8, read as QString::fromUtf8() reads them.
    void utf8Texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("two-byte") << QByteArray("café olé");
        QTest::newRow("three-byte") << QByteArray("上海市浦东新区世纪大道1号");
        QTest::newRow("four-byte") << QByteArray("car \xF0\x9F\x9A\x97 \xF0\x9F\x98\x80");
        QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBFx");
        // The doubled backslashes put the escapes into the JSON text itself, so the JSON parser
        // has to join the two halves into one character.
        QTest::newRow("escaped surrogate pair") << QByteArray("\\ud83d\\ude97 a");
        QTest::newRow("last of the planes") << QByteArray("\xF4\x8F\xBF\xBF\xEF\xBF\xBD");
    }

    void utf8Texts()
    {
        QFETCH(QByteArray, text);
        // The text goes in unescaped, so a row may hold JSON escapes of its own but no bare quote.
        const QByteArray json = "{\"detail\":{\"plateNo\":\"" + text + "\"}}";
        const Reply reply = ModelMapper::fromJson<Reply>(parse(json.constData()));
        // The expected text is Qt's own decoding of the same JSON. Since two empty strings would
        // compare equal as well, the next check demands some text.
        QCOMPARE(reply.detail.plateNo, parse(json.constData()).value("detail").toObject().value("plateNo").toString());
        QVERIFY(!reply.detail.plateNo.isEmpty());
    }

    // Short texts repeat across elements and are shared; more distinct texts than the mapper keeps
    // at hand, texts of other lengths and forms read as they are.
    void repeatedTexts()
    {
        QJsonArray list;
        QStringList expected;
        // Of every five texts, four are short ones that recur: i = 10 and i = 160 both give "v10".
        // The fifth is 40 equal letters for even i, or a short text beyond ASCII for odd i, such
        // as 城9.
        for (int i = 0; i < 400; ++i) {
            const QString text = i % 5 == 4 ? (i % 2 ? QStringLiteral("城%1").arg(i) : QString(40, QChar(u'a' + i % 26)))
                                            : QStringLiteral("v%1").arg(i % 150);
            // Written out and parsed again, so the element is stored as a received reply is, not
            // as an object built in code.
            list.append(parse(QJsonDocument(QJsonObject{{"recUid", text}}).toJson().constData()));
            expected << text;
        }
        list.append(parse(R"({"recUid":""})"));
        expected << QString("");
        QStringList read;
        for (const Segment &s : ModelMapper::listFromJson<Segment>(list))
            read << s.recUid;
        QCOMPARE(read, expected);
        // The list comparison would accept null in place of the empty text, so this is checked
        // separately.
        QVERIFY(!read.last().isNull());
    }

    // The reply already has each member in the kind the model writes, so nothing is converted and
    // output can equal input. displayName and trail must be just what the hooks make from idName
    // "n", and `counts` is empty to match unReadCount.
    void roundTrip()
    {
        const QJsonObject input = parse(R"({"cmd":"x","result":0,"resultNote":"ok","totalRecordNum":2,"pages":1,
            "pageNo":0,"id":"r1","detail":{"plateNo":"A","count":3,"stamp":1700000000000,"lat":31.123456,
            "dir":0.1,"open":true,"allCount":4,"last":{"recUid":"l","startLat":1,"speed":2.5,"mileAge":3},
            "first":{"recUid":"f","startLat":0,"speed":0,"mileAge":0},"tree":{"name":"t","child":{"name":"u"}},
            "segList":[{"recUid":"s","startLat":1.5,"speed":0.3,"mileAge":9,"id":"7"}],
            "objList":[{"lpno":"A1","idName":"n","isBind":1,"latitude":2,"displayName":"n","posSpeed":1.5,
            "lastLatitude":"3","trail":"n/track"}],"tags":["a",""],"types":[1,2],"raw":{"k":[1]},
            "rows":[[1,"x"]],"unReadCount":[],"counts":[]}})");
        const Reply first = ModelMapper::fromJson<Reply>(input);
        const QJsonObject written = ModelMapper::toJson(first);

        QJsonObject expected = input;
        // value() returns a copy, so the changed object has to be inserted again below to affect
        // `expected`.
        QJsonObject detail = expected.value("detail").toObject();
        detail.remove("counts"); // read by the hook, not a member of the model
        expected.insert("detail", detail);
        // Float members must be written as the short decimal they were read from. Widened to a
        // double, 0.1f would be about 0.10000000149 and differ from the input.
        QCOMPARE(written, expected);

        const Reply second = ModelMapper::fromJson<Reply>(written);
        QVERIFY(ModelMapper::isEqual(first, second));
        Reply changed = second;
        // A difference deep inside a list element must be noticed; the change below adds an
        // element that is null text, which must count as well.
        changed.detail.segList[0].speed = 0.4f;
        QVERIFY(!ModelMapper::isEqual(first, changed));
        changed = second;
        changed.detail.tags.append(QString());
        QVERIFY(!ModelMapper::isEqual(first, changed));
    }

    // The memory of a large freed reply stays in the process for the next one.
    void freedReplyMemoryKept()
    {
#if defined(VELMOR_SANITIZE)
        QSKIP("the sanitizer's allocator stands in for the C library's heap, whose figures this reads");
#elif defined(__GLIBC__)
        // Has to come before the blocks are allocated and freed, since it is their release that
        // the setting affects.
        keepFreedHeapForReuse();
        {
            // 60000 blocks of 400 bytes are 24,000,000 bytes, well above the 16 MiB checked below.
            // The inner scope frees them before the heap is measured.
            std::vector<QByteArray> blocks; // about 24 MiB in small blocks, as a parsed reply holds
            blocks.reserve(60000);
            for (int i = 0; i < 60000; ++i)
                blocks.emplace_back(400, 'x');
        }
        // keepcost is the free space at the top of the heap that could be given back to the
        // system. It would be small if the freed blocks had been returned.
        QVERIFY2(mallinfo2().keepcost >= size_t(16 << 20), qPrintable(QString::number(mallinfo2().keepcost)));
#else
        QSKIP("the heap thresholds are those of the GNU C library");
#endif
    }

    void envelope_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<bool>("built");
        QTest::newRow("name") << "getNewMsgCount" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("null") << QString() << false;
        QTest::newRow("blank") << " \t\r\n " << false;
    }

    void envelope()
    {
        QFETCH(QString, cmd);
        QFETCH(bool, built);
        const QJsonObject params{{"userId", "u1"}};
        const QJsonObject envelope = BaseNetProtocolDict::packageDataWithCmdWithDictionary(cmd, params);
        // A command that is null, empty or only white space gives an empty object, even though
        // there are parameters.
        if (!built) {
            QVERIFY(envelope.isEmpty());
            return;
        }
        QCOMPARE(envelope, (QJsonObject{{"cmd", cmd}, {"params", params}}));
    }

    void frameworkRequests()
    {
        // Compares the whole object, so an additional member in the login request would fail too.
        QCOMPARE(BaseNetProtocolDict::loginUserNamePassword("bob", "p w"),
                 (QJsonObject{{"cmd", "signin"}, {"params", QJsonObject{{"userName", "bob"}, {"password", "p w"}}}}));
        const QJsonObject init = BaseNetProtocolDict::init();
        QCOMPARE(init.value("cmd").toString(), BaseNetProtocolDict::startupCommand());
        QCOMPARE(init.value("params").toObject().value("mapType").toString(), QStringLiteral("google"));
        QVERIFY(init.value("params").toObject().contains("appName"));
        QVERIFY(!init.contains("auth"));
    }

    // The identifier is made once, stored in the preferences and then read from there: a second
    // call must return the same text, and the stored value must match it.
    void deviceIdentifier()
    {
        QSettings &prefs = AppSettings::instance().preferences();
        const QString id = Fenwold::Device::uniqueGlobalDeviceIdentifier();
        QVERIFY(id.size() >= 32);
        QCOMPARE(Fenwold::Device::uniqueGlobalDeviceIdentifier(), id);
        QCOMPARE(prefs.value(Fenwold::Device::kGlobalDeviceIdentifierKey).toString(), id);

        // With the stored value gone, the next call has to make a new identifier, which shows that
        // it is neither kept elsewhere nor derived from fixed data.
        prefs.remove(Fenwold::Device::kGlobalDeviceIdentifierKey); // a new installation
        const QString other = Fenwold::Device::uniqueGlobalDeviceIdentifier();
        QVERIFY(!other.isEmpty());
        QVERIFY(other != id);
    }
};

// Q_OBJECT is used in a .cpp file here, so moc's output is included below, after the class it
// describes.
VELMOR_TEST_MAIN(TestModelMapper)
#include "tst_modelmapper.moc"
