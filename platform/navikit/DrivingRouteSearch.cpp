/*
 * Answers route searches with a straight line from the event loop, so the caller has the id before
 * the answer and can still cancel.
 */
#include "DrivingRouteSearch.h"

#include "ServiceSlot.h"

#include <QPointer>

VELMOR_SERVICE_INSTANCE(DrivingRouteSearch, StraightRouteSearch)

quint64 StraightRouteSearch::searchDrivingRoute(const GeoCoordinate &start, const GeoCoordinate &end,
                                                const QObject *context, Completion done)
{
    const quint64 id = m_nextId++;
    QPointer<const QObject> guard(context);
    // A null guard alone cannot tell a destroyed context from one never given.
    const bool hasContext = context != nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, id, start, end, guard, hasContext, done]() {
            if (m_cancelled.remove(id) || (hasContext && !guard) || !done)
                return;
            if (!start.isValid() || !end.isValid()) {
                done(kNoRoute, PlannedRoute());
                return;
            }
            done(kSuccess, NavigationKit::straightRoute(start, end));
        },
        Qt::QueuedConnection);
    return id;
}

void StraightRouteSearch::cancel(quint64 id)
{
    // Ids start at 1; 0 and ids not yet issued are ignored, so a future request cannot be
    // cancelled in advance.
    if (id > 0 && id < m_nextId)
        m_cancelled.insert(id);
}
