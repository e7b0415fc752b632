#pragma once

#include "BaseNetProtocolDict.h"
#include "PlatformTypes.h"
#include "RequestParams.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

struct Vehicle;

// The app's request builders: one operation per server command, each returning the finished
// envelope {cmd, params, auth} that a sender posts to the API address. An empty object means "no
// request" (a blank command name) and must not be sent.
//
// Arguments of type QJsonValue are stored as given, with the JSON type the caller passes; a null
// or undefined value is absent and leaves its key out. Note that QJsonValue(QString()) is "" and
// therefore present. int arguments become JSON numbers.
//
// Builders read the caller through RequestContext::current() at the moment they run.
class NetProtocolDict : public BaseNetProtocolDict
{
public:
    // {cmd, params, auth}; auth = userName and password of the session (when there are),
    // mapType "google" and appName. Empty when `cmd` is empty or only white space.
    static QJsonObject packageDataWithCmdWithDictionary(const QString &cmd, const QJsonObject &params);
    // {cmd, params} without auth, for the commands that carry none.
    static QJsonObject bareEnvelope(const QString &cmd, const QJsonObject &params);

    // Start-up: describes the device.
    static QJsonObject init();
    // "signin": the device block with the given credentials. Like every envelope its auth carries
    // the open session's credentials: a second login in the same run (adding an account) has them.
    static QJsonObject loginUserNamePassword(const QString &userName, const QString &password);

    // Fixed values the server relies on, whatever the app's own version.
    static QString mapType() { return QStringLiteral("google"); }
    static QString productVersion() { return QStringLiteral("3.5"); }
    static QString platform() { return QStringLiteral("1"); }
    static QString platformType() { return QStringLiteral("ios"); }

    // Session commands.
    static QJsonObject syncPushId();
    static QJsonObject getNewMsgCountUserIdAppName(const QJsonValue &userId, const QJsonValue &appName);

    // Home screen commands.
    static QJsonObject firstPageDataCityCityNameObj(const QJsonValue &cityId, const QJsonValue &cityName,
                                                    const QJsonValue &objId);
    static QJsonObject getWeatherAndWashIndexCityIdName(const QJsonValue &cityId, const QJsonValue &cityName);
    static QJsonObject getVehicleRestCityIdName(const QJsonValue &cityId, const QJsonValue &cityName);
    static QJsonObject getLastVehicleExamV1(const QJsonValue &objId);
    static QJsonObject getLastVehiclePriceAssess(const QJsonValue &objId);
    // "cmsCarouselFigureV1"; the store decides carrierDeptId when it is not blank.
    static QJsonObject cmsHomePage4ztStoreIdBrandIdVehicleId(const QJsonValue &storeId, const QJsonValue &brandId,
                                                             const QJsonValue &vehicleId);
    static QJsonObject marqueeInfo();
    // "clickStatistics"
    static QJsonObject clickStatisticsByCmdNameUniqueId(const QJsonValue &cmdName, const QJsonValue &uniqueId);
    static QJsonObject isSerContactOutOfDateByVehicleId(const QJsonValue &objId);
    // "vehicleFuelAna4day"; times as "yyyy-MM-dd HH:mm:ss".
    static QJsonObject getVechileDayDataStartTimeEndTime(const QJsonValue &objId, const QJsonValue &beginTime,
                                                          const QJsonValue &endTime);
    static QJsonObject getVehServiceUrlConfigProvinceIdPageNo(const QJsonValue &serviceType,
                                                              const QJsonValue &provinceId, int pageNo);

    // Message centre commands.
    static QJsonObject getMsgRemind(const QJsonValue &vehicleId);
    // Elements: {attributeName: "IS_SEND_MSG", attributeValue: "1"|"0", serviceId}.
    static QJsonObject switchMsgRemindServiceAttrList(const QJsonValue &vehicleId, const QJsonArray &serviceAttrList);
    static QJsonObject msgListPageUserIdAppNameMsgTypePageNoOnePageNum(const QJsonValue &userId,
                                                                       const QJsonValue &appName,
                                                                       const QJsonValue &msgType, int pageNo,
                                                                       int onePageNum);
    static QJsonObject cleanAllMsgAppNameMsgType(const QJsonValue &userId, const QJsonValue &appName,
                                                 const QJsonValue &msgType);
    // deleteList = [{recUid: element}, ...] in the order given.
    static QJsonObject deleteMsgList(const QJsonArray &recUids);
    static QJsonObject getAlarmVideoUrl(const QJsonValue &vid);

