/*
 * Lists the current vehicle's expenses for one month, grouped by day with the latest first, under
 * a bar with the month and the total from the reply. m_currentSearchDate selects the month: the
 * picker or a newly added record changes it, and getData() turns it into the first and last day of
 * the request. Replies are collected in m_hisDataByDay, whose sorted keys are the table's
 * sections; they are worked out on each call, so the table must be reloaded whenever the map
 * changes. Adding a record only sets m_isNeedRefresh, and the reload follows when the screen
 * appears again.
 */
#include "VehicleHisListViewController.h"

#include "ActionSheetMonthPicker.h"
#include "AddHistoryViewController.h"
#include "Clock.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "Geometry.h"
#include "ImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Utility.h"
#include "VehicleHisTableCell.h"
#include "VehicleHistoryDetailViewController.h"

#include <algorithm>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(VehicleHisListViewController)

namespace {

const QString kCell = u"CellIdentifier"_s;
const QString kDay = u"yyyy-MM-dd"_s;
const QColor kBarColor(0x00, 0x5b, 0xac);

QDate monthStart(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate today()
{
    return Clock::instance().now().date();
}

// The key of a record without a day.
QString undatedKey()
{
    // The pattern has only the year, so the key is "2010年". It does not parse as a day, which
    // makes sectionTitle() show it unchanged, and in the descending order it comes after the days
    // of 2011 and later.
    return QDate(2010, 8, 27).toString(u"yyyy年"_s);
}

::Label *barLabel(QWidget *parent, const QRect &frame, qreal points)
{
    auto *label = new ::Label(parent);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(qRound(points));
    label->setFont(font);
    label->setTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

VehicleHisListViewController::VehicleHisListViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
{
}

void VehicleHisListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(u"随车记账"_s);
    m_currentSearchDate = monthStart(today());
    m_isNeedRefresh = true;
    QWidget *v = view();
    const int width = v->width();

    auto *header = new QWidget(v);
    header->setGeometry(0, 0, width, barHeight);
    Fenwold::View::setBackgroundColor(header, kBarColor);
    auto *block = new Button(header);
    m_dateBlock = block;
    // Year (14 high) and month (20 high), 5 apart, centred together in the bar.
    const int top = (barHeight - 14 - 5 - 20) / 2;
    m_yearLabel = barLabel(block, QRect(10, top, 45, 14), 12);
    m_monthLabel = barLabel(block, QRect(10, top + 19, 45, 20), 16);
    auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"account_arrow_white"_s), block);
    arrow->setGeometry(55, top + 19 + 5, 10, 10);
    block->setGeometry(0, 0, 65, barHeight);
    connect(block, &Button::clicked, this, [this]() { showMonthPicker(); });
    auto *rule = new QWidget(header);
    Fenwold::View::setBackgroundColor(rule, Qt::white);
    rule->setGeometry(75, 10, 1, barHeight - 20);
    ::Label *caption = barLabel(header, QRect((width - 150) / 2, top, 150, 14), 12);
    caption->setText(u"消费(元)"_s);
    m_totalLabel = barLabel(header, QRect((width - 150) / 2, top + 19, 150, 20), 16);
    m_totalLabel->setText(u"--"_s);

    const int bottomY = visibleHeight() - barHeight;
    if (TableView *table = tableView()) {
        // The table fills the space between the month bar and the add bar, each barHeight high;
        // qMax keeps the height from going negative in a very low view.
        table->setGeometry(0, barHeight, width, qMax(0, bottomY - barHeight));
        table->setBackgroundColor(Qt::white);
        table->setBackgroundView(nullptr);
    }
    auto *add = new Button(v);
    add->setObjectName(u"addBar"_s);
    add->setGeometry(0, bottomY, width, barHeight);
    add->setBackgroundColor(kBarColor);
    const QImage plus = Fenwold::Image::imageNamed(u"account_icon_plus"_s);
    if (!plus.isNull())
        add->setImage(QPixmap::fromImage(Fenwold::Image::scaledToSize(plus, QSizeF(20, 20))));
    add->setTitle(u"记一笔"_s);
    add->setTitleColor(Qt::white);
    Fenwold::Button::setImageDirectionWithSpan(add, Fenwold::Button::ImageLeft, 10);
    connect(add, &Button::clicked, this, [this]() { addHistory(); });
    add->show();

    updateDateContainer();
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::select_add_history,
                                                    [this](const Notification &n) { onReceiceHisAdd(n); });
}

