#pragma once

#include "BaseTableViewController.h"
#include "VehicleLists.h"

#include <optional>

// The vehicles granted to the user with their binding and service end. Renewal mode ("服务续费")
// picks the vehicle whose service is renewed; settings mode ("车辆管理") adds "添加车辆". A tap
// opens the vehicle's settings. The list is fetched on the first appearance and on the first one
// after refresh_my_vehicles.
//
// Registry argument "isSetingCon" (bool, default false).
class VehicleManagementViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    enum LabelTag { NameTag = 100, EndDateTag = 101, BindStateTag = 102 };

    explicit VehicleManagementViewController(QObject *parent = nullptr);

    bool isSetingCon() const { return m_isSetingCon; }
    void setIsSetingCon(bool settings) { m_isSetingCon = settings; }
    const std::optional<MyGrantedVehicleList> &vehicleListData() const { return m_vehicleListData; }
    bool needRefresh() const { return m_needRefresh; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void getData() override;
    void goToAddVehicle();

    // The label of `tag` in a row's cell.
    static ::Label *labelWithTag(TableViewCell *cell, int tag);

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    QList<GrantedVehicle> vehicles() const;
    void openSettings(const GrantedVehicle &vehicle);

    bool m_isSetingCon = false;
    std::optional<MyGrantedVehicleList> m_vehicleListData;
    bool m_needRefresh = false;
};
