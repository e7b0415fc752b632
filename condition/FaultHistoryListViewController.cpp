#include "FaultHistoryListViewController.h"

#include "Clock.h"
#include "FaultHisListCell.h"
#include "FaultListViewController.h"
#include "FenwoldImage.h"
#include "FenwoldSections.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "KZHttpConnection.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PageReply.h"
#include "ScreenRegistry.h"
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

QList<QList<FaultListData>> FaultHistoryListViewController::reSortArray(const QList<FaultListData> &records)
{
    QList<QList<FaultListData>> groups;
    const auto sections = Fenwold::Sections::runs<FaultListData>(
        records, [](const FaultListData &record) { return record.tcReportTime.left(4); });
    for (const auto &section : sections)
        groups.append(section.items);
    return groups;
}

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
    m_tableView = table;
    const QRectF headerFrame(0, -headerHeight, v->width(), headerHeight);
    m_header = new EGORefreshTableHeaderView(headerFrame, table);
    m_header->setDelegate(this);
    table->addContentSubview(m_header, headerFrame);
    m_footer = new KZFooterView(QRectF(0, 0, v->width(), footerHeight));
    table->setTableFooterView(m_footer);
    table->show();
    m_data.clear();
    table->reloadData();
    m_header->egoAutoRefreshScrollView(table);
}

void FaultHistoryListViewController::getData()
{
    const VehiclePtr vehicle = currentVehicle();
    m_isLoading = true;
    startHttpConnectionWithRequestData(
        NetProtocolDict::getFaultHisVehicleId(m_curPageNo, vehicle ? QJsonValue(vehicle->objId) : QJsonValue()));
}

void FaultHistoryListViewController::finishHeader()
{
    if (m_header && m_tableView)
        m_header->egoRefreshScrollViewDataSourceDidFinishedLoading(m_tableView);
}

void FaultHistoryListViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_isLoading = false;
    const FaultListHis his = ModelMapper::fromJson<FaultListHis>(reply);
    if (m_curPageNo == 0) {
        finishHeader();
        m_data.clear();
        if (m_tableView)
            m_tableView->reloadData();
    }
    const PageReply page = PageReply::of(reply);
    m_pages = page.pages();
    m_curPageNo = page.next();
    if (m_footer)
        m_footer->showTitleWithActivity(page.hasMore() ? moreText() : allLoadedText(), false);

    m_data.append(his.detail.troubleCodeList);
    markDays(m_data);
    m_reSortData = reSortArray(m_data);
    if (m_tableView)
        m_tableView->reloadData();
}

void FaultHistoryListViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    m_isLoading = false;
    const bool firstPage = m_curPageNo == 0;
    if (error.code() != KZNetError::ResultNotZero) {
        // No reply from the server (network failure, unreadable reply): the list stays, the
        // footer goes blank.
        if (firstPage)
            finishHeader();
        if (m_footer)
            m_footer->showTitleWithActivity(QString(), false);
        return;
    }
    if (firstPage) {
        m_data.clear();
        m_reSortData.clear();
        if (m_tableView)
            m_tableView->reloadData();
        finishHeader();
    }
    if (error.userInfo().value(u"resultNote"_s).toString() == noHistoryNote()) {
        if (m_footer)
            m_footer->showTitleWithActivity(noHistoryText(), false);
    } else {
        Utility::showHttpErrorMessage(error);
    }
}

void FaultHistoryListViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *)
{
    m_curPageNo = 0;
    getData();
}

bool FaultHistoryListViewController::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *)
{
    return m_isLoading;
}

std::optional<QDateTime> FaultHistoryListViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView *)
{
    return Clock::instance().now();
}

void FaultHistoryListViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidScroll(scrollView);
}

void FaultHistoryListViewController::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    if (m_header)
        m_header->egoRefreshScrollViewDidEndDragging(scrollView);
    if (m_isLoading || !scrollView->isScrolledPastContentEnd())
        return;
    if (m_curPageNo >= m_pages) {
        if (m_footer)
            m_footer->showTitleWithActivity(allLoadedText(), false);
        return;
    }
    getData();
    if (m_footer)
        m_footer->showTitleWithActivity(loadingText(), true);
}

int FaultHistoryListViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_reSortData.size());
}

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
    line->setGeometry(48, 5, std::max(0, tableView->width() - 10 - 48), 10);
    return header;
}

void FaultHistoryListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
}
