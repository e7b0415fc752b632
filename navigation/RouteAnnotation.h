#pragma once

#include "MapAnnotation.h"

// A marker of the route guidance: `type` 0 for the receiver and the route's start, 1 for the
// sender and the route's end.
class RouteAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    RouteAnnotation(int type, MapCoordinate coordinate, const QString &title = QString(), QObject *parent = nullptr);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

private:
    int m_type = 0;
};
