#pragma once

#include "EGORefreshTableHeaderView.h"
#include "KZFooterView.h"
#include "ListPaging.h"
#include "TableView.h"

#include <QPointer>

class KZError;
class KZHttpConnection;

// The paging road of a list screen that lays out its own table: the pull-to-refresh header and
// load-more footer on the table, the ListPaging state behind them and the delegate calls that
// drive it. A pull asks for the first page again; reaching the end of the list (a drag past it,
// or a wheel turn that brings it into view: the scroll view counts that as such a drag) asks for
// the next page while pages remain. The screen
// states its request (getData() for paging().curPageNo(), with the ticket of m_paging.begin()),
// its reply handling (with the helpers below) and its rows.
//
// Only the table the paging views were put on drives the paging; other scroll views of the
// screen that report to the same delegate are passed over.
class PagedListScreen : public EGORefreshTableHeaderDelegate, public TableViewDelegate
{
public:
    const ListPaging &paging() const { return m_paging; }
    TableView *tableView() const { return m_tableView; }
    EGORefreshTableHeaderView *header() const { return m_header; }
    KZFooterView *footer() const { return m_footer; }

    // Sends the request for page paging().curPageNo().
    virtual void getData() = 0;
    // The first page again (a pull on the header): earlier replies no longer count.
    virtual void reloadTableViewDataSource();

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view) override;
    std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *view) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;

protected:
    explicit PagedListScreen(ListPaging::Texts texts = ListPaging::contentTexts());

    // Keeps `table` as the paged list and puts the header (at headerFrame, above the content;
    // this screen its delegate) and the footer (footerFrame; none where it is empty) on it.
    void attachPagingViews(TableView *table, const QRectF &headerFrame, const QRectF &footerFrame = {});

    // Whether reaching the end of the list, with no page loading, starts over from the first page
    // instead of asking for the next one (the list's request has changed since its last page).
    virtual bool startsOverAtEnd() const { return false; }

    // Whether a reply answers the latest page request (its ticket rides as the connection's object).
    bool isCurrentPage(const KZHttpConnection *connection) const;
    // Before a first page's rows: the old rows go and the table shows none.
    template <class Row> void clearForFirstPage(QList<Row> &rows)
    {
        if (!m_paging.isFirstPage())
            return;
        rows.clear();
        if (m_tableView)
            m_tableView->reloadData();
    }
    // Appends a page's rows and inserts them into section 0 of the table.
    template <class Row> void appendRows(QList<Row> &rows, const QList<Row> &page)
    {
        const int first = int(rows.size());
        rows.append(page);
        insertRowsFrom(first, int(rows.size()));
    }
    // Whether the server answered with a refusal (a result other than 0).
    static bool isRefused(const KZError &error);
    // The footer after a failed page: the server's resultNote when it refused, else the failed text.
    void showFailure(const KZError &error);
    // A failed page: a refused first page takes the old rows away; loading ends; showFailure().
    template <class Row> void pageFailed(const KZError &error, QList<Row> &rows)
    {
        if (isRefused(error))
            clearForFirstPage(rows);
        m_paging.failed();
        showFailure(error);
    }

    ListPaging m_paging;
    QPointer<TableView> m_tableView;
    QPointer<EGORefreshTableHeaderView> m_header;
    QPointer<KZFooterView> m_footer;

private:
    void insertRowsFrom(int first, int end);
};
