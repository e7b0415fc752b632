#include "DealerContentReplies.h"
#include "MerchantReplies.h"
#include "ModelRegistry.h"
#include "PublicVehicleReplies.h"
#include "TestMain.h"

#include <QFile>
#include <QJsonDocument>

namespace {

QJsonObject readJsonFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject())
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
    return doc.object();
}

QString replyFixture(const QString &name)
{
    return QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name;
}

template <class T> T fixtureModel(const QString &className)
{
    QString error;
    const QJsonObject json = readJsonFile(replyFixture(className + QStringLiteral(".json")), &error);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    return ModelMapper::fromJson<T>(json);
}

// Every model class of the public vehicle, merchant, dealer, car market and city replies.
const QStringList kModelClasses = {
    // public vehicles, pick-me-up, rescue organisations
    "SearchVehicleInfo", "SearchVehicleInfoDetail", "SearchVehicleItem", "FindVehicleList",
    "PublicVehicleDetail", "PublicVehicle", "PickMeUpDetail", "PickMeUpDetailDetail",
    "GetSOSDeptList", "SOSListDetail", "SOSDetail",
    // merchants, businesses, points of interest
    "SpecialServiceInfo", "FindBusinessList", "FindBusinessDetailList", "FindBusinessDetail",
    "POISearchDistance", "POIList", "POIDetail",
    // dealer content, stores, reservations
    "CmsDeptScope", "CmsDeptScopeDetail", "VehicleInfoList", "VehicleInfoListDetail", "News1",
    "MaketActivityList", "MarketActivityListDetial", "MarketActivity", "VehicleInfoDetail",
    "infoDetail", "InfoContent", "MarketActivityDetail", "activityDetail", "content",
    "DepartmentDetail", "DepartmentDetailDetail", "OrderHistory", "OrderHistoryDetail", "Record",
    "Car4sStore",
};

// The replies with a fixture and its expected write-back.
const QStringList kReplyClasses = {
    "SearchVehicleInfo", "FindVehicleList", "PickMeUpDetail", "GetSOSDeptList",
    "SpecialServiceInfo", "FindBusinessList", "POISearchDistance",
    "CmsDeptScope", "VehicleInfoList", "MaketActivityList", "VehicleInfoDetail",
    "MarketActivityDetail", "DepartmentDetail", "OrderHistory", "Car4sStore",
};

} // namespace

