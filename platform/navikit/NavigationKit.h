#pragma once

#include "PlatformTypes.h"

#include <QList>
#include <QObject>
#include <functional>

// A route between two points: steps of coordinates in the caller's datum, in driving order.
struct RouteStep
{
    QList<GeoCoordinate> points;
    double distanceMeters = 0;
    QString instruction;
};

struct PlannedRoute
{
    GeoCoordinate start;
    GeoCoordinate destination;
    QList<RouteStep> steps;
    double distanceMeters = 0;
    bool isEmpty() const { return steps.isEmpty(); }
};

// The turn-by-turn navigation kit: services started once, route planning between two WGS-84
// points with one of three outcomes (finished, failed, cancelled), guidance screens that later
// report their exit. Planning and exit outcomes are signals, always sent from the event loop.
//
// Desktop: a straight route; planning fails for an invalid point; the guidance is a small window
// with the remaining distance and heading and a "退出导航" button.
class NavigationKit : public QObject
{
    Q_OBJECT
public:
    enum class ExitKind { NavigationScreen, DeclarationScreen };
    Q_ENUM(ExitKind)

    using QObject::QObject;

    static NavigationKit &instance();
    static void setInstance(NavigationKit *kit);

    // The application key (a build setting) given at launch.
    virtual void initWithAppKey(const QString &key) = 0;
    // Asynchronous; exactly one of the two callbacks runs.
    virtual void startServices(std::function<void()> success, std::function<void(const KZError &)> failure) = 0;
    virtual void planRoute(const GeoCoordinate &startWgs84, const GeoCoordinate &destinationWgs84) = 0;
    // Shows the guidance for the last planned route; `landscapeAllowed` as the kit is asked.
    virtual void showNavigationScreen(bool landscapeAllowed = true) = 0;
    // Closes the guidance; the exit is reported with navigationExited.
    virtual void exitNavigation() = 0;
    virtual bool isNavigating() const = 0;
    virtual PlannedRoute plannedRoute() const = 0;

    // A straight two-point route (what the desktop kits plan).
    static PlannedRoute straightRoute(const GeoCoordinate &start, const GeoCoordinate &destination);

signals:
    void planningFinished();
    void planningFailed(const KZError &error);
    void planningCancelled();
    void navigationExited(NavigationKit::ExitKind kind);
};
