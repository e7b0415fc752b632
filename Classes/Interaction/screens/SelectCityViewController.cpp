/*
 * Loads one list over HTTP, provinces or cities depending on m_isProv, and shows it in a
 * single-section table. The same flag picks the request, the row count, the cell text and what a
 * tap writes back, so it has to be set before viewDidLoad, which starts the first request. The
 * request's tag comes back on the connection and decides which of the two lists the reply fills.
 * The footer reports loading, success or failure.
 */
#include "SelectCityViewController.h"

#include "ApiAddress.h"
#include "KZError.h"
#include "KZNetError.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "VehicleSearchController.h"

VELMOR_REGISTER_SCREEN(SelectCityViewController)

namespace {
const QString kCell = QStringLiteral("Cell");
}

SelectCityViewController::SelectCityViewController(TableView::Style style, QObject *parent)
    : BaseTableViewController(style, parent)
{
}

void SelectCityViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(QStringLiteral("选择城市"));
    getData();
}

// For the city list m_provId must already be set too, since it goes into the request as it stands.
void SelectCityViewController::getData()
{
    if (m_isProv)
        getProvList();
    else
        getCityList();
}

void SelectCityViewController::getProvList()
{
    if (footerView())
        footerView()->showTitleWithActivity(QStringLiteral("载入中..."), true);
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(NetProtocolDict::provinceList(), ApiAddress::urlString(),
                                                               kProvinceList, QVariant());
}

void SelectCityViewController::getCityList()
{
    if (footerView())
        footerView()->showTitleWithActivity(QStringLiteral("载入中..."), true);
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(NetProtocolDict::cityList(m_provId), ApiAddress::urlString(),
                                                               kCityList, QVariant());
}

void SelectCityViewController::cancelSelect()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void SelectCityViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    doneLoadingTableViewData();
    // The tag is matched, not m_isProv, so a reply lands in the list it was requested for. A reply
    // with any other tag leaves the rows and the footer text alone.
    if (connection->tag() == kCityList)
        m_cityList = ModelMapper::fromJson<CityList>(reply);
    else if (connection->tag() == kProvinceList)
        m_provinceList = ModelMapper::fromJson<ProvinceList>(reply);
    else
        return;
    if (tableView())
        tableView()->reloadData();
    if (footerView())
        footerView()->showTitleWithActivity(QStringLiteral("已加载完数据"), false);
}

void SelectCityViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    doneLoadingTableViewData();
    // For this code the footer shows the reply's own resultNote; other errors get the general
    // retry text. Neither path clears a list loaded earlier.
    if (error.code() == KZNetError::ResultNotZero) {
        if (tableView())
            tableView()->reloadData();
        if (footerView())
            footerView()->showTitleWithActivity(error.userInfo().value(QStringLiteral("resultNote")).toString(), false);
        return;
    }
    if (footerView())
        footerView()->showTitleWithActivity(QStringLiteral("加载失败，请重试"), false);
}

int SelectCityViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int SelectCityViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_isProv ? m_provinceList.detail.provinceList.size() : m_cityList.detail.cityList.size());
}

TableViewCell *SelectCityViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Subtitle, kCell);
    const int row = indexPath.row;
    // Starts empty so that a reused cell loses its old text even when the row lies outside the
    // current list.
    QString text;
    if (m_isProv && row >= 0 && row < m_provinceList.detail.provinceList.size())
        text = m_provinceList.detail.provinceList.at(row).provinceName;
    else if (!m_isProv && row >= 0 && row < m_cityList.detail.cityList.size())
        text = m_cityList.detail.cityList.at(row).cityName;
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setText(text);
    return cell;
}

QString SelectCityViewController::tableViewTitleForHeaderInSection(TableView *, int)
{
    return m_sectionName;
}

void SelectCityViewController::tableViewDidSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    const QList<ViewController *> stack = nav->viewControllers();
    // With this picker at index 2 the target is the controller at index 1. An index of 0 or -1
    // (bottom of the stack, or not in it) gives no target, as does a page of another class.
    const qsizetype at = stack.indexOf(this);
    auto *target = at > 0 ? qobject_cast<VehicleSearchController *>(stack.at(at - 1)) : nullptr;
    const int row = indexPath.row;
    if (target) {
        bool changed = false;
        if (m_isProv && row >= 0 && row < m_provinceList.detail.provinceList.size()) {
            const Province &province = m_provinceList.detail.provinceList.at(row);
            // Picking the province already set keeps the chosen city. A different one resets the
            // city to the prompt, because the old city belonged to the previous province.
            if (target->provName() != province.provinceName) {
                target->setProvince(province.provinceId, province.provinceName);
                target->setCity(QString(""), QStringLiteral("请选择城市"));
                changed = true;
            }
        } else if (!m_isProv && row >= 0 && row < m_cityList.detail.cityList.size()) {
            const City &city = m_cityList.detail.cityList.at(row);
            if (target->cityName() != city.cityName) {
                target->setCity(city.cityId, city.cityName);
                changed = true;
            }
        }
        // The search page is refreshed only after its province or city really changed.
        if (changed)
            target->refreshCity();
    }
    // Pops even when nothing was written, so tapping the current choice just goes back.
    nav->popViewController(true);
}
