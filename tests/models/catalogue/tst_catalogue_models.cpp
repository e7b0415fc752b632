/*
 * Checks the catalogue models, meaning vehicles, merchants, dealer content, the car market and
 * cities, against stored replies. Fixtures are mapped by class name through ModelRegistry and
 * compared with golden files, or mapped to a known type through ModelMapper to check single values
 * and the display texts made from them. The city dictionary is also read from the bundle and from
 * a stored copy, and the two sources are compared as models. The city storage tests work on real
 * files, so they remove leftovers before they start.
 */
#include "CarMarketReplies.h"
#include "CityDict.h"
#include "DealerContentReplies.h"
#include "KZPath.h"
#include "MerchantReplies.h"
#include "ModelRegistry.h"
#include "PublicVehicleReplies.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

// Reports failure through `error` and returns an empty object. On success the string is left
// untouched, so callers must pass one that is still empty and test it afterwards.
QJsonObject readJsonFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Covers both text that does not parse and valid JSON whose root is an array.
    if (!doc.isObject())
        *error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
    return doc.object();
}

// The directory macro must expand to a string literal, because it is joined with "/replies/" at
// compile time.
QString replyFixture(const QString &name)
{
    return QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name;
}

// Nothing ties className to T, so the caller has to name the file that belongs to the type.
// Failure ends the run with qFatal(): the QVERIFY macros return without a value and cannot be used
// in a function that returns a model.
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
    "PickMeUpList", "PickMeUpListDetail", "Item",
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
    // car market
    "VehicleBrandInfo", "VehicleBrandInfoDetail", "Brand", "VehicleProductInfo",
    "VehicleProductInfoDetail", "ProductInfo", "VehicleSeriesInfo", "VehicleSeriesInfoDetail",
    "Series", "VehicleTypeInfo", "VehicleTypeInfoDetail", "Car", "UsedVehicleInfo",
    "UsedVehicleDetail", "UsedCar", "UsedVehicleDetailInfo", "UsedCarDetail", "PicUrlArray",
    "LeaseVehicleInfo", "LeaseVehicleDetail", "LeaseCar", "LeaseVehicleDetailInfo", "LeaseCarDetail",
    // cities and provinces
    "CityTreeByCurrentCity", "CityTreeByCurrentCityDetail", "CityTreeByCurrentCityData",
    "CityTreeByCurrentCityItemDetail", "CityTree", "CityTreeDetail", "CityTreeData", "CityListData",
    "ProvinceList", "ProvinceListDetail", "Province", "CityList", "CityListDetail", "City",
    "CityTreeByHotPoint", "CityTreeByHotPointDetail", "CityTreeByHotPointData", "CityTreeByHotPointList",
};

// The replies with a fixture and its expected write-back.
const QStringList kReplyClasses = {
    "SearchVehicleInfo", "FindVehicleList", "PickMeUpDetail", "PickMeUpList", "GetSOSDeptList",
    "SpecialServiceInfo", "FindBusinessList", "POISearchDistance",
    "CmsDeptScope", "VehicleInfoList", "MaketActivityList", "VehicleInfoDetail",
    "MarketActivityDetail", "DepartmentDetail", "OrderHistory", "Car4sStore",
    "VehicleBrandInfo", "VehicleProductInfo", "VehicleSeriesInfo", "VehicleTypeInfo",
    "UsedVehicleInfo", "UsedVehicleDetailInfo", "LeaseVehicleInfo", "LeaseVehicleDetailInfo",
    "CityTreeByCurrentCity", "CityTree", "ProvinceList", "CityList", "CityTreeByHotPoint",
};

// Keeps the order of the sections, so comparing two results checks their sequence as well as their
// letters.
QStringList letters(const CityTreeByCurrentCity &list)
{
    QStringList result;
    for (const CityTreeByCurrentCityData &group : list.detail.letterList)
        result << group.letter;
    return result;
}

