/*
 * Shows the user's own vehicles in a pager, with the chosen one's archive entries, service dates,
 * share switch and buttons below it. Each appearance requests the list. The reply is stored in the
 * page and in the session, then refrshVehicleView() builds either the full page or a notice with
 * an add button. During a build processCurrentVehicleInfo() picks the vehicle first, the panels
 * are made next, and refreshCurrVehicleData() fills them; later pager moves call that last step
 * alone. Buttons and the switch all end in btnAction(), which sends requests or opens other
 * screens, and the two connection handlers bring the results back into m_curVehicle and the
 * controls.
 */
#include "UserVehicleInfoViewController.h"

#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Switch.h"
#include "UserData.h"
#include "Utility.h"
#include "VehicleScrollView.h"

VELMOR_REGISTER_SCREEN(UserVehicleInfoViewController)

namespace {
constexpr int kMargin = 14;
constexpr int kButtonHeight = 44;
constexpr int kPagerHeight = 120;
constexpr int kArchiveHeight = 132;
// A failed list request with this result drops the kept list, which leads to the page without
// vehicles. Other failures leave the list as it was.
constexpr int kNoVehicleResult = 11;
const QString kBlue = QStringLiteral("#005bac");
const QString kPurple = QStringLiteral("#6563a4");
const QString kRed = QStringLiteral("#cb405e");

// Text that is empty or not a whole number converts to 0 and so counts as not set: " 1 " gives
// true, while "0", "" and "abc" give false.
bool isSet(const QString &numberText)
{
    return numberText.trimmed().toLongLong() != 0;
}

// Position of the first vehicle with `objId`; unset when there is none.
int positionOf(const QList<VehiclePtr> &vehicles, const QString &objId)
{
    // Null entries are passed over, so the position returned can be used to read the vehicle
    // without another null test.
    for (int i = 0; i < vehicles.size(); ++i)
        if (vehicles.at(i) && vehicles.at(i)->objId == objId)
            return i;
    return UserVehicleInfoViewController::unsetIndex;
}

// A missing session, a missing list and a list without privates all come back as an empty list, so
// callers need one isEmpty() test.
QList<VehiclePtr> sessionVehicles()
{
    const UserDataPtr session = Session::current();
    if (!session || !session->availableObjList() || !session->availableObjList()->detail.privates)
        return {};
    return *session->availableObjList()->detail.privates;
}

QString textOrDashes(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("--") : text;
}
} // namespace

UserVehicleInfoViewController::UserVehicleInfoViewController(QObject *parent) : BaseViewController(parent)
{
}

// Gives 0 while no view is loaded, and does not force the view to load.
int UserVehicleInfoViewController::pageWidth() const
{
    return viewIfLoaded() ? viewIfLoaded()->width() : 0;
}

// Tests the page's own copy of the list, not the session's. An absent list and an empty one count
// the same.
bool UserVehicleInfoViewController::hasVehicles() const
{
    return m_availableObjList && m_availableObjList->detail.privates && !m_availableObjList->detail.privates->isEmpty();
}

void UserVehicleInfoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The row number of a title is passed on as selectIndex when it is tapped, so changing this
    // order changes which number each title sends.
    m_baseInfoArr = {QStringLiteral("基本信息"), QStringLiteral("销售信息"), QStringLiteral("保险信息")};
    // With no index set, the first build takes the session's current vehicle instead of a
    // position.
    m_selectedIndex = unsetIndex;
    m_vehicleAfterAddNew.reset();
    // A successful delete posts this same notification, so the reload after a delete also comes
    // through this observer.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::refresh_my_vehicles,
                                                    [this](const Notification &) { getVehicle(); });
}

void UserVehicleInfoViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Reloading on each appearance picks up changes made on a screen that was pushed from here,
    // such as an added vehicle.
    getVehicle();
}

// The new width is given to the view and the scroll view here. The panels take their widths from
// pageWidth() when they are built, so this method does not lay them out again.
void UserVehicleInfoViewController::setFrame(const QRect &frame)
{
    view()->setGeometry(frame);
    if (m_scrollView)
        m_scrollView->setGeometry(0, 0, frame.width(), frame.height());
}

