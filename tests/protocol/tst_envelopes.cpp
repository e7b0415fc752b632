// Envelopes of the request builders. tests/fixtures/envelopes/<builder>.json holds, for each
// session fixture of BuilderRegistry::fixtures(), the exact envelope the builder's registered call
// gives; a builder without its file, or a file without its builder, fails.
#include "AppSettings.h"
#include "BuilderRegistry.h"
#include "DeviceIdentifier.h"
#include "EnvelopeCheck.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"
#include "TestMain.h"

#include <QDir>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

using Build = std::function<QJsonObject()>;
using namespace EnvelopeCheck;

const QString kEnvelopeDir = envelopeDir();

} // namespace

// Needed for the builder column of rules_data() and for fetching it in rules().
Q_DECLARE_METATYPE(Build)

class TestEnvelopes : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void everyGoldenFileHasItsBuilder();
    void rules_data();
    void rules();
    void authFollowsTheInstalledSession();
    void deviceValuesWithoutAnInstalledSession();
    void nothingIsLogged();
};

// Every registered builder, under every session fixture, against its recorded envelopes.
void TestEnvelopes::catalogue_data()
{
    // One row for each pair of builder and session, so a new session fixture adds a row to every
    // builder and needs a recorded envelope in each file.
    QTest::addColumn<QString>("builder");
    QTest::addColumn<QString>("session");
    for (const QString &builder : BuilderRegistry::instance().builderNames()) {
        for (const BuilderRegistry::Fixture &f : BuilderRegistry::fixtures())
            QTest::addRow("%s/%s", qPrintable(builder), qPrintable(f.name)) << builder << f.name;
    }
}

void TestEnvelopes::catalogue()
{
    QFETCH(QString, builder);
    QFETCH(QString, session);
    QVERIFY(matchesGolden(builder, session));
}

// Works from the directory back to the registry, the direction catalogue() cannot see, because its
// rows start from registered builders. It also holds each file to exactly the known sessions, so a
// stale or missing session key fails.
void TestEnvelopes::everyGoldenFileHasItsBuilder()
{
    const QStringList files = QDir(kEnvelopeDir).entryList({u"*.json"_s}, QDir::Files);
    // With an empty or wrong directory the loop below would check nothing and the test would pass.
    QVERIFY(!files.isEmpty());
    QStringList sessions;
    for (const BuilderRegistry::Fixture &f : BuilderRegistry::fixtures())
        sessions << f.name;
    // String lists compare element by element in order, so both sides are sorted first.
    sessions.sort();
    for (const QString &file : files) {
        // Drops the five characters of ".json": "init.json" gives "init".
        const QString builder = file.chopped(5);
        QVERIFY2(BuilderRegistry::instance().contains(builder), qPrintable(file + u" names no builder"_s));
        bool found = false;
        QStringList keys = golden(builder, &found).keys();
        keys.sort();
        QCOMPARE(keys, sessions);
    }
}

