#include "OrderHistroryListViewController.h"

#include "BaseTableViewController.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PageReply.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"

using namespace Qt::StringLiterals;

namespace {

const bool velmorScreen_OrderHistroryListViewController = [] {
    ScreenRegistry::registerScreen(u"OrderHistroryListViewController"_s, {u"vehicleId"_s, u"lpno"_s},
                                   [](const QVariantMap &arguments) {
        auto *page = new OrderHistroryListViewController;
        page->setVehicleId(arguments.value(u"vehicleId"_s).toString());
        page->setLpno(arguments.value(u"lpno"_s).toString());
        return page;
    });
    return true;
}();

const QString kCell = u"Cell"_s;

// One order: subject, plate, time, state and amount.
class OrderCell : public TableViewCell
{
public:
    OrderCell()
        : TableViewCell(Style::Default, kCell)
    {
        auto *selected = new QWidget;
        Fenwold::View::setBackgroundColor(selected, Fenwold::Color::colorWithHexString(u"#E7E7E7"_s));
        setSelectedBackgroundView(selected);
        const auto make = [this](const QVariant &color, Qt::Alignment alignment) {
            ::Label *label = Fenwold::Label::boldLabelDefaultWithFrameWithColor(QRect(), color);
            label->setParent(contentView());
            label->setTextAlignment(alignment | Qt::AlignVCenter);
            return label;
        };
        subject = make(QVariant(), Qt::AlignLeft);
        plate = make(QColor(Qt::gray), Qt::AlignLeft);
        time = make(QColor(Qt::gray), Qt::AlignRight);
        time->setAdjustsFontSizeToFitWidth(true);
        state = make(QColor(Qt::gray), Qt::AlignRight);
        amount = make(QColor(Qt::red), Qt::AlignRight);
    }

    void place(int width)
    {
        subject->setGeometry(15, 15, 200, 15);
        plate->setGeometry(15, 40, 100, 15);
        time->setGeometry(width - 215, 40, 200, 15);
        state->setGeometry(width - 70, 15, 55, 15);
        amount->setGeometry(state->x() - 65, 15, 50, 15);
        amount->setAdjustsFontSizeToFitWidth(true);
    }

    ::Label *subject;
    ::Label *plate;
    ::Label *time;
    ::Label *state;
    ::Label *amount;
};

} // namespace

OrderHistroryListViewController::OrderHistroryListViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void OrderHistroryListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"历史订单"_s);
    QWidget *v = view();
    const int height = visibleHeight();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, 0, v->width(), qMax(0, height));
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    const QRectF headerFrame(0, -headerHeight, v->width(), headerHeight);
    m_header = new EGORefreshTableHeaderView(headerFrame, m_tableView);
    m_header->setDelegate(this);
    m_tableView->addContentSubview(m_header, headerFrame);
    m_footer = new KZFooterView(QRectF(0, 0, v->width(), footerHeight));
    m_tableView->setTableFooterView(m_footer);
    m_tableView->show();
    m_pages = 0;
    m_curPageNo = 0;
    m_isLoading = false;
    m_header->egoAutoRefreshScrollView(m_tableView);
}

void OrderHistroryListViewController::load()
{
    m_isLoading = true;
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getOrderPaymentListPageNoPaymentSystemPaymentStatusLpnoVehicleId(
                                                  onePageNum, m_curPageNo, u""_s, m_lpno, m_vehicleId),
                                              pageTag);
}

void OrderHistroryListViewController::finishHeader()
{
    if (m_header && m_tableView)
        m_header->egoRefreshScrollViewDataSourceDidFinishedLoading(m_tableView);
}

void OrderHistroryListViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *)
{
    if (m_isLoading)
        return;
    m_curPageNo = 0;
    load();
}

bool OrderHistroryListViewController::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *)
{
    return m_isLoading;
}

std::optional<QDateTime> OrderHistroryListViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView *)
{
    return Clock::instance().now();
}

void OrderHistroryListViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidScroll(scrollView);
}

void OrderHistroryListViewController::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidEndDragging(scrollView);
    if (m_isLoading || !scrollView->isScrolledPastContentEnd())
        return;
    if (m_curPageNo >= m_pages) {
        if (m_footer)
            m_footer->showTitleWithActivity(BaseTableViewController::allLoadedText(), false);
        return;
    }
    load();
    if (m_footer)
        m_footer->showTitleWithActivity(BaseTableViewController::loadingText(), true);
}

int OrderHistroryListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_datas.size());
}

TableViewCell *OrderHistroryListViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
{
    auto *cell = static_cast<OrderCell *>(tableView->dequeueReusableCellWithIdentifier(kCell));
    if (!cell)
        cell = new OrderCell;
    cell->place(tableView->width());
    const OrderItem item = m_datas.value(indexPath.row);
    cell->subject->setText(item.subject);
    cell->plate->setText(item.lpno);
    cell->time->setText(item.createTime);
    cell->state->setText(u"已完成"_s);
    cell->amount->setText(u"¥ %1"_s.arg(item.fee));
    return cell;
}

qreal OrderHistroryListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return rowHeight;
}

void OrderHistroryListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, false);
}

void OrderHistroryListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                       const QJsonObject &reply)
{
    if (connection->tag() != pageTag)
        return;
    m_isLoading = false;
    if (m_curPageNo == 0) {
        finishHeader();
        m_datas.clear();
        if (m_tableView)
            m_tableView->reloadData();
    }
    const PageReply page = PageReply::of(reply);
    m_pages = page.pages();
    m_curPageNo = page.next();
    if (m_footer)
        m_footer->showTitleWithActivity(page.hasMore() ? BaseTableViewController::moreText()
                                                       : BaseTableViewController::allLoadedText(),
                                        false);
    m_getOrderPaymentList = ModelMapper::fromJson<GetOrderPaymentList>(reply);
    m_datas.append(m_getOrderPaymentList.detail.orderList);
    if (m_tableView)
        m_tableView->reloadData();
}

void OrderHistroryListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->tag() != pageTag)
        return;
    m_isLoading = false;
    if (m_curPageNo == 0)
        finishHeader();
    const QString note = error.userInfo().value(u"resultNote"_s).toString();
    if (m_footer)
        m_footer->showTitleWithActivity(note.isEmpty() ? BaseTableViewController::failedText() : note,
                                        false);
}
