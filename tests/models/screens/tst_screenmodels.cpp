#include "HomeReplies.h"
#include "ModelRegistry.h"
#include "TestMain.h"

#include <QDir>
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
};

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(path));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject())
        qWarning("%s is not a JSON object: %s", qPrintable(path), qPrintable(error.errorString()));
    return doc.object();
}

QJsonObject fixture(const QString &name)
{
    return readObject(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name + QStringLiteral(".json"));
}

} // namespace

class TestScreenModels : public QObject
{
    Q_OBJECT

private slots:
    void replyFixture_data();
    void replyFixture();
    void firstPageMissingParts();
};

void TestScreenModels::replyFixture_data()
{
    QTest::addColumn<QString>("className");
    for (const QString &name : kReplyClasses)
        QTest::newRow(qPrintable(name)) << name;
}

// Each fixture reply maps with its class without loss and writes back as its golden file.
void TestScreenModels::replyFixture()
{
    QFETCH(QString, className);
    const QString dir = QStringLiteral(VELMOR_FIXTURES_DIR "/replies/");
    QVERIFY2(QFile::exists(dir + className + QStringLiteral(".json")), "fixture reply missing");
    QVERIFY2(QFile::exists(dir + className + QStringLiteral(".out.json")), "golden write-back missing");
    const QJsonObject in = fixture(className);
    QVERIFY(!in.isEmpty());

    MapIssues issues;
    bool known = false;
    const QJsonObject out = ModelRegistry::instance().map(className, in, &issues, &known);
    QVERIFY2(known, "class not registered");
    QStringList problems;
    for (const MapIssue &issue : issues)
        problems << issue.path + QStringLiteral(": ") + issue.problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    const QJsonObject expected = fixture(className + QStringLiteral(".out"));
    if (out != expected) {
        qWarning().noquote() << "written back:" << QJsonDocument(out).toJson(QJsonDocument::Indented);
        QFAIL("the write-back differs from the golden file");
    }
}

// A part missing from the composite stays absent (the home screen asks for it on its own) and the
// detail of that part's own reply fills the same model; an empty composite writes back no parts.
void TestScreenModels::firstPageMissingParts()
{
    const QJsonObject json = QJsonDocument::fromJson(R"({"cmd": "firstPageData", "result": 0,
        "detail": {"getWeatherAndWashIndex": {"city": "杭州", "today": {"temp": "20℃", "img": "3"}},
                   "getLastVehicleExamV1": {"examResultType": 0, "examScore": 90}}})").object();
    FirstPageData reply = ModelMapper::fromJson<FirstPageData>(json);
    QVERIFY(reply.detail.getWeatherAndWashIndex);
    QCOMPARE(reply.detail.getWeatherAndWashIndex->today.img, 3);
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
    QVERIFY(!detail.contains(u"getLastVehiclePriceAssess"));

    QCOMPARE(ModelMapper::toJson(FirstPageData{}).value(u"detail").toObject(), QJsonObject());
}

VELMOR_TEST_MAIN(TestScreenModels)
#include "tst_screenmodels.moc"
