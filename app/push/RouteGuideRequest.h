#pragma once

#include <QString>
#include <QVariantMap>

// The route guidance's pending navigation request, kept in the preferences under
// "NavigationRequest" (a map: taskId, time, coordinates, phoneNumber, status, startImageName…).
// At most one request is pending.
//
// `time` is stored 8 hours (timeShiftSecs) ahead of the moment of saving, and every age test
// shifts the present moment by the same amount, so ages are real ages. The present moment comes
// from Clock. The navigation subsystem may install its own object with setInstance().
class RouteGuideRequest
{
public:
    static constexpr qint64 timeShiftSecs = 28800;
    static QString preferenceKey() { return QStringLiteral("NavigationRequest"); }

    virtual ~RouteGuideRequest() = default;

    static RouteGuideRequest &instance();
    // nullptr restores the preference-backed default. The caller keeps ownership.
    static void setInstance(RouteGuideRequest *request);

    // The stored request; empty when none is stored.
    virtual QVariantMap getRequest() const;
    // Replaces the stored request with `request`, its `time` set to now + timeShiftSecs.
    virtual void saveRequest(const QVariantMap &request);
    virtual bool isRequestEmpty() const;
    // Whether the stored request is more than `hours` old. A request without a readable `time`
    // counts as timed out (nothing tells how old it is).
    virtual bool isRequestTimeOut(int hours) const;
    // Stores `status` in the pending request; with none stored this leaves a request holding only
    // `status`.
    virtual void saveStatus(int status);
    // Deletes the pending request.
    virtual void removeRequest();
    // Whether the pending request's `taskId` is `relationId`. A blank id matches nothing.
    virtual bool isSameRequestWithRelationId(const QString &relationId) const;
};
