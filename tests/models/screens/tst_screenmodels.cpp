/*
 * Checks with Qt Test that reply JSON maps to its model classes and is written back without loss.
 * One table-driven test looks classes up by name in ModelRegistry and compares the result with
 * golden files; the other tests call ModelMapper directly and check what the models work out, such
 * as track points, report dates and percentages. The reading helpers warn and return an empty
 * object on bad input, so the tests have to notice an empty result themselves. Nothing is carried
 * over from one test to the next.
 */
#include "ConditionReplies.h"
#include "HomeReplies.h"
#include "ModelRegistry.h"
#include "StatisticsReplies.h"
#include "TestMain.h"
#include "TrackReplies.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// The reply classes with a fixture reply and its expected write-back in tests/fixtures/replies.
const QStringList kReplyClasses = {
    // home screen
    QStringLiteral("FirstPageData"), QStringLiteral("GetWeatherAndWashIndex"),
    QStringLiteral("GetVehicleRest"), QStringLiteral("GetLastVehicleExamV1"),
    QStringLiteral("GetLastVehiclePriceAssess"), QStringLiteral("MarqueeInfo"),
    QStringLiteral("CmsHomePage4zt"), QStringLiteral("GetVehServiceUrlConfig"),
    // message centre
    QStringLiteral("MsgListPage"), QStringLiteral("GetMsgRemind"),
    // renewal and payment
    QStringLiteral("GetOrderPaymentPackageList"), QStringLiteral("GetOrderPaymentInfo"),
    QStringLiteral("GetOrderPaymentList"),
    // position, trips and track
    QStringLiteral("GetDrivingRecordSwitch"), QStringLiteral("TrackSegmentListWithTime"),
    QStringLiteral("ServiceObjsRealTrack"),
    QStringLiteral("SegTrackPressData"), QStringLiteral("ShareTrack"),
    QStringLiteral("VehicleBehaviorData"), QStringLiteral("CoordinateChange"),
    // condition, faults and maintenance
    QStringLiteral("VehicleDynamicInfo"), QStringLiteral("CurrentVehicleTrouble"),
    QStringLiteral("FaultListHis"), QStringLiteral("VehicleTroubleHistory"),
    QStringLiteral("VecMStatusInfo"),
    // driving statistics and vehicle log
    QStringLiteral("VehicleSummary"), QStringLiteral("FourEmergencySummary"),
    QStringLiteral("VehicleFuelAna"), QStringLiteral("vehicleFuelAna4day"),
    QStringLiteral("VehicleHistoryInfo"),
    // rescue and survey vehicle tracking
    QStringLiteral("VehiclePosition"), QStringLiteral("SOSSegTrackPath"),
};

// A file that cannot be opened, or that holds no JSON object, gives an empty object and a warning
// rather than a failure, so a caller that needs real content has to check isEmpty().
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(path));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A well-formed list also lands here; the error string then tells of no parse error, and the
    // path is the useful part of the message.
    if (!doc.isObject())
        qWarning("%s is not a JSON object: %s", qPrintable(path), qPrintable(error.errorString()));
    return doc.object();
}

// Broken test JSON comes back as an empty object, which a test would take for a reply with its
// members missing; the warning tells the two apart. Table rows can pass a QByteArray, which
// converts to a zero-terminated C string.
QJsonObject parse(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        qWarning("test JSON does not parse: %s", qPrintable(error.errorString()));
    return doc.object();
}