// Reloads only if something asked for it, so coming back from a record's detail screen keeps the
// loaded pages.
void VehicleHisListViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    if (m_isNeedRefresh)
        egoAutoRefresh();
}

void VehicleHisListViewController::egoAutoRefresh()
{
    // The page goes back to 0 before the request starts: getData() sends this number, and the
    // reply handler empties the map only for page 0.
    setCurPageNo(0);
    m_isNeedRefresh = false;
    if (isLoading())
        reloadTableViewDataSource(); // the page still loading belongs to the list as it was
    else
        BaseTableViewController::egoAutoRefresh();
}

void VehicleHisListViewController::getData()
{
    const VehiclePtr vehicle = currentVehicle();
    // Brought back to the first of the month here because monthPicked() stores the picker's date
    // as it came. For 2024-02-15 the start is 2024-02-01, and adding 29 - 1 days gives 2024-02-29
    // as the end.
    const QDate start = monthStart(m_currentSearchDate);
    const QDate end = start.addDays(start.daysInMonth() - 1);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::vehicleBusinessHisListObjIdPageNoMonthStartDateStringMonthEndDateString(
                                                  vehicle ? QJsonValue(vehicle->objId) : QJsonValue(), curPageNo(),
                                                  start.toString(kDay), end.toString(kDay)),
                                              ListTag);
}

void VehicleHisListViewController::updateDateContainer()
{
    if (m_yearLabel)
        m_yearLabel->setText(u"%1年"_s.arg(m_currentSearchDate.year()));
    if (m_monthLabel)
        m_monthLabel->setText(u"%1月"_s.arg(m_currentSearchDate.month(), 2, 10, QChar(u'0')));
}

// Moves the list to the month of the added record, so that an expense entered for an earlier month
// is in view afterwards. A string that is no valid day selects the current month; an object that
// is no string leaves the month alone but still asks for a reload.
void VehicleHisListViewController::onReceiceHisAdd(const Notification &notification)
{
    m_isNeedRefresh = true;
    if (notification.object.typeId() != QMetaType::QString)
        return;
    const QDate day = QDate::fromString(notification.object.toString(), kDay);
    m_currentSearchDate = monthStart(day.isValid() ? day : today());
    updateDateContainer();
}

// Reloads at once for the newly chosen vehicle and keeps the selected month.
void VehicleHisListViewController::onVehicleChoiced(const Notification &notification)
{
    Q_UNUSED(notification)
    egoAutoRefresh();
}

void VehicleHisListViewController::showMonthPicker()
{
    // The picker's callback may run after this screen is gone, so it goes through a QPointer.
    QPointer<VehicleHisListViewController> self(this);
    ActionSheetMonthPicker::showPickerWithCurDate(
        QDateTime(m_currentSearchDate, QTime(0, 0)), QDateTime(QDate(1900, 1, 1), QTime(0, 0)), Clock::instance().now(),
        [self](ActionSheetMonthPicker *, const QDateTime &month, QWidget *) {
            if (self)
                self->monthPicked(month.date());
        },
        [](ActionSheetMonthPicker *) {}, m_dateBlock);
}

// An invalid date or the one already stored changes nothing. Otherwise the rows are removed before
// the request starts, so the old month's records do not stand under the new month's name while it
// loads.
void VehicleHisListViewController::monthPicked(const QDate &month)
{
    if (!month.isValid() || month.toString(kDay) == m_currentSearchDate.toString(kDay))
        return;
    m_currentSearchDate = month;
    updateDateContainer();
    m_hisDataByDay.clear();
    if (tableView())
        tableView()->reloadData();
    egoAutoRefresh();
}

void VehicleHisListViewController::addHistory()
{
    pushScreen(new AddHistoryViewController);
}

// The row is not removed here; a successful reply reloads the list from its first page. Both reply
// handlers take the progress display away again.
void VehicleHisListViewController::deleteRecord(const VehicleHistory &history)
{
    showWindowProgress();
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::delVehicleBusinessHis(history.recId), DeleteTag);
}

QStringList VehicleHisListViewController::sectionKeys() const
{
    QStringList keys = m_hisDataByDay.keys();
    // Days written as yyyy-MM-dd sort by date when compared as text, so the descending order puts
    // the latest day in section 0.
    std::sort(keys.begin(), keys.end(), std::greater<QString>());
    return keys;
}

// "2024-03-05" becomes "05日--" followed by the weekday name. A key that is no day, as for undated
// records, is its own title.
QString VehicleHisListViewController::sectionTitle(const QString &key)
{
    const QDate day = QDate::fromString(key, kDay);
    if (!day.isValid())
        return key;
    return u"%1日--%2"_s.arg(day.day(), 2, 10, QChar(u'0'))
        .arg(Fenwold::Date::weekName(QDateTime(day, QTime(0, 0))));
}

