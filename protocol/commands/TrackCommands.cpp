// Commands of the live position, trips and their tracks, and the server's coordinate conversion.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using namespace Qt::StringLiterals;
using CommandMembers::command;

// Builds the request objects for live position, trip segments and their tracks, track sharing,
// driving behaviour and coordinate conversion. Arguments go straight into a braced member list
// that command() packages under a fixed name; only track sharing adds something from the current
// RequestContext. The same vehicle id travels under different keys depending on the command, so a
// key cannot be copied from one method to another. The two conversion methods first turn
// GeoCoordinate values into JSON objects through a shared local helper.
QJsonObject NetProtocolDict::serviceObjsRealTrack(const QJsonValue &objId)
{
    // The vehicle id goes under "paraValue", next to a fixed "paraType" of text "1"; there is no
    // "objId" member in this request.
    return command(u"serviceObjsRealTrack"_s, {{u"paraType"_s, u"1"_s}, {u"paraValue"_s, objId}});
}

QJsonObject NetProtocolDict::getDrivingRecordSwitchByVehicleId(const QJsonValue &vehicleId)
{
    return command(u"getDrivingRecordSwitch"_s, {{u"vehicleId"_s, vehicleId}});
}

// Both times come before the vehicle. All three parameters share one type, so a call with the
// vehicle first would still compile.
QJsonObject NetProtocolDict::trackSegmentListWithTimeBeginEndVehicle(const QJsonValue &beginTime,
                                                                     const QJsonValue &endTime,
                                                                     const QJsonValue &objId)
{
    return command(u"trackSegmentListWithTime"_s,
                   {{u"beginTime"_s, beginTime}, {u"endTime"_s, endTime}, {u"objId"_s, objId}});
}

// Like the segment list, but with recUid added to name one segment. The fixed calls show the
// difference: the list covers a whole day, while this one covers 34 minutes and 25 seconds of
// segment "SEG5521".
QJsonObject NetProtocolDict::segTrackPressDataWithTimeBeginEndVehicleSeg(const QJsonValue &beginTime,
                                                                         const QJsonValue &endTime,
                                                                         const QJsonValue &objId,
                                                                         const QJsonValue &recUid)
{
    return command(u"segTrackPressData"_s, {{u"beginTime"_s, beginTime},
                                            {u"endTime"_s, endTime},
                                            {u"objId"_s, objId},
                                            {u"recUid"_s, recUid}});
}

// The sharing user is not a parameter but is taken from the context when the request is built.
QJsonObject NetProtocolDict::shareTrackWithTimeBeginEndVehicle(const QJsonValue &startTime,
                                                               const QJsonValue &endTime, const QJsonValue &objId)
{
    // The start goes under "startTime" here, while the other time ranges in these track commands
    // use "beginTime". Aligning the keys would change the request.
    return command(u"shareTrack"_s, {{u"startTime"_s, startTime},
                                     {u"endTime"_s, endTime},
                                     {u"objId"_s, objId},
                                     {u"userId"_s, RequestParams::json(RequestContext::current().userId())}});
}

// The key is "vehicleId", not "objId" as in the segment commands. A period may span several days:
// the fixed call covers seven, from the first midnight to 23:59:59 on the last.
QJsonObject NetProtocolDict::vehicleBehaviorWithTimeBeginEndVehicle(const QJsonValue &beginTime,
                                                                    const QJsonValue &endTime,
                                                                    const QJsonValue &vehicleId)
{
    return command(u"vehicleBehaviorDetail"_s,
                   {{u"beginTime"_s, beginTime}, {u"endTime"_s, endTime}, {u"vehicleId"_s, vehicleId}});
}

// Asks about one moment instead of a period, so there is a single "time" member.
QJsonObject NetProtocolDict::getPositionBybjectidTime(const QJsonValue &objId, const QJsonValue &time)
{
    return command(u"getPosition"_s, {{u"objId"_s, objId}, {u"time"_s, time}});
}

namespace {

// Gives a new object with just latitude and longitude, without rounding or range checks. Both
// conversion methods rely on these keys, and the second one adds a further key to the object it
// gets back.
QJsonObject coordinateObject(const GeoCoordinate &coordinate)
{
    return QJsonObject{{u"latitude"_s, coordinate.latitude}, {u"longitude"_s, coordinate.longitude}};
}

} // namespace

