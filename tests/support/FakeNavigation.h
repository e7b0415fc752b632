#pragma once

#include "DrivingRouteSearch.h"
#include "FakeAnswerQueue.h"
#include "KVDLocationNavigation.h"
#include "NavigationKit.h"

#include <QStringList>

// Records the navigation kit's calls. Services start as `servicesStart` says; planning answers
// as `planningOutcome` says ("finished", "failed", "cancelled", or "" to stay pending until a
// test calls finishPlanning/failPlanning/cancelPlanning). leaveNavigation() plays the user's exit.
class FakeNavigationKit : public NavigationKit
{
    Q_OBJECT
public:
    FakeNavigationKit() { NavigationKit::setInstance(this); }
    ~FakeNavigationKit() override { NavigationKit::setInstance(nullptr); }

    void initWithAppKey(const QString &key) override { calls << QStringLiteral("init:") + key; }
    void startServices(std::function<void()> success, std::function<void(const KZError &)> failure) override;
    void planRoute(const GeoCoordinate &startWgs84, const GeoCoordinate &destinationWgs84) override;
    void showNavigationScreen(bool landscapeAllowed = true) override;
    void exitNavigation() override;
    bool isNavigating() const override { return navigating; }
    PlannedRoute plannedRoute() const override { return route; }

    void finishPlanning() { emit planningFinished(); }
    void failPlanning() { emit planningFailed(PlatformError::make(PlatformError::InvalidArgument, QStringLiteral("路径规划失败"))); }
    void cancelPlanning() { emit planningCancelled(); }
    void leaveNavigation(ExitKind kind = ExitKind::NavigationScreen);

    bool servicesStart = true;
    QString planningOutcome = QStringLiteral("finished");
    QStringList calls; // "init:KEY", "startServices", "plan", "show", "exit"
    QList<QPair<GeoCoordinate, GeoCoordinate>> plans;
    PlannedRoute route;
    bool navigating = false;

private:
    FakeAnswerQueue m_queue;
};

class FakeDrivingRouteSearch : public DrivingRouteSearch
{
    Q_OBJECT
public:
    FakeDrivingRouteSearch() { DrivingRouteSearch::setInstance(this); }
    ~FakeDrivingRouteSearch() override { DrivingRouteSearch::setInstance(nullptr); }

    quint64 searchDrivingRoute(const GeoCoordinate &start, const GeoCoordinate &end, const QObject *context,
                               Completion done) override;
    void cancel(quint64 id) override { cancelled << id; m_queue.cancel(id); }

    int errorCode = kSuccess; // answered to every search; success gives a straight route
    PlannedRoute answer;      // given on success in place of the straight route when not empty
    QList<QPair<GeoCoordinate, GeoCoordinate>> searches;
    QList<quint64> cancelled;

private:
    FakeAnswerQueue m_queue;
};

// Records the turn-by-turn hand-offs in place of planning a route; installed as the shared
// KVDLocationNavigation while it lives (the one installed before comes back afterwards).
class RecordingNavigation : public KVDLocationNavigation
{
public:
    struct HandOff
    {
        GeoCoordinate from;
        QString nameFrom;
        GeoCoordinate to;
        QString nameTo;
    };
    RecordingNavigation() : m_previous(&KVDLocationNavigation::getInstance()) { KVDLocationNavigation::setInstance(this); }
    ~RecordingNavigation() override { KVDLocationNavigation::setInstance(m_previous); }
    void mapNaviFromCoorNameFromCoorToNameToComplete(const GeoCoordinate &from, const QString &nameFrom,
                                                     const GeoCoordinate &to, const QString &nameTo,
                                                     Completion) override
    {
        handOffs.append({from, nameFrom, to, nameTo});
    }
    QList<HandOff> handOffs;

private:
    KVDLocationNavigation *m_previous;
};
