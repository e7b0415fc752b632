/*
 * Pages through a remote list of links and shows them as cards that open a web page. getData()
 * asks for page curPageNo(), counted from 0, and a successful reply adds its rows and moves the
 * number on by one. isEverythingLoaded() compares the pages fetched with the rows held, so the two
 * must change together. The registered factory can seed both, letting the screen open with rows
 * already in place. The card's button and a tap on the row both end in gotoDetailPage().
 */
#include "VehicleServiceViewController.h"

#include "BaseWebViewController.h"
#include "EGORefreshTableHeaderView.h"
#include "KZFooterView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "Utility.h"
#include "VehicleServiceConfigTableCell.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const bool velmorScreen_VehicleServiceViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleServiceViewController"_s,
                                   {u"dataList"_s, u"style"_s, u"serviceType"_s, u"provinceId"_s, u"curPageNo"_s},
                                   [](const QVariantMap &arguments) {
        QList<VehicleServiceUrlConfigDetail> rows;
        for (const QVariant &row : arguments.value(u"dataList"_s).toList()) {
            rows.append(ModelMapper::fromJson<VehicleServiceUrlConfigDetail>(ScreenRegistry::objectArgument(row)));
        }
        // Any value other than "grouped", a missing one included, gives the plain style.
        const TableView::Style style = arguments.value(u"style"_s).toString() == u"grouped"
            ? TableView::Style::Grouped
            : TableView::Style::Plain;
        auto *screen = new VehicleServiceViewController(style, rows);
        screen->setServiceType(arguments.value(u"serviceType"_s).toString());
        screen->setProvinceId(arguments.value(u"provinceId"_s).toString());
        // The number has to match the seeded rows: one full page in "dataList" goes with 1. A
        // missing argument becomes 0, and the first reply then replaces the seeded rows.
        screen->setCurPageNo(arguments.value(u"curPageNo"_s).toInt());
        return screen;
    });
    return true;
}();

} // namespace

VehicleServiceViewController::VehicleServiceViewController(TableView::Style style,
                                                           const QList<VehicleServiceUrlConfigDetail> &dataList,
                                                           QObject *parent)
    : BaseTableViewController(style, parent)
    , m_dataList(dataList)
{
}

QString VehicleServiceViewController::allLoadedText()
{
    return u"已加载全部内容"_s;
}

QString VehicleServiceViewController::notUpdatedText()
{
    return u"此类信息未及时更新，若给您造成不便，敬请谅解"_s;
}

QString VehicleServiceViewController::failedText()
{
    return u"加载失败，请重试"_s;
}

bool VehicleServiceViewController::isEverythingLoaded() const
{
    // With 1 page fetched, 7 rows give 10 > 7, so all is loaded, while 10 rows give 10 > 10, so
    // more may follow. A list of exactly 20 needs a third, empty page before 30 > 20 ends it.
    // Before the first page 0 > n is false. The 64-bit product cannot overflow.
    return qint64(curPageNo()) * onePageNum > m_dataList.size();
}

void VehicleServiceViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    // Seeded rows may already be the whole list, for example 4 rows with curPageNo 1; the footer
    // is then hidden at once.
    if (!isEverythingLoaded())
        return;
    if (footerView())
        footerView()->hide();
    doneLoadingTableViewData();
}

void VehicleServiceViewController::getData()
{
    setIsLoading(true);
    startHttpConnectionWithRequestData(
        NetProtocolDict::getVehServiceUrlConfigProvinceIdPageNo(m_serviceType, m_provinceId, curPageNo()));
}

void VehicleServiceViewController::gotoDetailPage(const VehicleServiceUrlConfigDetail &detail)
{
    pushScreen(new BaseWebViewController(detail.url, detail.name));
}

void VehicleServiceViewController::showAllLoaded()
{
    if (footerView())
        footerView()->hide();
}

void VehicleServiceViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                     const QJsonObject &reply)
{
    Q_UNUSED(connection)
    doneLoadingTableViewData();
    const auto page = ModelMapper::fromJson<GetVehServiceUrlConfig>(reply);
    // The number is kept before it is advanced, because the footer text below still depends on
    // which page this reply was.
    const int loadedPage = curPageNo();
    // Page 0 starts the list afresh, so a reload replaces the old rows instead of repeating them.
    if (loadedPage == 0)
        m_dataList.clear();
    m_dataList.append(page.detail.dataList);
    setCurPageNo(loadedPage + 1);
    if (footerView()) {
        QString text = moreText();
        // At 9 records or fewer the usual text gives way to a closing one: an empty page 0 shows
        // notUpdatedText(), anything else allLoadedText().
        if (page.totalRecordNum <= 9)
            text = loadedPage == 0 && page.detail.dataList.isEmpty() ? notUpdatedText() : allLoadedText();
        footerView()->showTitleWithActivity(text, false);
    }
    if (tableView())
        tableView()->reloadData();
}

void VehicleServiceViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // The rows and the page number stay as they were, so the next getData() asks for the same page
    // again unless the number is changed first.
    Q_UNUSED(connection)
    doneLoadingTableViewData();
    if (footerView())
        footerView()->showTitleWithActivity(failedText(), false);
    Utility::showHttpErrorMessage(error);
}

int VehicleServiceViewController::tableViewNumberOfRowsInSection(TableView *tableView, int section)
{
    Q_UNUSED(tableView) Q_UNUSED(section)
    return int(m_dataList.size());
}

TableViewCell *VehicleServiceViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    auto *cell = qobject_cast<VehicleServiceConfigTableCell *>(
        tableView->dequeueReusableCellWithIdentifier(cellIdentifier()));
    if (!cell) {
        cell = new VehicleServiceConfigTableCell(TableViewCell::Style::Default, cellIdentifier());
        // The handler is set only when a cell is created and stays with it through reuse. The
        // guarded pointer makes a click do nothing once the controller is gone.
        QPointer<VehicleServiceViewController> self(this);
        cell->setServiceConfigCellClickHandler([self](const VehicleServiceUrlConfigDetail &detail) {
            if (self)
                self->gotoDetailPage(detail);
        });
    }
    // A row outside the list leaves the cell's data untouched instead of reading past the end.
    if (indexPath.row >= 0 && indexPath.row < m_dataList.size())
        cell->setDetailData(m_dataList.at(indexPath.row));
    return cell;
}

qreal VehicleServiceViewController::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    Q_UNUSED(indexPath)
    return VehicleServiceConfigTableCell::cellHeight(tableView->width());
}

void VehicleServiceViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0 && indexPath.row < m_dataList.size())
        gotoDetailPage(m_dataList.at(indexPath.row));
}
