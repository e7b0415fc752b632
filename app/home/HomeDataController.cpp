/*
 * Gathers the figures of the home page from several requests and passes them to the view as
 * signals. send() tags a request and, where it concerns a vehicle, attaches the vehicle's id;
 * finish() drops answers about a vehicle no longer selected and hands the rest on by tag.
 * m_firstPageData holds the combined reply, single parts are filled into it, and its presence
 * decides whether a refresh asks for everything or only for parts. loginAction() clears it and
 * sets the cache file that carousel replies are written to. Today's oil cost has its own callbacks
 * outside finish().
 */
#include "HomeDataController.h"

#include "ApiAddress.h"
#include "AppDelegate.h"
#include "Clock.h"
#include "HomeFigures.h"
#include "KZHttpRequestManager.h"
#include "KZNetError.h"
#include "KZPath.h"
#include "KZReplyRule.h"
#include "LocalNotificationScheduler.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PropertyList.h"
#include "StatisticsReplies.h"
#include "SystemHandoff.h"
#include "UserData.h"
#include "Utility.h"
#include "ViolationCityCache.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonValue orUndefined(const std::optional<QString> &value)
{
    // Qt leaves a key out of a QJsonObject when its value is undefined, which keeps "no value"
    // apart from an empty text.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Undefined);
}

bool hasVehicleId(const VehiclePtr &vehicle)
{
    // A vehicle without an id is treated like no vehicle, as the requests and the matching of
    // answers both rest on the id.
    return vehicle && !Utility::isStringEmpty(vehicle->objId);
}

// Connections are released from the event loop, never inside their own callback.
void releaseLater(QObject *context, KZHttpConnectionPtr connection)
{
    // The queued lambda does nothing but hold a shared copy. When the event loop has run it the
    // copy goes, so the connection outlives the callback it is in.
    if (connection)
        QMetaObject::invokeMethod(context, [connection] {}, Qt::QueuedConnection);
}

} // namespace

HomeDataController::HomeDataController(QObject *parent) : QObject(parent) {}

HomeDataController::~HomeDataController()
{
    // The requests have this object as their delegate, so open ones are cancelled before it is
    // gone.
    for (const KZHttpConnectionPtr &connection : std::as_const(m_connections))
        connection->cancel();
    if (m_marqueeConn)
        m_marqueeConn->cancel();
}

void HomeDataController::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationName::refresh_msgnumber, [this](const Notification &) { refreshMsgNumber(); });
    center.addObserver(this, NotificationName::login_success, [this](const Notification &) { loginAction(); });
    center.addObserver(this, NotificationName::refresh_homepage_data,
                       [this](const Notification &) { onNeedRefreshHomePageData(); });
    center.addObserver(this, NotificationName::interaction_unreadnum_changed, [this](const Notification &n) {
        onUnreadMsgNumChange(n.object.toLongLong());
    });
    center.addObserver(this, NotificationName::contract_time, [this](const Notification &) { getContractDate(); });
    center.addObserver(this, NotificationName::vehicle_choiced, [this](const Notification &n) {
        // An object of another type gives a null vehicle, which onVehicleChoiced() handles as no
        // vehicle.
        onVehicleChoiced(n.object.value<VehiclePtr>());
    });
}

std::shared_ptr<UserData> HomeDataController::session() const
{
    // The result is null without an application delegate, so callers test it before use.
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app ? app->userData() : nullptr;
}

bool HomeDataController::isLogin() const
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app && app->isLogin();
}

VehiclePtr HomeDataController::currentVehicle() const
{
    const auto userData = session();
    return userData ? userData->curSelectedVechile() : nullptr;
}

bool HomeDataController::isCurrentVehicle(const QString &vehicleId) const
{
    const VehiclePtr vehicle = currentVehicle();
    // An empty id never matches, because the current vehicle must have an id itself.
    return hasVehicleId(vehicle) && vehicle->objId == vehicleId;
}