void UserVehicleInfoViewController::getVehicle()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::availableObjList(), VehicleListRequest);
}

// --- building -----------------------------------------------------------------------------------

void UserVehicleInfoViewController::refrshVehicleView()
{
    // The page with vehicles is built anew, not patched, on each list result. The branches remove
    // each other's view, so the notice and the content do not stay on screen together. Deleting a
    // null pointer does nothing, so it does not matter which was shown before.
    if (hasVehicles()) {
        delete m_noCarView.data();
        initView();
        return;
    }
    delete m_scrollView.data();
    delete m_noCarView.data();
    m_noCarView = new QWidget(view());
    m_noCarView->setObjectName(QStringLiteral("NoCarView"));
    m_noCarView->setGeometry(0, 0, pageWidth(), 300);
    createNOCarView();
}

void UserVehicleInfoViewController::createNOCarView()
{
    const int w = pageWidth();
    Label *message = Fenwold::Label::boldLabelDefaultWithFrameWithFontWithColor(QRect(0, 0, w, 200), 2, QColor(Qt::black));
    message->setParent(m_noCarView);
    message->setObjectName(QStringLiteral("noCarLabel"));
    message->setTextAlignment(Qt::AlignCenter);
    message->setText(QStringLiteral("您当前未添加车辆，请添加车辆吧~"));
    Button *add = makeButton(QStringLiteral("添加车辆"), kBlue, AddVehicleTag, m_noCarView);
    add->setGeometry(kMargin, 200, w - 2 * kMargin, kButtonHeight);
    // Qt does not show a child that is added to an already visible parent, hence the explicit call
    // once the contents are in place.
    m_noCarView->show();
}

// The tag decides what the button does. The caller sets the geometry or hands the button to
// placeInContent(), which is why the parent may be null at first.
Button *UserVehicleInfoViewController::makeButton(const QString &title, const QString &color, int tag, QWidget *parent)
{
    auto *button = new Button(parent);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(Fenwold::Color::colorWithHexString(color));
    button->setTag(tag);
    // The tag is read at the click, not captured at creation, so refreshCurrVehicleData() can turn
    // a delete button into an unbind button with setTag() alone.
    connect(button, &Button::clicked, this, [this, button]() { btnAction(button->tag()); });
    button->show();
    return button;
}

void UserVehicleInfoViewController::placeInContent(QWidget *widget, const QRect &frame)
{
    m_scrollView->addContentSubview(widget, frame);
}

void UserVehicleInfoViewController::initView()
{
    delete m_scrollView.data();
    m_scrollView = new ScrollView(view());
    m_scrollView->setObjectName(QStringLiteral("vehicleContent"));
    m_scrollView->setGeometry(0, 0, pageWidth(), view()->height());
    // The Window colour of the palette is painted by a child widget when it fills its own
    // background, so this flag and the palette belong together.
    m_scrollView->setAutoFillBackground(true);
    QPalette palette = m_scrollView->palette();
    palette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(QStringLiteral("F5F5F5")));
    m_scrollView->setPalette(palette);
    m_scrollView->setScrollDelegate(this);
    m_scrollView->show();

    // The order matters: this call settles m_curVehicle and the index, createServiceView() reads
    // that vehicle for its first layout, and refreshCurrVehicleData() needs the buttons and labels
    // made before it.
    createVehicleInfoView();
    createBaseInfoView();
    createServiceView();
    refreshCurrVehicleData(m_curVehicle);
}

