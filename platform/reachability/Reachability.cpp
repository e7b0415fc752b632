/*
 * Tracks whether the network is reachable through Qt's network information backend. The backend is
 * loaded once, by the delayed call from the constructor or by the first query, whichever comes
 * first; after that its change signal keeps m_reachable current.
 */
#include "Reachability.h"

#include "Clock.h"
#include "ServiceSlot.h"

#include <QNetworkInformation>

namespace {

bool reachable(QNetworkInformation::Reachability r)
{
    // Unknown counts as reachable: a failed request reports itself.
    return r != QNetworkInformation::Reachability::Disconnected;
}
} // namespace

VELMOR_SERVICE_INSTANCE(Reachability, NetworkInformationReachability)

NetworkInformationReachability::NetworkInformationReachability(QObject *parent)
    : Reachability(parent)
{
    ClockTimer::singleShot(kBackendDelayMsec, this, [this]() { loadBackend(); });
}

bool NetworkInformationReachability::isReachable() const
{
    loadBackend();
    return m_reachable;
}

bool NetworkInformationReachability::hasBackend() const
{
    loadBackend();
    return m_backend;
}

void NetworkInformationReachability::loadBackend() const
{
    if (m_loaded)
        return;
    // Set before loading, so a slot that queries this object during the first update returns at
    // once, and a failed load is not repeated.
    m_loaded = true;
    m_backend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = m_backend ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return;
    // The const queries load on demand, but connecting and emitting need a non-const object.
    auto *self = const_cast<NetworkInformationReachability *>(this);
    auto update = [self](QNetworkInformation::Reachability r) {
        const bool now = reachable(r);
        if (now == self->m_reachable)
            return;
        self->m_reachable = now;
        emit self->reachabilityChanged(now);
    };
    // Connected before the current state is read below. That first reading can emit
    // reachabilityChanged from inside isReachable().
    connect(info, &QNetworkInformation::reachabilityChanged, self, update);
    update(info->reachability());
}
