/*
 * Checks the replies that a session rests on: sign-in, start-up settings, vehicle lists and unread
 * message counts. Fixture files are mapped by class name through ModelRegistry, and one of them
 * also through the command-line tool, and the result must equal a golden file. The other tests
 * build models from small JSON objects or by hand and call their methods, with the rules laid out
 * row by row in the _data tables. Vehicles are held through shared pointers, so copies of one list
 * refer to the same records.
 */
#include "ModelRegistry.h"
#include "SessionReplies.h"
#include "TestMain.h"
#include "Vehicle.h"
#include "VehicleLists.h"

#include <QFile>
#include <QProcess>
#include <QJsonDocument>

namespace {

// An unreadable file and a file holding {} both give an empty object; `ok` is what tells them
// apart, so callers check it before they rely on the result.
QJsonObject readJsonFile(const QString &path, bool *ok)
{
    QFile file(path);
    // Zero-initialised because fromJson() is not called when the file cannot be opened. The error
    // then still reads NoError, and it is isObject() on the empty document that makes `ok` false.
    QJsonParseError error{};
    const QJsonDocument doc = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error)
                                                             : QJsonDocument();
    *ok = doc.isObject() && error.error == QJsonParseError::NoError;
    return doc.object();
}

QString plates(const AvailableObjListDetail &detail)
{
    if (!detail.privates)
        return QStringLiteral("<none>");
    QStringList list;
    for (const VehiclePtr &vehicle : *detail.privates)
        list << vehicle->lpno;
    return list.join(u'|');
}

} // namespace

// A name and type fetched with QFETCH must match the column added in the _data slot of the same
// test, or Qt Test aborts the run.
class TestSessionModels : public QObject
{
    Q_OBJECT

private slots:
    void replyFixtures_data();
    void replyFixtures();
    void modeldumpTool();
    void vehicleTables_data();
    void vehicleTables();
    void displayName_data();
    void displayName();
    void privateFilter_data();
    void privateFilter();
    void sharedVehicleRecords();
    void hasVehicleWith_data();
    void hasVehicleWith();
    void listEquality();
    void unreadCounts_data();
    void unreadCounts();
    void vecIconPath_data();
    void vecIconPath();
    void weiboSigninDecode_data();
    void weiboSigninDecode();
    void weiboSigninStore_data();
    void weiboSigninStore();
    void defaultVehicle_data();
    void defaultVehicle();
};

