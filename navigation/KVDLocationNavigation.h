#pragma once

#include "PlatformTypes.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class AutoRotateViewController;
class KZError;
class NavigationKit;
class ViewController;

// The hand-off to the turn-by-turn navigation kit, shared by every screen that navigates to a
// point, and the receiver's answer to a navigation task: accept it once, fetch the sender's point,
// navigate there and close the task on the server when the guidance is left.
//
// While the guidance shows, the window's root is an AutoRotateViewController; leaving it gives the
// root back to the home stack. Each hand-off keeps the task it was started for: its planning
// failure or exit closes that task, and clears `taskId` only while `taskId` still names it.
class KVDLocationNavigation : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(bool ok)>;

    explicit KVDLocationNavigation(QObject *parent = nullptr);
    ~KVDLocationNavigation() override;

    // The installed instance, else the one made on first use for the run.
    static KVDLocationNavigation &getInstance();
    // Not owned; nullptr restores the shared one (tests).
    static void setInstance(KVDLocationNavigation *navigation);

    // Answers the task `taskId` on the shared instance. The completion gets false when the task
    // cannot be started, else what the hand-off reports.
    static void tryNaviCompete(const QString &taskId, Completion complete = {});

    // Plans a route between two WGS-84 points and shows the guidance. The names are not used by
    // the kit. The completion gets true once the planning starts, false when the kit's services
    // cannot start.
    virtual void mapNaviFromCoorNameFromCoorToNameToComplete(const GeoCoordinate &from, const QString &nameFrom,
                                                     const GeoCoordinate &to, const QString &nameTo,
                                                     Completion complete = {});

    // A new AutoRotateViewController as the application window's root.
    void protectRootWindow();
    // The home stack as the window's root again, its top screen popped and pushed back when it
    // holds two or more.
    void restoreRootWindow();
    // Closes the task `taskId` on the server; both outcomes are ignored.
    void pushInfoToSeriver();

    bool startNaviServicesSuccess() const { return m_startNaviServicesSuccess; }
    bool beeingNaviServices() const { return m_beeingNaviServices; }
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &taskId) { m_taskId = taskId; }

    static QString emptyTaskIdText() { return QStringLiteral("很抱歉，数据有误，无法为您导航"); }

private:
    struct HandOff
    {
        QString taskId;
        // A new answer of this same task exited the guidance: its exit leaves the task open.
        bool restartedForTask = false;
    };

    void answerTask(const QString &taskId, Completion complete);
    void positionArrived(const QString &taskId, const QJsonObject &reply, const Completion &complete);
    void positionFailed(const KZError &error, const Completion &complete);
    void handOff(const GeoCoordinate &from, const GeoCoordinate &to, const QString &taskId, Completion complete);
    void plan(const GeoCoordinate &from, const GeoCoordinate &to, const QString &taskId);
    void attachKit(NavigationKit &kit);
    void planningFinished();
    void planningFailed();
    void planningCancelled();
    void navigationExited();
    void closeTask(const QString &taskId);
    void clearTaskIfNamed(const QString &taskId);

    bool m_startNaviServicesSuccess = false;
    bool m_beeingNaviServices = false;
    QString m_taskId;
    QList<HandOff> m_planning; // waiting for the kit's planning outcome, oldest first
    QList<HandOff> m_showing;  // guidance shown and not left yet, oldest first
    QPointer<NavigationKit> m_kit;
    QPointer<AutoRotateViewController> m_rotateRoot;
    QPointer<ViewController> m_replacedRoot;
};
