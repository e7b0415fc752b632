// The demo's sandbox against the commands the app can send (every request builder's envelope, and
// the envelopes screens make themselves, found in the sources): each command either has a sample
// reply, which the sandbox answers with data and which the app's reply model maps without a
// protocol error, or is on the sandbox's list of write-only commands and answered with the plain
// success. The pictures the samples name are served.
#include "ApiAddress.h"
#include "AuxiliaryReplies.h"
#include "AppSettings.h"
#include "BuilderRegistry.h"
#include "CarMarketReplies.h"
#include "ChatWebService.h"
#include "CityReplies.h"
#include "ConditionReplies.h"
#include "CorpReplies.h"
#include "DealerContentReplies.h"
#include "DealerStaffReplies.h"
#include "HomeReplies.h"
#include "InsuranceCalculatorViewController.h"
#include "KZReplyRule.h"
#include "MerchantReplies.h"
#include "MessageReplies.h"
#include "ModelMapper.h"
#include "NaviTaskMessages.h"
#include "OrderPayViewController.h"
#include "PaymentReplies.h"
#include "PublicVehicleReplies.h"
#include "RealTrackReplies.h"
#include "SOSOrgReplies.h"
#include "SandboxCall.h"
#include "SandboxRun.h"
#include "ServiceTimeInfo.h"
#include "SessionReplies.h"
#include "SosTrackReplies.h"
#include "StatisticsReplies.h"
#include "TestMain.h"
#include "TrackReplies.h"
#include "UserSearchReplies.h"
#include "VehicleLists.h"
#include "WifiReplies.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString kData = QStringLiteral(VELMOR_SOURCE_DIR "/tools/sandbox-api/data");
const QString kFixtures = QStringLiteral(VELMOR_FIXTURES_DIR "/replies");

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The envelope of each command: the builders' (run under the signed-in session of the catalogue,
// the first builder of a command by name), then those screens make themselves with empty params.
QMap<QString, QJsonObject> buildersEnvelopes()
{
    QMap<QString, QJsonObject> byCmd;
    const BuilderRegistry &registry = BuilderRegistry::instance();
    for (const BuilderRegistry::Fixture &fixture : BuilderRegistry::fixtures()) {
        if (fixture.name != u"loggedIn"_s)
            continue;
        const ValueRequestContext context(fixture.values);
        const RequestContext::Scope scope(context);
        for (const QString &name : registry.builderNames()) {
            const QJsonObject envelope = registry.run(name);
            const QString cmd = envelope.value(u"cmd"_s).toString();
            if (!cmd.isEmpty() && !byCmd.contains(cmd))
                byCmd.insert(cmd, envelope);
        }
    }
    return byCmd;
}

