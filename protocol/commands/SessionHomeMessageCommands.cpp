// Commands of the login session, the home screen and the message centre.
#include "BuilderRegistry.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using namespace Qt::StringLiterals;

// Builds the request objects for push registration, the home screen, city information, vehicle
// checks, click counts and the message centre. Methods collect their members in a RequestParams,
// then pass its object() with a command name to packageDataWithCmdWithDictionary() and return the
// result. Two local helpers, cityCommand() and oneMember(), do this for the commands that carry
// just a city or a single member. Some methods read the user id from the current RequestContext
// while others take it from the caller, so check which applies before reusing one. Nothing is
// stored between calls.
QJsonObject NetProtocolDict::syncPushId()
{
    // The context is fetched once, so the user, token and app values below come from the same
    // object.
    const RequestContext &context = RequestContext::current();
    RequestParams params;
    // The caller passes nothing: the request reflects whatever the context holds at this moment,
    // so call it after the user id and device token are known. The product version and platform
    // come from the class itself, not from the context.
    params.set(u"userId"_s, context.userId())
        .set(u"pushId"_s, context.deviceToken())
        .set(u"appName"_s, context.appName())
        .set(u"productVersion"_s, productVersion())
        .set(u"platform"_s, platform())
        .set(u"appVersion"_s, context.appVersion());
    return packageDataWithCmdWithDictionary(u"syncPushId"_s, params.object());
}

// The user comes from the argument here, not from the context as in syncPushId(). The caller
// decides whose messages are counted.
QJsonObject NetProtocolDict::getNewMsgCountUserIdAppName(const QJsonValue &userId, const QJsonValue &appName)
{
    RequestParams params;
    params.set(u"userId"_s, userId).set(u"appName"_s, appName);
    return packageDataWithCmdWithDictionary(u"getNewMsgCount"_s, params.object());
}

// Combines the caller's city and object with the user from the context.
QJsonObject NetProtocolDict::firstPageDataCityCityNameObj(const QJsonValue &cityId, const QJsonValue &cityName,
                                                          const QJsonValue &objId)
{
    RequestParams params;
    // The fixed call below passes an undefined cityId together with a city name, so a city known
    // only by its name is an expected input. Keep that case in mind when changing how members are
    // set.
    params.set(u"cityId"_s, cityId)
        .set(u"cityName"_s, cityName)
        .set(u"objId"_s, objId)
        .set(u"userId"_s, RequestContext::current().userId());
    return packageDataWithCmdWithDictionary(u"firstPageData"_s, params.object());
}

namespace {

// Shared by the commands that need exactly a city id and a city name; only the command name
// varies. As a free function it calls the packaging method from outside the class, so that method
// has to stay accessible there.
QJsonObject cityCommand(const QString &cmd, const QJsonValue &cityId, const QJsonValue &cityName)
{
    RequestParams params;
    params.set(u"cityId"_s, cityId).set(u"cityName"_s, cityName);
    return NetProtocolDict::packageDataWithCmdWithDictionary(cmd, params.object());
}

// Shared by the commands with a single member. The key is a parameter because it differs between
// callers: "objId", "vehicleId", "vid" or "deleteList". The value may also be an array, as
// deleteMsgList() shows, since a QJsonArray converts to a QJsonValue.
QJsonObject oneMember(const QString &cmd, const QString &key, const QJsonValue &value)
{
    RequestParams params;
    params.set(key, value);
    return NetProtocolDict::packageDataWithCmdWithDictionary(cmd, params.object());
}

} // namespace

// Differs from getVehicleRestCityIdName() only in the command name.
QJsonObject NetProtocolDict::getWeatherAndWashIndexCityIdName(const QJsonValue &cityId, const QJsonValue &cityName)
{
    return cityCommand(u"getWeatherAndWashIndex"_s, cityId, cityName);
}

QJsonObject NetProtocolDict::getVehicleRestCityIdName(const QJsonValue &cityId, const QJsonValue &cityName)
{
    return cityCommand(u"getVehicleRest"_s, cityId, cityName);
}

// The "V1" belongs to the command name that is sent, so it must stay in the string even if the
// method is renamed.
QJsonObject NetProtocolDict::getLastVehicleExamV1(const QJsonValue &objId)
{
    return oneMember(u"getLastVehicleExamV1"_s, u"objId"_s, objId);
}

QJsonObject NetProtocolDict::getLastVehiclePriceAssess(const QJsonValue &objId)
{
    return oneMember(u"getLastVehiclePriceAssess"_s, u"objId"_s, objId);
}

