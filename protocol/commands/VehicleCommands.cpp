// Commands of the vehicle lists, adding and binding vehicles, authorisations and visibility.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "Vehicle.h"

using namespace Qt::StringLiterals;
using CommandMembers::command;

// Builds the request objects for listing, adding and removing vehicles, binding devices, granting
// access and setting visibility. Each method passes a command name and its members to command()
// and returns the packaged object. Most copy their arguments unchanged; the default-vehicle method
// instead extracts an id from a Vehicle, and the short public-state method delegates to the longer
// one. A few members are fixed here and cannot be chosen by callers, such as the object type and
// the list of granted privileges. The methods hold no state, so they may be called in any order.
QJsonObject NetProtocolDict::availableObjList()
{
    return command(u"availableObjList"_s, {});
}

// Accepts a null pointer as well as a vehicle without an id; both lead to a JSON null instead of a
// crash. The pointer has to be tested before objId is read. The test is isNull(), not isEmpty(),
// so an id that is empty but not null still goes out as text.
QJsonObject NetProtocolDict::setDefaultServiceObj(const std::shared_ptr<Vehicle> &vehicle)
{
    // A record whose objId was never filled has none to send.
    const QJsonValue objId = vehicle && !vehicle->objId.isNull() ? QJsonValue(vehicle->objId) : QJsonValue();
    // The member is listed in every case: "V100" for the fixture vehicle, null when there is no id
    // to send.
    return command(u"setDefaultServiceObj"_s, {{u"defaultPrivObjId"_s, objId}});
}

// Passes no members, so nothing in this call narrows the list by user, page or position, in
// contrast to the list of vehicles granted to the user below.
QJsonObject NetProtocolDict::myGrantedVehicleList()
{
    return command(u"myGrantedVehicleList"_s, {});
}

// The page number comes first although the method name begins with the page size. Both are
// followed by longitude and then latitude.
QJsonObject NetProtocolDict::grantToMeVehicleListOnePageNumLongitudeLatitude(const QJsonValue &pageNo,
                                                                             const QJsonValue &onePageNum,
                                                                             const QJsonValue &longitude,
                                                                             const QJsonValue &latitude)
{
    return command(u"grantToMeVehicleList"_s, {{u"pageNo"_s, pageNo},
                                               {u"onePageNum"_s, onePageNum},
                                               {u"longitude"_s, longitude},
                                               {u"latitude"_s, latitude}});
}

// Eleven parameters of one type stand in a row, so a shifted argument compiles and ends up under
// the wrong key. When adding a field, change the signature, the member list and the fixed call
// together.
QJsonObject
NetProtocolDict::addVehicleUserIdLpnoIdNameBrandIdProductIdStyleIdFuelTypeVinDisplacementTransmissionTypeRegistTime(
    const QJsonValue &userId, const QJsonValue &lpno, const QJsonValue &idName, const QJsonValue &brandId,
    const QJsonValue &productId, const QJsonValue &styleId, const QJsonValue &fuelType, const QJsonValue &vin,
    const QJsonValue &displacement, const QJsonValue &transmissionType, const QJsonValue &registTime)
{
    // "objType" is the one member without a parameter: it is fixed at the text "1", which makes
    // twelve members from eleven arguments.
    return command(u"addVehicle"_s, {{u"userId"_s, userId},
                                     {u"objType"_s, u"1"_s},
                                     {u"lpno"_s, lpno},
                                     {u"idName"_s, idName},
                                     {u"brandId"_s, brandId},
                                     {u"productId"_s, productId},
                                     {u"styleId"_s, styleId},
                                     {u"fuelType"_s, fuelType},
                                     {u"vin"_s, vin},
                                     {u"displacement"_s, displacement},
                                     {u"transmissionType"_s, transmissionType},
                                     {u"registTime"_s, registTime}});
}

// Sends the same single member as unBindDeviceVehicle(). Only the command name decides whether the
// vehicle is deleted or its device is unbound.
QJsonObject NetProtocolDict::delVehicle(const QJsonValue &objId)
{
    return command(u"delVehicle"_s, {{u"objId"_s, objId}});
}

QJsonObject NetProtocolDict::unBindDeviceVehicle(const QJsonValue &objId)
{
    // The "V1" suffix is part of the command name, though the method name lacks it; the same holds
    // for the binding command below.
    return command(u"unBindDeviceVehicleV1"_s, {{u"objId"_s, objId}});
}

// The device comes first and the vehicle second, the reverse of bindDeviceVehicleDeviceUserId().
// Both are plain values, so the compiler does not catch a mix-up between the two calls.
QJsonObject NetProtocolDict::validateDeviceObjId(const QJsonValue &deviceId, const QJsonValue &objId)
{
    return command(u"validateDevice"_s, {{u"deviceId"_s, deviceId}, {u"objId"_s, objId}});
}

// The owner is passed in by the caller and not read from any context, so the request names exactly
// the user id it is given.
QJsonObject NetProtocolDict::bindDeviceVehicleDeviceUserId(const QJsonValue &objId, const QJsonValue &deviceId,
                                                           const QJsonValue &ownerUserId)
{
    return command(u"bindDeviceVehicleV1"_s,
                   {{u"objId"_s, objId}, {u"deviceId"_s, deviceId}, {u"ownerUserId"_s, ownerUserId}});
}

// The receiver is identified by userName, not by a user id.
QJsonObject NetProtocolDict::grantPrivacyToUserVehicle(const QJsonValue &userName, const QJsonValue &objId)
{
    // The privileges are fixed: every grant lists the texts "1", "2", "3" and "4", and a caller
    // cannot ask for fewer. They are strings, not numbers.
    return command(u"grantPrivacy"_s, {{u"userName"_s, userName},
                                       {u"objId"_s, objId},
                                       {u"privId"_s, QJsonArray{u"1"_s, u"2"_s, u"3"_s, u"4"_s}}});
}