class TestCatalogueModels : public QObject
{
    Q_OBJECT
private slots:
    void everyClassRegistered()
    {
        QStringList missing;
        for (const QString &name : kModelClasses) {
            if (!ModelRegistry::instance().contains(name))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    // Each fixture mapped with its class and written back equals its golden file.
    void replyFixtures_data()
    {
        QTest::addColumn<QString>("className");
        for (const QString &name : kReplyClasses)
            QTest::newRow(qPrintable(name)) << name;
    }
    void replyFixtures()
    {
        QFETCH(QString, className);
        QString error;
        const QJsonObject reply = readJsonFile(replyFixture(className + ".json"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonObject expected = readJsonFile(replyFixture(className + ".out.json"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        MapIssues issues;
        bool known = false;
        const QJsonObject written = ModelRegistry::instance().map(className, reply, &issues, &known);
        QVERIFY(known);
        QStringList problems;
        for (const MapIssue &issue : issues)
            problems << issue.path + ": " + issue.problem;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        if (written != expected) {
            qWarning().noquote() << QJsonDocument(written).toJson();
            QFAIL("written-back model differs from the golden file");
        }
    }

    void searchItemBecomesPublicVehicle()
    {
        const auto reply = fixtureModel<SearchVehicleInfo>("SearchVehicleInfo");
        QCOMPARE(reply.detail.objList.size(), 2);

        const PublicVehicle first = reply.detail.objList.at(0).publicVehicle();
        QCOMPARE(first.vehicleId, "100238");
        QCOMPARE(first.licensePlateNo, "京N8A261");
        QCOMPARE(first.mobilePhone, "13811220034");
        QCOMPARE(first.logoPath, "vw_lavida.png");
        QCOMPARE(first.serviceType, "3");
        QCOMPARE(first.idName, "小白");
        QCOMPARE(first.userId, "52031");
        QCOMPARE(first.userName, "zhangwei88");
        QCOMPARE(first.longitude, "116.397128");
        QCOMPARE(first.latitude, "39.916527");
        QCOMPARE(first.direction, "135");
        QCOMPARE(first.onlineStatus, "1");

        const PublicVehicle second = reply.detail.objList.at(1).publicVehicle();
        QCOMPARE(second.direction, "270.5");
        QCOMPARE(second.onlineStatus, "0");
        QCOMPARE(second.serviceType, "0");

        // A number that never arrived stays absent rather than turning into "0".
        const PublicVehicle bare = SearchVehicleItem().publicVehicle();
        QVERIFY(bare.longitude.isNull());
        QVERIFY(bare.direction.isNull());
        QVERIFY(!ModelMapper::toJson(bare).contains("longitude"));
    }

    void businessDistanceText_data()
    {
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("expected");
        QTest::newRow("metres") << "2350" << "距您2.35公里";
        QTest::newRow("rounded") << "3126" << "距您3.13公里";
        QTest::newRow("fraction") << "875.5" << "距您0.88公里";
        QTest::newRow("none") << QString() << "距您0.00公里";
    }
    void businessDistanceText()
    {
        QFETCH(QString, distance);
        QFETCH(QString, expected);
        FindBusinessDetail business;
        business.distance = distance;
        QCOMPARE(business.distanceText(), expected);
    }

    void businessDistanceFromReply()
    {
        const auto reply = fixtureModel<FindBusinessList>("FindBusinessList");
        QCOMPARE(reply.detail.dataList.size(), 2);
        QCOMPARE(reply.detail.dataList.at(0).distanceText(), "距您2.35公里");
        QCOMPARE(reply.detail.dataList.at(0).s_photo_url, "http://127.0.0.1:19080/photo/6071235_s.jpg");
    }

    void deptScopeSelectors()
    {
        const auto reply = fixtureModel<CmsDeptScope>("CmsDeptScope");
        QVERIFY(!reply.detail.showsActivityScope()); // "2" hides it (sent as the number 2)
        QVERIFY(reply.detail.showsCarsOnsaleScope()); // "1" keeps it
        QVERIFY(CmsDeptScopeDetail().showsActivityScope());
    }

    void reservationTexts_data()
    {
        QTest::addColumn<QString>("bookType");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("repair, booked") << "1" << "1" << "预约类型: 维修预约" << "预约状态: 成功预约";
        QTest::newRow("maintenance, given up") << "2" << "2" << "预约类型: 保养预约" << "预约状态: 放弃预约";
        QTest::newRow("insurance, pending") << "3" << "0" << "预约类型: 保险预约" << "预约状态: 预约中";
        QTest::newRow("inspection, no status") << "4" << QString() << "预约类型: 年审预约" << "预约状态: 预约中";
        QTest::newRow("unknown type") << "9" << "3" << "" << "预约状态: 预约中";
    }
    void reservationTexts()
    {
        QFETCH(QString, bookType);
        QFETCH(QString, status);
        Record record;
        record.bookType = bookType;
        record.status = status;
        QTEST(record.bookTypeText(), "typeText");
        QTEST(record.statusText(), "statusText");
    }

    void reservationsFromReply()
    {
        const auto reply = fixtureModel<OrderHistory>("OrderHistory");
        QCOMPARE(reply.detail.list.size(), 3);
        QCOMPARE(reply.detail.list.at(0).bookTypeText(), "预约类型: 保养预约"); // bookType sent as a number
        QCOMPARE(reply.detail.list.at(1).statusText(), "预约状态: 预约中");
        QVERIFY(reply.detail.list.at(1).hiddenIcon);
    }

    void publishTimeText()
    {
        const auto news = fixtureModel<VehicleInfoDetail>("VehicleInfoDetail");
        QCOMPARE(news.detail.publishTimeText(), "7/28  09:30");
        const auto activity = fixtureModel<MarketActivityDetail>("MarketActivityDetail");
        QCOMPARE(activity.detail.publishTimeText(), "8/1  10:00");
        QCOMPARE(cmsPublishTimeText("2015-07-28"), "");
        QCOMPARE(cmsPublishTimeText(QString()), "");
    }
};

VELMOR_TEST_MAIN(TestCatalogueModels)
#include "tst_catalogue_models.moc"