// The command sent is "cmsCarouselFigureV1", which the method name does not hint at. Search for
// that string when tracing the request.
QJsonObject NetProtocolDict::cmsHomePage4ztStoreIdBrandIdVehicleId(const QJsonValue &storeId, const QJsonValue &brandId,
                                                                   const QJsonValue &vehicleId)
{
    RequestParams params;
    // The store id is not set under a key here but handed to carrierArgumentFirst(), so look there
    // for how it enters the request. The page size is fixed at 5 and sent as text, not as a
    // number; the user comes from the context.
    params.set(u"brandId"_s, brandId)
        .carrierArgumentFirst(storeId)
        .set(u"userId"_s, RequestContext::current().userId())
        .set(u"onePageNum"_s, u"5"_s)
        .set(u"vehicleId"_s, vehicleId);
    return packageDataWithCmdWithDictionary(u"cmsCarouselFigureV1"_s, params.object());
}

// The empty braces stand for an empty member object, so the command name is all this method
// contributes.
QJsonObject NetProtocolDict::marqueeInfo()
{
    return packageDataWithCmdWithDictionary(u"marqueeInfo"_s, {});
}

// Two command names meet here: cmdName is data that says what was clicked, while the request
// itself is "clickStatistics". In the fixed call the member cmdName holds "marqueeInfo", with
// "N77" as the unique id.
QJsonObject NetProtocolDict::clickStatisticsByCmdNameUniqueId(const QJsonValue &cmdName, const QJsonValue &uniqueId)
{
    RequestParams params;
    params.set(u"cmdName"_s, cmdName)
        .set(u"uniqueId"_s, uniqueId)
        .set(u"userId"_s, RequestContext::current().userId());
    return packageDataWithCmdWithDictionary(u"clickStatistics"_s, params.object());
}

// The method name speaks of a vehicle id, but the member key is "objId".
QJsonObject NetProtocolDict::isSerContactOutOfDateByVehicleId(const QJsonValue &objId)
{
    return oneMember(u"isSerContactOutOfDate"_s, u"objId"_s, objId);
}

// Both ends of the period are passed on as given. To cover a whole day the caller has to supply
// them as the fixed call does, from 00:00:00 to 23:59:59.
QJsonObject NetProtocolDict::getVechileDayDataStartTimeEndTime(const QJsonValue &objId, const QJsonValue &beginTime,
                                                                const QJsonValue &endTime)
{
    RequestParams params;
    params.set(u"beginTime"_s, beginTime).set(u"endTime"_s, endTime).set(u"objId"_s, objId);
    return packageDataWithCmdWithDictionary(u"vehicleFuelAna4day"_s, params.object());
}

QJsonObject NetProtocolDict::getVehServiceUrlConfigProvinceIdPageNo(const QJsonValue &serviceType,
                                                                    const QJsonValue &provinceId, int pageNo)
{
    RequestParams params;
    // The page size is fixed here as the text "10", while pageNo is an int and becomes a JSON
    // number. The fixed call asks for page 0.
    params.set(u"serviceType"_s, serviceType)
        .set(u"provinceId"_s, provinceId)
        .set(u"onePageNum"_s, u"10"_s)
        .set(u"pageNo"_s, pageNo);
    return packageDataWithCmdWithDictionary(u"getVehServiceUrlConfig"_s, params.object());
}

// Uses the key "vehicleId", unlike the other vehicle queries above that go through oneMember()
// with "objId".
QJsonObject NetProtocolDict::getMsgRemind(const QJsonValue &vehicleId)
{
    return oneMember(u"getMsgRemind"_s, u"vehicleId"_s, vehicleId);
}

// The array goes out whole and its entries are not checked. In the fixed call an entry holds
// attributeName, attributeValue and serviceId, and the value is the text "0", not a number or a
// boolean.
QJsonObject NetProtocolDict::switchMsgRemindServiceAttrList(const QJsonValue &vehicleId,
                                                            const QJsonArray &serviceAttrList)
{
    RequestParams params;
    params.set(u"vehicleId"_s, vehicleId).set(u"serviceAttrList"_s, serviceAttrList);
    return packageDataWithCmdWithDictionary(u"switchMsgRemind"_s, params.object());
}

// Page number and page size are ints here, so both become JSON numbers and the caller chooses the
// size, unlike the fixed sizes used above.
QJsonObject NetProtocolDict::msgListPageUserIdAppNameMsgTypePageNoOnePageNum(const QJsonValue &userId,
                                                                             const QJsonValue &appName,
                                                                             const QJsonValue &msgType, int pageNo,
                                                                             int onePageNum)
{
    RequestParams params;
    params.set(u"userId"_s, userId)
        .set(u"appName"_s, appName)
        .set(u"msgType"_s, msgType)
        .set(u"pageNo"_s, pageNo)
        .set(u"onePageNum"_s, onePageNum);
    return packageDataWithCmdWithDictionary(u"msgListPage"_s, params.object());
}