    // ---- Account, user, city, feedback, in-car WiFi and car-friend commands.
    // "register"; userType, registType and roleId are fixed.
    static QJsonObject freeRegisterPasswordMobileProvinceIdCityIdBirthdayEmail(
        const QJsonValue &userName, const QJsonValue &password, const QJsonValue &mobile,
        const QJsonValue &provinceId, const QJsonValue &cityId, const QJsonValue &birthday, const QJsonValue &email);
    // "checkUsernameAndPass"
    static QJsonObject checkUsernameAndPass(const QJsonValue &userName, const QJsonValue &password);
    // By e-mail: no mobile, flag "1"; by mobile number: no e-mail, flag "0".
    static QJsonObject userPasswordResetMobileEmailFlag(const QJsonValue &userName, const QJsonValue &mobile,
                                                        const QJsonValue &email, const QJsonValue &flag);
    // "modUser": userName and one field of the personal data each.
    static QJsonObject modifyAccountCityCityIdProvinceId(const QJsonValue &userName, const QJsonValue &cityId,
                                                         const QJsonValue &provinceId);
    static QJsonObject modifyEmailEmail(const QJsonValue &userName, const QJsonValue &email);
    static QJsonObject modifyUserPhoneNumberMobile(const QJsonValue &userName, const QJsonValue &mobile);
    static QJsonObject modifyUserBirthDayBirthday(const QJsonValue &userName, const QJsonValue &birthday);
    // "changePassword"
    static QJsonObject modifyAccountPasswordNewPasswordUserNameClientTypeEncryptMethod(
        const QJsonValue &oldPassword, const QJsonValue &newPassword, const QJsonValue &userName,
        const QJsonValue &clientType, const QJsonValue &encryptMethod);
    static QJsonObject getUser(const QJsonValue &userName);
    // "cmsPushActivity"
    static QJsonObject cmsPushActivityDeviceIdUserName(const QJsonValue &deviceId, const QJsonValue &userName);
    // "cityTree" with userId.
    static QJsonObject getTreeCity(const QJsonValue &userId);
    static QJsonObject cityTreeByHotPoint(const QJsonValue &userId);
    // "cityTreeByCurrentCity"; the position as decimal texts.
    static QJsonObject cityTreeByCurrentCityPosLatitudeAddressVspId(const QJsonValue &posLongitude,
                                                                    const QJsonValue &posLatitude,
                                                                    const QJsonValue &address, const QJsonValue &vspId);
    static QJsonObject provinceList();
    static QJsonObject cityList(const QJsonValue &provinceId);
    // "vehicleComplain"; time as "yyyy-MM-dd HH:mm".
    static QJsonObject vehicleComplainVehicleIdTypeComplainTimeComplainTypeComplainTargetContent(
        const QJsonValue &vehicleId, const QJsonValue &type, const QJsonValue &complainTime,
        const QJsonValue &complainType, const QJsonValue &complainTarget, const QJsonValue &content);
    // "qtrAppSuggest"; time as "yyyy-MM-dd HH:mm".
    static QJsonObject qtrAppSuggestUserIdTypeSuggestTimeSuggestTypeContent(const QJsonValue &userId,
                                                                           const QJsonValue &type,
                                                                           const QJsonValue &suggestTime,
                                                                           const QJsonValue &suggestType,
                                                                           const QJsonValue &content);
    static QJsonObject getWifiInfo(const QJsonValue &vehicleId);
    // "modifyWifiInfo": wifiSSID, wifiPassword.
    static QJsonObject modifyWifiInfoAndSSIDAndWifiPassWord(const QJsonValue &vehicleId, const QJsonValue &wifiSSID,
                                                            const QJsonValue &wifiPassword);
    static QJsonObject resetWifiInfo(const QJsonValue &vehicleId);
    // "openWifiFreePassword"
    static QJsonObject openWifiFreePasswordVehicleID(const QJsonValue &vehicleId);
    // "userSearch": the search text as userName or as plate number lpno.
    static QJsonObject userSearchLpnoPageNoPageSize(const QJsonValue &userName, const QJsonValue &lpno, int pageNo,
                                                    int pageSize);
    // "userNearby": latitude and longitude as JSON numbers, otherVehicle as a boolean.
    static QJsonObject userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize(
        const GeoCoordinate &location, int gender, const QJsonValue &brandId, const QJsonValue &productId,
        bool otherVehicle, int pageNo, int pageSize);
    // "addPicWeibo"; oauthType = platformDes(platformType).
    static QJsonObject addPicWeiboUserIdPlatformTypeContentPic(const QJsonValue &userId, int platformType,
                                                               const QJsonValue &content, const QJsonValue &pic);
    // The oauthType text of a sharing platform code: 4096 "sina", 4097 "qq", any other "".
    static QString platformDes(int platformType);

