/*
 * Manages one vehicle: binding a device, showing its service period, starting a renewal, and
 * granting, revoking, unbinding or deleting. User actions send requests marked with a tag, and the
 * two reply handlers switch on that tag to carry the action on, so a longer action such as binding
 * runs through several requests. m_vehicle is the page's own state; it is changed when a reply
 * confirms an action, and the table is then reloaded from it. The device-code field belongs to the
 * page and is lent to a table row.
 */
#include "VehicleSettingViewController.h"

#include "AppDelegate.h"
#include "CellFrame.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "Geometry.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "OrderHistroryListViewController.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Toast.h"
#include "URBAlertView.h"
#include "UserData.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

namespace {

// The vehicle may come as a GrantedVehicle or as an object argument with the same fields, which is
// mapped from JSON.
const bool velmorScreen_VehicleSettingViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleSettingViewController"_s, {u"vehicle"_s}, [](const QVariantMap &arguments) {
        const QVariant value = arguments.value(u"vehicle"_s);
        GrantedVehicle vehicle;
        if (value.metaType() == QMetaType::fromType<GrantedVehicle>())
            vehicle = value.value<GrantedVehicle>();
        else
            vehicle = ModelMapper::fromJson<GrantedVehicle>(ScreenRegistry::objectArgument(value));
        return VehicleSettingViewController::initWithVehicle(vehicle);
    });
    return true;
}();

// Shared by the field, its scan button and its caption, so that they line up in the row.
constexpr int kFieldHeight = 44;
const QString kDeviceCell = u"DeviceCodeCell"_s;

// The row of the device-code field. The field outlives the row: when the row goes, the field
// returns to its host, so typed or scanned text survives every reload.
class DeviceCodeCell : public TableViewCell
{
public:
    // `host` is the widget that takes the field back when this row is destroyed.
    explicit DeviceCodeCell(QWidget *host)
        : TableViewCell(Style::Default, kDeviceCell)
        , m_host(host)
    {
    }
    // Runs before the base class destroys the content view, which would otherwise delete the field
    // along with its other children.
    ~DeviceCodeCell() override { release(); }

    // Moves the field into this row, out of whichever row held it before. That older row then
    // finds another parent on the field and leaves it alone in release().
    void adopt(TextField *field)
    {
        m_field = field;
        if (!field)
            return;
        field->setParent(contentView());
        // A new cell may have no width yet; 320 serves until layoutSubviews() sets the real one.
        field->setGeometry(0, 0, width() > 0 ? width() : 320, kFieldHeight);
        // Needed because setParent() hides a widget, and because release() hides the field itself.
        field->show();
    }

protected:
    void layoutSubviews() override
    {
        // The base class goes first, so that the content view has its final width when the field
        // is fitted to it. The parent check keeps a row from resizing a field already lent to
        // another.
        TableViewCell::layoutSubviews();
        if (m_field && m_field->parentWidget() == contentView())
            m_field->setGeometry(0, 0, contentView()->width(), kFieldHeight);
    }

private:
    void release()
    {
        // The field is given back only while it still sits in this row; otherwise an old row,
        // destroyed late, would pull it out of the new one.
        if (m_field && m_field->parentWidget() == contentView()) {
            m_field->hide();
            m_field->setParent(m_host);
        }
    }

    // While the page is torn down the host or the field may be destroyed before the row, and these
    // pointers then turn null.
    QPointer<QWidget> m_host;
    QPointer<TextField> m_field;
};

} // namespace

VehicleSettingViewController::VehicleSettingViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// Returns a page without a parent, for the caller to push. The vehicle is set before the view
// loads, because viewDidLoad() already chooses the title by it.
VehicleSettingViewController *VehicleSettingViewController::initWithVehicle(const GrantedVehicle &vehicle)
{
    auto *page = new VehicleSettingViewController;
    page->m_vehicle = vehicle;
    return page;
}

void VehicleSettingViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setRightBarButtonItemWithTitleImageTargetAction(u"历史订单"_s, QString(), this, [this]() { orderList(); });
    setTitle(isBound() ? u"服务续费"_s : u"车辆设置"_s);

    QWidget *v = view();
    // A hidden parent for the field while no row shows it, as with a bound vehicle, whose bind
    // section is empty.
    m_fieldHost = new QWidget(v);
    m_fieldHost->hide();

    auto *scan = new Button;
    scan->resize(kFieldHeight, kFieldHeight);
    scan->setImage(Fenwold::Image::pixmapNamed(u"bsk_dimension_code"_s), Button::Normal);
    connect(scan, &Button::clicked, this, [this]() { scanDeviceCode(); });
    m_tfDeviceId = Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabelRightView(
        QRect(0, 0, v->width(), kFieldHeight), 2, QString(), scan);
    // The field waits in the host until tableViewCellForRowAtIndexPath() lends it to a row.
    m_tfDeviceId->setParent(m_fieldHost);
    auto *caption = new ::Label(u"  设备码: "_s);
    caption->resize(80, kFieldHeight);
    m_tfDeviceId->setLeftView(caption);
    m_tfDeviceId->setLeftViewMode(TextField::ViewMode::Always);
    m_tfDeviceId->setPlaceholder(u"请输入设备码"_s);
    m_tfDeviceId->setDelegate(this);

    const int height = visibleHeight();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, 0, v->width(), qMax(0, height));
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    m_tableView->reloadData();
}

// The service period is asked for at each appearance and not once, so the dates are fetched anew
// when the user comes back from the renewal pages.
void VehicleSettingViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    queryInfo();
}

void VehicleSettingViewController::queryInfo()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getCurrentServicePeriodByVehicleId(m_vehicle.objId),
                                              ServicePeriodTag);
}

void VehicleSettingViewController::orderList()
{
    auto *history = new OrderHistroryListViewController;
    // Both values have to be in place before the push, since the history page sends them with its
    // first request.
    history->setVehicleId(m_vehicle.objId);
    history->setLpno(m_vehicle.lpno);
    pushScreen(history);
}

void VehicleSettingViewController::scanDeviceCode()
{
    QPointer<VehicleSettingViewController> self(this);
    const ScanerFinishBlock finished = [self](ViewController *scaner, const QString &codeText) {
        if (self)
            self->barCodeScanerDidFinish(scaner, codeText);
    };
    ViewController *scaner = ScreenRegistry::create(u"BarCodeScanerViewController"_s,
                                                    {{u"finishBlock"_s, QVariant::fromValue(finished)}});
    // Remembered before the scanner is presented, so that its finish call can be matched with it.
    m_scaner = scaner;
    presentViewController(scaner, true);
}

// A call from a scanner other than the one last opened is ignored. The code replaces the text in
// the field, but binding still needs a tap on its row.
void VehicleSettingViewController::barCodeScanerDidFinish(ViewController *scaner, const QString &codeText)
{
    if (!scaner || scaner != m_scaner)
        return;
    if (m_tfDeviceId)
        m_tfDeviceId->setText(codeText);
    scaner->dismissViewController(true);
}

bool VehicleSettingViewController::textFieldShouldReturn(TextField *textField)
{
    textField->resignFirstResponder();
    return true;
}

// First step of binding. The device is checked under DeviceCheckTag; that reply leads to
// sendBinding(), directly or after a question to the user, and the reply to BindTag ends in
// bindingSucceeded().
void VehicleSettingViewController::bindDevice()
{
    if (!m_tfDeviceId)
        return;
    // A blank code sends nothing; the field gets the focus again so that the user can type at
    // once.
    if (Fenwold::String::isStringEmptyOrBlank(m_tfDeviceId->text())) {
        Toast::showText(u"请输入设备码！"_s, view()->window());
        m_tfDeviceId->becomeFirstResponder();
        return;
    }
    m_tfDeviceId->resignFirstResponder();
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::validateDeviceObjId(m_tfDeviceId->text(), m_vehicle.objId),
                                              DeviceCheckTag);
    showWindowProgress();
}

