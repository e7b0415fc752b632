// The demo's sandbox started as scripts/run starts it: every page address its settings and sample
// replies name answers with a page, the settings supply what the build leaves empty, the
// microblog stand-in completes the login through the app's callback, the chat web service
// answers the app's nearby, search and upload requests, and the place service answers the app's
// geocoder and place search.
#include "AiDaiJiaViewController.h"
#include "ApiAddress.h"
#include "AppSettings.h"
#include "ChatWebService.h"
#include "KZUploadRequestChat.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "Order.h"
#include "PeccancyQueryViewController.h"
#include "PlaceSearch.h"
#include "ReverseGeocoder.h"
#include "SandboxCall.h"
#include "SandboxRun.h"
#include "Session.h"
#include "SessionReplies.h"
#include "TestMain.h"
#include "UserData.h"
#include "UserSearchReplies.h"
#include "WebEngineView.h"
#include "WeiboAuthenticateViewController.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QStringList nicknames(const QList<UserItem> &users)
{
    QStringList names;
    for (const UserItem &user : users)
        names << user.userName + QLatin1Char(':') + user.vCardTemp().nickname();
    return names;
}

} // namespace

class TestDemoPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void buildSuppliedSettings();
    void everyPageAnswers();
    void microblogStandInCompletesTheLogin();
    void microblogStandInInTheWebEngine();
    void nearbyAndSearch();
    void uploadIsKeptAndServed();
    void placesThroughTheAppsGeocoder();
    void placeServiceRefusesBadInput_data();
    void placeServiceRefusesBadInput();

private:
    QString sandbox() const { return ApiAddress::webBase().adjusted(QUrl::RemovePath).toString(); }
    QString sampleText(const QString &file) const;

    SandboxRun m_sandbox;
};

void TestDemoPages::initTestCase()
{
    QString why;
    QVERIFY2(m_sandbox.start(&why), qPrintable(why));
    AppSettings::instance().configure(m_sandbox.configFile(), AppSettings::instance().dataRoot());
    QVERIFY2(AppSettings::instance().configurationProblem().isEmpty(), qPrintable(AppSettings::instance().configurationProblem()));
}