// The commands of the envelopes the screens make without a builder: {"cmd": "<name>", …} and
// bareEnvelope("<name>", …) in the sources, and the names handed to a helper that puts its
// `const QString &cmd` argument into the envelope.
QSet<QString> screensOwnCommands()
{
    // u"<name>"_s or QStringLiteral("<name>")
    static const QString literal = QStringLiteral("(?:u\"(\\w+)\"_s|QStringLiteral\\(\"(\\w+)\"\\))");
    static const QString cmdKey = QStringLiteral("(?:u\"cmd\"_s|QStringLiteral\\(\"cmd\"\\))");
    static const QRegularExpression bare(u"bareEnvelope\\(\\s*"_s + literal);
    static const QRegularExpression member(cmdKey + u"\\s*,\\s*"_s + literal);
    static const QRegularExpression byArgument(cmdKey + u"\\s*,\\s*cmd\\s*\\}"_s);
    static const QRegularExpression helper(u"(\\w+)\\(const QString &cmd\\b"_s);
    const auto names = [](const QRegularExpression &re, const QString &text, QSet<QString> &into) {
        for (const QRegularExpressionMatch &m : re.globalMatch(text))
            into.insert(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    };
    QSet<QString> found;
    const QDir root(QStringLiteral(VELMOR_SOURCE_DIR));
    QDirIterator it(root.path(), {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(u"build"_s) || relative.startsWith(u"tests/"_s) || relative.startsWith(u"tools/"_s))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        names(bare, text, found);
        names(member, text, found);
        if (!byArgument.match(text).hasMatch())
            continue;
        for (const QRegularExpressionMatch &h : helper.globalMatch(text))
            names(QRegularExpression(u"\\b"_s + h.captured(1) + u"\\(\\s*"_s + literal), text, found);
    }
    return found;
}

QJsonObject writeOnlyCommands()
{
    return readObject(kData + u"/write-only.json"_s).value(u"commands"_s).toObject();
}

enum SampleKinds { DataOnly, DataAndFixtures };

// The sample files of a command in data/ (its own and those for one parameter's value) and the
// reply fixtures that answer it.
QStringList sampleFiles(const QString &cmd, SampleKinds kinds = DataAndFixtures)
{
    QStringList files;
    for (const QString &name : QDir(kData).entryList({cmd + u".json"_s, cmd + u"@*.json"_s}, QDir::Files))
        files << kData + u'/' + name;
    if (kinds == DataOnly)
        return files;
    for (const QString &name : QDir(kFixtures).entryList({u"*.json"_s}, QDir::Files)) {
        if (!name.endsWith(u".out.json"_s) && readObject(kFixtures + u'/' + name).value(u"cmd"_s).toString() == cmd)
            files << kFixtures + u'/' + name;
    }
    return files;
}

using Mapper = MapIssues (*)(const QJsonObject &);
template <class T> MapIssues issuesOf(const QJsonObject &json)
{
    T model;
    MapIssues issues;
    ModelMapper::fill(model, json, &issues);
    return issues;
}

// The reply models the app reads each command's reply into (the commands read as plain
// dictionaries have none).
const QMultiHash<QString, Mapper> &replyModels()
{
    static const QMultiHash<QString, Mapper> models{
        {u"init"_s, &issuesOf<SystemInit>},
        {u"signin"_s, &issuesOf<Signin>},
        {u"getNewMsgCount"_s, &issuesOf<GetNewMsgCount>},
        {u"availableObjList"_s, &issuesOf<AvailableObjList>},
        {u"myGrantedVehicleList"_s, &issuesOf<MyGrantedVehicleList>},
        {u"grantToMeVehicleList"_s, &issuesOf<GrantToMeVehicleList>},
        {u"addVehicle"_s, &issuesOf<AddVehicle>},
        {u"firstPageData"_s, &issuesOf<FirstPageData>},
        {u"getWeatherAndWashIndex"_s, &issuesOf<GetWeatherAndWashIndex>},
        {u"getVehicleRest"_s, &issuesOf<GetVehicleRest>},
        {u"getLastVehicleExamV1"_s, &issuesOf<GetLastVehicleExamV1>},
        {u"getLastVehiclePriceAssess"_s, &issuesOf<GetLastVehiclePriceAssess>},
        {u"marqueeInfo"_s, &issuesOf<MarqueeInfo>},
        {u"cmsCarouselFigureV1"_s, &issuesOf<CmsHomePage4zt>},
        {u"getVehServiceUrlConfig"_s, &issuesOf<GetVehServiceUrlConfig>},
        {u"msgListPage"_s, &issuesOf<MsgListPage>},
        {u"getMsgRemind"_s, &issuesOf<GetMsgRemind>},
        {u"getOrderPaymentPackageList"_s, &issuesOf<GetOrderPaymentPackageList>},
        {u"getOrderPaymentInfo"_s, &issuesOf<GetOrderPaymentInfo>},
        {u"getOrderPaymentList"_s, &issuesOf<GetOrderPaymentList>},
        {u"startOrderPayment"_s, &issuesOf<StartOrderPayment>},
        {u"getLastServicePeriod"_s, &issuesOf<ServiceTimeInfo>},
        {u"serviceObjsRealTrack"_s, &issuesOf<ServiceObjsRealTrack>},
        {u"getDrivingRecordSwitch"_s, &issuesOf<GetDrivingRecordSwitch>},
        {u"trackSegmentListWithTime"_s, &issuesOf<TrackSegmentListWithTime>},
        {u"segTrackPressData"_s, &issuesOf<SegTrackPressData>},
        {u"shareTrack"_s, &issuesOf<ShareTrack>},
        {u"vehicleBehaviorDetail"_s, &issuesOf<VehicleBehaviorData>},
        {u"coordinateChange"_s, &issuesOf<CoordinateChange>},
        {u"coordinateChangeEnhance"_s, &issuesOf<CoordinateChange>},
        {u"vehicleDynamicInfo"_s, &issuesOf<VehicleDynamicInfo>},
        {u"getVehicleExamEvent"_s, &issuesOf<CurrentVehicleTrouble>},
        {u"vehicleTroubleCodeHis"_s, &issuesOf<FaultListHis>},
        {u"indVecMStatusList"_s, &issuesOf<VecMStatusInfo>},
        {u"vehicleSummary"_s, &issuesOf<VehicleSummary>},
        {u"vehicleFourEmerSummary"_s, &issuesOf<FourEmergencySummary>},
        {u"vehicleFuelAna"_s, &issuesOf<VehicleFuelAna>},
        {u"vehicleFuelAna4day"_s, &issuesOf<vehicleFuelAna4day>},
        {u"vehicleBusinessHisList"_s, &issuesOf<VehicleHistoryInfo>},
        {u"searchVehicle4trevlin4personal"_s, &issuesOf<SearchVehicleInfo>},
        {u"findVehicleList"_s, &issuesOf<FindVehicleList>},
        {u"findVehicleListByPoint"_s, &issuesOf<FindVehicleList>},
        {u"pickMeUpDetail"_s, &issuesOf<PickMeUpDetail>},
        {u"pickMeUpList"_s, &issuesOf<PickMeUpList>},
        {u"searchUserOrVeh"_s, &issuesOf<PickMeUpList>},
        {u"resuceOrgList"_s, &issuesOf<SOSOrgList>},
        {u"sosDeptList"_s, &issuesOf<HelpDriverList>},
        {u"resuceDynamicInfo"_s, &issuesOf<VehiclePosition>},
        {u"segTrackData"_s, &issuesOf<SOSSegTrackPath>},
        {u"findBusinessList"_s, &issuesOf<FindBusinessList>},
        {u"POISearchDistance"_s, &issuesOf<POISearchDistance>},
        {u"bskPoiSearchDistance"_s, &issuesOf<POISearchDistance>},
        {u"serviceDeptDetail"_s, &issuesOf<DeptDetail>},
        {u"cmsDeptScope"_s, &issuesOf<CmsDeptScope>},
        {u"cmsInfoListV1"_s, &issuesOf<VehicleInfoList>},
        {u"cmsInfoListV1"_s, &issuesOf<MaketActivityList>},
        {u"cmsInfoDetail"_s, &issuesOf<VehicleInfoDetail>},
        {u"cmsInfoDetail"_s, &issuesOf<MarketActivityDetail>},
        {u"departmentDetail"_s, &issuesOf<DepartmentDetail>},
        {u"queryStaffList"_s, &issuesOf<QueryStaffList>},
        {u"onlineBookingHis"_s, &issuesOf<OrderHistory>},
        {u"queryPeccOperRecord"_s, &issuesOf<QueryPeccOperRecord>},
        {u"cmsGetBrandInfo"_s, &issuesOf<VehicleBrandInfo>},
        {u"vehicleBrandInfo"_s, &issuesOf<VehicleBrandInfo>},
        {u"vehicleProductInfo"_s, &issuesOf<VehicleProductInfo>},
        {u"vehicleProductInfoV3"_s, &issuesOf<VehicleSeriesInfo>},
        {u"cmsGetStyleOfSeries"_s, &issuesOf<VehicleTypeInfo>},
        {u"getSecondhandVehicleList"_s, &issuesOf<UsedVehicleInfo>},
        {u"getSecondhandVehicleInfo"_s, &issuesOf<UsedVehicleDetailInfo>},
        {u"vehicleRentList"_s, &issuesOf<LeaseVehicleInfo>},
        {u"vehicleRentDetail"_s, &issuesOf<LeaseVehicleDetailInfo>},
        {u"insureCorpList"_s, &issuesOf<InsureCorpList>},
        {u"accessoryCorpList"_s, &issuesOf<AccessoryCorpList>},
        {u"appInsuranceCompanyList"_s, &issuesOf<appInsuranceCompanyList>},
        {u"cityTreeByCurrentCity"_s, &issuesOf<CityTreeByCurrentCity>},
        {u"cityTree"_s, &issuesOf<CityTree>},
        {u"cityTreeByHotPoint"_s, &issuesOf<CityTreeByHotPoint>},
        {u"provinceList"_s, &issuesOf<ProvinceList>},
        {u"cityList"_s, &issuesOf<CityList>},
        {u"getWifiInfo"_s, &issuesOf<GetWifiInfo>},
        {u"userNearby"_s, &issuesOf<UserNearby>},
        {u"userSearch"_s, &issuesOf<UserSearch>},
        {u"startVehicleNavigateTask"_s, &issuesOf<StartVehicleNavigateTask>},
        {u"navigateTaskPosition"_s, &issuesOf<NavigateTaskPosition>},
    };
    return models;
}

// The chat web service answers the car-friend commands; the API all others.
const QStringList kChatWebServiceCommands{u"userNearby"_s, u"userSearch"_s};

QString addressOf(const QString &cmd)
{
    return kChatWebServiceCommands.contains(cmd) ? ChatWebService::webServiceUrl() : ApiAddress::urlString();
}

bool isPlainSuccess(const QJsonObject &reply)
{
    QStringList keys = reply.keys();
    keys.removeAll(u"cmd"_s);
    keys.removeAll(u"resultNote"_s);
    return keys == QStringList{u"result"_s} && reply.value(u"result"_s).toInt(-1) == 0;
}

QString issuesText(const MapIssues &issues)
{
    QStringList lines;
    for (const MapIssue &issue : issues)
        lines << issue.path + u": "_s + issue.problem;
    return lines.join(u"; "_s);
}

} // namespace