// Each reply file, mapped with its class and written back, gives its golden file.
void TestSessionModels::replyFixtures_data()
{
    QTest::addColumn<QString>("className");
    // The name is row tag, registry key and file name in one. A further entry needs a class
    // registered under it and the two files NAME.json and NAME.out.json.
    for (const char *name : {"Signin", "SystemInit", "GetNewMsgCount", "WeiboSignin", "AvailableObjList",
                             "MyGrantedVehicleList", "GrantToMeVehicleList", "AddVehicle", "AddVehicleHis"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSessionModels::replyFixtures()
{
    QFETCH(QString, className);
    const QString base = QStringLiteral(VELMOR_REPLY_FIXTURES "/") + className;
    bool ok = false;
    const QJsonObject reply = readJsonFile(base + QStringLiteral(".json"), &ok);
    QVERIFY2(ok, qPrintable(base + QStringLiteral(".json is missing or not a JSON object")));
    // The golden file is checked as strictly as the reply, so a broken one is not mistaken for a
    // wrong write-back.
    const QJsonObject golden = readJsonFile(base + QStringLiteral(".out.json"), &ok);
    QVERIFY2(ok, qPrintable(base + QStringLiteral(".out.json is missing or not a JSON object")));

    MapIssues issues;
    bool known = false;
    const QJsonObject written = ModelRegistry::instance().map(className, reply, &issues, &known);
    QVERIFY(known);
    // Printed before the check that follows, because a failing QVERIFY2 leaves the slot at once
    // and would hide the paths.
    for (const MapIssue &issue : issues)
        qWarning("%s: %s", qPrintable(issue.path), qPrintable(issue.problem));
    QVERIFY2(issues.isEmpty(), "every member of the reply file maps");
    if (written != golden) {
        // The byte array from toJson() is a temporary that lives until the end of this statement,
        // long enough for constData().
        qWarning("written back:\n%s", QJsonDocument(written).toJson().constData());
        QFAIL("the written-back model differs from the golden file");
    }
}

// The developer tool maps a reply file with a named class the same way.
void TestSessionModels::modeldumpTool()
{
    // Runs the tool once and folds the outcome into one number: -2 if it did not start or finish
    // in time, -1 if it crashed, otherwise its own exit code. This way one QCOMPARE covers the
    // ways it can fail.
    const auto run = [](const QStringList &args, QByteArray *out) {
        QProcess tool;
        tool.start(QStringLiteral(VELMOR_MODELDUMP), args);
        // Also false when the program could not be started. `out` then keeps its earlier content,
        // and the QProcess destructor kills a tool that is still running.
        if (!tool.waitForFinished(20000))
            return -2;
        *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    QByteArray out;
    QCOMPARE(run({QStringLiteral("--list")}, &out), 0);
    // Splitting into lines makes contains() ask for a whole name; a search in the plain text would
    // find "Vehicle" inside "ToMeVehicle".
    const QList<QByteArray> names = out.split('\n');
    for (const char *name : {"Vehicle", "SigninDetail", "GetNewMsgCountDetail", "ToMeVehicle", "AvailableObjList"})
        QVERIFY2(names.contains(name), name);

    const QString fixture = QStringLiteral(VELMOR_REPLY_FIXTURES "/GetNewMsgCount");
    QCOMPARE(run({QStringLiteral("GetNewMsgCount"), fixture + QStringLiteral(".json")}, &out), 0);
    bool ok = false;
    // The output is parsed before it is compared, so its layout does not matter. `ok` is set while
    // the arguments are evaluated and checked afterwards, which catches the case where both sides
    // are empty objects.
    QCOMPARE(QJsonDocument::fromJson(out).object(), readJsonFile(fixture + QStringLiteral(".out.json"), &ok));
    QVERIFY(ok);
    // The reply file exists, so the unknown class name is the one reason left for exit code 1.
    QCOMPARE(run({QStringLiteral("NoSuchReply"), fixture + QStringLiteral(".json")}, &out), 1);
}

// The two tables cover different codes: 0 and 4 name a transmission but no drive mode. Codes
// outside a table, such as -1 and 5, give "--" and must not read past its ends.
void TestSessionModels::vehicleTables_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("transmission");
    QTest::addColumn<QString>("driveMode");
    QTest::newRow("-1") << -1 << "--" << "--";
    QTest::newRow("0") << 0 << "自动(AT)" << "--";
    QTest::newRow("1") << 1 << "手动(MT)" << "前轮驱动";
    QTest::newRow("3") << 3 << "双离合变速(DSG)" << "四轮驱动";
    QTest::newRow("4") << 4 << "序列变速箱(AMT)" << "--";
    QTest::newRow("5") << 5 << "--" << "--";
}

void TestSessionModels::vehicleTables()
{
    QFETCH(int, code);
    QFETCH(QString, transmission);
    QFETCH(QString, driveMode);
    QCOMPARE(Vehicle::transmissionTypeDes(code), transmission);
    QCOMPARE(Vehicle::driveModeDes(code), driveMode);
    // Five entries stand for the codes 0 to 4, which makes 5 the first code past the end.
    QCOMPARE(Vehicle::transmissionArray().size(), 5);
}

// The alias in `idName` wins if it has a visible character; blank, null or missing, it gives way
// to the plate in `lpno`.
void TestSessionModels::displayName_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("expected");
    const QString plate = QStringLiteral("沪A12345");
    QTest::newRow("alias") << QJsonObject{{"idName", "老王的车"}, {"lpno", plate}} << "老王的车";
    QTest::newRow("spaces") << QJsonObject{{"idName", "   "}, {"lpno", plate}} << plate;
    QTest::newRow("tabs and breaks") << QJsonObject{{"idName", "\t\r\n"}, {"lpno", plate}} << plate;
    QTest::newRow("empty") << QJsonObject{{"idName", ""}, {"lpno", plate}} << plate;
    QTest::newRow("null") << QJsonObject{{"idName", QJsonValue::Null}, {"lpno", plate}} << plate;
    QTest::newRow("missing") << QJsonObject{{"lpno", plate}} << plate;
}

void TestSessionModels::displayName()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, expected);
    // The three vehicle classes read the same two members, so one JSON object checks that they
    // follow the same rule.
    QCOMPARE(ModelMapper::fromJson<Vehicle>(json).displayName(), expected);
    QCOMPARE(ModelMapper::fromJson<GrantedVehicle>(json).displayName(), expected);
    QCOMPARE(ModelMapper::fromJson<ToMeVehicle>(json).displayName(), expected);
}

