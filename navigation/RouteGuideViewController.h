#pragma once

#include "BaseViewController.h"
#include "Clock.h"
#include "Label.h"
#include "MapGeometry.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "PublicVehicleReplies.h"
#include "RouteAnnotation.h"

#include <QPointer>
#include <QVariantMap>
#include <optional>

class KZHttpConnection;
struct PlannedRoute;

// The sender's side of a navigation task: the driving route from the receiver (the start) to the
// sender's point (the end) on a BD-09 map, a marker for each party, the task's state in a top bar,
// closing and leaving for later, texting or calling the other party. Once the task is accepted
// (status 1) both parties' positions are asked every 10 s (ClockTimer).
//
// The page keeps the one pending request in NavigationRequestStore.
//
// Registered as "RouteGuideViewController"; the argument {"loadLocalRequest": true} fills the
// new page from the store.
class RouteGuideViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMsec = 10000;

    // A new page; start and end in BD-09.
    static RouteGuideViewController *routeGuideViewControllerWithStartAndEndAndVehicle(MapCoordinate start,
                                                                                      MapCoordinate end,
                                                                                      const PublicVehicle &vehicle);

    explicit RouteGuideViewController(QObject *parent = nullptr);
    RouteGuideViewController(MapCoordinate start, MapCoordinate end, std::optional<PublicVehicle> vehicle,
                             QObject *parent = nullptr);
    ~RouteGuideViewController() override;

    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &taskId) { m_taskId = taskId; }
    int status() const { return m_status; }
    const std::optional<PublicVehicle> &vehicle() const { return m_vehicle; }
    void setVehicle(std::optional<PublicVehicle> vehicle) { m_vehicle = std::move(vehicle); }

    MapCoordinate startCoordinate() const { return m_startCoordinate; }
    // Moves the receiver marker.
    void setStartCoordinate(MapCoordinate coordinate);
    MapCoordinate endCoordinate() const { return m_endCoordinate; }
    // Moves the sender marker.
    void setEndCoordinate(MapCoordinate coordinate);
    MapCoordinate originalStartCoordinate() const { return m_originalStartCoordinate; }
    MapCoordinate originalEndCoordinate() const { return m_originalEndCoordinate; }

    // From the vehicle's service type when nothing was set ("chefenxiang" for none or an unknown
    // type).
    QString startImageName();
    void setStartImageName(const QString &name) { m_startImageName = name; }
    // The vehicle's mobile phone, else its vehicle phone, when nothing was set.
    QString phoneNumber();
    void setPhoneNumber(const QString &number) { m_phoneNumber = number; }

    // Fills the page from the stored request before it is shown.
    Q_INVOKABLE void loadLocalRequest();

    // ---- parts, for tests and pictures
    MapView *mapView() const { return m_mapView; }
    Label *topLabel() const { return m_topLabel; }
    Button *closeButton() const { return m_closeButton; }
    Button *leaveButton() const { return m_leaveButton; }
    Button *messageButton() const { return m_messageButton; }
    Button *callButton() const { return m_callButton; }
    RouteAnnotation *receiverAnnotation() const { return m_receiverAnnotation; }
    RouteAnnotation *senderAnnotation() const { return m_senderAnnotation; }
    RouteAnnotation *startAnnotation() const { return m_startAnnotation; }
    RouteAnnotation *endAnnotation() const { return m_endAnnotation; }
    bool isPolling() const { return m_updateTimer != nullptr; }

    // ---- behaviour
    void setStatus(int status);
    // Takes the overlays off the map and puts them back, drawn in the colours of the status.
    void refreshRoute();
    void updatePosition();
    void startSearchRoute();
    // Places the two party markers afresh; the route's start and end markers go.
    void addAnnotations();
    void saveRequest();
    void savePosition();
    void naviAccepted() { setStatus(1); }
    void naviClosed() { setStatus(2); }
    void appWillBackGround();
    void appWillEnterForeground();
    // Close: asks first, then removes the request and leaves.
    void rightItemClicked();
    // Leave for later: the request stays.
    void leftItemClicked();
    // Texts `number` through the composer; nothing for an empty or masked ("**") number.
    void msmWithContent(const QString &number, const QString &content);
    // Dials `number` ("tel://<number>"); nothing for an empty or masked number.
    void tel(const QString &number);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    // MapViewDelegate
    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    MapOverlayRenderer *mapViewRendererForOverlay(MapView *mapView, MapOverlay *overlay) override;
    void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated) override;

private:
    static void storeRequest(const QVariantMap &request);
    static bool isDialable(const QString &number);

    void buildTopBar(QWidget *page);
    void buildBottomPanel(QWidget *page);
    void routeSearched(int errorCode, const PlannedRoute &route);
    void startTimer();
    void stopTimer();
    void observeNaviNotifications();
    void stopObservingNaviNotifications();
    void leavePage();
    void showCallSheet();
    void moveMarker(RouteAnnotation *marker, MapCoordinate coordinate);
    void takeOff(QPointer<RouteAnnotation> &marker);

    QString m_taskId;
    int m_status = 0;
    std::optional<PublicVehicle> m_vehicle;
    MapCoordinate m_startCoordinate;
    MapCoordinate m_endCoordinate;
    MapCoordinate m_originalStartCoordinate;
    MapCoordinate m_originalEndCoordinate;
    QString m_startImageName; // null: not set
    QString m_phoneNumber;    // null: not set

    QPointer<MapView> m_mapView;
    bool m_routeSearchDelegate = false;
    QPointer<Label> m_topLabel;
    QPointer<Button> m_closeButton;
    QPointer<Button> m_leaveButton;
    QPointer<Button> m_messageButton;
    QPointer<Button> m_callButton;
    QPointer<ClockTimer> m_updateTimer;
    KZHttpConnection *m_operation = nullptr;
    QPointer<QObject> m_naviObserver;
    QPointer<RouteAnnotation> m_receiverAnnotation;
    QPointer<RouteAnnotation> m_senderAnnotation;
    QPointer<RouteAnnotation> m_startAnnotation;
    QPointer<RouteAnnotation> m_endAnnotation;
};