// Every setting the build leaves empty is supplied by the sandbox, but those the demo leaves
// empty on purpose.
void TestDemoPages::buildSuppliedSettings()
{
    static const QStringList leftEmpty{
        // the program's own name and version; a generated device token
        u"app/name"_s, u"app/version"_s, u"push/deviceToken"_s,
        // plain map background (no tile server); the sandbox's place service wants no key
        u"map/tileUrl"_s, u"geocoder/key"_s, u"placeSearch/key"_s,
        u"location/nmeaFile"_s,
        // the desktop kits ask the user for the outcome
        u"payment/walletOutcome"_s, u"payment/cardOutcome"_s, u"share/sheetOutcome"_s, u"share/chatOutcome"_s,
        u"share/microblogOutcome"_s};
    const QSettings shipped(QStringLiteral(VELMOR_SOURCE_DIR "/resources/velmor.ini"), QSettings::IniFormat);
    QStringList missing;
    for (const QString &key : shipped.allKeys()) {
        if (!shipped.value(key).toString().isEmpty() || leftEmpty.contains(key))
            continue;
        if (m_sandbox.setting(key).trimmed().isEmpty())
            missing << key;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
    // The wallet's signing key, one the sandbox made, signs an order.
    const std::optional<Order> order = PaymentOrder::renewalOrder(u"20261217001"_s, u"年度服务"_s, u"沪A12345"_s, u"100.00"_s);
    QVERIFY(order);
    QVERIFY(PaymentOrder::signedOrderString(*order).has_value());
    // The dead default of the driving partner is replaced.
    QVERIFY(m_sandbox.setting(u"partner/driverUrl"_s).startsWith(sandbox()));
    // The shipped file keeps its empty defaults.
    QVERIFY(shipped.value(u"operator/copyright"_s).toString().isEmpty());
}

QString TestDemoPages::sampleText(const QString &file) const
{
    QFile f(QStringLiteral(VELMOR_SOURCE_DIR "/tools/sandbox-api/data/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).replace(u"{{sandbox}}"_s, sandbox());
}

void TestDemoPages::everyPageAnswers()
{
    QStringList addresses;
    // The settings' pages.
    const QSettings written(m_sandbox.configFile(), QSettings::IniFormat);
    for (const QString &key : written.allKeys())
        if (written.value(key).toString().startsWith(u"http://"_s))
            addresses << written.value(key).toString();
    // The pages the sample replies name (not their pictures or recordings), and those of the reply
    // fixtures the sandbox falls back on (their default address is the sandbox's).
    static const QRegularExpression address(QStringLiteral("\"(https?://[^\"]+)\""));
    static const QRegularExpression picture(QStringLiteral("^/img/|\\.(png|jpe?g|gif|ogv)$"));
    QStringList replies;
    for (const QString &file : QDir(QStringLiteral(VELMOR_SOURCE_DIR "/tools/sandbox-api/data")).entryList({u"*.json"_s}, QDir::Files))
        replies << sampleText(file);
    for (const QString &file : QDir(QStringLiteral(VELMOR_FIXTURES_DIR "/replies")).entryList({u"*.json"_s}, QDir::Files)) {
        QFile f(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + file);
        if (!file.endsWith(u".out.json"_s) && f.open(QIODevice::ReadOnly))
            replies << QString::fromUtf8(f.readAll()).replace(u"http://127.0.0.1:19080"_s, sandbox());
    }
    for (const QString &reply : std::as_const(replies)) {
        for (const QRegularExpressionMatch &m : address.globalMatch(reply)) {
            const QString found = m.captured(1);
            if (!picture.match(QUrl(found).path()).hasMatch())
                addresses << found;
        }
    }
    // The addresses the app makes of them.
    const QJsonObject init = QJsonDocument::fromJson(sampleText(u"init.json"_s).toUtf8()).object();
    const QJsonObject config = init.value(u"detail"_s).toObject().value(u"sysConfig"_s).toObject();
    addresses << ApiAddress::webBaseString() + config.value(u"serviceItemHtml"_s).toString()
              << config.value(u"PKHtmlUrl"_s).toString() + u"pklist?vehicleId=880013"_s
              << config.value(u"vehiclePriceAssessHtmlUrl"_s).toString() + u"vehicleprice?id=880013"_s
              << AiDaiJiaViewController::pageAddress(u"31.230416"_s, u"121.473701"_s)
              << RuriDoPeccancyViewController::partnerPageAddress().toString()
              << WeiboAuthenticateViewController::loginAddress(WeiboSignin::kSinaPlatform, u"100238"_s)
              << WeiboAuthenticateViewController::loginAddress(WeiboSignin::kQQPlatform, u"100238"_s);
    // Not pages: the API itself, the server's address, and the bases the app completes (above).
    addresses.removeIf([](const QString &a) {
        const QString path = QUrl(a).path();
        return path.isEmpty() || path.endsWith(u'/') || path == ApiAddress::path();
    });
    addresses.removeDuplicates();
    QVERIFY(addresses.size() >= 25);

    QStringList failed;
    for (const QString &a : std::as_const(addresses)) {
        const QUrl url(a);
        if (url.host() != u"127.0.0.1"_s) {
            failed << a + u" (not the sandbox)"_s;
            continue;
        }
        const Fetched page = get(url);
        if (page.status != 200 || !page.contentType.startsWith("text/html") || !page.body.contains("<html")
            || !page.body.contains("演示"))
            failed << u"%1 (%2 %3)"_s.arg(a).arg(page.status).arg(QString::fromLatin1(page.contentType));
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u"\n"_s)));
    // An address the sandbox has no page for is a page too, saying so.
    const Fetched unknown = get(QUrl(sandbox() + u"/pages/nothing-here"_s));
    QCOMPARE(unknown.status, 404);
    QVERIFY(unknown.contentType.startsWith("text/html"));
}

// "授权" and "取消" of the stand-in, handed to the login screen as the web engine hands a
// navigation over (parsed as an address).
void TestDemoPages::microblogStandInCompletesTheLogin()
{
    const Fetched page = get(QUrl(WeiboAuthenticateViewController::loginAddress(WeiboSignin::kSinaPlatform, u"100238"_s)));
    QCOMPARE(page.status, 200);
    static const QRegularExpression link(QStringLiteral("href=\"(velmor:[^\"]+)\""));
    QStringList links;
    for (const QRegularExpressionMatch &m : link.globalMatch(QString::fromUtf8(page.body)))
        links << m.captured(1).replace(u"&amp;"_s, u"&"_s);
    QCOMPARE(links.size(), 2);

    auto user = std::make_shared<UserData>();
    user->setUserName(u"13800000001"_s);
    user->setSignData(SigninDetail());
    Session::setCurrent(user);
    const auto follow = [](const QString &href) {
        WeiboAuthenticateViewController screen(WeiboSignin::kSinaPlatform);
        bool success = false;
        bool called = false;
        screen.setBlock([&](WeiboAuthenticateViewController *, bool ok, const std::optional<WeiboSignin> &) {
            success = ok;
            called = true;
        });
        const bool loads = screen.webViewShouldStartLoadWithRequestNavigationType(nullptr, QUrl(href),
                                                                                  WebViewDelegate::NavigationType::LinkClicked);
        return !loads && called && success;
    };
    QVERIFY(follow(links.at(0)));
    QVERIFY(!user->signData()->sinaTokenExpireTime.isEmpty());
    QVERIFY(!follow(links.at(1)));
    Session::setCurrent(nullptr);
}

// The same through the web engine: the page's "授权" reaches the login screen, which reads the
// answer and refuses to load the address.
void TestDemoPages::microblogStandInInTheWebEngine()
{
    auto user = std::make_shared<UserData>();
    user->setUserName(u"13800000001"_s);
    user->setSignData(SigninDetail());
    Session::setCurrent(user);
    WeiboAuthenticateViewController screen(WeiboSignin::kSinaPlatform);
    std::optional<bool> outcome;
    screen.setBlock([&](WeiboAuthenticateViewController *, bool ok, const std::optional<WeiboSignin> &) { outcome = ok; });
    WebEngineView web;
    QVERIFY(web.hasEngine());
    web.resize(320, 480);
    web.setDelegate(&screen);
    web.show();
    QSignalSpy finished(&web, &WebView::loadFinished);
    web.loadRequest(QUrl(WeiboAuthenticateViewController::loginAddress(WeiboSignin::kSinaPlatform, u"100238"_s)));
    QVERIFY(finished.wait(30000));
    QVERIFY(finished.first().first().toBool());
    web.evaluateJavaScript(u"document.querySelector('a.button').click()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 15000);
    QVERIFY(*outcome);
    QVERIFY(!user->signData()->sinaTokenExpireTime.isEmpty());
    Session::setCurrent(nullptr);
}

void TestDemoPages::nearbyAndSearch()
{
    const QString url = ChatWebService::webServiceUrl();
    QCOMPARE(QUrl(url).port(), m_sandbox.setting(u"chat/webPort"_s).toInt());

    SandboxCall nearbyCall;
    const UserNearby nearby = ModelMapper::fromJson<UserNearby>(nearbyCall.run(
        NetProtocolDict::userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize(GeoCoordinate(39.9, 116.4), 0, QJsonValue(),
                                                                                          QJsonValue(), false, 0, 20),
        url));
    QCOMPARE(nearby.result, 0);
    QCOMPARE(nearby.detail.users.size(), 2);
    QCOMPARE(nearby.detail.users.at(0).vCardTemp().nickname(), u"王师傅"_s);
    QVERIFY(nearby.detail.users.at(0).distance > 0);

    const auto search = [&](const QJsonValue &name, const QJsonValue &lpno, int page) {
        SandboxCall call;
        return nicknames(
            ModelMapper::fromJson<UserSearch>(call.run(NetProtocolDict::userSearchLpnoPageNoPageSize(name, lpno, page, 20), url))
                .detail.users);
    };
    QCOMPARE(search(u"王"_s, QJsonValue(), 0), QStringList{u"13800000002:王师傅"_s});
    QCOMPARE(search(QJsonValue(), u"沪C30003"_s, 0), QStringList{u"13800000003:李女士"_s});
    QCOMPARE(search(u"nobody"_s, QJsonValue(), 0), QStringList());
    QCOMPARE(search(u"王"_s, QJsonValue(), 1), QStringList());
}

void TestDemoPages::uploadIsKeptAndServed()
{
    const QByteArray photo = QByteArray("\xff\xd8\xff\xe0 demo photo bytes", 22);
    bool done = false;
    QString fileUrl;
    auto request = KZUploadRequestChat::uploadAlbumPhoto(u"../../etc/13800000001.jpg"_s, photo, {},
                                                         [&](KZUploadRequest *, const KZError &error, const QJsonValue &reply) {
                                                             done = true;
                                                             if (error.isNull())
                                                                 fileUrl = reply.toObject().value(u"fileUrl"_s).toString();
                                                         });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(fileUrl.startsWith(u"http://127.0.0.1:"_s));
    const QString name = QUrl(fileUrl).fileName();
    QVERIFY(name.endsWith(u".jpg"_s));
    // Kept in the run folder under a name of the sandbox's own.
    QFile kept(QDir(m_sandbox.folder()).filePath(u"uploads/"_s + name));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), photo);
    const Fetched served = get(QUrl(fileUrl));
    QCOMPARE(served.status, 200);
    QCOMPARE(served.body, photo);
    QCOMPARE(served.contentType, QByteArray("image/jpeg"));
}

