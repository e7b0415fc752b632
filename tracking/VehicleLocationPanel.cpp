// The panel part of VehicleLocationViewController: the bottom panel and its entries, the location
// and real-time condition buttons and the callout's hide and share switches.

#include "VehicleLocationViewController.h"

#include "AppWindow.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KVDLocationNavigation.h"
#include "KZHttpConnection.h"
#include "Label.h"
#include "MapView.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Switch.h"
#include "TabBarController.h"
#include "TapGesture.h"
#include "Toast.h"
#include "TrackReplies.h"
#include "UserData.h"
#include "AppDelegate.h"
#include "Utility.h"
#include "VehicleAnnotation.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the panel and its entries, so that the tap area of an entry covers the full height of
// the panel.
constexpr int kPanelHeight = 74;

// The first two texts are about currentVehicle() and stop an action before it starts. The last two
// explain why the marker has no position to show.
const QString kNotBound = u"您还没有绑定车机，请先绑定车机"_s;
const QString kNoContract = u"您还没有与服务商签订服务合同，所以暂时没有实时数据无法正常使用!"_s;
const QString kMarkerNotBound = u"当前车辆没有绑定车机，无法获取到位置信息！"_s;
const QString kNoPosition = u"当前车辆暂无位置信息！"_s;

QPixmap pixmap(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

void toast(const QString &text)
{
    Toast::showText(text, AppWindow::keyWindow(), Toast::defaultDuration);
}

bool isAtZero(MapCoordinate c)
{
    return c.latitude == 0 && c.longitude == 0;
}

// Builds a tappable column 50 wide: the icon is centred by (50 - 20) / 2 = 15, and the caption
// below it covers 39 to 59. The parent owns the column, and the column owns its icon and label.
QWidget *entry(QWidget *parent, int x, const QString &image, const QString &title)
{
    auto *view = new QWidget(parent);
    view->setGeometry(x, 0, 50, kPanelHeight);
    auto *icon = new ImageView(pixmap(image), view);
    icon->setGeometry(15, 15, 20, 20);
    Label *label = Fenwold::Label::labelDefaultWithFrameWithFontWithColor(QRect(0, 39, 50, 20), -4, u"#005bac"_s);
    label->setParent(view);
    label->setTextAlignment(Qt::AlignCenter);
    label->setText(title);
    return view;
}

// A line of 44 in a panel of 74 leaves 15 above and below.
QWidget *separator(QWidget *parent, int x, const QColor &color)
{
    auto *line = new QWidget(parent);
    line->setGeometry(x, 15, 1, 44);
    Fenwold::View::setBackgroundColor(line, color);
    return line;
}

// The switch a panel request was sent for, if it still exists.
Switch *senderSwitch(KZHttpConnection *connection)
{
    // Null if the request was sent without a switch or the switch has been destroyed since;
    // callers must check.
    return connection->obj().toMap().value(u"switch"_s).value<QPointer<Switch>>();
}

} // namespace

