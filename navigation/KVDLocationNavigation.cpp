/*
 * Runs a navigation from a task id or a pair of points to the moment the guidance is left. A task
 * is answered by fetching the sender's point, converting it and passing it to the common hand-off,
 * which starts the kit's services if needed and then plans. The kit's signals carry no task, so
 * each hand-off waits in a first-in, first-out list, first for its planning outcome and then for
 * its exit. Each outcome takes the oldest entry, which ties it to the right task as long as
 * outcomes come in the order of the requests.
 */
#include "KVDLocationNavigation.h"

#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "AutoRotateViewController.h"
#include "CoordinateConverter.h"
#include "KVDLocationManager.h"
#include "KZHttpRequestManager.h"
#include "KZReplyRule.h"
#include "ModelMapper.h"
#include "NaviTaskMessages.h"
#include "NavigationController.h"
#include "NavigationKit.h"
#include "Toast.h"
#include "Utility.h"

#include <QSettings>

namespace {

// Not owned, and getInstance() dereferences it, so an installed object must stay alive until
// another one or nullptr is set.
KVDLocationNavigation *g_installed = nullptr;

AppWindow *appWindow()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app ? app->window() : nullptr;
}

void post(const QJsonObject &message, KZHttpRequestManager::SuccessHandler success,
          KZHttpRequestManager::FailHandler fail, const QObject *context)
{
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(message, std::move(success), std::move(fail),
                                                                      context);
}

// Completions are optional, and calling an empty std::function throws std::bad_function_call.
void report(const KVDLocationNavigation::Completion &complete, bool ok)
{
    if (complete)
        complete(ok);
}

} // namespace

KVDLocationNavigation::KVDLocationNavigation(QObject *parent) : QObject(parent) {}

KVDLocationNavigation::~KVDLocationNavigation()
{
    // The QPointer is null if the controller has already gone, and deleting null does nothing.
    delete m_rotateRoot.data();
}

KVDLocationNavigation &KVDLocationNavigation::getInstance()
{
    static KVDLocationNavigation *shared = new KVDLocationNavigation; // lives for the whole run
    return g_installed ? *g_installed : *shared;
}

void KVDLocationNavigation::setInstance(KVDLocationNavigation *navigation)
{
    g_installed = navigation;
}

void KVDLocationNavigation::tryNaviCompete(const QString &taskId, Completion complete)
{
    getInstance().answerTask(taskId, std::move(complete));
}

// Checks the id and the location permission before touching a running guidance, so a refused
// answer leaves that guidance as it is. The completion gets false at once for either refusal.
void KVDLocationNavigation::answerTask(const QString &taskId, Completion complete)
{
    AppWindow *window = appWindow();
    if (taskId.isEmpty()) {
        Toast::showText(emptyTaskIdText(), window);
        report(complete, false);
        return;
    }
    KVDLocationManager &location = KVDLocationManager::getInstance();
    if (!location.locationCanUse()) {
        location.showTipMessageWhileAuthorizationStatusDenied();
        report(complete, false);
        return;
    }
    if (m_beeingNaviServices) {
        // The marks must be set before exitNavigation(), since navigationExited() may run during
        // that call. With task 7 showing, a new answer to 7 marks the entry and its exit leaves 7
        // open; an answer to 8 leaves it unmarked and its exit closes 7. An earlier mark is never
        // taken back.
        for (HandOff &shown : m_showing)
            shown.restartedForTask = shown.restartedForTask || shown.taskId == taskId;
        NavigationKit::instance().exitNavigation();
    }

    const QString accepted = NaviTaskMessages::acceptedPreferenceKey(taskId);
    // The preference is written only in the success handler, so an acceptance that failed is sent
    // again at the next answer. The position request below does not wait for this one.
    if (!AppSettings::instance().preferences().value(accepted).toBool()) {
        post(NaviTaskMessages::respondNavigateTaskStart(taskId),
             [accepted](KZHttpConnection *, const QJsonObject &) {
                 AppSettings::instance().preferences().setValue(accepted, true);
             },
             {}, this);
    }

    // Set after the old guidance was told to exit. From here on, the end of an older hand-off for
    // a different task no longer matches and leaves this id alone.
    m_taskId = taskId;
    if (window)
        AnimateHud::showHUDAddedTo(window);
    post(NaviTaskMessages::navigateTaskPosition(taskId),
         [this, taskId, complete](KZHttpConnection *, const QJsonObject &reply) { positionArrived(taskId, reply, complete); },
         [this, complete](KZHttpConnection *, const KZError &error) { positionFailed(error, complete); }, this);
}

