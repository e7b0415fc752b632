// Commands of the vehicle's condition, faults, monthly statistics and expense book.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"

using namespace Qt::StringLiterals;
using CommandMembers::command;

// The vehicle is identified by objId here but by vehicleId in the next builders, although the
// fixed calls pass V100 to both. The keys belong to their commands, so do not unify them.
QJsonObject NetProtocolDict::getVechileDynamicInfo(const QJsonValue &objId)
{
    return command(u"vehicleDynamicInfo"_s, {{u"objId"_s, objId}});
}

QJsonObject NetProtocolDict::getRealTimeDetectInfo(const QJsonValue &vehicleId)
{
    return command(u"realTimeDetect"_s, {{u"vehicleId"_s, vehicleId}});
}

// Sends getVehicleExamEvent; the fault history is a different command, built by
// getFaultHisVehicleId.
QJsonObject NetProtocolDict::vehicleTroubleQuery(const QJsonValue &vehicleId)
{
    return command(u"getVehicleExamEvent"_s, {{u"vehicleId"_s, vehicleId}});
}

// The page comes before the vehicle. The page size is the string "10", while pageNo keeps the type
// it was passed with: the fixed call gives the number 2, so one request holds both kinds. Callers
// cannot change the page size, and must count on ten when they work out pages.
QJsonObject NetProtocolDict::getFaultHisVehicleId(const QJsonValue &pageNo, const QJsonValue &vehicleId)
{
    return command(u"vehicleTroubleCodeHis"_s,
                   {{u"pageNo"_s, pageNo}, {u"onePageNum"_s, u"10"_s}, {u"vehicleId"_s, vehicleId}});
}

QJsonObject NetProtocolDict::vehicleSummaryWithMonthVehicleId(const QJsonValue &month, const QJsonValue &vehicleId)
{
    // today and verifyContract are always the string "1", whatever month is asked for. The month
    // is text such as 2024-02.
    return command(u"vehicleSummary"_s, {{u"month"_s, month},
                                         {u"today"_s, u"1"_s},
                                         {u"vehicleId"_s, vehicleId},
                                         {u"verifyContract"_s, u"1"_s}});
}

// Takes the same month and vehicle as vehicleSummary, without the two fixed flags.
QJsonObject NetProtocolDict::vehicleFourEmerSummaryWithMonthVehicleId(const QJsonValue &month,
                                                                      const QJsonValue &vehicleId)
{
    return command(u"vehicleFourEmerSummary"_s, {{u"month"_s, month}, {u"vehicleId"_s, vehicleId}});
}

// The vehicle comes first here and the month second, the reverse of the two summaries above; a
// swapped call would still compile.
QJsonObject NetProtocolDict::vehicleFuelAnaWithVehicleIdMonth(const QJsonValue &vehicleId, const QJsonValue &month)
{
    return command(u"vehicleFuelAna"_s, {{u"vehicleId"_s, vehicleId}, {u"month"_s, month}});
}

// The caller works out both ends of the period, as no month arithmetic happens here. For February
// 2024 the fixed call passes 2024-02-01 and 2024-02-29, so leap years are the caller's concern.
QJsonObject NetProtocolDict::vehicleBusinessHisListObjIdPageNoMonthStartDateStringMonthEndDateString(
    const QJsonValue &objId, int pageNo, const QJsonValue &startDate, const QJsonValue &endDate)
{
    // Page size is the number 30 here but the string "10" in getVehicleBusinessHisListType, though
    // both send this command. A page number therefore does not mean the same records in the two
    // builders.
    return command(u"vehicleBusinessHisList"_s, {{u"objId"_s, objId},
                                                 {u"pageNo"_s, pageNo},
                                                 {u"onePageNum"_s, 30},
                                                 {u"startDate"_s, startDate},
                                                 {u"endDate"_s, endDate}});
}

// Filters by type instead of by dates, and always asks for page "0" with ten records, so later
// pages cannot be reached through it. An undefined type, as in the fixed call, drops the filter
// key and leaves objId and the paging.
QJsonObject NetProtocolDict::getVehicleBusinessHisListType(const QJsonValue &objId, const QJsonValue &type)
{
    return command(u"vehicleBusinessHisList"_s, {{u"objId"_s, objId},
                                                 {u"type"_s, type},
                                                 {u"pageNo"_s, u"0"_s},
                                                 {u"onePageNum"_s, u"10"_s}});
}