// Builds the panel on the first call with true and afterwards just brings it back to the front. A
// call with false does nothing; it does not hide the panel. The positions and the state text set
// here are not computed again on later calls.
void VehicleLocationViewController::showSliderView(bool show)
{
    if (!show)
        return;
    QWidget *root = view();
    const int w = root->width();
    if (!m_bottomContainer) {
        auto *panel = new QWidget(root);
        Fenwold::View::setBackgroundColor(panel, Fenwold::Color::colorWithHexString(u"#FAFAFA"_s));
        Fenwold::View::setShadow(panel, Qt::black, 0.6, QSizeF(0, 2), 3);
        // The tap handlers belong to widgets under the view, so they check that the controller
        // still exists before calling it.
        QPointer<VehicleLocationViewController> self(this);
        QWidget *navi = entry(panel, 10, u"bsk_common_navigation"_s, u"车位导航"_s);
        TapGesture::attach(navi, [self] {
            if (self)
                self->naviToVehicle();
        });
        QWidget *record = entry(panel, w - 60, u"bsk_common_travel"_s, u"行车记录"_s);
        // panelConnectionSuccessed() finds the entry by this tag to show or hide it.
        Fenwold::View::setTag(record, kDrivingRecordEntryTag);
        TapGesture::attach(record, [self] {
            if (self)
                self->openDrivingRecord();
        });
        separator(panel, 70, QColor(0, 0, 0, 51));
        separator(panel, w - 70, Fenwold::Color::lightGray());

        // Moves a label the controller already has into the panel. Qt hides a widget when its
        // parent is set, so show() is needed.
        const auto place = [panel](Label *label, const QRect &frame, const QFont &font, const QColor &color) {
            label->setParent(panel);
            label->setGeometry(frame);
            label->setFont(font);
            label->setTextColor(color);
            label->show();
        };
        // The left line is at 70 and 1 wide, which leaves a gap of 10.
        const int x = 81;
        place(m_lpnoLabel, QRect(x, 7, 100, 20), Fenwold::Label::defaultFont(0, true), Qt::black);
        // Ends 10 before the right line: at a width of 375 the label covers 195 to 295 and the
        // line is at 305.
        place(m_speedLabel, QRect(w - 70 - 10 - 100, 7, 100, 20), Fenwold::Label::defaultFont(0, false), Qt::black);
        m_speedLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(m_updateTimeLabel, QRect(x, 27, 200, 20), Fenwold::Label::defaultFont(0, false), Qt::black);
        place(m_vehicleState, QRect(x, 47, 190, 20), Fenwold::Label::defaultFont(-2, false),
              Fenwold::Color::colorWithHexString(u"#005bac"_s));

        // A missing vehicle gets the same text as one without a contract. An invisibleStatus other
        // than 0 or 1 leaves the label's text as it was.
        const VehiclePtr vehicle = currentVehicle();
        if (!vehicle || vehicle->existsContract == 0)
            m_vehicleState->setText(u"未绑定车机无车辆位置"_s);
        else if (vehicle->invisibleStatus == 1)
            m_vehicleState->setText(u"车辆处于隐藏状态"_s);
        else if (vehicle->invisibleStatus == 0)
            m_vehicleState->setText(u"车辆处于公开状态"_s);

        const int y = visibleHeight() - kPanelHeight;
        panel->setGeometry(0, y, w, kPanelHeight);
        m_bottomContainer = panel;
    }
    m_bottomContainer->show();
    m_bottomContainer->raise();
}

void VehicleLocationViewController::showRealConditionBtn(bool show)
{
    if (!show || !m_mapView)
        return;
    if (!m_btnUserLocation) {
        // The button is kept in m_btnUserLocation, but its tag decides what btnAction() does with
        // a click, here opening the real-time conditions.
        auto *button = new Button(m_mapView);
        button->setGeometry(view()->width() - 60, 20, 40, 40);
        button->setImage(pixmap(u"bsk_mycar_menu_real_time_condition"_s));
        button->setTag(kRealConditionButtonTag);
        connect(button, &Button::clicked, this, [this, button] { btnAction(button); });
        m_btnUserLocation = button;
    }
    // Attaches the button to the present map view again on later calls; setting the parent hides
    // it, so show() has to follow.
    m_btnUserLocation->setParent(m_mapView);
    m_btnUserLocation->show();
    m_btnUserLocation->raise();
}

// Asks whether the driving record entry is to be offered. Without a vehicle the request still goes
// out, with a JSON null as the id. The answer arrives in panelConnectionSuccessed() and takes
// effect only if the panel has been built by then.
void VehicleLocationViewController::getDrivingRecordSwitch()
{
    const VehiclePtr vehicle = currentVehicle();
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::getDrivingRecordSwitchByVehicleId(vehicle ? QJsonValue(vehicle->objId) : QJsonValue()),
        kDrivingRecordSwitchTag);
}

