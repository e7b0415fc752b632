#pragma once

#include "DetailReply.h"
#include "Vehicle.h"

// The live position of a vehicle: the vehicle record plus its current and previous fix.
// `ispublic`, `onlineStatus` and `serviceTypeDesc` are the vehicle's own members.
struct RealTrackObj : Vehicle
{
    float posSpeed = 0;     // km/h
    float posDirection = 0; // degrees
    int deviceStatus = 0;
    QString qtr;
    QString updateStatusTime;
    QString lastPosTime;
    QString lastLongitude; // previous fix, as text
    QString lastLatitude;
    float lastPosSpeed = 0;
    float lastPosDirection = 0;

    static const FieldTable<RealTrackObj> &fields();
};

struct ServiceObjsRealTrackDetail : KZModel
{
    QList<RealTrackObj> objList; // the position screen uses the first element

    static const FieldTable<ServiceObjsRealTrackDetail> &fields();
};

// Reply to serviceObjsRealTrack.
struct ServiceObjsRealTrack : DetailReply<ServiceObjsRealTrack, ServiceObjsRealTrackDetail>
{
};