QString HomeDataController::cityName() const
{
    // The first name found wins: the city located in this run of the app, then the one kept in the
    // session, then the one from the sign-in data. The result is empty when all are missing.
    if (AppDelegate *app = AppDelegate::sharedDelegate(); app && !Utility::isStringEmpty(app->lastPhoneLocationCity()))
        return app->lastPhoneLocationCity();
    const auto userData = session();
    if (!userData)
        return QString();
    if (!userData->lastPhoneLocationCity().isEmpty())
        return userData->lastPhoneLocationCity();
    return userData->signData() ? userData->signData()->cityName : QString();
}

std::optional<QString> HomeDataController::cityId() const
{
    const auto userData = session();
    // The id is given only when cityName() finds nothing, so a request carries a city name or the
    // sign-in city's id, not both.
    if (!cityName().isEmpty() || !userData || !userData->signData())
        return std::nullopt;
    return userData->signData()->cityId;
}

QString HomeDataController::cachePathForUser(const QString &userId)
{
    // The user id becomes part of a file name and is therefore passed through fileSafeUserId()
    // first.
    return KZPath::appDocumentDir() + u"/%1_homePagesData.plist"_s.arg(HomeFigures::fileSafeUserId(userId));
}

// ---- sending ----

void HomeDataController::send(const QVariant &body, int tag, const QString &vehicleId, const QString &url)
{
    KZHttpConnectionPtr connection = KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(this, body);
    connection->setTag(tag);
    // Empty for requests that do not concern a vehicle; finish() then skips its vehicle check.
    connection->setObj(vehicleId);
    // The marquee request has a slot of its own, because getMarqueeInfo() uses it to see whether
    // one is still running.
    if (tag == HomeTag::kMarquee)
        m_marqueeConn = connection;
    else
        m_connections.append(connection);
    // Started only after the connection is stored, since finish() ignores a connection it cannot
    // find.
    connection->startRequestWithURL(url.isEmpty() ? ApiAddress::urlString() : url);
}

void HomeDataController::initCityData()
{
    // A false result means that no fetch is to be started now, so repeated calls do not each send
    // a request.
    if (!ViolationCityCache::beginFirstFetch())
        return;
    send(ViolationCityCache::appCodeBody(), HomeTag::kCityList, QString(),
         ViolationCityCache::serviceUrl(u"/peccancy/city"_s));
}

void HomeDataController::sendCityParts()
{
    send(NetProtocolDict::getVehicleRestCityIdName(orUndefined(cityId()), cityName()), HomeTag::kVehicleRest);
    send(NetProtocolDict::getWeatherAndWashIndexCityIdName(orUndefined(cityId()), cityName()), HomeTag::kWeather);
}

void HomeDataController::onNeedRefreshHomePageData()
{
    if (!isLogin())
        return;
    const VehiclePtr vehicle = currentVehicle();
    // With no page held, a vehicle gets the combined request and no vehicle gets the city parts
    // alone. With a page held, only the vehicle's exam, oil cost and carousel are asked for again,
    // while weather and restriction stay as they are.
    if (!m_firstPageData) {
        if (hasVehicleId(vehicle)) {
            send(NetProtocolDict::firstPageDataCityCityNameObj(orUndefined(cityId()), cityName(), vehicle->objId),
                 HomeTag::kFirstPageData, vehicle->objId);
            refreshAD();
        } else {
            sendCityParts();
        }
    } else if (hasVehicleId(vehicle)) {
        send(NetProtocolDict::getLastVehicleExamV1(vehicle->objId), HomeTag::kVehicleExam, vehicle->objId);
        refreshTodayOilCost();
        refreshAD();
    }
    getMarqueeInfo();
}

void HomeDataController::refreshWhenStale()
{
    // The time compared here is set by combined, weather and restriction replies; an exam reply
    // does not move it.
    if (HomeFigures::isStale(m_timestamp, Clock::instance().now()))
        onNeedRefreshHomePageData();
}

