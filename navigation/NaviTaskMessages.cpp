/*
 * Builds the JSON requests for navigation tasks and describes how their replies are read. Every
 * request goes through one wrapper that sets the command and its params, and the user id and
 * application name are taken from the current request context when the message is built. On the
 * reply side, each model has a table that ties JSON names to members, and the point accessors
 * reduce the nested optional parts to one optional coordinate.
 */
#include "NaviTaskMessages.h"

#include "ModelRegistry.h"
#include "RequestContext.h"

namespace {

QJsonObject message(const QString &cmd, const QJsonObject &params)
{
    return QJsonObject{{QStringLiteral("cmd"), cmd}, {QStringLiteral("params"), params}};
}

QString userId()
{
    return RequestContext::current().userId().value_or(QString(""));
}

// taskId, appName and userId: the members of every message about an existing task.
QJsonObject taskParams(const QString &taskId)
{
    return QJsonObject{{QStringLiteral("taskId"), taskId},
                       {QStringLiteral("appName"), RequestContext::current().appName()},
                       {QStringLiteral("userId"), userId()}};
}

// Flattens two levels of absence: a party that is missing and a party without a full point both
// give nullopt, so callers have one case to test.
std::optional<GeoCoordinate> pointOf(const std::optional<NavigateTaskPoint> &point)
{
    return point ? point->coordinate() : std::nullopt;
}

} // namespace

namespace NaviTaskMessages {

// The sender's id comes from the request context, while the receiver's comes from the task.
// Coordinates go out as the texts they were given, without parsing or a range check.
QJsonObject startVehicleNavigateTask(const StartTask &task)
{
    const QJsonObject sender{{QStringLiteral("longitude"), task.senderLongitude},
                             {QStringLiteral("latitude"), task.senderLatitude},
                             {QStringLiteral("userId"), userId()},
                             {QStringLiteral("vehicleType"), task.senderHasVehicle ? QStringLiteral("1") : QStringLiteral("-1")}};
    QJsonObject receiver{{QStringLiteral("userId"), task.receiverUserId}, {QStringLiteral("vehicleType"), QStringLiteral("1")}};
    // Without a vehicle the key is absent from the object, rather than present with a null or
    // empty value.
    if (task.receiverVehicleId)
        receiver.insert(QStringLiteral("vehicleId"), *task.receiverVehicleId);
    return message(QStringLiteral("startVehicleNavigateTask"),
                   QJsonObject{{QStringLiteral("appName"), RequestContext::current().appName()},
                               {QStringLiteral("sender"), sender},
                               {QStringLiteral("receiver"), receiver},
                               {QStringLiteral("address"), task.address}});
}

QJsonObject respondNavigateTaskStart(const QString &taskId)
{
    // Starts from the common members and adds the one that only this command has;
    // closeNavigateTask() works the same way.
    QJsonObject params = taskParams(taskId);
    params.insert(QStringLiteral("apply"), QStringLiteral("1"));
    return message(QStringLiteral("respondNavigateTaskStart"), params);
}

QJsonObject navigateTaskPosition(const QString &taskId)
{
    return message(QStringLiteral("navigateTaskPosition"), taskParams(taskId));
}

QJsonObject closeNavigateTask(const QString &taskId)
{
    QJsonObject params = taskParams(taskId);
    params.insert(QStringLiteral("closeType"), QStringLiteral("0"));
    return message(QStringLiteral("closeNavigateTask"), params);
}

// One key per task: id 17 gives "taskId_17". Changing the pattern would orphan the stored marks,
// and tasks already accepted would be accepted again.
QString acceptedPreferenceKey(const QString &taskId)
{
    return QStringLiteral("taskId_%1").arg(taskId);
}

} // namespace NaviTaskMessages

std::optional<GeoCoordinate> NavigateTaskPoint::coordinate() const
{
    // Tests presence, not value: a latitude of 0 still gives a point, while a latitude without a
    // longitude gives none.
    if (!latitude || !longitude)
        return std::nullopt;
    return GeoCoordinate(*latitude, *longitude);
}

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid. The strings are the JSON names and must match the server's spelling; the members they
// fill can be renamed freely.
const FieldTable<NavigateTaskPoint> &NavigateTaskPoint::fields()
{
    static const FieldTable<NavigateTaskPoint> table = FieldTable<NavigateTaskPoint>()
        .number("latitude", &NavigateTaskPoint::latitude)
        .number("longitude", &NavigateTaskPoint::longitude);
    return table;
}

// Both parties are optional objects with a table of their own, so a reply may name just one of
// them.
const FieldTable<NavigateTaskParties> &NavigateTaskParties::fields()
{
    static const FieldTable<NavigateTaskParties> table = FieldTable<NavigateTaskParties>()
        .object("sender", &NavigateTaskParties::sender)
        .object("receiver", &NavigateTaskParties::receiver);
    return table;
}

// The point fixed when the task was created, in GCJ-02. The two accessors below give the current
// points, which are WGS-84 already, so a caller must convert this one only.
std::optional<GeoCoordinate> NavigateTaskPositionDetail::initSender() const
{
    return pointOf(init.sender);
}

std::optional<GeoCoordinate> NavigateTaskPositionDetail::currentReceiver() const
{
    return pointOf(current.receiver);
}

std::optional<GeoCoordinate> NavigateTaskPositionDetail::currentSender() const
{
    return pointOf(current.sender);
}

// The same party structure is read twice, under "init" and "current"; only the JSON name tells the
// two sets of points apart.
const FieldTable<NavigateTaskPositionDetail> &NavigateTaskPositionDetail::fields()
{
    static const FieldTable<NavigateTaskPositionDetail> table = FieldTable<NavigateTaskPositionDetail>()
        .object("init", &NavigateTaskPositionDetail::init)
        .object("current", &NavigateTaskPositionDetail::current)
        .number("status", &NavigateTaskPositionDetail::status);
    return table;
}

const FieldTable<StartVehicleNavigateTaskDetail> &StartVehicleNavigateTaskDetail::fields()
{
    static const FieldTable<StartVehicleNavigateTaskDetail> table =
        FieldTable<StartVehicleNavigateTaskDetail>().text("taskId", &StartVehicleNavigateTaskDetail::taskId);
    return table;
}

VELMOR_REGISTER_MODEL(NavigateTaskPosition)
VELMOR_REGISTER_MODEL(StartVehicleNavigateTask)
