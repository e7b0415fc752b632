// Commands of the account, personal data, city lists, feedback, in-car WiFi and car friends.
#include "BuilderRegistry.h"
#include "CommandMembers.h"
#include "NetProtocolDict.h"
#include "RequestContext.h"

using namespace Qt::StringLiterals;
using CommandMembers::command;

// Builds the request for a new account; nothing is sent or validated here. The province comes
// before the city, the reverse of modifyAccountCityCityIdProvinceId, and since the arguments share
// one type the compiler cannot catch a swap. In the fixed call below, 310000 is the province and
// 310100 the city.
QJsonObject NetProtocolDict::freeRegisterPasswordMobileProvinceIdCityIdBirthdayEmail(
    const QJsonValue &userName, const QJsonValue &password, const QJsonValue &mobile, const QJsonValue &provinceId,
    const QJsonValue &cityId, const QJsonValue &birthday, const QJsonValue &email)
{
    // userType, registType and roleId are constants, sent as strings, so a caller cannot choose
    // them. A field the user did not fill in should be passed as undefined, which drops its key:
    // the fixed call has no birthday, so nine of these ten members remain.
    return command(u"register"_s, {{u"userName"_s, userName},
                                   {u"password"_s, password},
                                   {u"mobile"_s, mobile},
                                   {u"provinceId"_s, provinceId},
                                   {u"cityId"_s, cityId},
                                   {u"userType"_s, u"1"_s},
                                   {u"registType"_s, u"1"_s},
                                   {u"roleId"_s, u"7"_s},
                                   {u"birthday"_s, birthday},
                                   {u"email"_s, email}});
}

// Only wraps the pair in a request; the comparison is left to whoever answers it. The password
// goes in exactly as passed, so the caller must already have it in the form that is to be sent.
QJsonObject NetProtocolDict::checkUsernameAndPass(const QJsonValue &userName, const QJsonValue &password)
{
    return command(u"checkUsernameAndPass"_s, {{u"userName"_s, userName}, {u"password"_s, password}});
}

// Mobile and email are separate arguments, and the one not in use is passed as undefined. The
// fixed call gives a mobile number, no email and flag "0", so its members are userName, flag and
// mobile. Nothing here checks that flag fits the contact that was given.
QJsonObject NetProtocolDict::userPasswordResetMobileEmailFlag(const QJsonValue &userName, const QJsonValue &mobile,
                                                              const QJsonValue &email, const QJsonValue &flag)
{
    return command(u"userPasswordReset"_s,
                   {{u"userName"_s, userName}, {u"flag"_s, flag}, {u"mobile"_s, mobile}, {u"email"_s, email}});
}

namespace {

// Shared base of the four profile changes below, which all send modUser and differ only in their
// fields. A request names the account and just the fields being changed, so a value that is not
// part of the change never appears in it. A new single-field change needs only another call to
// this helper.
QJsonObject modUser(const QJsonValue &userName, std::initializer_list<CommandMembers::Member> fields)
{
    RequestParams params = CommandMembers::params(fields);
    // userName is added here so that no caller can forget it; without it the request would not say
    // whose profile to change.
    params.set(u"userName"_s, userName);
    return command(u"modUser"_s, params);
}

} // namespace

// City and province travel together in one request, so the two cannot get out of step halfway. The
// city comes first: the fixed call passes 320500 as the city, then 320000 as its province.
QJsonObject NetProtocolDict::modifyAccountCityCityIdProvinceId(const QJsonValue &userName, const QJsonValue &cityId,
                                                               const QJsonValue &provinceId)
{
    return modUser(userName, {{u"cityId"_s, cityId}, {u"provinceId"_s, provinceId}});
}

// An undefined email drops the key and leaves a modUser request with userName alone, which names
// no change at all, so callers should pass a real value.
QJsonObject NetProtocolDict::modifyEmailEmail(const QJsonValue &userName, const QJsonValue &email)
{
    return modUser(userName, {{u"email"_s, email}});
}

// Here userName still identifies the account and mobile is the new number. The fixed call shows
// that the two may be different phone numbers, so they must not be swapped.
QJsonObject NetProtocolDict::modifyUserPhoneNumberMobile(const QJsonValue &userName, const QJsonValue &mobile)
{
    return modUser(userName, {{u"mobile"_s, mobile}});
}

// The date is passed through as text without parsing; the fixed call uses the year-month-day form,
// 1985-06-15.
QJsonObject NetProtocolDict::modifyUserBirthDayBirthday(const QJsonValue &userName, const QJsonValue &birthday)
{
    return modUser(userName, {{u"birthday"_s, birthday}});
}