void HomeDataController::loginAction()
{
    const auto userData = session();
    // Set before any request goes out, because storeCarouselReply() writes to this path.
    m_hisDataPath = cachePathForUser(userData ? userData->userId() : QString());
    if (QFile::exists(m_hisDataPath)) {
        const PropertyList::ReadResult read = PropertyList::readFile(m_hisDataPath);
        // A file that cannot be read or does not hold a map counts as no cache: carouselPages() is
        // then empty, and the next carousel reply starts a new map.
        if (read.ok() && read.value.typeId() == QMetaType::QVariantMap)
            m_homePageHisData = read.value.toMap();
        else
            m_homePageHisData.reset();
        emit carouselChanged();
    } else {
        QDir().mkpath(KZPath::appDocumentDir());
        // Opening for writing and closing again creates an empty file at the path.
        QFile file(m_hisDataPath);
        if (file.open(QIODevice::WriteOnly))
            file.close();
        m_homePageHisData = QVariantMap();
    }
    // Cleared before the refresh so that the previous user's figures go and the refresh takes the
    // combined request.
    m_firstPageData.reset();
    onNeedRefreshHomePageData();
}

// The session should already hold the new vehicle when this runs. The carousel and oil cost
// requests read currentVehicle(), and finish() drops answers whose id differs from it.
void HomeDataController::onVehicleChoiced(const VehiclePtr &vehicle)
{
    // Shows dashes until the new exam arrives; the last argument is false here and true when
    // refreshConditionView() reports a result.
    emit conditionChanged(u"--"_s, 0, false);
    // With a page held only the vehicle's parts are renewed, since weather and restriction are
    // asked for by city.
    if (m_firstPageData) {
        FirstPageDataDetail &detail = m_firstPageData->detail;
        if (detail.getLastVehicleExamV1)
            detail.getLastVehicleExamV1->note.clear();
        if (hasVehicleId(vehicle))
            send(NetProtocolDict::getLastVehicleExamV1(vehicle->objId), HomeTag::kVehicleExam, vehicle->objId);
        // The assessment belonged to the vehicle chosen before.
        detail.getLastVehiclePriceAssess.reset();
        refreshTodayOilCost();
    } else if (hasVehicleId(vehicle)) {
        send(NetProtocolDict::firstPageDataCityCityNameObj(orUndefined(cityId()), cityName(), vehicle->objId),
             HomeTag::kFirstPageData, vehicle->objId);
    } else {
        sendCityParts();
    }
    refreshAD();
}

void HomeDataController::refreshAD()
{
    const VehiclePtr vehicle = currentVehicle();
    if (!hasVehicleId(vehicle))
        return;
    send(NetProtocolDict::cmsHomePage4ztStoreIdBrandIdVehicleId(vehicle->authId, vehicle->brandId, vehicle->objId),
         HomeTag::kCarousel, vehicle->objId);
}

void HomeDataController::getMarqueeInfo()
{
    // Allows one marquee request at a time; finish() frees the slot after a reply and after a
    // failure.
    if (m_marqueeConn)
        return;
    send(NetProtocolDict::marqueeInfo(), HomeTag::kMarquee);
}

void HomeDataController::getStatisticsData()
{
    send(NetProtocolDict::clickStatisticsByCmdNameUniqueId(u"marqueeInfo"_s, m_marqueeInfo.detail.marqueeId),
         HomeTag::kMarqueeClick);
}

void HomeDataController::singleTapAction()
{
    // The click is counted even when the notice has no address that can be opened.
    getStatisticsData();
    const QString url = m_marqueeInfo.detail.marqueeUrl;
    if (HomeFigures::isOpenableNoticeUrl(url))
        SystemHandoff::instance().openUrl(url.trimmed());
}

