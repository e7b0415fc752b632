#pragma once

#include "BaseViewController.h"
#include "ConditionReplies.h"
#include "PagedListScreen.h"

#include <QPointer>

// "历史故障": every fault code the server recorded for the current vehicle, fetched ten a page,
// grouped by year and drawn as a timeline with one date marker per day.
class FaultHistoryListViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 20;
    static constexpr int footerHeight = 40;

    explicit FaultHistoryListViewController(QObject *parent = nullptr);

    static QString moreText() { return QStringLiteral("上拉加载更多内容"); }
    static QString allLoadedText() { return QStringLiteral("已加载全部内容"); }
    static QString loadingText() { return QStringLiteral("载入中..."); }
    static QString noHistoryNote() { return QStringLiteral("无历史故障码"); }
    static QString noHistoryText() { return QStringLiteral("您的车无历史故障"); }

    // Consecutive records of the same year (the first four characters of the report time).
    static QList<QList<FaultListData>> reSortArray(const QList<FaultListData> &records);
    // Hides the marker of every record on the day of the last record that showed one, walking in
    // display order; a marker once hidden stays hidden.
    static void markDays(QList<FaultListData> &records);

    const QList<FaultListData> &mData() const { return m_data; }
    const QList<QList<FaultListData>> &reSortData() const { return m_reSortData; }
    int curPageNo() const { return m_paging.curPageNo(); }
    int pages() const { return m_paging.pages(); }
    bool isLoading() const { return m_paging.isLoading(); }

    void viewDidLoad() override;
    // Asks for page curPageNo() of the current vehicle's history.
    void getData() override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void placeTimelineTail();
    QList<FaultListData> m_data;
    QList<QList<FaultListData>> m_reSortData;
    QPointer<QWidget> m_timelineTail;
};