// The account name comes third here, after both passwords, unlike the other builders that take a
// userName first. Both passwords are copied as given: encryptMethod is just another member and
// triggers no conversion in this builder, so the caller must keep the three consistent.
QJsonObject NetProtocolDict::modifyAccountPasswordNewPasswordUserNameClientTypeEncryptMethod(
    const QJsonValue &oldPassword, const QJsonValue &newPassword, const QJsonValue &userName,
    const QJsonValue &clientType, const QJsonValue &encryptMethod)
{
    return command(u"changePassword"_s, {{u"oldPassword"_s, oldPassword},
                                         {u"newPassword"_s, newPassword},
                                         {u"userName"_s, userName},
                                         {u"clientType"_s, clientType},
                                         {u"encryptMethod"_s, encryptMethod}});
}

QJsonObject NetProtocolDict::getUser(const QJsonValue &userName)
{
    return command(u"getUser"_s, {{u"userName"_s, userName}});
}

// The device comes before the user, and both are plain values, so a swapped call would compile and
// produce a request with the two exchanged.
QJsonObject NetProtocolDict::cmsPushActivityDeviceIdUserName(const QJsonValue &deviceId, const QJsonValue &userName)
{
    return command(u"cmsPushActivity"_s, {{u"deviceId"_s, deviceId}, {u"userName"_s, userName}});
}

// The command is cityTree, not the method's name; look for that word when matching a logged
// request to its builder.
QJsonObject NetProtocolDict::getTreeCity(const QJsonValue &userId)
{
    return command(u"cityTree"_s, {{u"userId"_s, userId}});
}

QJsonObject NetProtocolDict::cityTreeByHotPoint(const QJsonValue &userId)
{
    return command(u"cityTreeByHotPoint"_s, {{u"userId"_s, userId}});
}

// Longitude comes first although the method's name mentions only the latitude. The fixed call
// passes 121.4737 and then 31.2304, as strings; userNearby below takes a GeoCoordinate instead,
// built with the latitude first. An undefined vspId leaves its key out.
QJsonObject NetProtocolDict::cityTreeByCurrentCityPosLatitudeAddressVspId(const QJsonValue &posLongitude,
                                                                          const QJsonValue &posLatitude,
                                                                          const QJsonValue &address,
                                                                          const QJsonValue &vspId)
{
    return command(u"cityTreeByCurrentCity"_s, {{u"posLongitude"_s, posLongitude},
                                                {u"posLatitude"_s, posLatitude},
                                                {u"address"_s, address},
                                                {u"vspId"_s, vspId}});
}

QJsonObject NetProtocolDict::provinceList()
{
    // The empty braces select the overload taking a member list, so the envelope is built with no
    // members of its own.
    return command(u"provinceList"_s, {});
}

// Takes the id of one province, such as 320000, and so covers the second step after provinceList.
QJsonObject NetProtocolDict::cityList(const QJsonValue &provinceId)
{
    return command(u"cityList"_s, {{u"provinceId"_s, provinceId}});
}

// type and complainType are separate members and easy to confuse. The fixed call passes type as
// the number 1 and complainType as the string "3"; QJsonValue keeps that difference, so the
// caller's choice of type decides how each is handed on.
QJsonObject NetProtocolDict::vehicleComplainVehicleIdTypeComplainTimeComplainTypeComplainTargetContent(
    const QJsonValue &vehicleId, const QJsonValue &type, const QJsonValue &complainTime, const QJsonValue &complainType,
    const QJsonValue &complainTarget, const QJsonValue &content)
{
    return command(u"vehicleComplain"_s, {{u"vehicleId"_s, vehicleId},
                                          {u"type"_s, type},
                                          {u"complainTime"_s, complainTime},
                                          {u"complainType"_s, complainType},
                                          {u"complainTarget"_s, complainTarget},
                                          {u"content"_s, content}});
}

// Has the same shape as the complaint above, but it is tied to a user instead of a vehicle and has
// no target. The time is text chosen by the caller, for example 2024-03-05 14:31; no clock is read
// here.
QJsonObject NetProtocolDict::qtrAppSuggestUserIdTypeSuggestTimeSuggestTypeContent(const QJsonValue &userId,
                                                                                 const QJsonValue &type,
                                                                                 const QJsonValue &suggestTime,
                                                                                 const QJsonValue &suggestType,
                                                                                 const QJsonValue &content)
{
    return command(u"qtrAppSuggest"_s, {{u"userId"_s, userId},
                                        {u"type"_s, type},
                                        {u"suggestTime"_s, suggestTime},
                                        {u"suggestType"_s, suggestType},
                                        {u"content"_s, content}});
}

QJsonObject NetProtocolDict::getWifiInfo(const QJsonValue &vehicleId)
{
    return command(u"getWifiInfo"_s, {{u"vehicleId"_s, vehicleId}});
}