// Eleven arguments of one type, so their order is the only guard against mixing them up; note that
// longitude precedes latitude. The fixed call passes cost as the string "1280.50", which keeps its
// two decimals, where a JSON number would be written as 1280.5. The coordinates are strings with
// six decimals for the same reason.
QJsonObject
NetProtocolDict::addVehicleBusinessHisHandleDateTypeTopicContentStoreIdCostOrderIdLongitudeLatitudeAddress(
    const QJsonValue &objId, const QJsonValue &handleDate, const QJsonValue &type, const QJsonValue &topic,
    const QJsonValue &content, const QJsonValue &storeId, const QJsonValue &cost, const QJsonValue &orderId,
    const QJsonValue &longitude, const QJsonValue &latitude, const QJsonValue &address)
{
    return command(u"addVehicleBusinessHis"_s, {{u"objId"_s, objId},
                                                {u"handleDate"_s, handleDate},
                                                {u"type"_s, type},
                                                {u"topic"_s, topic},
                                                {u"content"_s, content},
                                                {u"storeId"_s, storeId},
                                                {u"cost"_s, cost},
                                                {u"orderId"_s, orderId},
                                                {u"longitude"_s, longitude},
                                                {u"latitude"_s, latitude},
                                                {u"address"_s, address}});
}

// Needs only the id of the expense record itself; the vehicle is not part of the request.
QJsonObject NetProtocolDict::delVehicleBusinessHis(const QJsonValue &recId)
{
    return command(u"delVehicleBusinessHis"_s, {{u"recId"_s, recId}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// Keep each registered name unique, and add a line for every new builder. The two
// vehicleBusinessHisList builders have separate entries because entries go by method name, not by
// command.
VELMOR_REGISTER_BUILDER(getVechileDynamicInfo, D::getVechileDynamicInfo(u"V100"_s))
VELMOR_REGISTER_BUILDER(getRealTimeDetectInfo, D::getRealTimeDetectInfo(u"V100"_s))
VELMOR_REGISTER_BUILDER(vehicleTroubleQuery, D::vehicleTroubleQuery(u"V100"_s))
VELMOR_REGISTER_BUILDER(getFaultHisVehicleId, D::getFaultHisVehicleId(2, u"V100"_s))
VELMOR_REGISTER_BUILDER(vehicleSummaryWithMonthVehicleId, D::vehicleSummaryWithMonthVehicleId(u"2024-02"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(vehicleFourEmerSummaryWithMonthVehicleId,
                        D::vehicleFourEmerSummaryWithMonthVehicleId(u"2024-02"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(vehicleFuelAnaWithVehicleIdMonth, D::vehicleFuelAnaWithVehicleIdMonth(u"V100"_s, u"2024-02"_s))
VELMOR_REGISTER_BUILDER(vehicleBusinessHisListObjIdPageNoMonthStartDateStringMonthEndDateString,
                        D::vehicleBusinessHisListObjIdPageNoMonthStartDateStringMonthEndDateString(
                            u"V100"_s, 1, u"2024-02-01"_s, u"2024-02-29"_s))
VELMOR_REGISTER_BUILDER(getVehicleBusinessHisListType,
                        D::getVehicleBusinessHisListType(u"V100"_s, QJsonValue::Undefined))
VELMOR_REGISTER_BUILDER(
    addVehicleBusinessHisHandleDateTypeTopicContentStoreIdCostOrderIdLongitudeLatitudeAddress,
    D::addVehicleBusinessHisHandleDateTypeTopicContentStoreIdCostOrderIdLongitudeLatitudeAddress(
        u"V100"_s, u"2024-03-05 10:20"_s, u"2"_s, u"加油"_s, u"92号汽油 40升"_s, u"S4S01"_s, u"1280.50"_s, u""_s,
        u"121.473700"_s, u"31.230400"_s, u"上海市黄浦区人民大道200号"_s))
VELMOR_REGISTER_BUILDER(delVehicleBusinessHis, D::delVehicleBusinessHis(u"REC3301"_s))
