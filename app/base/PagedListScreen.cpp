/*
 * Turns the scroll and pull events of one table into page requests. attachPagingViews() has to run
 * first, since both scroll handlers compare their sender with the table it keeps. A pull resets
 * ListPaging and then calls getData(), while a drag past the end calls getData() without a reset
 * when ListPaging allows it. The ticket carried by a connection later tells whether its reply
 * still counts.
 */
#include "PagedListScreen.h"

#include "Clock.h"
#include "KZError.h"
#include "KZHttpConnection.h"
#include "KZNetError.h"

PagedListScreen::PagedListScreen(ListPaging::Texts texts) : m_paging(std::move(texts)) {}

void PagedListScreen::attachPagingViews(TableView *table, const QRectF &headerFrame, const QRectF &footerFrame)
{
    m_tableView = table;
    m_header = new EGORefreshTableHeaderView(headerFrame, table);
    m_header->setDelegate(this);
    table->addContentSubview(m_header, headerFrame);
    // With an empty footer frame m_footer stays null and is passed on to m_paging as null.
    if (!footerFrame.isEmpty()) {
        m_footer = new KZFooterView(footerFrame);
        table->setTableFooterView(m_footer);
    }
    m_paging.attach(m_header, table, m_footer);
}

bool PagedListScreen::isCurrentPage(const KZHttpConnection *connection) const
{
    return m_paging.isCurrent(connection->obj().toInt());
}

bool PagedListScreen::isRefused(const KZError &error)
{
    return error.code() == KZNetError::ResultNotZero;
}

void PagedListScreen::showFailure(const KZError &error)
{
    m_paging.showFooter(isRefused(error) ? error.userInfo().value(QStringLiteral("resultNote")).toString()
                                         : m_paging.texts().failed);
}

void PagedListScreen::reloadTableViewDataSource()
{
    // The reset comes before getData() because the request is built from paging().curPageNo(),
    // which must already stand at the first page.
    m_paging.reset();
    getData();
}

void PagedListScreen::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *)
{
    reloadTableViewDataSource();
}

bool PagedListScreen::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *)
{
    return m_paging.isLoading();
}

std::optional<QDateTime> PagedListScreen::egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *)
{
    return Clock::instance().now();
}

void PagedListScreen::scrollViewDidScroll(ScrollView *scrollView)
{
    if (scrollView != m_tableView)
        return;
    m_paging.scrolled(scrollView);
}

// A wheel arriving at the end comes here too (the scroll view counts it as a drag past the end).
void PagedListScreen::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    if (scrollView != m_tableView)
        return;
    // Tested before dragEnded(), so a list whose request has changed does not ask for the next
    // page of the old one. The return below keeps one drag from sending two requests.
    if (startsOverAtEnd() && !m_paging.isLoading() && scrollView->isScrolledPastContentEnd()) {
        if (m_header)
            m_header->egoRefreshScrollViewDidEndDragging(scrollView);
        reloadTableViewDataSource();
        m_paging.showLoading();
        return;
    }
    if (m_paging.dragEnded(scrollView)) {
        getData();
        m_paging.showLoading();
    }
}

void PagedListScreen::insertRowsFrom(int first, int end)
{
    // An empty page inserts nothing. With 20 rows held and a page of 3, first is 20 and end is 23,
    // so rows 20, 21 and 22 are inserted.
    if (!m_tableView || first >= end)
        return;
    QList<IndexPath> rows;
    for (int row = first; row < end; ++row)
        rows.append(IndexPath(0, row));
    m_tableView->insertRowsAtIndexPaths(rows);
}