class TestDemoSamples : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCommandHasASampleOrWritesOnly();
    void samplesMapToTheirReplyModels();
    void samplesFollowTheAskedValue();
    void picturesAreServed();

private:
    QString sandbox() const { return ApiAddress::webBase().adjusted(QUrl::RemovePath).toString(); }

    SandboxRun m_sandbox;
    QMap<QString, QJsonObject> m_envelopes; // every command the app can send
};

void TestDemoSamples::initTestCase()
{
    QString why;
    QVERIFY2(m_sandbox.start(&why), qPrintable(why));
    AppSettings::instance().configure(m_sandbox.configFile(), AppSettings::instance().dataRoot());
    QVERIFY2(AppSettings::instance().configurationProblem().isEmpty(), qPrintable(AppSettings::instance().configurationProblem()));
    m_envelopes = buildersEnvelopes();
    QVERIFY(m_envelopes.size() > 100);
    const QSet<QString> own = screensOwnCommands();
    // The scan finds the envelopes the screens make each way: a literal member, bareEnvelope, and
    // a name handed to a helper.
    for (const QString &cmd : {u"searchVehicle"_s, u"getHotBrandInfo"_s, u"paidInLoan"_s, u"navigateTaskPosition"_s})
        QVERIFY2(own.contains(cmd), qPrintable(cmd));
    for (const QString &cmd : own) {
        if (!m_envelopes.contains(cmd))
            m_envelopes.insert(cmd, QJsonObject{{u"cmd"_s, cmd}, {u"params"_s, QJsonObject()}});
    }
    // The login with the demo account (the catalogue's session has a made-up password).
    QJsonObject signin = m_envelopes.value(u"signin"_s);
    QVERIFY(!signin.isEmpty());
    signin.insert(u"params"_s, QJsonObject{{u"userName"_s, m_sandbox.setting(u"demo/userName"_s)},
                                          {u"password"_s, m_sandbox.setting(u"demo/password"_s)}});
    m_envelopes.insert(u"signin"_s, signin);
}

