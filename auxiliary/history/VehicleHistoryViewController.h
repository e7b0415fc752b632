#pragma once

#include "BaseViewController.h"
#include "PagedListScreen.h"
#include "StatisticsReplies.h"

#include <QPointer>

// "随车记账": every business record of the current vehicle as a timeline grouped by runs of the
// same year, ten a page, with a day's date and dot on its first record only. " 新增历史 " opens
// the expense entry form; after a saved entry the timeline reloads when it is shown again, and a
// vehicle chosen in the chooser reloads at once and becomes the current one.
class VehicleHistoryViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 20;
    static constexpr int footerHeight = 40;

    explicit VehicleHistoryViewController(QObject *parent = nullptr);

    static QString emptyText() { return QStringLiteral("无随车记账信息"); }
    // The six history types' names, in type order.
    static QStringList vehicleTypeInfo();

    // Runs of records whose handleDate starts with the same year, in order.
    static QList<QList<VehicleHistory>> reSortArray(const QList<VehicleHistory> &records);
    // hiddenIcon for every record on the day of the record before it.
    static void markDays(QList<VehicleHistory> &records);

    QString objId() const { return m_objId; }
    const QList<VehicleHistory> &mData() const { return m_data; }
    const QList<QList<VehicleHistory>> &resultData() const { return m_resultData; }
    int curPageNo() const { return m_paging.curPageNo(); }
    int pages() const { return m_paging.pages(); }
    bool isLoading() const { return m_paging.isLoading(); }
    bool isAddHis() const { return m_isAddHis; }

    void viewDidLoad() override;
    void readyNavigationBar() override;
    void viewWillAppear(bool animated) override;
    void onVehicleChoiced(const Notification &notification) override;

    void addRecord();
    void getData() override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;

private:
    void showTableView();
    void startRefresh();

    QString m_objId;
    QList<VehicleHistory> m_data;
    QList<QList<VehicleHistory>> m_resultData;
    bool m_isAddHis = false;
};
