/*
 * Shows a vehicle's fault history page by page, as a timeline divided into years. Each page that
 * arrives goes into the flat list m_data; markDays() and reSortArray() then turn the whole list
 * into the groups of m_reSortData, which the table callbacks read. The two lists have to be
 * updated together, followed by a table reload and a new position for the line's tail. Failures
 * either leave the list alone or, when the server refuses the first page, empty it.
 */
#include "FaultHistoryListViewController.h"

#include "FaultHisListCell.h"
#include "FaultListViewController.h"
#include "FenwoldImage.h"
#include "FenwoldSections.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "KZHttpConnection.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TimelineTail.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(FaultHistoryListViewController)

namespace {
constexpr int kRowExtra = 40;
constexpr int kDateLength = 10; // "yyyy-MM-dd"
const QString kCell = u"Cell"_s;
} // namespace

FaultHistoryListViewController::FaultHistoryListViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// Groups by the first four characters of the report time, so "2023-11-02" falls under "2023". The
// groups hold their own copies of the records, so later changes to the flat list do not reach
// them.
QList<QList<FaultListData>> FaultHistoryListViewController::reSortArray(const QList<FaultListData> &records)
{
    QList<QList<FaultListData>> groups;
    const auto sections = Fenwold::Sections::runs<FaultListData>(
        records, [](const FaultListData &record) { return record.tcReportTime.left(4); });
    for (const auto &section : sections)
        groups.append(section.items);
    return groups;
}

// Leaves the marker on the first record of a run with the same day and hides it on the rest: 7
// March, 7 March, 6 March gives shown, hidden, shown. A record with an empty time equals the empty
// starting reference, so its marker is hidden even in first place. The flag is only ever set,
// which suits a list that grows at its end.
void FaultHistoryListViewController::markDays(QList<FaultListData> &records)
{
    QString reference;
    for (FaultListData &record : records) {
        const QString date = record.tcReportTime.left(kDateLength);
        if (date == reference)
            record.hiddenIcon = true;
        else
            reference = date;
    }
}

void FaultHistoryListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"历史故障"_s);
    QWidget *v = view();
    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(FaultListViewController::listFrame(this));
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->setDataSource(this);
    table->setDelegate(this);
    // The header lies one header height above the top of the content, out of sight until the table
    // is pulled down.
    attachPagingViews(table, QRectF(0, -headerHeight, v->width(), headerHeight),
                      QRectF(0, 0, v->width(), footerHeight));
    table->show();
    m_data.clear();
    table->reloadData();
    m_header->egoAutoRefreshScrollView(table);
}

// Without a current vehicle the request carries a JSON null as the id instead of being skipped.
void FaultHistoryListViewController::getData()
{
    const VehiclePtr vehicle = currentVehicle();
    m_paging.begin();
    startHttpConnectionWithRequestData(
        NetProtocolDict::getFaultHisVehicleId(m_paging.curPageNo(),
                                              vehicle ? QJsonValue(vehicle->objId) : QJsonValue()));
}

void FaultHistoryListViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    const FaultListHis his = ModelMapper::fromJson<FaultListHis>(reply);
    clearForFirstPage(m_data);
    m_paging.pageArrived(reply);

    m_data.append(his.detail.troubleCodeList);
    // Runs over the whole list, not just the new page, since the page's first record may share its
    // day with the last one loaded. It has to come before the grouping, which copies the flags
    // along with the records.
    markDays(m_data);
    m_reSortData = reSortArray(m_data);
    if (m_tableView)
        m_tableView->reloadData();
    placeTimelineTail();
}

// Creates the tail once and moves that same view on later calls, so repeated loads do not pile up
// lines. It follows the reload because the tail belongs below the last row, and new rows shift
// that place.
void FaultHistoryListViewController::placeTimelineTail()
{
    if (!m_timelineTail)
        m_timelineTail = FaultHisListCell::timelineTail();
    TimelineTail::place(m_tableView, m_timelineTail, FaultHisListCell::kLineX, FaultHisListCell::kLineRunBelow);
}

void FaultHistoryListViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    if (!isRefused(error)) {
        // No reply from the server (network failure, unreadable reply): the list stays, the
        // footer goes blank.
        m_paging.failed();
        m_paging.showFooter(QString());
        return;
    }
    m_paging.failed();
    // Only a refused first page empties the groups; when a later page is refused, the years
    // already loaded stay.
    if (m_paging.isFirstPage())
        m_reSortData.clear();
    clearForFirstPage(m_data);
    placeTimelineTail();
    // An empty history also arrives as a refusal and is told apart only by its note text. It is
    // shown quietly in the footer, while other refusals bring up an error message.
    if (error.userInfo().value(u"resultNote"_s).toString() == noHistoryNote()) {
        m_paging.showFooter(noHistoryText());
    } else {
        Utility::showHttpErrorMessage(error);
    }
}

int FaultHistoryListViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_reSortData.size());
}

// value() gives an empty list for a section that does not exist, so an outdated index yields zero
// rows. The row callbacks use it in the same way and fall back to a default record.
int FaultHistoryListViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return int(m_reSortData.value(section).size());
}

TableViewCell *FaultHistoryListViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                             const IndexPath &indexPath)
{
    auto *cell = qobject_cast<FaultHisListCell *>(tableView->dequeueReusableCellWithIdentifier(kCell));
    if (!cell)
        cell = new FaultHisListCell(kCell);
    cell->setModel(m_reSortData.value(indexPath.section).value(indexPath.row));
    return cell;
}

QString FaultHistoryListViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    const QList<FaultListData> group = m_reSortData.value(section);
    return group.isEmpty() ? QString() : group.first().tcReportTime.left(4);
}

// Must leave room for what the cell lays out from the same measure: its box ends at h + 32, and
// the extra 40 leaves a gap of 8 before the next row.
qreal FaultHistoryListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    return FaultHisListCell::getCellViewHeight(m_reSortData.value(indexPath.section).value(indexPath.row)) + kRowExtra;
}

QWidget *FaultHistoryListViewController::tableViewViewForHeaderInSection(TableView *tableView, int section)
{
    const int width = view()->width();
    auto *header = new QWidget;
    Fenwold::View::setBackgroundColor(header, Qt::white);
    header->resize(width, 20);
    auto *year = new Label(header);
    year->setObjectName(u"year"_s);
    year->setGeometry(8, 0, 300, 20);
    year->setBackgroundColor(Qt::white);
    QFont font(u"Helvetica"_s);
    font.setPixelSize(14);
    year->setFont(font);
    year->setTextColor(QColor(170, 170, 170));
    year->setText(tableViewTitleForHeaderInSection(tableView, section));
    auto *line = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_condition_history_line"_s), header);
    // Starts at 48, to the right of the year, and lies over the wide label because it was created
    // later. In a table 320 wide it is 262 long and stops 10 short of the edge; max() keeps the
    // width from going negative in a very narrow table.
    line->setGeometry(48, 5, std::max(0, tableView->width() - 10 - 48), 10);
    return header;
}

// Rows lead nowhere, so the selection is taken back at once.
void FaultHistoryListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
}