void TestSessionModels::privateFilter_data()
{
    QTest::addColumn<QJsonObject>("detail");
    QTest::addColumn<QString>("expected"); // plates of `privates` joined by "|", or <none>
    // Undefined makes a vehicle without the plate member, while Null makes one whose plate is
    // null; the rows need both cases.
    const auto car = [](const QJsonValue &lpno) {
        QJsonObject o{{"objId", "1"}};
        if (!lpno.isUndefined())
            o.insert(QStringLiteral("lpno"), lpno);
        return QJsonValue(o);
    };
    QTest::newRow("empty and missing plate dropped")
        << QJsonObject{{"private", QJsonArray{car("沪A1"), car(""), car(QJsonValue::Undefined)}}} << "沪A1";
    QTest::newRow("blank and null plates dropped, order kept")
        << QJsonObject{{"private", QJsonArray{car("沪B2"), car("  "), car("\t\n"), car(QJsonValue::Null), car("沪A1")}}}
        << "沪B2|沪A1";
    // A plate sent as the number 12345 is turned into text before the blank check, so it stays in
    // the list.
    QTest::newRow("number plate kept as text") << QJsonObject{{"private", QJsonArray{car(12345)}}} << "12345";
    // Of the five elements just the object with a plate is kept; the bare text "沪A1" is not taken
    // for a plate.
    QTest::newRow("elements that are not objects dropped")
        << QJsonObject{{"private", QJsonArray{"沪A1", 3, QJsonValue::Null, QJsonArray{}, car("沪C3")}}} << "沪C3";
    QTest::newRow("empty list") << QJsonObject{{"private", QJsonArray{}}} << "";
    // The JSON name is `private`, a C++ keyword that cannot name a member, so the model calls it
    // `privates`. That C++ name must not be read from the JSON.
    QTest::newRow("privates member ignored") << QJsonObject{{"privates", QJsonArray{car("沪A1")}}} << "<none>";
    QTest::newRow("private missing") << QJsonObject{{"hasPrivate", 0}} << "<none>";
    QTest::newRow("private an object") << QJsonObject{{"private", QJsonObject{{"lpno", "沪A1"}}}} << "<none>";
    QTest::newRow("private text") << QJsonObject{{"private", "沪A1"}} << "<none>";
}

void TestSessionModels::privateFilter()
{
    QFETCH(QJsonObject, detail);
    QFETCH(QString, expected);
    const auto reply = ModelMapper::fromJson<AvailableObjList>(QJsonObject{{"result", 0}, {"detail", detail}});
    QCOMPARE(plates(reply.detail), expected);
}

