#pragma once

#include "NavigationKit.h"

#include <QObject>
#include <QSet>

// The map kit's driving-route search between two points (BD-09 in and out). The answer comes once,
// from the event loop: error code 0 and the route, or a non-zero code and an empty route.
// Requests of a destroyed context are dropped.
//
// Desktop: a straight one-step route; an invalid point answers kNoRoute.
class DrivingRouteSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSuccess = 0;
    static constexpr int kNoRoute = 4;

    using Completion = std::function<void(int errorCode, const PlannedRoute &route)>;

    using QObject::QObject;

    static DrivingRouteSearch &instance();
    static void setInstance(DrivingRouteSearch *search);

    virtual quint64 searchDrivingRoute(const GeoCoordinate &start, const GeoCoordinate &end, const QObject *context,
                                       Completion done) = 0;
    virtual void cancel(quint64 id) = 0;
};

class StraightRouteSearch : public DrivingRouteSearch
{
    Q_OBJECT
public:
    using DrivingRouteSearch::DrivingRouteSearch;
    quint64 searchDrivingRoute(const GeoCoordinate &start, const GeoCoordinate &end, const QObject *context,
                               Completion done) override;
    void cancel(quint64 id) override;

private:
    QSet<quint64> m_cancelled;
    quint64 m_nextId = 1;
};
