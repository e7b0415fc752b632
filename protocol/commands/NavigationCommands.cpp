// Commands of navigation requests, pick-me-up and public vehicles.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using CommandMembers::command;

using namespace Qt::StringLiterals;

// Builds the requests for finding vehicles, sending a destination to another user and handling
// pick-me-up records. The methods pass a command name and a parameter list to command() and return
// its result, without checking the arguments. Most values come from the caller; the exceptions are
// the map type, one fixed flag and the user id of a navigation request, which is read from the
// current RequestContext. The later steps on one record need its recdId, which the caller has to
// supply, as no id is kept here. The registrations at the end call each builder with fixed
// arguments.
QJsonObject NetProtocolDict::searchVehicle4trevlin4personalMobileIdName(const QJsonValue &lpno,
                                                                        const QJsonValue &mobile,
                                                                        const QJsonValue &idName)
{
    // The caller supplies the plate, the mobile number and the name. The map type comes from
    // mapType(), and unpublicFlag is the text 1 for each search, so neither can be chosen through
    // the arguments.
    return command(u"searchVehicle4trevlin4personal"_s, {{u"lpno"_s, lpno},
                                                         {u"mobile"_s, mobile},
                                                         {u"idName"_s, idName},
                                                         {u"mapType"_s, mapType()},
                                                         {u"unpublicFlag"_s, u"1"_s}});
}

// The area is given by two corners, each with longitude before latitude. In the fixed call the
// left corner is 121.400000, 31.300000 and the right one 121.550000, 31.150000, so left is the
// north-west corner and right the south-east one. The corners are neither sorted nor compared, so
// they go out as the caller gives them.
QJsonObject NetProtocolDict::
    findVehicleListWithLeftLongitudeWithLeftLatitudeWithRightLongitudeWithRightLatitudeWithServiceTypeWithPageNoWithOnePageNum(
        const QJsonValue &leftLongitude, const QJsonValue &leftLatitude, const QJsonValue &rightLongitude,
        const QJsonValue &rightLatitude, const QJsonValue &serviceType, const QJsonValue &pageNo,
        const QJsonValue &onePageNum)
{
    return command(u"findVehicleList"_s, {{u"leftLongitude"_s, leftLongitude},
                                          {u"leftLatitude"_s, leftLatitude},
                                          {u"rightLongitude"_s, rightLongitude},
                                          {u"rightLatitude"_s, rightLatitude},
                                          {u"serviceType"_s, serviceType},
                                          {u"pageNo"_s, pageNo},
                                          {u"onePageNum"_s, onePageNum}});
}

// Searches around one point and uses its own command, findVehicleListByPoint, where the search by
// two corners uses findVehicleList. No radius is part of the request. The serviceType may be
// passed as QJsonValue::Undefined, as both fixed calls do.
QJsonObject NetProtocolDict::findVehicleListWithLongitudeWithLatitudeWithServiceTypeWithPageNoWithOnePageNum(
    const QJsonValue &longitude, const QJsonValue &latitude, const QJsonValue &serviceType, const QJsonValue &pageNo,
    const QJsonValue &onePageNum)
{
    return command(u"findVehicleListByPoint"_s, {{u"longitude"_s, longitude},
                                                 {u"latitude"_s, latitude},
                                                 {u"serviceType"_s, serviceType},
                                                 {u"pageNo"_s, pageNo},
                                                 {u"onePageNum"_s, onePageNum}});
}

// The receiver and the receiving vehicle come from the caller, but the sender does not: userId is
// taken from the current context. The context therefore has to hold the right user before this is
// called. The spelling receivedUsreId is the key that is sent, so correcting it in one place would
// change the request.
QJsonObject NetProtocolDict::sendNavigateReceivedUsreIdLongitudeLatitudeReceivedVehicleIdAddress(
    const QJsonValue &receivedUsreId, const QJsonValue &longitude, const QJsonValue &latitude,
    const QJsonValue &receivedVehicleId, const QJsonValue &address)
{
    return command(u"navigateVehicle"_s,
                   {{u"receivedUsreId"_s, receivedUsreId},
                    {u"longitude"_s, longitude},
                    {u"latitude"_s, latitude},
                    {u"receivedVehicleId"_s, receivedVehicleId},
                    {u"address"_s, address},
                    {u"userId"_s, RequestParams::json(RequestContext::current().userId())}});
}

// Uses the record id of a navigation request, NR31 in the fixed call. The pick-me-up records have
// their own command in pickMeUpDetailByRecdId(), although the key recdId is the same.
QJsonObject NetProtocolDict::navigateDetail(const QJsonValue &recdId)
{
    return command(u"navigateDetail"_s, {{u"recdId"_s, recdId}});
}

// Unlike the navigation request, the caller passes userId here and the context is not read. The
// vehicle goes out as vehicleId, not as receivedVehicleId. In the fixed call U2002 is the
// receiver, U1001 the userId and V100 the vehicle; both ids are plain values, so swapping them
// compiles and reverses the roles.
QJsonObject NetProtocolDict::pickMeUpByReceivedUsreIdLongitudeLatitudeUserIdVehicleIdAddress(
    const QJsonValue &receivedUsreId, const QJsonValue &longitude, const QJsonValue &latitude,
    const QJsonValue &userId, const QJsonValue &vehicleId, const QJsonValue &address)
{
    return command(u"pickMeUp"_s, {{u"receivedUsreId"_s, receivedUsreId},
                                   {u"longitude"_s, longitude},
                                   {u"latitude"_s, latitude},
                                   {u"userId"_s, userId},
                                   {u"vehicleId"_s, vehicleId},
                                   {u"address"_s, address}});
}