void UserVehicleInfoViewController::createVehicleInfoView()
{
    // Must run before the pager is made, since it sets the index that the pager is given at the
    // end.
    processCurrentVehicleInfo();
    const QList<VehiclePtr> data = sessionVehicles();
    const QRect frame(0, 0, pageWidth(), kPagerHeight);
    m_pScrollView = new VehicleScrollView(frame, data);
    m_pScrollView->setObjectName(QStringLiteral("PScrollView"));
    // The pager keeps the callback, so it holds a guarded pointer and does nothing once the page
    // is gone.
    QPointer<UserVehicleInfoViewController> self(this);
    m_pScrollView->setRefreshCurrVehicle([self](const VehiclePtr &vehicle) {
        if (!self)
            return;
        self->refreshCurrVehicleData(vehicle);
        const QList<VehiclePtr> own = self->hasVehicles() ? *self->m_availableObjList->detail.privates : QList<VehiclePtr>();
        // The index is cleared and then looked up by pointer, not by objId. This works because the
        // list reply puts the same list object into the page and the session, and the pager was
        // filled from the session. A vehicle that is not found leaves the index unset.
        self->m_selectedIndex = unsetIndex;
        for (int i = 0; i < own.size(); ++i)
            if (own.at(i) == vehicle)
                self->m_selectedIndex = i;
    });
    placeInContent(m_pScrollView, frame);
    m_pScrollView->setCurrentSelectedIndex(m_selectedIndex, false);
}

void UserVehicleInfoViewController::createBaseInfoView()
{
    // The list starts at 120 + 14 = 134. Its height of 132 is three rows of 44, which is why
    // scrolling can be off; another title or row height needs a new kArchiveHeight.
    const QRect frame(kMargin, kPagerHeight + kMargin, pageWidth() - 2 * kMargin, kArchiveHeight);
    m_tableView = new TableView(TableView::Style::Plain);
    m_tableView->setObjectName(QStringLiteral("archiveList"));
    // The size is set before the reload because the cells take the width of their separator line
    // from the table.
    m_tableView->resize(frame.size());
    m_tableView->setScrollEnabled(false);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setRowHeight(44);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    placeInContent(m_tableView, frame);
    m_tableView->reloadData();
}

