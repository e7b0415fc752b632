/*
 * Lists rescue organisations page by page and lets the user dial one or see it on a map. Each
 * request carries a tag, and the two connection callbacks use that tag to route the reply or the
 * error. The rows, their heights, the map and the dialling all read m_data, which the page
 * handlers refill. Apart from the list, each appearance asks for the status of a rescue request
 * when the vehicle is bound, and a banner over the table shows one that is under way. The list's
 * paging state lives in m_paging.
 */
#include "SOSOrgListViewController.h"

#include "Button.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "KZError.h"
#include "KZFooterView.h"
#include "KZHttpConnection.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PhoneLink.h"
#include "PositionSource.h"
#include "RequestContext.h"
#include "RequestParams.h"
#include "SOSTableViewCell.h"
#include "ScreenRegistry.h"
#include "Utility.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(SOSOrgListViewController)

namespace {
const QString kOrgCell = u"4sCell"_s;
const QString k4sCell = u"Cell"_s;
constexpr int kHeaderHeight = 88;
constexpr int kFooterHeight = 44;
constexpr int kBannerHeight = 40;

QJsonValue vehicleId()
{
    const VehiclePtr vehicle = BaseViewController::currentVehicle();
    // Without a current vehicle this is a JSON null, so requests are still built and sent.
    return vehicle ? QJsonValue(vehicle->objId) : QJsonValue();
}

// A call is reported first for a bound vehicle with a position.
bool reportsCall()
{
    const VehiclePtr vehicle = BaseViewController::currentVehicle();
    // Either coordinate at 0 counts as no position.
    return vehicle && vehicle->isBind == 1 && vehicle->latitude != 0 && vehicle->longitude != 0;
}
} // namespace

SOSOrgListViewController::SOSOrgListViewController(QObject *parent)
    : BaseViewController(parent)
    , PagedListScreen({moreText(), allLoadedText(), loadingText(), u"加载失败，请重试"_s, allDataText()})
{
}

SOSOrgListViewController::~SOSOrgListViewController()
{
    // The observer registered in viewDidLoad captures this screen, so it must be gone before the
    // object is.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Position updates run while the screen lives.
    if (m_locating)
        PositionSource::instance().stopUpdatingLocation();
}

QString SOSOrgListViewController::statusText(const QString &rescueTime)
{
    return u"您已于%1发出救援申请，目前救援车辆正在前往救援地的途中。点击查看救援车辆信息."_s.arg(rescueTime);
}

void SOSOrgListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"救援点"_s);
    PositionSource &source = PositionSource::instance();
    // Connected before the updates start, so that the first position is not missed.
    connect(&source, &PositionSource::positionUpdated, this, &SOSOrgListViewController::locationUpdated);
    Utility::locationRequestAuthorization();
    source.startUpdatingLocation();
    // Lets the destructor balance the start; a screen whose view never loaded does not stop
    // updates it did not start.
    m_locating = true;

    QWidget *v = view();
    m_4sTable = new TableView(TableView::Style::Plain, v);
    m_4sTable->setGeometry(0, 0, v->width(), 150);
    m_4sTable->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_4sTable->setDataSource(this);
    m_4sTable->setDelegate(this);
    m_4sTable->hide(); // not placed: nothing asks for the 4S store
    setRightBarButtonItemWithTitleImageTargetAction(u"  地图  "_s, QString(), this, [this] { mapView(); });
    // Stays empty until a store reply arrives, and the map then opens without a store pin.
    m_fourServiceData = {};
    m_data.clear();

    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, 0, v->width(), visibleHeight());
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The header sits at y = -88, just above the first row, where pulling the table down reveals
    // it.
    attachPagingViews(m_tableView, QRectF(0, -kHeaderHeight, v->width(), kHeaderHeight),
                      QRectF(0, 0, v->width(), kFooterHeight));
    m_tableView->show();
    // Starts the first refresh, so it comes after the table has its data source, delegate and
    // paging views.
    m_header->egoAutoRefreshScrollView(m_tableView);
    NotificationCenter::defaultCenter().addObserver(
        this, NotificationName::sos_rescue_sucess, [this](const Notification &n) { sosRescueSuccessed(n); });
}

void SOSOrgListViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    const VehiclePtr vehicle = currentVehicle();
    // Asked on every appearance, so the banner is up to date after returning from another screen.
    // An unbound vehicle sends no request.
    if (vehicle && vehicle->isBind == 1)
        searchSOSDetail();
}

void SOSOrgListViewController::locationUpdated(const GeoPosition &position)
{
    // Only remembered here; the store request reads these values when it is built.
    m_latitude = position.coordinate.latitude;
    m_longitude = position.coordinate.longitude;
}

void SOSOrgListViewController::getData()
{
    // The paging state is advanced before its current page number is read for the request.
    m_paging.begin();
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::getSOSListwithTypePageNoOnePageNum(vehicleId(), m_paging.curPageNo(), kPageSize), kOrgTag);
}

