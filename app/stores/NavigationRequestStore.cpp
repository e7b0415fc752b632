/*
 * Keeps a single request map under one preferences key and answers questions about it by reading
 * it afresh. Storing replaces the whole map, so a partial change such as saveStatus reads, edits
 * and writes it back.
 */
#include "NavigationRequestStore.h"

#include "AppSettings.h"
#include "Clock.h"

#include <QDateTime>
#include <QSettings>

namespace {
QSettings &preferences()
{
    return AppSettings::instance().preferences();
}
} // namespace

QVariantMap NavigationRequestStore::getRequest()
{
    return preferences().value(preferenceKey()).toMap();
}

void NavigationRequestStore::storeRequest(const QVariantMap &request)
{
    preferences().setValue(preferenceKey(), request);
}

bool NavigationRequestStore::isRequestEmpty()
{
    return getRequest().isEmpty();
}

bool NavigationRequestStore::isRequestTimeOut(int hours)
{
    const QVariant time = getRequest().value(timeKey());
    const QDateTime stored = time.toDateTime();
    if (time.metaType().id() != QMetaType::QDateTime || !stored.isValid())
        return true;
    // storeRequest does not shift the time, so callers must store it shifted. Saved at 12:00 it
    // reads 20:00; at 14:30 the shifted present is 22:30, and the 9,000,000 ms between them exceed
    // 2 hours (7,200,000) but not 3.
    const QDateTime shiftedNow = Clock::instance().now().addSecs(timeShiftSecs);
    return stored.msecsTo(shiftedNow) > qint64(hours) * 3600 * 1000;
}

void NavigationRequestStore::removeRequest()
{
    preferences().remove(preferenceKey());
}

void NavigationRequestStore::saveStatus(int status)
{
    QVariantMap request = getRequest();
    request.insert(statusKey(), status);
    storeRequest(request);
}

bool NavigationRequestStore::isSameRequestWithRelationId(const QString &relationId)
{
    if (relationId.trimmed().isEmpty())
        return false;
    const QVariantMap request = getRequest();
    return request.contains(taskIdKey()) && request.value(taskIdKey()).toString() == relationId;
}