// Second step, reached when the check raised no objection or the user accepted it. Without a
// session the user id is sent empty.
void VehicleSettingViewController::sendBinding()
{
    if (!m_tfDeviceId)
        return;
    AppDelegate *app = AppDelegate::sharedDelegate();
    const QString userId = app && app->userData() ? app->userData()->userId() : QString();
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::bindDeviceVehicleDeviceUserId(m_vehicle.objId, m_tfDeviceId->text(), userId), BindTag);
    showWindowProgress();
}

// Last step. The bound state is held in several places, the page's own vehicle, the session's list
// and the session's current vehicle, and all of them have to change or other pages would go on
// showing the vehicle as unbound.
void VehicleSettingViewController::bindingSucceeded()
{
    Toast::showText(u"操作成功"_s, view()->window());
    // Sent without a tag of its own, so its reply matches no case in the success handler; a
    // failure still shows the error message.
    startHttpConnectionWithRequestData(NetProtocolDict::initVehicleServiceDefWithVehicle(m_vehicle.objId));
    m_vehicle.isbind = 1;
    AppDelegate *app = AppDelegate::sharedDelegate();
    if (const UserDataPtr session = app ? app->userData() : nullptr) {
        if (session->availableObjList() && session->availableObjList()->detail.privates) {
            for (const VehiclePtr &entry : *session->availableObjList()->detail.privates) {
                if (entry && entry->objId == m_vehicle.objId) {
                    entry->isBind = 1;
                    // The id identifies one vehicle, so the search ends at the first match.
                    break;
                }
            }
        }
        // Handled apart from the list, because the current vehicle may be a separate object with
        // the same id.
        if (const VehiclePtr current = session->curSelectedVechile(); current && current->objId == m_vehicle.objId)
            current->isBind = 1;
    }
    // With isbind at 1 the bind section falls from two rows to none, and the field returns to its
    // host when its row is destroyed.
    if (m_tableView)
        m_tableView->reloadData();
    queryInfo();
}

// Button 0 is "取消" and button 1 is "确定", following the order of the title list; nothing is sent
// unless 1 is pressed. m_vehicle changes when the reply comes, not here.
void VehicleSettingViewController::unbindDevice()
{
    QPointer<VehicleSettingViewController> self(this);
    Utility::showAlertWithTitile(
        u"解绑设备"_s, u"您确定解绑车辆 %1 ？"_s.arg(m_vehicle.displayName()),
        [self](int buttonIndex, AlertView *) {
            if (self && buttonIndex == 1)
                self->startHttpConnectionWithRequestDataWithTag(NetProtocolDict::unBindDeviceVehicle(self->m_vehicle.objId),
                                                                UnbindTag);
        },
        {u"取消"_s, u"确定"_s});
}

void VehicleSettingViewController::deleteVehicle()
{
    QPointer<VehicleSettingViewController> self(this);
    Utility::showAlertWithTitile(
        u"删除车辆"_s, u"您确定删除车辆 %1 ？"_s.arg(m_vehicle.displayName()),
        [self](int buttonIndex, AlertView *) {
            if (self && buttonIndex == 1)
                self->startHttpConnectionWithRequestDataWithTag(NetProtocolDict::delVehicle(self->m_vehicle.objId),
                                                                DeleteTag);
        },
        {u"取消"_s, u"确定"_s});
}

// Asks for the account to grant the vehicle to and passes it to grantPrivacy(), which opens this
// alert again when the entry cannot be used.
void VehicleSettingViewController::showAuthorizationAlert()
{
    auto *alert = new URBAlertView(u"车辆授权"_s, u"车辆授权给对方后，对方可以在自己的授权车辆列表中查看您的车辆信息。"_s);
    alert->addButtonWithTitle(u"取消"_s);
    alert->addButtonWithTitle(u"确定"_s);
    // Has to precede textFieldAtIndex(0): this style is what gives the alert its text field.
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    TextField *field = alert->textFieldAtIndex(0);
    field->setPlaceholder(u"请输入被授权账号"_s);
    QFont font = field->font();
    font.setPixelSize(14);
    field->setFont(font);
    QPointer<VehicleSettingViewController> self(this);
    // Acts after the alert is dismissed, so an alert reopened by grantPrivacy() does not lie on
    // top of this one.
    alert->setDidDismissBlok([self](int buttonIndex, AlertView *shown) {
        if (!self || buttonIndex != 1 || !shown)
            return;
        const QString account = shown->textFieldAtIndex(0) ? shown->textFieldAtIndex(0)->text() : QString();
        self->grantPrivacy(account);
    });
    m_authorizationAlertView = alert;
    alert->show();
}

