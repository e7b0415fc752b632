#pragma once

#include "DetailReply.h"

#include <QList>
#include <QString>
#include <optional>

// Where the dispatched rescue or survey vehicle is, as texts the server composes.
struct VehiclePositionDetail : KZModel
{
    QString applyTime;
    QString userLongitude; // the user's point
    QString userLatitude;
    QString resuceLongitude; // the dispatched vehicle
    QString resuceLatitude;
    QString distance;
    QString speed;
    QString reachTime;
    QString note;            // status text for the banner
    QString resuceDirection; // heading, degrees
    QString rescueStartTime; // "yyyy-MM-dd HH:mm:ss"
    QString rescueVehicleId; // object id for the segment track

    static const FieldTable<VehiclePositionDetail> &fields();
};

// Reply to resuceDynamicInfo. A reply without a `detail` object leaves it empty.
struct VehiclePosition : DetailReply<VehiclePosition, std::optional<VehiclePositionDetail>>
{
};

// One point of a segment track.
struct SegTrackPath : KZModel
{
    QString longitude;
    QString latitude;
    QString speed;
    QString direction;
    QString posMethod;
    QString serviceStatus;
    QString onlineStatus;
    QString time;

    static const FieldTable<SegTrackPath> &fields();
};

struct SOSSegTrackPathDetail : KZModel
{
    QList<SegTrackPath> pointList;

    static const FieldTable<SOSSegTrackPathDetail> &fields();
};

// Reply to segTrackData.
struct SOSSegTrackPath : DetailReply<SOSSegTrackPath, SOSSegTrackPathDetail>
{
};
