#pragma once

#include "BaseViewController.h"
#include "ConditionReplies.h"
#include "EGORefreshTableHeaderView.h"
#include "KZFooterView.h"
#include "TableView.h"

#include <QPointer>

// "历史故障": every fault code the server recorded for the current vehicle, fetched ten a page,
// grouped by year and drawn as a timeline with one date marker per day.
class FaultHistoryListViewController : public BaseViewController,
                                       public EGORefreshTableHeaderDelegate,
                                       public TableViewDataSource,
                                       public TableViewDelegate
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
    int curPageNo() const { return m_curPageNo; }
    int pages() const { return m_pages; }
    bool isLoading() const { return m_isLoading; }
    TableView *tableView() const { return m_tableView; }
    EGORefreshTableHeaderView *header() const { return m_header; }
    KZFooterView *footer() const { return m_footer; }

    void viewDidLoad() override;
    // Asks for page curPageNo() of the current vehicle's history.
    void getData();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view) override;
    std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *view) override;

    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void finishHeader();

    QList<FaultListData> m_data;
    QList<QList<FaultListData>> m_reSortData;
    int m_curPageNo = 0;
    int m_pages = 0;
    bool m_isLoading = false;
    QPointer<TableView> m_tableView;
    QPointer<EGORefreshTableHeaderView> m_header;
    QPointer<KZFooterView> m_footer;
};