void VehicleSettingViewController::grantPrivacy(const QString &account)
{
    QWidget *window = view()->window();
    if (Fenwold::String::isStringEmptyOrBlank(account)) {
        Toast::showText(u"请输入被授权用户账号！"_s, window);
        showAuthorizationAlert();
        return;
    }
    // A second grant to the same account would put it into grantedTo twice, while a later
    // revocation takes out one entry.
    if (m_vehicle.grantedTo.contains(account)) {
        Toast::showText(u"该账号已被授权，请输入其他账号！"_s, window);
        showAuthorizationAlert();
        return;
    }
    // The account travels with the request as its object; the GrantTag reply handler takes it from
    // there to extend the list.
    startHttpConnectionWithRequestDataWithTagWithObject(NetProtocolDict::grantPrivacyToUserVehicle(account, m_vehicle.objId),
                                                        GrantTag, account);
}

void VehicleSettingViewController::revokePrivacy(int section, int row, const QString &account)
{
    QPointer<VehicleSettingViewController> self(this);
    Utility::showAlertWithTitile(
        u"提示"_s, u"确定对 %1 进行撤权操作？"_s.arg(account),
        [self, section, row, account](int buttonIndex, AlertView *) {
            if (!self || buttonIndex != 1)
                return;
            // Kept with the request, so that the reply can find the account and its row even if
            // other actions have come between.
            const QVariantMap attached{{u"section"_s, section}, {u"row"_s, row}, {u"account"_s, account}};
            self->startHttpConnectionWithRequestDataWithTagWithObject(
                NetProtocolDict::revokeViewPrivacyUserVehicle(account, self->m_vehicle.objId), RevokeTag, attached);
        },
        {u"取消"_s, u"确定"_s});
}

// Asks the server whether the vehicle may be renewed; the package page opens when the reply to
// RenewalCheckTag arrives. The demo account is stopped beforehand and offered the end of its
// session.
void VehicleSettingViewController::xufei()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    const QString userName = app && app->userData() ? app->userData()->userName() : QString();
    if (userName == u"demo") {
        Utility::showAlertWithTitile(
            u"提示"_s, u"演示账号，不可以进行续费"_s,
            [](int buttonIndex, AlertView *) {
                // Button 1 is "立马注册"; button 0 just closes the alert.
                if (buttonIndex != 1)
                    return;
                if (AppDelegate *delegate = AppDelegate::sharedDelegate())
                    delegate->endSession();
            },
            {u"再逛逛"_s, u"立马注册"_s});
        return;
    }
    // True while the outcome is open. A successful reply, a refusal or the time-out lowers it, so
    // the time-out alert does not follow an answer.
    m_showError = true;
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::validatePayAddServiceContract(m_vehicle.objId),
                                              RenewalCheckTag);
    // Switched on just around the start of this request, so that the page's later requests do not
    // inherit the setting.
    setShowProgressHUD(false);
    // One timer is made at the first renewal and then reused; start() on a running timer begins
    // the interval afresh.
    if (!m_renewalTimer) {
        m_renewalTimer = new ClockTimer(this);
        m_renewalTimer->setSingleShot(true);
        connect(m_renewalTimer, &ClockTimer::timeout, this, [this]() { renewalTimedOut(); });
    }
    m_renewalTimer->start(renewalTimeoutMsec);
}

// Lowering the flag before the alert keeps one renewal attempt from being reported as timed out
// twice.
void VehicleSettingViewController::renewalTimedOut()
{
    if (!m_showError)
        return;
    m_showError = false;
    Utility::showAlertWithTitile(u"提示"_s, u"网络连接超时,请稍后重试!"_s, {}, {u"确定"_s});
}

