// Commands of the car market: car models, rental and used cars, the insurance renewal calculator
// and the company lists.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using CommandMembers::command;

using namespace Qt::StringLiterals;

// Builds the request objects of the car market by pairing a fixed command name with a parameter
// list and passing both to command(), whose QJsonObject goes back to the caller unchanged. The
// methods keep no state between calls and can be called in any order. The argument values are
// passed on without a check, so ranges and formats are up to the caller. The insurance company
// list also depends on the current RequestContext. The registrations at the end call each builder
// once with fixed arguments, so a changed key or command name shows up in those envelopes.
QJsonObject NetProtocolDict::getVehicleBrandInfo()
{
    return command(u"vehicleBrandInfo"_s, {});
}

QJsonObject NetProtocolDict::getProductInfoByBrandId(const QJsonValue &brandId)
{
    return command(u"vehicleProductInfo"_s, {{u"brandId"_s, brandId}});
}

// getVehicleTypeInfoBypProductId() returns this same request, so a change to the command name or
// key here changes both methods.
QJsonObject NetProtocolDict::getCarModels(const QJsonValue &productId)
{
    return command(u"vehicleStyleNewList"_s, {{u"productId"_s, productId}});
}

// Second name for getCarModels(): with P5 both give a vehicleStyleNewList request whose productId
// is P5. Both names are registered below, so neither can be dropped without also removing its
// registration.
QJsonObject NetProtocolDict::getVehicleTypeInfoBypProductId(const QJsonValue &productId)
{
    return getCarModels(productId);
}

// The argument has no effect on the request: C01 in the fixed call does not reach it. The
// parameter list starts empty and is completed by carrierVehicleFirst().
QJsonObject NetProtocolDict::getVehicleBrandInfoByVspId(const QJsonValue & /*vspId*/)
{
    return command(u"cmsGetBrandInfo"_s, RequestParams().carrierVehicleFirst());
}

// Takes seriesId from the caller and ignores storeId. For the fixed call with SR21 and D01, SR21
// goes out as seriesId and D01 is dropped, while carrierVehicleFirst() completes the list.
QJsonObject NetProtocolDict::getVehicleTypeInfoBySeriesIdStoreId(const QJsonValue &seriesId,
                                                                 const QJsonValue & /*storeId*/)
{
    return command(u"cmsGetStyleOfSeries"_s, RequestParams{{u"seriesId"_s, seriesId}}.carrierVehicleFirst());
}

// The id is sent under the key styleId, although the method name speaks of a type id.
QJsonObject NetProtocolDict::getVehicleDetailByTypeId(const QJsonValue &styleId)
{
    return command(u"vehicleStyleDetail"_s, {{u"styleId"_s, styleId}});
}

// The value goes out as productId, so the SR21 of the fixed call appears under that key and not
// under seriesId.
QJsonObject NetProtocolDict::GetvehiclePicBySeriesId(const QJsonValue &productId)
{
    return command(u"vehicleProductPic"_s, {{u"productId"_s, productId}});
}

// The arguments are positional and share one type, so swapped values still compile; the order in
// the method name is not the order of the parameters. The fixed call D01, 0, 10, 310100, 沪A, 30, 1
// gives storeId D01, pageNo 0, onePageNum 10, cityId 310100 and status 1. The values for ipno and
// dataRange are not sent.
QJsonObject NetProtocolDict::getLeaseVehicleInfoPageNoOnePageNumCityIdIpnoDataRangeStatus(
    const QJsonValue &storeId, const QJsonValue &pageNo, const QJsonValue &onePageNum, const QJsonValue &cityId,
    const QJsonValue & /*ipno*/, const QJsonValue & /*dataRange*/, const QJsonValue &status)
{
    return command(u"vehicleRentList"_s, {{u"cityId"_s, cityId},
                                          {u"storeId"_s, storeId},
                                          {u"pageNo"_s, pageNo},
                                          {u"onePageNum"_s, onePageNum},
                                          {u"status"_s, status}});
}

QJsonObject NetProtocolDict::getleasevehicleDetailInfo(const QJsonValue &recUid)
{
    return command(u"vehicleRentDetail"_s, {{u"recUid"_s, recUid}});
}

QJsonObject NetProtocolDict::getUsedVehicleWithCityIdInfoBrandNamePriceRangePageNoOnePageNumStoreId(
    const QJsonValue &cityId, const QJsonValue &ageRange, const QJsonValue &brandId, const QJsonValue &priceRange,
    const QJsonValue &pageNo, const QJsonValue &onePageNum, const QJsonValue &storeId)
{
    // The status is always the text 1 here, unlike in the rental list, where the caller passes it.
    // A range travels as one text, such as 5-10 for priceRange; it is not split into two bounds.
    return command(u"getSecondhandVehicleList"_s, {{u"cityId"_s, cityId},
                                                   {u"ageRange"_s, ageRange},
                                                   {u"brandId"_s, brandId},
                                                   {u"priceRange"_s, priceRange},
                                                   {u"pageNo"_s, pageNo},
                                                   {u"onePageNum"_s, onePageNum},
                                                   {u"status"_s, u"1"_s},
                                                   {u"storeId"_s, storeId}});
}

