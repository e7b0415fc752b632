#pragma once

#include "BaseViewController.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "Vehicle.h"

#include <QPointer>

class Button;
class ClockTimer;
class KZHttpConnection;
class KZError;
class Label;
class Switch;
class VehicleAnnotation;
struct RealTrackObj;

// "我的车辆": the current vehicle on a map beside the user's own position. While the screen is the
// top of the home stack it polls the vehicle's live position: each time it appears it shows the
// previous fix first and moves to the fresh one 2 s later, then refreshes every 15 s. Each reply
// sets the plate, speed, time and state labels, the marker and the session's current vehicle.
// Every delay runs on the framework clock and ends when the screen stops being visible.
//
// The bottom panel, the buttons and the callout's switch actions are hooks here (showSliderView()
// and the rest below); the panel places the four labels.
class VehicleLocationViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    // Request tags: the live position here; the panel's switch and driving-record requests.
    static constexpr int kRealTrackTag = 2457;
    static constexpr int kInvisibleStateTag = 2458;
    static constexpr int kPublicStateTag = 2459;
    static constexpr int kDrivingRecordSwitchTag = 2460;
    // View tag of the location button.
    static constexpr int kLocationButtonTag = 2185;

    static constexpr int kPollMs = 15000;
    static constexpr int kMoveMs = 2000;
    static constexpr int kChoiceDelayMs = 1000;
    static constexpr int kUserLocationRetryMs = 500;

    explicit VehicleLocationViewController(QObject *parent = nullptr);
    ~VehicleLocationViewController() override;

    MapView *mapView() const { return m_mapView; }
    VehicleAnnotation *vehicleAnnotation() const { return m_vehicleAnnotation; }
    // Polling phase: 1 for the first poll after appearing, 2 for regular polls, 0 before the
    // screen was first shown (handled as 2).
    int vehicleReqNumber() const { return m_vehicleReqNumber; }
    Label *lpnoLabel() const { return m_lpnoLabel; }
    Label *speedLabel() const { return m_speedLabel; }
    Label *updateTimeLabel() const { return m_updateTimeLabel; }
    Label *vehicleState() const { return m_vehicleState; }
    Button *locationButton() const { return m_locationButton; }

    void viewDidLoad() override;
    void readyNavigationBar() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Whether this screen is the top of the application's home stack.
    bool needRefresh() const;
    // Asks for the marker vehicle's live position (nothing without a vehicle).
    void getVehicleRealLocation();
    // The delayed move of a first poll: the marker goes to the fresh fix kept by that reply.
    void MoveVechile();
    void onVehicleChoiced(const Notification &notification) override;
    // The state words of `vehicle` (its state; public and hidden from the session's vehicle).
    void showVechileState(const VehiclePtr &vehicle);
    // Regions: the whole country; the user's position (retried every 0.5 s until there is one).
    void showChinaMap();
    void showUserLocationInCenter();
    // Rebuilds an open callout from the current record.
    void updateVehiceInfo();
    // Closes the callout.
    void hideVehicleStateAnnotationView();

    // The state text of the three words (each possibly empty), two blanks between them.
    static QString stateText(int onlineStatus, bool isPublic, bool isHidden);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    // MapViewDelegate
    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;
    void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

    // ---- the bottom panel, its buttons and the callout's switches
    // View tags of the trip-list entry and the real-time condition button.
    static constexpr int kDrivingRecordEntryTag = 2186;
    static constexpr int kRealConditionButtonTag = 2190;

    // The 74-pt panel with "车位导航" and "行车记录", built once and put on top.
    virtual void showSliderView(bool show);
    // The real-time condition button, built once and put on the map.
    virtual void showRealConditionBtn(bool show);
    virtual void getDrivingRecordSwitch();
    virtual void btnAction(Button *sender);
    virtual void toggleHideVehicle(Switch *sender);
    virtual void toggleShareVehicle(Switch *sender);
    // Sends the hide (true) or show state; `sender` is flipped back when it fails.
    void setVehicleHidden(bool hidden, Switch *sender);
    void toggleVehicle2NonShareState(Switch *sender);
    virtual void publicVehicleSuccess();
    // "车位导航": turn-by-turn navigation from the user to the vehicle (both in WGS-84).
    void naviToVehicle();
    // "行车记录": the trip list of the marker's vehicle.
    void openDrivingRecord();
    QWidget *bottomContainer() const { return m_bottomContainer; }
    Button *btnUserLocation() const { return m_btnUserLocation; }
    // Replies and failures of the panel's requests (tags 2458 to 2460).
    virtual void panelConnectionSuccessed(KZHttpConnection *connection, const QJsonObject &reply);
    virtual void panelConnectionFailed(KZHttpConnection *connection, const KZError &error);

private:
    void realTrackReceived(const QJsonObject &reply);
    void realTrackFailed(const KZError &error);
    // A reply about the marker vehicle into the labels, the session's vehicle and the marker: its
    // previous fix (a first poll) or its current one.
    void showFix(const RealTrackObj &record, bool previous);
    void setLabels(const QString &plate, float speed, const QString &time);
    // The marker takes the session's vehicle; the state label follows the marker's record.
    void showSessionVehicle();
    void pollAfter(int msec);
    void cancelPoll();
    bool isMarkerSelected() const;

    QPointer<MapView> m_mapView;
    QPointer<VehicleAnnotation> m_vehicleAnnotation;
    QPointer<Button> m_locationButton;
    Label *m_lpnoLabel = nullptr;
    Label *m_speedLabel = nullptr;
    Label *m_updateTimeLabel = nullptr;
    Label *m_vehicleState = nullptr;
    int m_vehicleReqNumber = 0;
    float m_lat = 0;
    float m_log = 0;
    bool m_hasFreshFix = false; // a first poll kept a fresh fix in m_lat / m_log
    ClockTimer *m_pollTimer = nullptr;
    ClockTimer *m_moveTimer = nullptr;
    ClockTimer *m_userLocationTimer = nullptr;
    QPointer<QWidget> m_bottomContainer;
    QPointer<Button> m_btnUserLocation;
};
