/*
 * Gathers what it takes to open a screen by its name alone, from JSON files on disk and a
 * hand-written table. Rows go from fixture() through firstListed() and firstRow() into the maps
 * argumentsFor() builds. Replies go another way: answerFromFixtures() takes the index from
 * fixturesByCmd() and installs a handler that loads a file with replyBytes() for each request it
 * can match. A file that can't be read yields an empty object or empty bytes and no message.
 * settle() and closeOverlays() serve once a screen is open, to let its requests finish and to
 * clear the window.
 */
#pragma once

#include "AppWindow.h"
#include "ButtonPanel.h"
#include "FakeApiServer.h"
#include "ScreenRegistry.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTest>
#include <QVariantMap>
#include <functional>

// Every registered screen with the arguments the app opens it with, and the reply fixtures that
// answer the requests screens make: for tests and benchmarks that open the screens one by one.
namespace VelmorTest::ScreenCatalogue {

inline QJsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/replies/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text that doesn't parse and a document with an array at its top both give an empty object,
    // the same as a file that didn't open.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The first object of the first list of objects in `value` (depth first), else an empty object.
inline QJsonObject firstListed(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        // A list that starts with an object ends the search, so an outer row wins over lists
        // nested in it: {"rows":[{"id":7,"tags":[{"t":1}]}]} gives the row with id 7.
        if (!list.isEmpty() && list.first().isObject())
            return list.first().toObject();
        // Here the items are searched only for lists inside them, and an object further along
        // isn't itself taken: [1,{"id":7}] gives an empty object, while [[{"id":7}]] gives
        // {"id":7}.
        for (const QJsonValue &item : list) {
            if (QJsonObject found = firstListed(item); !found.isEmpty())
                return found;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // QJsonObject keeps its keys sorted, so the file's own order doesn't count:
        // {"b":[{"id":2}],"a":[{"id":1}]} gives {"id":1}.
        for (auto it = object.begin(); it != object.end(); ++it) {
            // An empty object counts as not found, so a list that starts with {} doesn't stop the
            // search in later keys.
            if (QJsonObject found = firstListed(it.value()); !found.isEmpty())
                return found;
        }
    }
    return {};
}

// The first listed record of a reply fixture, as a screen is handed a row of a list it showed.
inline QVariantMap firstRow(const QString &fixtureName)
{
    return firstListed(fixture(fixtureName)).toVariantMap();
}

// The reply fixtures by the command they answer (the first file of each command, by name), and
// for a command no fixture answers, the demo sandbox's sample reply (the rows the demo shows).
inline QHash<QString, QString> fixturesByCmd()
{
    QHash<QString, QString> byCmd;
    // The reply fixtures have to come first, as an entry is never replaced: swapped, the demo
    // samples would win for commands both folders answer.
    for (const QString &path : {QStringLiteral(VELMOR_FIXTURES_DIR "/replies"), QStringLiteral(VELMOR_SOURCE_DIR "/tools/sandbox-api/data")}) {
        const QDir dir(path);
        for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            if (name.endsWith(QLatin1String(".out.json")))
                continue;
            QFile file(dir.filePath(name));
            // A file that doesn't open or parse has no cmd, so it is passed over like one whose
            // cmd is missing or not a string.
            const QJsonObject reply = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                                                     : QJsonObject();
            const QString cmd = reply.value(QStringLiteral("cmd")).toString();
            if (!cmd.isEmpty() && !byCmd.contains(cmd))
                byCmd.insert(cmd, dir.filePath(name));
        }
    }
    return byCmd;
}

// A reply file's bytes; the sandbox samples' "{{sandbox}}" becomes the fixtures' address.
inline QByteArray replyBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The mark is replaced wherever it occurs; the rest of the body goes out byte for byte as
    // stored.
    return file.readAll().replace("{{sandbox}}", "http://127.0.0.1:19080");
}

