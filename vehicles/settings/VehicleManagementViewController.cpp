/*
 * Lists the user's vehicles and opens the settings page of the one tapped. m_isSetingCon selects
 * between two modes, which differ in title, header and the button for adding a vehicle. Fetching
 * is governed by m_needRefresh: loading the view or a refresh_my_vehicles notification raises it,
 * viewDidAppear() acts on it, and a successful reply lowers it. The rows are read through
 * vehicles() from the last reply kept.
 */
#include "VehicleManagementViewController.h"

#include "CellFrame.h"
#include "FenwoldColor.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "VehicleSettingViewController.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Without the argument toBool() gives false, so the page opens in renewal mode.
const bool velmorScreen_VehicleManagementViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleManagementViewController"_s, {u"isSetingCon"_s},
                                   [](const QVariantMap &arguments) {
        auto *page = new VehicleManagementViewController;
        page->setIsSetingCon(arguments.value(u"isSetingCon"_s).toBool());
        return page;
    });
    return true;
}();

const QString kCell = u"cellIdentifier"_s;
constexpr int kNoVehicle = 11;
// The expiry date's width: up to 4 points before the bind state.
constexpr int kDateWidth = 200 - 4 - 30;

::Label *makeLabel(QWidget *parent, int tag, const QRect &frame, qreal points, const QString &color)
{
    auto *label = new ::Label(parent);
    // The tag is stored as the object name, which is what labelWithTag() searches for; the two
    // must use the same text form.
    label->setObjectName(QString::number(tag));
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(qRound(points));
    label->setFont(font);
    label->setTextColor(Fenwold::Color::colorWithHexString(color));
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

VehicleManagementViewController::VehicleManagementViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
{
}

void VehicleManagementViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // Makes the first viewDidAppear() fetch the list.
    m_needRefresh = true;
    // The mode is read here for the title and the button, so setIsSetingCon() has to be called
    // before the view loads.
    if (m_isSetingCon) {
        setTitle(u"车辆管理"_s);
        setRightBarButtonItemWithTitleImageTargetAction(u"添加车辆"_s, QString(), this, [this]() { goToAddVehicle(); });
    } else {
        setTitle(u"服务续费"_s);
    }
    if (TableView *table = tableView()) {
        table->setBackgroundColor(Qt::white);
        table->setBackgroundView(nullptr);
    }
    // The observer only raises the flag. The request waits for the next appearance, so a page
    // covered by another one sends nothing, and several notifications lead to a single fetch.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::refresh_my_vehicles,
                                                    [this](const Notification &) { m_needRefresh = true; });
}

// Without a pending refresh the rows are still redrawn from the list already held.
void VehicleManagementViewController::viewDidAppear(bool animated)
{
    BaseTableViewController::viewDidAppear(animated);
    if (m_needRefresh)
        egoAutoRefresh();
    else if (tableView())
        tableView()->reloadData();
}

void VehicleManagementViewController::getData()
{
    startHttpConnectionWithRequestData(NetProtocolDict::myGrantedVehicleList());
}

void VehicleManagementViewController::goToAddVehicle()
{
    QPointer<VehicleManagementViewController> self(this);
    // Called by the add page at some later time, when this page may be gone; hence the QPointer.
    // The vehicle handed back goes straight to its settings page.
    const ScreenBlock added = [self](const QVariant &vehicle) {
        if (!self)
            return;
        const GrantedVehicle granted = ModelMapper::fromJson<GrantedVehicle>(ScreenRegistry::objectArgument(vehicle));
        self->openSettings(granted);
    };
    pushScreen(ScreenRegistry::create(u"AddVehicleViewController"_s, {{u"addSuccessBlock"_s, QVariant::fromValue(added)}}));
}

void VehicleManagementViewController::openSettings(const GrantedVehicle &vehicle)
{
    pushScreen(VehicleSettingViewController::initWithVehicle(vehicle));
}

// Returns an empty list until a reply has been stored, so the table callbacks need no check of
// their own.
QList<GrantedVehicle> VehicleManagementViewController::vehicles() const
{
    return m_vehicleListData ? m_vehicleListData->detail.vehicleList : QList<GrantedVehicle>();
}

