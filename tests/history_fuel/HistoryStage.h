#pragma once

#include "AppDelegate.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseViewController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "UserData.h"

#include <memory>

class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// A logged-in user whose current vehicle is V1 (record id R1, store A1), the API on a loopback
// server, a manual clock at 1 June 2024 and a shown window holding a plain root screen.
struct HistoryStage
{
    FakeClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
    FakeApiServer api;
    AppDelegate app;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    AppWindow window;
    BaseUINavigationController *nav = nullptr;

    HistoryStage()
    {
        api.useAsApi();
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = QStringLiteral("V1");
        vehicle->objectId = QStringLiteral("R1");
        vehicle->authId = QStringLiteral("A1");
        user->setCurSelectedVechile(vehicle);
        app.setUserData(user);
        app.setIsLogin(true);
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    ~HistoryStage()
    {
        delete nav;
        VelmorTest::flushDeletes();
    }

    template <class T> T *push(const QString &name)
    {
        auto *screen = qobject_cast<T *>(ScreenRegistry::create(name));
        if (screen)
            nav->pushViewController(screen, false);
        return screen;
    }
};
