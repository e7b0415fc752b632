// The store and carrier choices of the navigation, rescue, dealer, merchant and market commands,
// beyond the fixed calls of the recorded envelopes.
#include "BuilderRegistry.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"
#include "TestMain.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

using Build = std::function<QJsonObject()>;

// The logged-in fixture with the current vehicle's dealer as given (nullopt: no current vehicle).
RequestContextValues loggedIn(std::optional<QString> vehicleAuthId)
{
    // Looks the fixture up by name and changes a copy, so the shared fixture keeps its own vehicle
    // dealer for other callers.
    for (const BuilderRegistry::Fixture &f : BuilderRegistry::fixtures()) {
        if (f.name == "loggedIn"_L1) {
            RequestContextValues values = f.values;
            values.currentVehicleAuthId = std::move(vehicleAuthId);
            return values;
        }
    }
    // Ends the program, which is why no return value follows. Without the fixture no row could say
    // anything about a logged-in session.
    qFatal("no logged-in fixture");
}

// Keys sorted, types kept: "1" and 1 differ.
QByteArray compact(const QJsonObject &object)
{
    // QJsonObject writes its members in key order, so an expected text must list its keys sorted
    // as well: "carrierDeptId" comes before "carrierId" because D sorts before I.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Lets a std::function travel as a test data column. It stands at global scope because the macro
// specialises a Qt template there.
Q_DECLARE_METATYPE(Build)

class TestCommandsB : public QObject
{
    Q_OBJECT

private slots:
    void params_data();
    void params();
    void findBusinessListCarriesNoAccount();
};

// Each row holds a builder to be run later, not a finished envelope. The session does not exist
// while the rows are made; params() installs it from the first column and then calls the builder.
void TestCommandsB::params_data()
{
    QTest::addColumn<QString>("vehicleAuthId"); // "-" for no current vehicle
    QTest::addColumn<Build>("build");
    QTest::addColumn<QByteArray>("expected");
    using D = NetProtocolDict;

    // The store is captured by value because the returned function outlives this call. An
    // undefined value stands for a store that was left out.
    const auto dealer = [](QJsonValue store) {
        return Build([store] {
            return D::get4SListwithVehicleIdDeptIdLongitudeLatitude(u"V1"_s, store, u"121.1"_s, u"31.2"_s);
        });
    };
    // The tail shared by the dealer rows. It begins after "deptId" in key order, so a row can put
    // that member in front or leave it out.
    const QByteArray dealerPos = R"("latitude":"31.2","longitude":"121.1","vehicleId":"V1")";
    QTest::newRow("dealer: the vehicle's dealer, not the store given")
        << u"S4S01"_s << dealer(u"S9"_s) << R"({"deptId":"S4S01",)" + dealerPos + "}";
    // A current vehicle exists here, but its dealer is a space and a tab. That counts as blank, so
    // S9 from the call is used, just as with no vehicle at all.
    QTest::newRow("dealer: blank vehicle dealer, the store given")
        << u" \t"_s << dealer(u"S9"_s) << R"({"deptId":"S9",)" + dealerPos + "}";
    QTest::newRow("dealer: no vehicle, the store given") << u"-"_s << dealer(u"S9"_s) << R"({"deptId":"S9",)" + dealerPos + "}";
    QTest::newRow("dealer: blank store, the vehicle's dealer")
        << u"S4S01"_s << dealer(u" \n"_s) << R"({"deptId":"S4S01",)" + dealerPos + "}";
    QTest::newRow("dealer: no store, the vehicle's dealer")
        << u"S4S01"_s << dealer(QJsonValue::Undefined) << R"({"deptId":"S4S01",)" + dealerPos + "}";
    // With neither source the key is missing altogether. The operator department D01, which fills
    // "carrierDeptId" in the rescue rows, does not step in for "deptId".
    QTest::newRow("dealer: no store, no vehicle") << u"-"_s << dealer(QJsonValue::Undefined) << "{" + dealerPos + "}";

    QTest::newRow("rescue organisations: blank dealer, operator department, no carrierId")
        << u"\t "_s << Build([] { return D::getSOSListwithTypePageNoOnePageNum(u"V1"_s, 2, 10); })
        << QByteArray(R"({"carrierDeptId":"D01","onePageNum":10,"pageNo":2,"vehicleId":"V1"})");
    // The undefined coordinates leave their keys out, while page number 0 is a real value and is
    // still sent.
    QTest::newRow("designated drivers: no vehicle")
        << u"-"_s
        << Build([] {
               return D::getSOSDeptListwithTypeCityIdLongitudeLatitudePageNoOnePageNum(
                   u"1"_s, u"310100"_s, QJsonValue::Undefined, QJsonValue::Undefined, 0, 10);
           })
        << QByteArray(R"({"carrierDeptId":"D01","cityId":"310100","onePageNum":10,"pageNo":0,"type":"1"})");
    // None of the three arguments C9, 310100 and P1 reaches the params; just the two members taken
    // from the session do.
    QTest::newRow("store list: carrier members only")
        << u""_s << Build([] { return D::get4StoreListByVspIdCityIdProductId(u"C9"_s, u"310100"_s, u"P1"_s); })
        << QByteArray(R"({"carrierDeptId":"D01","carrierId":"C01"})");
    // The store "\r\n" is not empty but counts as blank. The department then falls back to D01 and
    // not to the vehicle's dealer S4S01, which the dealer rows would take.
    QTest::newRow("news: store of line breaks")
        << u"S4S01"_s
        << Build([] {
               return D::getVehicleInformationPageNoNewsTypeNewsStateBrandIdStoreId(10, 0, u"1"_s, u"1"_s,
                                                                                    QJsonValue::Undefined, u"\r\n"_s);
           })
        << QByteArray(R"({"carrierDeptId":"D01","carrierId":"C01","infoStatus":"1","infoTypeId":"1","onePageNum":10,"pageNo":0})");
    // The absent store stays absent although the vehicle has dealer S4S01, so this request must
    // not be moved onto the dealer or carrier rule.
    QTest::newRow("reservation: the store as given, no rule")
        << u"S4S01"_s
        << Build([] {
               return D::onlineReservedSubmitStoreIdObjIdBookTypeBookDate(u"U1"_s, QJsonValue::Undefined, u"V1"_s,
                                                                          u"2"_s, u"2024-05-01"_s);
           })
        << QByteArray(R"({"bookTime":"2024-05-01","bookType":"2","userId":"U1","vehicleId":"V1"})");
    QTest::newRow("pick-me-up search by name only")
        << u"S4S01"_s
        << Build([] { return D::searchUserOrVehByRealNameLpnoPageNoOnePageNum(u"王"_s, QJsonValue::Undefined, 1, 10); })
        << QByteArray(R"({"onePageNum":10,"pageNo":1,"realName":"王"})");
    QTest::newRow("dispatch kind as a number")
        << u"S4S01"_s << Build([] { return D::sosResuceTypeUserVehicleId(2, QJsonValue::Undefined); })
        << QByteArray(R"({"resuceType":2})");
    QTest::newRow("car models without a model") << u"S4S01"_s
                                                << Build([] { return D::getCarModels(QJsonValue::Undefined); })
                                                << QByteArray("{}");
}

void TestCommandsB::params()
{
    QFETCH(QString, vehicleAuthId);
    QFETCH(Build, build);
    QFETCH(QByteArray, expected);
    // A text column cannot hold "no vehicle" apart from a blank dealer, hence the "-" mark. It
    // becomes nullopt; "" and " \t" stay as present but blank values.
    const ValueRequestContext context(
        loggedIn(vehicleAuthId == "-"_L1 ? std::nullopt : std::optional<QString>(vehicleAuthId)));
    // The session has to be in place before build() reads it. The scope is declared after the
    // context, so it ends first and does not outlive what it refers to.
    const RequestContext::Scope scope(context);
    const QJsonObject envelope = build();
    // The rows compare just the params, so the presence of "auth" is checked apart, without its
    // contents.
    QVERIFY(envelope.contains(u"auth"_s));
    QCOMPARE(compact(envelope.value(u"params"_s).toObject()), expected);
}

// Compares the whole envelope rather than the params, so an added "auth" member would fail it.
// Radius 3000 and sort 7 come from the builder, as the call passes only the position, the page and
// the limit.
void TestCommandsB::findBusinessListCarriesNoAccount()
{
    const ValueRequestContext context(loggedIn(u"S4S01"_s));
    const RequestContext::Scope scope(context);
    const QJsonObject envelope = NetProtocolDict::findBusinessListLongitudeLatitudePageLimit(
        QJsonValue::Undefined, u"0.000000"_s, u"0.000000"_s, 2, 40);
    QCOMPARE(compact(envelope),
             QByteArray(R"({"cmd":"findBusinessList","params":{"latitude":"0.000000","limit":40,"longitude":"0.000000","page":2,"radius":3000,"sort":7}})"));
}

VELMOR_TEST_MAIN(TestCommandsB)
#include "tst_commands_b.moc"