// The reply's point is GCJ-02 while the kit is given WGS-84, so only the sender's point is
// converted. The task id travels as an argument because m_taskId may name a newer task by the time
// the reply arrives.
void KVDLocationNavigation::positionArrived(const QString &taskId, const QJsonObject &reply, const Completion &complete)
{
    const NavigateTaskPosition position = ModelMapper::fromJson<NavigateTaskPosition>(reply);
    const std::optional<GeoCoordinate> sender = position.detail.initSender();
    if (!sender) {
        // A reply without the sender's point cannot be navigated to.
        positionFailed(KZReplyRule::failureError(QJsonValue()), complete);
        return;
    }
    AnimateHud::hideAllHUDsForView(appWindow(), true);
    AppDelegate *app = AppDelegate::sharedDelegate();
    const std::optional<GeoCoordinate> phone = app ? app->lastPhoneLocation() : std::nullopt;
    const GeoCoordinate start = phone.value_or(GeoCoordinate(0, 0)); // the raw position: already WGS-84
    handOff(start, CoordinateConverter::gcj02ToWgs84(*sender), taskId, complete);
}

// Common end for a failed request and for a reply without a usable point. The waiting display goes
// first, then the error shows, and the completion gets false.
void KVDLocationNavigation::positionFailed(const KZError &error, const Completion &complete)
{
    AppWindow *window = appWindow();
    AnimateHud::hideAllHUDsForView(window, true);
    if (window)
        Utility::showHttpErrorMessage(error, window);
    else
        Utility::showHttpErrorMessage(error);
    report(complete, false);
}

void KVDLocationNavigation::mapNaviFromCoorNameFromCoorToNameToComplete(const GeoCoordinate &from,
                                                                         const QString &nameFrom,
                                                                         const GeoCoordinate &to,
                                                                         const QString &nameTo, Completion complete)
{
    // The route belongs to whatever task m_taskId names at this moment. With an empty id, no close
    // message is sent when the planning fails or the guidance ends.
    Q_UNUSED(nameFrom)
    Q_UNUSED(nameTo)
    handOff(from, to, m_taskId, std::move(complete));
}

// Services are started once and the success is remembered, so later hand-offs go straight to
// planning. After a failure the flag stays false and the next hand-off tries again. The completion
// hears true before the planning begins, so it says nothing about whether a route is found.
void KVDLocationNavigation::handOff(const GeoCoordinate &from, const GeoCoordinate &to, const QString &taskId,
                                    Completion complete)
{
    if (m_startNaviServicesSuccess) {
        report(complete, true);
        plan(from, to, taskId);
        return;
    }
    // The start may finish after this object is gone. The guarded pointer then stops both
    // handlers, and the completion is not called at all.
    QPointer<KVDLocationNavigation> self(this);
    NavigationKit::instance().startServices(
        [self, from, to, taskId, complete]() {
            if (!self)
                return;
            self->m_startNaviServicesSuccess = true;
            report(complete, true);
            self->plan(from, to, taskId);
        },
        [self, complete](const KZError &) {
            if (!self)
                return;
            self->m_startNaviServicesSuccess = false;
            report(complete, false);
        });
}

void KVDLocationNavigation::plan(const GeoCoordinate &from, const GeoCoordinate &to, const QString &taskId)
{
    NavigationKit &kit = NavigationKit::instance();
    // The signals must be connected and the entry queued before planRoute(), or an outcome
    // delivered during that call would be missed or find an empty list.
    attachKit(kit);
    m_planning.append(HandOff{taskId});
    kit.planRoute(from, to);
}

