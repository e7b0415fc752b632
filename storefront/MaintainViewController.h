/*
 * Holds the last received figures as display text and serves them to a table. getData and
 * onVehicleChoiced both lead to getIndVecMStatusList; its reply fills the private fields, which
 * valueText and items map to row numbers.
 */
#pragma once

#include "BaseViewController.h"
#include "PagedListScreen.h"

#include <QPointer>

// "车辆保养": the current vehicle's maintenance figures as the server keeps them; the headline's
// "保养指南" opens the guide.
class MaintainViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    // Height of one entry in rows 5 and 6, so a row with four entries is 120 high.
    static constexpr int kItemHeight = 30;

    explicit MaintainViewController(QObject *parent = nullptr);

    // Row titles and the values they show ("--" for an empty value).
    static QStringList rowNames();
    QString valueText(int row) const;
    // Empty for each row other than 5 and 6, and for those two while no entries have been
    // received.
    QStringList items(int row) const;

    QString lpno() const { return m_lpno; }
    QString currentMiles() const { return m_currentMiles; }
    bool isLoading() const { return m_paging.isLoading(); }
    KZFooterView *footerView() const { return m_footer; }

    void viewDidLoad() override;
    void readyNavigationBar() override;
    void onVehicleChoiced(const Notification &notification) override;
    void getIndVecMStatusList();
    void getData() override { getIndVecMStatusList(); }
    void maintainGuide();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    TableViewCell *makeCell(int row) const;

    // Figures are held as text: an empty string means no value, which differs from "0".
    QString m_lpno;
    QString m_currentMiles;
    QString m_maintainDaysLeft;
    QString m_maintainMilesLeft;
    QString m_vendorName;
    QStringList m_lastMaintainItemArray;
    QStringList m_maintainItemArray;
};