void UserVehicleInfoViewController::createServiceView()
{
    const int w = pageWidth();
    // The panels are stacked from here with gaps of 14: the list ends at 266, the service panel
    // covers 280 to 346, sharing 360 to 405 and the add button 419 to 463.
    const int listBottom = kPagerHeight + kMargin + kArchiveHeight;

    const QRect serviceFrame(kMargin, listBottom + kMargin, w - 2 * kMargin, 66);
    m_servicePanel = new QWidget;
    m_servicePanel->setAutoFillBackground(true);
    QPalette white = m_servicePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_servicePanel->setPalette(white);
    m_servicePanel->resize(serviceFrame.size());
    // The dates start at 14 and end 116 before the right edge. The button starts 102 before it,
    // which leaves a gap of 14.
    const int dateWidth = serviceFrame.width() - 130;
    m_startDate = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(QRect(14, 14, dateWidth, 22), 0, QColor(Qt::black));
    m_startDate->setParent(m_servicePanel);
    m_startDate->setAdjustsFontSizeToFitWidth(true);
    m_endDate = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(QRect(14, 36, dateWidth, 22), 0, QColor(Qt::black));
    m_endDate->setParent(m_servicePanel);
    m_endDate->setAdjustsFontSizeToFitWidth(true);
    m_buyServiceBtn = makeButton(QStringLiteral("绑定设备"), kBlue, BindDeviceTag, m_servicePanel);
    m_buyServiceBtn->setGeometry(serviceFrame.width() - 102, 21, 88, 24);
    placeInContent(m_servicePanel, serviceFrame);

    // QRect::bottom() is y + height - 1, so 1 is added to get the true lower edge: 280 + 66 - 1 +
    // 1 = 346, and the panel starts at 360.
    const QRect shareFrame(kMargin, serviceFrame.bottom() + 1 + kMargin, w - 2 * kMargin, 45);
    m_shareCheck = new QWidget;
    m_shareCheck->setAutoFillBackground(true);
    m_shareCheck->setPalette(white);
    m_shareCheck->resize(shareFrame.size());
    m_shareLabel = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(QRect(14, 0, 220, 44), 0, QColor(Qt::black));
    m_shareLabel->setParent(m_shareCheck);
    m_shareLabel->setAdjustsFontSizeToFitWidth(true);
    m_shareLabel->setProperty("tag", int(ShareLabelTag));
    m_shareLabel->setText(QStringLiteral("车辆分享(%1)").arg(textOrDashes(m_curVehicle ? m_curVehicle->serviceTypeName : QString())));
    m_switchBtn = new Switch(m_shareCheck);
    // Right aligned with a margin of 14, as 65 - 51 = 14, and centred by whole numbers: (45 - 31)
    // / 2 = 7.
    m_switchBtn->setGeometry(shareFrame.width() - 65, (shareFrame.height() - 31) / 2, 51, 31);
    m_switchBtn->setTag(ShareSwitchTag);
    m_switchBtn->setOnTintColor(Fenwold::Color::colorWithHexString(kBlue));
    connect(m_switchBtn, &Switch::valueChanged, this, [this]() { btnAction(ShareSwitchTag); });
    placeInContent(m_shareCheck, shareFrame);

    const QRect addFrame(kMargin, shareFrame.bottom() + 1 + kMargin, w - 2 * kMargin, kButtonHeight);
    m_addBtn = makeButton(QStringLiteral("添加车辆"), kBlue, AddVehicleTag, nullptr);
    placeInContent(m_addBtn, addFrame);

    // Created even for a vehicle without Wi-Fi and then hidden, because a move of the pager to
    // another vehicle shows or hides this same button without a rebuild.
    m_wifiMangerBtn = makeButton(QStringLiteral("车载Wi-Fi管理"), kBlue, WifiTag, nullptr);
    const bool wifi = m_curVehicle && isSet(m_curVehicle->haveAuth);
    const QRect wifiFrame(kMargin, addFrame.bottom() + 1 + kMargin, w - 2 * kMargin, kButtonHeight);
    placeInContent(m_wifiMangerBtn, wifiFrame);
    m_wifiMangerBtn->setVisible(wifi);

    // The delete button moves up into the free place when Wi-Fi is hidden: its top is 535 with the
    // Wi-Fi button and 477 without.
    const int delTop = (wifi ? wifiFrame.bottom() + 1 : addFrame.bottom() + 1) + kMargin;
    m_delVehicleBtn = makeButton(QStringLiteral("删除车辆"), kRed, DeleteVehicleTag, nullptr);
    const QRect delFrame(kMargin, delTop, w - 2 * kMargin, kButtonHeight);
    placeInContent(m_delVehicleBtn, delFrame);
    m_scrollView->setContentSize(QSizeF(m_scrollView->width(), delFrame.bottom() + 1 + 50));
}

// --- choosing and showing -------------------------------------------------------------------------

void UserVehicleInfoViewController::processCurrentVehicleInfo()
{
    // Chooses the index in this order: the session's current vehicle when none is set, else a
    // vehicle just added, else the index as it stands. An empty list changes nothing, so
    // m_curVehicle keeps its old value.
    const QList<VehiclePtr> vehicles = sessionVehicles();
    if (vehicles.isEmpty())
        return;
    if (m_selectedIndex == unsetIndex) {
        const UserDataPtr session = Session::current();
        const VehiclePtr current = session ? session->curSelectedVechile() : nullptr;
        // The search goes by objId because each list reply creates new vehicle objects, so
        // pointers kept from an earlier list would not match.
        if (current)
            m_selectedIndex = positionOf(vehicles, current->objId);
    } else if (m_vehicleAfterAddNew) {
        const int added = positionOf(vehicles, m_vehicleAfterAddNew->objId);
        if (added != unsetIndex)
            m_selectedIndex = added;
        // Dropped after one use, whether it was found or not, so that later builds do not jump
        // back to the added vehicle.
        m_vehicleAfterAddNew.reset();
    }
    // The list may have become shorter since the index was set. After deleting the last of three
    // vehicles the index 2 meets a size of 2 and becomes 1.
    if (m_selectedIndex >= vehicles.size())
        m_selectedIndex = int(vehicles.size()) - 1;
    m_curVehicle = vehicles.at(m_selectedIndex);
}

