/*
 * Stores one navigation request as a map under a single preference key, and answers questions
 * about its age and task by reading that map afresh each time. Saving stamps the shifted time that
 * the timeout test later compares against.
 */
#include "RouteGuideRequest.h"

#include "AppSettings.h"
#include "Clock.h"

#include <QDateTime>
#include <QSettings>

namespace {
RouteGuideRequest *g_installed = nullptr;

QSettings &preferences()
{
    return AppSettings::instance().preferences();
}

const QString kTime = QStringLiteral("time");
const QString kStatus = QStringLiteral("status");
const QString kTaskId = QStringLiteral("taskId");
} // namespace

RouteGuideRequest &RouteGuideRequest::instance()
{
    static RouteGuideRequest preferenceStore;
    return g_installed ? *g_installed : preferenceStore;
}

void RouteGuideRequest::setInstance(RouteGuideRequest *request)
{
    g_installed = request;
}

QVariantMap RouteGuideRequest::getRequest() const
{
    return preferences().value(preferenceKey()).toMap();
}

void RouteGuideRequest::saveRequest(const QVariantMap &request)
{
    QVariantMap stored = request;
    stored.insert(kTime, Clock::instance().now().addSecs(timeShiftSecs));
    preferences().setValue(preferenceKey(), stored);
}

bool RouteGuideRequest::isRequestEmpty() const
{
    return getRequest().isEmpty();
}

bool RouteGuideRequest::isRequestTimeOut(int hours) const
{
    const QVariant time = getRequest().value(kTime);
    const QDateTime stored = time.toDateTime();
    // The type is checked too, because toDateTime() would also parse a text.
    if (time.metaType().id() != QMetaType::QDateTime || !stored.isValid())
        return true;
    const QDateTime shiftedNow = Clock::instance().now().addSecs(timeShiftSecs);
    // Saved at 10:00, the stamp reads 18:00; at 11:00 the shifted present is 19:00, a difference
    // of 3600000 ms, so with hours = 1 it times out only after that moment. The qint64 keeps large
    // hour counts from overflowing int.
    return stored.msecsTo(shiftedNow) > qint64(hours) * 3600 * 1000;
}

void RouteGuideRequest::saveStatus(int status)
{
    // The whole map is written back with its old time, so a status change doesn't make the request
    // younger.
    QVariantMap request = getRequest();
    request.insert(kStatus, status);
    preferences().setValue(preferenceKey(), request);
}

void RouteGuideRequest::removeRequest()
{
    preferences().remove(preferenceKey());
}

bool RouteGuideRequest::isSameRequestWithRelationId(const QString &relationId) const
{
    if (relationId.trimmed().isEmpty())
        return false;
    const QVariantMap request = getRequest();
    return request.contains(kTaskId) && request.value(kTaskId).toString() == relationId;
}