// The session's current vehicle and its list entry are one record: an edit shows in both.
void TestSessionModels::sharedVehicleRecords()
{
    // `isBind` starts at 0, so the 1 found later can come from the edit alone.
    const QJsonObject json{{"detail", QJsonObject{{"private", QJsonArray{QJsonObject{{"lpno", "沪A1"}, {"isBind", 0}}}}}}};
    const auto list = ModelMapper::fromJson<AvailableObjList>(json);
    // Copying the reply copies the shared pointers and not the vehicles behind them.
    const AvailableObjList kept = list; // the session keeps a copy of the reply
    QVERIFY(list.detail.privates && kept.detail.privates);
    // value(0) gives a null pointer for an empty list, where at(0) would be out of range; the next
    // check relies on that.
    VehiclePtr current = kept.detail.privates->value(0);
    QVERIFY(current);
    current->isBind = 1;
    current->registTime = QStringLiteral("2012-08-01");
    // The edit went through the pointer taken from `kept`, so seeing it in `list` shows that both
    // hold the same object. A const list does not make the vehicles it points to const.
    QCOMPARE(list.detail.privates->value(0)->isBind, 1);
    QCOMPARE(kept.detail.privates->value(0)->registTime, QStringLiteral("2012-08-01"));
}

// The text must equal a plate exactly: letter case and a leading space count, and nothing is
// trimmed before comparing. Blank text finds nothing.
void TestSessionModels::hasVehicleWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("exact plate") << "沪A12345" << true;
    QTest::newRow("plate with inner space") << "沪B66 88" << true;
    QTest::newRow("other case") << "沪a12345" << false;
    QTest::newRow("leading space") << " 沪A12345" << false;
    QTest::newRow("unknown plate") << "沪C00000" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("null") << QString() << false;
    QTest::newRow("spaces, even as a plate") << "   " << false;
}

void TestSessionModels::hasVehicleWith()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    AvailableObjList reply;
    // With no list the answer is false; the lookup has to test for the list before it walks
    // through it.
    QVERIFY(!reply.hasVehicleWith(QStringLiteral("沪A12345"))); // no list at all
    // emplace() turns the absent list into an empty one, which append() below needs.
    reply.detail.privates.emplace();
    // The blank plate is put in by hand, since mapping would drop such a vehicle. The last row
    // then searches for text equal to a stored plate and must still get false.
    for (const char *plate : {"沪A12345", "沪B66 88", "   "}) {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->lpno = QString::fromUtf8(plate);
        reply.detail.privates->append(vehicle);
    }
    QCOMPARE(reply.hasVehicleWith(text), expected);
}

// Starts from one fixture and changes one thing at a time, so a wrong answer points to the part of
// the comparison that is at fault.
void TestSessionModels::listEquality()
{
    bool ok = false;
    const QJsonObject json = readJsonFile(QStringLiteral(VELMOR_REPLY_FIXTURES "/AvailableObjList.json"), &ok);
    QVERIFY(ok);
    const auto a = ModelMapper::fromJson<AvailableObjList>(json);
    const auto b = ModelMapper::fromJson<AvailableObjList>(json);
    // The two replies were mapped separately and hold different Vehicle objects, so equality has
    // to compare contents and not pointers.
    QVERIFY(a.isEqual(b));

    // A plate-less element is not part of the list, so it does not make two lists differ.
    QJsonObject detail = json.value("detail").toObject();
    QJsonArray vehicles = detail.value("private").toArray();
    // Relies on the fixture's second element having no plate. If the fixture is reordered, a real
    // vehicle is removed here and the following check fails.
    vehicles.removeAt(1);
    // JSON arrays and objects are values, so an edited copy has to be put back at each level:
    // vehicle into list, list into detail, detail into reply.
    detail.insert("private", vehicles);
    QJsonObject withoutPlateless = json;
    withoutPlateless.insert("detail", detail);
    QVERIFY(a.isEqual(ModelMapper::fromJson<AvailableObjList>(withoutPlateless)));

    // The plates stay as they were, so the difference must come from another member. The fixture's
    // first vehicle needs an `isBind` other than 0 for this to be a change.
    QJsonObject first = vehicles.at(0).toObject();
    first.insert("isBind", 0);
    vehicles.replace(0, first);
    detail.insert("private", vehicles);
    QJsonObject changed = json;
    changed.insert("detail", detail);
    QVERIFY(!a.isEqual(ModelMapper::fromJson<AvailableObjList>(changed)));

    QJsonObject noList = json;
    // Both replies carry the same `hasPrivate`, which leaves the presence of the list as the one
    // difference between them.
    noList.insert("detail", QJsonObject{{"hasPrivate", 1}});
    const auto none = ModelMapper::fromJson<AvailableObjList>(noList);
    noList.insert("detail", QJsonObject{{"hasPrivate", 1}, {"private", QJsonArray{}}});
    QVERIFY(!none.isEqual(ModelMapper::fromJson<AvailableObjList>(noList))); // no list vs an empty one
}

