/*
 * Turns drags on a table into page requests, and the replies into paging counters and footer
 * texts. A pull on the header ends in reloadTableViewDataSource(), which starts again at page 0,
 * while a drag past the end asks for the page m_curPageNo already points to. Both go through
 * requestPage(), which picks out the connections that getData() opened. The reply handlers forget
 * the connection, let the header collapse and then set the footer. Header, footer and table exist
 * only once loadView() has run, hence the null checks.
 */
#include "BaseTableViewController.h"

#include "Clock.h"
#include "Geometry.h"
#include "KZFooterView.h"
#include "KZNetError.h"
#include "PageReply.h"
#include "TabBarController.h"

#include <QSet>

namespace {
// The bar and status strip above a screen's content.
} // namespace

BaseTableViewController::BaseTableViewController(TableView::Style style, QObject *parent)
    : BaseViewController(parent)
    , m_tableStyle(style)
{
}

BaseTableViewController::~BaseTableViewController() = default;

QString BaseTableViewController::moreText()
{
    return QStringLiteral("上拉加载更多数据");
}

QString BaseTableViewController::allLoadedText()
{
    return QStringLiteral("已加载全部数据");
}

QString BaseTableViewController::loadingText()
{
    return QStringLiteral("正在加载数据");
}

QString BaseTableViewController::failedText()
{
    return QStringLiteral("加载出错，请重试");
}

void BaseTableViewController::loadView()
{
    BaseViewController::loadView();
    QWidget *v = view();
    const int width = v->width();
    auto *table = new TableView(m_tableStyle);
    // A view shorter than the bar would give a negative height: 40 points less 64 is -24, which
    // becomes 0.
    table->setGeometry(0, 0, width, qMax(0, visibleHeight()));
    setTableView(table);

    // Placed at y = -88 in the table's content, the header ends where the first row begins and
    // shows only when the content is pulled down.
    m_headerView = new EGORefreshTableHeaderView(QRectF(0, -headerHeight, width, headerHeight), table);
    m_headerView->setDelegate(this);
    table->addContentSubview(m_headerView, QRectF(0, -headerHeight, width, headerHeight));

    m_footerView = new KZFooterView(QRectF(0, 0, width, footerHeight));
    table->setTableFooterView(m_footerView);

    // setCanDragToRefresh() only stores the flag while these views do not exist, so a value set
    // before loading takes effect here.
    m_headerView->setVisible(m_canDragToRefresh);
    m_footerView->setVisible(m_canDragToRefresh);
}

void BaseTableViewController::setTableView(TableView *tableView)
{
    m_tableView = tableView;
    if (!tableView)
        return;
    m_tableStyle = tableView->style();
    if (!tableView->dataSource())
        tableView->setDataSource(this);
    if (!tableView->delegate())
        tableView->setDelegate(this);
    QWidget *v = view();
    // QWidget::setParent() moves the widget to the new parent's origin and hides it, so the frame
    // is saved first, then restored, and show() is called again.
    const QRect frame = tableView->geometry();
    tableView->setParent(v);
    tableView->setGeometry(frame);
    tableView->show();
}

void BaseTableViewController::setCanDragToRefresh(bool can)
{
    if (m_canDragToRefresh == can)
        return;
    m_canDragToRefresh = can;
    if (m_headerView)
        m_headerView->setVisible(can);
    if (m_footerView)
        m_footerView->setVisible(can);
}

bool BaseTableViewController::isPageRequestRunning() const
{
    // A live pointer is not enough, since something else may still hold a finished connection; it
    // must also be listed in conectionArray().
    for (const std::weak_ptr<KZHttpConnection> &weak : m_pageRequests) {
        const KZHttpConnectionPtr request = weak.lock();
        if (request && conectionArray().contains(request))
            return true;
    }
    return false;
}

void BaseTableViewController::requestPage()
{
    // The addresses serve only to tell old connections from new ones and are not dereferenced.
    // Whatever conectionArray() holds after getData() but not in this set counts as a page
    // request.
    QSet<KZHttpConnection *> before;
    for (const KZHttpConnectionPtr &c : conectionArray())
        before.insert(c.get());
    // getData() is subclass code and may end with this screen deleted, so no member is touched
    // afterwards without this check.
    QPointer<BaseTableViewController> self(this);
    getData();
    if (!self)
        return;
    std::erase_if(m_pageRequests, [](const std::weak_ptr<KZHttpConnection> &w) { return w.expired(); });
    for (const KZHttpConnectionPtr &c : conectionArray()) {
        if (!before.contains(c.get()))
            m_pageRequests.push_back(c);
    }
}

void BaseTableViewController::cancelPageRequests()
{
    // The list is moved out first, so a handler that edits m_pageRequests during a cancel cannot
    // disturb this loop.
    const auto requests = std::exchange(m_pageRequests, {});
    for (const std::weak_ptr<KZHttpConnection> &weak : requests) {
        if (const KZHttpConnectionPtr request = weak.lock())
            cancelConnection(request.get());
    }
}

void BaseTableViewController::forgetPageRequest(KZHttpConnection *connection)
{
    std::erase_if(m_pageRequests, [connection](const std::weak_ptr<KZHttpConnection> &w) {
        const KZHttpConnectionPtr request = w.lock();
        return !request || request.get() == connection;
    });
}