// Answers every request at once: from its command's reply fixture, else a bare success.
inline void answerFromFixtures(FakeApiServer &api)
{
    // The index is built once, and the handler holds its own copy because it runs after this
    // function has returned. The files themselves are read again for each request.
    const QHash<QString, QString> fixtures = fixturesByCmd();
    api.setHandler([fixtures](const RecordedRequest &request) {
        const QString path = fixtures.value(request.cmd());
        // The bare success repeats the command asked for. A file that was indexed but can no
        // longer be read goes out as an empty body, not as this success.
        return path.isEmpty() ? FakeReply::json(QJsonObject{{"result", 0}, {"cmd", request.cmd()}})
                              : FakeReply::raw(replyBytes(path), "application/json; charset=utf-8");
    });
}

// A photo as the camera hands it over.
inline QImage photo()
{
    // QImage leaves the pixels of a new image uninitialised, so the fill is what makes the picture
    // the same on each run.
    QImage image(960, 1280, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 150));
    return image;
}

// The arguments the app opens `name` with (empty for screens opened without any).
// Waits until every request was answered and none came for `quietTurns` waits of `waitMs` in a
// row (at most `maxWaits` waits).
inline void settle(FakeApiServer &api, int maxWaits, int waitMs, int quietTurns)
{
    int quiet = 0;
    // Whichever limit comes first ends the loop, and the caller isn't told which. With maxWaits
    // 20, waitMs 50 and quietTurns 3, a silent screen is done after 3 waits, about 150 ms, and a
    // busy one after 20, about 1 s.
    for (int i = 0; i < maxWaits && quiet < quietTurns; ++i) {
        // Counting before the wait catches a request that arrives and is answered within it, when
        // nothing is in flight any more by the end.
        const qsizetype before = api.requests().size();
        QTest::qWait(waitMs);
        // Activity sets the count back to 0: two quiet waits, one with a request, then a quiet one
        // leave it at 1, not 3.
        quiet = api.inFlight() == 0 && api.requests().size() == before ? quiet + 1 : 0;
    }
}

// Closes what a screen left over the window: button panels and presented screens.
inline void closeOverlays(AppWindow *window)
{
    for (ButtonPanel *panel : window->findChildren<ButtonPanel *>()) {
        if (panel->isPanelVisible())
            panel->dismissWithClickedButtonIndex(panel->cancelButtonIndex(), false);
    }
    // One screen is dismissed per turn and the list is read afresh each time. The limit of 10
    // keeps a test from hanging when a dismissal doesn't shorten the list.
    for (int i = 0; i < 10 && !window->presentedViewControllers().isEmpty(); ++i)
        window->dismissTopViewController(false);
}