QJsonObject NetProtocolDict::getUsedVehicleDetailInfoSource(const QJsonValue &recUid, const QJsonValue &source)
{
    return command(u"getSecondhandVehicleInfo"_s, {{u"recUid"_s, recUid}, {u"source"_s, source}});
}

// No premium is worked out here: the method just packs the three inputs for the renewalCalculation
// command. The fixed call passes the seat number and the price as texts, 5 and 150000.
QJsonObject NetProtocolDict::renewalCalculationSeatNumPrice(const QJsonValue &startDate, const QJsonValue &seatNum,
                                                            const QJsonValue &price)
{
    return command(u"renewalCalculation"_s,
                   {{u"startDate"_s, startDate}, {u"seatNum"_s, seatNum}, {u"price"_s, price}});
}

QJsonObject NetProtocolDict::getAppInsuranceCompanyList()
{
    // The app name is read from the current context at the moment of the call, so the same call
    // can give a different request once the context changes.
    return command(u"appInsuranceCompanyList"_s, {{u"appName"_s, RequestContext::current().appName()}});
}

QJsonObject NetProtocolDict::getInsureCorpList()
{
    return command(u"insureCorpList"_s, {});
}

QJsonObject NetProtocolDict::getAccessoryCorpList()
{
    return command(u"accessoryCorpList"_s, {});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// Each entry names a builder and then gives the full call to it. When a method's parameters
// change, its call here has to change too, or the file no longer compiles.
VELMOR_REGISTER_BUILDER(getVehicleBrandInfo, D::getVehicleBrandInfo())
VELMOR_REGISTER_BUILDER(getProductInfoByBrandId, D::getProductInfoByBrandId(u"B12"_s))
VELMOR_REGISTER_BUILDER(getCarModels, D::getCarModels(u"P5"_s))
VELMOR_REGISTER_BUILDER(getVehicleTypeInfoBypProductId, D::getVehicleTypeInfoBypProductId(u"P5"_s))
VELMOR_REGISTER_BUILDER(getVehicleBrandInfoByVspId, D::getVehicleBrandInfoByVspId(u"C01"_s))
VELMOR_REGISTER_BUILDER(getVehicleTypeInfoBySeriesIdStoreId,
                        D::getVehicleTypeInfoBySeriesIdStoreId(u"SR21"_s, u"D01"_s))
VELMOR_REGISTER_BUILDER(getVehicleDetailByTypeId, D::getVehicleDetailByTypeId(u"ST301"_s))
VELMOR_REGISTER_BUILDER(GetvehiclePicBySeriesId, D::GetvehiclePicBySeriesId(u"SR21"_s))
VELMOR_REGISTER_BUILDER(getLeaseVehicleInfoPageNoOnePageNumCityIdIpnoDataRangeStatus,
                        D::getLeaseVehicleInfoPageNoOnePageNumCityIdIpnoDataRangeStatus(
                            u"D01"_s, 0, 10, u"310100"_s, u"沪A"_s, u"30"_s, u"1"_s))
VELMOR_REGISTER_BUILDER(getleasevehicleDetailInfo, D::getleasevehicleDetailInfo(u"RT14"_s))
VELMOR_REGISTER_BUILDER(getUsedVehicleWithCityIdInfoBrandNamePriceRangePageNoOnePageNumStoreId,
                        D::getUsedVehicleWithCityIdInfoBrandNamePriceRangePageNoOnePageNumStoreId(
                            u"310100"_s, u"1-3"_s, u"B12"_s, u"5-10"_s, 0, 10, u"D01"_s))
VELMOR_REGISTER_BUILDER(getUsedVehicleDetailInfoSource, D::getUsedVehicleDetailInfoSource(u"SH61"_s, u"1"_s))
VELMOR_REGISTER_BUILDER(renewalCalculationSeatNumPrice,
                        D::renewalCalculationSeatNumPrice(u"2024-04-01"_s, u"5"_s, u"150000"_s))
VELMOR_REGISTER_BUILDER(getAppInsuranceCompanyList, D::getAppInsuranceCompanyList())
VELMOR_REGISTER_BUILDER(getInsureCorpList, D::getInsureCorpList())
VELMOR_REGISTER_BUILDER(getAccessoryCorpList, D::getAccessoryCorpList())
