#pragma once

#include "HomeReplies.h"
#include "KZHttpConnection.h"
#include "Vehicle.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

class UserData;

// Request tags of the home screen.
namespace HomeTag {
constexpr int kFirstPageData = 34952;
constexpr int kWeather = 34953;
constexpr int kVehicleRest = 34954;
constexpr int kVehicleExam = 34955;
constexpr int kCarousel = 34956;
constexpr int kCarouselClick = 34957;
constexpr int kContract = 34958;
constexpr int kCityList = 34959;
constexpr int kMarquee = 34960;
constexpr int kMarqueeClick = 34961;
} // namespace HomeTag

// The home screen's data side: which requests go out and when, what each reply changes, the
// carousel cache file, the unread badge and the scrolling notice's data. It owns its
// connections (released with it, so a gone screen gets no late reply) and tells the screen what
// to show through its signals.
//
// Session, login state and the phone's city come from the application delegate. Requests that
// name a vehicle carry its `objId`; a reply for a vehicle that is no longer the current one is
// dropped, and such a request is never sent without a vehicle.
class HomeDataController : public QObject, public KZHttpConnectionDelegate
{
    Q_OBJECT
public:
    explicit HomeDataController(QObject *parent = nullptr);
    ~HomeDataController() override;

    // Starts listening to the program's notifications (login, refresh, vehicle change, unread
    // counts, contract check).
    void observeNotifications();

    // Operations.
    void loginAction();
    void onNeedRefreshHomePageData();
    void onVehicleChoiced(const VehiclePtr &vehicle);
    void refreshAD();
    void getMarqueeInfo();
    // The violation service's city list for the cache every screen reads (an empty cache file
    // first when there is none); its answer arrives as a failure and is stored when good.
    void initCityData();
    void getStatisticsData();
    void singleTapAction();
    void clickCarouselPage(const QString &infoId);
    void getContractDate();
    void refreshTodayOilCost();
    void refreshMsgNumber();
    void onUnreadMsgNumChange(qint64 count);
    // Runs the home refresh when the data is more than an hour old (the screen's appearance).
    void refreshWhenStale();

    // The city the requests carry.
    QString cityName() const;
    std::optional<QString> cityId() const;

    // State.
    const std::optional<FirstPageData> &firstPageData() const { return m_firstPageData; }
    QDateTime timestamp() const { return m_timestamp; }
    QString hisDataPath() const { return m_hisDataPath; }
    const std::optional<QVariantMap> &homePageHisData() const { return m_homePageHisData; }
    const MarqueeInfo &marqueeInfo() const { return m_marqueeInfo; }
    KZHttpConnection *marqueeConn() const { return m_marqueeConn.get(); }
    QString marqueeText() const { return m_marqueeText; }
    // The carousel entries of the cache in memory.
    QList<HomePages> carouselPages() const;

    // The cache file of a user: Documents/<user id>_homePagesData.plist.
    static QString cachePathForUser(const QString &userId);

    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply) override;
    void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error) override;

signals:
    // The condition tile: value text and gauge percent; the tile shows "--" with an empty gauge
    // while a new vehicle's data is fetched (animated false).
    void conditionChanged(const QString &title, double percent, bool animated);
    void restrictionChanged(const QString &restLicense);
    void weatherChanged(const std::optional<Weather> &today, const QString &washIndex);
    void oilCostChanged(const QString &mileage, const QString &fuelCost);
    // The carousel is rebuilt from the cache in memory (carouselPages()).
    void carouselChanged();
    // The notice text arrived: the strip accepts taps and the screen runs the notice.
    void marqueeChanged(const QString &text);
    void messageBadgeChanged(const QString &text, int pictureX);
    void chatBadgeChanged(const QString &text);
    // The service contract of the current vehicle has run out.
    void serviceContractExpired();

private:
    struct Sent;
    // `body` to the API address, or to `url` when given.
    void send(const QVariant &body, int tag, const QString &vehicleId = QString(), const QString &url = QString());
    void finish(KZHttpConnection *connection, const QJsonValue *reply, const KZError *error);
    void handleSuccess(int tag, const QJsonObject &reply);
    void handleFailure(int tag, const KZError &error);
    bool isCurrentVehicle(const QString &vehicleId) const;
    VehiclePtr currentVehicle() const;
    std::shared_ptr<UserData> session() const;
    bool isLogin() const;
    FirstPageDataDetail &heldDetail();
    void sendCityParts();
    void sendPartsLacking();
    void storeCarouselReply(const QVariantMap &reply);
    void refreshConditionView();
    void refreshTrafficControlView();
    void refreshWeatherView();

    QList<KZHttpConnectionPtr> m_connections;
    KZHttpConnectionPtr m_marqueeConn;
    std::optional<FirstPageData> m_firstPageData;
    QDateTime m_timestamp;
    QString m_hisDataPath;
    std::optional<QVariantMap> m_homePageHisData;
    MarqueeInfo m_marqueeInfo;
    QString m_marqueeText;
};
