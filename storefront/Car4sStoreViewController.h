#pragma once

#include "BaseTableViewController.h"
#include "CarMarketReplies.h"

#include <QJsonArray>
#include <QJsonObject>

// "4S店列表": the stores of the user's dealer group by city, in the order of the reply
// (`cmsGetCityStore`, read as plain dictionaries). A row opens the test-drive booking for the store
// and the series the list was opened for.
class Car4sStoreViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    explicit Car4sStoreViewController(QObject *parent = nullptr);
    // initWithSeries:
    explicit Car4sStoreViewController(const Series &series, QObject *parent = nullptr);

    static QString moreText() { return QStringLiteral("上拉加载更多内容"); }
    static QString allLoadedText() { return QStringLiteral("已加载全部内容"); }
    static QString noDataText() { return QStringLiteral("暂无数据"); }
    static QString failedText() { return QStringLiteral("加载失败，请重试"); }

    QString productId() const { return m_productId; }
    void setProductId(const QString &productId) { m_productId = productId; }
    const Series &series() const { return m_series; }
    // The reply's cities, one a section.
    const QJsonArray &mData() const { return m_mData; }
    // The store of a row (empty outside the list).
    QJsonObject storeAt(const IndexPath &indexPath) const;

    void viewDidLoad() override;
    void getData() override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QString m_productId;
    Series m_series;
    QJsonArray m_mData;
};

// The store picker: the same list, made with plain init; a row announces the store
// (select_4s_store, then market_select_4s_store, with {carrierDeptName, carrierDeptId}, a key the
// store lacks being absent) and goes back.
class CarStoreAuthNameViewController : public Car4sStoreViewController
{
    Q_OBJECT
public:
    explicit CarStoreAuthNameViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
};
