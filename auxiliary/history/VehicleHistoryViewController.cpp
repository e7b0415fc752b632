/*
 * Lists the current vehicle's records page by page as a timeline with one section per year.
 * getData() requests the page m_paging stands at; the reply is appended to m_data, the flat list
 * over the loaded pages, from which markDays and then reSortArray derive m_resultData. The table
 * callbacks read only m_resultData, so it has to be rebuilt whenever m_data gains records. A
 * refresh starts when a vehicle is chosen, or on appearing while m_isAddHis is set.
 */
#include "VehicleHistoryViewController.h"

#include "AppDelegate.h"
#include "CustomCell.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldSections.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(VehicleHistoryViewController)

namespace {
// The same 40 that CustomCell::layoutSubviews adds to the view height; the two have to stay equal
// for the timeline to fill the row.
constexpr int kRowExtra = 40;
constexpr int kDayLength = 10; // "yyyy-MM-dd"
const QString kCell = u"Cell"_s;
} // namespace

VehicleHistoryViewController::VehicleHistoryViewController(QObject *parent) : BaseViewController(parent) {}

// The order carries meaning: AddVehicleRecordViewController sends the row plus 1 as the type, and
// CustomCell::iconNameForType picks its icons by the same numbering. Moving an entry would relabel
// types.
QStringList VehicleHistoryViewController::vehicleTypeInfo()
{
    return {u"车辆维修"_s, u"车辆保养"_s, u"车辆保险"_s, u"车辆年审"_s, u"车辆碰撞"_s, u"车辆救援"_s};
}

// Groups by the first four characters of handleDate, the year: two records of 2024 followed by one
// of 2023 give groups of 2 and 1. It does no sorting of its own and takes the records in the order
// they come.
QList<QList<VehicleHistory>> VehicleHistoryViewController::reSortArray(const QList<VehicleHistory> &records)
{
    QList<QList<VehicleHistory>> groups;
    const auto sections = Fenwold::Sections::runs<VehicleHistory>(
        records, [](const VehicleHistory &record) { return record.handleDate.left(4); });
    for (const auto &section : sections)
        groups.append(section.items);
    return groups;
}

// Compares each record with the one before it: the days 05-03, 05-03, 05-02 give shown, hidden,
// shown. The separate first flag keeps the opening record's mark visible even if its date is empty
// and so equals the initial previous. Each flag is written anew, so the list can be marked again
// after it grows.
void VehicleHistoryViewController::markDays(QList<VehicleHistory> &records)
{
    QString previous;
    bool first = true;
    for (VehicleHistory &record : records) {
        const QString day = record.handleDate.left(kDayLength);
        record.hiddenIcon = !first && day == previous;
        previous = day;
        first = false;
    }
}

void VehicleHistoryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"随车记账"_s);
    m_data.clear();
    setRightBarButtonItemWithTitleImageTargetAction(u" %1 "_s.arg(u"新增历史"_s), QString(), this,
                                                    [this] { addRecord(); });
    showTableView();
    // The notification only sets the flag; the reload waits until this screen appears again. The
    // flag is also set below so that the first appearance loads the list.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::select_add_history,
                                                    [this](const Notification &) { m_isAddHis = true; });
    m_isAddHis = true;
}

void VehicleHistoryViewController::readyNavigationBar()
{
    BaseViewController::readyNavigationBar();
    readyVehicleChoiceBarButtonItem();
}

void VehicleHistoryViewController::showTableView()
{
    QWidget *v = view();
    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(0, 0, v->width(), v->height());
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setAllowsSelection(false);
    table->setDataSource(this);
    table->setDelegate(this);
    // The header's rectangle lies just above the content, out of sight until the list is pulled
    // down. This call precedes the rule because the rule is placed inside m_footer.
    attachPagingViews(table, QRectF(0, -headerHeight, 320, headerHeight), QRectF(0, 0, v->width(), footerHeight));
    auto *rule = new QWidget(m_footer);
    Fenwold::View::setBackgroundColor(rule, Fenwold::Color::colorWithHexString(u"#D4D4D2"_s));
    rule->setGeometry(0, 1, v->width(), 1);
    table->show();
    table->reloadData();
}

void VehicleHistoryViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (m_isAddHis) {
        // Cleared first, so coming back later without a new record does not load the list again.
        m_isAddHis = false;
        startRefresh();
    }
}

void VehicleHistoryViewController::startRefresh()
{
    if (m_header && m_tableView)
        m_header->egoAutoRefreshScrollView(m_tableView);
}

void VehicleHistoryViewController::onVehicleChoiced(const Notification &notification)
{
    // A notification that carries no vehicle yields a null pointer here and is ignored.
    const VehiclePtr vehicle = notification.object.value<VehiclePtr>();
    if (!vehicle)
        return;
    m_objId = vehicle->objId;
    // The choice is stored before the refresh starts, because getData() takes its id from
    // currentVehicle() and not from the m_objId set above.
    if (AppDelegate *app = AppDelegate::sharedDelegate()) {
        if (app->userData())
            app->userData()->setCurSelectedVechile(vehicle);
    }
    startRefresh();
}

