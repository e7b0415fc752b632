#include "ModelRegistry.h"
#include "TestMain.h"
#include "Vehicle.h"

#include <QJsonDocument>

class TestSessionModels : public QObject
{
    Q_OBJECT

private slots:
    void vehicleTables_data();
    void vehicleTables();
    void displayName_data();
    void displayName();
};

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
    QCOMPARE(Vehicle::transmissionArray().size(), 5);
}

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
    QCOMPARE(ModelMapper::fromJson<Vehicle>(json).displayName(), expected);
}

VELMOR_TEST_MAIN(TestSessionModels)
#include "tst_sessionmodels.moc"