// Name and password are set in one request. To change just one of them, either pass the current
// value of the other or pass undefined, which leaves its key out.
QJsonObject NetProtocolDict::modifyWifiInfoAndSSIDAndWifiPassWord(const QJsonValue &vehicleId,
                                                                  const QJsonValue &wifiSSID,
                                                                  const QJsonValue &wifiPassword)
{
    return command(u"modifyWifiInfo"_s,
                   {{u"vehicleId"_s, vehicleId}, {u"wifiSSID"_s, wifiSSID}, {u"wifiPassword"_s, wifiPassword}});
}

// Carries only the vehicle, so the caller has no say in the name and password that apply after the
// reset.
QJsonObject NetProtocolDict::resetWifiInfo(const QJsonValue &vehicleId)
{
    return command(u"resetWifiInfo"_s, {{u"vehicleId"_s, vehicleId}});
}

QJsonObject NetProtocolDict::openWifiFreePasswordVehicleID(const QJsonValue &vehicleId)
{
    return command(u"openWifiFreePassword"_s, {{u"vehicleId"_s, vehicleId}});
}

// Either search term may be undefined. The fixed call searches by plate only, so userName is left
// out and lpno, pageNo 0 and pageSize 10 remain. The page values are ints, hence numbers, and are
// not checked for range.
QJsonObject NetProtocolDict::userSearchLpnoPageNoPageSize(const QJsonValue &userName, const QJsonValue &lpno,
                                                          int pageNo, int pageSize)
{
    return command(u"userSearch"_s,
                   {{u"userName"_s, userName}, {u"lpno"_s, lpno}, {u"pageNo"_s, pageNo}, {u"pageSize"_s, pageSize}});
}

// The position is split into two numeric members, so GeoCoordinate(31.2304, 121.4737) gives
// latitude 31.2304 and longitude 121.4737. The int and bool parameters cannot be undefined, so
// gender, otherVehicle and the page values are given on every call; only brandId and productId can
// be left out.
QJsonObject NetProtocolDict::userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize(
    const GeoCoordinate &location, int gender, const QJsonValue &brandId, const QJsonValue &productId,
    bool otherVehicle, int pageNo, int pageSize)
{
    return command(u"userNearby"_s, {{u"latitude"_s, location.latitude},
                                     {u"longitude"_s, location.longitude},
                                     {u"gender"_s, gender},
                                     {u"brandId"_s, brandId},
                                     {u"productId"_s, productId},
                                     {u"pageNo"_s, pageNo},
                                     {u"pageSize"_s, pageSize},
                                     {u"otherVehicle"_s, otherVehicle}});
}

// Maps the app's numeric platform code to the word that addPicWeibo sends as oauthType: 4096 gives
// "sina" and 4097 gives "qq". A new platform needs a case here before its code can be used.
QString NetProtocolDict::platformDes(int platformType)
{
    switch (platformType) {
    case 4096:
        return u"sina"_s;
    case 4097:
        return u"qq"_s;
    default:
        // An unknown code is not reported: the caller gets an empty string and still builds a
        // request, so check the code beforehand if that matters.
        return u""_s;
    }
}

QJsonObject NetProtocolDict::addPicWeiboUserIdPlatformTypeContentPic(const QJsonValue &userId, int platformType,
                                                                     const QJsonValue &content, const QJsonValue &pic)
{
    // The numeric code itself is never sent, only its word under oauthType. The fixed call passes
    // 4096, which becomes "sina", and an undefined pic, which leaves a text-only post.
    return command(u"addPicWeibo"_s, {{u"userId"_s, userId},
                                      {u"oauthType"_s, platformDes(platformType)},
                                      {u"content"_s, content},
                                      {u"pic"_s, pic}});
}

// Fixed calls for protodump and the envelope tests.
using D = NetProtocolDict;
// The first argument is the name a call is registered under, and it must be unique across all the
// command files: NamedRegistry asserts on a duplicate in debug builds, and without asserts the
// later entry would replace the earlier one. The order of these lines does not matter, because
// names() sorts. Undefined arguments exercise the rule that an absent value drops its key.
// Changing a value here changes the request that the tests see.
VELMOR_REGISTER_BUILDER(freeRegisterPasswordMobileProvinceIdCityIdBirthdayEmail,
                        D::freeRegisterPasswordMobileProvinceIdCityIdBirthdayEmail(
                            u"driver01"_s, u"Reg-pass1"_s, u"13900000002"_s, u"310000"_s, u"310100"_s,
                            QJsonValue::Undefined, u"driver01@example.com"_s))
