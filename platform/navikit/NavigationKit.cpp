/*
 * Builds the plainest route: one step joining both points, its length from GeoMath. The route
 * total is copied from that step, so the two figures agree, and isEmpty() is false.
 */
#include "NavigationKit.h"

#include "DesktopNavigationKit.h"
#include "ServiceSlot.h"

VELMOR_SERVICE_INSTANCE(NavigationKit, DesktopNavigationKit)

PlannedRoute NavigationKit::straightRoute(const GeoCoordinate &start, const GeoCoordinate &destination)
{
    PlannedRoute route;
    route.start = start;
    route.destination = destination;
    RouteStep step;
    step.points = {start, destination};
    step.distanceMeters = GeoMath::distanceMeters(start, destination);
    step.instruction = QStringLiteral("沿直线行驶");
    route.steps << step;
    route.distanceMeters = step.distanceMeters;
    return route;
}