// Converts any number of points that share one source and one target map type.
QJsonObject NetProtocolDict::coordinateChangeFromMapTypeToMapTypeCoordinates(const QJsonValue &fromMapType,
                                                                             const QJsonValue &toMapType,
                                                                             const QList<GeoCoordinate> &coordinates)
{
    // Points keep their order and duplicates are not removed, so three coordinates give three
    // entries. An empty list gives an empty array, and the request is still built.
    QJsonArray list;
    for (const GeoCoordinate &coordinate : coordinates)
        list.append(coordinateObject(coordinate));
    // The map types go under "fromCoordinate" and "toCoordinate". The points go under the singular
    // key "coordinate" although the value is an array.
    return command(u"coordinateChange"_s,
                   {{u"fromCoordinate"_s, fromMapType}, {u"toCoordinate"_s, toMapType}, {u"coordinate"_s, list}});
}

// Converts exactly two points that start in different coordinate systems, so the source is stated
// on each point and only the target is a parameter.
QJsonObject NetProtocolDict::coordinatetShakeChangeFromMapTypeToMapTypeFromTo(const QJsonValue &toMapType,
                                                                              const GeoCoordinate &from,
                                                                              const GeoCoordinate &to)
{
    // The label depends on position: from is marked "wgs84" and to is marked "gaode". For the
    // fixed call the first entry holds latitude 31.2304, longitude 121.4737 and fromCoordinate
    // "wgs84". Both parameters have the same type, so swapped arguments would compile and give
    // each point the wrong label.
    QJsonObject first = coordinateObject(from);
    first.insert(u"fromCoordinate"_s, u"wgs84"_s);
    QJsonObject second = coordinateObject(to);
    second.insert(u"fromCoordinate"_s, u"gaode"_s);
    // Unlike "coordinateChange", there is no "fromCoordinate" beside the array, because each entry
    // carries its own. The array order is always from, then to.
    return command(u"coordinateChangeEnhance"_s,
                   {{u"toCoordinate"_s, toMapType}, {u"coordinate"_s, QJsonArray{first, second}}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// The three-point conversion includes a negative latitude, -33.8688, so signs are covered as well
// as order. GeoCoordinate values are written latitude first here, the reverse of the
// longitude-first arguments in the rescue commands.
VELMOR_REGISTER_BUILDER(serviceObjsRealTrack, D::serviceObjsRealTrack(u"V100"_s))
VELMOR_REGISTER_BUILDER(getDrivingRecordSwitchByVehicleId, D::getDrivingRecordSwitchByVehicleId(u"V100"_s))
VELMOR_REGISTER_BUILDER(trackSegmentListWithTimeBeginEndVehicle,
                        D::trackSegmentListWithTimeBeginEndVehicle(u"2024-03-05 00:00:00"_s,
                                                                   u"2024-03-05 23:59:59"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(segTrackPressDataWithTimeBeginEndVehicleSeg,
                        D::segTrackPressDataWithTimeBeginEndVehicleSeg(u"2024-03-05 08:12:40"_s,
                                                                       u"2024-03-05 08:47:05"_s, u"V100"_s,
                                                                       u"SEG5521"_s))
VELMOR_REGISTER_BUILDER(shareTrackWithTimeBeginEndVehicle,
                        D::shareTrackWithTimeBeginEndVehicle(u"2024-03-05 08:12:40"_s, u"2024-03-05 08:47:05"_s,
                                                             u"V100"_s))
VELMOR_REGISTER_BUILDER(vehicleBehaviorWithTimeBeginEndVehicle,
                        D::vehicleBehaviorWithTimeBeginEndVehicle(u"2024-03-04 00:00:00"_s,
                                                                  u"2024-03-10 23:59:59"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(getPositionBybjectidTime, D::getPositionBybjectidTime(u"V100"_s, u"2024-03-05 09:15:00"_s))
VELMOR_REGISTER_BUILDER(coordinateChangeFromMapTypeToMapTypeCoordinates,
                        D::coordinateChangeFromMapTypeToMapTypeCoordinates(
                            u"wgs84"_s, u"gaode"_s,
                            {GeoCoordinate(31.2304, 121.4737), GeoCoordinate(31.5, 120.25),
                             GeoCoordinate(-33.8688, 151.2093)}))
VELMOR_REGISTER_BUILDER(coordinatetShakeChangeFromMapTypeToMapTypeFromTo,
                        D::coordinatetShakeChangeFromMapTypeToMapTypeFromTo(
                            u"gaode"_s, GeoCoordinate(31.2304, 121.4737), GeoCoordinate(31.2285, 121.4781)))
