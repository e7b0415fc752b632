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
    // "signin": the device block with the given credentials. Its auth never carries the
    // credentials of a session that is still open.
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
    static QJsonObject envelope(const QString &cmd, const QJsonObject &params, bool sessionCredentials);
    static RequestParams deviceBlock();
};
