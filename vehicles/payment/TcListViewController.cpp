/*
 * Lists the renewal packages offered for one vehicle and opens the order payment page for the one
 * tapped. The vehicle has to be set before the view loads, because viewDidLoad() requests its
 * packages straight away. A successful reply adds to m_mData, a failed one empties it, and both
 * reload the table, whose row count, cells and selection all work from that list.
 */
#include "TcListViewController.h"

#include "FenwoldLabel.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "OrderPayViewController.h"
#include "PaymentRows.h"
#include "ScreenRegistry.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

namespace {

// Initializing this constant is what registers the page, so it happens during static
// initialization without an explicit call.
const bool velmorScreen_TcListViewController = [] {
    ScreenRegistry::registerScreen(u"TcListViewController"_s, {u"vehicle"_s}, [](const QVariantMap &arguments) {
        auto *page = new TcListViewController;
        // If the argument is missing or of another type, value() gives a default VehiclePtr; the
        // methods below test m_vehicle before using it.
        page->setVehicle(arguments.value(u"vehicle"_s).value<VehiclePtr>());
        return page;
    });
    return true;
}();

} // namespace

TcListViewController::TcListViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void TcListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"续费套餐"_s);
    m_tableView = new TableView(TableView::Style::Plain, view());
    m_tableView->setGeometry(PaymentRows::listFrame(this));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    getData();
}

void TcListViewController::getData()
{
    // Without a vehicle the id is sent as JSON null.
    startHttpConnectionWithRequestData(
        NetProtocolDict::getOrderPaymentPackageListByvehicleId(m_vehicle ? QJsonValue(m_vehicle->objId) : QJsonValue()));
}

int TcListViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_mData.size());
}

TableViewCell *TcListViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // value() gives a default item for a row outside the list, where at() requires a valid index.
    const PackageItem item = m_mData.value(indexPath.row);
    auto *cell = new TableViewCell;
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    ::Label *name = Fenwold::Label::boldLabelDefaultWithFrameWithColor(QRect(10, 12, 180, 20), QColor(Qt::black));
    name->setParent(cell->contentView());
    name->setObjectName(u"name"_s);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setText(item.packageName);
    ::Label *price = Fenwold::Label::boldLabelDefaultWithFrameWithColor(
        QRect(tableView->width() - 10 - 110, 12, 110, 20), QColor(Qt::red));
    price->setParent(cell->contentView());
    price->setObjectName(u"price"_s);
    price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price->setAdjustsFontSizeToFitWidth(true);
    price->setText(u"%1元"_s.arg(item.price));
    return cell;
}

void TcListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Clears the selection first, so the row is not still marked when the user comes back from the
    // payment page.
    tableView->deselectRowAtIndexPath(indexPath, true);
    // at() below needs an index within the list, so a row that no longer exists is ignored.
    if (indexPath.row < 0 || indexPath.row >= m_mData.size())
        return;
    // A reference into m_mData, valid only while the list is unchanged; the setters copy what the
    // new page needs before it is pushed.
    const PackageItem &item = m_mData.at(indexPath.row);
    auto *pay = new OrderPayViewController;
    pay->setVehicleId(m_vehicle ? m_vehicle->objId : QString());
    pay->setLpno(m_vehicle ? m_vehicle->lpno : QString());
    pay->setXftcName(item.packageName);
    pay->setPackageId(item.packageId);
    // The end date that comes with the package is what the payment page shows until a refreshPrice
    // notification replaces it.
    pay->setEndTime(item.orderContractEndDate);
    pushScreen(pay);
}

void TcListViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_getOrderPaymentPackageList = ModelMapper::fromJson<GetOrderPaymentPackageList>(reply);
    // Packages go behind those already held and do not replace them, so a caller that wants a
    // fresh list has to empty m_mData before asking again.
    m_mData.append(m_getOrderPaymentPackageList.detail.packageList);
    if (m_tableView)
        m_tableView->reloadData();
}

void TcListViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // Emptied together with the reload so that no package from an earlier reply can still be
    // chosen after a failure.
    m_mData.clear();
    if (m_tableView)
        m_tableView->reloadData();
    Utility::showHttpErrorMessage(error);
}
