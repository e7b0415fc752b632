// Commands of the dealer's content and storefront: news, activities, stores, bookings and
// maintenance.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using CommandMembers::command;

using namespace Qt::StringLiterals;

namespace {

// Common part of the two news lists below, which send the same command. The caller's terms are
// renamed on the way: newsType becomes infoTypeId and newsState becomes infoStatus. Undefined
// filters drop out, as brandId does in the fixed activity call.
RequestParams infoListParams(const QJsonValue &onePageNum, const QJsonValue &pageNo, const QJsonValue &newsType,
                             const QJsonValue &newsState, const QJsonValue &brandId, const QJsonValue &storeId)
{
    RequestParams params{{u"onePageNum"_s, onePageNum},
                         {u"pageNo"_s, pageNo},
                         {u"infoTypeId"_s, newsType},
                         {u"infoStatus"_s, newsState},
                         {u"brandId"_s, brandId}};
    // The store is not a plain member: it is handed to carrierArgumentFirst, which works on params
    // in place. The fixed calls pass both a real store, S4S01, and a single space, so keep the
    // value as it came and do not trim it beforehand.
    params.carrierArgumentFirst(storeId);
    return params;
}

} // namespace

// The plain news list, with no user in it. The page size is the first argument and the page number
// the second, so 10, 0 asks for page 0 with ten entries.
QJsonObject NetProtocolDict::getVehicleInformationPageNoNewsTypeNewsStateBrandIdStoreId(
    const QJsonValue &onePageNum, const QJsonValue &pageNo, const QJsonValue &newsType, const QJsonValue &newsState,
    const QJsonValue &brandId, const QJsonValue &storeId)
{
    return command(u"cmsInfoListV1"_s, infoListParams(onePageNum, pageNo, newsType, newsState, brandId, storeId));
}

// Sends the same cmsInfoListV1 as the news list; newsType and the added userId tell the two apart.
// The last argument is ignored, so C01 in the fixed call has no effect on the request.
QJsonObject NetProtocolDict::getMarketActivityListPageNoNewsTypeNewsStateBrandIdStoreIdVspId(
    const QJsonValue &onePageNum, const QJsonValue &pageNo, const QJsonValue &newsType, const QJsonValue &newsState,
    const QJsonValue &brandId, const QJsonValue &storeId, const QJsonValue & /*vspId*/)
{
    RequestParams params = infoListParams(onePageNum, pageNo, newsType, newsState, brandId, storeId);
    // The user comes from the current request context, read at the moment of building, and not
    // from an argument. The context must be set up before the call, and the same arguments give a
    // different request after a change of user.
    params.set(u"userId"_s, RequestContext::current().userId());
    return command(u"cmsInfoListV1"_s, params);
}

// Here userId is an argument, unlike in the activity list, while the carrier comes from the
// context. The two can disagree if a caller passes a user other than the current one. An undefined
// vehicleId is left out, as in the fixed call.
QJsonObject NetProtocolDict::getVehicleInformationDetialUserIdVehicleId(const QJsonValue &infoId,
                                                                        const QJsonValue &userId,
                                                                        const QJsonValue &vehicleId)
{
    return command(u"cmsInfoDetail"_s,
                   {{u"infoId"_s, infoId},
                    {u"userId"_s, userId},
                    {u"vehicleId"_s, vehicleId},
                    {u"carrierId"_s, RequestParams::json(RequestContext::current().operatorCorpId())}});
}

// Unlike the detail request, this takes nothing from the context: the three arguments decide all
// its members.
QJsonObject NetProtocolDict::participateActivitiesUserIdVehicleId(const QJsonValue &infoId, const QJsonValue &userId,
                                                                  const QJsonValue &vehicleId)
{
    return command(u"cmsApply4Activity"_s,
                   {{u"infoId"_s, infoId}, {u"userId"_s, userId}, {u"vehicleId"_s, vehicleId}});
}

QJsonObject NetProtocolDict::cmsDeptScope()
{
    // The temporary lives until the end of the full expression, so it is still valid while command
    // reads its members.
    return command(u"cmsDeptScope"_s, RequestParams().carrierDeptIdVehicleFirst());
}

// None of the three arguments is used: the request is the same for every city and product. A
// caller that needs stores of one city must narrow the answer itself.
QJsonObject NetProtocolDict::get4StoreListByVspIdCityIdProductId(const QJsonValue & /*vspId*/,
                                                                 const QJsonValue & /*cityId*/,
                                                                 const QJsonValue & /*productId*/)
{
    return command(u"cmsGetCityStore"_s, RequestParams().carrierVehicleFirst());
}

QJsonObject NetProtocolDict::queryStaffListByCarrierDeptId(const QJsonValue &carrierDeptId)
{
    return command(u"queryStaffList"_s, {{u"carrierDeptId"_s, carrierDeptId}});
}

// A test drive is booked for a product, not a vehicle, with the contact's name and phone given
// separately from userId. The store goes out under storeId, unlike in the service booking below.
QJsonObject NetProtocolDict::bookDriveByUserIdProductIdStoreIdUserNameMobilephoneBookTime(
    const QJsonValue &userId, const QJsonValue &productId, const QJsonValue &storeId, const QJsonValue &userName,
    const QJsonValue &mobilephone, const QJsonValue &bookTime)
{
    return command(u"addBookTestdrive"_s, {{u"userId"_s, userId},
                                           {u"productId"_s, productId},
                                           {u"storeId"_s, storeId},
                                           {u"userName"_s, userName},
                                           {u"mobilephone"_s, mobilephone},
                                           {u"bookTime"_s, bookTime}});
}