// Posted as the app posts it, a read answers with its data; a write with the plain success. The
// write-only list names only commands the app sends, none of which has a sample.
void TestDemoSamples::everyCommandHasASampleOrWritesOnly()
{
    const QJsonObject writeOnly = writeOnlyCommands();
    QVERIFY(writeOnly.size() > 20);
    QStringList unknown;
    for (auto it = writeOnly.begin(); it != writeOnly.end(); ++it) {
        if (!m_envelopes.contains(it.key()))
            unknown << it.key();
        if (!sampleFiles(it.key()).isEmpty())
            unknown << it.key() + u" (has a sample)"_s;
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(u"write-only list: "_s + unknown.join(u", "_s)));

    QStringList bare;
    QStringList wrong;
    for (auto it = m_envelopes.cbegin(); it != m_envelopes.cend(); ++it) {
        SandboxCall call;
        const QJsonObject reply = call.run(it.value(), addressOf(it.key()));
        if (writeOnly.contains(it.key())) {
            if (!isPlainSuccess(reply))
                wrong << it.key();
        } else if (reply.isEmpty() || isPlainSuccess(reply)) {
            bare << it.key();
        }
    }
    QVERIFY2(bare.isEmpty(), qPrintable(u"neither a sample nor write-only: "_s + bare.join(u", "_s)));
    QVERIFY2(wrong.isEmpty(), qPrintable(u"write-only but answered with data: "_s + wrong.join(u", "_s)));
}

