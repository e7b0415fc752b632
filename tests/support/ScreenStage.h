#pragma once

#include "AlertView.h"
#include "AppDelegate.h"
#include "AppRig.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "NavigationController.h"
#include "ScreenTestHelpers.h"
#include "UserData.h"

#include <QTest>
#include <memory>

namespace VelmorTest {

// A screen at the root of a navigation stack in the key window, a session of user "wanglei88"
// (id 100238), the application delegate not launched and the API on a loopback server.
struct ScreenStage
{
    FakeClock clock;
    FakeApiServer api;
    FakeAnalytics analytics;
    FakeCredentialStore credentials;
    AppDelegate app;
    AppWindow window;
    BaseUINavigationController *nav = nullptr;
    UserDataPtr user = std::make_shared<UserData>();

    ScreenStage()
    {
        api.useAsApi();
        user->setUserId(QStringLiteral("100238"));
        user->setUserName(QStringLiteral("wanglei88"));
        app.setUserData(user);
        app.setIsLogin(true);
    }
    ~ScreenStage()
    {
        window.setRootViewController(nullptr);
        delete nav;
        flushDeletes();
        AppRig::clearStore();
    }
    bool show(ViewController *root)
    {
        nav = new BaseUINavigationController(root);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        return QTest::qWaitForWindowActive(&window);
    }
    AlertView *alert() { return visibleAlert(&window); }
    QStringList toasts() { return toastTexts(&window); }
    // The requests of `cmd` once there are at least `count` (or after 3 s).
    QList<RecordedRequest> sent(const QString &cmd, int count = 1)
    {
        static_cast<void>(QTest::qWaitFor([&]() { return api.requestsForCmd(cmd).size() >= count; }, 3000));
        return api.requestsForCmd(cmd);
    }
};

} // namespace VelmorTest
