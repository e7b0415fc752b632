#pragma once

#include "BaseReponse.h"
#include "Vehicle.h"

#include <optional>

// The login reply's detail: the session's sign-in data.
struct SigninDetail : KZModel
{
    QString userId;
    QString userName;
    QString birthday;
    QString mobile;
    QString nickName;
    QString realName;
    QString email;
    QString userType;
    QString corpId;
    QString corpName;
    QString deptId;
    QString deptName;
    QString provinceId;
    QString provinceName;
    QString cityId;
    QString cityName;
    QString aaaToken;
    QString defaultPrivObjId; // the default own vehicle, with the seven fields below
    QString privLpno;
    QString privIdName;
    QString vspId;
    QString vspName;
    QString authId;
    QString authName;
    int isBind = 0;
    QString defaultShareObjId;
    QString shareLpno;
    QString shareIdName;
    QString qqTokenExpireTime;   // microblog authorisations, renewed by WeiboSignin
    QString sinaTokenExpireTime;
    QString operatorCorpId;
    QString operatorDeptId;
    int openAccessorySet = 0;
    int openResuceSet = 0;
    int openSendDangerSet = 0;
    std::optional<double> openPhoneRenew;

    static const FieldTable<SigninDetail> &fields();

    // The default vehicle named by the login reply, or none when `defaultPrivObjId` is blank.
    VehiclePtr makeDefaultVehicle() const;
    // Whether the reply carries what a session needs: the user's id and account name, which
    // requests send, neither blank.
    bool carriesSession() const;
};

// Reply of `signin`.
struct Signin : BaseReponse
{
    SigninDetail detail;

    static const FieldTable<Signin> &fields();
};

// The server's configuration values of `init`.
struct SysConfig : KZModel
{
    QString ApiURL;
    QString AppLogoPath;
    QString Domain;
    QString InsuranceLogoPath;
    QString PoiIconPath;
    QString VecIconPath;
    QString moreExamDetail;
    QString VecIconDomain;
    QString ruridoNavi;
    QString examTime;        // seconds; blank means 10
    QString picShowInterval; // seconds; blank means 5
    QString PKPicUrl;
    QString PKHtmlUrl;
    QString vehiclePriceAssessHtmlUrl;
    QString serviceItemHtml;

    static const FieldTable<SysConfig> &fields();
};

struct InitDetail : KZModel
{
    QString emailMsg;
    QString smsMsg;
    SysConfig sysConfig;

    static const FieldTable<InitDetail> &fields();
};

// Reply of `init`: the system configuration.
struct SystemInit : BaseReponse
{
    InitDetail detail;

    static const FieldTable<SystemInit> &fields();

    // Address prefix of the vehicle icons: `VecIconDomain` followed by `VecIconPath`. A null
    // text when the reply has no `VecIconDomain` (no icon address can be formed).
    QString VecIconPath() const;
    // Address prefix of the point-of-interest icons: `Domain` followed by `PoiIconPath`, a null
    // text without `Domain`.
    QString PoiIconPath() const;
};

// Unread-message counts, kept by the session and changed as message types are read.
struct GetNewMsgCountDetail : KZModel
{
    QJsonArray unReadCount; // from the member `count`, in the order of msgTypes
    std::optional<double> allCount; // none when the reply leaves it out
    QJsonArray msgTypes;

    static const FieldTable<GetNewMsgCountDetail> &fields();

    // The unread count of a message type; 0 when the type is not listed. When the counts and types
    // differ in length, the type is read as a position in the counts (0 beyond them).
    int getMessageUnReadCountByMessageType(int msgType) const;
    // Sets the type's count (found as above) to 0 and takes it off `allCount` (not below 0);
    // nothing when the type has no count.
    void setMessageReadByMessageType(int msgType);

private:
    std::optional<qsizetype> positionOfMessageType(int msgType) const;
};

// Reply of `getNewMsgCount`.
struct GetNewMsgCount : BaseReponse
{
    GetNewMsgCountDetail detail;

    static const FieldTable<GetNewMsgCount> &fields();
};

// The answer of the social-login page: base fields and `expireTime`, no detail.
struct WeiboSignin : BaseReponse
{
    QString expireTime;

    static const FieldTable<WeiboSignin> &fields();

    // Platform types of the two microblog authorisations.
    static constexpr int kSinaPlatform = 4096;
    static constexpr int kQQPlatform = 4097;

    // The answer carried by a "velmor://" (or "velmor:") address: the rest of the address text (as
    // loaded, percent-escapes allowed) is Base64 of a UTF-8 JSON object. None when the address has
    // another scheme, the Base64 is malformed or it does not hold a JSON object.
    static std::optional<WeiboSignin> fromCallbackUrl(const QString &url);

    // With `result` 0, stores `expireTime` as the expiry of the platform's authorisation in the
    // sign-in data and returns true; any other result changes nothing and returns false.
    bool storeExpireTime(SigninDetail &signData, int platformType) const;
};