// Every sample of a command (the sandbox's answer to the app's envelope, the fixture it falls back
// on included, and its samples for asked values) is a success with a detail that the command's
// reply models map without an issue: no member of the wrong type, none the model does not know.
void TestDemoSamples::samplesMapToTheirReplyModels()
{
    const QMultiHash<QString, Mapper> &models = replyModels();
    QStringList failures;
    int mapped = 0;
    for (const QString &cmd : models.uniqueKeys()) {
        QVERIFY2(m_envelopes.contains(cmd), qPrintable(cmd + u" is not a command the app sends"_s));
        SandboxCall call;
        QList<QPair<QString, QJsonObject>> samples{{u"answer"_s, call.run(m_envelopes.value(cmd), addressOf(cmd))}};
        // The chat web service's samples are what its search filters, not its answers.
        for (const QString &file : kChatWebServiceCommands.contains(cmd) ? QStringList() : sampleFiles(cmd, DataOnly))
            samples.append({QFileInfo(file).fileName(), readObject(file)});
        for (const auto &[name, sample] : samples) {
            if (!KZReplyRule::isSuccess(sample) || !sample.contains(u"detail"_s)) {
                failures << u"%1 %2: no success with a detail"_s.arg(cmd, name);
                continue;
            }
            for (Mapper map : models.values(cmd)) {
                const MapIssues issues = map(sample);
                ++mapped;
                if (!issues.isEmpty())
                    failures << u"%1 %2: %3"_s.arg(cmd, name, issuesText(issues));
            }
        }
    }
    for (const QString &failure : std::as_const(failures))
        qWarning("%s", qPrintable(failure));
    QVERIFY2(failures.isEmpty(), "samples the reply models do not map (above)");
    QVERIFY(mapped > models.size());
}

// A sample for an asked value answers that value; any other value gets the command's own sample.
void TestDemoSamples::samplesFollowTheAskedValue()
{
    const auto post = [](const QString &cmd, const QJsonObject &params) {
        SandboxCall call;
        return call.run(QJsonObject{{u"cmd"_s, cmd}, {u"params"_s, params}}, ApiAddress::urlString());
    };
    const auto plate = [](const QJsonObject &reply) {
        return reply.value(u"detail"_s).toObject().value(u"basicProperty"_s).toObject().value(u"licensePlateNo"_s).toString();
    };
    QCOMPARE(plate(post(u"vehicleProperty"_s, {{u"objId"_s, u"880013"_s}})), u"沪A12345"_s);
    QCOMPARE(plate(post(u"vehicleProperty"_s, {{u"objId"_s, u"880015"_s}})), u"沪B66 88"_s);
    QCOMPARE(plate(post(u"vehicleProperty"_s, {{u"objId"_s, u"999"_s}})), u"沪A12345"_s);
    // A number selects as its text does; a value that is no plain name selects nothing.
    const auto firstModel = [](const QJsonObject &reply) {
        return reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray().first().toObject().value(u"name"_s).toString();
    };
    QCOMPARE(firstModel(post(u"vehicleProductInfoV3"_s, {{u"brandId"_s, 8}})), u"宝马3系"_s);
    QCOMPARE(firstModel(post(u"vehicleProductInfoV3"_s, {{u"brandId"_s, u"31"_s}})), u"速腾"_s);
    QCOMPARE(firstModel(post(u"vehicleProductInfoV3"_s, {{u"brandId"_s, u"../31"_s}})),
             firstModel(readObject(sampleFiles(u"vehicleProductInfoV3"_s).constLast())));
}

// Every picture a sample names on the sandbox (an address, or a name under the vehicle-icon path)
// is served as a picture.
void TestDemoSamples::picturesAreServed()
{
    static const QRegularExpression address(u"\"((?:\\{\\{sandbox\\}\\}|http://127\\.0\\.0\\.1:19080)/[^\"]+\\.(?:png|jpe?g))\""_s);
    static const QRegularExpression name(u"\"([A-Za-z0-9_-]+\\.(?:png|jpe?g))\""_s);
    QStringList files;
    for (const QString &file : QDir(kData).entryList({u"*.json"_s}, QDir::Files))
        files << kData + u'/' + file;
    for (const QString &file : QDir(kFixtures).entryList({u"*.json"_s}, QDir::Files))
        if (!file.endsWith(u".out.json"_s))
            files << kFixtures + u'/' + file;
    QSet<QString> pictures;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : address.globalMatch(text))
            pictures.insert(QUrl(m.captured(1).replace(u"{{sandbox}}"_s, u"http://127.0.0.1:19080"_s)).path());
        for (const QRegularExpressionMatch &m : name.globalMatch(text))
            pictures.insert(u"/img/"_s + m.captured(1));
    }
    QVERIFY(pictures.size() > 30);
    QStringList missing;
    for (const QString &path : std::as_const(pictures)) {
        const Fetched picture = get(QUrl(sandbox() + path));
        if (picture.status != 200 || !picture.contentType.startsWith("image/") || QImage::fromData(picture.body).isNull())
            missing << u"%1 (%2)"_s.arg(path).arg(picture.status);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
}

VELMOR_TEST_MAIN(TestDemoSamples)
#include "tst_demo_samples.moc"