// The name may carry a suffix: "FirstPageData.out" reads FirstPageData.out.json, the golden file.
// The directory macro has to be a string literal, since it is joined to its neighbour at compile
// time.
QJsonObject fixture(const QString &name)
{
    return readObject(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name + QStringLiteral(".json"));
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot of the same name plus _data first to
// fill its table. Rename both together, or QFETCH finds no columns.
class TestScreenModels : public QObject
{
    Q_OBJECT

private slots:
    void replyFixture_data();
    void replyFixture();
    void firstPageMissingParts();
    void trackPoints_data();
    void trackPoints();
    void dynamicInfoWithoutDetail();
    void faultReportDate_data();
    void faultReportDate();
    void defeatRatePercent_data();
    void defeatRatePercent();
};

void TestScreenModels::replyFixture_data()
{
    QTest::addColumn<QString>("className");
    // The class name doubles as the row tag, so a failure names the reply and a single class can
    // be run by its tag.
    for (const QString &name : kReplyClasses)
        QTest::newRow(qPrintable(name)) << name;
}

// Each fixture reply maps with its class without loss and writes back as its golden file.
void TestScreenModels::replyFixture()
{
    QFETCH(QString, className);
    const QString dir = QStringLiteral(VELMOR_FIXTURES_DIR "/replies/");
    // Checked before reading, so that a missing file is reported as missing and not as an empty or
    // differing object.
    QVERIFY2(QFile::exists(dir + className + QStringLiteral(".json")), "fixture reply missing");
    QVERIFY2(QFile::exists(dir + className + QStringLiteral(".out.json")), "golden write-back missing");
    const QJsonObject in = fixture(className);
    // An empty object could map without an issue and would prove nothing about the class.
    QVERIFY(!in.isEmpty());

    MapIssues issues;
    bool known = false;
    const QJsonObject out = ModelRegistry::instance().map(className, in, &issues, &known);
    QVERIFY2(known, "class not registered");
    // The issues are joined into one message, so a single run shows the reply's mapping problems
    // together and not just the first.
    QStringList problems;
    for (const MapIssue &issue : issues)
        problems << issue.path + QStringLiteral(": ") + issue.problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    const QJsonObject expected = fixture(className + QStringLiteral(".out"));
    // Member order in the files does not matter to this comparison, but an extra or missing member
    // does, and so does a number written as text.
    if (out != expected) {
        qWarning().noquote() << "written back:" << QJsonDocument(out).toJson(QJsonDocument::Indented);
        QFAIL("the write-back differs from the golden file");
    }
}

// A part missing from the composite stays absent (the home screen asks for it on its own) and the
// detail of that part's own reply fills the same model; an empty composite writes back no parts.
void TestScreenModels::firstPageMissingParts()
{
    // "img" is given as the text "3" and expected as the number 3. "tomorrow" and two of the parts
    // are left out, to show that an absent member leaves its place in the model unset.
    const QJsonObject json = parse(R"({"cmd": "firstPageData", "result": 0,
        "detail": {"getWeatherAndWashIndex": {"city": "杭州", "today": {"temp": "20℃", "img": "3"}},
                   "getLastVehicleExamV1": {"examResultType": 0, "examScore": 90}}})");
    FirstPageData reply = ModelMapper::fromJson<FirstPageData>(json);
    QVERIFY(reply.detail.getWeatherAndWashIndex);
    QVERIFY(reply.detail.getWeatherAndWashIndex->today);
    QCOMPARE(reply.detail.getWeatherAndWashIndex->today->img, 3);
    QVERIFY(!reply.detail.getWeatherAndWashIndex->tomorrow);
    QVERIFY(!reply.detail.getVehicleRest);
    QVERIFY(!reply.detail.getLastVehiclePriceAssess);
    QVERIFY(reply.detail.getLastVehicleExamV1);
    QCOMPARE(reply.detail.getLastVehicleExamV1->examScore, 90);
    QCOMPARE(reply.detail.getLastVehicleExamV1->result, -1); // the detail carries no result

    const auto rest = ModelMapper::fromJson<GetVehicleRest>(fixture(QStringLiteral("GetVehicleRest")));
    reply.detail.getVehicleRest = rest.detail;
    const QJsonObject detail = ModelMapper::toJson(reply).value(u"detail").toObject();
    QCOMPARE(detail.value(u"getVehicleRest").toObject().value(u"restLicense").toString(),
             QStringLiteral("今日限行：1和6"));
    // contains() would also find a member written as null, so this asks for the key to be left out
    // altogether.
    QVERIFY(!detail.contains(u"getLastVehiclePriceAssess"));

    // toObject() gives an empty object for a missing member too, so this holds whether an empty
    // detail is written or left out.
    QCOMPARE(ModelMapper::toJson(FirstPageData{}).value(u"detail").toObject(), QJsonObject());
}

