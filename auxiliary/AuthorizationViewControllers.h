#pragma once

#include "BaseTableViewController.h"
#include "BaseViewController.h"
#include "MapViewDelegate.h"
#include "VehicleLists.h"

#include <QMetaType>
#include <QPointer>

class AuthorizationListViewController;
class AuthorizationMapViewController;
class Button;
class ClockAnimation;
class Label;
class MapView;
class VehicleAnnotation;

Q_DECLARE_METATYPE(ToMeVehicle)

// "授权车辆": the vehicles others granted to the user as a list, flipping to a map of one of them;
// the list and the map talk to it through show_authorization_vehicle and show_authorization_record.
class AuthorizationContainerViewController : public BaseViewController
{
    Q_OBJECT
public:
    static constexpr int kFlipMsec = 500;
    explicit AuthorizationContainerViewController(QObject *parent = nullptr);

    AuthorizationListViewController *authorizationListViewController() const { return m_list; }
    AuthorizationMapViewController *authorizationMapViewController() const { return m_map; }
    QWidget *currentView() const { return m_currentView; }

    void viewDidLoad() override;
    void showAuthorizationVehicle(const QVariant &vehicle);
    void goDrivingRecord(const QVariant &vehicle);
    void goMapView();
    void goListView();
    // "map" removes the right button; anything else shows "  列表  " (goListView).
    void changeRightBtn(const QString &text);

private:
    void flip(ViewController *to, bool fromLeft, const QString &rightButton, int buttonDelayMsec);

    QPointer<AuthorizationListViewController> m_list;
    QPointer<AuthorizationMapViewController> m_map;
    QPointer<QWidget> m_currentView;
    QPointer<ClockAnimation> m_flip;
};

// The paged list of granted vehicles; asks nothing until the hidden map knows a position.
class AuthorizationListViewController : public BaseTableViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kRetryMsec = 500;
    explicit AuthorizationListViewController(QObject *parent = nullptr);
    ~AuthorizationListViewController() override;

    const QList<ToMeVehicle> &mData() const { return m_data; }
    MapView *mapView() const { return m_mapView; }

    void viewDidLoad() override;
    void getData() override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // "%d m" up to 1000 m, else "%.1f km".
    static QString distanceText(const QString &distance);
    // The service text's part of the row: 20, or its height + 4 above 20 (bold 12, 170 wide).
    static int serviceHeight(const QString &text);

private:
    void placeTimelineTail();

    QList<ToMeVehicle> m_data;
    QPointer<QWidget> m_timelineTail;
    GrantToMeVehicleList m_grantToMeVehicleList;
    QPointer<MapView> m_mapView;
};

// The map of one granted vehicle with the locate buttons, "行车记录" and "导  航".
class AuthorizationMapViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kLocateCar = 65536, kLocateMe = 65537, kRecord = 65538, kNavigate = 65539 };
    static constexpr int kPanelHeight = 74;
    explicit AuthorizationMapViewController(const ToMeVehicle &vehicle, QObject *parent = nullptr);
    ~AuthorizationMapViewController() override;

    const ToMeVehicle &vehicle() const { return m_vehicle; }
    MapView *mapView() const { return m_mapView; }
    VehicleAnnotation *vehicleAnnotation() const { return m_vehicleAnnotation; }
    Label *lpnoLabel() const { return m_lpnoLabel; }
    QWidget *content() const { return m_content; }
    Button *buttonWithTag(int tag) const;

    void viewDidLoad() override;
    void initModuleAreaView(QWidget *panel);
    void btnAction(int tag);
    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;

private:
    ToMeVehicle m_vehicle;
    QPointer<MapView> m_mapView;
    QPointer<VehicleAnnotation> m_vehicleAnnotation;
    QPointer<QWidget> m_content;
    QPointer<Label> m_lpnoLabel;
    QList<QPointer<Button>> m_buttons;
};