void HomeDataController::clickCarouselPage(const QString &infoId)
{
    send(NetProtocolDict::clickStatisticsByCmdNameUniqueId(u"cmsInfoDetail"_s, infoId), HomeTag::kCarouselClick);
}

void HomeDataController::getContractDate()
{
    const VehiclePtr vehicle = currentVehicle();
    if (!hasVehicleId(vehicle))
        return;
    send(NetProtocolDict::isSerContactOutOfDateByVehicleId(vehicle->objId), HomeTag::kContract, vehicle->objId);
}

void HomeDataController::refreshTodayOilCost()
{
    const VehiclePtr vehicle = currentVehicle();
    if (!hasVehicleId(vehicle))
        return;
    // Kept by value for the callbacks, which compare it with the vehicle selected when the answer
    // arrives. An answer that comes after a change of vehicle is dropped.
    const QString vehicleId = vehicle->objId;
    const QString day = Clock::instance().now().toString(u"yyyy-MM-dd"_s);
    // The range covers the clock's current day from its first to its last second.
    const QJsonObject envelope = NetProtocolDict::getVechileDayDataStartTimeEndTime(
        vehicleId, u"%1 00:00:00"_s.arg(day), u"%1 23:59:59"_s.arg(day));
    // This request is not among m_connections, so the destructor does not cancel it. The guarded
    // pointer lets a late callback see that the controller is gone.
    QPointer<HomeDataController> self(this);
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
        envelope,
        [self, vehicleId](KZHttpConnection *, const QJsonObject &reply) {
            if (!self || !self->isCurrentVehicle(vehicleId))
                return;
            const auto day = ModelMapper::fromJson<vehicleFuelAna4day>(reply);
            emit self->oilCostChanged(HomeFigures::mileageText(day.detail.totalMileAge),
                                      HomeFigures::fuelCostText(day.detail.fuelCost));
        },
        [self, vehicleId](KZHttpConnection *, const KZError &) {
            if (!self || !self->isCurrentVehicle(vehicleId))
                return;
            // A failure sends the texts for an empty value, so figures from an earlier answer do
            // not stay on view.
            emit self->oilCostChanged(HomeFigures::mileageText(QString()), HomeFigures::fuelCostText(QString()));
        },
        this);
}

void HomeDataController::refreshMsgNumber()
{
    const auto userData = session();
    // Without loaded counts nothing is sent, and the badges keep what they show.
    if (!userData || !userData->unReadMessage())
        return;
    const qint64 count = qint64(userData->unReadMessage()->detail.allCount.value_or(0));
    emit messageBadgeChanged(HomeFigures::badgeText(count), HomeFigures::messagePictureX(count));
    // The icon takes an int, so the count is clamped: 3000000000 becomes 2147483647 and -1 becomes
    // 0. The badge text above gets the count unclamped.
    LocalNotificationScheduler::instance().setApplicationIconBadgeNumber(int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max())));
}

void HomeDataController::onUnreadMsgNumChange(qint64 count)
{
    emit chatBadgeChanged(HomeFigures::badgeText(count));
}

// ---- replies ----

void HomeDataController::requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection,
                                                                      const QJsonValue &reply)
{
    finish(connection, &reply, nullptr);
}

void HomeDataController::requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error)
{
    finish(connection, nullptr, &error);
}

