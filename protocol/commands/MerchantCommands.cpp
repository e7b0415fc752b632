// Commands of place search, partner and special-service merchants and the saved traffic-violation
// queries.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"

using CommandMembers::command;

using namespace Qt::StringLiterals;

namespace {

// Builds the requests for place search, merchants and saved violation queries, with the argument
// values passed on unchecked. The two distance searches share one parameter list made by the
// helper below, so they differ just in their command name, and a key changed in the helper changes
// both. The other requests list their own keys, and nearly all go through command(). The merchant
// search by page and limit goes through bareEnvelope() instead. No state is kept between calls,
// and the registrations at the end run each builder with fixed arguments.
RequestParams distanceSearchParams(const QJsonValue &category, const QJsonValue &longitude,
                                   const QJsonValue &latitude, const QJsonValue &pageNo, const QJsonValue &pageSize)
{
    return {{u"category"_s, category},
            {u"longitude"_s, longitude},
            {u"latitude"_s, latitude},
            {u"pageNo"_s, pageNo},
            {u"pageSize"_s, pageSize}};
}

} // namespace

// Longitude comes before latitude, and both are QJsonValue, so a swapped pair compiles and is sent
// as given. The fixed call gives longitude 121.473701, latitude 31.230416, pageNo 0 and pageSize
// 10. The page length is called pageSize here, while other lists in this file use onePageNum or
// limit.
QJsonObject NetProtocolDict::POISearchDistanceLongitudeLatitudePageNoPageSize(const QJsonValue &category,
                                                                              const QJsonValue &longitude,
                                                                              const QJsonValue &latitude,
                                                                              const QJsonValue &pageNo,
                                                                              const QJsonValue &pageSize)
{
    return command(u"POISearchDistance"_s, distanceSearchParams(category, longitude, latitude, pageNo, pageSize));
}

QJsonObject NetProtocolDict::POISearchCarrierPoiTypeList(const QJsonValue &carrierId)
{
    return command(u"carrierPoiTypeList"_s, {{u"carrierId"_s, carrierId}});
}

// Takes the same arguments in the same order as
// POISearchDistanceLongitudeLatitudePageNoPageSize(). The command name is spelled with Poi,
// whereas the other search has POI; each text has to stay exactly as it is, since it selects the
// command.
QJsonObject NetProtocolDict::bskPOISearchDistanceLongitudeLatitudePageNoPageSize(const QJsonValue &category,
                                                                                 const QJsonValue &longitude,
                                                                                 const QJsonValue &latitude,
                                                                                 const QJsonValue &pageNo,
                                                                                 const QJsonValue &pageSize)
{
    return command(u"bskPoiSearchDistance"_s, distanceSearchParams(category, longitude, latitude, pageNo, pageSize));
}

// The caller chooses the category, the position and the page, while radius 3000 and sort 7 are the
// same for each request. Page comes before limit and both are int, so the compiler does not notice
// a swap: the fixed call ends in 1, 40, which gives page 1 and limit 40.
QJsonObject NetProtocolDict::findBusinessListLongitudeLatitudePageLimit(const QJsonValue &category,
                                                                        const QJsonValue &longitude,
                                                                        const QJsonValue &latitude, int page,
                                                                        int limit)
{
    // The merchant service takes no account: this envelope carries no auth.
    const RequestParams params{{u"limit"_s, limit},       {u"category"_s, category}, {u"longitude"_s, longitude},
                               {u"latitude"_s, latitude}, {u"page"_s, page},         {u"radius"_s, 3000},
                               {u"sort"_s, 7}};
    // bareEnvelope() is given the plain JSON object taken from params, while command() is given
    // the parameter list itself. Moving this request to command() would put it in the other kind
    // of envelope.
    return bareEnvelope(u"findBusinessList"_s, params.object());
}

