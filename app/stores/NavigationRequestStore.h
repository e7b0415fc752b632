#pragma once

#include <QString>
#include <QVariantMap>

// The one pending navigation request of the route guidance, kept in the preferences under
// "NavigationRequest" (a map: taskId, time, start and end with their originals, phoneNumber,
// phoneNumber2, status, startImageName). `time` is stored 8 hours (timeShiftSecs) ahead of the
// moment of saving and every age test shifts the present moment by as much, so ages are real.
// The route guidance writes it; the shell reads it to choose between shake navigation and the
// guidance and to answer navigation pushes.
class NavigationRequestStore
{
public:
    NavigationRequestStore() = delete;

    static constexpr qint64 timeShiftSecs = 28800;
    static QString preferenceKey() { return QStringLiteral("NavigationRequest"); }
    static QString timeKey() { return QStringLiteral("time"); }
    static QString statusKey() { return QStringLiteral("status"); }
    static QString taskIdKey() { return QStringLiteral("taskId"); }

    // The stored request; empty when none is stored.
    static QVariantMap getRequest();
    static void storeRequest(const QVariantMap &request);
    static bool isRequestEmpty();
    // Whether the stored request is more than `hours` old. One without a readable `time` counts as
    // timed out (nothing tells how old it is).
    static bool isRequestTimeOut(int hours);
    static void removeRequest();
    // Stores `status` in the pending request; with none stored this leaves a request holding only
    // `status`.
    static void saveStatus(int status);
    // Whether the pending request's `taskId` is `relationId`. A blank id matches nothing.
    static bool isSameRequestWithRelationId(const QString &relationId);
};