void VehicleLocationViewController::btnAction(Button *sender)
{
    if (!sender)
        return;
    const VehiclePtr vehicle = currentVehicle();
    if (sender->tag() == kRealConditionButtonTag) {
        // Binding is tested before the contract, so a vehicle lacking both gets the binding
        // message. Without a vehicle neither test applies and the screen opens.
        if (vehicle && vehicle->isBind == 0)
            toast(kNotBound);
        else if (vehicle && vehicle->existsContract == 0)
            toast(kNoContract);
        else
            pushScreen(ScreenRegistry::create(u"RealConditionViewController"_s));
        return;
    }
    if (sender->tag() != kLocationButtonTag || !m_mapView)
        return;
    const auto centreOnUser = [this] {
        const MapCoordinate user = MapUserLocation::fixOrInvalid(m_mapView->userLocation());
        // Without a usable user position the map stays where it is.
        if (Utility::SafeLocation(user))
            m_mapView->setCenterCoordinate(user, true);
    };
    // With no vehicle to switch to, the button just centres on the user and keeps its selected
    // state and icon.
    if (!vehicle || vehicle->existsContract == 0) {
        centreOnUser();
        return;
    }
    // The button alternates between two targets, and its icon shows the next one. From unselected,
    // a press centres on the user and shows the car icon; the next press goes to the vehicle and
    // shows the person icon.
    sender->setSelected(!sender->isSelected());
    if (sender->isSelected()) {
        centreOnUser();
        sender->setImage(pixmap(u"bsk_common_location_car"_s));
        return;
    }
    sender->setImage(pixmap(u"bsk_common_location_people"_s));
    const MapCoordinate at = m_vehicleAnnotation ? m_vehicleAnnotation->coordinate() : MapCoordinate();
    if (!isAtZero(at)) {
        // Sets the zoom as well as the centre: 0.01 degrees is about 1.1 km from north to south.
        // centreOnUser sets the centre alone.
        m_mapView->setRegion(MapRegion(at, CoordinateSpan(0.01, 0.01)), true);
        return;
    }
    const VehiclePtr marked = m_vehicleAnnotation ? m_vehicleAnnotation->vehicle() : nullptr;
    toast(marked && marked->isBind == 0 ? kMarkerNotBound : kNoPosition);
}

void VehicleLocationViewController::naviToVehicle()
{
    const VehiclePtr vehicle = currentVehicle();
    if (vehicle && vehicle->isBind == 0) {
        toast(kNotBound);
        return;
    }
    // Without a current vehicle both checks pass, and the marker's position decides whether
    // navigation starts.
    if (vehicle && vehicle->existsContract == 0) {
        toast(kNoContract);
        return;
    }
    if (!m_vehicleAnnotation || !m_mapView)
        return;
    const MapCoordinate at = m_vehicleAnnotation->coordinate();
    if (isAtZero(at)) {
        const VehiclePtr marked = m_vehicleAnnotation->vehicle();
        toast(marked && marked->isBind == 0 ? kMarkerNotBound : kNoPosition);
        return;
    }
    // The map's coordinates are GCJ-02 and the navigation gets WGS-84. Both ends must be
    // converted, since the two systems can differ by hundreds of metres.
    const MapCoordinate from = CoordinateConverter::gcj02ToWgs84(m_mapView->userLocation()->coordinate());
    const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(at);
    KVDLocationNavigation::getInstance().mapNaviFromCoorNameFromCoorToNameToComplete(from, u"我的位置"_s, to,
                                                                                    u"车辆位置"_s);
}

void VehicleLocationViewController::openDrivingRecord()
{
    // Depends on the marker's record rather than on currentVehicle(); a tap does nothing until the
    // marker has one.
    if (m_vehicleAnnotation && m_vehicleAnnotation->vehicle())
        pushScreen(ScreenRegistry::create(u"DrivingRecordViewController"_s));
}

