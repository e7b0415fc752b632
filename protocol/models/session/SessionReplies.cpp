/*
 * Reads the replies around sign-in, start-up and unread messages, and adds the small decisions
 * made on them. The sign-in detail yields a default vehicle and tells whether a session can be
 * built from it; the start-up reply composes icon addresses from its configuration. Message counts
 * and types arrive as two lists that are matched by position, and marking a type as read changes
 * the counts and the total together. A third-party sign-in comes in through a callback address, is
 * decoded to JSON and then passes its expiry time on to the sign-in detail.
 */
#include "SessionReplies.h"

#include "FenwoldString.h"
#include "ModelRegistry.h"

#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

const FieldTable<SigninDetail> &SigninDetail::fields()
{
    // The privately owned and the shared vehicle have separate groups of keys (defaultPrivObjId,
    // privLpno, privIdName and defaultShareObjId, shareLpno, shareIdName); only the private group
    // goes into makeDefaultVehicle().
    static const FieldTable<SigninDetail> table = FieldTable<SigninDetail>()
        .text("userId", &SigninDetail::userId)
        .text("userName", &SigninDetail::userName)
        .text("birthday", &SigninDetail::birthday)
        .text("mobile", &SigninDetail::mobile)
        .text("nickName", &SigninDetail::nickName)
        .text("realName", &SigninDetail::realName)
        .text("email", &SigninDetail::email)
        .text("userType", &SigninDetail::userType)
        .text("corpId", &SigninDetail::corpId)
        .text("corpName", &SigninDetail::corpName)
        .text("deptId", &SigninDetail::deptId)
        .text("deptName", &SigninDetail::deptName)
        .text("provinceId", &SigninDetail::provinceId)
        .text("provinceName", &SigninDetail::provinceName)
        .text("cityId", &SigninDetail::cityId)
        .text("cityName", &SigninDetail::cityName)
        .text("aaaToken", &SigninDetail::aaaToken)
        .text("defaultPrivObjId", &SigninDetail::defaultPrivObjId)
        .text("privLpno", &SigninDetail::privLpno)
        .text("privIdName", &SigninDetail::privIdName)
        .text("vspId", &SigninDetail::vspId)
        .text("vspName", &SigninDetail::vspName)
        .text("authId", &SigninDetail::authId)
        .text("authName", &SigninDetail::authName)
        .integer("isBind", &SigninDetail::isBind)
        .text("defaultShareObjId", &SigninDetail::defaultShareObjId)
        .text("shareLpno", &SigninDetail::shareLpno)
        .text("shareIdName", &SigninDetail::shareIdName)
        .text("qqTokenExpireTime", &SigninDetail::qqTokenExpireTime)
        .text("sinaTokenExpireTime", &SigninDetail::sinaTokenExpireTime)
        .text("operatorCorpId", &SigninDetail::operatorCorpId)
        .text("operatorDeptId", &SigninDetail::operatorDeptId)
        .integer("openAccessorySet", &SigninDetail::openAccessorySet)
        .integer("openResuceSet", &SigninDetail::openResuceSet)
        .integer("openSendDangerSet", &SigninDetail::openSendDangerSet)
        .number("openPhoneRenew", &SigninDetail::openPhoneRenew);
    return table;
}
VELMOR_REGISTER_MODEL(SigninDetail)

VehiclePtr SigninDetail::makeDefaultVehicle() const
{
    // Without an id there is no default vehicle, even if a plate or name was sent. Callers must
    // expect the null pointer.
    if (Fenwold::String::isStringEmptyOrBlank(defaultPrivObjId))
        return nullptr;
    // Each call makes a new object, so two results are not the same vehicle and changes to one do
    // not reach this detail. Members not assigned below keep the defaults of `Vehicle`.
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->objId = defaultPrivObjId;
    vehicle->lpno = privLpno;
    vehicle->idName = privIdName;
    vehicle->vspId = vspId;
    vehicle->vspName = vspName;
    vehicle->authId = authId;
    vehicle->authName = authName;
    vehicle->isBind = isBind;
    return vehicle;
}

bool SigninDetail::carriesSession() const
{
    // Both values must hold more than blanks. The token is not looked at, so a true result says
    // nothing about it.
    return !Fenwold::String::isStringEmptyOrBlank(userId) && !Fenwold::String::isStringEmptyOrBlank(userName);
}

const FieldTable<Signin> &Signin::fields()
{
    // The base table comes first because the status members sit beside `detail` in the same JSON
    // object.
    static const FieldTable<Signin> table = FieldTable<Signin>()
        .inherit(BaseReponse::fields())
        .object("detail", &Signin::detail);
    return table;
}
VELMOR_REGISTER_MODEL(Signin)