// Looks `name` up in a table of functions and calls the one found, so each call builds a new map.
// A name without an entry gets an empty map, and a misspelt one is not reported.
inline QVariantMap argumentsFor(const QString &name)
{
    // The values are functions and not ready maps: the table is filled at the first call, but a
    // fixture is read or a photo made only when its screen is asked for. The QPixmap, which needs
    // a QGuiApplication, is likewise left until then. Lists of images go through
    // QVariant::fromValue because QVariant has no constructor for them.
    static const QHash<QString, std::function<QVariantMap()>> table{
        {"SOSMapViewController", [] { return QVariantMap{{"type", 0}, {"data", QVariantList{}}, {"fourData", QVariantMap{}}}; }},
        {"WeiboShareViewController", [] { return QVariantMap{{"platformType", 1}, {"shareContent", "我在用车联网"}}; }},
        {"SOSPhoneViewController", [] { return QVariantMap{{"type", "1"}, {"title", "道路救援"}}; }},
        {"PhotoViewController", [] { return QVariantMap{{"image", QVariant::fromValue(QPixmap::fromImage(photo()))}}; }},
        {"PickMePoiViewController", [] { return QVariantMap{{"address", "上海市人民广场"}, {"latitude", 31.2304}, {"longitude", 121.4737}}; }},
        {"UserinfoChangeController", [] { return QVariantMap{{"changeType", "nickName"}, {"vehicled", "31001"}}; }},
        {"WeiboAuthenticateViewController", [] { return QVariantMap{{"platformType", 1}}; }},
        {"VehicleHistoryDetailViewController", [] { return QVariantMap{{"history", firstRow("VehicleHistoryInfo.json")}}; }},
        {"SharkeMessageDetailViewController", [] { return QVariantMap{{"recdId", "1"}}; }},
        {"ParkingPhoneViewController", [] { return QVariantMap{{"photos", QVariant::fromValue(QList<QImage>{photo()})}, {"isParking", true}}; }},
        {"ParkingMapViewController", [] { return QVariantMap{{"latitude", 31.2304}, {"longitude", 121.4737}, {"title", "停车位置"}}; }},
        {"SpecialDetialViewController", [] { return QVariantMap{{"poiInfo", firstRow("SpecialServiceInfo.json")}}; }},
        {"PeccancyPoiViewController", [] { return QVariantMap{{"poi", "北京市朝阳区建国路"}, {"time", "2026-11-02 08:30"}}; }},
        {"PeccancyRecordsViewController", [] { return QVariantMap{{"records", fixture("QueryPeccOperRecord.json").toVariantMap()}}; }},
        {"VehicleServiceViewController", [] {
             // Should the fixture give no row, dataList still has one entry, an empty map, so the
             // screen is never handed an empty list.
             return QVariantMap{{"style", "plain"}, {"serviceType", "1"}, {"provinceId", "1"},
                                {"dataList", QVariantList{firstRow("GetVehServiceUrlConfig.json")}}};
         }},
        {"MarketActivityDetailViewController", [] { return QVariantMap{{"news", firstRow("MaketActivityList.json")}}; }},
        {"VehicleInfoDetailViewController", [] { return QVariantMap{{"news", firstRow("VehicleInfoList.json")}}; }},
        {"PickToPoiViewController", [] { return QVariantMap{{"relationId", "1"}, {"objId", "31001"}}; }},
        {"ShowPositonViewController", [] { return QVariantMap{{"name", "人民广场"}, {"latitude", 31.2304}, {"longitude", 121.4737}}; }},
        {"MessageViewController", [] { return QVariantMap{{"msgType", "1"}, {"title", "系统消息"}}; }},
        {"ChangeWifiInformationViewController", [] { return QVariantMap{{"formaWifiName", "car-wifi"}, {"formaWifiPassWord", "12345678"}}; }},
        {"CurrentWIFIStateViewController", [] { return QVariantMap{{"vehicleID", "31001"}, {"supportWifi", true}}; }},
        {"ConditionDetailViewController", [] { return QVariantMap{{"vehicleId", "31001"}}; }},
        {"CurrentFaultViewController", [] { return QVariantMap{{"conditionIndex", "87"}}; }},
        {"ChatViewController", [] { return QVariantMap{{"jid", "100239@velmor.local"}}; }},
        {"RosterDetailViewController", [] { return QVariantMap{{"jid", "100239@velmor.local"}}; }},
        {"ShowUserVehcilesViewController", [] { return QVariantMap{{"jid", "100239@velmor.local"}}; }},
        {"ShowAlbumViewController", [] { return QVariantMap{{"photos", QVariant::fromValue(QList<QImage>{photo()})}, {"curNumber", 0}}; }},
        {"UserSearchResultViewController", [] { return QVariantMap{{"key", "wang"}, {"searchType", 0}}; }},
        {"PoiListViewController", [] { return QVariantMap{{"category", "1"}}; }},
        {"Car4sStoreViewController", [] { return QVariantMap{{"series", firstRow("VehicleSeriesInfo.json")}}; }},
        {"OrderHistoryController", [] { return QVariantMap{{"vehicleNum", "京A12345"}}; }},
        {"PoiServiceViewController", [] { return QVariantMap{{"category", "1"}}; }},
        {"DZPoiDetailViewControllerViewController", [] { return QVariantMap{{"url", "/poi/detail.html"}, {"title", "商户详情"}, {"category", "1"}}; }},
        {"BookingDriveViewController", [] {
             return QVariantMap{{"storeId", "501"}, {"storeName", "北京东方4S店"}, {"storePhone", "010-88886666"},
                                {"series", firstRow("VehicleSeriesInfo.json")}};
         }},
        {"DrivingPathViewController", [] {
             return QVariantMap{{"seg", firstRow("TrackSegmentListWithTime.json")}, {"vehicleObjId", "31001"}};
         }},
        {"CarPKViewController", [] { return QVariantMap{{"url", "/pk/index.html"}, {"title", "车辆PK"}}; }},
        {"VehicleBaseArchivesEditViewController", [] { return QVariantMap{{"objId", "31001"}}; }},
        {"VehicleSalesArchivesEditViewController", [] { return QVariantMap{{"reply", QVariantMap{}}}; }},
        {"PaySuccessViewController", [] { return QVariantMap{{"orderId", "9001"}}; }},
        {"VehicleSettingViewController", [] { return QVariantMap{{"vehicle", firstRow("MyGrantedVehicleList.json")}}; }},
        {"OrderHistroryListViewController", [] { return QVariantMap{{"vehicleId", "31001"}, {"lpno", "京A12345"}}; }},
        {"VehicleManagementViewController", [] { return QVariantMap{{"isSetingCon", false}}; }},
        {"VehicleInsureArchivesEditViewController", [] { return QVariantMap{{"reply", QVariantMap{}}, {"insuranceCorpList", QVariantList{}}}; }},
        {"LeaseVehicleDetailViewController", [] { return QVariantMap{{"leaseCar", firstRow("LeaseVehicleInfo.json")}}; }},
        {"LeaseVehicleViewController", [] { return QVariantMap{{"type", 1}, {"poiId", "501"}}; }},
        {"TypeViewController", [] { return QVariantMap{{"series", firstRow("VehicleSeriesInfo.json")}}; }},
        {"TypeImageViewController", [] { return QVariantMap{{"series", firstRow("VehicleSeriesInfo.json")}}; }},
        {"OnlineInsureDetailViewController", [] { return QVariantMap{{"url", "/insure/index.html"}}; }},
        {"CarRepairAndFittingDetailViewController", [] { return QVariantMap{{"url", "/repair/index.html"}}; }},
        {"CarCalculationViewController", [] { return QVariantMap{{"car", firstRow("VehicleTypeInfo.json")}}; }},
        {"UsedVehicleDetailViewController", [] { return QVariantMap{{"usedCar", firstRow("UsedVehicleInfo.json")}}; }},
        {"TypeDetailViewController", [] { return QVariantMap{{"car", firstRow("VehicleTypeInfo.json")}}; }},
        {"BusinessViewController", [] { return QVariantMap{{"deptId", "501"}, {"source", "1"}}; }},
        {"PoiDetailViewController", [] { return QVariantMap{{"poi", firstRow("POISearchDistance.json")}}; }},
        {"PoiViewController", [] { return QVariantMap{{"poi", firstRow("POISearchDistance.json")}}; }},
        {"ParkingMeterViewController", [] { return QVariantMap{{"entryTitle", "停车计时"}}; }},
        {"AiDaiJiaViewController", [] { return QVariantMap{{"title", "代驾"}}; }},
    };
    // The check against end() matters: for an unknown name QHash::value() would return an empty
    // std::function, and calling that throws std::bad_function_call.
    const auto it = table.find(name);
    return it == table.end() ? QVariantMap{} : it.value()();
}

// Screens that show one page at a time under a segment bar: a tour opens each segment's page.
inline bool showsPagesBySegment(const QString &name)
{
    // Whole names are compared, case included, so a screen has to be listed exactly as callers
    // spell it.
    static const QStringList screens{QStringLiteral("UserCenterViewController"),
                                     QStringLiteral("VehicleArchivesViewController")};
    return screens.contains(name);
}

// Screens that cannot be opened outside the running app, with the reason.
inline QString skipReason(const QString &name)
{
    // The table has no entries, so value() gives a null string for every name: no screen has a
    // reason to be skipped.
    static const QHash<QString, QString> reasons{};
    return reasons.value(name);
}

} // namespace VelmorTest::ScreenCatalogue