// The user id comes first although the method name leaves it out. All three arguments have the
// same type, so a call that follows the name alone would put values under the wrong keys.
QJsonObject NetProtocolDict::cleanAllMsgAppNameMsgType(const QJsonValue &userId, const QJsonValue &appName,
                                                       const QJsonValue &msgType)
{
    RequestParams params;
    params.set(u"userId"_s, userId).set(u"appName"_s, appName).set(u"msgType"_s, msgType);
    return packageDataWithCmdWithDictionary(u"cleanAllMsg"_s, params.object());
}

// Takes bare message ids and wraps each one in its own object before sending.
QJsonObject NetProtocolDict::deleteMsgList(const QJsonArray &recUids)
{
    // For example, ["R9", "R3"] becomes [{"recUid": "R9"}, {"recUid": "R3"}]. Order and duplicates
    // are kept, and an empty input still builds a request, with an empty deleteList.
    QJsonArray deleteList;
    for (const QJsonValue &recUid : recUids)
        deleteList.append(QJsonObject{{u"recUid"_s, recUid}});
    return oneMember(u"deleteMsgList"_s, u"deleteList"_s, deleteList);
}

QJsonObject NetProtocolDict::getAlarmVideoUrl(const QJsonValue &vid)
{
    return oneMember(u"getAlarmVideoUrl"_s, u"vid"_s, vid);
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// Calls that read the context, such as syncPushId() and the click count, need the same context as
// well as the same literals to give a repeatable result.
VELMOR_REGISTER_BUILDER(syncPushId, D::syncPushId())
VELMOR_REGISTER_BUILDER(getNewMsgCountUserIdAppName, D::getNewMsgCountUserIdAppName(u"U1001"_s, u"velmor"_s))
VELMOR_REGISTER_BUILDER(firstPageDataCityCityNameObj,
                        D::firstPageDataCityCityNameObj(QJsonValue::Undefined, u"上海市"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(getWeatherAndWashIndexCityIdName, D::getWeatherAndWashIndexCityIdName(u"310100"_s, u"上海市"_s))
VELMOR_REGISTER_BUILDER(getVehicleRestCityIdName, D::getVehicleRestCityIdName(u"310100"_s, u"上海市"_s))
VELMOR_REGISTER_BUILDER(getLastVehicleExamV1, D::getLastVehicleExamV1(u"V100"_s))
VELMOR_REGISTER_BUILDER(getLastVehiclePriceAssess, D::getLastVehiclePriceAssess(u"V100"_s))
VELMOR_REGISTER_BUILDER(cmsHomePage4ztStoreIdBrandIdVehicleId,
                        D::cmsHomePage4ztStoreIdBrandIdVehicleId(u"S4S01"_s, u"B12"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(marqueeInfo, D::marqueeInfo())
VELMOR_REGISTER_BUILDER(clickStatisticsByCmdNameUniqueId,
                        D::clickStatisticsByCmdNameUniqueId(u"marqueeInfo"_s, u"N77"_s))
VELMOR_REGISTER_BUILDER(isSerContactOutOfDateByVehicleId, D::isSerContactOutOfDateByVehicleId(u"V100"_s))
VELMOR_REGISTER_BUILDER(getVechileDayDataStartTimeEndTime,
                        D::getVechileDayDataStartTimeEndTime(u"V100"_s, u"2024-03-05 00:00:00"_s,
                                                             u"2024-03-05 23:59:59"_s))
VELMOR_REGISTER_BUILDER(getVehServiceUrlConfigProvinceIdPageNo,
                        D::getVehServiceUrlConfigProvinceIdPageNo(u"4"_s, u"310000"_s, 0))
VELMOR_REGISTER_BUILDER(getMsgRemind, D::getMsgRemind(u"V100"_s))
VELMOR_REGISTER_BUILDER(switchMsgRemindServiceAttrList,
                        D::switchMsgRemindServiceAttrList(
                            u"V100"_s, QJsonArray{QJsonObject{{u"attributeName"_s, u"IS_SEND_MSG"_s},
                                                              {u"attributeValue"_s, u"0"_s},
                                                              {u"serviceId"_s, u"SV3"_s}}}))
VELMOR_REGISTER_BUILDER(msgListPageUserIdAppNameMsgTypePageNoOnePageNum,
                        D::msgListPageUserIdAppNameMsgTypePageNoOnePageNum(u"U1001"_s, u"velmor"_s, u"7"_s, 0, 20))
VELMOR_REGISTER_BUILDER(cleanAllMsgAppNameMsgType, D::cleanAllMsgAppNameMsgType(u"U1001"_s, u"velmor"_s, u"7"_s))
VELMOR_REGISTER_BUILDER(deleteMsgList, D::deleteMsgList(QJsonArray{u"R9"_s, u"R3"_s}))
VELMOR_REGISTER_BUILDER(getAlarmVideoUrl, D::getAlarmVideoUrl(u"VID42"_s))