// Both values come from the caller, and isVendor is not derived from the poiId. The fixed call
// passes it as the text 1, not as a boolean.
QJsonObject NetProtocolDict::bskPoiDetailDistanceWithPoiIdIsVendor(const QJsonValue &poiId,
                                                                   const QJsonValue &isVendor)
{
    return command(u"bskPoiDetailDistance"_s, {{u"poiId"_s, poiId}, {u"isVendor"_s, isVendor}});
}

// The given vspId is part of this request: C01 in the fixed call goes out under the key vspId.
QJsonObject NetProtocolDict::getCityTree(const QJsonValue &vspId)
{
    return command(u"cityTree"_s, {{u"vspId"_s, vspId}});
}

// No argument is checked for being present. The fixed call passes QJsonValue::Undefined for all
// four, so this builder has to keep accepting a call with no filter and no page values.
QJsonObject NetProtocolDict::getServiceTypeListWithServiceTypeIdServiceTypeNamePageNoOnePageNum(
    const QJsonValue &serviceTypeId, const QJsonValue &serviceTypeName, const QJsonValue &pageNo,
    const QJsonValue &onePageNum)
{
    return command(u"getServiceTypeList"_s, {{u"serviceTypeId"_s, serviceTypeId},
                                             {u"serviceTypeName"_s, serviceTypeName},
                                             {u"pageNo"_s, pageNo},
                                             {u"onePageNum"_s, onePageNum}});
}

// The page length comes before the page number, the reverse of
// getServiceTypeListWithServiceTypeIdServiceTypeNamePageNoOnePageNum(). Both are int, so a swap
// compiles: the fixed call ends in 10, 0 and gives onePageNum 10 and pageNo 0. The regionId may be
// passed as QJsonValue::Undefined, as the fixed call does. The user id comes from the caller and
// is not read from a context.
QJsonObject NetProtocolDict::
    getSpecialServiceListWithuserIdCityIdRegionIdServiceTypeOrderTypeUserLngUserLatOnePageNumPageNo(
        const QJsonValue &userId, const QJsonValue &cityId, const QJsonValue &regionId,
        const QJsonValue &serviceType, const QJsonValue &orderType, const QJsonValue &userLng,
        const QJsonValue &userLat, int onePageNum, int pageNo)
{
    return command(u"reserveMerchantList"_s, {{u"userId"_s, userId},
                                              {u"cityId"_s, cityId},
                                              {u"regionId"_s, regionId},
                                              {u"serviceType"_s, serviceType},
                                              {u"orderType"_s, orderType},
                                              {u"userLng"_s, userLng},
                                              {u"userLat"_s, userLat},
                                              {u"onePageNum"_s, onePageNum},
                                              {u"pageNo"_s, pageNo}});
}

// The city is the first argument but the last entry in the list, and the engine number goes out
// under the short key ein. In the fixed call 310100 becomes cityId and E778899 becomes ein.
QJsonObject NetProtocolDict::vehiclePeccQueryFor4SByCityIdLpnoVinEinNumber(const QJsonValue &cityId,
                                                                           const QJsonValue &lpno,
                                                                           const QJsonValue &vin,
                                                                           const QJsonValue &einNumber)
{
    return command(u"vehiclePeccQueryFor4S"_s,
                   {{u"lpno"_s, lpno}, {u"vin"_s, vin}, {u"ein"_s, einNumber}, {u"cityId"_s, cityId}});
}

// Stores a query under a vehicle, with the same kinds of values as the violation query plus
// vehicleId and userId. The engine number is sent here as engineNumber, not as ein, so the two
// parameter lists can't be shared as they stand. The city also moves from first place to fifth,
// which matters when both methods are called with the same data.
QJsonObject NetProtocolDict::savePeccOperRecordByvehicleIdLpnoVinEngineNumberCityIdUserId(
    const QJsonValue &vehicleId, const QJsonValue &lpno, const QJsonValue &vin, const QJsonValue &engineNumber,
    const QJsonValue &cityId, const QJsonValue &userId)
{
    return command(u"savePeccOperRecord"_s, {{u"vehicleId"_s, vehicleId},
                                             {u"lpno"_s, lpno},
                                             {u"vin"_s, vin},
                                             {u"engineNumber"_s, engineNumber},
                                             {u"cityId"_s, cityId},
                                             {u"userId"_s, userId}});
}

