#pragma once

#include "BaseViewController.h"
#include "EGORefreshTableHeaderView.h"
#include "TableView.h"

#include <memory>
#include <vector>

#include "KZError.h"
#include "KZFooterView.h"
#include "KZNetError.h"

// The base of list screens whose rows come from the server page by page: a table under the
// navigation bar, the pull-to-refresh header above it and the load-more footer below, and the
// paging bookkeeping. A subclass sends the request for page curPageNo() from getData(), supplies
// the rows, and lets the base handle the replies (calling its handlers first) or keeps the same
// rules itself. It starts the first load with egoAutoRefresh().
//
// Pages are numbered from 0; after each page reply curPageNo() is the reply's next page (its
// pageNo + 1, see PageReply). Only one page request runs at a time: a drag past the end while a
// page is loading sends nothing, and a reload (pull or egoAutoRefresh) cancels the page request
// still running, so a reply for a page from before the reload never arrives. The requests
// counted as page requests are the ones the screen sends from inside getData().
class BaseTableViewController : public BaseViewController,
                                public EGORefreshTableHeaderDelegate,
                                public TableViewDataSource,
                                public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 88;
    static constexpr int footerHeight = 44;
    static constexpr int collapseDelayMsec = 300;

    explicit BaseTableViewController(TableView::Style style = TableView::Style::Plain, QObject *parent = nullptr);
    ~BaseTableViewController() override;

    TableView::Style tableStyle() const { return m_tableStyle; }
    void setTableStyle(TableView::Style style) { m_tableStyle = style; }
    TableView *tableView() const { return m_tableView; }
    // Keeps the table (its style becomes tableStyle), becomes its data source and delegate where
    // it has none, and adds it to the screen's view.
    void setTableView(TableView *tableView);
    EGORefreshTableHeaderView *headerView() const { return m_headerView; }
    KZFooterView *footerView() const { return m_footerView; }

    qint32 pages() const { return m_pages; }
    void setPages(qint32 pages) { m_pages = pages; }
    qint32 curPageNo() const { return m_curPageNo; }
    void setCurPageNo(qint32 page) { m_curPageNo = page; }
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading) { m_isLoading = loading; }
    bool canDragToRefresh() const { return m_canDragToRefresh; }
    // Hides (false) or shows (true) header and footer together.
    void setCanDragToRefresh(bool can);
    // Whether a page request sent from getData() is still waiting for its reply.
    bool isPageRequestRunning() const;

    // Table under the bar: the view's height less 64 points.
    void loadView() override;

    // Sends the request for page curPageNo(); empty here.
    virtual void getData() {}
    // A refresh from code, as if the user had pulled the header far enough.
    void egoAutoRefresh();
    // First page again: isLoading, curPageNo 0, getData().
    void reloadTableViewDataSource();
    // isLoading off; the header collapses.
    void doneLoadingTableViewData();

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view) override;
    std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *view) override;

    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;

    // Paging bookkeeping after a page reply / a failed page.
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    // No rows until the subclass supplies them.
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    static QString moreText();      // "上拉加载更多数据"
    static QString allLoadedText(); // "已加载全部数据"
    static QString loadingText();   // "正在加载数据"
    static QString failedText();    // "加载出错，请重试"

protected:
    // Whether every page is shown, so that a drag past the end asks for nothing more: here
    // curPageNo() has reached pages().
    virtual bool isLastPageLoaded() const { return m_curPageNo >= m_pages; }
    // A drag past the end found every page shown: here the footer reads allLoadedText().
    virtual void showAllLoaded();
    // A drag past the end asked for the next page: here the footer reads loadingText() and spins.
    virtual void showNextPageLoading();

    // The lists that keep their own paging texts. pageArrived: the base handling of a page reply,
    // then "上拉加载更多内容" while pages remain, else "已加载全部内容"; page 0 replaces `rows`, later
    // pages are appended; the new rows are inserted into the table. pageFailed: a refused page 0
    // empties `rows`; after the base handling a transport failure reads "加载失败，请重试".
    template <class Row>
    void pageArrived(KZHttpConnection *connection, const QJsonObject &reply, QList<Row> &rows, const QList<Row> &page)
    {
        const bool firstPage = curPageNo() == 0;
        BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
        showOwnFooterText(curPageNo() < pages() ? QStringLiteral("上拉加载更多内容") : QStringLiteral("已加载全部内容"));
        if (firstPage) {
            rows.clear();
            if (tableView())
                tableView()->reloadData();
        }
        const int first = int(rows.size());
        rows.append(page);
        insertRowsFrom(first, int(rows.size()));
    }
    template <class Row> void pageFailed(KZHttpConnection *connection, const KZError &error, QList<Row> &rows)
    {
        const bool serverRefused = error.code() == KZNetError::ResultNotZero;
        if (curPageNo() == 0 && serverRefused) {
            rows.clear();
            if (tableView())
                tableView()->reloadData();
        }
        BaseTableViewController::connectionFailedWithError(connection, error);
        if (!serverRefused)
            showOwnFooterText(QStringLiteral("加载失败，请重试"));
    }

private:
    void showOwnFooterText(const QString &text);
    // Inserts the rows first..end-1 of section 0.
    void insertRowsFrom(int first, int end);
    // Runs getData() and remembers the requests it sent as page requests.
    void requestPage();
    void cancelPageRequests();
    void forgetPageRequest(KZHttpConnection *connection);
    void collapseHeaderIfFirstPage();

    TableView::Style m_tableStyle;
    QPointer<TableView> m_tableView;
    QPointer<EGORefreshTableHeaderView> m_headerView;
    QPointer<KZFooterView> m_footerView;
    qint32 m_pages = 0;
    qint32 m_curPageNo = 0;
    bool m_isLoading = false;
    bool m_canDragToRefresh = true;
    std::vector<std::weak_ptr<KZHttpConnection>> m_pageRequests;
};
