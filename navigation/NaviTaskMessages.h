#pragma once

#include "DetailReply.h"
#include "PlatformTypes.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The navigation-task messages. Each is a bare {cmd, params} object (no `auth`: the server's
// protocol for tasks) whose params are texts or objects of texts, posted with
// KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler. `appName` is
// RequestContext::appName(); `userId` is the logged-in user's id, "" when there is none.
namespace NaviTaskMessages {

// What the sender's screen chooses for a new task.
struct StartTask
{
    QString senderLatitude;  // the destination point (GCJ-02) as decimal text
    QString senderLongitude;
    bool senderHasVehicle = false;          // sender.vehicleType "1", else "-1"
    QString receiverUserId;                 // the chosen vehicle's owner ("" when unknown)
    std::optional<QString> receiverVehicleId; // left out when the vehicle has none
    QString address;                        // the destination label's text
};

QJsonObject startVehicleNavigateTask(const StartTask &task);
// The receiver accepts the task (`apply` "1").
QJsonObject respondNavigateTaskStart(const QString &taskId);
// The task's points.
QJsonObject navigateTaskPosition(const QString &taskId);
// The receiver's navigation for the task has ended (`closeType` "0").
QJsonObject closeNavigateTask(const QString &taskId);

// The preference set to true once this phone's acceptance of the task succeeded.
QString acceptedPreferenceKey(const QString &taskId);

} // namespace NaviTaskMessages

// Task statuses.
namespace NaviTaskStatus {
constexpr int kRequested = 0;
constexpr int kAccepted = 1;
constexpr int kEnded = 2;
constexpr int kClosed = 3; // ends the task like kEnded
} // namespace NaviTaskStatus

// One party's point in a task reply; numbers or numeric texts, in degrees.
struct NavigateTaskPoint : KZModel
{
    std::optional<double> latitude;
    std::optional<double> longitude;

    // The point when both members were read.
    std::optional<GeoCoordinate> coordinate() const;

    static const FieldTable<NavigateTaskPoint> &fields();
};

struct NavigateTaskParties : KZModel
{
    std::optional<NavigateTaskPoint> sender;
    std::optional<NavigateTaskPoint> receiver;

    static const FieldTable<NavigateTaskParties> &fields();
};

struct NavigateTaskPositionDetail : KZModel
{
    NavigateTaskParties init;    // init.sender: the sender's point at creation, GCJ-02
    NavigateTaskParties current; // current.receiver / current.sender: WGS-84; the sender may be absent
    std::optional<int> status;   // NaviTaskStatus

    std::optional<GeoCoordinate> initSender() const;
    std::optional<GeoCoordinate> currentReceiver() const;
    std::optional<GeoCoordinate> currentSender() const;

    static const FieldTable<NavigateTaskPositionDetail> &fields();
};

// Reply to navigateTaskPosition.
struct NavigateTaskPosition : DetailReply<NavigateTaskPosition, NavigateTaskPositionDetail>
{
};

struct StartVehicleNavigateTaskDetail : KZModel
{
    QString taskId;

    static const FieldTable<StartVehicleNavigateTaskDetail> &fields();
};

// Reply to startVehicleNavigateTask: detail.taskId is the new task.
struct StartVehicleNavigateTask : DetailReply<StartVehicleNavigateTask, StartVehicleNavigateTaskDetail>
{
};
