#pragma once

#include "BaseNetProtocolDict.h"
#include "RequestParams.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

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

private:
    static QJsonObject envelope(const QString &cmd, const QJsonObject &params, bool sessionCredentials);
    static RequestParams deviceBlock();
};
