#include "Reachability.h"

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
    m_backend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = m_backend ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return;
    m_reachable = reachable(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this](QNetworkInformation::Reachability r) {
        const bool now = reachable(r);
        if (now == m_reachable)
            return;
        m_reachable = now;
        emit reachabilityChanged(now);
    });
}