// A count is found through the position of its type in `msgTypes` when both lists have the same
// length; otherwise the type number itself is the position. Marking a type as read sets its count
// to 0 and takes the old count off `allCount`.
void TestSessionModels::unreadCounts_data()
{
    QTest::addColumn<QJsonObject>("detail");
    QTest::addColumn<int>("msgType");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("allCountAfterRead");
    QTest::addColumn<QJsonArray>("countsAfterRead");
    const QJsonObject four{{"count", QJsonArray{3, 0, 12, 1}}, {"allCount", 16}, {"msgTypes", QJsonArray{1, 2, 3, 5}}};
    // Type 3 stands at position 2, so its count is 12; reading it leaves 16 - 12 = 4.
    QTest::newRow("type found") << four << 3 << 12 << 4.0 << QJsonArray{3, 0, 0, 1};
    QTest::newRow("first type") << four << 1 << 3 << 13.0 << QJsonArray{0, 0, 12, 1};
    QTest::newRow("type not listed") << four << 4 << 0 << 16.0 << QJsonArray{3, 0, 12, 1};
    // Position 0 exists, but with lists of equal length an unlisted type must not fall back to it,
    // so nothing is found or changed.
    QTest::newRow("type equal to a position, not listed") << four << 0 << 0 << 16.0 << QJsonArray{3, 0, 12, 1};

    // Counts that do not pair with types are looked up by position.
    const QJsonObject threeTwo{{"count", QJsonArray{4, 5, 6}}, {"allCount", 15}, {"msgTypes", QJsonArray{1, 2}}};
    // Type 2 is listed at position 1, yet three counts do not pair with two types. The type serves
    // as the position instead: the count is 6, and 15 - 6 = 9 remain.
    QTest::newRow("3 counts 2 types, type 2: the third count") << threeTwo << 2 << 6 << 9.0 << QJsonArray{4, 5, 0};
    QTest::newRow("3 counts 2 types, type 0: the first count") << threeTwo << 0 << 4 << 11.0 << QJsonArray{0, 5, 6};
    QTest::newRow("3 counts 2 types, type 3: past the end") << threeTwo << 3 << 0 << 15.0 << QJsonArray{4, 5, 6};
    QTest::newRow("3 counts 2 types, type -1") << threeTwo << -1 << 0 << 15.0 << QJsonArray{4, 5, 6};
    // Two counts against no types also go by position: type 1 finds the text "3", read as 3, and 5
    // - 3 leaves 2.
    const QJsonObject noTypes{{"count", QJsonArray{2, "3"}}, {"allCount", 5}};
    QTest::newRow("types missing, type 1: the second count") << noTypes << 1 << 3 << 2.0 << QJsonArray{2, 0};

    // 5 - 7 would be negative; the total stops at 0.
    QTest::newRow("count above allCount") << QJsonObject{{"count", QJsonArray{7}}, {"allCount", 5}, {"msgTypes", QJsonArray{8}}}
                                          << 8 << 7 << 0.0 << QJsonArray{0};
    QTest::newRow("numbers as text") << QJsonObject{{"count", QJsonArray{"4"}}, {"allCount", "10"}, {"msgTypes", QJsonArray{"7"}}}
                                     << 7 << 4 << 6.0 << QJsonArray{0};
    // With type 6 listed twice the first count, 2, is the one read and cleared; the 9 stays, and
    // 11 - 2 = 9 remain in total.
    QTest::newRow("repeated type: first position")
        << QJsonObject{{"count", QJsonArray{2, 9}}, {"allCount", 11}, {"msgTypes", QJsonArray{6, 6}}}
        << 6 << 2 << 9.0 << QJsonArray{0, 9};
    // The JSON name is `count` and `unReadCount` is the C++ member, so a reply that uses the
    // member's name yields no counts.
    QTest::newRow("unReadCount member is not read")
        << QJsonObject{{"unReadCount", QJsonArray{3}}, {"allCount", 3}, {"msgTypes", QJsonArray{1}}}
        << 1 << 0 << 3.0 << QJsonArray{};
    QTest::newRow("count not a list") << QJsonObject{{"count", 3}, {"allCount", 3}, {"msgTypes", QJsonArray{1}}}
                                      << 1 << 0 << 3.0 << QJsonArray{};
    // Reading a type that has a count turns the absent total into 0, whereas in the last row
    // nothing is found and the total remains absent.
    QTest::newRow("allCount missing, type read") << QJsonObject{{"count", QJsonArray{2}}, {"msgTypes", QJsonArray{5}}}
                                                 << 5 << 2 << 0.0 << QJsonArray{0};
    QTest::newRow("nothing") << QJsonObject{} << 1 << 0 << -1.0 << QJsonArray{}; // allCount stays absent
}

