#pragma once

#include "PositionSource.h"

#include <QObject>

// A screen's use of the shared PositionSource. start() starts the updates and passes on their
// positions until stop(); the failure of the updates it started is passed on once: a failure
// that follows (the source failing again, or another user's start failing) is not heard until
// the owner starts again, so a screen never restarts the source from its failure handler and
// never loops on a source that keeps failing.
class PositionLookup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Listens and starts the source's updates (again after a failure).
    void start();
    // Listens no more; the source itself goes on for its other users.
    void stop();
    // Whether a failure would still be passed on.
    bool isWaitingForFailure() const { return bool(m_failure); }

signals:
    void positionUpdated(const GeoPosition &position);
    void failed(const KZError &error);

private:
    QMetaObject::Connection m_fixes;
    QMetaObject::Connection m_failure;
};