void TestScreenModels::trackPoints_data()
{
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<QStringList>("times"); // `time` of each point made, in order

    // The columns are longitude, latitude, speed, direction, three whole-number codes and the
    // time. The first good row gives them as numbers, the second as text, and both must make a
    // point.
    const QByteArray good1 = R"([120.1, 30.2, 42.5, 90, 1, 1, 2, "08:15:03"])";
    const QByteArray good2 = R"(["120.2", "30.3", "61", "170", "1", "0", "1", "08:20:00"])";
    // The row under test sits between the two good ones, so a bad row that stopped the reading
    // would lose the second good time.
    auto rows = [&](const QByteArray &middle) {
        return QByteArray(R"({"pointdata": [)") + good1 + ", " + middle + ", " + good2 + "]}";
    };
    const QStringList both{QStringLiteral("08:15:03"), QStringLiteral("08:20:00")};

    QTest::newRow("no rows") << QByteArray(R"({"pointdata": []})") << QStringList();
    QTest::newRow("no member") << QByteArray("{}") << QStringList();
    QTest::newRow("not a list") << QByteArray(R"({"pointdata": "none"})") << QStringList();
    QTest::newRow("numeric time kept") << rows(R"([120, 30, 0, 0, 1, 1, 1, 1402534330])")
                                       << QStringList{both[0], QStringLiteral("1402534330"), both[1]};
    // Eight columns are the least a row needs: a ninth is ignored, while seven lose the whole row.
    QTest::newRow("ninth column ignored") << rows(R"([120, 30, 0, 0, 1, 1, 1, "t", "extra"])")
                                          << QStringList{both[0], QStringLiteral("t"), both[1]};
    QTest::newRow("seven columns dropped") << rows(R"([120, 30, 0, 0, 1, 1, 1])") << both;
    QTest::newRow("empty row dropped") << rows("[]") << both;
    QTest::newRow("row not a list dropped") << rows(R"({"lng": 120})") << both;
    // A value that cannot be read as a number drops its whole row; no point with a zero in that
    // place is made.
    QTest::newRow("text speed dropped") << rows(R"([120, 30, "fast", 0, 1, 1, 1, "t"])") << both;
    QTest::newRow("null latitude dropped") << rows(R"([120, null, 0, 0, 1, 1, 1, "t"])") << both;
    QTest::newRow("list status dropped") << rows(R"([120, 30, 0, 0, 1, [1], 1, "t"])") << both;
    // The model's points come from `pointdata` alone, so the time "x" from a JSON member that
    // happens to be called `points` must not turn up.
    QTest::newRow("points member ignored")
        << QByteArray(R"({"points": [{"longitude": 1, "time": "x"}], "pointdata": [)") + good1 + "]}"
        << QStringList{both[0]};
}

// The track points are made from the rows of `pointdata`; a malformed row is left out without
// disturbing the others, and the rows themselves are kept as they came.
void TestScreenModels::trackPoints()
{
    QFETCH(QByteArray, detail);
    QFETCH(QStringList, times);
    const QJsonObject json = parse(detail);
    const auto model = ModelMapper::fromJson<SegTrackPressDataDetail>(json);
    QStringList made;
    // A time may be text or a number; going through QVariant gives text for both, so one column of
    // strings can hold the expected values.
    for (const TrackPoint &p : model.points)
        made << p.time.toVariant().toString();
    QCOMPARE(made, times);
    // When `pointdata` is absent or not a list, toArray() gives an empty array, and the model must
    // hold an empty one as well.
    QCOMPARE(model.pointdata, json.value(u"pointdata").toArray());

    // These checks hang on the row's tag, so renaming the row without changing this text would
    // skip them silently. The middle row is kept here, which puts the all-text row at index 2.
    if (QByteArray(QTest::currentDataTag()) == "numeric time kept") {
        QVERIFY(model.points.at(1).time.isDouble());
        const TrackPoint &p = model.points.at(2); // columns given as text
        QCOMPARE(p.longitude, 120.2);
        QCOMPARE(p.latitude, 30.3);
        QCOMPARE(p.speed, 61.0f);
        QCOMPARE(p.direction, 170.0f);
        QCOMPARE(p.posMethod, 1);
        QCOMPARE(p.serviceStatus, 0);
        QCOMPARE(p.onlineStatus, 1);
    }
}