// A failed check returns from this helper only; the test is marked as failed, but its caller runs
// on. The file is closed when the function ends, so the bytes are on disk before the caller reads
// the path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestCatalogueModels : public QObject
{
    Q_OBJECT
private slots:
    // Ties the list of names to the registry, which replyFixtures() relies on to find a class by
    // its name.
    void everyClassRegistered()
    {
        // The number is a guard against entries lost from the list, so adding a class means
        // changing it in both checks. The set in the second check drops duplicates, which reveals
        // a name listed twice.
        QCOMPARE(kModelClasses.size(), 82);
        QCOMPARE(QSet<QString>(kModelClasses.begin(), kModelClasses.end()).size(), 82);
        QStringList missing;
        // Collects all absent names first, so one run shows every class still to be registered.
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
    // Requires three things of a fixture: its class is registered, mapping it raises no issue at
    // all, and the written-back model equals the golden file. A new member in a fixture therefore
    // needs an entry in the model's field table.
    void replyFixtures()
    {
        QFETCH(QString, className);
        QString error;
        const QJsonObject reply = readJsonFile(replyFixture(className + ".json"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // `error` is reused; that works because the check above has just shown it to be empty.
        const QJsonObject expected = readJsonFile(replyFixture(className + ".out.json"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        MapIssues issues;
        bool known = false;
        const QJsonObject written = ModelRegistry::instance().map(className, reply, &issues, &known);
        // Checked before the comparison, so an unregistered class is named as the cause instead of
        // showing up as a difference.
        QVERIFY(known);
        QStringList problems;
        for (const MapIssue &issue : issues)
            problems << issue.path + ": " + issue.problem;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The written model is printed in full before failing, so it can be compared with the
        // golden file.
        if (written != expected) {
            qWarning().noquote() << QJsonDocument(written).toJson();
            QFAIL("written-back model differs from the golden file");
        }
    }

    // Converts search results into the PublicVehicle model, whose members checked here are all
    // texts, including coordinates, direction and status.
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
        // A fraction has to survive the conversion to text, and the zeros below must appear as
        // "0", because only a number that did not arrive is left null.
        QCOMPARE(second.direction, "270.5");
        QCOMPARE(second.onlineStatus, "0");
        QCOMPARE(second.serviceType, "0");

        // A number that never arrived stays absent rather than turning into "0".
        const PublicVehicle bare = SearchVehicleItem().publicVehicle();
        // Null and not just empty: the mapper leaves null text out when writing, which the last
        // check confirms.
        QVERIFY(bare.longitude.isNull());
        QVERIFY(bare.direction.isNull());
        QVERIFY(!ModelMapper::toJson(bare).contains("longitude"));
    }

    // Metres are shown as kilometres with two decimals: 3126 is 3.126 and becomes 3.13, and 875.5
    // is 0.8755 and becomes 0.88. A missing distance still gives a text, with 0.00.
    void businessDistanceText_data()
    {
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("expected");
        QTest::newRow("metres") << "2350" << "距您2.35公里";
        QTest::newRow("rounded") << "3126" << "距您3.13公里";
        QTest::newRow("fraction") << "875.5" << "距您0.88公里";
        QTest::newRow("none") << QString() << "距您0.00公里";
        // Only the leading number counts; the unit behind it must not turn the distance into zero.
        QTest::newRow("with a unit") << "2350米" << "距您2.35公里";
    }
    void businessDistanceText()
    {
        QFETCH(QString, distance);
        QFETCH(QString, expected);
        FindBusinessDetail business;
        business.distance = distance;
        QCOMPARE(business.distanceText(), expected);
    }

    // Checks the same text on a mapped reply, so the distance must arrive in a form that
    // distanceText() can read.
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
        // A scope that was not filled from a reply shows the activities: only an explicit "2"
        // hides them.
        QVERIFY(CmsDeptScopeDetail().showsActivityScope());
    }

    // Types 1 to 4 have a text of their own and an unknown type gives an empty one. For the status
    // there is a fallback instead: a missing value, "0" and the unknown "3" all read as pending.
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
        // QTEST compares with the column of that name in the current row, so the expected texts
        // need no QFETCH.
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

    // Month and day lose their leading zeros but the hour keeps its own, with two spaces between
    // them. Without a time of day, or without any text, the result is empty.
    void publishTimeText()
    {
        const auto news = fixtureModel<VehicleInfoDetail>("VehicleInfoDetail");
        QCOMPARE(news.detail.publishTimeText(), "7/28  09:30");
        const auto activity = fixtureModel<MarketActivityDetail>("MarketActivityDetail");
        QCOMPARE(activity.detail.publishTimeText(), "8/1  10:00");
        QCOMPARE(cmsPublishTimeText("2015-07-28"), "");
        QCOMPARE(cmsPublishTimeText(QString()), "");
    }

    void brandIdFillsBoth()
    {
        const auto reply = fixtureModel<VehicleBrandInfo>("VehicleBrandInfo");
        QCOMPARE(reply.detail.dataList.size(), 3);
        QCOMPARE(reply.detail.brandList.size(), 1);
        // A reference into `reply`, which must therefore outlive it.
        const Brand &audi = reply.detail.dataList.at(0);
        QCOMPARE(audi.id, "1");
        QCOMPARE(audi.objectId, "1");
        // Written back once, under its own key.
        QCOMPARE(ModelMapper::toJson(audi).value("id"), QJsonValue("1"));
    }

    // A missing price and an empty one give the same placeholder text, and so does a series
    // without a price range.
    void carPrices()
    {
        const auto reply = fixtureModel<VehicleTypeInfo>("VehicleTypeInfo");
        const Car &priced = reply.detail.dataList.at(0);
        QCOMPARE(priced.recommondPriceText(), "12.39万");
        QCOMPARE(priced.merchantPriceText(), "11.2万"); // sent as a number
        // detailDict keeps the reply's object as it is, so its entries are looked up by the key
        // the server sent.
        QCOMPARE(priced.detailDict.value("座位数").toInt(), 5);
        const Car &unpriced = reply.detail.dataList.at(1);
        QCOMPARE(unpriced.merchantPriceText(), "暂无报价"); // missing
        QCOMPARE(unpriced.recommondPriceText(), "暂无报价"); // empty

        const auto series = fixtureModel<VehicleSeriesInfo>("VehicleSeriesInfo");
        QCOMPARE(series.detail.dataList.at(0).objectId, "3301");
        QCOMPARE(series.detail.dataList.at(0).priceRangeText(), "10.09-14.89万");
        QCOMPARE(series.detail.dataList.at(1).priceRangeText(), "暂无报价");
    }

    // Kilometres are divided by 10000 and shown without needless zeros: 125000 gives 12.5, 30000
    // gives 3 and 800 gives 0.08.
    void usedCarMileage_data()
    {
        QTest::addColumn<int>("km");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fraction") << 125000 << "12.5 万公里";
        QTest::newRow("whole") << 30000 << "3 万公里";
        QTest::newRow("small") << 800 << "0.08 万公里";
        QTest::newRow("none") << 0 << "0 万公里";
    }
    void usedCarMileage()
    {
        QFETCH(int, km);
        UsedCar car;
        car.distanceRun = km;
        QTEST(car.distanceRunText(), "expected");
    }

    // One of the four picture elements is an object where a text belongs. picUrls() leaves it out
    // and returns three addresses, while the list itself keeps its position, so indexes still
    // match the reply.
    void usedCarPictures()
    {
        const auto reply = fixtureModel<UsedVehicleDetailInfo>("UsedVehicleDetailInfo");
        const QStringList expected{"http://127.0.0.1:19080/used/7781_1.jpg", "http://127.0.0.1:19080/used/7781_2.jpg",
                                   "http://127.0.0.1:19080/used/7781_4.jpg"};
        QCOMPARE(reply.detail.picUrls(), expected);
        QCOMPARE(reply.detail.picUrl.size(), 4); // the object element stays, as an empty element model
        QCOMPARE(reply.detail.picUrl.at(2), QJsonValue(QJsonObject()));
    }

    // The unit L is added to a bare number only: "1.8T" already ends in a letter and stays as it
    // is. Missing and empty values share one placeholder.
    void rentalDisplacement_data()
    {
        QTest::addColumn<QString>("displacement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("litres") << "1.6" << "1.6L";
        QTest::newRow("turbo") << "1.8T" << "1.8T";
        QTest::newRow("empty") << "" << "--";
        QTest::newRow("missing") << QString() << "--";
    }
    void rentalDisplacement()
    {
        QFETCH(QString, displacement);
        LeaseCar car;
        car.engineDisplacement = displacement;
        QTEST(car.engineDisplacementText(), "expected");
    }

    // The bundled city dictionary and the same list as the server sends it (identifiers as
    // numbers, orders as text) are the same model with the same letter sections.
    void cityDictPlistEqualsJson()
    {
        QString error;
        // The result tests false on failure, with the reason in `error`, and is dereferenced only
        // after that check.
        const auto fromPlist = CityDict::readBundle(&error);
        QVERIFY2(fromPlist, qPrintable(error));
        const QJsonObject json = readJsonFile(QStringLiteral(VELMOR_FIXTURES_DIR "/cityDict.json"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const auto fromJson = ModelMapper::fromJson<CityTreeByCurrentCity>(json);

        // Compares the complete models, so the kinds in which the two files store identifiers and
        // orders must not matter after mapping. The checks below then pin a few values, since two
        // equally empty models would pass this one.
        QVERIFY(ModelMapper::isEqual(*fromPlist, fromJson));
        QCOMPARE(letters(*fromPlist), letters(fromJson));
        QCOMPARE(fromPlist->detail.letterList.size(), 18);
        QCOMPARE(fromPlist->detail.allCities().size(), fromJson.detail.allCities().size());
        const auto beijing = fromPlist->detail.letterList.at(1).cityList.at(0);
        QCOMPARE(beijing.cityName, "北京市");
        QCOMPARE(beijing.cityId, "110100");
        QCOMPARE(beijing.displayOrder, "1");
        // The bundled list names no current city, so the optional must stay empty;
        // cityReplyCurrentCity() covers a reply that has one.
        QVERIFY(!fromPlist->detail.currentCity);
        QCOMPARE(fromPlist->result, 0);
    }

    void cityMatchingLocatedName_data()
    {
        QTest::addColumn<QString>("located");
        QTest::addColumn<QString>("provinceId"); // null: no match
        QTest::newRow("full name") << "重庆市" << "500000";
        QTest::newRow("long name, first three") << "乌鲁木齐市" << "650000";
        QTest::newRow("four characters") << "哈尔滨市" << "230000";
        // Shorter than three characters, the name has to match as a whole, so 北京 does not find
        // 北京市. Longer names are matched by their first three characters.
        QTest::newRow("two characters compared whole") << "北京" << QString();
        QTest::newRow("unknown city") << "拉萨市" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void cityMatchingLocatedName()
    {
        QFETCH(QString, located);
        QFETCH(QString, provinceId);
        const auto list = CityDict::readBundle();
        QVERIFY(list);
        const auto city = list->detail.cityMatchingLocatedName(located);
        // A null provinceId in the row stands for no match, so the two must agree before the
        // province is compared.
        QCOMPARE(city.has_value(), !provinceId.isNull());
        if (city)
            QCOMPARE(city->provinceId, provinceId);
    }

    void cityReplyCurrentCity()
    {
        const auto reply = fixtureModel<CityTreeByCurrentCity>("CityTreeByCurrentCity");
        QVERIFY(reply.detail.currentCity);
        QCOMPARE(reply.detail.currentCity->cityName, "北京市");
        // Three sections hold four cities between them, so allCities() has to gather them across
        // the sections.
        QCOMPARE(letters(reply), (QStringList{"B", "S", "T"}));
        QCOMPARE(reply.detail.allCities().size(), 4);
    }

    // The picker keeps the last reply in the documents folder and reads it before the bundle's.
    void storedCityDict()
    {
        QString error;
        // A copy left by an earlier run would be read before the bundle's list. A failed check
        // skips the removal at the end of this test, so it is also done here.
        QFile::remove(CityDict::storedPath());
        const auto bundle = CityDict::readBundle();
        QVERIFY(bundle);
        auto read = CityDict::readStoredOrBundle(&error);
        QVERIFY2(read, qPrintable(error));
        QVERIFY(ModelMapper::isEqual(*read, *bundle));

        QJsonObject reply = readJsonFile(replyFixture("CityTreeByCurrentCity.json"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        reply.insert("resultNote", QJsonValue::Null); // a property list has no null: left out
        QVERIFY2(CityDict::store(reply, &error), qPrintable(error));
        read = CityDict::readStoredOrBundle(&error);
        QVERIFY2(read, qPrintable(error));
        // The stored copy has no resultNote while the reply has it as null. Both leave the member
        // unset, so the models are still equal.
        QVERIFY(ModelMapper::isEqual(*read, ModelMapper::fromJson<CityTreeByCurrentCity>(reply)));
        // The bundle's list has no current city, so this also shows that the stored copy was read
        // and not the fallback.
        QVERIFY(read->detail.currentCity);

        // A damaged stored copy gives way to the bundle's list.
        writeFile(CityDict::storedPath(), "<plist><dict><key>detail</key>");
        // Only the result is checked here, not `error`: falling back to the bundle counts as
        // success.
        read = CityDict::readStoredOrBundle(&error);
        QVERIFY(read);
        QVERIFY(ModelMapper::isEqual(*read, *bundle));
        QFile::remove(CityDict::storedPath());
    }

    // Puts a null in three places: as a member, as a list element and as a member inside a list
    // element.
    void cityDictPropertyListLeavesNullsOut()
    {
        const QJsonObject reply = QJsonDocument::fromJson(R"({"detail": {"currentCity": null,
            "letterList": [null, {"letter": "A", "cityList": [{"cityId": 1, "cityName": null}]}]}})")
                                      .object();
        const QVariantMap detail = CityDict::toPropertyList(reply).toMap().value("detail").toMap();
        QVERIFY(!detail.contains("currentCity"));
        const QVariantList groups = detail.value("letterList").toList();
        // The null element is removed and not replaced by an empty entry, so the group "A" moves
        // to index 0.
        QCOMPARE(groups.size(), 1);
        const QVariantMap city = groups.at(0).toMap().value("cityList").toList().at(0).toMap();
        QCOMPARE(city.keys(), QStringList{"cityId"});
    }

    // The rows cover a file that is not there, one that is no property list, and a well-formed one
    // whose root is an array instead of a dictionary.
    void badCityDictFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a property list") << QByteArray("{\"detail\": {}}");
        QTest::newRow("array at the root") << QByteArray("<plist><array><string>A</string></array></plist>");
    }
    void badCityDictFiles()
    {
        QFETCH(QByteArray, content);
        const QString path = QDir(KZPath::appTempDir()).filePath("cities.plist");
        // The rows share one path, so the file of the previous row has to go; otherwise the row
        // without content would find it.
        QFile::remove(path);
        if (!content.isEmpty())
            writeFile(path, content);
        QString error;
        // Each of these files must both fail and give a reason, since callers show or log nothing
        // but `error`.
        QVERIFY(!CityDict::readFile(path, &error));
        QVERIFY(!error.isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
VELMOR_TEST_MAIN(TestCatalogueModels)
#include "tst_catalogue_models.moc"