// Selects by vehicleId alone, so a record is looked up with the id given to
// savePeccOperRecordByvehicleIdLpnoVinEngineNumberCityIdUserId(); both fixed calls use V100. The
// plate and the city play no part in this request.
QJsonObject NetProtocolDict::queryPeccOperRecordByVehicleId(const QJsonValue &vehicleId)
{
    return command(u"queryPeccOperRecord"_s, {{u"vehicleId"_s, vehicleId}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// The position is passed as text and the page values as numbers, which works because QJsonValue
// can be made from both. Where a parameter is declared int, as in the merchant searches, the
// number has to be given as a number.
VELMOR_REGISTER_BUILDER(POISearchDistanceLongitudeLatitudePageNoPageSize,
                        D::POISearchDistanceLongitudeLatitudePageNoPageSize(u"加油站"_s, u"121.473701"_s,
                                                                            u"31.230416"_s, 0, 10))
VELMOR_REGISTER_BUILDER(POISearchCarrierPoiTypeList, D::POISearchCarrierPoiTypeList(u"C01"_s))
VELMOR_REGISTER_BUILDER(bskPOISearchDistanceLongitudeLatitudePageNoPageSize,
                        D::bskPOISearchDistanceLongitudeLatitudePageNoPageSize(u"洗车"_s, u"121.473701"_s,
                                                                               u"31.230416"_s, 1, 10))
VELMOR_REGISTER_BUILDER(findBusinessListLongitudeLatitudePageLimit,
                        D::findBusinessListLongitudeLatitudePageLimit(u"美食"_s, u"121.473701"_s, u"31.230416"_s, 1,
                                                                      40))
VELMOR_REGISTER_BUILDER(bskPoiDetailDistanceWithPoiIdIsVendor,
                        D::bskPoiDetailDistanceWithPoiIdIsVendor(u"POI88"_s, u"1"_s))
VELMOR_REGISTER_BUILDER(getCityTree, D::getCityTree(u"C01"_s))
VELMOR_REGISTER_BUILDER(getServiceTypeListWithServiceTypeIdServiceTypeNamePageNoOnePageNum,
                        D::getServiceTypeListWithServiceTypeIdServiceTypeNamePageNoOnePageNum(
                            QJsonValue::Undefined, QJsonValue::Undefined, QJsonValue::Undefined, QJsonValue::Undefined))
VELMOR_REGISTER_BUILDER(
    getSpecialServiceListWithuserIdCityIdRegionIdServiceTypeOrderTypeUserLngUserLatOnePageNumPageNo,
    D::getSpecialServiceListWithuserIdCityIdRegionIdServiceTypeOrderTypeUserLngUserLatOnePageNumPageNo(
        u"U1001"_s, u"310100"_s, QJsonValue::Undefined, u"3"_s, u"1"_s, u"121.473701"_s, u"31.230416"_s, 10, 0))
VELMOR_REGISTER_BUILDER(vehiclePeccQueryFor4SByCityIdLpnoVinEinNumber,
                        D::vehiclePeccQueryFor4SByCityIdLpnoVinEinNumber(u"310100"_s, u"沪A12345"_s,
                                                                         u"LSVAB4187C2000001"_s, u"E778899"_s))
VELMOR_REGISTER_BUILDER(savePeccOperRecordByvehicleIdLpnoVinEngineNumberCityIdUserId,
                        D::savePeccOperRecordByvehicleIdLpnoVinEngineNumberCityIdUserId(
                            u"V100"_s, u"沪A12345"_s, u"LSVAB4187C2000001"_s, u"E778899"_s, u"310100"_s, u"U1001"_s))
VELMOR_REGISTER_BUILDER(queryPeccOperRecordByVehicleId, D::queryPeccOperRecordByVehicleId(u"V100"_s))