void UserVehicleInfoViewController::refreshCurrVehicleData(const VehiclePtr &vehicle)
{
    // Set before the null test, so a null vehicle clears the choice and the actions that need a
    // vehicle then return early.
    m_curVehicle = vehicle;
    if (!vehicle) {
        // Only a page without vehicles is redrawn: a page that has them would build itself anew
        // without a vehicle again.
        if (!hasVehicles())
            refrshVehicleView();
        return;
    }
    // While the page is being built the pager may report its vehicle before the panels exist.
    if (!m_scrollView || !m_delVehicleBtn || !m_startDate)
        return;
    m_startDate->setText(QStringLiteral("服务开始时间:  %1").arg(textOrDashes(vehicle->contractStartDate)));
    m_endDate->setText(QStringLiteral("服务结束时间:  %1").arg(textOrDashes(vehicle->contractEndDate)));

    // Title, colour and tag change together in both branches because the tag alone decides the
    // action. For a bound vehicle the button is prepared for buying service but stays hidden.
    const bool bound = vehicle->isBind != 0;
    if (bound) {
        m_buyServiceBtn->setTitle(QStringLiteral("购买服务"));
        m_buyServiceBtn->setBackgroundColor(Fenwold::Color::colorWithHexString(kBlue));
        m_buyServiceBtn->setTag(BuyServiceTag);
        m_buyServiceBtn->hide();
    } else {
        m_buyServiceBtn->setTitle(QStringLiteral("绑定设备"));
        m_buyServiceBtn->setBackgroundColor(Fenwold::Color::colorWithHexString(kPurple));
        m_buyServiceBtn->setTag(BindDeviceTag);
        m_buyServiceBtn->show();
    }

    const int w = pageWidth();
    // This frame is a QRectF, whose bottom() is y + height with no 1 taken off, so nothing is
    // added here: 419 + 44 + 14 = 477, the same place as in createServiceView(). The Wi-Fi frame
    // below is a QRect, so its edge is computed from y and height.
    const QRectF addFrame = m_scrollView->contentFrame(m_addBtn);
    const bool wifi = isSet(vehicle->haveAuth);
    const QRect wifiFrame(kMargin, int(addFrame.bottom()) + kMargin, w - 2 * kMargin, kButtonHeight);
    if (wifi)
        m_scrollView->setContentFrame(m_wifiMangerBtn, wifiFrame);
    m_wifiMangerBtn->setVisible(wifi);

    const int delTop = int(wifi ? wifiFrame.y() + wifiFrame.height() : addFrame.bottom()) + kMargin;
    const QRect delFrame(kMargin, delTop, w - 2 * kMargin, kButtonHeight);
    m_scrollView->setContentFrame(m_delVehicleBtn, delFrame);
    // The three conditions must hold together. A bound vehicle with a contract that is overdue
    // still gets the delete button, as does an unbound one.
    const bool underContract = bound && vehicle->existsContract != 0 && vehicle->contractOverdue != 1;
    if (underContract) {
        m_delVehicleBtn->setTitle(QStringLiteral("解绑车辆"));
        m_delVehicleBtn->setBackgroundColor(Fenwold::Color::colorWithHexString(kPurple));
        m_delVehicleBtn->setTag(UnbindTag);
        m_delVehicleBtn->hide();
        // The hidden button's height is left out of the scroll range. Without Wi-Fi that gives 477
        // + 50 = 527, against 477 + 44 + 50 = 571 when the delete button is shown.
        m_scrollView->setContentSize(QSizeF(m_scrollView->width(), delFrame.y() + 50));
    } else {
        m_delVehicleBtn->setTitle(QStringLiteral("删除车辆"));
        m_delVehicleBtn->setBackgroundColor(Fenwold::Color::colorWithHexString(kRed));
        m_delVehicleBtn->setTag(DeleteVehicleTag);
        m_delVehicleBtn->show();
        m_scrollView->setContentSize(QSizeF(m_scrollView->width(), delFrame.y() + delFrame.height() + 50));
    }

    // Any value of ispublic other than 1 counts as not shared, and the label then leaves out the
    // share type.
    m_switchBtn->setOn(vehicle->ispublic == 1);
    if (vehicle->ispublic != 1)
        m_shareLabel->setText(QStringLiteral("车辆分享"));
    else
        m_shareLabel->setText(QStringLiteral("车辆分享(%1)").arg(Fenwold::String::isStringEmptyOrBlank(vehicle->serviceTypeName)
                                                                  ? QStringLiteral("--")
                                                                  : vehicle->serviceTypeName));
}

