// Builders of the account, vehicle, archive, payment, track and condition commands: each against
// its recorded envelopes, and the variants that the fixed calls do not show.
#include "BuilderRegistry.h"
#include "EnvelopeCheck.h"
#include "NetProtocolDict.h"
#include "TestMain.h"
#include "Vehicle.h"

using namespace Qt::StringLiterals;
using namespace EnvelopeCheck;

namespace {
using Build = std::function<QJsonObject()>;

// The names are the registry keys, spelled exactly as registered. A builder added to these groups
// needs its name here and a higher count in recordedEnvelopes_data, or the recorded comparison
// leaves it out.
const QStringList kBuilders = {
    // Account, user, city, feedback, in-car WiFi, car friends.
    u"freeRegisterPasswordMobileProvinceIdCityIdBirthdayEmail"_s,
    u"checkUsernameAndPass"_s,
    u"userPasswordResetMobileEmailFlag"_s,
    u"modifyAccountCityCityIdProvinceId"_s,
    u"modifyEmailEmail"_s,
    u"modifyUserPhoneNumberMobile"_s,
    u"modifyUserBirthDayBirthday"_s,
    u"modifyAccountPasswordNewPasswordUserNameClientTypeEncryptMethod"_s,
    u"getUser"_s,
    u"cmsPushActivityDeviceIdUserName"_s,
    u"getTreeCity"_s,
    u"cityTreeByHotPoint"_s,
    u"cityTreeByCurrentCityPosLatitudeAddressVspId"_s,
    u"provinceList"_s,
    u"cityList"_s,
    u"vehicleComplainVehicleIdTypeComplainTimeComplainTypeComplainTargetContent"_s,
    u"qtrAppSuggestUserIdTypeSuggestTimeSuggestTypeContent"_s,
    u"getWifiInfo"_s,
    u"modifyWifiInfoAndSSIDAndWifiPassWord"_s,
    u"resetWifiInfo"_s,
    u"openWifiFreePasswordVehicleID"_s,
    u"userSearchLpnoPageNoPageSize"_s,
    u"userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize"_s,
    u"addPicWeiboUserIdPlatformTypeContentPic"_s,
    // Vehicle lists, binding, authorisation, visibility.
    u"availableObjList"_s,
    u"setDefaultServiceObj"_s,
    u"myGrantedVehicleList"_s,
    u"grantToMeVehicleListOnePageNumLongitudeLatitude"_s,
    u"addVehicleUserIdLpnoIdNameBrandIdProductIdStyleIdFuelTypeVinDisplacementTransmissionTypeRegistTime"_s,
    u"delVehicle"_s,
    u"unBindDeviceVehicle"_s,
    u"validateDeviceObjId"_s,
    u"bindDeviceVehicleDeviceUserId"_s,
    u"grantPrivacyToUserVehicle"_s,
    u"revokeViewPrivacyUserVehicle"_s,
    u"transformVehicleInvisibleStateVehicleState"_s,
    u"transformVehiclePublicStateVehicleStateDes"_s,
    u"transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType"_s,
    // Vehicle archive, car-model picker.
    u"getArchivesInfo"_s,
    u"modVehiclePropertyByBasicDict"_s,
    u"modSalesPropertyBySaleDict"_s,
    u"modInsurPropertyByInsureDict"_s,
    u"getiInsuranceCorpList"_s,
    u"vehicleBrandInfoV3"_s,
    u"vehicleProductInfoV3"_s,
    u"vehicleStyleInfoV3"_s,
    u"getCarType"_s,
    // Service contract, renewal order, payment.
    u"initVehicleServiceDefWithVehicle"_s,
    u"addVehicleServiceDefServiceIdVspIdAuthstoreIdServiceTelephoneExtraTelephoneServiceLimitContractStartDateServiceAttrList"_s,
    u"getCurrentServicePeriodByVehicleId"_s,
    u"validatePayAddServiceContract"_s,
    u"getOrderPaymentPackageListByvehicleId"_s,
    u"startOrderPaymentByvehicleIdPackageId"_s,
    u"appSubmitOrderPaymentByPaymentSystemOrderId"_s,
    u"appUpdateOrderPaymentByOrderIdPayment"_s,
    u"getOrderPaymentInfoByorderId"_s,
    u"getOrderPaymentListPageNoPaymentSystemPaymentStatusLpnoVehicleId"_s,
    // Position, trip track, coordinates.
    u"serviceObjsRealTrack"_s,
    u"getDrivingRecordSwitchByVehicleId"_s,
    u"trackSegmentListWithTimeBeginEndVehicle"_s,
    u"segTrackPressDataWithTimeBeginEndVehicleSeg"_s,
    u"shareTrackWithTimeBeginEndVehicle"_s,
    u"vehicleBehaviorWithTimeBeginEndVehicle"_s,
    u"getPositionBybjectidTime"_s,
    u"coordinateChangeFromMapTypeToMapTypeCoordinates"_s,
    u"coordinatetShakeChangeFromMapTypeToMapTypeFromTo"_s,
    // Condition, faults, statistics, expense book.
    u"getVechileDynamicInfo"_s,
    u"getRealTimeDetectInfo"_s,
    u"vehicleTroubleQuery"_s,
    u"getFaultHisVehicleId"_s,
    u"vehicleSummaryWithMonthVehicleId"_s,
    u"vehicleFourEmerSummaryWithMonthVehicleId"_s,
    u"vehicleFuelAnaWithVehicleIdMonth"_s,
    u"vehicleBusinessHisListObjIdPageNoMonthStartDateStringMonthEndDateString"_s,
    u"getVehicleBusinessHisListType"_s,
    u"addVehicleBusinessHisHandleDateTypeTopicContentStoreIdCostOrderIdLongitudeLatitudeAddress"_s,
    u"delVehicleBusinessHis"_s,
};

} // namespace