    // ---- Vehicle list, device binding, authorisation and visibility commands.
    static QJsonObject availableObjList();
    // defaultPrivObjId = the vehicle's objId; no vehicle sends no member.
    static QJsonObject setDefaultServiceObj(const std::shared_ptr<Vehicle> &vehicle);
    static QJsonObject myGrantedVehicleList();
    // The position as decimal texts.
    static QJsonObject grantToMeVehicleListOnePageNumLongitudeLatitude(const QJsonValue &pageNo,
                                                                       const QJsonValue &onePageNum,
                                                                       const QJsonValue &longitude,
                                                                       const QJsonValue &latitude);
    // "addVehicle"; objType is fixed.
    static QJsonObject addVehicleUserIdLpnoIdNameBrandIdProductIdStyleIdFuelTypeVinDisplacementTransmissionTypeRegistTime(
        const QJsonValue &userId, const QJsonValue &lpno, const QJsonValue &idName, const QJsonValue &brandId,
        const QJsonValue &productId, const QJsonValue &styleId, const QJsonValue &fuelType, const QJsonValue &vin,
        const QJsonValue &displacement, const QJsonValue &transmissionType, const QJsonValue &registTime);
    static QJsonObject delVehicle(const QJsonValue &objId);
    // "unBindDeviceVehicleV1"
    static QJsonObject unBindDeviceVehicle(const QJsonValue &objId);
    static QJsonObject validateDeviceObjId(const QJsonValue &deviceId, const QJsonValue &objId);
    // "bindDeviceVehicleV1"
    static QJsonObject bindDeviceVehicleDeviceUserId(const QJsonValue &objId, const QJsonValue &deviceId,
                                                     const QJsonValue &ownerUserId);
    // "grantPrivacy": the four rights are always granted together.
    static QJsonObject grantPrivacyToUserVehicle(const QJsonValue &userName, const QJsonValue &objId);
    // "revokeViewPrivacy"
    static QJsonObject revokeViewPrivacyUserVehicle(const QJsonValue &userName, const QJsonValue &objId);
    // "transformVehicleInvisibleState"
    static QJsonObject transformVehicleInvisibleStateVehicleState(const QJsonValue &vehicleId, int invisibleState);
    // "transformVehiclePublicState": not public (0, no description) ...
    static QJsonObject transformVehiclePublicStateVehicleStateDes(const QJsonValue &vehicleId, int shareState,
                                                                  const QJsonValue &serviceTypeDesc);
    // ... or public (1) with the chosen service types.
    static QJsonObject transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType(
        const QJsonValue &vehicleId, int shareState, const QJsonValue &serviceTypeDesc, const QJsonValue &canCarpool,
        const QJsonValue &serviceType);

    // ---- Vehicle archive and car-model picker commands.
    // "vehicleProperty"
    static QJsonObject getArchivesInfo(const QJsonValue &objId);
    // The changed section as one nested object.
    static QJsonObject modVehiclePropertyByBasicDict(const QJsonValue &basicProperty);
    static QJsonObject modSalesPropertyBySaleDict(const QJsonValue &salesProperty);
    static QJsonObject modInsurPropertyByInsureDict(const QJsonValue &insurProperty);
    // "insuranceCorpList"
    static QJsonObject getiInsuranceCorpList();
    // Carrier rule, current vehicle first.
    static QJsonObject vehicleBrandInfoV3();
    // serviceScope is fixed "0".
    static QJsonObject vehicleProductInfoV3(const QJsonValue &brandId);
    static QJsonObject vehicleStyleInfoV3(const QJsonValue &productId);
    // "cmsGetSeriesOfBrand"; carrier rule, current vehicle first.
    static QJsonObject getCarType(const QJsonValue &brandId);