void UserVehicleInfoViewController::onVehicleChoiced(const Notification &)
{
    const AppDelegate *app = AppDelegate::sharedDelegate();
    // Outside the home navigation stack the index is cleared, so the next step follows the
    // session's current vehicle. Within the home stack the page's own index is kept.
    if (!app || navigationController() != app->homeNavController())
        m_selectedIndex = unsetIndex;
    processCurrentVehicleInfo();
    if (m_pScrollView)
        m_pScrollView->setCurrentSelectedIndex(m_selectedIndex, false);
}

// --- actions ------------------------------------------------------------------------------------

void UserVehicleInfoViewController::btnAction(int tag)
{
    QPointer<UserVehicleInfoViewController> self(this);
    // A copy of the pointer lets the alerts below act on the vehicle that was shown at the tap,
    // even if m_curVehicle is replaced before the user answers.
    const VehiclePtr vehicle = m_curVehicle;
    switch (tag) {
    case AddVehicleTag: {
        // Runs later, when the add screen reports its vehicle. It just stores it; the selection
        // follows in processCurrentVehicleInfo() once the list is built again.
        const ScreenBlock added = [self](const QVariant &granted) {
            if (self)
                self->m_vehicleAfterAddNew = ModelMapper::fromJson<GrantedVehicle>(QJsonObject::fromVariantMap(granted.toMap()));
        };
        pushScreen(ScreenRegistry::create(QStringLiteral("AddVehicleViewController"),
                                          {{QStringLiteral("addSuccessBlock"), QVariant::fromValue(added)}}));
        break;
    }
    case BuyServiceTag:
    case BindDeviceTag: {
        if (!vehicle)
            return;
        pushScreen(ScreenRegistry::create(
            QStringLiteral("VehicleSettingViewController"),
            {{QStringLiteral("vehicle"), ModelMapper::toJson(GrantedVehicle::fromVehicle(*vehicle)).toVariantMap()}}));
        break;
    }
    case UnbindTag:
    case DeleteVehicleTag: {
        if (!vehicle)
            return;
        // Both actions share one alert and differ in its texts and in the request sent after it is
        // confirmed.
        const bool unbind = tag == UnbindTag;
        Utility::showAlertWithTitile(
            unbind ? QStringLiteral("解绑设备") : QStringLiteral("删除车辆"),
            (unbind ? QStringLiteral("您确定解绑车辆 %1 ？") : QStringLiteral("您确定删除车辆 %1 ？")).arg(vehicle->lpno),
            [self, vehicle, unbind](int buttonIndex, AlertView *) {
                // The index follows the order of the button titles given below: 0 is cancel and 1
                // confirms.
                if (!self || buttonIndex != 1)
                    return;
                self->showWindowProgress();
                if (unbind)
                    self->startHttpConnectionWithRequestDataWithTag(NetProtocolDict::unBindDeviceVehicle(vehicle->objId),
                                                                    UnbindRequest);
                else
                    self->startHttpConnectionWithRequestDataWithTagWithObject(
                        NetProtocolDict::delVehicle(vehicle->objId), DeleteVehicleRequest, QVariant::fromValue(vehicle));
            },
            {QStringLiteral("取消"), QStringLiteral("确定")});
        break;
    }
    case WifiTag:
        if (!vehicle)
            return;
        pushScreen(ScreenRegistry::create(QStringLiteral("CurrentWIFIStateViewController"),
                                          {{QStringLiteral("supportWifi"), isSet(vehicle->haveAuth)},
                                           {QStringLiteral("vehicleID"), vehicle->objId}}));
        break;
    case ShareSwitchTag:
        if (!vehicle || !m_switchBtn)
            return;
        // The switch has already moved when this runs, so isOn() is what the user wants, not what
        // the server holds. Off ends sharing at once; on leads to the form, with a question first
        // if the vehicle is hidden.
        if (!m_switchBtn->isOn()) {
            toggleVehicle2NonShareState();
        } else if (vehicle->invisibleStatus != 1) {
            openShareForm(false);
        } else {
            Utility::showAlertWithTitile(
                QString(), QStringLiteral("开启该功能会导致隐匿行踪关闭，您确定要开启么？"),
                [self](int buttonIndex, AlertView *) {
                    if (!self)
                        return;
                    if (buttonIndex == 1)
                        self->openShareForm(true);
                    else if (self->m_switchBtn)
                        self->m_switchBtn->setOn(false, true);
                },
                {QStringLiteral("取消"), QStringLiteral("确定")});
        }
        break;
    default:
        break;
    }
}