const FieldTable<SysConfig> &SysConfig::fields()
{
    static const FieldTable<SysConfig> table = FieldTable<SysConfig>()
        .text("ApiURL", &SysConfig::ApiURL)
        .text("AppLogoPath", &SysConfig::AppLogoPath)
        .text("Domain", &SysConfig::Domain)
        .text("InsuranceLogoPath", &SysConfig::InsuranceLogoPath)
        .text("PoiIconPath", &SysConfig::PoiIconPath)
        .text("VecIconPath", &SysConfig::VecIconPath)
        .text("moreExamDetail", &SysConfig::moreExamDetail)
        .text("VecIconDomain", &SysConfig::VecIconDomain)
        .text("ruridoNavi", &SysConfig::ruridoNavi)
        .text("examTime", &SysConfig::examTime)
        .text("picShowInterval", &SysConfig::picShowInterval)
        .text("PKPicUrl", &SysConfig::PKPicUrl)
        .text("PKHtmlUrl", &SysConfig::PKHtmlUrl)
        .text("vehiclePriceAssessHtmlUrl", &SysConfig::vehiclePriceAssessHtmlUrl)
        .text("serviceItemHtml", &SysConfig::serviceItemHtml);
    return table;
}
VELMOR_REGISTER_MODEL(SysConfig)

const FieldTable<InitDetail> &InitDetail::fields()
{
    static const FieldTable<InitDetail> table = FieldTable<InitDetail>()
        .text("emailMsg", &InitDetail::emailMsg)
        .text("smsMsg", &InitDetail::smsMsg)
        .object("sysConfig", &InitDetail::sysConfig);
    return table;
}
VELMOR_REGISTER_MODEL(InitDetail)

const FieldTable<SystemInit> &SystemInit::fields()
{
    static const FieldTable<SystemInit> table = FieldTable<SystemInit>()
        .inherit(BaseReponse::fields())
        .object("detail", &SystemInit::detail);
    return table;
}
VELMOR_REGISTER_MODEL(SystemInit)

namespace {

// `prefix` followed by `path`; null without a prefix, the prefix alone without a path.
QString joinIconPath(const QString &prefix, const QString &path)
{
    // The test is for null, not for empty: a prefix sent as "" still returns the path alone.
    // Nothing is put between the parts, so "a" and "b" give "ab" and any slash must come with one
    // of them.
    if (prefix.isNull())
        return {};
    return prefix + path;
}

} // namespace

QString SystemInit::VecIconPath() const
{
    const SysConfig &config = detail.sysConfig;
    // Vehicle icons have a domain of their own, whereas the point-of-interest icons below use the
    // general `Domain`.
    return joinIconPath(config.VecIconDomain, config.VecIconPath);
}

QString SystemInit::PoiIconPath() const
{
    const SysConfig &config = detail.sysConfig;
    return joinIconPath(config.Domain, config.PoiIconPath);
}

namespace {

// A new list of the elements of `count`, empty when it is missing or not a list.
void fillUnReadCount(GetNewMsgCountDetail &detail, const QJsonObject &json)
{
    // The key in the JSON is `count`, not the member's name, which is why a hook reads it. The
    // list is replaced even when the key is missing, so counts of an earlier fill do not linger.
    const QJsonValue count = json.value(QLatin1StringView("count"));
    detail.unReadCount = count.isArray() ? count.toArray() : QJsonArray();
}

int integerValue(const QJsonValue &value)
{
    int out = 0;
    // A failed conversion returns 0 explicitly and does not rely on what toInt() left in `out`.
    return ModelMapping::toInt(value, out) ? out : 0;
}

} // namespace

const FieldTable<GetNewMsgCountDetail> &GetNewMsgCountDetail::fields()
{
    // unReadCount is left to the hook, and the hook's key `count` is named along with it. msgTypes
    // is read directly under its own name.
    static const FieldTable<GetNewMsgCountDetail> table = FieldTable<GetNewMsgCountDetail>()
        .values("unReadCount", &GetNewMsgCountDetail::unReadCount).filledByHook()
        .number("allCount", &GetNewMsgCountDetail::allCount)
        .values("msgTypes", &GetNewMsgCountDetail::msgTypes)
        .afterFill(fillUnReadCount, {"count"});
    return table;
}
VELMOR_REGISTER_MODEL(GetNewMsgCountDetail)

