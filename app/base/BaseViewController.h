#pragma once

#include "KZViewController.h"
#include "NotificationCenter.h"
#include "Vehicle.h"

#include <QPointer>
#include <functional>

#include "Button.h"

// The app's base of almost every screen, on KZViewController: the light grey background, page
// logging while the screen is on display (under the concrete class's name: every subclass
// declares Q_OBJECT), the back button, the app's progress display for requests, and on request
// the vehicle chooser button, which opens the vehicle chooser as a folder under the navigation bar
// and follows the user's vehicle list. The vehicle notifications reach the screen from
// viewDidLoad() until it is destroyed, also while it is not on display.
class BaseViewController : public KZViewController
{
    Q_OBJECT
public:
    // Height of the window picture above the chooser folder: the bottom edge of the bar.
    static constexpr int folderSplitY = 64;

    explicit BaseViewController(QObject *parent = nullptr);
    ~BaseViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Page logging under pageName(); screens may log under another name by overriding these.
    virtual void beginLogPageView();
    virtual void endLogPageView();
    // The class name of the screen, e.g. "MessageCategoryViewController".
    QString pageName() const;

    // The back button. Screens that show the chooser call readyVehicleChoiceBarButtonItem() from
    // their own readyNavigationBar() after this one.
    void readyNavigationBar() override;
    // Makes the chooser button once (beside what the left side holds) and sets its picture and
    // visibility from the session's vehicle count: hidden for none, "bsk_common_car" for one,
    // "bsk_common_multi-car" for two or more.
    void readyVehicleChoiceBarButtonItem();
    Button *vehicleChoiceBtn() const { return m_vehicleChoiceBtn; }
    // Shows or hides the chooser button; nothing while there is none.
    void showChoiceBtn(bool show);
    // The user's vehicle count in the current session (0 without a session or list).
    static int vehicleCount();
    // The session's current vehicle; none without a session or vehicle.
    static VehiclePtr currentVehicle();
    // The shared alert without title offering "前往" (runs `go` while this screen exists) and
    // "取消" (only closes).
    void offerToGo(const QString &message, std::function<void()> go);

    virtual void goHome() {}
    // Pushes `screen` (taking it) with animation on this screen's stack; without a stack the screen
    // is deleted.
    void pushScreen(ViewController *screen);
    // Presents `screen` (taking it) with animation as the root of a new app navigation stack over
    // the key window's root screen; without a window the screen is deleted.
    static void presentStackOverRoot(ViewController *screen);
    // The app's progress display over the window the screen sits in (the key window while it sits
    // in none, else its view); hideWindowProgress() hides every display of that window and of
    // this screen's view.
    void showWindowProgress();
    void hideWindowProgress();
    // Posts refresh_my_vehicles and opens the vehicle chooser as a folder in the window, split
    // at folderSplitY. The chooser is the session's one; made from the screen registry
    // ("VehicleChoiceViewController") when the session has none yet.
    void openVehicleChoicFolder(Button *sender);
    // Hooks of the vehicle notifications: the chosen Vehicle (object) and the reloaded list.
    virtual void onVehicleChoiced(const Notification &notification) { Q_UNUSED(notification) }
    virtual void onVehicleListRefresh(const Notification &notification);

    // Runs `onBackground` when the application enters the background and `onForeground` when it
    // comes back (application_did_enter_background, application_will_enter_foreground), for as
    // long as this screen exists; a screen pauses its timers, polls, players and animations there.
    // A later call replaces the earlier pair; an empty function is not called.
    void observeApplicationState(std::function<void()> onBackground, std::function<void()> onForeground);

    // The title; a title view that is a Label takes the text and fits its size to it.
    void setTitle(const QString &title) override;

    // Logs "eventid_shakenavi" and pushes shake navigation, or the route guidance filled from the
    // stored request (NavigationRequestStore) when there is one younger than 4 hours (an older one is
    // removed first). The screens are made from the registry: "ShakeNavigationViewController", and
    // "RouteGuideViewController" with the argument {"loadLocalRequest": true}.
    void tryGoToShakeNaviPage();

    // A fail handler for KZHttpRequestManager posts made with the progress display on: hides the
    // display over this screen and shows the error (Utility::showHttpErrorMessage); nothing once
    // the screen is gone.
    std::function<void(KZHttpConnection *, const KZError &)> hudFailHandler();

protected:
    void showProgressDisplay() override;
    void hideProgressDisplays() override;
    void showAppProgressDisplay() override;

private:
    void applyVehicleChoiceButtonState();

    QPointer<Button> m_vehicleChoiceBtn;
    QPointer<QObject> m_appStateObserver; // owns the two observations of observeApplicationState
};
