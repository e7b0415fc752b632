/*
 * Shows the orders of one vehicle as a table that grows page by page. viewDidLoad() builds the
 * table with its paging views and starts the first refresh; getData() then requests the current
 * page, and the reply is appended to m_datas, from which the table callbacks read. m_paging holds
 * the page number and the loading state, opened by begin() and closed by the reply handlers. Both
 * handlers ignore a connection whose tag is not pageTag.
 */
#include "OrderHistroryListViewController.h"

#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"

using namespace Qt::StringLiterals;

namespace {

// The initialiser is run for its side effect, which makes the page available by name. A missing
// argument is turned into an empty string and passed on as such.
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
    // Creates the labels once per cell, as children of the content view, which deletes them.
    // Frames are left to place(), because they depend on the table's width.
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
        plate = make(QColor(Fenwold::Color::gray()), Qt::AlignLeft);
        time = make(QColor(Fenwold::Color::gray()), Qt::AlignRight);
        time->setAdjustsFontSizeToFitWidth(true);
        state = make(QColor(Fenwold::Color::gray()), Qt::AlignRight);
        amount = make(QColor(Qt::red), Qt::AlignRight);
    }

    // The right-hand columns are counted from `width`. At 320 the time spans 105 to 305, the state
    // 250 to 305 and the amount 185 to 235.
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
    : BaseViewController(parent), PagedListScreen(ListPaging::dataTexts())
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
    // The header starts at -headerHeight, just above the first row, so it is out of sight until
    // the list is pulled down.
    attachPagingViews(m_tableView, QRectF(0, -headerHeight, v->width(), headerHeight),
                      QRectF(0, 0, v->width(), footerHeight));
    m_tableView->show();
    // Comes last, because the refresh works on a table that must already have its data source,
    // delegate and paging views.
    m_header->egoAutoRefreshScrollView(m_tableView);
}

void OrderHistroryListViewController::getData()
{
    // Paired with pageArrived() or failed() in the reply handlers.
    m_paging.begin();
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getOrderPaymentListPageNoPaymentSystemPaymentStatusLpnoVehicleId(
                                                  onePageNum, m_paging.curPageNo(), u""_s, m_lpno, m_vehicleId),
                                              pageTag);
}

// A refresh asked for during a request is dropped, not queued; two replies in flight could
// otherwise be appended to the same list.
void OrderHistroryListViewController::reloadTableViewDataSource()
{
    if (!m_paging.isLoading())
        PagedListScreen::reloadTableViewDataSource();
}

int OrderHistroryListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_datas.size());
}

TableViewCell *OrderHistroryListViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
{
    // The cast holds because the cells made under kCell are OrderCell objects.
    auto *cell = static_cast<OrderCell *>(tableView->dequeueReusableCellWithIdentifier(kCell));
    if (!cell)
        cell = new OrderCell;
    // Done on each use, since a reused cell may have been laid out for another table width.
    cell->place(tableView->width());
    // value() gives a default item for a row beyond the list, so such a cell shows blank texts and
    // does not fail.
    const OrderItem item = m_datas.value(indexPath.row);
    cell->subject->setText(item.subject);
    cell->plate->setText(item.lpno);
    cell->time->setText(item.createTime);
    // A fixed text; the state is not read from the order.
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
    // Must come before the append: clearing is what makes a refreshed first page replace the old
    // rows and not repeat them. Later pages extend the list, so ten orders and then four leave
    // fourteen rows.
    clearForFirstPage(m_datas);
    m_paging.pageArrived(reply);
    m_getOrderPaymentList = ModelMapper::fromJson<GetOrderPaymentList>(reply);
    m_datas.append(m_getOrderPaymentList.detail.orderList);
    if (m_tableView)
        m_tableView->reloadData();
}

void OrderHistroryListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->tag() != pageTag)
        return;
    m_paging.failed();
    // The server's own note goes before the general failure text. Rows already loaded stay,
    // because m_datas is not touched.
    const QString note = error.userInfo().value(u"resultNote"_s).toString();
    m_paging.showFooter(note.isEmpty() ? m_paging.texts().failed : note);
}