void SOSOrgListViewController::searchSOSDetail()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getSOSVehicleId(vehicleId()), kStatusTag);
}

void SOSOrgListViewController::reportRescue()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::reportRescueVehicleId(vehicleId()), kReportTag);
}

void SOSOrgListViewController::get4sData()
{
    // The builder takes the vehicle's own dealer first; the login's department otherwise.
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::get4SListwithVehicleIdDeptIdLongitudeLatitude(
            vehicleId(), RequestParams::json(RequestContext::current().operatorDeptId()),
            QString::asprintf("%f", m_longitude), QString::asprintf("%f", m_latitude)),
        k4sTag);
}

void SOSOrgListViewController::createPushBtn(const QString &text)
{
    // Clearing first keeps the screen to one banner, whether the text comes from a status reply or
    // from a notification.
    removeBanner();
    QWidget *v = view();
    m_pushBtn = new Button(v);
    m_pushBtn->setObjectName(u"rescueBanner"_s);
    m_pushBtn->setGeometry(0, 0, v->width(), kBannerHeight);
    m_pushBtn->setAutoFillBackground(true);
    QPalette palette = m_pushBtn->palette();
    palette.setColor(QPalette::Button, Fenwold::Color::colorWithHexString(u"#808080"_s));
    palette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(u"#808080"_s));
    m_pushBtn->setPalette(palette);
    connect(m_pushBtn, &Button::clicked, this, &SOSOrgListViewController::pushBtn);
    // A child of the button, so deleting the banner removes the text as well.
    m_msgLab = new Label(m_pushBtn);
    m_msgLab->setGeometry(0, 0, v->width(), 44);
    m_msgLab->setNumberOfLines(2);
    QFont font;
    font.setPixelSize(12);
    m_msgLab->setFont(font);
    m_msgLab->setTextColor(Qt::white);
    m_msgLab->setBackgroundColor(Qt::transparent);
    m_msgLab->setText(text);
    m_pushBtn->show();
    // The banner lies over the top 40 of the table and does not move the rows down.
    m_pushBtn->raise();
}

void SOSOrgListViewController::removeBanner()
{
    // The button is destroyed at once, so this must not be called from its own click handler.
    // Nothing here resets m_pushBtn, so it has to be a pointer that clears itself, as QPointer
    // does.
    if (m_pushBtn)
        delete m_pushBtn.data();
}

void SOSOrgListViewController::pushBtn()
{
    ViewController *tracking = ScreenRegistry::create(u"SOSVehicleDetailViewController"_s);
    // Set before the push, so the screen can read it when its view loads.
    tracking->setProperty("sosDataType", 1);
    pushScreen(tracking);
}

void SOSOrgListViewController::sosRescueSuccessed(const Notification &notification)
{
    // The notification's object is shown as the complete banner text, whereas a status reply
    // supplies just the time and goes through statusText.
    createPushBtn(notification.object.toString());
}

void SOSOrgListViewController::openMap(const QVariant &data, const QJsonObject &fourData, int type)
{
    // The request tags double as the map screen's type: the list passes kOrgTag, a single
    // organisation kStatusTag and the store k4sTag. Changing a tag's value therefore also changes
    // what the map shows.
    pushScreen(ScreenRegistry::create(u"SOSMapViewController"_s,
                                      {{u"type"_s, type}, {u"data"_s, data}, {u"fourData"_s, fourData}}));
}

void SOSOrgListViewController::mapView()
{
    openMap(QVariant::fromValue(m_data), m_fourServiceData, kOrgTag);
}

void SOSOrgListViewController::goMap(int row)
{
    // The row comes from a button's tag and the list may have shrunk since that was set, so it is
    // checked again.
    if (row >= 0 && row < m_data.size())
        openMap(QVariant::fromValue(m_data.at(row)), {}, kStatusTag);
}

void SOSOrgListViewController::go4sMap()
{
    openMap(m_fourServiceData, {}, k4sTag);
}

void SOSOrgListViewController::dial(const QString &phone)
{
    if (phone.isEmpty())
        return;
    // The report goes out before the system asks about the call, so it is sent even if the user
    // then declines. Its outcome does not hold up the dialling.
    if (reportsCall())
        reportRescue();
    PhoneLink::dial(phone, PhoneLink::Prompt);
}

void SOSOrgListViewController::callStore(int tag)
{
    // Undoes the offset added when the cell was filled: row 3 carries kPhoneTagBase + 3.
    const int row = tag - kPhoneTagBase;
    if (row < 0 || row >= m_data.size())
        return;
    dial(m_data.at(row).phone);
}

void SOSOrgListViewController::call4sStore()
{
    dial(m_fourServiceData.value(u"rescuePhone"_s).toString());
}

void SOSOrgListViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    switch (connection->tag()) {
    case kOrgTag:
        pageReceived(reply);
        break;
    case kStatusTag: {
        m_paging.cancel();
        // The banner is taken down for every status reply and put back only for status 1, so a
        // finished request loses its banner.
        removeBanner();
        const QJsonObject detail = reply.value(u"detail"_s).toObject();
        // Going through QVariant accepts both 1 and "1"; a missing status counts as 0.
        if (detail.value(u"status"_s).toVariant().toInt() == 1)
            createPushBtn(statusText(detail.value(u"rescueTime"_s).toString()));
        break;
    }
    case k4sTag:
        m_fourServiceData = reply.value(u"detail"_s).toObject();
        if (m_4sTable)
            m_4sTable->reloadData();
        break;
    default:
        break;
    }
}

void SOSOrgListViewController::pageReceived(const QJsonObject &reply)
{
    // A page without a list is an empty page; one whose list is not a list is a failed page.
    const QJsonValue list = reply.value(u"detail"_s).toObject().value(u"resuceOrgList"_s);
    if (!list.isArray() && !list.isUndefined() && !list.isNull()) {
        pageFailed(KZError(u"加载失败，请重试"_s, KZNetError::ResultNotZero));
        return;
    }
    m_getSOSDeptList = ModelMapper::fromJson<SOSOrgList>(reply);
    // Old rows are dropped before the new ones are appended; the other way round a first page
    // would wipe itself. Later pages add to what is there.
    clearForFirstPage(m_data);
    m_paging.pageArrived(reply);
    appendRows(m_data, m_getSOSDeptList.detail.resuceOrgList);
}

void SOSOrgListViewController::pageFailed(const KZError &error)
{
    // Asked before m_paging.failed() changes the paging state. The refresh header closes 300 ms
    // later.
    if (m_paging.isFirstPage())
        ClockTimer::singleShot(300, this, [this] { m_paging.finishHeader(); });
    QString text = isRefused(error) ? error.domain() : u"加载出错，请重试"_s;
    m_paging.failed();
    // An error with user info clears the rows on a first page and shows its resultNote. If that
    // note is empty, a refused request shows the error's domain and another error the general text
    // picked above. Without user info the rows stay and the paging's own failure text replaces
    // that pick.
    if (!error.userInfo().isEmpty()) {
        clearForFirstPage(m_data);
        const QString note = error.userInfo().value(u"resultNote"_s).toString();
        if (!note.isEmpty())
            text = note;
    } else {
        text = m_paging.texts().failed;
    }
    m_paging.showFooter(text);
}

void SOSOrgListViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    switch (connection->tag()) {
    case kOrgTag:
        pageFailed(error);
        break;
    case kStatusTag:
        // With the status unknown the banner goes, and no message is shown.
        removeBanner();
        break;
    // A failed report stays silent, because the call it belongs to goes ahead regardless.
    case kReportTag:
        break;
    default:
        Utility::showHttpErrorMessage(error);
        break;
    }
}

int SOSOrgListViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int SOSOrgListViewController::tableViewNumberOfRowsInSection(TableView *tableView, int)
{
    if (tableView == m_4sTable)
        return 1;
    return int(m_data.size());
}

TableViewCell *SOSOrgListViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const bool store = tableView == m_4sTable;
    // Store and organisation cells have different click handlers, so each kind needs its own
    // identifier; a shared one could hand a store cell to an organisation row.
    const QString identifier = store ? k4sCell : kOrgCell;
    auto *cell = qobject_cast<SOSTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new SOSTableViewCell(identifier, view()->width());
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        if (store) {
            connect(cell->mapBtn(), &Button::clicked, this, [this] { go4sMap(); });
            connect(cell->phoneBtn(), &Button::clicked, this, [this] { call4sStore(); });
        } else {
            // Connected once, when the cell is created. The tag is read at the moment of the
            // click, so a recycled cell acts for the row it shows now; capturing the row number
            // would keep the first one.
            connect(cell->mapBtn(), &Button::clicked, this, [this, cell] { goMap(cell->mapBtn()->property("tag").toInt()); });
            connect(cell->phoneBtn(), &Button::clicked, this,
                    [this, cell] { callStore(cell->phoneBtn()->property("tag").toInt()); });
        }
    }
    if (store) {
        cell->setSOS4sData(m_fourServiceData);
    } else {
        cell->setSOSData(m_data, indexPath.row);
        // Rewritten on every fill, new or reused, since the click handlers find their row through
        // these tags.
        cell->mapBtn()->setProperty("tag", indexPath.row);
        cell->phoneBtn()->setProperty("tag", indexPath.row + kPhoneTagBase);
    }
    return cell;
}

qreal SOSOrgListViewController::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (tableView == m_4sTable)
        return 150;
    // Fills a temporary cell to measure the row. It must get the same width and data as the real
    // cell, or wrapped text would not fit the height returned.
    SOSTableViewCell cell(kOrgCell, view()->width());
    cell.setSOSData(m_data, indexPath.row);
    return cell.getCellViewFrame().height();
}

qreal SOSOrgListViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 0;
}