// Three arguments go out under other keys: storeId as carrierDeptId, objId as vehicleId and
// bookDate as bookTime. The date is not extended with a time of day, so 2024-03-10 stays as it is.
QJsonObject NetProtocolDict::onlineReservedSubmitStoreIdObjIdBookTypeBookDate(const QJsonValue &userId,
                                                                              const QJsonValue &storeId,
                                                                              const QJsonValue &objId,
                                                                              const QJsonValue &bookType,
                                                                              const QJsonValue &bookDate)
{
    return command(u"onlineBookingV1"_s, {{u"userId"_s, userId},
                                          {u"carrierDeptId"_s, storeId},
                                          {u"vehicleId"_s, objId},
                                          {u"bookType"_s, bookType},
                                          {u"bookTime"_s, bookDate}});
}

// The vehicle is keyed objId here although the booking itself sent it as vehicleId. The page
// number precedes the page size, the opposite of the news lists.
QJsonObject NetProtocolDict::onlineBookingHisPageNoOnePageNumObjId(const QJsonValue &userId, const QJsonValue &pageNo,
                                                                   const QJsonValue &onePageNum,
                                                                   const QJsonValue &objId)
{
    return command(u"onlineBookingHis"_s, {{u"userId"_s, userId},
                                           {u"pageNo"_s, pageNo},
                                           {u"onePageNum"_s, onePageNum},
                                           {u"objId"_s, objId}});
}

// Sends indVecMStatusList. The plate and the vehicle id are both passed on, and no check is made
// that they belong to the same vehicle.
QJsonObject NetProtocolDict::getVecMStatusByUseridLpnoObjId(const QJsonValue &userId, const QJsonValue &lpno,
                                                            const QJsonValue &objId)
{
    return command(u"indVecMStatusList"_s, {{u"userId"_s, userId}, {u"lpno"_s, lpno}, {u"objId"_s, objId}});
}

// The fixed call passes S4S01 as authId, the same value used as a store elsewhere in these calls.
// The capital G is part of the name in the registration too.
QJsonObject NetProtocolDict::GetVecMaintainGuideByauthIdProductId(const QJsonValue &authId,
                                                                  const QJsonValue &productId)
{
    return command(u"vecMaintainGuide"_s, {{u"authId"_s, authId}, {u"productId"_s, productId}});
}

QJsonObject NetProtocolDict::serviceDeptDetailSource(const QJsonValue &deptId, const QJsonValue &source)
{
    return command(u"serviceDeptDetail"_s, {{u"deptId"_s, deptId}, {u"source"_s, source}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// The news, activity, detail, scope and store calls go through the carrier helpers or the request
// context, so their output can depend on the context that is current when they run; set a known
// one before comparing envelopes. The other calls are determined by the values written here.
VELMOR_REGISTER_BUILDER(getVehicleInformationPageNoNewsTypeNewsStateBrandIdStoreId,
                        D::getVehicleInformationPageNoNewsTypeNewsStateBrandIdStoreId(10, 0, u"1"_s, u"1"_s,
                                                                                      u"B12"_s, u"S4S01"_s))
VELMOR_REGISTER_BUILDER(getMarketActivityListPageNoNewsTypeNewsStateBrandIdStoreIdVspId,
                        D::getMarketActivityListPageNoNewsTypeNewsStateBrandIdStoreIdVspId(
                            10, 1, u"2"_s, u"1"_s, QJsonValue::Undefined, u" "_s, u"C01"_s))
VELMOR_REGISTER_BUILDER(getVehicleInformationDetialUserIdVehicleId,
                        D::getVehicleInformationDetialUserIdVehicleId(u"N77"_s, u"U1001"_s, QJsonValue::Undefined))
VELMOR_REGISTER_BUILDER(participateActivitiesUserIdVehicleId,
                        D::participateActivitiesUserIdVehicleId(u"N78"_s, u"U1001"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(cmsDeptScope, D::cmsDeptScope())
VELMOR_REGISTER_BUILDER(get4StoreListByVspIdCityIdProductId,
                        D::get4StoreListByVspIdCityIdProductId(u"C01"_s, u"310100"_s, u"P5"_s))
VELMOR_REGISTER_BUILDER(queryStaffListByCarrierDeptId, D::queryStaffListByCarrierDeptId(u"D01"_s))
VELMOR_REGISTER_BUILDER(bookDriveByUserIdProductIdStoreIdUserNameMobilephoneBookTime,
                        D::bookDriveByUserIdProductIdStoreIdUserNameMobilephoneBookTime(
                            u"U1001"_s, u"P5"_s, u"S4S01"_s, u"李四"_s, u"13900000003"_s, u"2024-03-09 10:00"_s))
VELMOR_REGISTER_BUILDER(onlineReservedSubmitStoreIdObjIdBookTypeBookDate,
                        D::onlineReservedSubmitStoreIdObjIdBookTypeBookDate(u"U1001"_s, u" "_s, u"V100"_s, u"1"_s,
                                                                            u"2024-03-10"_s))
VELMOR_REGISTER_BUILDER(onlineBookingHisPageNoOnePageNumObjId,
                        D::onlineBookingHisPageNoOnePageNumObjId(u"U1001"_s, 0, 10, u"V100"_s))
VELMOR_REGISTER_BUILDER(getVecMStatusByUseridLpnoObjId,
                        D::getVecMStatusByUseridLpnoObjId(u"U1001"_s, u"沪A12345"_s, u"V100"_s))
VELMOR_REGISTER_BUILDER(GetVecMaintainGuideByauthIdProductId,
                        D::GetVecMaintainGuideByauthIdProductId(u"S4S01"_s, u"P5"_s))
VELMOR_REGISTER_BUILDER(serviceDeptDetailSource, D::serviceDeptDetailSource(u"M12"_s, u"2"_s))