// Names only the user and the vehicle. Unlike the grant there is no "privId", so a single
// privilege cannot be picked out for removal.
QJsonObject NetProtocolDict::revokeViewPrivacyUserVehicle(const QJsonValue &userName, const QJsonValue &objId)
{
    return command(u"revokeViewPrivacy"_s, {{u"userName"_s, userName}, {u"objId"_s, objId}});
}

// The state is an int and goes out as a JSON number, without a range check.
QJsonObject NetProtocolDict::transformVehicleInvisibleStateVehicleState(const QJsonValue &vehicleId,
                                                                        int invisibleState)
{
    return command(u"transformVehicleInvisibleState"_s,
                   {{u"vehicleId"_s, vehicleId}, {u"invisibleState"_s, invisibleState}});
}

// Short form for callers that have nothing to say about carpooling or service types.
QJsonObject NetProtocolDict::transformVehiclePublicStateVehicleStateDes(const QJsonValue &vehicleId, int shareState,
                                                                        const QJsonValue &serviceTypeDesc)
{
    // The empty braces become default QJsonValue objects, which are JSON null and not undefined.
    // Both forms therefore go through one member list, and a change to the keys has to be made
    // only once.
    return transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType(vehicleId, shareState, serviceTypeDesc,
                                                                               {}, {});
}

// The full form of the public-state command. Besides the state it takes a description, a carpool
// value and the service types, and each is passed on as given.
QJsonObject NetProtocolDict::transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType(
    const QJsonValue &vehicleId, int shareState, const QJsonValue &serviceTypeDesc, const QJsonValue &canCarpool,
    const QJsonValue &serviceType)
{
    // Several services share one text value: the fixed call sends "1,3" as serviceType with a
    // comma-separated description beside it. Nothing here splits the lists or checks that they
    // have the same length.
    return command(u"transformVehiclePublicState"_s, {{u"vehicleId"_s, vehicleId},
                                                      {u"shareState"_s, shareState},
                                                      {u"serviceTypeDesc"_s, serviceTypeDesc},
                                                      {u"canCarpool"_s, canCarpool},
                                                      {u"serviceType"_s, serviceType}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
namespace {
// Supplies the one builder that takes a Vehicle instead of plain values. Each call makes a new
// object, so no other user of the fixture can alter it.
std::shared_ptr<Vehicle> fixtureVehicle()
{
    auto vehicle = std::make_shared<Vehicle>();
    // This is the field that setDefaultServiceObj() reads, so it must be set for the fixed call to
    // show an id instead of null. The lpno set next does not affect that request.
    vehicle->objId = u"V100"_s;
    vehicle->lpno = u"沪A12345"_s;
    return vehicle;
}
} // namespace
// The short public-state call passes an undefined description, while its carpool and service type
// values are null, so one request exercises both kinds of absent value. The longer form below
// fills every argument.
VELMOR_REGISTER_BUILDER(availableObjList, D::availableObjList())
VELMOR_REGISTER_BUILDER(setDefaultServiceObj, D::setDefaultServiceObj(fixtureVehicle()))
VELMOR_REGISTER_BUILDER(myGrantedVehicleList, D::myGrantedVehicleList())
VELMOR_REGISTER_BUILDER(grantToMeVehicleListOnePageNumLongitudeLatitude,
                        D::grantToMeVehicleListOnePageNumLongitudeLatitude(0, 10, u"121.4737"_s, u"31.2304"_s))
VELMOR_REGISTER_BUILDER(
    addVehicleUserIdLpnoIdNameBrandIdProductIdStyleIdFuelTypeVinDisplacementTransmissionTypeRegistTime,
    D::addVehicleUserIdLpnoIdNameBrandIdProductIdStyleIdFuelTypeVinDisplacementTransmissionTypeRegistTime(
        u"U1001"_s, u"沪A12345"_s, u"小白"_s, u"B12"_s, u"P7"_s, u"ST33"_s, u"1"_s, u"LSVAB4182E2012345"_s, u"5"_s,
        u"2"_s, u"2019-08-01"_s))
VELMOR_REGISTER_BUILDER(delVehicle, D::delVehicle(u"V100"_s))
VELMOR_REGISTER_BUILDER(unBindDeviceVehicle, D::unBindDeviceVehicle(u"V100"_s))
VELMOR_REGISTER_BUILDER(validateDeviceObjId, D::validateDeviceObjId(u"DV8800123"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(bindDeviceVehicleDeviceUserId,
                        D::bindDeviceVehicleDeviceUserId(u"V100"_s, u"DV8800123"_s, u"U1001"_s))
VELMOR_REGISTER_BUILDER(grantPrivacyToUserVehicle, D::grantPrivacyToUserVehicle(u"13600000004"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(revokeViewPrivacyUserVehicle, D::revokeViewPrivacyUserVehicle(u"13600000004"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(transformVehicleInvisibleStateVehicleState,
                        D::transformVehicleInvisibleStateVehicleState(u"V100"_s, 1))
VELMOR_REGISTER_BUILDER(transformVehiclePublicStateVehicleStateDes,
                        D::transformVehiclePublicStateVehicleStateDes(u"V100"_s, 0, QJsonValue::Undefined))
VELMOR_REGISTER_BUILDER(transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType,
                        D::transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType(
                            u"V100"_s, 1, u"拼车,代驾"_s, u"1"_s, u"1,3"_s))