// Runs after the switch has flipped, so isOn() is the state the user wants. Showing the vehicle
// again is requested at once; hiding a shared vehicle needs a confirmation first, because it also
// ends the sharing once the hide request succeeds.
void VehicleLocationViewController::toggleHideVehicle(Switch *sender)
{
    if (!sender)
        return;
    if (!sender->isOn()) {
        setVehicleHidden(false, sender);
        return;
    }
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle || vehicle->ispublic == 0) {
        setVehicleHidden(true, sender);
        return;
    }
    // The answer may come after the screen or the switch is gone, so the callback holds both
    // weakly.
    QPointer<VehicleLocationViewController> self(this);
    QPointer<Switch> toggle(sender);
    Utility::showAlertWithTitile(
        QString(), u"开启隐匿行踪功能会导致车辆分享关闭，您确定要关闭么？"_s,
        [self, toggle](int index, AlertView *) {
            // Index 1 is the second button, which confirms. Any other answer puts the switch back
            // to off, and no request is sent.
            if (index == 1) {
                if (self)
                    self->setVehicleHidden(true, toggle);
            } else if (toggle) {
                toggle->setOn(false, true);
            }
        },
        {u"取消"_s, u"确定"_s});
}

// Turning sharing off sends a request right away. Turning it on sends none from here: it opens the
// screen for sharing, after a confirmation if the vehicle is hidden, and publicVehicleSuccess()
// records the result.
void VehicleLocationViewController::toggleShareVehicle(Switch *sender)
{
    if (!sender)
        return;
    if (!sender->isOn()) {
        toggleVehicle2NonShareState(sender);
        return;
    }
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle || vehicle->invisibleStatus != 1) {
        pushScreen(ScreenRegistry::create(u"PublicVehicleViewController"_s));
        return;
    }
    QPointer<VehicleLocationViewController> self(this);
    QPointer<Switch> toggle(sender);
    Utility::showAlertWithTitile(
        QString(), u"开启该功能会导致隐匿行踪关闭，您确定要开启么？"_s,
        [self, toggle](int index, AlertView *) {
            if (index == 1) {
                if (self)
                    self->pushScreen(ScreenRegistry::create(u"PublicVehicleViewController"_s));
            } else if (toggle) {
                toggle->setOn(false, true);
            }
        },
        {u"取消"_s, u"确定"_s});
}

// Requests the new state without touching a record; the records change in
// panelConnectionSuccessed(). The state and the switch travel with the request, so the reply
// handlers know what was asked and which switch to turn back on failure. The sender may be null if
// no switch caused the request.
void VehicleLocationViewController::setVehicleHidden(bool hidden, Switch *sender)
{
    const VehiclePtr marked = m_vehicleAnnotation ? m_vehicleAnnotation->vehicle() : nullptr;
    const int state = hidden ? 1 : 0;
    showWindowProgress();
    startHttpConnectionWithRequestDataWithTagWithObject(
        NetProtocolDict::transformVehicleInvisibleStateVehicleState(marked ? QJsonValue(marked->objId) : QJsonValue(),
                                                                    state),
        kInvisibleStateTag,
        QVariantMap{{u"invisibleState"_s, state}, {u"switch"_s, QVariant::fromValue(QPointer<Switch>(sender))}});
}

// Ends the sharing, so the state sent is fixed at 0. As in setVehicleHidden(), the id comes from
// the marker's record and the sender may be null.
void VehicleLocationViewController::toggleVehicle2NonShareState(Switch *sender)
{
    const VehiclePtr marked = m_vehicleAnnotation ? m_vehicleAnnotation->vehicle() : nullptr;
    showWindowProgress();
    startHttpConnectionWithRequestDataWithTagWithObject(
        NetProtocolDict::transformVehiclePublicStateVehicleStateDes(marked ? QJsonValue(marked->objId) : QJsonValue(),
                                                                    0, QJsonValue::Undefined),
        kPublicStateTag, QVariantMap{{u"shareState"_s, 0}, {u"switch"_s, QVariant::fromValue(QPointer<Switch>(sender))}});
}

