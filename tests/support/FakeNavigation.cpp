/*
 * Logs navigation and route search requests and answers them through a FakeAnswerQueue instead of
 * inside the call. The settings that decide an answer are copied when the request is made, so a
 * test must set them beforehand; later changes affect only later requests.
 */
#include "FakeNavigation.h"

void FakeNavigationKit::startServices(std::function<void()> success, std::function<void(const KZError &)> failure)
{
    calls << QStringLiteral("startServices");
    const bool ok = servicesStart;
    m_queue.add(nullptr, [ok, success, failure]() {
        if (ok) {
            if (success)
                success();
        } else if (failure) {
            failure(PlatformError::make(PlatformError::Unavailable, QStringLiteral("导航服务启动失败")));
        }
    }, {});
}

void FakeNavigationKit::planRoute(const GeoCoordinate &startWgs84, const GeoCoordinate &destinationWgs84)
{
    calls << QStringLiteral("plan");
    plans << qMakePair(startWgs84, destinationWgs84);
    // The route is set at once, before the planning answer and whatever that answer will be.
    route = straightRoute(startWgs84, destinationWgs84);
    const QString outcome = planningOutcome;
    // Any other outcome emits nothing, which leaves planning pending.
    m_queue.add(this, [this, outcome]() {
        if (outcome == QLatin1String("finished"))
            finishPlanning();
        else if (outcome == QLatin1String("failed"))
            failPlanning();
        else if (outcome == QLatin1String("cancelled"))
            cancelPlanning();
    }, {});
}

void FakeNavigationKit::showNavigationScreen(bool landscapeAllowed)
{
    calls << (landscapeAllowed ? QStringLiteral("show") : QStringLiteral("show:portrait"));
    navigating = true;
}

void FakeNavigationKit::exitNavigation()
{
    calls << QStringLiteral("exit");
    // Without a screen showing, the call is logged but no exit is announced.
    if (navigating)
        leaveNavigation();
}

void FakeNavigationKit::leaveNavigation(ExitKind kind)
{
    // Cleared before the signal is queued, so its receivers already find isNavigating() false.
    navigating = false;
    m_queue.add(this, [this, kind]() { emit navigationExited(kind); }, {});
}

quint64 FakeDrivingRouteSearch::searchDrivingRoute(const GeoCoordinate &start, const GeoCoordinate &end,
                                                   const QObject *context, Completion done)
{
    searches << qMakePair(start, end);
    const int code = errorCode;
    const PlannedRoute given = answer;
    return m_queue.add(context, [done, code, start, end, given]() {
        // An error code always comes with an empty route, even when answer is filled.
        if (code != kSuccess)
            done(code, PlannedRoute());
        else
            done(code, given.isEmpty() ? NavigationKit::straightRoute(start, end) : given);
    }, {});
}