void TestSessionModels::unreadCounts()
{
    QFETCH(QJsonObject, detail);
    QFETCH(int, msgType);
    QFETCH(int, count);
    QFETCH(double, allCountAfterRead);
    QFETCH(QJsonArray, countsAfterRead);
    auto reply = ModelMapper::fromJson<GetNewMsgCount>(QJsonObject{{"result", 0}, {"detail", detail}});
    // The count has to be taken before the type is marked as read, because marking sets it to 0;
    // the last line looks it up again to confirm that.
    QCOMPARE(reply.detail.getMessageUnReadCountByMessageType(msgType), count);
    reply.detail.setMessageReadByMessageType(msgType);
    // The -1 stands for an absent total, which a default of 0 would make look like one that has
    // run down to zero.
    QCOMPARE(reply.detail.allCount.value_or(-1), allCountAfterRead);
    QCOMPARE(reply.detail.unReadCount, countsAfterRead);
    QCOMPARE(reply.detail.getMessageUnReadCountByMessageType(msgType), 0);
}

// The path is the domain followed by the path, joined without adding a slash. An empty domain
// still counts as given, but a missing or null one gives a null string even when a path is there.
void TestSessionModels::vecIconPath_data()
{
    QTest::addColumn<QJsonObject>("sysConfig");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("none");
    QTest::newRow("domain and path") << QJsonObject{{"VecIconDomain", "http://127.0.0.1:19080"}, {"VecIconPath", "/upload/vehicle/"}}
                                     << "http://127.0.0.1:19080/upload/vehicle/" << false;
    QTest::newRow("empty domain") << QJsonObject{{"VecIconDomain", ""}, {"VecIconPath", "/upload/vehicle/"}}
                                  << "/upload/vehicle/" << false;
    QTest::newRow("missing domain") << QJsonObject{{"VecIconPath", "/upload/vehicle/"}} << QString() << true;
    QTest::newRow("null domain") << QJsonObject{{"VecIconDomain", QJsonValue::Null}, {"VecIconPath", "/v/"}}
                                 << QString() << true;
    // A missing path adds nothing, so the domain alone comes back and the result is not null.
    QTest::newRow("missing path") << QJsonObject{{"VecIconDomain", "http://127.0.0.1:19080"}}
                                  << "http://127.0.0.1:19080" << false;
}