void BaseTableViewController::egoAutoRefresh()
{
    if (m_headerView && m_tableView)
        m_headerView->egoAutoRefreshScrollView(m_tableView);
}

void BaseTableViewController::reloadTableViewDataSource()
{
    // A page still loading answers for the list as it was before the reload: drop it.
    cancelPageRequests();
    // Both fields are set before requestPage() because getData() reads curPageNo() to choose the
    // page, and the header may ask whether a load is running.
    m_isLoading = true;
    m_curPageNo = 0;
    requestPage();
}

void BaseTableViewController::doneLoadingTableViewData()
{
    // Cleared before the header is told, so that it gets false if it asks
    // egoRefreshTableHeaderDataSourceIsLoading() while collapsing.
    m_isLoading = false;
    if (m_headerView && m_tableView)
        m_headerView->egoRefreshScrollViewDataSourceDidFinishedLoading(m_tableView);
}

void BaseTableViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view)
{
    Q_UNUSED(view)
    reloadTableViewDataSource();
}

bool BaseTableViewController::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view)
{
    Q_UNUSED(view)
    return m_isLoading;
}

std::optional<QDateTime> BaseTableViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView *view)
{
    Q_UNUSED(view)
    return Clock::instance().now();
}

void BaseTableViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (m_canDragToRefresh && scrollView == m_tableView && m_headerView)
        m_headerView->egoRefreshScrollViewDidScroll(scrollView);
}

void BaseTableViewController::scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate)
{
    Q_UNUSED(willDecelerate)
    if (!m_canDragToRefresh || scrollView != m_tableView)
        return;
    // Letting go of a pulled header can start a reload and so run getData(), after which the
    // screen may be gone. If it is still there and m_isLoading is set, a refresh is under way and
    // no next page is requested.
    QPointer<BaseTableViewController> self(this);
    if (m_headerView)
        m_headerView->egoRefreshScrollViewDidEndDragging(scrollView);
    if (!self || m_isLoading)
        return;
    const bool pastTheEnd = scrollView->isScrolledPastContentEnd();
    if (!pastTheEnd)
        return;
    if (isLastPageLoaded()) {
        showAllLoaded();
        return;
    }
    // requestPage() does not set m_isLoading, so a next page still on its way is recognised by its
    // connection instead.
    if (isPageRequestRunning())
        return;
    requestPage();
    if (self)
        showNextPageLoading();
}

void BaseTableViewController::showAllLoaded()
{
    if (m_footerView)
        m_footerView->showTitleWithActivity(allLoadedText(), false);
}

void BaseTableViewController::showNextPageLoading()
{
    if (m_footerView)
        m_footerView->showTitleWithActivity(loadingText(), true);
}

void BaseTableViewController::collapseHeaderIfFirstPage()
{
    // Tests the page that was asked for, so both reply handlers must call this before m_curPageNo
    // moves on. A later page came from a drag past the end, with no opened header to collapse.
    if (m_curPageNo != 0)
        return;
    ClockTimer::singleShot(collapseDelayMsec, this, [this]() { doneLoadingTableViewData(); });
}

void BaseTableViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    forgetPageRequest(connection);
    m_isLoading = false;
    collapseHeaderIfFirstPage();
    // With three pages, the reply for page 0 sets m_pages to 3 and m_curPageNo to 1, and more
    // remain. The reply for page 2 sets m_curPageNo to 3, so isLastPageLoaded() finds 3 >= 3 and
    // later drags send nothing.
    const PageReply page = PageReply::of(reply);
    m_pages = page.pages();
    m_curPageNo = page.next();
    if (m_footerView)
        m_footerView->showTitleWithActivity(page.hasMore() ? moreText() : allLoadedText(), false);
}

// m_curPageNo stays as it was, so the next drag past the end asks for the failed page again.
void BaseTableViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    forgetPageRequest(connection);
    m_isLoading = false;
    collapseHeaderIfFirstPage();
    QString text = failedText();
    // A refusal by the server brings its own text. A resultNote that is missing or only spaces
    // gives way to the error's domain; other failures keep failedText().
    if (error.code() == KZNetError::ResultNotZero) {
        const QString note = error.userInfo().value(QStringLiteral("resultNote")).toString();
        text = note.trimmed().isEmpty() ? error.domain() : note;
    }
    if (m_footerView)
        m_footerView->showTitleWithActivity(text, false);
}

int BaseTableViewController::tableViewNumberOfRowsInSection(TableView *tableView, int section)
{
    Q_UNUSED(tableView) Q_UNUSED(section)
    return 0;
}

TableViewCell *BaseTableViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                       const IndexPath &indexPath)
{
    Q_UNUSED(tableView) Q_UNUSED(indexPath)
    return new TableViewCell;
}

void BaseTableViewController::showOwnFooterText(const QString &text)
{
    if (m_footerView)
        m_footerView->showTitleWithActivity(text, false);
}

// The range is half open: first 10 and end 13 insert rows 10, 11 and 12. The data source must
// already count the new rows, which is why pageArrived() appends them before calling this.
void BaseTableViewController::insertRowsFrom(int first, int end)
{
    if (!m_tableView)
        return;
    QList<IndexPath> rows;
    for (int row = first; row < end; ++row)
        rows.append(IndexPath{0, row});
    m_tableView->beginUpdates();
    m_tableView->insertRowsAtIndexPaths(rows);
    m_tableView->endUpdates();
}