    // ---- Service contract, renewal order and payment commands.
    // "initVehicleServiceDef"
    static QJsonObject initVehicleServiceDefWithVehicle(const QJsonValue &vehicleId);
    static QJsonObject addVehicleServiceDefServiceIdVspIdAuthstoreIdServiceTelephoneExtraTelephoneServiceLimitContractStartDateServiceAttrList(
        const QJsonValue &vehicleId, const QJsonValue &serviceId, const QJsonValue &vspId,
        const QJsonValue &authstoreId, const QJsonValue &serviceTelephone, const QJsonValue &extraTelephone,
        const QJsonValue &serviceLimit, const QJsonValue &contractStartDate, const QJsonValue &serviceAttrList);
    // "getLastServicePeriod"
    static QJsonObject getCurrentServicePeriodByVehicleId(const QJsonValue &vehicleId);
    static QJsonObject validatePayAddServiceContract(const QJsonValue &vehicleId);
    // "getOrderPaymentPackageList"; appName of this app.
    static QJsonObject getOrderPaymentPackageListByvehicleId(const QJsonValue &vehicleId);
    // "startOrderPayment": one package, appName of this app.
    static QJsonObject startOrderPaymentByvehicleIdPackageId(const QJsonValue &vehicleId, const QJsonValue &packageId);
    // "appSubmitOrderPayment"; "alipay" or "unipay".
    static QJsonObject appSubmitOrderPaymentByPaymentSystemOrderId(const QJsonValue &paymentSystem,
                                                                   const QJsonValue &orderId);
    // "appUpdateOrderPayment"; payment "1" paid, "2" left before paying, "3" failed or cancelled.
    static QJsonObject appUpdateOrderPaymentByOrderIdPayment(const QJsonValue &orderId, const QJsonValue &payment);
    // "getOrderPaymentInfo"
    static QJsonObject getOrderPaymentInfoByorderId(const QJsonValue &orderId);
    // "getOrderPaymentList"; paymentStatus is always "1" and process "4".
    static QJsonObject getOrderPaymentListPageNoPaymentSystemPaymentStatusLpnoVehicleId(
        const QJsonValue &onePageNum, const QJsonValue &pageNo, const QJsonValue &paymentSystem,
        const QJsonValue &lpno, const QJsonValue &vehicleId);

    // ---- Position, trip track and coordinate commands.
    // paraType is fixed "1"; paraValue = the vehicle's objId.
    static QJsonObject serviceObjsRealTrack(const QJsonValue &objId);
    // "getDrivingRecordSwitch"
    static QJsonObject getDrivingRecordSwitchByVehicleId(const QJsonValue &vehicleId);
    // "trackSegmentListWithTime": beginTime, endTime, objId.
    static QJsonObject trackSegmentListWithTimeBeginEndVehicle(const QJsonValue &beginTime, const QJsonValue &endTime,
                                                               const QJsonValue &objId);
    // "segTrackPressData": beginTime, endTime, objId, recUid.
    static QJsonObject segTrackPressDataWithTimeBeginEndVehicleSeg(const QJsonValue &beginTime,
                                                                   const QJsonValue &endTime, const QJsonValue &objId,
                                                                   const QJsonValue &recUid);
    // "shareTrack": startTime, endTime, objId and the session's userId.
    static QJsonObject shareTrackWithTimeBeginEndVehicle(const QJsonValue &startTime, const QJsonValue &endTime,
                                                         const QJsonValue &objId);
    // "vehicleBehaviorDetail": beginTime, endTime, vehicleId.
    static QJsonObject vehicleBehaviorWithTimeBeginEndVehicle(const QJsonValue &beginTime, const QJsonValue &endTime,
                                                              const QJsonValue &vehicleId);
    // "getPosition"
    static QJsonObject getPositionBybjectidTime(const QJsonValue &objId, const QJsonValue &time);
    // "coordinateChange": one {latitude, longitude} of numbers per coordinate, in order.
    static QJsonObject coordinateChangeFromMapTypeToMapTypeCoordinates(const QJsonValue &fromMapType,
                                                                       const QJsonValue &toMapType,
                                                                       const QList<GeoCoordinate> &coordinates);
    // "coordinateChangeEnhance": the first point from "wgs84", the second from "gaode", both to
    // toMapType; the request itself names no source system.
    static QJsonObject coordinatetShakeChangeFromMapTypeToMapTypeFromTo(const QJsonValue &toMapType,
                                                                        const GeoCoordinate &from,
                                                                        const GeoCoordinate &to);