void UserVehicleInfoViewController::openShareForm(bool endHiddenMode)
{
    if (!m_curVehicle)
        return;
    QPointer<UserVehicleInfoViewController> self(this);
    // Holds the switch that was tapped. A reload can replace m_switchBtn while the form is open,
    // and this pointer becomes null if the old switch is deleted.
    QPointer<Switch> shareSwitch(m_switchBtn);
    const ScreenBlock result = [self, shareSwitch, endHiddenMode](const QVariant &outcome) {
        if (!self)
            return;
        // The form reports 2 when the vehicle was shared. Hidden mode is ended after that and not
        // before, so leaving the form without sharing keeps the vehicle hidden and sets the switch
        // back to off.
        if (outcome.toInt() == 2) {
            if (endHiddenMode)
                self->setVehicleHidden(0);
        } else if (shareSwitch) {
            shareSwitch->setOn(false, true);
        }
    };
    pushScreen(ScreenRegistry::create(QStringLiteral("PublicVehicleViewController"),
                                      {{QStringLiteral("vehicleId"), m_curVehicle->objId},
                                       {QStringLiteral("resultBlock"), QVariant::fromValue(result)}}));
}

// Changes no vehicle data itself. Success reloads the list, and a failure moves the switch back to
// on.
void UserVehicleInfoViewController::toggleVehicle2NonShareState()
{
    if (!m_curVehicle)
        return;
    showWindowProgress();
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::transformVehiclePublicStateVehicleStateDes(m_curVehicle->objId, 0, QJsonValue::Undefined),
        ShareOffRequest);
}

void UserVehicleInfoViewController::setVehicleHidden(int state)
{
    if (!m_curVehicle)
        return;
    showWindowProgress();
    // The vehicle travels with the request, so the reply updates the one it was sent for even if
    // another has been chosen meanwhile.
    startHttpConnectionWithRequestDataWithTagWithObject(
        NetProtocolDict::transformVehicleInvisibleStateVehicleState(m_curVehicle->objId, state), InvisibleRequest,
        QVariant::fromValue(m_curVehicle));
}

// --- replies ------------------------------------------------------------------------------------

void UserVehicleInfoViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                      const QJsonObject &reply)
{
    BaseViewController::connectionSuccessedWithDictionary(connection, reply);
    hideWindowProgress();
    switch (connection->tag()) {
    case VehicleListRequest: {
        m_availableObjList = ModelMapper::fromJson<AvailableObjList>(reply);
        // Swaps the chosen vehicle for its new object with the same objId, so the page does not go
        // on with old data. If it is no longer listed, the old object stays until a build chooses
        // another.
        if (m_curVehicle && m_availableObjList->detail.privates) {
            const QList<VehiclePtr> &fresh = *m_availableObjList->detail.privates;
            const int at = positionOf(fresh, m_curVehicle->objId);
            if (at != unsetIndex)
                m_curVehicle = fresh.at(at);
        }
        // Must come before the rebuild, because the pager and processCurrentVehicleInfo() read the
        // list from the session.
        if (const UserDataPtr session = Session::current())
            session->setAvailableObjList(m_availableObjList);
        refrshVehicleView();
        break;
    }
    case ShareOffRequest:
        getVehicle();
        break;
    case DeleteVehicleRequest:
        // Reaches this page's own observer, which reloads the list, along with any other
        // observers.
        NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
        break;
    case UnbindRequest:
        if (m_curVehicle) {
            // The vehicle is changed in place without a reload. With isBind at 0 the refresh shows
            // the bind button and turns the unbind button into delete.
            m_curVehicle->isBind = 0;
            refreshCurrVehicleData(m_curVehicle);
        }
        break;
    case InvisibleRequest: {
        const VehiclePtr vehicle = connection->obj().value<VehiclePtr>();
        // The new state is read back from the parameters that were sent, since the reply is not
        // consulted for it. Only 1 means hidden; a missing value converts to 0.
        const QJsonObject sent = connection->paramDictionary().toJsonObject();
        const int state = sent.value(QStringLiteral("params")).toObject().value(QStringLiteral("invisibleState")).toVariant().toInt();
        const int status = state == 1 ? 1 : 0;
        if (vehicle)
            vehicle->invisibleStatus = status;
        const UserDataPtr session = Session::current();
        const VehiclePtr current = session ? session->curSelectedVechile() : nullptr;
        // The session's current vehicle may be a separate object for the same objId, so it is
        // updated as well.
        if (vehicle && current && current->objId == vehicle->objId)
            current->invisibleStatus = status;
        break;
    }
    default:
        break;
    }
}

void UserVehicleInfoViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    BaseViewController::connectionFailedWithError(connection, error);
    hideWindowProgress();
    switch (connection->tag()) {
    case VehicleListRequest: {
        const QVariantMap &body = error.userInfo();
        // A result in the error's body takes precedence over the error code, which serves when the
        // body has none.
        const int result = body.contains(QStringLiteral("result")) ? body.value(QStringLiteral("result")).toInt() : error.code();
        if (result == kNoVehicleResult)
            m_availableObjList.reset();
        // Drawn again after any failure: from the last list if one is kept, otherwise as the
        // notice without vehicles, which also covers a first load that failed.
        refrshVehicleView();
        break;
    }
    case ShareOffRequest:
        Utility::showHttpErrorMessage(error);
        // The vehicle is still shared on the server's side as far as the page knows, so the switch
        // returns to on.
        if (m_switchBtn)
            m_switchBtn->setOn(true, true);
        break;
    default:
        Utility::showHttpErrorMessage(error);
        break;
    }
}

// --- archive entries ----------------------------------------------------------------------------

int UserVehicleInfoViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_baseInfoArr.size());
}

TableViewCell *UserVehicleInfoViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                            const IndexPath &indexPath)
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default, QString());
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    QFont font = cell->textLabel()->font();
    font.setPixelSize(14);
    cell->textLabel()->setFont(font);
    // value() gives an empty string for a row outside the list, where at() would need a valid
    // index.
    cell->textLabel()->setText(m_baseInfoArr.value(indexPath.row));
    // Each row but the last gets a line. It lies at 43 with a height of 1, the bottom of a 44 high
    // row, so it depends on the row height set in createBaseInfoView().
    if (indexPath.row < m_baseInfoArr.size() - 1) {
        auto *line = new QWidget(cell);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Fenwold::Color::colorWithHexString(QStringLiteral("#B6B6B6")));
        line->setPalette(palette);
        line->setGeometry(10, 43, tableView->width() - 20, 1);
    }
    return cell;
}

void UserVehicleInfoViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    pushScreen(ScreenRegistry::create(QStringLiteral("VehicleArchivesViewController"),
                                      {{QStringLiteral("selectIndex"), indexPath.row},
                                       {QStringLiteral("vehicle"), QVariant::fromValue(m_curVehicle)}}));
}