namespace {

struct Answer
{
    bool done = false;
    QList<Placemark> places;
    QList<PlaceTip> tips;
    QList<GeoCoordinate> locations;
    KZError error;
};
using AnswerPtr = std::shared_ptr<Answer>;

AnswerPtr waited(const AnswerPtr &answer)
{
    static_cast<void>(QTest::qWaitFor([&] { return answer->done; }, 20000));
    return answer;
}

// The completion handler that fills `member` of the answer.
template <class List> auto into(const AnswerPtr &answer, List Answer::*member)
{
    return [answer, member](const List &list, const KZError &error) {
        (*answer).*member = list;
        answer->error = error;
        answer->done = true;
    };
}

AnswerPtr reverseGeocoded(const GeoCoordinate &at)
{
    auto answer = std::make_shared<Answer>();
    ReverseGeocoder::instance().reverseGeocode(at, nullptr, into(answer, &Answer::places));
    return waited(answer);
}

AnswerPtr tipsFor(const QString &keywords, const QString &city = {})
{
    auto answer = std::make_shared<Answer>();
    PlaceSearch::instance().inputTips(keywords, city, nullptr, into(answer, &Answer::tips));
    return waited(answer);
}

AnswerPtr geocoded(const QString &address)
{
    auto answer = std::make_shared<Answer>();
    PlaceSearch::instance().geocode(address, {}, nullptr, into(answer, &Answer::locations));
    return waited(answer);
}

QStringList tipTexts(const QList<PlaceTip> &tips)
{
    QStringList texts;
    for (const PlaceTip &tip : tips)
        texts << tip.district + u'/' + tip.name;
    return texts;
}

} // namespace

