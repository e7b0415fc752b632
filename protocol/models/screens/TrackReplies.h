#pragma once

// Replies of the position and trip screens: the trip-recording switch, the trips of a time range,
// one trip's track with its totals, the share address of a trip, the driving-behaviour events of
// a range and the server's coordinate conversion.

#include "DetailReply.h"

struct GetDrivingRecordSwitchDetail : KZModel
{
    QString switchVal; // "1": trip recording is on

    static const FieldTable<GetDrivingRecordSwitchDetail> &fields();
};

struct GetDrivingRecordSwitch : DetailReply<GetDrivingRecordSwitch, GetDrivingRecordSwitchDetail> {};

// One trip. A trip shared in a chat message carries only startTime, endTime, recUid and
// vechileObjId.
struct Segment : KZModel
{
    double endLat = 0;
    double endLng = 0;
    QString endLocation;
    QString endTime;
    QString mileAge; // may end in "Km"
    QString recUid;
    float startLat = 0;
    float startLng = 0;
    QString startLocation;
    QString startTime;
    QString vechileObjId;

    static const FieldTable<Segment> &fields();
};

struct TrackSegmentListWithTimeDetail : KZModel
{
    QString averageFuel;
    QString totalFuelAge;
    QString totalMileAge;
    QString fuelCost;
    QList<Segment> segList;

    static const FieldTable<TrackSegmentListWithTimeDetail> &fields();
};

struct TrackSegmentListWithTime : DetailReply<TrackSegmentListWithTime, TrackSegmentListWithTimeDetail> {};

// One point of a trip's track, made from a row of `pointdata`, never read from a reply itself.
struct TrackPoint : KZModel
{
    double longitude = 0;
    double latitude = 0;
    float speed = 0;
    float direction = 0;
    int posMethod = 0;
    int serviceStatus = 0;
    int onlineStatus = 0;
    QJsonValue time; // the row's last column as it came: text, or a number

    static const FieldTable<TrackPoint> &fields();
    // The point of one row: longitude, latitude, speed, direction, posMethod, serviceStatus,
    // onlineStatus, time. None for a row that is not a list, has fewer columns or holds no number
    // where one is read.
    static std::optional<TrackPoint> fromRow(const QJsonValue &row);
};

struct SegTrackPressDataDetail : KZModel
{
    QString totalMileAge;
    QString totalFuelAge;
    QString duration;
    QString averageSpeed;
    QString averageFuel;
    QString fuelCost;
    QStringList metadata;  // column names of pointdata
    QJsonArray pointdata;  // the track as rows of eight values
    QList<TrackPoint> points; // made from pointdata; a malformed row is left out

    static const FieldTable<SegTrackPressDataDetail> &fields();
    // Stores the rows and makes `points` from them.
    void setPointdata(const QJsonArray &rows);
};

struct SegTrackPressData : DetailReply<SegTrackPressData, SegTrackPressDataDetail> {};

struct ShareTrackDetail : KZModel
{
    QString shareMsg;
    QString startLoc;
    QString endLoc;
    QString url;

    static const FieldTable<ShareTrackDetail> &fields();
};

struct ShareTrack : DetailReply<ShareTrack, ShareTrackDetail> {};

struct VehicleBehavior : KZModel
{
    QString behaviorType; // 1 harsh acceleration, 2 harsh deceleration, 3 sharp turn, 4 harsh braking
    QString startTime;
    QString startLongitude;
    QString startLatitude;

    static const FieldTable<VehicleBehavior> &fields();
};

struct VehicleBehaviorDetail : KZModel
{
    double hAccelerateTimes = 0;
    double hDecelerateTimes = 0;
    double hSwerveTimes = 0;
    double hBrakeTimes = 0;
    QList<VehicleBehavior> dataList;

    static const FieldTable<VehicleBehaviorDetail> &fields();
};

// Reply to `vehicleBehaviorDetail`.
struct VehicleBehaviorData : DetailReply<VehicleBehaviorData, VehicleBehaviorDetail> {};

struct coordinate : KZModel
{
    double longitude = 0;
    double latitude = 0;

    static const FieldTable<coordinate> &fields();
};

struct CoordinateChangeDetail : KZModel
{
    QList<::coordinate> coordinate; // in the order the points were sent

    static const FieldTable<CoordinateChangeDetail> &fields();
};

struct CoordinateChange : DetailReply<CoordinateChange, CoordinateChangeDetail> {};
