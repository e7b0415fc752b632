/*
 * Declares a table page that serves as data source and delegate of its own table and takes the
 * replies to its own requests. The vehicle comes in through setVehicle() and not through the
 * constructor, so vehicle() may be null until a creator has set it. The parsed packages are kept
 * in a list that mData() exposes read-only.
 */
#pragma once

#include "BaseViewController.h"
#include "PaymentReplies.h"
#include "TableView.h"

#include <QPointer>

// "续费套餐": the renewal packages of one vehicle, name and price; a package opens the order
// payment page. Asked once per opening. Registry argument "vehicle" (VehiclePtr).
class TcListViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit TcListViewController(QObject *parent = nullptr);

    VehiclePtr vehicle() const { return m_vehicle; }
    void setVehicle(VehiclePtr vehicle) { m_vehicle = std::move(vehicle); }
    const QList<PackageItem> &mData() const { return m_mData; }
    TableView *tableView() const { return m_tableView; }

    void viewDidLoad() override;
    void getData();

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    VehiclePtr m_vehicle;
    GetOrderPaymentPackageList m_getOrderPaymentPackageList;
    QList<PackageItem> m_mData;
    // A QPointer turns null when the table is destroyed, so tableView() then returns null and not
    // a dangling pointer.
    QPointer<TableView> m_tableView;
};