// Exactly one of `reply` and `error` is set by the two callbacks; the failure branch relies on
// this when it dereferences `error`.
void HomeDataController::finish(KZHttpConnection *connection, const QJsonValue *reply, const KZError *error)
{
    KZHttpConnectionPtr held;
    if (m_marqueeConn.get() == connection) {
        // Emptying the slot before the handlers run allows a new marquee request from then on.
        held = std::move(m_marqueeConn);
        m_marqueeConn.reset();
    } else {
        for (qsizetype i = 0; i < m_connections.size(); ++i) {
            if (m_connections.at(i).get() == connection) {
                held = m_connections.takeAt(i);
                break;
            }
        }
    }
    // A connection that is in neither place has been dealt with already or was not sent from here,
    // so it is ignored.
    if (!held)
        return;
    // Queued before the handlers run, while `held` keeps the connection alive for the reads of its
    // tag and object below.
    releaseLater(this, held);

    const int tag = connection->tag();
    const QString vehicleId = connection->obj().toString();
    if (!vehicleId.isEmpty() && !isCurrentVehicle(vehicleId))
        return; // an answer about a vehicle that is no longer shown
    // A reply that the rule does not accept is turned into an error, so handleFailure() sees
    // refusals by the server as well as requests that got no answer.
    if (reply && KZReplyRule::isSuccess(*reply))
        handleSuccess(tag, reply->toObject());
    else
        handleFailure(tag, reply ? KZReplyRule::failureError(*reply) : *error);
}

FirstPageDataDetail &HomeDataController::heldDetail()
{
    // A single part may arrive before any combined reply, and it then creates an otherwise empty
    // page. From that moment refreshes take the path for a held page.
    if (!m_firstPageData)
        m_firstPageData = FirstPageData();
    return m_firstPageData->detail;
}

// Asks one by one for the parts that the combined reply left out. m_firstPageData must be set, as
// it is when the combined reply calls this.
void HomeDataController::sendPartsLacking()
{
    const FirstPageDataDetail &detail = m_firstPageData->detail;
    const VehiclePtr vehicle = currentVehicle();
    if (!detail.getLastVehicleExamV1 && hasVehicleId(vehicle))
        send(NetProtocolDict::getLastVehicleExamV1(vehicle->objId), HomeTag::kVehicleExam, vehicle->objId);
    if (!detail.getVehicleRest)
        send(NetProtocolDict::getVehicleRestCityIdName(orUndefined(cityId()), cityName()), HomeTag::kVehicleRest);
    if (!detail.getWeatherAndWashIndex)
        send(NetProtocolDict::getWeatherAndWashIndexCityIdName(orUndefined(cityId()), cityName()), HomeTag::kWeather);
}

void HomeDataController::handleSuccess(int tag, const QJsonObject &reply)
{
    switch (tag) {
    case HomeTag::kFirstPageData:
        m_timestamp = Clock::instance().now();
        m_firstPageData = ModelMapper::fromJson<FirstPageData>(reply);
        // Comes after the assignment because it looks for gaps in the new page. The refreshes
        // below show such gaps as empty until the single replies fill them.
        sendPartsLacking();
        refreshConditionView();
        refreshTrafficControlView();
        refreshWeatherView();
        refreshTodayOilCost();
        break;
    case HomeTag::kWeather:
        m_timestamp = Clock::instance().now();
        // Replaces this one part and leaves the rest of the held page alone.
        heldDetail().getWeatherAndWashIndex = ModelMapper::fromJson<GetWeatherAndWashIndex>(reply).detail;
        refreshWeatherView();
        break;
    case HomeTag::kVehicleRest:
        m_timestamp = Clock::instance().now();
        heldDetail().getVehicleRest = ModelMapper::fromJson<GetVehicleRest>(reply).detail;
        refreshTrafficControlView();
        break;
    case HomeTag::kVehicleExam:
        heldDetail().getLastVehicleExamV1 = ModelMapper::fromJson<GetLastVehicleExamV1>(reply).detail;
        refreshConditionView();
        break;
    case HomeTag::kCarousel:
        storeCarouselReply(reply.toVariantMap());
        break;
    case HomeTag::kContract:
        // Going through a variant accepts both the text "1" and the number 1. A reply without
        // `detail` gives an empty text and no signal.
        if (reply.value(u"detail"_s).toObject().value(u"isOut"_s).toVariant().toString() == u"1")
            emit serviceContractExpired();
        break;
    case HomeTag::kMarquee:
        m_marqueeInfo = ModelMapper::fromJson<MarqueeInfo>(reply);
        m_marqueeText = m_marqueeInfo.detail.marqueeContent;
        emit marqueeChanged(m_marqueeText);
        break;
    // The click counts end up here, as their replies carry nothing to show.
    default:
        break;
    }
}