void TestSessionModels::vecIconPath()
{
    QFETCH(QJsonObject, sysConfig);
    QFETCH(QString, expected);
    QFETCH(bool, none);
    const auto init = ModelMapper::fromJson<SystemInit>(QJsonObject{{"detail", QJsonObject{{"sysConfig", sysConfig}}}});
    QCOMPARE(init.VecIconPath(), expected);
    // QCOMPARE treats a null and an empty QString as equal, so nullness needs a check of its own.
    QCOMPARE(init.VecIconPath().isNull(), none);
}

// The answer is a JSON object in Base64 behind the scheme. Rows marked false expect no answer at
// all, and their result and time columns are not looked at.
void TestSessionModels::weiboSigninDecode_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("expireTime");
    const QByteArray answer = QJsonDocument(QJsonObject{{"result", 0}, {"expireTime", "2015-09-30 23:59:59"}})
                                  .toJson(QJsonDocument::Compact);
    const QString base64 = QString::fromLatin1(answer.toBase64());
    // Makes sure that the sample ends in padding; without a "=" the percent-escaped row would be
    // the same as the plain one and test nothing.
    QVERIFY(base64.endsWith(u'='));
    QTest::newRow("answer") << "velmor://" + base64 << true << 0 << "2015-09-30 23:59:59";
    QTest::newRow("percent-escaped padding") << "velmor://" + QString(base64).replace("=", "%3D") << true << 0
                                             << "2015-09-30 23:59:59";
    QTest::newRow("scheme in capitals") << "VELMOR://" + base64 << true << 0 << "2015-09-30 23:59:59";
    // The form whose Base64 survives an address parser (which lower-cases a host name).
    QTest::newRow("without //") << "velmor:" + base64 << true << 0 << "2015-09-30 23:59:59";
    // Sends the address through QUrl and back, to show that the form without slashes keeps the
    // letter case that Base64 depends on.
    QTest::newRow("without //, parsed") << QUrl("velmor:" + base64).toString(QUrl::FullyEncoded) << true << 0
                                        << "2015-09-30 23:59:59";
    const QString failed = QString::fromLatin1(
        QJsonDocument(QJsonObject{{"result", 3}, {"resultNote", "授权失败"}}).toJson(QJsonDocument::Compact).toBase64());
    // An answer that reports a failure still decodes; turning it down is left to
    // storeExpireTime().
    QTest::newRow("failed answer") << "velmor://" + failed << true << 3 << QString();
    QTest::newRow("not Base64") << "velmor://eyJy@@@" << false << 0 << QString();
    QTest::newRow("Base64 of text") << "velmor://" + QString::fromLatin1(QByteArray("hello").toBase64()) << false << 0
                                    << QString();
    // Valid JSON is not enough: the decoded text has to be an object.
    QTest::newRow("Base64 of a list") << "velmor://" + QString::fromLatin1(QByteArray("[1,2]").toBase64()) << false << 0
                                      << QString();
    QTest::newRow("Base64 of broken UTF-8") << "velmor://" + QString::fromLatin1(QByteArray("{\"a\":\"\xff\xfe\"}").toBase64())
                                            << false << 0 << QString();
    QTest::newRow("nothing after the scheme") << "velmor://" << false << 0 << QString();
    QTest::newRow("other scheme") << "http://" + base64 << false << 0 << QString();
    // The scheme must stand at the very start; finding it further inside the text does not count.
    QTest::newRow("scheme inside") << "x-velmor://" + base64 << false << 0 << QString();
}

void TestSessionModels::weiboSigninDecode()
{
    QFETCH(QString, url);
    QFETCH(bool, decoded);
    QFETCH(int, result);
    QFETCH(QString, expireTime);
    const auto answer = WeiboSignin::fromCallbackUrl(url);
    QCOMPARE(answer.has_value(), decoded);
    if (answer) {
        QCOMPARE(answer->result, result);
        QCOMPARE(answer->expireTime, expireTime);
    }
}