VELMOR_REGISTER_BUILDER(checkUsernameAndPass, D::checkUsernameAndPass(u"driver01"_s, u"Check-pass1"_s))
VELMOR_REGISTER_BUILDER(userPasswordResetMobileEmailFlag,
                        D::userPasswordResetMobileEmailFlag(u"driver01"_s, u"13900000002"_s, QJsonValue::Undefined,
                                                            u"0"_s))
VELMOR_REGISTER_BUILDER(modifyAccountCityCityIdProvinceId,
                        D::modifyAccountCityCityIdProvinceId(u"13800000001"_s, u"320500"_s, u"320000"_s))
VELMOR_REGISTER_BUILDER(modifyEmailEmail, D::modifyEmailEmail(u"13800000001"_s, u"owner@example.com"_s))
VELMOR_REGISTER_BUILDER(modifyUserPhoneNumberMobile,
                        D::modifyUserPhoneNumberMobile(u"13800000001"_s, u"13700000003"_s))
VELMOR_REGISTER_BUILDER(modifyUserBirthDayBirthday, D::modifyUserBirthDayBirthday(u"13800000001"_s, u"1985-06-15"_s))
VELMOR_REGISTER_BUILDER(modifyAccountPasswordNewPasswordUserNameClientTypeEncryptMethod,
                        D::modifyAccountPasswordNewPasswordUserNameClientTypeEncryptMethod(
                            u"Old-pass1"_s, u"New-pass2"_s, u"13800000001"_s, u"2"_s, u"0"_s))
VELMOR_REGISTER_BUILDER(getUser, D::getUser(u"13800000001"_s))
VELMOR_REGISTER_BUILDER(cmsPushActivityDeviceIdUserName,
                        D::cmsPushActivityDeviceIdUserName(u"866123456789012"_s, u"13800000001"_s))
VELMOR_REGISTER_BUILDER(getTreeCity, D::getTreeCity(u""_s))
VELMOR_REGISTER_BUILDER(cityTreeByHotPoint, D::cityTreeByHotPoint(u"U1001"_s))
VELMOR_REGISTER_BUILDER(cityTreeByCurrentCityPosLatitudeAddressVspId,
                        D::cityTreeByCurrentCityPosLatitudeAddressVspId(u"121.4737"_s, u"31.2304"_s, u"上海市"_s,
                                                                        QJsonValue::Undefined))
VELMOR_REGISTER_BUILDER(provinceList, D::provinceList())
VELMOR_REGISTER_BUILDER(cityList, D::cityList(u"320000"_s))
VELMOR_REGISTER_BUILDER(vehicleComplainVehicleIdTypeComplainTimeComplainTypeComplainTargetContent,
                        D::vehicleComplainVehicleIdTypeComplainTimeComplainTypeComplainTargetContent(
                            u"V100"_s, 1, u"2024-03-05 14:30"_s, u"3"_s, u"S4S01"_s, u"保养等待时间太长"_s))
VELMOR_REGISTER_BUILDER(qtrAppSuggestUserIdTypeSuggestTimeSuggestTypeContent,
                        D::qtrAppSuggestUserIdTypeSuggestTimeSuggestTypeContent(
                            u"U1001"_s, 1, u"2024-03-05 14:31"_s, u"2"_s, u"希望增加夜间模式"_s))
VELMOR_REGISTER_BUILDER(getWifiInfo, D::getWifiInfo(u"V100"_s))
VELMOR_REGISTER_BUILDER(modifyWifiInfoAndSSIDAndWifiPassWord,
                        D::modifyWifiInfoAndSSIDAndWifiPassWord(u"V100"_s, u"Car-V100"_s, u"wifi-pass-8"_s))
VELMOR_REGISTER_BUILDER(resetWifiInfo, D::resetWifiInfo(u"V100"_s))
VELMOR_REGISTER_BUILDER(openWifiFreePasswordVehicleID, D::openWifiFreePasswordVehicleID(u"V100"_s))
VELMOR_REGISTER_BUILDER(userSearchLpnoPageNoPageSize,
                        D::userSearchLpnoPageNoPageSize(QJsonValue::Undefined, u"沪A12345"_s, 0, 10))
VELMOR_REGISTER_BUILDER(userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize,
                        D::userNearLocationGenderBrandIdProductIdOtherVehiclePageNoPageSize(
                            GeoCoordinate(31.2304, 121.4737), 2, u"B12"_s, u"P7"_s, true, 1, 10))
VELMOR_REGISTER_BUILDER(addPicWeiboUserIdPlatformTypeContentPic,
                        D::addPicWeiboUserIdPlatformTypeContentPic(u"U1001"_s, 4096, u"今天跑了120公里"_s,
                                                                   QJsonValue::Undefined))
