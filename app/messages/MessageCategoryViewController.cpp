/*
 * Shows the message categories with their unread counts and lets the user change the reminder
 * switches of the current vehicle. MsgRemindSwitches holds the sections and the switch state; its
 * signals redraw the table and the right button, so the handlers here change that state and do not
 * touch the cells. The unread counts come from the session's user data and are read again at each
 * reload. Selecting a row opens the messages of its type.
 */
#include "MessageCategoryViewController.h"

#include "AppDelegate.h"
#include "AppWindow.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "ImageView.h"
#include "MessageTableCell.h"
#include "MessageViewController.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"
#include "Vehicle.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(MessageCategoryViewController)

MessageCategoryViewController::MessageCategoryViewController(QObject *parent) : BaseViewController(parent)
{
    // Connected in the constructor, so a signal may come before the view is loaded; both functions
    // called here therefore check their widget pointer.
    connect(&m_switches, &MsgRemindSwitches::stateChanged, this, [this] {
        updateRightButton();
        refreshTableView();
    });
    connect(&m_switches, &MsgRemindSwitches::busyChanged, this, [this](bool busy) {
        if (busy)
            showAppProgressDisplay();
        else
            hideProgressDisplays();
    });
    connect(&m_switches, &MsgRemindSwitches::requestFailed, this,
            [](const KZError &error) { Utility::showHttpErrorMessage(error); });
    connect(&m_switches, &MsgRemindSwitches::saveFinished, this,
            [] { Toast::showText(u"消息提醒设置成功"_s, AppWindow::keyWindow(), 2000); });
}

// Empty when there is no delegate, no session or no selected vehicle; messageSwitch() treats all
// three as no vehicle added.
QString MessageCategoryViewController::currentVehicleId()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    if (!app || !app->userData() || !app->userData()->curSelectedVechile())
        return QString();
    return app->userData()->curSelectedVechile()->objId;
}

void MessageCategoryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"消息提醒"_s);
    m_rightButton = setRightBarButtonItemWithTitleImageTargetAction(u"开关设置"_s, QString(), this,
                                                                   [this] { messageSwitch(); });
    QWidget *root = view();
    m_tableView = new TableView(TableView::Style::Plain, root);
    m_tableView->setGeometry(0, 0, root->width(), visibleHeight());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    auto *line = new ImageView;
    line->setImage(Fenwold::Image::pixmapNamed(u"bsk_location_line"_s));
    line->resize(root->width(), 1);
    m_tableView->setTableHeaderView(line);
    auto *footer = new QWidget;
    footer->resize(root->width(), 10);
    m_tableView->setTableFooterView(footer);
    m_tableView->show();

    // The application delegate posts this after an unread count reply, and the reload makes each
    // visible cell read its new count.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::refresh_msgnumber,
                                                    [this](const Notification &) { refreshTableView(); });
    // The short delay lets the hiding run from the event loop, after the current set-up calls have
    // returned.
    ClockTimer::singleShot(10, this, [this] { hideButton(); });
    // Handed over last, when the table and the button exist to show a change of state.
    m_switches.setVehcileId(currentVehicleId());
}

void MessageCategoryViewController::readyNavigationBar()
{
    BaseViewController::readyNavigationBar();
    readyVehicleChoiceBarButtonItem();
}

void MessageCategoryViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (!m_switches.showSwitch())
        ClockTimer::singleShot(10, this, [this] {
            // Checked again because the user may have opened the switches during the 10 ms; the
            // vehicle chooser must then stay visible.
            if (!m_switches.showSwitch())
                hideButton();
        });
    refreshTableView();
}

// The notification's content is not used: the vehicle is read from the session, which must already
// hold the new choice.
void MessageCategoryViewController::onVehicleChoiced(const Notification &notification)
{
    Q_UNUSED(notification)
    m_switches.onVehicleChoiced(currentVehicleId());
}