void VehicleLocationViewController::publicVehicleSuccess()
{
    toast(u"车辆分享成功"_s);
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle)
        return;
    // Set before the display is refreshed and the change is posted, so that both work with the new
    // value.
    vehicle->ispublic = 1;
    showVechileState(vehicle);
    NotificationCenter::defaultCenter().post(NotificationName::NOTIFATION_PUBLIC_STATE_CHANGED,
                                             QVariant::fromValue(vehicle));
    if (m_mapView && m_vehicleAnnotation)
        m_mapView->deselectAnnotation(m_vehicleAnnotation, true);
    // A vehicle is not kept both shared and hidden. The reply to this request sets invisibleStatus
    // to 0, so the opposite rule in panelConnectionSuccessed() does not fire and end the new
    // sharing.
    if (vehicle->invisibleStatus == 1)
        setVehicleHidden(false, nullptr);
}

// For the two state changes the new value is taken from what was asked, not from the reply, whose
// content is read only for the driving record switch.
void VehicleLocationViewController::panelConnectionSuccessed(KZHttpConnection *connection, const QJsonObject &reply)
{
    const QVariantMap asked = connection->obj().toMap();
    const VehiclePtr vehicle = currentVehicle();
    switch (connection->tag()) {
    case kInvisibleStateTag: {
        const int state = asked.value(u"invisibleState"_s).toInt() == 1 ? 1 : 0;
        if (vehicle)
            vehicle->invisibleStatus = state;
        // The marker may hold a different object from the current vehicle, so both records are
        // updated.
        if (m_vehicleAnnotation && m_vehicleAnnotation->vehicle())
            m_vehicleAnnotation->vehicle()->invisibleStatus = state;
        // Must come before the follow-up request below, which shows the progress again for itself.
        hideWindowProgress();
        if (vehicle)
            showVechileState(vehicle);
        // Hiding ends sharing: a shared vehicle goes from invisible 0, public 1 to 1, 1 here, and
        // to 1, 0 when the second request succeeds. No switch caused that request, so none is
        // turned back if it fails.
        if (vehicle && vehicle->invisibleStatus == 1 && vehicle->ispublic != 0)
            toggleVehicle2NonShareState(nullptr);
        break;
    }
    case kPublicStateTag:
        if (vehicle)
            vehicle->ispublic = asked.value(u"shareState"_s).toInt() == 1 ? 1 : 0;
        hideWindowProgress();
        if (vehicle) {
            showVechileState(vehicle);
            if (m_vehicleAnnotation)
                m_vehicleAnnotation->setVehicle(vehicle);
        }
        // Posted even with a null vehicle; the callout card ignores such a post.
        NotificationCenter::defaultCenter().post(NotificationName::NOTIFATION_PUBLIC_STATE_CHANGED,
                                                 QVariant::fromValue(vehicle));
        break;
    case kDrivingRecordSwitchTag: {
        const GetDrivingRecordSwitch answer = ModelMapper::fromJson<GetDrivingRecordSwitch>(reply);
        if (m_bottomContainer)
            if (QWidget *record = Fenwold::View::subViewWithTag(m_bottomContainer, kDrivingRecordEntryTag))
                record->setVisible(answer.detail.switchVal == u"1"_s);
        break;
    }
    default:
        break;
    }
}

void VehicleLocationViewController::panelConnectionFailed(KZHttpConnection *connection, const KZError &error)
{
    // A failed driving record query is passed over silently and leaves the entry as it is.
    if (connection->tag() != kInvisibleStateTag && connection->tag() != kPublicStateTag)
        return;
    Utility::showHttpErrorMessage(error, view());
    // Undoes the user's flip: a switch turned on goes back to off. The records need no undoing,
    // since they change only on success.
    if (Switch *toggle = senderSwitch(connection))
        toggle->setOn(!toggle->isOn(), false);
    hideWindowProgress();
}
