#pragma once

#include "MapAnnotation.h"
#include "MapOverlay.h"
#include "TrackReplies.h"

// The map objects of a drawn trip: one coloured piece of the track, the start and end pins, and a
// driving-behaviour event marker.

// A piece of a track between two consecutive points, with the mean speed (km/h) of the two.
class CustomMKPolyline : public MapPolyline
{
    Q_OBJECT
public:
    explicit CustomMKPolyline(const QList<MapCoordinate> &coordinates = {}, QObject *parent = nullptr)
        : MapPolyline(coordinates, parent)
    {
    }
    static CustomMKPolyline *polylineWithCoordinates(const QList<MapCoordinate> &coordinates,
                                                     QObject *parent = nullptr)
    {
        return new CustomMKPolyline(coordinates, parent);
    }

    float aveSpeed() const { return m_aveSpeed; }
    void setAveSpeed(float speed) { m_aveSpeed = speed; }

private:
    float m_aveSpeed = 0;
};

// The start (type 256) or end (type 257) pin of a track.
class TrackPointAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    static constexpr int kStartType = 256;
    static constexpr int kEndType = 257;

    explicit TrackPointAnnotation(QObject *parent = nullptr) : MapAnnotation(parent) {}

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const TrackPoint &point() const { return m_point; }
    void setPoint(const TrackPoint &point) { m_point = point; }

private:
    int m_type = 0;
    TrackPoint m_point;
};

// A driving-behaviour event at its start position; no title or subtitle.
class VehicleBehaviorAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit VehicleBehaviorAnnotation(QObject *parent = nullptr) : MapAnnotation(parent) {}

    const VehicleBehavior &vehicleBehaviorInfo() const { return m_info; }
    void setVehicleBehaviorInfo(const VehicleBehavior &info) { m_info = info; }

private:
    VehicleBehavior m_info;
};