void MessageCategoryViewController::hideButton()
{
    showChoiceBtn(false);
}

// One button serves both directions: the first press enters the switch settings and shows the
// vehicle chooser, the next one hides it and leaves them.
void MessageCategoryViewController::messageSwitch()
{
    const QString vehicleId = currentVehicleId();
    if (vehicleId.isEmpty()) {
        QPointer<MessageCategoryViewController> self(this);
        Utility::showAlertWithTitile(
            u"提示"_s, u"您还没有添加车辆，暂不能使用该功能，是否现在添加？"_s,
            [self](int index, AlertView *) {
                // Index 1 is the second caption, 确定; any other answer, or a screen closed
                // meanwhile, opens nothing.
                if (index != 1 || !self)
                    return;
                // Opened by name through the registry, so an unregistered class appears as a
                // placeholder.
                presentStackOverRoot(ScreenRegistry::create(u"AddVehicleViewController"_s));
            },
            {u"取消"_s, u"确定"_s});
        return;
    }
    if (!m_switches.showSwitch()) {
        showChoiceBtn(true);
        // The switches of the vehicle current now, which the chooser shows; the save goes to it too.
        m_switches.enterSwitchSettings(vehicleId);
    } else {
        showChoiceBtn(false);
        m_switches.leaveSwitchSettings();
    }
}

void MessageCategoryViewController::updateRightButton()
{
    // The save caption needs both conditions: while the switches are shown but not yet fetched,
    // the button still reads 开关设置.
    if (m_rightButton)
        m_rightButton->setTitle(m_switches.showSwitch() && m_switches.switchesFetched() ? u" 保存 "_s : u"开关设置"_s);
}

void MessageCategoryViewController::refreshTableView()
{
    if (m_tableView)
        m_tableView->reloadData();
}

int MessageCategoryViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_switches.sectionArray().size());
}

int MessageCategoryViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // value() gives an empty section for an index out of range, so the count is then 0 and no row
    // is asked for.
    return int(m_switches.sectionArray().value(section).cellDataArray.size());
}

QString MessageCategoryViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    return m_switches.sectionArray().value(section).title;
}

qreal MessageCategoryViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 50;
}

TableViewCell *MessageCategoryViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
{
    // Null both when no cell is free for reuse and when the free one has another type. The fixed
    // looks are set only on creation; the item and the switch state must be set on every pass, as
    // a reused cell still holds those of its former row.
    auto *cell = qobject_cast<MessageTableCell *>(tableView->dequeueReusableCellWithIdentifier(u"Cell"_s));
    if (!cell) {
        cell = new MessageTableCell(TableViewCell::Style::Default, u"Cell"_s);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    }
    // Unlike value(), at() needs valid indexes, so the section and row must match the counts
    // reported above.
    const MessageTableCellItemDetailPtr item =
        m_switches.sectionArray().at(indexPath.section).cellDataArray.at(indexPath.row);
    AppDelegate *app = AppDelegate::sharedDelegate();
    const UserDataPtr session = app ? app->userData() : UserDataPtr();
    // The count is written into the shared item before the cell receives it. Without a session or
    // a count reply it is 0, which also clears a number left from an earlier session.
    item->unreadMsgCount = session && session->unReadMessage()
                               ? session->unReadMessage()->detail.getMessageUnReadCountByMessageType(item->messageType)
                               : 0;
    cell->setItemDetailInfo(item);
    cell->setShowMessageSwitch(m_switches.showSwitch());
    return cell;
}

void MessageCategoryViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The item is looked up by index again, so the sections must still be those the table was last
    // loaded with.
    const MessageTableCellItemDetailPtr item =
        m_switches.sectionArray().at(indexPath.section).cellDataArray.at(indexPath.row);
    // The type travels as decimal text, so type 3 becomes "3", and the category title goes along
    // with it.
    pushScreen(new MessageViewController(QString::number(item->messageType), item->title));
}