// Counts pair with types when both lists have the same length; otherwise the type is taken as a
// position in the counts. A position outside the counts has none.
std::optional<qsizetype> GetNewMsgCountDetail::positionOfMessageType(int msgType) const
{
    // With counts [3, 0, 5] and no types, type 2 means position 2 and its count 5. The range check
    // is needed because callers index the counts with the result.
    if (unReadCount.size() != msgTypes.size()) {
        if (msgType < 0 || msgType >= unReadCount.size())
            return std::nullopt;
        return msgType;
    }
    // With counts [3, 0, 5] and types [1, 2, 4], type 4 is found at position 2. An entry that is
    // no number is passed over, and of duplicate types the first one counts. Two empty lists end
    // here without a match.
    for (qsizetype i = 0; i < msgTypes.size(); ++i) {
        int type = 0;
        if (ModelMapping::toInt(msgTypes.at(i), type) && type == msgType)
            return i;
    }
    return std::nullopt;
}

int GetNewMsgCountDetail::getMessageUnReadCountByMessageType(int msgType) const
{
    const auto position = positionOfMessageType(msgType);
    // An unknown type and an unreadable count both give 0, the same as a type with nothing unread.
    return position ? integerValue(unReadCount.at(*position)) : 0;
}

void GetNewMsgCountDetail::setMessageReadByMessageType(int msgType)
{
    const auto position = positionOfMessageType(msgType);
    if (!position)
        return;
    // The count has to be read before it is zeroed below. A total of 8 with 5 unread of this type
    // leaves 3; a total of 4 would give -1 and is held at 0. A missing total counts as 0 and is
    // present afterwards. The 64-bit type keeps the subtraction from overflowing an int.
    const qint64 left = qint64(allCount.value_or(0)) - integerValue(unReadCount.at(*position));
    allCount = double(std::max<qint64>(left, 0));
    // Zeroing the entry makes a second call harmless, since it then subtracts 0. The list keeps
    // its length, on which the pairing with msgTypes depends.
    unReadCount[*position] = 0;
}

const FieldTable<GetNewMsgCount> &GetNewMsgCount::fields()
{
    static const FieldTable<GetNewMsgCount> table = FieldTable<GetNewMsgCount>()
        .inherit(BaseReponse::fields())
        .object("detail", &GetNewMsgCount::detail);
    return table;
}
VELMOR_REGISTER_MODEL(GetNewMsgCount)

const FieldTable<WeiboSignin> &WeiboSignin::fields()
{
    // This reply has no `detail` object: expireTime stands at the top level next to the status
    // members.
    static const FieldTable<WeiboSignin> table = FieldTable<WeiboSignin>()
        .inherit(BaseReponse::fields())
        .text("expireTime", &WeiboSignin::expireTime);
    return table;
}
VELMOR_REGISTER_MODEL(WeiboSignin)

std::optional<WeiboSignin> WeiboSignin::fromCallbackUrl(const QString &url)
{
    // "velmor:" and Base64, after "//" or not: an address parser lower-cases what follows "//" as a
    // host name (the web engine hands its navigations over so), which only the form without
    // keeps intact.
    static const QLatin1StringView scheme("velmor:");
    if (!url.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    // The view points into `url` and copies nothing; it is used only while `url` is alive.
    QStringView rest = QStringView(url).mid(scheme.size());
    if (rest.startsWith(u"//"))
        rest = rest.mid(2);
    // Percent escapes must be undone before the Base64 step, since an address may carry the
    // padding "=" as "%3D" and "%" is not a Base64 character.
    const QByteArray encoded = QUrl::fromPercentEncoding(rest.toUtf8()).toUtf8();
    // By default Qt skips characters outside the alphabet and decodes the rest; with the abort
    // option such input fails as a whole.
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // An address that consists of the scheme alone decodes to nothing and is refused here, before
    // the JSON parser sees it.
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(decoded.decoded, &error);
    // Valid JSON is not enough: a list at the top level is refused too, because the mapping needs
    // an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return ModelMapper::fromJson<WeiboSignin>(document.object());
}

bool WeiboSignin::storeExpireTime(SigninDetail &signData, int platformType) const
{
    // A failed sign-in leaves the stored expiry times untouched.
    if (result != 0)
        return false;
    if (platformType == kQQPlatform)
        signData.qqTokenExpireTime = expireTime;
    else if (platformType == kSinaPlatform)
        signData.sinaTokenExpireTime = expireTime;
    // True means that the sign-in succeeded, not that a time was stored: a platform other than the
    // two above changes nothing and still ends here.
    return true;
}