// value() is used at each step, so a section or row that no longer exists gives a default record
// and not an access out of range.
VehicleHistory VehicleHisListViewController::recordAt(const IndexPath &indexPath) const
{
    return m_hisDataByDay.value(sectionKeys().value(indexPath.section)).value(indexPath.row);
}

int VehicleHisListViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_hisDataByDay.size());
}

int VehicleHisListViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return int(m_hisDataByDay.value(sectionKeys().value(section)).size());
}

TableViewCell *VehicleHisListViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    auto *cell = qobject_cast<VehicleHisTableCell *>(tableView->dequeueReusableCellWithIdentifier(kCell));
    if (!cell)
        cell = new VehicleHisTableCell(kCell);
    // Set for reused cells as well as new ones, because a reused cell still holds the record of
    // another row.
    cell->setHistoryInfo(recordAt(indexPath));
    return cell;
}

qreal VehicleHisListViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 20;
}

qreal VehicleHisListViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0.1;
}

qreal VehicleHisListViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 44;
}

QString VehicleHisListViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    return sectionTitle(sectionKeys().value(section));
}

QWidget *VehicleHisListViewController::tableViewViewForHeaderInSection(TableView *tableView, int section)
{
    auto *strip = new QWidget;
    // The height has to match the 20 given by tableViewHeightForHeaderInSection().
    strip->resize(tableView->width(), 20);
    Fenwold::View::setBackgroundColor(strip, Fenwold::Color::colorWithHexString(u"#f4f4f4"_s));
    auto *label = new ::Label(strip);
    label->setGeometry(10, 0, 100, 20);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setTextColor(Fenwold::Color::colorWithHexString(u"#a8a8a8"_s));
    label->setText(tableViewTitleForHeaderInSection(tableView, section));
    return strip;
}

void VehicleHisListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    pushScreen(new VehicleHistoryDetailViewController(recordAt(indexPath)));
}

bool VehicleHisListViewController::tableViewCanEditRowAtIndexPath(TableView *, const IndexPath &)
{
    return true;
}

void VehicleHisListViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView *, TableViewCell::EditingStyle,
                                                                               const IndexPath &indexPath)
{
    // The record is copied before the question is shown. The list may reload while the alert is
    // open, and the same index path could then point to a different record.
    const VehicleHistory record = recordAt(indexPath);
    QPointer<VehicleHisListViewController> self(this);
    Utility::showAlertWithTitile(
        u"提示"_s, u"您确定要删除该条记录嘛？"_s,
        [self, record, indexPath](int buttonIndex, AlertView *) {
            if (!self)
                return;
            // Button 1 is "是", the second title in the list below. Any other answer reloads the
            // row and deletes nothing.
            if (buttonIndex == 1)
                self->deleteRecord(record);
            else if (self->tableView())
                self->tableView()->reloadRowsAtIndexPaths({indexPath});
        },
        {u"否"_s, u"是"_s});
}

// Serves two kinds of request, told apart by tag. A finished deletion reloads the list; a list
// reply replaces the map on page 0 and adds to it on later pages.
void VehicleHisListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (connection->tag() == DeleteTag) {
        hideWindowProgress();
        egoAutoRefresh();
        return;
    }
    if (connection->tag() != ListTag)
        return;
    if (curPageNo() == 0)
        m_hisDataByDay.clear();
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    const VehicleHistoryInfo info = ModelMapper::fromJson<VehicleHistoryInfo>(reply);
    for (const VehicleHistory &record : info.detail.vehicleBusinessHisList) {
        const QString key = Fenwold::String::isStringEmpty(record.handleDate) ? undatedKey() : record.handleDate;
        // Adds to the day's existing list or starts a new one, so a day split across pages stays
        // one section: three records on page 0 and two more on page 1 make five rows.
        m_hisDataByDay[key].append(record);
    }
    if (tableView())
        tableView()->reloadData();
    // A blank total shows the same "--" as before the first reply.
    if (m_totalLabel)
        m_totalLabel->setText(Fenwold::String::isStringEmptyOrBlank(info.detail.totalCost) ? u"--"_s
                                                                                           : info.detail.totalCost);
}

void VehicleHisListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // Runs for a failed list request too, although only deleteRecord() puts the progress display
    // up here.
    hideWindowProgress();
    BaseTableViewController::connectionFailedWithError(connection, error);
}