    // ---- Condition, fault, statistics and expense-book commands.
    // "vehicleDynamicInfo"
    static QJsonObject getVechileDynamicInfo(const QJsonValue &objId);
    // "realTimeDetect"
    static QJsonObject getRealTimeDetectInfo(const QJsonValue &vehicleId);
    // "getVehicleExamEvent"
    static QJsonObject vehicleTroubleQuery(const QJsonValue &vehicleId);
    // "vehicleTroubleCodeHis"; onePageNum is the text "10".
    static QJsonObject getFaultHisVehicleId(const QJsonValue &pageNo, const QJsonValue &vehicleId);
    // "vehicleSummary"; month as "yyyy-MM"; today and verifyContract are fixed "1".
    static QJsonObject vehicleSummaryWithMonthVehicleId(const QJsonValue &month, const QJsonValue &vehicleId);
    static QJsonObject vehicleFourEmerSummaryWithMonthVehicleId(const QJsonValue &month, const QJsonValue &vehicleId);
    // "vehicleFuelAna"
    static QJsonObject vehicleFuelAnaWithVehicleIdMonth(const QJsonValue &vehicleId, const QJsonValue &month);
    // "vehicleBusinessHisList" of one month: pageNo a number, 30 a page (a number), dates as
    // "yyyy-MM-dd".
    static QJsonObject vehicleBusinessHisListObjIdPageNoMonthStartDateStringMonthEndDateString(
        const QJsonValue &objId, int pageNo, const QJsonValue &startDate, const QJsonValue &endDate);
    // "vehicleBusinessHisList" of the expense book's hub: page "0", "10" a page (texts).
    static QJsonObject getVehicleBusinessHisListType(const QJsonValue &objId, const QJsonValue &type);
    static QJsonObject addVehicleBusinessHisHandleDateTypeTopicContentStoreIdCostOrderIdLongitudeLatitudeAddress(
        const QJsonValue &objId, const QJsonValue &handleDate, const QJsonValue &type, const QJsonValue &topic,
        const QJsonValue &content, const QJsonValue &storeId, const QJsonValue &cost, const QJsonValue &orderId,
        const QJsonValue &longitude, const QJsonValue &latitude, const QJsonValue &address);
    static QJsonObject delVehicleBusinessHis(const QJsonValue &recId);

private:
    static RequestParams deviceBlock();

public:
    // Navigation requests, pick-me-up and public vehicles.
    // "searchVehicle4trevlin4personal": one of the three carries the search text, the others "";
    // always mapType "google" and unpublicFlag "1".
    static QJsonObject searchVehicle4trevlin4personalMobileIdName(const QJsonValue &lpno, const QJsonValue &mobile,
                                                                  const QJsonValue &idName);
    // "findVehicleList": the corners of a map area.
    static QJsonObject findVehicleListWithLeftLongitudeWithLeftLatitudeWithRightLongitudeWithRightLatitudeWithServiceTypeWithPageNoWithOnePageNum(
        const QJsonValue &leftLongitude, const QJsonValue &leftLatitude, const QJsonValue &rightLongitude,
        const QJsonValue &rightLatitude, const QJsonValue &serviceType, const QJsonValue &pageNo,
        const QJsonValue &onePageNum);
    // "findVehicleListByPoint"
    static QJsonObject findVehicleListWithLongitudeWithLatitudeWithServiceTypeWithPageNoWithOnePageNum(
        const QJsonValue &longitude, const QJsonValue &latitude, const QJsonValue &serviceType,
        const QJsonValue &pageNo, const QJsonValue &onePageNum);
    // "navigateVehicle"
    static QJsonObject sendNavigateReceivedUsreIdLongitudeLatitudeReceivedVehicleIdAddress(
        const QJsonValue &receivedUsreId, const QJsonValue &longitude, const QJsonValue &latitude,
        const QJsonValue &receivedVehicleId, const QJsonValue &address);
    static QJsonObject navigateDetail(const QJsonValue &recdId);
    // "pickMeUp"
    static QJsonObject pickMeUpByReceivedUsreIdLongitudeLatitudeUserIdVehicleIdAddress(
        const QJsonValue &receivedUsreId, const QJsonValue &longitude, const QJsonValue &latitude,
        const QJsonValue &userId, const QJsonValue &vehicleId, const QJsonValue &address);
    // "pickMeUpList"
    static QJsonObject pickMeUpListByrReceivedUsreIdPageNoOnePageNum(const QJsonValue &receivedUsreId,
                                                                     const QJsonValue &pageNo,
                                                                     const QJsonValue &onePageNum);
    // "cleanPickMeUp"
    static QJsonObject cleanPickMeUpByrReceivedUsreId(const QJsonValue &receivedUsreId);
    // "searchUserOrVeh"
    static QJsonObject searchUserOrVehByRealNameLpnoPageNoOnePageNum(const QJsonValue &realName,
                                                                     const QJsonValue &lpno, const QJsonValue &pageNo,
                                                                     const QJsonValue &onePageNum);
    // "pickMeUpDetail"
    static QJsonObject pickMeUpDetailByRecdId(const QJsonValue &recdId);
    // "echoPickMeUp"
    static QJsonObject echoPickMeUpByRecdIdStatusVehicleId(const QJsonValue &recdId, const QJsonValue &status,
                                                           const QJsonValue &vehicleId);

