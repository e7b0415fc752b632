// Opens every registered screen as the app does (pushed on the home stack of a signed-in session,
// the API answering from the reply fixtures) and compares the page views it logs with the pages
// the screen is to log: a screen on the app's screen base logs its class name, unless it logs
// another name; a screen whose sections or faces are child screens logs only what each of those
// is to log (most of them log nothing of their own). Leaving the screen ends each page it began.
#include "AppRig.h"
#include "NavigationController.h"
#include "ScreenCatalogue.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"

using namespace Qt::StringLiterals;

namespace {

// The pages of the screens that log anything but their class name alone, in the order begun.
const QHash<QString, QStringList> &pagesByScreen()
{
    static const QHash<QString, QStringList> pages{
        // Own page names.
        {u"Auto4SServiceMenuViewController"_s, {u"汽车服务页面"_s}},
        {u"DZPoiDetailViewControllerViewController"_s, {u"大众点评商家详情页面"_s}},
        {u"MessageViewController"_s, {u"消息提醒[系统消息]列表页面"_s}},
        {u"NearyByViewController"_s, {u"车友》附近》列表页面"_s}},
        {u"PublicMapViewController"_s, {u"车友》附近》地图页面"_s}},
        {u"SpecialMapViewController"_s, {u"特色服务[]地图页面"_s}},
        // Faces placed by the page without being child screens: the page logs the face shown.
        {u"PoiServiceViewController"_s, {u"大众点评[]列表页面"_s}},
        {u"PoiListViewController"_s, {u"大众点评[]列表页面"_s}},
        {u"PoiMapViewController"_s, {u"大众点评[]地图页面"_s}},
        // Pages with child screens that log their own pages while shown.
        {u"UserCenterViewController"_s,
         {u"UserCenterViewController"_s, u"SysSettingViewController"_s, u"UserVehicleInfoViewController"_s}},
        {u"SpecialServiceViewController"_s, {u"SpecialServiceViewController"_s, u"SpecialListViewController"_s}},
        // The page logs its face (the map first, without an end); the map face logs it too.
        {u"PublicContainerViewController"_s, {u"车友》附近》地图页面"_s, u"车友》附近》地图页面"_s}},
        // Pages whose appearance the pager calls itself (not child screens): the day page once
        // built and again as the current page when the pager appears; none of them is told it goes.
        {u"VehicleFuelAnaViewController"_s,
         {u"VehicleDayDataViewController"_s, u"VehicleFuelAnaViewController"_s, u"VehicleDayDataViewController"_s}},
    };
    return pages;
}

// Pages whose end is logged by the face only: the container logs none of its own.
const QHash<QString, QStringList> &pagesWithoutEnd()
{
    static const QHash<QString, QStringList> pages{
        {u"PublicContainerViewController"_s, {u"车友》附近》地图页面"_s}},
        {u"VehicleFuelAnaViewController"_s, {u"VehicleDayDataViewController"_s, u"VehicleDayDataViewController"_s}},
    };
    return pages;
}

QStringList taken(QStringList &calls, const QString &kind)
{
    QStringList out;
    for (const QString &call : std::as_const(calls)) {
        if (call.startsWith(kind))
            out << call.mid(kind.size());
    }
    calls.clear();
    return out;
}

} // namespace

class TestPageViews : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AppRig> m_rig;

    void settle() { VelmorTest::ScreenCatalogue::settle(m_rig->api, 60, 25, 2); }
    void backHome()
    {
        VelmorTest::ScreenCatalogue::closeOverlays(m_rig->app->window());
        m_rig->app->homeNavController()->popToRootViewController(false);
        VelmorTest::flushDeletes();
        settle();
    }

private slots:
    void initTestCase()
    {
        m_rig = std::make_unique<AppRig>();
        VelmorTest::ScreenCatalogue::answerFromFixtures(m_rig->api);
        QVERIFY(m_rig->loggedIn(Qt::ApplicationActive));
    }

    void cleanupTestCase() { m_rig.reset(); }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : ScreenRegistry::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyScreen()
    {
        QFETCH(QString, name);
        if (const QString reason = VelmorTest::ScreenCatalogue::skipReason(name); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        NavigationController *home = m_rig->app->homeNavController();
        QVERIFY(home);
        backHome();
        QStringList &calls = m_rig->analytics.calls;
        calls.clear();

        QPointer<ViewController> screen = ScreenRegistry::create(name, VelmorTest::ScreenCatalogue::argumentsFor(name));
        QVERIFY(screen);
        const bool onScreenBase = screen->inherits("BaseViewController");
        home->pushViewController(screen, false);
        settle();
        QVERIFY2(screen && home->topViewController() == screen, "the screen did not stay on top");
        const QStringList begun = taken(calls, u"begin:"_s);
        const QStringList expected =
            pagesByScreen().value(name, onScreenBase ? QStringList{name} : QStringList());
        QVERIFY2(begun == expected, qPrintable(u"begun: "_s + begun.join(u", "_s) + u"; expected: "_s + expected.join(u", "_s)));

        home->popToRootViewController(false);
        VelmorTest::flushDeletes();
        QStringList ended = taken(calls, u"end:"_s);
        QStringList toEnd = begun;
        for (const QString &page : pagesWithoutEnd().value(name))
            toEnd.removeOne(page);
        ended.sort();
        toEnd.sort();
        QVERIFY2(ended == toEnd, qPrintable(u"ended: "_s + ended.join(u", "_s) + u"; expected: "_s + toEnd.join(u", "_s)));
        backHome();
    }
};

VELMOR_TEST_MAIN(TestPageViews)
#include "tst_page_views.moc"