// The app's own geocoder and place search against the sandbox's place service: the place at the
// demo's fixed position with its address parts, the nearest place within the radius and none
// beyond it, input tips and the geocoding of a chosen tip as the place picker asks for them, and
// a bad request answered as a failure.
void TestDemoPages::placesThroughTheAppsGeocoder()
{
    const GeoCoordinate demo(AppSettings::instance().real(u"location/latitude"_s),
                             AppSettings::instance().real(u"location/longitude"_s));
    QVERIFY(demo.isValid() && demo.latitude != 0);

    const AnswerPtr here = reverseGeocoded(demo);
    QVERIFY(here->done);
    QVERIFY2(here->error.isNull(), qPrintable(here->error.domain()));
    QCOMPARE(here->places.size(), 1);
    const Placemark &place = here->places.first();
    QCOMPARE(place.name, u"天安门, 东长安街, 东城区, 北京市, 100006, 中国"_s);
    QCOMPARE(place.thoroughfare, u"东长安街"_s);
    QCOMPARE(place.subLocality, u"东城区"_s);
    QCOMPARE(place.locality, u"北京市"_s);
    QCOMPARE(place.administrativeArea, u"北京市"_s);
    QCOMPARE(place.country, u"中国"_s);
    QVERIFY(GeoMath::distanceMeters(place.coordinate, demo) < 10);

    // The nearest place answers: 800 m north of the demo position, within 3 km south of the
    // temple park; 3.14 km from it (and farther from all others) nothing does.
    const QList<QPair<GeoCoordinate, QString>> lookups{
        {GeoCoordinate(39.9160, 116.3970), u"故宫博物院"_s},
        {GeoCoordinate(39.8562, 116.4066), u"天坛公园"_s},
        {GeoCoordinate(39.8540, 116.4066), QString()},
        {GeoCoordinate(45.0, 100.0), QString()},
    };
    for (const auto &[at, name] : lookups) {
        const AnswerPtr answer = reverseGeocoded(at);
        QVERIFY(answer->done);
        QVERIFY(answer->error.isNull());
        QCOMPARE(answer->places.isEmpty() ? QString() : answer->places.first().name.section(u',', 0, 0), name);
    }

    // Input tips: the place named first, then those whose names hold the words; a city narrows.
    AnswerPtr tips = tipsFor(u"天安门"_s);
    QVERIFY(tips->error.isNull());
    QCOMPARE(tipTexts(tips->tips), QStringList({u"东城区/天安门"_s, u"东城区/天安门广场"_s}));
    QCOMPARE(tipTexts(tipsFor(u"广场"_s, u"上海"_s)->tips), QStringList{u"黄浦区/人民广场"_s});
    tips = tipsFor(u"没有这个地方"_s);
    QVERIFY(tips->done && tips->error.isNull() && tips->tips.isEmpty());
    // A chosen tip is geocoded as district followed by name.
    const AnswerPtr located = geocoded(u"东城区故宫博物院"_s);
    QVERIFY(located->error.isNull());
    QCOMPARE(located->locations.size(), 1);
    QVERIFY(GeoMath::distanceMeters(located->locations.first(), GeoCoordinate(39.9163, 116.3971)) < 10);

    // Refused requests reach the caller as failures.
    tips = tipsFor(QString(201, u'路'));
    QVERIFY(tips->done && !tips->error.isNull() && tips->tips.isEmpty());
    const AnswerPtr beyond = reverseGeocoded(GeoCoordinate(91, 116.4));
    QVERIFY(beyond->done && !beyond->error.isNull() && beyond->places.isEmpty());
}