// Lets a Build travel through the QVariant behind addColumn and QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace, and ahead of the first use as a column.
Q_DECLARE_METATYPE(Build)

class TestCommandsA : public QObject
{
    Q_OBJECT

private slots:
    void recordedEnvelopes_data();
    void recordedEnvelopes();
    void variants_data();
    void variants();
};

void TestCommandsA::recordedEnvelopes_data()
{
    QTest::addColumn<QString>("builder");
    QTest::addColumn<QString>("session");
    // Guards against a name lost from the list by accident: the rows are made from it, so a
    // missing builder would otherwise just produce fewer rows and no failure.
    QCOMPARE(kBuilders.size(), 77);
    for (const QString &builder : kBuilders) {
        // Checked before any rows are added for the name, so a misspelt or unregistered builder is
        // reported by name and not as a failed comparison later.
        QVERIFY2(BuilderRegistry::instance().contains(builder), qPrintable(builder + u" is not registered"_s));
        // Pairs the builder with each session fixture, labelled for example "getUser/loggedIn".
        // Three fixtures would make 77 * 3 = 231 rows.
        for (const BuilderRegistry::Fixture &f : BuilderRegistry::fixtures())
            QTest::addRow("%s/%s", qPrintable(builder), qPrintable(f.name)) << builder << f.name;
    }
}

void TestCommandsA::recordedEnvelopes()
{
    QFETCH(QString, builder);
    QFETCH(QString, session);
    // Only the two names are passed on: the helper builds the envelope for that session and finds
    // the recording that belongs to it.
    QVERIFY(matchesGolden(builder, session));
}