void HomeDataController::handleFailure(int tag, const KZError &error)
{
    switch (tag) {
    case HomeTag::kFirstPageData: {
        // When the combined request fails, its parts are asked for separately, so one failure does
        // not leave the whole page empty.
        const VehiclePtr vehicle = currentVehicle();
        if (hasVehicleId(vehicle))
            send(NetProtocolDict::getLastVehicleExamV1(vehicle->objId), HomeTag::kVehicleExam, vehicle->objId);
        sendCityParts();
        refreshTodayOilCost();
        break;
    }
    case HomeTag::kVehicleExam:
        // The error's user info is read as if it were a reply, so exam fields sent along with a
        // refusal are still shown. The exam part counts as present afterwards, even if it has no
        // values.
        heldDetail().getLastVehicleExamV1 =
            ModelMapper::fromJson<GetLastVehicleExamV1>(QJsonObject::fromVariantMap(error.userInfo())).detail;
        refreshConditionView();
        break;
    case HomeTag::kCityList:
        // The service sends no `result`: its list arrives here as the error's user info.
        ViolationCityCache::write(error.userInfo());
        break;
    case HomeTag::kCarousel:
        // A refusal replaces the pages as a reply does (none to show); a request that got no usable
        // answer keeps the cached ones.
        if (error.code() == KZNetError::ResultNotZero && !error.userInfo().isEmpty())
            storeCarouselReply(error.userInfo());
        break;
    default:
        break;
    }
}

void HomeDataController::storeCarouselReply(const QVariantMap &reply)
{
    // The map is missing before a login and after a cache file that could not be read.
    if (!m_homePageHisData)
        m_homePageHisData = QVariantMap();
    m_homePageHisData->insert(u"homePages"_s, reply);
    // Without a path, which is the case before loginAction(), the pages are kept in memory only.
    // The whole map is written, so its other keys survive.
    if (!m_hisDataPath.isEmpty())
        PropertyList::writeFile(m_hisDataPath, *m_homePageHisData);
    emit carouselChanged();
}

QList<HomePages> HomeDataController::carouselPages() const
{
    if (!m_homePageHisData)
        return {};
    // Decoded from the held map at each call, so it reflects the latest reply or the cache read at
    // login. A missing key gives an empty list.
    const QJsonObject reply = QJsonObject::fromVariantMap(m_homePageHisData->value(u"homePages"_s).toMap());
    return ModelMapper::fromJson<CmsHomePage4zt>(reply).detail.dataList;
}

void HomeDataController::refreshConditionView()
{
    // The conditional yields a temporary copy, whose life the const reference extends to the end
    // of the method. No page held and a page without an exam both lead to condition(0, 0).
    const auto &exam = m_firstPageData ? m_firstPageData->detail.getLastVehicleExamV1 : std::nullopt;
    const HomeFigures::Condition shown =
        exam ? HomeFigures::condition(exam->examResultType, exam->examScore) : HomeFigures::condition(0, 0);
    emit conditionChanged(shown.title, shown.percent, true);
}

void HomeDataController::refreshTrafficControlView()
{
    // m_firstPageData is read without a test, so it must be filled first; handleSuccess() does
    // that before both of its calls.
    const auto &rest = m_firstPageData->detail.getVehicleRest;
    emit restrictionChanged(rest ? rest->restLicense : QString());
}

void HomeDataController::refreshWeatherView()
{
    const auto &weather = m_firstPageData->detail.getWeatherAndWashIndex;
    // Empty when the weather part is missing or has no entry for today; the wash index is then an
    // empty text. The held page must exist here too.
    const std::optional<Weather> today = weather ? weather->today : std::nullopt;
    emit weatherChanged(today, today ? today->washIndex : QString());
}
