#pragma once

#include <QString>

// The pending navigation request of the route guidance and the navigation-task starter, as the
// push dispatch uses them. This stand-in holds no request (every question answers "none") until
// the navigation subsystem installs its own with setInstance().
class RouteGuideRequest
{
public:
    virtual ~RouteGuideRequest() = default;

    static RouteGuideRequest &instance();
    // nullptr restores the stand-in. The caller keeps ownership.
    static void setInstance(RouteGuideRequest *request);

    // Whether the pending request is the one with this relation id.
    virtual bool isSameRequestWithRelationId(const QString &relationId) const;
    virtual bool isRequestEmpty() const;
    // Stores the pending request's status (1: the other party accepted).
    virtual void saveStatus(int status);
    // Deletes the pending request.
    virtual void removeRequest();
    // Starts answering the navigation task `relationId`.
    virtual void tryNaviCompete(const QString &relationId, bool compete);
};