// Rules of the envelope and the catalogue, one call and its exact envelope (or params) a row.
void TestEnvelopes::rules_data()
{
    // The expected texts are parsed before they are compared, so unlike rows compared as text
    // their keys may stand in any order.
    QTest::addColumn<QString>("session");
    QTest::addColumn<Build>("build");
    QTest::addColumn<QByteArray>("expected");
    using D = NetProtocolDict;
    // The logged-out "auth" has no user name or password members at all, rather than empty ones.
    const QByteArray authOut = R"({"mapType":"google","appName":"velmor"})";

    // A blank command name gives an empty object, with no "cmd", "params" or "auth". Spaces, line
    // breaks and tabs all count as blank, and the bare envelope follows the same rule.
    QTest::newRow("blank name: spaces") << u"loggedIn"_s
                                       << Build([] { return D::packageDataWithCmdWithDictionary(u"   "_s, {}); })
                                       << QByteArray("{}");
    QTest::newRow("blank name: line breaks") << u"loggedIn"_s
                                            << Build([] { return D::packageDataWithCmdWithDictionary(u"\n\t"_s, {}); })
                                            << QByteArray("{}");
    QTest::newRow("blank name: bare envelope") << u"loggedIn"_s
                                              << Build([] { return D::bareEnvelope(u" "_s, {}); }) << QByteArray("{}");
    // An empty dictionary still sends "params" as an empty object; the key is not dropped.
    QTest::newRow("empty params, logged out")
        << u"loggedOut"_s << Build([] { return D::packageDataWithCmdWithDictionary(u"init"_s, {}); })
        << R"({"cmd":"init","params":{},"auth":)" + authOut + "}";
    // The expected text has a "cmd", so the whole envelope is compared and an "auth" member would
    // show up as a difference.
    QTest::newRow("bare envelope has no auth")
        << u"loggedIn"_s << Build([] { return D::bareEnvelope(u"searchVehicle"_s, {{u"lpno"_s, u"A1"_s}}); })
        << QByteArray(R"({"cmd":"searchVehicle","params":{"lpno":"A1"}})");

    // Carrier rule, store argument first.
    const auto carousel = [](QJsonValue store) {
        return Build([store] { return D::cmsHomePage4ztStoreIdBrandIdVehicleId(store, u"B1"_s, u"V1"_s); });
    };
    // Ends in a comma on purpose: each row adds its own "carrierDeptId" and closes both objects.
    // The page size is the text "5" here, not a number.
    const QByteArray carouselIn = R"({"brandId":"B1","carrierId":"C01","userId":"U1001","onePageNum":"5","vehicleId":"V1",)";
    QTest::newRow("carrier: blank store") << u"loggedIn"_s << carousel(u"  "_s)
                                          << R"({"params":)" + carouselIn + R"("carrierDeptId":"D01"}})";
    QTest::newRow("carrier: store of line breaks") << u"loggedIn"_s << carousel(u"\r\n"_s)
                                                   << R"({"params":)" + carouselIn + R"("carrierDeptId":"D01"}})";
    QTest::newRow("carrier: absent store") << u"loggedIn"_s << carousel(QJsonValue::Undefined)
                                           << R"({"params":)" + carouselIn + R"("carrierDeptId":"D01"}})";
    // A store that is not blank wins over the operator department: S9 goes out where the three
    // rows above give D01.
    QTest::newRow("carrier: store given") << u"loggedInNoVehicle"_s << carousel(u"S9"_s)
                                          << R"({"params":)" + carouselIn + R"("carrierDeptId":"S9"}})";
    // Without a login there is no carrier, department or user to send, and the blank store does
    // not go out in their place.
    QTest::newRow("carrier: logged out, blank store")
        << u"loggedOut"_s << carousel(u" "_s)
        << QByteArray(R"({"params":{"brandId":"B1","onePageNum":"5","vehicleId":"V1"}})");

    // Carrier rule, current vehicle first.
    const Build vehicleFirst([] {
        // Calls the rule on bare params instead of going through a builder, so the four rows below
        // show its result with no other members around it.
        RequestParams params;
        // Takes the current vehicle's dealer if it is not blank, otherwise the operator
        // department: S4S01 for the first row, D01 for a blank dealer or no vehicle, nothing when
        // logged out.
        params.carrierVehicleFirst();
        return QJsonObject{{u"params"_s, params.object()}};
    });
    QTest::newRow("carrier: vehicle authId") << u"loggedIn"_s << vehicleFirst
                                             << QByteArray(R"({"params":{"carrierId":"C01","carrierDeptId":"S4S01"}})");
    QTest::newRow("carrier: blank vehicle authId") << u"loggedInBlankVehicle"_s << vehicleFirst
                                                   << QByteArray(R"({"params":{"carrierId":"C01","carrierDeptId":"D01"}})");
    QTest::newRow("carrier: no current vehicle") << u"loggedInNoVehicle"_s << vehicleFirst
                                                 << QByteArray(R"({"params":{"carrierId":"C01","carrierDeptId":"D01"}})");
    QTest::newRow("carrier: vehicle first, logged out") << u"loggedOut"_s << vehicleFirst
                                                        << QByteArray(R"({"params":{}})");

    // Absent, empty and typed arguments.
    QTest::newRow("absent arguments leave their keys out")
        << u"loggedIn"_s
        << Build([] { return D::firstPageDataCityCityNameObj(QJsonValue(), QJsonValue::Undefined, u"V1"_s); })
        << QByteArray(R"({"params":{"objId":"V1","userId":"U1001"}})");
    // Empty and absent differ: an empty text is sent as "", while a null or undefined argument
    // leaves its key out, as in the row above.
    QTest::newRow("an empty text is sent") << u"loggedOut"_s << Build([] { return D::getMsgRemind(u""_s); })
                                           << QByteArray(R"({"params":{"vehicleId":""}})");
    QTest::newRow("a number stays a number")
        << u"loggedOut"_s << Build([] { return D::clickStatisticsByCmdNameUniqueId(u"cmsInfoDetail"_s, 42); })
        << QByteArray(R"({"params":{"cmdName":"cmsInfoDetail","uniqueId":42}})");
    // The call passes no page size; the builder adds it as the text "10" beside the numeric page
    // 3. The comparison tells the two types apart, so neither can be changed to match the other.
    QTest::newRow("service links: page number, page size text")
        << u"loggedOut"_s
        << Build([] { return D::getVehServiceUrlConfigProvinceIdPageNo(u"7"_s, QJsonValue::Undefined, 3); })
        << QByteArray(R"({"params":{"serviceType":"7","onePageNum":"10","pageNo":3}})");
    QTest::newRow("message list: numbers for paging")
        << u"loggedOut"_s
        << Build([] { return D::msgListPageUserIdAppNameMsgTypePageNoOnePageNum(u"U9"_s, u"velmor"_s, u"2"_s, 1, 20); })
        << QByteArray(R"({"params":{"userId":"U9","appName":"velmor","msgType":"2","pageNo":1,"onePageNum":20}})");
    // An empty list is sent as an empty array and does not count as an absent argument.
    QTest::newRow("delete messages: none") << u"loggedOut"_s << Build([] { return D::deleteMsgList({}); })
                                           << QByteArray(R"({"params":{"deleteList":[]}})");
    // No token member is sent while there is none, but the rest of the request still goes out.
    QTest::newRow("push sync before the token")
        << u"loggedInNoToken"_s << Build([] { return D::syncPushId(); })
        << QByteArray(R"({"params":{"userId":"U1001","appName":"velmor","productVersion":"3.5","platform":"1","appVersion":"0.1.0"}})");
}

