#pragma once

#include "BaseTableViewController.h"
#include "MapViewDelegate.h"
#include "PublicVehicleReplies.h"

#include "MapView.h"

#include <QPointer>

// The public vehicles near the user, twenty a page, as a time line. Nothing is asked until the
// hidden map knows the user's position (tried again every 0.5 s); a row with a position asks the
// public vehicles page to open it (show_public_vehicle).
class PublicListViewController : public BaseTableViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRetryMsec = 500;
    explicit PublicListViewController(QObject *parent = nullptr);
    ~PublicListViewController() override;

    MapView *mapView() const { return m_mapView; }
    const QList<PublicVehicle> &mData() const { return m_data; }
    const FindVehicleList &findVehicleList() const { return m_findVehicleList; }

    void viewDidLoad() override;
    void getData() override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void placeTimelineTail();

    QList<PublicVehicle> m_data;
    QPointer<QWidget> m_timelineTail;
    FindVehicleList m_findVehicleList;
    QPointer<MapView> m_mapView;
};
