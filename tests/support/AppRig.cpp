/*
 * Runs the application delegate inside a test against a scripted API and brings it to a logged-in,
 * quiet state. The constructor redirects the API settings and registers the replies before
 * launch() creates the delegate, so that its first requests already meet them. loggedIn() builds
 * on launch(); afterwards count(), alert() and toasts() read what the server recorded and what the
 * window shows.
 */
#include "AppRig.h"

#include "AppSettings.h"
#include "AppWindow.h"
#include "UserData.h"
#include "KZPath.h"
#include "NavigationController.h"
#include "ObjectStore.h"
#include "ScreenTestHelpers.h"
#include "UserData.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

AppRig::AppRig()
{
    api.useAsApi();
    KVDLocationNavigation::setInstance(&navigation);
    AppSettings::instance().setOverride(QStringLiteral("violation/port"), 1);
    api.replyForCmd(QStringLiteral("init"), QStringLiteral("replies/SystemInit.json"));
    api.replyForCmd(QStringLiteral("signin"), QStringLiteral("replies/Signin.json"));
    api.replyForCmd(QStringLiteral("getNewMsgCount"), QStringLiteral("replies/GetNewMsgCount.json"));
    api.replyForCmd(QStringLiteral("syncPushId"), FakeReply::json(QJsonObject{{"result", 0}}));
    api.replyForCmd(QStringLiteral("availableObjList"), QStringLiteral("replies/AvailableObjList.json"));
}

AppRig::~AppRig()
{
    // Reset here, not left to member destruction, so that the delegate is gone before the
    // navigation instance is cleared and the queued deletes are flushed.
    app.reset();
    KVDLocationNavigation::setInstance(nullptr);
    // Queued releases run before the next test's rig.
    VelmorTest::flushDeletes();
}

AppDelegate &AppRig::launch()
{
    app = std::make_unique<AppDelegate>();
    app->setQuitHandler([](int) {});
    app->applicationDidFinishLaunchingWithOptions();
    return *app;
}

bool AppRig::loggedIn(Qt::ApplicationState state)
{
    launch();
    if (!QTest::qWaitFor([&] { return app->loginNavController() != nullptr; }, 5000))
        return false;
    app->applicationStateChanged(state);
    app->doLoginWith(QStringLiteral("wanglei88"), QStringLiteral("pw"), false);
    const bool home = QTest::qWaitFor([&] { return app->isLogin() && app->homeNavController()
                                                  && app->window()->rootViewController() == app->homeNavController(); }, 5000);
    // The login's unread count, the vehicle list and the home screen's requests (its first ones and
    // those for the chosen vehicle) go out before the test starts.
    const bool settled = QTest::qWaitFor([&] { return count(QStringLiteral("getNewMsgCount")) >= 1
                                                      && count(QStringLiteral("marqueeInfo")) >= 1
                                                      && app->userData()->availableObjList(); }, 5000);
    // At most 30 rounds of 150 ms, about 4.5 s; running out of rounds is not counted as a failure.
    for (int i = 0; i < 30; ++i) { // until no request comes for 150 ms
        const qsizetype before = api.requests().size();
        QTest::qWait(150);
        if (api.requests().size() == before)
            break;
    }
    api.clearRequests();
    navi.calls.clear();
    // A time-out in either wait does not return early: the requests are cleared all the same, and
    // only this result tells.
    return home && settled;
}

int AppRig::count(const QString &cmd) const
{
    return int(api.requestsForCmd(cmd).size());
}

AlertView *AppRig::alert() const
{
    // Before launch() there is no delegate, so the lookup gets a null window.
    return VelmorTest::visibleAlert(app ? app->window() : nullptr);
}

QStringList AppRig::toasts() const
{
    return VelmorTest::toastTexts(app ? app->window() : nullptr);
}

void AppRig::clearStore()
{
    ObjectStore::resetShared();
    // The result is ignored, so a file that does not exist yet is no error.
    QFile::remove(QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("Models.sqlite")));
    AppSettings::instance().preferences().clear();
}