void TestDemoPages::placeServiceRefusesBadInput_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("reverse without coordinates") << u"reverse?format=jsonv2"_s << 400;
    QTest::newRow("reverse without lon") << u"reverse?format=jsonv2&lat=39.9"_s << 400;
    QTest::newRow("reverse, empty lat") << u"reverse?format=jsonv2&lat=&lon=116.4"_s << 400;
    QTest::newRow("reverse, lat not a number") << u"reverse?format=jsonv2&lat=north&lon=116.4"_s << 400;
    QTest::newRow("reverse, lat nan") << u"reverse?format=jsonv2&lat=nan&lon=116.4"_s << 400;
    QTest::newRow("reverse, lon inf") << u"reverse?format=jsonv2&lat=39.9&lon=inf"_s << 400;
    QTest::newRow("reverse, lat 90.5") << u"reverse?format=jsonv2&lat=90.5&lon=116.4"_s << 400;
    QTest::newRow("reverse, lon -180.01") << u"reverse?format=jsonv2&lat=39.9&lon=-180.01"_s << 400;
    QTest::newRow("reverse, lat 90 and lon -180 (edges)") << u"reverse?format=jsonv2&lat=90&lon=-180"_s << 200;
    QTest::newRow("reverse as xml") << u"reverse?format=xml&lat=39.9&lon=116.4"_s << 400;
    QTest::newRow("search without q") << u"search?format=jsonv2"_s << 400;
    QTest::newRow("search, blank q") << u"search?format=jsonv2&q=%20+%09"_s << 400;
    QTest::newRow("search, 200 characters") << u"search?format=jsonv2&q="_s + QString(200, u'x') << 200;
    QTest::newRow("search, 201 characters") << u"search?format=jsonv2&q="_s + QString(201, u'x') << 400;
    QTest::newRow("search, 64 KiB") << u"search?format=jsonv2&q="_s + QString(65536, u'x') << 400;
}

// Bad input is answered with a JSON error and a 4xx status, and the sandbox goes on answering.
void TestDemoPages::placeServiceRefusesBadInput()
{
    QFETCH(QString, request);
    QFETCH(int, status);
    const QString base = m_sandbox.setting(u"geocoder/url"_s);
    QCOMPARE(m_sandbox.setting(u"placeSearch/url"_s), base);
    QVERIFY(base.startsWith(sandbox()));
    const Fetched answer = get(QUrl(base + request));
    QCOMPARE(answer.status, status);
    QVERIFY(answer.contentType.startsWith("application/json"));
    const QJsonDocument body = QJsonDocument::fromJson(answer.body);
    if (status == 400) {
        const QJsonObject error = body.object().value(u"error"_s).toObject();
        QCOMPARE(error.value(u"code"_s).toInt(), 400);
        QVERIFY(!error.value(u"message"_s).toString().isEmpty());
    } else {
        QVERIFY(!body.isNull());
    }
    QCOMPARE(m_sandbox.process().state(), QProcess::Running);
    QCOMPARE(get(QUrl(base + u"search?format=jsonv2&q=%E5%A4%96%E6%BB%A9"_s)).status, 200);
}

VELMOR_TEST_MAIN(TestDemoPages)
#include "tst_demo_pages.moc"