int VehicleSettingViewController::grantRowCount() const
{
    // The grant rows ("添   加" and one per account) are never offered: section 1 of a bound
    // vehicle has no rows.
    return 0;
}

// The number is fixed; a section that does not apply is emptied by its row count and its header
// height.
int VehicleSettingViewController::numberOfSectionsInTableView(TableView *)
{
    return 3;
}

int VehicleSettingViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    switch (section) {
    case BindSection:
        // An unbound vehicle has two rows here, row 0 with the device-code field and row 1 with
        // the bind command.
        return isBound() ? grantRowCount() : 2;
    case ServiceSection:
        // Must match the three texts that rowTexts() returns.
        return 3;
    default:
        return 0;
    }
}

TableViewCell *VehicleSettingViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    // Uses the same count as the table: of the two bind rows, row 1 is last because 1 == 2 - 1.
    const bool last = indexPath.row == tableViewNumberOfRowsInSection(tableView, indexPath.section) - 1;
    TableViewCell *cell = nullptr;
    if (indexPath.section == BindSection && indexPath.row == 0) {
        // The cast holds because the cells made under kDeviceCell are DeviceCodeCell objects.
        auto *device = static_cast<DeviceCodeCell *>(tableView->dequeueReusableCellWithIdentifier(kDeviceCell));
        if (!device)
            device = new DeviceCodeCell(m_fieldHost);
        // Repeated on each pass, also for a reused row, since the field may sit in the host or in
        // another row.
        device->adopt(m_tfDeviceId);
        cell = device;
    } else {
        cell = new TableViewCell;
        if (indexPath.section == BindSection) {
            cell->textLabel()->setText(u"绑   定"_s);
            cell->textLabel()->setTextAlignment(Qt::AlignCenter);
        } else {
            // Before the first reply the details are empty, and the rows show their captions
            // alone.
            cell->textLabel()->setText(m_serviceTimeInfo.rowTexts().value(indexPath.row));
        }
    }
    cell->setBackgroundColor(Qt::transparent);
    CellFrame::apply(cell, last);
    return cell;
}

// A bound vehicle gets empty titles for the name and bind sections, which leaves the service
// section as the one with a heading.
QString VehicleSettingViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    switch (section) {
    case NameSection:
        return isBound() ? QString() : m_vehicle.displayName();
    case BindSection:
        return isBound() ? QString() : u"绑定设备"_s;
    default:
        return u"服务期查询和到期提醒"_s;
    }
}

// Derived from the title so that the two cannot disagree: an unbound vehicle has three headers of
// 30, a bound one has 0, 0 and 30.
qreal VehicleSettingViewController::tableViewHeightForHeaderInSection(TableView *tableView, int section)
{
    return tableViewTitleForHeaderInSection(tableView, section).isEmpty() ? 0 : 30;
}

qreal VehicleSettingViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0;
}

void VehicleSettingViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Row 0 holds the text field, so a tap there starts nothing.
    if (indexPath.section == BindSection && indexPath.row == 1 && !isBound())
        bindDevice();
}

bool VehicleSettingViewController::tableViewCanEditRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    return isBound() && indexPath.section == BindSection && indexPath.row >= 1;
}

void VehicleSettingViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView *, TableViewCell::EditingStyle style,
                                                                               const IndexPath &indexPath)
{
    if (style != TableViewCell::EditingStyle::Delete || !isBound() || indexPath.section != BindSection)
        return;
    // Row 0 is not an account, so row 1 stands for entry 0 of grantedTo and row 3 for entry 2. The
    // range check below covers row 0 as well, which gives -1.
    const int index = indexPath.row - 1;
    if (index >= 0 && index < m_vehicle.grantedTo.size())
        revokePrivacy(indexPath.section, indexPath.row, m_vehicle.grantedTo.at(index));
}

void VehicleSettingViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    // Comes before the switch, because the DeviceCheckTag case can bring the progress display up
    // again through sendBinding().
    hideWindowProgress();
    switch (connection->tag()) {
    case ServicePeriodTag:
        m_serviceTimeInfo = ModelMapper::fromJson<ServiceTimeInfo>(reply);
        if (m_tableView)
            m_tableView->reloadData();
        break;
    case DeviceCheckTag: {
        const QJsonValue alertMess = reply.value(u"detail"_s).toObject().value(u"alertMess"_s);
        // A blank message means that nothing speaks against the device, and binding goes on
        // without a question. Any other text is shown to the user, who decides.
        if (Fenwold::String::isStringEmptyOrBlank(alertMess)) {
            sendBinding();
            break;
        }
        QPointer<VehicleSettingViewController> self(this);
        Utility::showAlertWithTitile(QString(), alertMess.toVariant().toString(),
                                     [self](int buttonIndex, AlertView *) {
                                         if (self && buttonIndex == 1)
                                             self->sendBinding();
                                     },
                                     {u"否"_s, u"是"_s});
        break;
    }
    case BindTag:
        bindingSucceeded();
        break;
    case UnbindTag:
        m_vehicle.isbind = 0;
        // The grants go together with the binding, so a vehicle bound again starts with an empty
        // list on this page.
        m_vehicle.grantedTo.clear();
        if (m_tableView)
            m_tableView->reloadData();
        break;
    case DeleteTag:
        // Posted before the pop: the vehicle list raises its refresh flag on this notification and
        // reads it when it appears, so the deleted vehicle is gone on return.
        NotificationCenter::defaultCenter().post(QString(NotificationName::refresh_my_vehicles));
        if (NavigationController *nav = navigationController())
            nav->popViewController(true);
        break;
    case GrantTag:
        m_vehicle.grantedTo.append(connection->obj().toString());
        if (m_tableView)
            m_tableView->reloadData();
        break;
    case RevokeTag: {
        const QVariantMap attached = connection->obj().toMap();
        Toast::showText(u"操作成功"_s, view()->window());
        m_vehicle.grantedTo.removeOne(attached.value(u"account"_s).toString());
        const IndexPath path{attached.value(u"section"_s).toInt(), attached.value(u"row"_s).toInt()};
        // The row remembered with the request may no longer exist. It is deleted singly when the
        // table still has it; otherwise the whole table is reloaded. The account is already out of
        // grantedTo by then, so both ways show the new state.
        if (m_tableView && path.section < m_tableView->numberOfSections()
            && path.row < m_tableView->numberOfRowsInSection(path.section))
            m_tableView->deleteRowsAtIndexPaths({path});
        else if (m_tableView)
            m_tableView->reloadData();
        break;
    }
    case RenewalCheckTag: {
        // The answer is here, so the time-out must not be reported any more.
        m_showError = false;
        if (m_renewalTimer)
            m_renewalTimer->stop();
        if (AppDelegate *app = AppDelegate::sharedDelegate())
            app->setIsHomeXf(false);
        // The package page takes a Vehicle and not a GrantedVehicle. Only the id and the plate are
        // filled in; the other members keep their defaults.
        auto renewed = std::make_shared<Vehicle>();
        renewed->objId = m_vehicle.objId;
        renewed->lpno = m_vehicle.lpno;
        pushScreen(ScreenRegistry::create(u"TcListViewController"_s, {{u"vehicle"_s, QVariant::fromValue(renewed)}}));
        break;
    }
    default:
        break;
    }
}

void VehicleSettingViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    hideWindowProgress();
    switch (connection->tag()) {
    case ServicePeriodTag:
        // Fails without a message, since this query runs by itself at each appearance; the rows
        // keep their last values.
        return;
    case RenewalCheckTag:
        // A refusal is a reply; without one (network failure) the time-out alert still comes.
        if (error.code() == KZNetError::ResultNotZero) {
            m_showError = false;
            if (m_renewalTimer)
                m_renewalTimer->stop();
        }
        break;
    default:
        // Every other request of the page, the untagged service definition after a binding too.
        break;
    }
    // Reached by the failures of all requests but the service period query, whatever their tag.
    Utility::showHttpErrorMessage(error);
}