// The expected text decides how much is compared. One with "cmd" stands for the whole envelope,
// one with just "params" leaves the rest unchecked, and "{}" has neither key, so the whole result
// must be empty.
void TestEnvelopes::rules()
{
    QFETCH(QString, session);
    QFETCH(Build, build);
    QFETCH(QByteArray, expected);
    const QJsonObject want = parseObject(expected);
    QJsonObject got = buildIn(session, build);
    // Rows that give only `params` compare only `params`.
    if (!want.contains(u"cmd"_s) && want.contains(u"params"_s))
        got = QJsonObject{{u"params"_s, got.value(u"params"_s)}};
    QVERIFY(sameJson(got, want));
}

// Switches sessions in the middle of the test to show that "auth" is read anew for every envelope
// and not kept from an earlier one.
void TestEnvelopes::authFollowsTheInstalledSession()
{
    const ValueRequestContext first(fixture(u"loggedIn"_s));
    RequestContextValues otherValues = fixture(u"loggedIn"_s);
    otherValues.userName = u"other"_s;
    otherValues.password = u""_s;
    const ValueRequestContext second(otherValues);
    // Builds a new envelope at each call, so each check sees the session in place at that moment.
    const auto auth = [] { return NetProtocolDict::marqueeInfo().value(u"auth"_s); };

    // Installs the address of a local variable. It is taken out again with nullptr below, before
    // the variable goes, and the device test that follows expects to find no session.
    RequestContext::install(&first);
    QCOMPARE(auth()[u"userName"_s], QJsonValue(u"13800000001"_s));
    {
        const RequestContext::Scope scope(second);
        // The second user's empty password is sent as "", unlike the logged-out case at the end,
        // where the key is missing.
        QVERIFY(sameJson(auth(), parseObject(R"({"userName":"other","password":"","mapType":"google","appName":"velmor"})")));
    }
    // The end of the scope puts the earlier session back, rather than leaving none installed.
    QCOMPARE(RequestContext::installed(), &first);
    QCOMPARE(auth()[u"password"_s], QJsonValue(u"fixture-pass"_s));
    RequestContext::install(nullptr);
    const QJsonObject loggedOut = auth().toObject();
    QVERIFY(!loggedOut.contains(u"userName"_s));
    QVERIFY(!loggedOut.contains(u"password"_s));
}