    // SOS, rescue and accident reports.
    // "resuceOrgList"; carrierDeptId from the current vehicle's dealer first.
    static QJsonObject getSOSListwithTypePageNoOnePageNum(const QJsonValue &vehicleId, const QJsonValue &pageNo,
                                                          const QJsonValue &onePageNum);
    // "departmentDetail": deptId is the current vehicle's dealer when not blank, else the store given.
    static QJsonObject get4SListwithVehicleIdDeptIdLongitudeLatitude(const QJsonValue &vehicleId,
                                                                     const QJsonValue &deptId,
                                                                     const QJsonValue &longitude,
                                                                     const QJsonValue &latitude);
    // "vehicleRescueDetail"
    static QJsonObject getSOSVehicleId(const QJsonValue &vehicleId);
    // "reportRescue"
    static QJsonObject reportRescueVehicleId(const QJsonValue &vehicleId);
    // "vehicleDangerDetail"
    static QJsonObject getReportDangerousState(const QJsonValue &vehicleId);
    // "sosDeptList"; carrierDeptId from the current vehicle's dealer first.
    static QJsonObject getSOSDeptListwithTypeCityIdLongitudeLatitudePageNoOnePageNum(
        const QJsonValue &type, const QJsonValue &cityId, const QJsonValue &longitude, const QJsonValue &latitude,
        const QJsonValue &pageNo, const QJsonValue &onePageNum);
    // "gjqueryMultiSet"; the store is not sent.
    static QJsonObject get4SstoreIdLongitudeLatitude(const QJsonValue &storeId, const QJsonValue &longitude,
                                                     const QJsonValue &latitude);
    // "resuceDynamicInfo"
    static QJsonObject sosResuceTypeUserVehicleId(int resuceType, const QJsonValue &userVehicleId);
    // "segTrackData"; times as "yyyy-MM-dd HH:mm:ss".
    static QJsonObject sosSegTrackDataObjIdBeginTimeEndTime(const QJsonValue &objId, const QJsonValue &beginTime,
                                                            const QJsonValue &endTime);
    // "saveFile"; fileContent is Base64.
    static QJsonObject saveFileFileTypeFilePathFileContent(const QJsonValue &fileType, const QJsonValue &filePath,
                                                           const QJsonValue &fileContent);
    // "vehicleReportDanger"; the place goes out as `address`, photoUrls is one text joined by ";".
    static QJsonObject vehicleReportDangerVehicleIdUserIdInsuranceIdMobilePhoneOccurTimeReportTimeDetailRealNamePhotoUrlsSosAdressUserLongitudeUserLatitude(
        const QJsonValue &vehicleId, const QJsonValue &userId, const QJsonValue &insuranceId,
        const QJsonValue &mobilePhone, const QJsonValue &occurTime, const QJsonValue &reportTime,
        const QJsonValue &detail, const QJsonValue &realName, const QJsonValue &photoUrls,
        const QJsonValue &sosAdress, const QJsonValue &userLongitude, const QJsonValue &userLatitude);

