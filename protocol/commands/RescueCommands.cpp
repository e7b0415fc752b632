// Commands of the SOS, rescue and accident-report services.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using CommandMembers::command;

using namespace Qt::StringLiterals;

// Builds the request objects for roadside rescue, accident reports, dealer lookups, track data and
// file uploads. Each method pairs a fixed command name with a set of named members, hands both to
// command() and returns the resulting QJsonObject; sending it is left to the caller. Members
// mostly come straight from the arguments, without checks. The two paged rescue lists also run
// their members through carrierDeptIdVehicleFirst(), and the dealer detail reads the current
// RequestContext, so the same arguments can give a different request there. The methods keep no
// state and need no order of calls.
QJsonObject NetProtocolDict::getSOSListwithTypePageNoOnePageNum(const QJsonValue &vehicleId, const QJsonValue &pageNo,
                                                                const QJsonValue &onePageNum)
{
    // Only the vehicle and the paging go in. The method name also speaks of a type, but none is
    // taken or set here.
    RequestParams params{{u"vehicleId"_s, vehicleId}, {u"pageNo"_s, pageNo}, {u"onePageNum"_s, onePageNum}};
    // The spelling "resuceOrgList" is part of the command name. It is a plain string, so the
    // compiler will not notice if it is changed.
    return command(u"resuceOrgList"_s, params.carrierDeptIdVehicleFirst());
}

// Asks for the detail of a single dealer, with the position sent along. The deptId argument is a
// fallback, not a command to use that store.
QJsonObject NetProtocolDict::get4SListwithVehicleIdDeptIdLongitudeLatitude(const QJsonValue &vehicleId,
                                                                           const QJsonValue &deptId,
                                                                           const QJsonValue &longitude,
                                                                           const QJsonValue &latitude)
{
    // The vehicle's own dealer whenever it has one; the store asked for only otherwise.
    RequestParams params{{u"vehicleId"_s, vehicleId}, {u"latitude"_s, latitude}, {u"longitude"_s, longitude}};
    // The order of the two candidates is the rule: the current vehicle's id is tried first and the
    // argument second. With the fixed call below, "S4S07" is used only if the context's id is
    // blank. Swapping them would let the caller's store override the vehicle's own dealer.
    params.setFirstNonBlank(u"deptId"_s, RequestParams::json(RequestContext::current().currentVehicleAuthId()),
                            deptId);
    return command(u"departmentDetail"_s, params);
}

// Takes only the vehicle id and passes it on as given, so the caller has to have a usable one.
QJsonObject NetProtocolDict::getSOSVehicleId(const QJsonValue &vehicleId)
{
    return command(u"vehicleRescueDetail"_s, {{u"vehicleId"_s, vehicleId}});
}

// Has the same single member as getSOSVehicleId(). Only the command name separates reporting a
// rescue from asking for its detail, so take care when copying one from the other.
QJsonObject NetProtocolDict::reportRescueVehicleId(const QJsonValue &vehicleId)
{
    return command(u"reportRescue"_s, {{u"vehicleId"_s, vehicleId}});
}

// Sends only the vehicle id. The accident report itself, with its time, place and photos, is built
// by the vehicleReportDanger method further down.
QJsonObject NetProtocolDict::getReportDangerousState(const QJsonValue &vehicleId)
{
    return command(u"vehicleDangerDetail"_s, {{u"vehicleId"_s, vehicleId}});
}

QJsonObject NetProtocolDict::getSOSDeptListwithTypeCityIdLongitudeLatitudePageNoOnePageNum(
    const QJsonValue &type, const QJsonValue &cityId, const QJsonValue &longitude, const QJsonValue &latitude,
    const QJsonValue &pageNo, const QJsonValue &onePageNum)
{
    // Type, city, position and paging are keyed by name, so their order in this list need not
    // follow the parameter order.
    RequestParams params{{u"type"_s, type},         {u"cityId"_s, cityId}, {u"longitude"_s, longitude},
                         {u"latitude"_s, latitude}, {u"pageNo"_s, pageNo}, {u"onePageNum"_s, onePageNum}};
    // The helper runs once the six members are in place, and its result is what gets packaged, as
    // in the other paged rescue list.
    return command(u"sosDeptList"_s, params.carrierDeptIdVehicleFirst());
}

// The store id is left unnamed and is not passed on, so the request depends on the position alone.
// In the fixed call below, "S4S07" does not reach the members, while 121.473701 and 31.230416 do.
QJsonObject NetProtocolDict::get4SstoreIdLongitudeLatitude(const QJsonValue & /*storeId*/, const QJsonValue &longitude,
                                                           const QJsonValue &latitude)
{
    return command(u"gjqueryMultiSet"_s, {{u"longitude"_s, longitude}, {u"latitude"_s, latitude}});
}

// The type is an int and becomes a JSON number, while the vehicle id keeps whatever JSON type the
// caller gave it. The spelling "resuce" occurs in both the command name and the member key.
QJsonObject NetProtocolDict::sosResuceTypeUserVehicleId(int resuceType, const QJsonValue &userVehicleId)
{
    return command(u"resuceDynamicInfo"_s, {{u"resuceType"_s, resuceType}, {u"userVehicleId"_s, userVehicleId}});
}

// Both times are passed on as given: their format and order are not checked here. The fixed call
// uses full date and time text for a span of 90 minutes.
QJsonObject NetProtocolDict::sosSegTrackDataObjIdBeginTimeEndTime(const QJsonValue &objId,
                                                                  const QJsonValue &beginTime,
                                                                  const QJsonValue &endTime)
{
    return command(u"segTrackData"_s, {{u"objId"_s, objId}, {u"beginTime"_s, beginTime}, {u"endTime"_s, endTime}});
}