// Lists by the receiver's id, the same key that
// pickMeUpByReceivedUsreIdLongitudeLatitudeUserIdVehicleIdAddress() fills with its first argument.
// The page number comes before the page length, so 0, 10 gives pageNo 0 and onePageNum 10.
QJsonObject NetProtocolDict::pickMeUpListByrReceivedUsreIdPageNoOnePageNum(const QJsonValue &receivedUsreId,
                                                                           const QJsonValue &pageNo,
                                                                           const QJsonValue &onePageNum)
{
    return command(u"pickMeUpList"_s,
                   {{u"receivedUsreId"_s, receivedUsreId}, {u"pageNo"_s, pageNo}, {u"onePageNum"_s, onePageNum}});
}

// Carries the receiver's id and no recdId, so the caller can't pick out a single record with this
// request.
QJsonObject NetProtocolDict::cleanPickMeUpByrReceivedUsreId(const QJsonValue &receivedUsreId)
{
    return command(u"cleanPickMeUp"_s, {{u"receivedUsreId"_s, receivedUsreId}});
}

// One request serves both searches, by name and by plate. The fixed call passes
// QJsonValue::Undefined for the name and sets just the plate, so this builder has to accept a
// missing name.
QJsonObject NetProtocolDict::searchUserOrVehByRealNameLpnoPageNoOnePageNum(const QJsonValue &realName,
                                                                           const QJsonValue &lpno,
                                                                           const QJsonValue &pageNo,
                                                                           const QJsonValue &onePageNum)
{
    return command(u"searchUserOrVeh"_s, {{u"realName"_s, realName},
                                          {u"lpno"_s, lpno},
                                          {u"pageNo"_s, pageNo},
                                          {u"onePageNum"_s, onePageNum}});
}

QJsonObject NetProtocolDict::pickMeUpDetailByRecdId(const QJsonValue &recdId)
{
    return command(u"pickMeUpDetail"_s, {{u"recdId"_s, recdId}});
}

// Answers one pick-me-up record: recdId says which, and status carries the answer as the caller
// gives it. In the fixed call PK8 is the same record id that the detail request uses, with status
// 1 and vehicle V100.
QJsonObject NetProtocolDict::echoPickMeUpByRecdIdStatusVehicleId(const QJsonValue &recdId, const QJsonValue &status,
                                                                 const QJsonValue &vehicleId)
{
    return command(u"echoPickMeUp"_s, {{u"recdId"_s, recdId}, {u"status"_s, status}, {u"vehicleId"_s, vehicleId}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// The page values are texts in the two vehicle searches, such as 0 and 20, and numbers in the
// lists further down. Both compile because these parameters are QJsonValue.
VELMOR_REGISTER_BUILDER(searchVehicle4trevlin4personalMobileIdName,
                        D::searchVehicle4trevlin4personalMobileIdName(u"沪A12345"_s, u""_s, u""_s))
VELMOR_REGISTER_BUILDER(
    findVehicleListWithLeftLongitudeWithLeftLatitudeWithRightLongitudeWithRightLatitudeWithServiceTypeWithPageNoWithOnePageNum,
    D::findVehicleListWithLeftLongitudeWithLeftLatitudeWithRightLongitudeWithRightLatitudeWithServiceTypeWithPageNoWithOnePageNum(
        u"121.400000"_s, u"31.300000"_s, u"121.550000"_s, u"31.150000"_s, QJsonValue::Undefined, u"0"_s, u"20"_s))
VELMOR_REGISTER_BUILDER(findVehicleListWithLongitudeWithLatitudeWithServiceTypeWithPageNoWithOnePageNum,
                        D::findVehicleListWithLongitudeWithLatitudeWithServiceTypeWithPageNoWithOnePageNum(
                            u"121.473701"_s, u"31.230416"_s, QJsonValue::Undefined, u"1"_s, u"20"_s))
VELMOR_REGISTER_BUILDER(sendNavigateReceivedUsreIdLongitudeLatitudeReceivedVehicleIdAddress,
                        D::sendNavigateReceivedUsreIdLongitudeLatitudeReceivedVehicleIdAddress(
                            u"U2002"_s, u"121.473701"_s, u"31.230416"_s, u"V200"_s, u"人民广场"_s))
VELMOR_REGISTER_BUILDER(navigateDetail, D::navigateDetail(u"NR31"_s))
VELMOR_REGISTER_BUILDER(pickMeUpByReceivedUsreIdLongitudeLatitudeUserIdVehicleIdAddress,
                        D::pickMeUpByReceivedUsreIdLongitudeLatitudeUserIdVehicleIdAddress(
                            u"U2002"_s, u"121.473701"_s, u"31.230416"_s, u"U1001"_s, u"V100"_s, u"人民广场"_s))
VELMOR_REGISTER_BUILDER(pickMeUpListByrReceivedUsreIdPageNoOnePageNum,
                        D::pickMeUpListByrReceivedUsreIdPageNoOnePageNum(u"U1001"_s, 0, 10))
VELMOR_REGISTER_BUILDER(cleanPickMeUpByrReceivedUsreId, D::cleanPickMeUpByrReceivedUsreId(u"U1001"_s))
VELMOR_REGISTER_BUILDER(searchUserOrVehByRealNameLpnoPageNoOnePageNum,
                        D::searchUserOrVehByRealNameLpnoPageNoOnePageNum(QJsonValue::Undefined, u"沪A12345"_s, 0, 10))
VELMOR_REGISTER_BUILDER(pickMeUpDetailByRecdId, D::pickMeUpDetailByRecdId(u"PK8"_s))
VELMOR_REGISTER_BUILDER(echoPickMeUpByRecdIdStatusVehicleId,
                        D::echoPickMeUpByRecdIdStatusVehicleId(u"PK8"_s, u"1"_s, u"V100"_s))