void TestEnvelopes::deviceValuesWithoutAnInstalledSession()
{
    // The precondition of this test: with a session installed, the values below could come from it
    // instead of from the settings and the device.
    QCOMPARE(RequestContext::installed(), nullptr);
    AppSettings::instance().setOverride(u"app/name"_s, u"VelmorTest"_s);
    AppSettings::instance().setOverride(u"app/version"_s, u"9.8"_s);
    const QJsonObject params = NetProtocolDict::init().value(u"params"_s).toObject();
    // Cleared before the first check, because a failed QCOMPARE returns from the test at once and
    // would leave the overrides to later tests. The last check also needs the setting gone.
    AppSettings::instance().clearOverrides();

    QCOMPARE(params.value(u"appName"_s), QJsonValue(u"VelmorTest"_s));
    QCOMPARE(params.value(u"appVersion"_s), QJsonValue(u"9.8"_s));
    QCOMPARE(params.value(u"productVersion"_s), QJsonValue(u"3.5"_s));
    const QString imei = params.value(u"imei"_s).toString();
    QVERIFY(!imei.isEmpty());
    QCOMPARE(imei, Fenwold::Device::uniqueGlobalDeviceIdentifier());
    // Every device value goes out as text, so a version such as 9.8 must not turn into a number.
    // The key is the failure message and names the member at fault.
    for (auto it = params.begin(); it != params.end(); ++it)
        QVERIFY2(it.value().isString(), qPrintable(it.key()));

    // Without the setting, the program's own name.
    QCOMPARE(NetProtocolDict::init()[u"auth"_s][u"appName"_s], QJsonValue(QCoreApplication::applicationName()));
}

namespace {
// Held at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture a list.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages << message;
    // Passes the message on so that it still reaches the test output; the pointer may be null when
    // no handler was set before.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

// Runs every registered builder under a logged-in session, then a login whose password comes as an
// argument, and requires that no message of any level was written meanwhile.
void TestEnvelopes::nothingIsLogged()
{
    const ValueRequestContext context(fixture(u"loggedIn"_s));
    const RequestContext::Scope scope(context);
    g_messages.clear();
    g_previousHandler = qInstallMessageHandler(recordMessage);
    for (const QString &builder : BuilderRegistry::instance().builderNames())
        BuilderRegistry::instance().run(builder);
    NetProtocolDict::loginUserNamePassword(u"u"_s, u"typed-secret"_s);
    // Put back before the check, so the failure report does not pass through the recorder and an
    // early return cannot leave it installed.
    qInstallMessageHandler(g_previousHandler);
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(u'\n')));
}

VELMOR_TEST_MAIN(TestEnvelopes)
#include "tst_envelopes.moc"
