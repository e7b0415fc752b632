#pragma once

#include "AlertView.h"
#include "AppDelegate.h"
#include "AppRig.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "UserData.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace VelmorTest {

// A screen's class name, or the name of the screen a placeholder stands for; empty for none.
inline QString screenNameOf(const ViewController *screen)
{
    if (const auto *placeholder = qobject_cast<const PlaceholderViewController *>(screen))
        return placeholder->screenName();
    return screen ? QString::fromLatin1(screen->metaObject()->className()) : QString();
}

// The arguments a placeholder was made with; none for a real screen.
inline QVariantMap placeholderArguments(const ViewController *screen)
{
    const auto *placeholder = qobject_cast<const PlaceholderViewController *>(screen);
    return placeholder ? placeholder->arguments() : QVariantMap();
}

// A screen at the root of a navigation stack in the key window, a signed-in session (user
// "wanglei88", id 100238, unless told otherwise), the application delegate not launched and the
// API on a loopback server. A test's own fakes go in ScreenStageWith (below).
struct ScreenStage
{
    // No one signed in: the user data is made but not given to the application delegate.
    struct SignedOut
    {
    };
    static constexpr SignedOut signedOut{};

    FakeClock clock;
    FakeApiServer api;
    FakeAnalytics analytics;
    FakeCredentialStore credentials;
    AppDelegate app;
    AppWindow window;
    BaseUINavigationController *nav = nullptr;
    UserDataPtr user = std::make_shared<UserData>();

    ScreenStage() : ScreenStage(QStringLiteral("100238"), QStringLiteral("wanglei88")) {}
    // The session of `userId` (and `userName` when given).
    explicit ScreenStage(const QString &userId, const QString &userName = {}) : ScreenStage(signedOut)
    {
        user->setUserId(userId);
        if (!userName.isEmpty())
            user->setUserName(userName);
        app.setUserData(user);
        app.setIsLogin(true);
    }
    explicit ScreenStage(SignedOut) { api.useAsApi(); }
    ~ScreenStage()
    {
        window.setRootViewController(nullptr);
        delete nav;
        flushDeletes();
        app.setUserData(nullptr);
        AppRig::clearStore();
    }
    bool show(ViewController *root, const QSize &windowSize = QSize(320, 568))
    {
        nav = new BaseUINavigationController(root);
        window.resize(windowSize);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        return QTest::qWaitForWindowActive(&window);
    }
    // Makes the screen registered as `name` and pushes it without animation; nullptr when the
    // registry makes none of type T.
    template <class T> T *push(const QString &name, const QVariantMap &arguments = {})
    {
        auto *screen = qobject_cast<T *>(ScreenRegistry::create(name, arguments));
        if (screen)
            nav->pushViewController(screen, false);
        return screen;
    }
    template <class T = ViewController> T *top() const { return qobject_cast<T *>(nav->topViewController()); }
    // The top screen's class name, or the name a placeholder stands for.
    QString topName() const { return screenNameOf(top()); }
    // The arguments a placeholder on top was made with.
    QVariantMap topArguments() const { return placeholderArguments(top()); }
    AlertView *alert() { return visibleAlert(&window); }
    QStringList toasts() { return toastTexts(&window); }
    // Lets an alert's dismissal and its block run.
    void settleAlert()
    {
        clock.advance(1000);
        QCoreApplication::processEvents();
    }
    // The requests of `cmd` once there are at least `count` (or after 3 s).
    QList<RecordedRequest> sent(const QString &cmd, int count = 1)
    {
        static_cast<void>(QTest::qWaitFor([&]() { return api.requestsForCmd(cmd).size() >= count; }, 3000));
        return api.requestsForCmd(cmd);
    }
    // True when no request at all went out within a short wait.
    bool nothingSent()
    {
        QTest::qWait(150);
        return api.requests().isEmpty();
    }
};

// A stage with the test's own fakes (`Fakes`, a struct of them): they are made before the stage and
// go after its screens, so no screen outlives a fake it uses.
template <class Fakes> struct ScreenStageWith : Fakes, ScreenStage
{
    using ScreenStage::ScreenStage;
};

} // namespace VelmorTest
