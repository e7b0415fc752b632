#include "RouteGuideRequest.h"

namespace {
RouteGuideRequest *g_installed = nullptr;
} // namespace

RouteGuideRequest &RouteGuideRequest::instance()
{
    static RouteGuideRequest standIn;
    return g_installed ? *g_installed : standIn;
}

void RouteGuideRequest::setInstance(RouteGuideRequest *request)
{
    g_installed = request;
}

bool RouteGuideRequest::isSameRequestWithRelationId(const QString &relationId) const
{
    Q_UNUSED(relationId)
    return false;
}

bool RouteGuideRequest::isRequestEmpty() const
{
    return true;
}

void RouteGuideRequest::saveStatus(int status)
{
    Q_UNUSED(status)
}

void RouteGuideRequest::removeRequest() {}

void RouteGuideRequest::tryNaviCompete(const QString &relationId, bool compete)
{
    Q_UNUSED(relationId)
    Q_UNUSED(compete)
}