// The dashboard keeps what it shows when a reply carries no readings.
void TestScreenModels::dynamicInfoWithoutDetail()
{
    // A missing detail has to stay unset: one filled with default values could not be told from
    // real readings.
    const auto none = ModelMapper::fromJson<VehicleDynamicInfo>(parse(R"({"cmd": "vehicleDynamicInfo", "result": 0})"));
    QVERIFY(!none.detail);
    const auto some = ModelMapper::fromJson<VehicleDynamicInfo>(fixture(QStringLiteral("VehicleDynamicInfo")));
    QVERIFY(some.detail);
    QCOMPARE(some.detail->rotateSpeed, QStringLiteral("2150")); // a number kept as text
}

// A part is given whole or not at all: "2014-06" has a year but yields no month and day, not "06",
// and "201" is too short even for the year. Null and missing times read like an empty one.
void TestScreenModels::faultReportDate_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("monthDay");
    QTest::newRow("full time") << QByteArray(R"({"tcReportTime": "2014-06-12 08:41:00"})") << "2014" << "06-12";
    QTest::newRow("date only") << QByteArray(R"({"tcReportTime": "2013-11-20"})") << "2013" << "11-20";
    QTest::newRow("month only") << QByteArray(R"({"tcReportTime": "2014-06"})") << "2014" << "";
    QTest::newRow("short") << QByteArray(R"({"tcReportTime": "201"})") << "" << "";
    QTest::newRow("empty") << QByteArray(R"({"tcReportTime": ""})") << "" << "";
    QTest::newRow("null") << QByteArray(R"({"tcReportTime": null})") << "" << "";
    QTest::newRow("missing") << QByteArray(R"({"tcCode": "P0301"})") << "" << "";
}

// The history groups faults by the year of their report time and shows month and day; a time too
// short for a part gives that part empty.
void TestScreenModels::faultReportDate()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, year);
    QFETCH(QString, monthDay);
    const auto model = ModelMapper::fromJson<FaultListData>(parse(fault));
    QCOMPARE(model.reportYear(), year);
    QCOMPARE(model.reportMonthDay(), monthDay);
}

// Held in 32 bits, 0.29 and 0.57 lie just below their decimal values, so cutting off the fraction
// after multiplying by 100 would give 28 and 56. Rounding gives 29 and 57, and takes 61.5 up to
// 62.
void TestScreenModels::defeatRatePercent_data()
{
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<int>("percent");
    QTest::newRow("quarter") << QByteArray("0.25") << 25;
    QTest::newRow("0.29 is not 28") << QByteArray("0.29") << 29;
    QTest::newRow("0.57 is not 56") << QByteArray("0.57") << 57;
    QTest::newRow("as text") << QByteArray(R"("0.29")") << 29;
    QTest::newRow("half up") << QByteArray("0.615") << 62;
    QTest::newRow("none") << QByteArray("0") << 0;
    QTest::newRow("all") << QByteArray("1") << 100;
}

// The ranking text shows the 32-bit rates as rounded percentages.
void TestScreenModels::defeatRatePercent()
{
    QFETCH(QByteArray, rate);
    QFETCH(int, percent);
    // The rate goes in as raw JSON, so the "as text" row brings its own quotes. Both members get
    // the same rate, which lets one expected number check both getters.
    const QByteArray json = "{\"defeatSameStyleRate\": " + rate + ", \"defeatSameDisplRate\": " + rate + "}";
    const auto model = ModelMapper::fromJson<VehicleFuelAnaDetail>(parse(json));
    QCOMPARE(model.defeatSameStyleRatePercent(), percent);
    QCOMPARE(model.defeatSameDisplRatePercent(), percent);
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included here; without it the meta-object would be undefined at link time.
VELMOR_TEST_MAIN(TestScreenModels)
#include "tst_screenmodels.moc"