// The return value tells whether the answer reported success, not whether a time was changed:
// platform 7 gives true though both times stay as they were. Platform 4097 sets the qq time and
// 4096 the sina time.
void TestSessionModels::weiboSigninStore_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<int>("platform");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("qq");
    QTest::addColumn<QString>("sina");
    const QJsonObject ok{{"result", 0}, {"expireTime", "2016-01-01"}};
    QTest::newRow("qq") << ok << 4097 << true << "2016-01-01" << "old sina";
    QTest::newRow("sina") << ok << 4096 << true << "old qq" << "2016-01-01";
    QTest::newRow("other platform") << ok << 7 << true << "old qq" << "old sina";
    QTest::newRow("failed") << QJsonObject{{"result", 1}, {"expireTime", "2016-01-01"}} << 4097 << false << "old qq"
                            << "old sina";
    // A missing result must not pass for 0, or an incomplete answer would overwrite a stored time.
    QTest::newRow("no result") << QJsonObject{{"expireTime", "2016-01-01"}} << 4097 << false << "old qq" << "old sina";
}

void TestSessionModels::weiboSigninStore()
{
    QFETCH(QJsonObject, answer);
    QFETCH(int, platform);
    QFETCH(bool, stored);
    QFETCH(QString, qq);
    QFETCH(QString, sina);
    SigninDetail signData;
    // Both times start with distinct text, so a value written to the wrong member, or written
    // after a failed answer, shows up.
    signData.qqTokenExpireTime = QStringLiteral("old qq");
    signData.sinaTokenExpireTime = QStringLiteral("old sina");
    QCOMPARE(ModelMapper::fromJson<WeiboSignin>(answer).storeExpireTime(signData, platform), stored);
    QCOMPARE(signData.qqTokenExpireTime, qq);
    QCOMPARE(signData.sinaTokenExpireTime, sina);
}

// The identifier decides whether there is a default vehicle: blank, null or missing means none,
// although the plate and the names are present.
void TestSessionModels::defaultVehicle_data()
{
    QTest::addColumn<QJsonValue>("defaultPrivObjId");
    QTest::addColumn<bool>("made");
    QTest::newRow("identifier") << QJsonValue("880013") << true;
    QTest::newRow("numeric identifier") << QJsonValue(880013) << true;
    QTest::newRow("empty") << QJsonValue("") << false;
    QTest::newRow("blank") << QJsonValue(" \t") << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
}

void TestSessionModels::defaultVehicle()
{
    QFETCH(QJsonValue, defaultPrivObjId);
    QFETCH(bool, made);
    QJsonObject detail{{"privLpno", "沪A12345"}, {"privIdName", "家用车"}, {"vspId", "12"}, {"vspName", "申城车联"},
                       {"authId", "4021"}, {"authName", "上海浦东汽车4S店"}, {"isBind", "1"}};
    // Undefined stands for a reply without this member, so nothing is inserted in that case.
    if (!defaultPrivObjId.isUndefined())
        detail.insert("defaultPrivObjId", defaultPrivObjId);
    const auto signin = ModelMapper::fromJson<Signin>(QJsonObject{{"result", 0}, {"detail", detail}});
    const VehiclePtr vehicle = signin.detail.makeDefaultVehicle();
    QCOMPARE(bool(vehicle), made);
    if (!vehicle)
        return;
    // The numeric identifier 880013 and the text "880013" must both end up as this text, and the
    // "1" given for `isBind` as the number 1.
    Vehicle expected;
    expected.objId = QStringLiteral("880013");
    expected.lpno = QStringLiteral("沪A12345");
    expected.idName = QStringLiteral("家用车");
    expected.vspId = QStringLiteral("12");
    expected.vspName = QStringLiteral("申城车联");
    expected.authId = QStringLiteral("4021");
    expected.authName = QStringLiteral("上海浦东汽车4S店");
    expected.isBind = 1;
    // Comparing the written JSON covers the members not set above as well: a stray value in one
    // that is written back would show as a difference.
    QCOMPARE(ModelMapper::toJson(*vehicle), ModelMapper::toJson(expected));
}

VELMOR_TEST_MAIN(TestSessionModels)
#include "tst_sessionmodels.moc"
