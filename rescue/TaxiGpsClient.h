#pragma once

#include "KZHttpConnection.h"
#include "WeakDelegate.h"

#include <QObject>
#include <QVariant>
#include <functional>

class ClockTimer;
struct VehiclePositionDetail;

class TaxiGpsDelegate
{
public:
    virtual ~TaxiGpsDelegate() = default;
    // A position of the dispatched vehicle, or nullptr once polling has failed and stopped.
    virtual void getTaxiLocationSuccess(const VehiclePositionDetail *detail) = 0;
};

// Asks the server every 10 s where the dispatched rescue or survey vehicle is, on its own
// connection (a new poll cancels one still unanswered). The first poll goes out at once. A
// refused or failed poll ends polling for good: a toast "查询车辆轨迹失败", then the delegate hears
// nullptr. A reply without a position tells the delegate nullptr too, and polling goes on.
class TaxiGpsClient : public QObject, public KZHttpConnectionDelegate
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMsec = 10000;
    using FinishBlock = std::function<void()>;

    explicit TaxiGpsClient(QObject *parent = nullptr);
    ~TaxiGpsClient() override;

    TaxiGpsDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TaxiGpsDelegate *delegate) { m_delegate.set(delegate); }
    KZHttpConnection *conn() const { return m_conn.get(); }
    bool isPolling() const;
    // The timer's payload: the rescue type, or the string id of the string start.
    QVariant payload() const { return m_payload; }
    const FinishBlock &block() const { return m_block; }

    // Polls with `resuceType` as the type.
    void startQueryWithVehicleId(int resuceType);
    // Polls without payload: type 0.
    void startQuery();
    // Polls with the text's integer value as the type; nothing for an empty text. Keeps `block`.
    void startQueryWithVehicleIdFinishBlock(const QString &vehicleId, FinishBlock block);
    // One poll.
    void gpsRequest();
    void stopQuery();

    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply) override;
    void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void start(const QVariant &payload);
    void fail();

    WeakDelegate<TaxiGpsDelegate> m_delegate;
    KZHttpConnectionPtr m_conn;
    ClockTimer *m_timer = nullptr;
    QVariant m_payload;
    FinishBlock m_block;
};