    // Dealer content and storefront.
    // "cmsInfoListV1" for news; the store decides carrierDeptId when it is not blank.
    static QJsonObject getVehicleInformationPageNoNewsTypeNewsStateBrandIdStoreId(
        const QJsonValue &onePageNum, const QJsonValue &pageNo, const QJsonValue &newsType,
        const QJsonValue &newsState, const QJsonValue &brandId, const QJsonValue &storeId);
    // "cmsInfoListV1" for activities: as above plus the session userId; vspId is not sent.
    static QJsonObject getMarketActivityListPageNoNewsTypeNewsStateBrandIdStoreIdVspId(
        const QJsonValue &onePageNum, const QJsonValue &pageNo, const QJsonValue &newsType,
        const QJsonValue &newsState, const QJsonValue &brandId, const QJsonValue &storeId, const QJsonValue &vspId);
    // "cmsInfoDetail"
    static QJsonObject getVehicleInformationDetialUserIdVehicleId(const QJsonValue &infoId, const QJsonValue &userId,
                                                                  const QJsonValue &vehicleId);
    // "cmsApply4Activity"
    static QJsonObject participateActivitiesUserIdVehicleId(const QJsonValue &infoId, const QJsonValue &userId,
                                                            const QJsonValue &vehicleId);
    // carrierDeptId from the current vehicle's dealer first.
    static QJsonObject cmsDeptScope();
    // "cmsGetCityStore": scoped by the carrier members alone; none of the arguments is sent.
    static QJsonObject get4StoreListByVspIdCityIdProductId(const QJsonValue &vspId, const QJsonValue &cityId,
                                                           const QJsonValue &productId);
    // "queryStaffList"
    static QJsonObject queryStaffListByCarrierDeptId(const QJsonValue &carrierDeptId);
    // "addBookTestdrive"
    static QJsonObject bookDriveByUserIdProductIdStoreIdUserNameMobilephoneBookTime(
        const QJsonValue &userId, const QJsonValue &productId, const QJsonValue &storeId, const QJsonValue &userName,
        const QJsonValue &mobilephone, const QJsonValue &bookTime);
    // "onlineBookingV1": the store goes out as carrierDeptId as given.
    static QJsonObject onlineReservedSubmitStoreIdObjIdBookTypeBookDate(const QJsonValue &userId,
                                                                        const QJsonValue &storeId,
                                                                        const QJsonValue &objId,
                                                                        const QJsonValue &bookType,
                                                                        const QJsonValue &bookDate);
    static QJsonObject onlineBookingHisPageNoOnePageNumObjId(const QJsonValue &userId, const QJsonValue &pageNo,
                                                             const QJsonValue &onePageNum, const QJsonValue &objId);
    // "indVecMStatusList"
    static QJsonObject getVecMStatusByUseridLpnoObjId(const QJsonValue &userId, const QJsonValue &lpno,
                                                      const QJsonValue &objId);
    // "vecMaintainGuide"
    static QJsonObject GetVecMaintainGuideByauthIdProductId(const QJsonValue &authId, const QJsonValue &productId);
    static QJsonObject serviceDeptDetailSource(const QJsonValue &deptId, const QJsonValue &source);