void VehicleHistoryViewController::addRecord()
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"AddHistoryViewController"_s), true);
}

void VehicleHistoryViewController::getData()
{
    // The ticket travels with the request, and both reply handlers ask isCurrentPage() about the
    // connection before they touch a list.
    const int ticket = m_paging.begin();
    const VehiclePtr vehicle = currentVehicle();
    m_objId = vehicle ? vehicle->objId : QString();
    if (Fenwold::String::isStringEmptyOrBlank(m_objId)) {
        // nothing to ask for: leave the loading state at once
        m_paging.cancel();
        m_paging.finishHeader();
        return;
    }
    // the builder asks for page "0"; the timeline asks for the page it is at
    QJsonObject envelope = NetProtocolDict::getVehicleBusinessHisListType(m_objId, QJsonValue::Undefined);
    // toObject() returns a copy, so the changed params have to be inserted into the envelope
    // again. The page number is written as a string, as the builder does.
    QJsonObject params = envelope.value(u"params"_s).toObject();
    params.insert(u"pageNo"_s, QString::number(m_paging.curPageNo()));
    envelope.insert(u"params"_s, params);
    startHttpConnectionWithRequestDataWithObject(envelope, ticket);
}

void VehicleHistoryViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                     const QJsonObject &reply)
{
    if (!isCurrentPage(connection))
        return;
    const VehicleHistoryInfo info = ModelMapper::fromJson<VehicleHistoryInfo>(reply);
    clearForFirstPage(m_data);
    m_paging.pageArrived(reply);

    if (!info.detail.vehicleBusinessHisList.isEmpty()) {
        m_data.append(info.detail.vehicleBusinessHisList);
        // Marks the whole list, since a new page can begin on the day the previous one ended. It
        // has to come before reSortArray: the groups hold their own values, and marks set later
        // would not reach them.
        markDays(m_data);
        m_resultData = reSortArray(m_data);
    } else if (m_data.isEmpty()) {
        // Reached only when neither this reply nor an earlier page holds a record.
        Toast::showText(emptyText());
        m_resultData.clear();
    } // an empty later page leaves the records already shown
    if (m_tableView)
        m_tableView->reloadData();
}

void VehicleHistoryViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (!isCurrentPage(connection))
        return;
    // pageFailed() is handed m_data alone, so the groups derived from it are cleared here. Other
    // failures, and those of later pages, keep the groups.
    if (isRefused(error) && m_paging.isFirstPage())
        m_resultData.clear();
    pageFailed(error, m_data);
}

void VehicleHistoryViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    PagedListScreen::scrollViewDidScroll(scrollView);
    // keeps the section headers from sticking at the top
    const qreal y = scrollView->contentOffset().y();
    // The inset follows the scroll position up to headerHeight and then stays there: if that were
    // 60, y = 25 would give -25 and y = 200 would give -60. While the list is pulled down y is
    // negative and the inset is left alone.
    if (y >= 0) {
        Geometry::EdgeInsets inset = scrollView->contentInset();
        inset.top = y < headerHeight ? -y : -headerHeight;
        scrollView->setContentInset(inset);
    }
}

int VehicleHistoryViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_resultData.size());
}

int VehicleHistoryViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // value() gives an empty list for a section out of range, hence 0 rows where at() would fail.
    return int(m_resultData.value(section).size());
}

TableViewCell *VehicleHistoryViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    auto *cell = qobject_cast<CustomCell *>(tableView->dequeueReusableCellWithIdentifier(kCell));
    if (!cell)
        cell = new CustomCell(kCell);
    // A dequeued cell still shows its former record; setModel replaces its texts, icon and marks.
    cell->setModel(m_resultData.value(indexPath.section).value(indexPath.row));
    return cell;
}

QString VehicleHistoryViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    const QList<VehicleHistory> run = m_resultData.value(section);
    // Records of one group share their year, so the first one speaks for all.
    return run.isEmpty() ? QString() : run.first().handleDate.left(4);
}

qreal VehicleHistoryViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // A view height of 71 makes a row of 111.
    return CustomCell::getViewHeight(m_resultData.value(indexPath.section).value(indexPath.row)) + kRowExtra;
}

QWidget *VehicleHistoryViewController::tableViewViewForHeaderInSection(TableView *tableView, int section)
{
    const QString title = tableViewTitleForHeaderInSection(tableView, section);
    // A group whose dates are empty has no year to show and gets no header view.
    if (title.isEmpty())
        return nullptr;
    auto *header = new QWidget;
    header->resize(320, 20);
    // High enough for its 14-pixel text, its centre 10 points down as before.
    auto *year = new Label(title, header);
    year->setObjectName(u"year"_s);
    year->setGeometry(8, 0, 300, 20);
    QFont font(u"Helvetica"_s);
    font.setPixelSize(14);
    year->setFont(font);
    year->setTextColor(QColor(170, 170, 170));
    year->setBackgroundColor(Qt::transparent);
    auto *line = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_condition_history_line"_s), header);
    line->setGeometry(48, 0, 260, 10);
    return header;
}