::Label *VehicleManagementViewController::labelWithTag(TableViewCell *cell, int tag)
{
    // Searches the direct children of the content view only. The result is null for a null cell or
    // an unknown tag.
    return cell ? cell->contentView()->findChild<::Label *>(QString::number(tag), Qt::FindDirectChildrenOnly) : nullptr;
}

int VehicleManagementViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(vehicles().size());
}

TableViewCell *VehicleManagementViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // The labels are made once per cell; the texts below are set on each pass, because a reused
    // cell still carries those of another row.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        cell->setBackgroundColor(Qt::transparent);
        QWidget *content = cell->contentView();
        makeLabel(content, NameTag, QRect(30, 5, 200, 20), 15, u"#649de6"_s)->setAdjustsFontSizeToFitWidth(true);
        // The date ends before the bind state, shrinking to fit.
        makeLabel(content, EndDateTag, QRect(30, 25, kDateWidth, 20), 14, u"#b9b9b9"_s)->setAdjustsFontSizeToFitWidth(true);
        makeLabel(content, BindStateTag, QRect(200, 25, 100, 20), 14, u"#ff6825"_s);
    }
    const QList<GrantedVehicle> list = vehicles();
    // Out of range, value() gives a default vehicle and no failure.
    const GrantedVehicle vehicle = list.value(indexPath.row);
    // Both values go into one arg() call, which replaces them in a single pass; a "%2" inside a
    // vehicle's name is therefore left alone.
    labelWithTag(cell, NameTag)->setText(u"%1   (%2)"_s.arg(vehicle.displayName(), vehicle.lpno));
    labelWithTag(cell, EndDateTag)->setText(u"服务到期时间:"_s + vehicle.serviceContractEndDate);
    labelWithTag(cell, BindStateTag)->setText(vehicle.isbind == 1 ? u"已绑定"_s : u"未绑定"_s);
    // Tells the frame whether this is the last row: in a list of three, row 2.
    CellFrame::apply(cell, indexPath.row == list.size() - 1);
    return cell;
}

QString VehicleManagementViewController::tableViewTitleForHeaderInSection(TableView *, int)
{
    return m_isSetingCon ? QString() : u"请选择需要续费的车辆:"_s;
}

qreal VehicleManagementViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    // Goes with the title above: the mode that has no header text gives it no height either.
    return m_isSetingCon ? 0 : 40;
}

qreal VehicleManagementViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0.1;
}

qreal VehicleManagementViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 50;
}

void VehicleManagementViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QList<GrantedVehicle> list = vehicles();
    // at() requires a valid index, so a row outside the current list is turned away first.
    if (indexPath.row < 0 || indexPath.row >= list.size())
        return;
    const GrantedVehicle vehicle = list.at(indexPath.row);
    // A notice and not a barrier: the settings page opens all the same, and an unbound vehicle can
    // be bound there.
    if (!m_isSetingCon && vehicle.isbind == 0)
        Toast::showText(u"您选择的车辆没有绑定车机，请先绑定车机后再进行续费"_s, view()->window());
    openSettings(vehicle);
}

void VehicleManagementViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                       const QJsonObject &reply)
{
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    // Replaces the whole list, unlike a paged list, which would append.
    m_vehicleListData = ModelMapper::fromJson<MyGrantedVehicleList>(reply);
    if (tableView())
        tableView()->reloadData();
    // Lowered on success alone, so after a failed fetch the next appearance tries again.
    m_needRefresh = false;
}

void VehicleManagementViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    BaseTableViewController::connectionFailedWithError(connection, error);
    // Other errors, such as a lost connection, say nothing about the vehicles, so the list on show
    // is kept.
    if (error.code() != KZNetError::ResultNotZero)
        return;
    // The error's user info holds the fields of the refusing reply; turned back into JSON, it goes
    // through the same mapper as a successful one.
    const auto refused = ModelMapper::fromJson<MyGrantedVehicleList>(QJsonObject::fromVariantMap(error.userInfo()));
    if (refused.result != kNoVehicle)
        return;
    // This refusal means that there are no vehicles, so old rows must go. m_needRefresh stays
    // raised, and the next appearance asks again.
    m_vehicleListData = MyGrantedVehicleList();
    if (tableView())
        tableView()->reloadData();
}