void KVDLocationNavigation::attachKit(NavigationKit &kit)
{
    // Connecting the same kit twice would run each slot twice per signal, and a single outcome
    // would then use up two entries.
    if (m_kit == &kit)
        return;
    if (m_kit)
        disconnect(m_kit, nullptr, this, nullptr);
    // Outcomes of another kit's planning never come now.
    m_planning.clear();
    m_kit = &kit;
    connect(&kit, &NavigationKit::planningFinished, this, &KVDLocationNavigation::planningFinished);
    connect(&kit, &NavigationKit::planningFailed, this, &KVDLocationNavigation::planningFailed);
    connect(&kit, &NavigationKit::planningCancelled, this, &KVDLocationNavigation::planningCancelled);
    connect(&kit, &NavigationKit::navigationExited, this, &KVDLocationNavigation::navigationExited);
}

// Moves the oldest entry from planning to showing. The root is exchanged before the navigation
// screen opens, so that the screen appears over the rotating root.
void KVDLocationNavigation::planningFinished()
{
    if (m_planning.isEmpty() || !m_kit)
        return;
    const HandOff handOff = m_planning.takeFirst();
    protectRootWindow();
    m_kit->showNavigationScreen(true);
    m_showing.append(handOff);
    m_beeingNaviServices = true;
}

// No guidance was shown, so the window's root needs no restoring; the task is closed on the server
// and forgotten here.
void KVDLocationNavigation::planningFailed()
{
    if (m_planning.isEmpty())
        return;
    const HandOff handOff = m_planning.takeFirst();
    if (!handOff.taskId.isEmpty())
        closeTask(handOff.taskId);
    clearTaskIfNamed(handOff.taskId);
}

// Unlike a failure, a cancelled planning sends no close message, so the task stays open on the
// server.
void KVDLocationNavigation::planningCancelled()
{
    if (m_planning.isEmpty())
        return;
    clearTaskIfNamed(m_planning.takeFirst().taskId);
}

void KVDLocationNavigation::navigationExited()
{
    if (m_showing.isEmpty())
        return;
    const HandOff handOff = m_showing.takeFirst();
    // With two entries showing, the first exit leaves one, so the flag stays true and the rotating
    // root stays in place. Only the last exit restores the root.
    m_beeingNaviServices = !m_showing.isEmpty();
    if (!m_beeingNaviServices)
        restoreRootWindow();
    if (handOff.restartedForTask)
        return; // the task goes on in the navigation that replaces this one
    if (!handOff.taskId.isEmpty())
        closeTask(handOff.taskId);
    clearTaskIfNamed(handOff.taskId);
}

void KVDLocationNavigation::protectRootWindow()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    AppWindow *window = appWindow();
    if (!window)
        return;
    ViewController *current = window->rootViewController();
    // A second guidance can start while the rotating root is already up. Without this check that
    // root would be remembered as the one to restore, and a further one put over it.
    if (current && current == m_rotateRoot)
        return;
    m_replacedRoot = current;
    m_rotateRoot = new AutoRotateViewController(this);
    app->exchangeWindowRootViewControllerWith(window, m_rotateRoot);
}

void KVDLocationNavigation::restoreRootWindow()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    AppWindow *window = appWindow();
    if (!window)
        return;
    NavigationController *home = app->homeNavController();
    // Without a home stack (the session ended meanwhile) the root replaced goes back.
    ViewController *root = home ? home : m_replacedRoot.data();
    // Cleared even when there is no root to go back to; in that case the window keeps its present
    // root.
    m_replacedRoot = nullptr;
    if (!root)
        return;
    app->exchangeWindowRootViewControllerWith(window, root);
    if (home && home->viewControllers().size() >= 2) {
        if (ViewController *top = home->popViewController(false))
            home->pushViewController(top, false);
    }
    // Deleted only once the window has really let go of it, and through the event loop, because
    // this can run inside a signal handler.
    if (m_rotateRoot && window->rootViewController() != m_rotateRoot)
        m_rotateRoot->deleteLater();
}

void KVDLocationNavigation::pushInfoToSeriver()
{
    // Only the server is told: m_taskId is kept, so a second call sends the message again.
    if (!m_taskId.isEmpty())
        closeTask(m_taskId);
}

void KVDLocationNavigation::closeTask(const QString &taskId)
{
    post(NaviTaskMessages::closeNavigateTask(taskId), {}, {}, this);
}

// Comparing first protects a newer task: if 7 ends after m_taskId has become 8, then 8 stays.
void KVDLocationNavigation::clearTaskIfNamed(const QString &taskId)
{
    if (m_taskId == taskId)
        m_taskId.clear();
}