// One call a row and the exact `params` it must send.
void TestCommandsA::variants_data()
{
    QTest::addColumn<QString>("session");
    // Holds a function rather than a finished object, because the builders read the session and
    // must run only once variants() has set up the one named in the row.
    QTest::addColumn<Build>("build");
    QTest::addColumn<QByteArray>("expected");
    using D = NetProtocolDict;
    // An undefined value given to a QJsonObject leaves no member behind, unlike null or an empty
    // string. The rows use it for an argument that the caller doesn't have.
    const QJsonValue absent = QJsonValue::Undefined;

    // All seven arguments are absent and three members still go out, so these come from the
    // builder itself and not from the caller.
    QTest::newRow("register: constants whatever the arguments")
        << u"loggedOut"_s
        << Build([=] {
               return D::freeRegisterPasswordMobileProvinceIdCityIdBirthdayEmail(absent, absent, absent, absent,
                                                                                 absent, absent, absent);
           })
        << QByteArray(R"({"userType":"1","registType":"1","roleId":"7"})");
    // The mobile number is absent and its key is missing from the result; the flag is passed
    // through as the string "1".
    QTest::newRow("password reset by e-mail")
        << u"loggedOut"_s
        << Build([=] { return D::userPasswordResetMobileEmailFlag(u"u1"_s, absent, u"a@example.com"_s, u"1"_s); })
        << QByteArray(R"({"userName":"u1","email":"a@example.com","flag":"1"})");
    // The absent plate drops out, while page 3 and size 10 stay numbers. Other builders, such as
    // the fault history one below, send their paging as strings.
    QTest::newRow("user search by name: no plate")
        << u"loggedIn"_s << Build([=] { return D::userSearchLpnoPageNoPageSize(u"张"_s, absent, 3, 10); })
        << QByteArray(R"({"userName":"张","pageNo":3,"pageSize":10})");
    // A default coordinate is sent as 0.0 and 0.0 rather than left out. Gender 0, false and page 0
    // are real values too and stay, while the two absent ids disappear.
    QTest::newRow("nearby users without a position")
        << u"loggedIn"_s
        << Build([=] {
               return D::userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize(GeoCoordinate(), 0, absent,
                                                                                          absent, false, 0, 10);
           })
        << QByteArray(R"({"latitude":0.0,"longitude":0.0,"gender":0,"otherVehicle":false,"pageNo":0,"pageSize":10})");
    // Platform 4097 maps to "qq"; the content and the picture are absent and leave no keys.
    QTest::newRow("microblog: qq")
        << u"loggedIn"_s << Build([=] { return D::addPicWeiboUserIdPlatformTypeContentPic(u"U1"_s, 4097, absent, absent); })
        << QByteArray(R"({"userId":"U1","oauthType":"qq"})");
    // A platform without a mapping, here 7, keeps the "oauthType" key with an empty string, so the
    // member is present whatever the platform number in these two rows.
    QTest::newRow("microblog: other platform sends an empty oauthType")
        << u"loggedIn"_s << Build([=] { return D::addPicWeiboUserIdPlatformTypeContentPic(u"U1"_s, 7, u"x"_s, absent); })
        << QByteArray(R"({"userId":"U1","oauthType":"","content":"x"})");

    // A null vehicle must be accepted and gives empty params; the builder can't read objId without
    // checking the pointer first.
    QTest::newRow("default vehicle: none") << u"loggedIn"_s << Build([] { return D::setDefaultServiceObj(nullptr); })
                                           << QByteArray("{}");
    // The pointer is valid here but its objId was never filled in, and the outcome is the same as
    // for null: no key with an empty value.
    QTest::newRow("default vehicle: record without objId")
        << u"loggedIn"_s << Build([] { return D::setDefaultServiceObj(std::make_shared<Vehicle>()); })
        << QByteArray("{}");
    // Only the id and the numeric state remain; the three optional choices are absent and are not
    // replaced by defaults.
    QTest::newRow("public vehicle: absent choices")
        << u"loggedIn"_s
        << Build([=] {
               return D::transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType(u"V1"_s, 1, absent,
                                                                                             absent, absent);
           })
        << QByteArray(R"({"vehicleId":"V1","shareState":1})");

    // Shared by the next two rows, which differ only in the session. The builder takes no
    // arguments, so the session is the only thing that can change its result.
    const Build brands([] { return D::vehicleBrandInfoV3(); });
    // A vehicle whose authId is blank adds nothing to the params, exactly like no vehicle in the
    // next row. Both fall back to the two carrier ids.
    QTest::newRow("brands: blank vehicle authId") << u"loggedInBlankVehicle"_s << brands
                                                  << QByteArray(R"({"carrierId":"C01","carrierDeptId":"D01"})");
    QTest::newRow("brands: no current vehicle") << u"loggedInNoVehicle"_s << brands
                                                << QByteArray(R"({"carrierId":"C01","carrierDeptId":"D01"})");
    // The same rule for a builder with an argument: the brand is added to the carrier ids and the
    // blank authId is still left out.
    QTest::newRow("series of brand: blank vehicle authId")
        << u"loggedInBlankVehicle"_s << Build([] { return D::getCarType(u"B1"_s); })
        << QByteArray(R"({"brandId":"B1","carrierId":"C01","carrierDeptId":"D01"})");
    // "serviceScope" is fixed by the builder and goes out even when there is no brand to look up.
    QTest::newRow("models of a brand: absent brand") << u"loggedIn"_s
                                                      << Build([=] { return D::vehicleProductInfoV3(absent); })
                                                      << QByteArray(R"({"serviceScope":"0"})");
    // An absent section gives an empty object, so the params stay an object and don't become
    // undefined.
    QTest::newRow("sales archive: absent section") << u"loggedIn"_s
                                                   << Build([=] { return D::modSalesPropertyBySaleDict(absent); })
                                                   << QByteArray("{}");

    QTest::newRow("payment outcome absent") << u"loggedIn"_s
                                            << Build([=] { return D::appUpdateOrderPaymentByOrderIdPayment(u"O1"_s, absent); })
                                            << QByteArray(R"({"orderId":"O1"})");
    // Runs logged out and without arguments, which shows that both members are independent of the
    // session's user and of the caller.
    QTest::newRow("renewal order: appName from the app")
        << u"loggedOut"_s << Build([=] { return D::startOrderPaymentByvehicleIdPackageId(absent, absent); })
        << QByteArray(R"({"appName":"velmor","goodsAmount":"1"})");

    // An empty list is a value and is sent as [], in contrast to an absent argument, whose key
    // would vanish.
    QTest::newRow("coordinate change: none")
        << u"loggedIn"_s
        << Build([] { return D::coordinateChangeFromMapTypeToMapTypeCoordinates(u"wgs84"_s, u"baidu"_s, {}); })
        << QByteArray(R"({"fromCoordinate":"wgs84","toCoordinate":"baidu","coordinate":[]})");
    // The key for the vehicle is dropped and only the fixed "paraType" is left.
    QTest::newRow("live position: absent vehicle") << u"loggedIn"_s
                                                   << Build([=] { return D::serviceObjsRealTrack(absent); })
                                                   << QByteArray(R"({"paraType":"1"})");

    QTest::newRow("summary: fixed members") << u"loggedIn"_s
                                            << Build([=] { return D::vehicleSummaryWithMonthVehicleId(absent, absent); })
                                            << QByteArray(R"({"today":"1","verifyContract":"1"})");
    // Page "0" goes out as "0", with no shift to a first page of 1. The page size of "10" isn't an
    // argument; the builder adds it.
    QTest::newRow("fault history: page as passed")
        << u"loggedIn"_s << Build([] { return D::getFaultHisVehicleId(u"0"_s, u"V1"_s); })
        << QByteArray(R"({"pageNo":"0","onePageNum":"10","vehicleId":"V1"})");
    // With a type given, the request carries it next to paging members that the builder fills in
    // itself: page "0", ten to a page.
    QTest::newRow("expense hub with a type")
        << u"loggedIn"_s << Build([] { return D::getVehicleBusinessHisListType(u"V1"_s, u"3"_s); })
        << QByteArray(R"({"objId":"V1","type":"3","pageNo":"0","onePageNum":"10"})");
}

void TestCommandsA::variants()
{
    QFETCH(QString, session);
    QFETCH(Build, build);
    QFETCH(QByteArray, expected);
    // Runs the builder inside the named session and compares "params" alone; the rest of the
    // envelope is left to recordedEnvelopes. The expected text is parsed first, so spacing and
    // member order in the rows don't matter.
    QVERIFY(sameJson(buildIn(session, build).value(u"params"_s), parseObject(expected)));
}

VELMOR_TEST_MAIN(TestCommandsA)
#include "tst_commands_a.moc"
