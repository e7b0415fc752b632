#pragma once

#include "AppDelegate.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseViewController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "ScreenTestHelpers.h"
#include "UserData.h"

#include <memory>

class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// A logged-in user whose current vehicle is V1, the API on a loopback server, a manual clock and
// a shown window holding a plain root screen.
struct ConditionStage
{
    FakeClock clock;
    FakeApiServer api;
    AppDelegate app;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    AppWindow window;
    BaseUINavigationController *nav = nullptr;

    ConditionStage()
    {
        api.useAsApi();
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = QStringLiteral("V1");
        user->setCurSelectedVechile(vehicle);
        app.setUserData(user);
        app.setIsLogin(true);
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    ~ConditionStage()
    {
        delete nav;
        VelmorTest::flushDeletes();
    }
};