    // Merchants, place search and traffic-violation records.
    static QJsonObject POISearchDistanceLongitudeLatitudePageNoPageSize(const QJsonValue &category,
                                                                        const QJsonValue &longitude,
                                                                        const QJsonValue &latitude,
                                                                        const QJsonValue &pageNo,
                                                                        const QJsonValue &pageSize);
    // "carrierPoiTypeList"
    static QJsonObject POISearchCarrierPoiTypeList(const QJsonValue &carrierId);
    // "bskPoiSearchDistance"
    static QJsonObject bskPOISearchDistanceLongitudeLatitudePageNoPageSize(const QJsonValue &category,
                                                                           const QJsonValue &longitude,
                                                                           const QJsonValue &latitude,
                                                                           const QJsonValue &pageNo,
                                                                           const QJsonValue &pageSize);
    // {cmd, params} without auth; pages count from 1; radius 3000 and sort 7.
    static QJsonObject findBusinessListLongitudeLatitudePageLimit(const QJsonValue &category,
                                                                  const QJsonValue &longitude,
                                                                  const QJsonValue &latitude, int page, int limit);
    // "bskPoiDetailDistance"
    static QJsonObject bskPoiDetailDistanceWithPoiIdIsVendor(const QJsonValue &poiId, const QJsonValue &isVendor);
    // "cityTree" by operator.
    static QJsonObject getCityTree(const QJsonValue &vspId);
    // "getServiceTypeList"
    static QJsonObject getServiceTypeListWithServiceTypeIdServiceTypeNamePageNoOnePageNum(
        const QJsonValue &serviceTypeId, const QJsonValue &serviceTypeName, const QJsonValue &pageNo,
        const QJsonValue &onePageNum);
    // "reserveMerchantList"
    static QJsonObject getSpecialServiceListWithuserIdCityIdRegionIdServiceTypeOrderTypeUserLngUserLatOnePageNumPageNo(
        const QJsonValue &userId, const QJsonValue &cityId, const QJsonValue &regionId, const QJsonValue &serviceType,
        const QJsonValue &orderType, const QJsonValue &userLng, const QJsonValue &userLat, int onePageNum, int pageNo);
    // "vehiclePeccQueryFor4S"; the engine number goes out as `ein`.
    static QJsonObject vehiclePeccQueryFor4SByCityIdLpnoVinEinNumber(const QJsonValue &cityId, const QJsonValue &lpno,
                                                                     const QJsonValue &vin,
                                                                     const QJsonValue &einNumber);
    // "savePeccOperRecord"
    static QJsonObject savePeccOperRecordByvehicleIdLpnoVinEngineNumberCityIdUserId(
        const QJsonValue &vehicleId, const QJsonValue &lpno, const QJsonValue &vin, const QJsonValue &engineNumber,
        const QJsonValue &cityId, const QJsonValue &userId);
    // "queryPeccOperRecord"
    static QJsonObject queryPeccOperRecordByVehicleId(const QJsonValue &vehicleId);

    // Car market and calculators.
    // "vehicleBrandInfo"
    static QJsonObject getVehicleBrandInfo();
    // "vehicleProductInfo"
    static QJsonObject getProductInfoByBrandId(const QJsonValue &brandId);
    // "vehicleStyleNewList" (both).
    static QJsonObject getCarModels(const QJsonValue &productId);
    static QJsonObject getVehicleTypeInfoBypProductId(const QJsonValue &productId);
    // "cmsGetBrandInfo": the carrier members only; vspId is not sent.
    static QJsonObject getVehicleBrandInfoByVspId(const QJsonValue &vspId);
    // "cmsGetStyleOfSeries": the store is not sent.
    static QJsonObject getVehicleTypeInfoBySeriesIdStoreId(const QJsonValue &seriesId, const QJsonValue &storeId);
    // "vehicleStyleDetail"
    static QJsonObject getVehicleDetailByTypeId(const QJsonValue &styleId);
    // "vehicleProductPic"
    static QJsonObject GetvehiclePicBySeriesId(const QJsonValue &productId);
    // "vehicleRentList": the first argument is the store; ipno and dataRange are not sent.
    static QJsonObject getLeaseVehicleInfoPageNoOnePageNumCityIdIpnoDataRangeStatus(
        const QJsonValue &storeId, const QJsonValue &pageNo, const QJsonValue &onePageNum, const QJsonValue &cityId,
        const QJsonValue &ipno, const QJsonValue &dataRange, const QJsonValue &status);
    // "vehicleRentDetail"
    static QJsonObject getleasevehicleDetailInfo(const QJsonValue &recUid);
    // "getSecondhandVehicleList": info is the age range, brandName the brand id; status always "1".
    static QJsonObject getUsedVehicleWithCityIdInfoBrandNamePriceRangePageNoOnePageNumStoreId(
        const QJsonValue &cityId, const QJsonValue &ageRange, const QJsonValue &brandId,
        const QJsonValue &priceRange, const QJsonValue &pageNo, const QJsonValue &onePageNum,
        const QJsonValue &storeId);
    // "getSecondhandVehicleInfo"
    static QJsonObject getUsedVehicleDetailInfoSource(const QJsonValue &recUid, const QJsonValue &source);
    static QJsonObject renewalCalculationSeatNumPrice(const QJsonValue &startDate, const QJsonValue &seatNum,
                                                      const QJsonValue &price);
    // "appInsuranceCompanyList" for this app.
    static QJsonObject getAppInsuranceCompanyList();
    // "insureCorpList"
    static QJsonObject getInsureCorpList();
    // "accessoryCorpList"
    static QJsonObject getAccessoryCorpList();
};
