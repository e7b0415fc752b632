#include "AiDaiJiaViewController.h"
#include "BaseWebViewController.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeWebView.h"
#include "KZFooterView.h"
#include "PoiListViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SpecialListViewController.h"
#include "TestMain.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Every screen that listens to the shared position source's failure, with location denied: the
// source fails on the next event-loop turn after each start.
struct Stage : VelmorTest::ScreenStage
{
    FakePositionSource position;
    FakeReverseGeocoder geocoder;
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    VehiclePtr vehicle = std::make_shared<Vehicle>();

    Stage()
    {
        position.failOnStart = true;
        vehicle->objId = u"V1"_s;
        user->setCurSelectedVechile(vehicle);
        user->setSignData(SigninDetail());
        BaseWebViewController::setWebViewFactory([] { return new FakeWebView; });
    }
    ~Stage() { BaseWebViewController::setWebViewFactory({}); }

    ViewController *open(const QString &screen)
    {
        const QVariantMap arguments =
            screen == u"PoiListViewController" ? QVariantMap{{u"category"_s, u"13"_s}} : QVariantMap();
        ViewController *page = screen == u"SpecialListViewController" ? new SpecialListViewController
                                                                      : ScreenRegistry::create(screen, arguments);
        return show(page) ? page : nullptr;
    }
    // Turns of the event loop, each one running what the previous queued.
    static void turns(int n)
    {
        for (int i = 0; i < n; ++i)
            QCoreApplication::processEvents();
    }
    int count(const QString &cmd) const { return cmd.isEmpty() ? 0 : int(api.requestsForCmd(cmd).size()); }
};

QString footerText(BaseTableViewController *list)
{
    return list->footerView()->statusLabel()->text();
}

} // namespace

class TestLocationFailures : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VelmorTest::flushDeletes(); }

    // A screen handles the failure of the lookup it started once, and hears no failure that
    // follows (the source failing again, another screen's lookup failing).
    void failureHandledOnce_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("cmd"); // the request a failure sends
        QTest::addColumn<int>("sent");
        QTest::newRow("partner businesses") << u"PoiListViewController"_s << u"findBusinessList"_s << 0;
        QTest::newRow("4S store") << u"Car4SStoreIntroduceViewController"_s << u"departmentDetail"_s << 1;
        QTest::newRow("special services") << u"SpecialListViewController"_s << u"reserveMerchantList"_s << 1;
        QTest::newRow("designated driver") << u"AiDaiJiaViewController"_s << QString() << 0;
    }
    void failureHandledOnce()
    {
        QFETCH(QString, screen);
        QFETCH(QString, cmd);
        QFETCH(int, sent);
        Stage stage;
        ViewController *page = stage.open(screen);
        QVERIFY(page);
        if (auto *driver = qobject_cast<AiDaiJiaViewController *>(page))
            driver->startUpdatingLocation();
        Stage::turns(20);
        QCOMPARE(stage.position.startCount, 1);
        QTRY_COMPARE(stage.count(cmd), sent);
        const int stops = stage.position.stopCount;
        if (auto *list = qobject_cast<PoiListViewController *>(page))
            QCOMPARE(footerText(list), PoiListViewController::noPositionText());

        // Another screen's lookup fails.
        stage.position.sendFailure(KZError(u"other"_s, 1));
        Stage::turns(20);
        QTest::qWait(50);
        QCOMPARE(stage.position.startCount, 1);
        QCOMPARE(stage.position.stopCount, stops);
        QCOMPARE(stage.count(cmd), sent);
    }

    // The partner business list looks again on the user's pull; with a list loaded, a failure
    // elsewhere leaves it as it is.
    void pullLooksAgain()
    {
        Stage stage;
        stage.api.replyForCmd(u"findBusinessList"_s,
                              FakeReply::json(QJsonObject{{"result", 0}, {"totalRecordNum", 1},
                                                          {"detail", QJsonObject{{"dataList", QJsonArray{QJsonObject{{"name", "店"}}}}}}}));
        auto *list = qobject_cast<PoiListViewController *>(
            ScreenRegistry::create(u"PoiListViewController"_s, {{u"category"_s, u"13"_s}}));
        QVERIFY(list && stage.show(list));
        Stage::turns(20);
        QCOMPARE(stage.position.startCount, 1);
        stage.position.failOnStart = false;
        list->egoAutoRefresh(); // the user's pull
        QCOMPARE(stage.position.startCount, 2);
        stage.position.sendPosition(39.9, 116.4);
        QTRY_COMPARE(list->mData().size(), 1);
        QCOMPARE(list->curPageNo(), 1);

        stage.position.sendFailure(KZError(u"other"_s, 1));
        QTest::qWait(50);
        QCOMPARE(list->curPageNo(), 1);
        QCOMPARE(stage.count(u"findBusinessList"_s), 1);
        QCOMPARE(stage.position.startCount, 2);
    }
};

VELMOR_TEST_MAIN(TestLocationFailures)
#include "tst_location_failures.moc"
