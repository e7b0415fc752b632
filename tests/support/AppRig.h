#pragma once

#include "AppDelegate.h"
#include "FakeApiServer.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "FakeLocation.h"
#include "FakeNavigation.h"
#include "KVDLocationNavigation.h"

#include <QStringList>
#include <memory>

class AlertView;

// The application delegate against FakeApiServer (as the API, with the init, signin, unread-count
// and push-id replies) and the platform fakes, with a navigation hand-off of its own:
//
//     AppRig rig;
//     QVERIFY(rig.loggedIn(Qt::ApplicationHidden));   // launched, logged in, home stack shown
//     ... rig.api.requests() holds only what the test caused ...
struct AppRig
{
    FakeApiServer api;
    FakePushService push;
    FakePaymentKit payment;
    FakePositionSource position;
    FakeReverseGeocoder geocoder;
    FakeAnalytics analytics;
    FakeShareKit share;
    FakeNavigationKit navi;
    FakeCredentialStore credentials;
    KVDLocationNavigation navigation;
    std::unique_ptr<AppDelegate> app;

    AppRig();
    ~AppRig();

    AppDelegate &launch();
    // Launches, logs in by hand and waits for the home stack; the requests and the navigation
    // kit's calls so far are cleared.
    bool loggedIn(Qt::ApplicationState state);

    int count(const QString &cmd) const;
    AlertView *alert() const;
    QStringList toasts() const;

    // Empties the object store and the preferences (between tests).
    static void clearStore();
};