// JSON has no type for raw bytes, so binary content must already be text when it arrives. No
// encoding is done here, and the whole file travels as one member.
QJsonObject NetProtocolDict::saveFileFileTypeFilePathFileContent(const QJsonValue &fileType,
                                                                 const QJsonValue &filePath,
                                                                 const QJsonValue &fileContent)
{
    return command(u"saveFile"_s,
                   {{u"fileType"_s, fileType}, {u"filePath"_s, filePath}, {u"fileContent"_s, fileContent}});
}

// Builds the accident report. All twelve parameters have the same type, so the compiler accepts
// two swapped arguments without a word; check the order at each call, above all longitude before
// latitude at the end.
QJsonObject NetProtocolDict::
    vehicleReportDangerVehicleIdUserIdInsuranceIdMobilePhoneOccurTimeReportTimeDetailRealNamePhotoUrlsSosAdressUserLongitudeUserLatitude(
        const QJsonValue &vehicleId, const QJsonValue &userId, const QJsonValue &insuranceId,
        const QJsonValue &mobilePhone, const QJsonValue &occurTime, const QJsonValue &reportTime,
        const QJsonValue &detail, const QJsonValue &realName, const QJsonValue &photoUrls,
        const QJsonValue &sosAdress, const QJsonValue &userLongitude, const QJsonValue &userLatitude)
{
    // The keys match the parameter names except for "address", which is filled from sosAdress.
    // Latitude stands before longitude here, the reverse of the signature, which is harmless
    // because values are bound by key. Several photos share one value: the fixed call joins two
    // paths with a semicolon, and nothing here splits or joins them.
    return command(u"vehicleReportDanger"_s, {{u"vehicleId"_s, vehicleId},
                                              {u"userId"_s, userId},
                                              {u"address"_s, sosAdress},
                                              {u"insuranceId"_s, insuranceId},
                                              {u"mobilePhone"_s, mobilePhone},
                                              {u"occurTime"_s, occurTime},
                                              {u"reportTime"_s, reportTime},
                                              {u"detail"_s, detail},
                                              {u"realName"_s, realName},
                                              {u"photoUrls"_s, photoUrls},
                                              {u"userLatitude"_s, userLatitude},
                                              {u"userLongitude"_s, userLongitude}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// Each entry gives the method's name and one complete call to it. Longitude comes before latitude
// in these calls; 121.473701 could not be a latitude, which helps to spot a swap. The literals
// alone do not settle the dealer detail, since it also depends on the context in force.
VELMOR_REGISTER_BUILDER(getSOSListwithTypePageNoOnePageNum, D::getSOSListwithTypePageNoOnePageNum(u"V100"_s, 0, 10))
VELMOR_REGISTER_BUILDER(get4SListwithVehicleIdDeptIdLongitudeLatitude,
                        D::get4SListwithVehicleIdDeptIdLongitudeLatitude(u"V100"_s, u"S4S07"_s, u"121.473701"_s,
                                                                         u"31.230416"_s))
VELMOR_REGISTER_BUILDER(getSOSVehicleId, D::getSOSVehicleId(u"V100"_s))
VELMOR_REGISTER_BUILDER(reportRescueVehicleId, D::reportRescueVehicleId(u"V100"_s))
VELMOR_REGISTER_BUILDER(getReportDangerousState, D::getReportDangerousState(u"V100"_s))
VELMOR_REGISTER_BUILDER(getSOSDeptListwithTypeCityIdLongitudeLatitudePageNoOnePageNum,
                        D::getSOSDeptListwithTypeCityIdLongitudeLatitudePageNoOnePageNum(
                            u"2"_s, u"310100"_s, u"121.473701"_s, u"31.230416"_s, 0, 10))
VELMOR_REGISTER_BUILDER(get4SstoreIdLongitudeLatitude,
                        D::get4SstoreIdLongitudeLatitude(u"S4S07"_s, u"121.473701"_s, u"31.230416"_s))
VELMOR_REGISTER_BUILDER(sosResuceTypeUserVehicleId, D::sosResuceTypeUserVehicleId(1, u"V100"_s))
VELMOR_REGISTER_BUILDER(sosSegTrackDataObjIdBeginTimeEndTime,
                        D::sosSegTrackDataObjIdBeginTimeEndTime(u"RV5"_s, u"2024-03-05 08:00:00"_s,
                                                                u"2024-03-05 09:30:00"_s))
VELMOR_REGISTER_BUILDER(saveFileFileTypeFilePathFileContent,
                        D::saveFileFileTypeFilePathFileContent(u"jpg"_s, u"/upload/vovivir/"_s, u"/9j/4AAQSkZJRg=="_s))
VELMOR_REGISTER_BUILDER(
    vehicleReportDangerVehicleIdUserIdInsuranceIdMobilePhoneOccurTimeReportTimeDetailRealNamePhotoUrlsSosAdressUserLongitudeUserLatitude,
    D::vehicleReportDangerVehicleIdUserIdInsuranceIdMobilePhoneOccurTimeReportTimeDetailRealNamePhotoUrlsSosAdressUserLongitudeUserLatitude(
        u"V100"_s, u"U1001"_s, u"INS3"_s, u"13800000001"_s, u"2024-03-05 08:10:00"_s, u"2024-03-05 08:25:00"_s,
        u"追尾"_s, u"张三"_s, u"/upload/vovivir/a.jpg;/upload/vovivir/b.jpg"_s, u"延安西路"_s, u"121.473701"_s,
        u"31.230416"_s))
