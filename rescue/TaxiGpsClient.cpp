/*
 * Polls the server for a dispatched vehicle's position and passes each answer to a weakly held
 * delegate. The three start calls meet in one private start, which stores the payload that
 * gpsRequest reads again on every tick. A successful reply leaves the timer running, with or
 * without a position, while a refused reply and a connection error both end in fail.
 */
#include "TaxiGpsClient.h"

#include "ApiAddress.h"
#include "AppWindow.h"
#include "BaseViewController.h"
#include "Clock.h"
#include "FenwoldString.h"
#include "KZReplyRule.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "SosTrackReplies.h"
#include "Toast.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

TaxiGpsClient::TaxiGpsClient(QObject *parent) : QObject(parent) {}

TaxiGpsClient::~TaxiGpsClient()
{
    stopQuery();
    // The connection was given this object as its delegate, so it is detached before the object
    // goes.
    if (m_conn)
        m_conn->setDelegate(nullptr);
}

bool TaxiGpsClient::isPolling() const
{
    return m_timer && m_timer->isActive();
}

void TaxiGpsClient::startQueryWithVehicleId(int resuceType)
{
    start(resuceType);
}

void TaxiGpsClient::startQuery()
{
    start(QVariant());
}

void TaxiGpsClient::startQueryWithVehicleIdFinishBlock(const QString &vehicleId, FinishBlock block)
{
    if (Utility::isStringEmpty(vehicleId))
        return;
    m_block = std::move(block);
    start(vehicleId);
}

void TaxiGpsClient::start(const QVariant &payload)
{
    // Stopping first keeps a restart from leaving two timers polling side by side.
    stopQuery();
    m_payload = payload;
    m_timer = new ClockTimer(this);
    m_timer->setInterval(pollIntervalMsec);
    connect(m_timer, &ClockTimer::timeout, this, &TaxiGpsClient::gpsRequest);
    m_timer->start();
    // The timer first fires after a full interval, so the first poll is sent by hand.
    gpsRequest();
}

void TaxiGpsClient::stopQuery()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // Deferred deletion keeps the timer alive when this runs inside its own timeout.
    m_timer->deleteLater();
    m_timer = nullptr;
}

void TaxiGpsClient::gpsRequest()
{
    const int type = Fenwold::String::intValue(m_payload.toString());
    const VehiclePtr vehicle = BaseViewController::currentVehicle();
    const QJsonValue vehicleId = vehicle ? QJsonValue(vehicle->objId) : QJsonValue(QJsonValue::Undefined);
    // Replacing the connection releases the poll still in flight, which cancels it.
    m_conn = KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(
        this, NetProtocolDict::sosResuceTypeUserVehicleId(type, vehicleId));
    m_conn->startRequestWithURL(ApiAddress::urlString());
}

void TaxiGpsClient::requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection,
                                                                  const QJsonValue &reply)
{
    connection->setDelegate(nullptr);
    if (!KZReplyRule::isSuccess(reply))
        return fail();
    // This is a local, so the pointer the delegate receives is valid only during the call.
    const VehiclePosition position = ModelMapper::fromJson<VehiclePosition>(reply.toObject());
    // A reply without a position reports a failure (no pin at 0, 0) but keeps polling.
    if (TaxiGpsDelegate *delegate = m_delegate.get())
        delegate->getTaxiLocationSuccess(position.detail ? &*position.detail : nullptr);
}

void TaxiGpsClient::requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error)
{
    Q_UNUSED(error)
    connection->setDelegate(nullptr);
    fail();
}

void TaxiGpsClient::fail()
{
    Toast::showText(u"查询车辆轨迹失败"_s, AppWindow::keyWindow(), Toast::defaultDuration);
    // Polling ends before the delegate is told, so a delegate that starts a new query from the
    // callback keeps its new timer.
    stopQuery();
    if (TaxiGpsDelegate *delegate = m_delegate.get())
        delegate->getTaxiLocationSuccess(nullptr);
}
