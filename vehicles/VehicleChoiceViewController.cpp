/*
 * Loads the user's vehicles, decides which one is current and draws them as a paged row of
 * buttons. A refresh sends the list request; a usable reply goes through listArrived, which
 * updates the session, announces the choice and has the row rebuilt, while a failure leads to a
 * timed resend, to the no-vehicle state or to nothing. The row is drawn from m_availableObjList
 * and the button tags index that same list, so the two have to change together. A tap takes a
 * shorter way: it changes the session's current vehicle and the selected look without loading the
 * list again.
 */
#include "VehicleChoiceViewController.h"

#include "ActivityIndicatorView.h"
#include "AppDelegate.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "FolderView.h"
#include "KZImageButton.h"
#include "KZNetError.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "ServerPictures.h"
#include "Session.h"
#include "Utility.h"

#include <QJsonArray>

#include <algorithm>

namespace {

constexpr int kNoVehicleResult = 11;

const QString &defaultCarPicture()
{
    static const QString name = QStringLiteral("bsk_common_default_car_30");
    return name;
}

// The session's next current vehicle among `vehicles` (not empty): the one with the objId of the
// vehicle current before, else, when there was none, the login's default vehicle; else the first.
VehiclePtr chooseCurrent(const QList<VehiclePtr> &vehicles, const VehiclePtr &before, const UserData &session)
{
    QString wanted;
    bool hasWanted = false;
    // A vehicle that was current but is gone from the new list gives way to the first one; the
    // login's default counts only when nothing was current.
    if (before) {
        wanted = before->objId;
        hasWanted = true;
    } else if (session.signData()) {
        wanted = session.signData()->defaultPrivObjId;
        hasWanted = !Fenwold::String::isStringEmptyOrBlank(wanted);
    }
    if (hasWanted) {
        for (const VehiclePtr &vehicle : vehicles) {
            if (vehicle && vehicle->objId == wanted)
                return vehicle;
        }
    }
    return vehicles.first();
}

// Whether the reply's `detail` holds the list of vehicles: a list of records, empty or not.
bool holdsVehicleList(const QJsonObject &reply)
{
    const QJsonValue list = reply.value(QStringLiteral("detail")).toObject().value(QStringLiteral("private"));
    if (!list.isArray())
        return false;
    const QJsonArray vehicles = list.toArray();
    // std::all_of is true for an empty array, so a reply without vehicles passes and reaches
    // listArrived; a single entry that is not an object rejects the whole reply.
    return std::all_of(vehicles.begin(), vehicles.end(), [](const QJsonValue &vehicle) { return vehicle.isObject(); });
}

QVariant vehicleObject(const VehiclePtr &vehicle)
{
    return vehicle ? QVariant::fromValue(vehicle) : QVariant();
}

} // namespace

VehicleChoiceViewController::VehicleChoiceViewController(QObject *parent)
    : BaseViewController(parent)
{
    m_resendTimer = new ClockTimer(this);
    m_resendTimer->setSingleShot(true);
    connect(m_resendTimer, &ClockTimer::timeout, this, &VehicleChoiceViewController::onReceiveRefresh);
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::refresh_my_vehicles,
                                                    [this](const Notification &) { onReceiveRefresh(); });
}

VehicleChoiceViewController::~VehicleChoiceViewController() = default;

void VehicleChoiceViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *root = view();
    // The height is set first because the container takes its geometry from root->rect() below.
    root->resize(root->width(), kRowHeight);
    Fenwold::View::setBackgroundColor(root, QColor(0x55, 0x55, 0x55));

    m_container = new ScrollView(root);
    m_container->setObjectName(QStringLiteral("vehicleContainer"));
    m_container->setGeometry(root->rect());
    m_container->setPagingEnabled(true);
    m_container->setShowsHorizontalScrollIndicator(true);
    m_container->setShowsVerticalScrollIndicator(false);

    refreshVehicles();
}

const QList<VehiclePtr> &VehicleChoiceViewController::vehicles() const
{
    // The static empty list lets callers hold a reference even before the first reply. Otherwise
    // the reference points into m_availableObjList and is valid only until that is replaced.
    static const QList<VehiclePtr> none;
    if (!m_availableObjList || !m_availableObjList->detail.privates)
        return none;
    return *m_availableObjList->detail.privates;
}

QList<KZImageButton *> VehicleChoiceViewController::vehicleButtons() const
{
    QList<KZImageButton *> buttons;
    if (!m_container)
        return buttons;
    for (KZImageButton *button : m_container->findChildren<KZImageButton *>(Qt::FindDirectChildrenOnly)) {
        if (m_container->isContentSubview(button))
            buttons.append(button);
    }
    std::sort(buttons.begin(), buttons.end(), [](KZImageButton *a, KZImageButton *b) { return a->tag() < b->tag(); });
    return buttons;
}

int VehicleChoiceViewController::pendingResendMs() const
{
    // m_resendDelayMs outlives the timer as the base for the next doubling, so it counts as
    // pending only while the timer runs.
    return m_resendTimer->isActive() ? m_resendDelayMs : 0;
}

void VehicleChoiceViewController::onReceiveRefresh()
{
    // A refresh from elsewhere takes the place of a waiting resend; otherwise the timer would send
    // the request a second time.
    m_resendTimer->stop();
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::availableObjList(), VehicleChoiceTag::kList);
}

void VehicleChoiceViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (connection->tag() != VehicleChoiceTag::kList)
        return;
    // A list reply ends the run of failures, even one rejected below, so the next resend starts at
    // 2 s again.
    m_resendDelayMs = 0;
    // A list that is not a list says nothing about the user's vehicles: the session keeps its own.
    if (!holdsVehicleList(reply)) {
        Utility::showHttpErrorMessage(KZError(KZNetError::protocolErrorText(), KZNetError::ResultNotZero));
        return;
    }
    listArrived(reply);
}

void VehicleChoiceViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection->tag() != VehicleChoiceTag::kList)
        return;
    // Only code 2449 is resent. For code 2450 the reply is read from userInfo, and result 11 in it
    // empties the session's vehicles; other failures leave the session and the row as they are.
    if (error.code() == 2449) {
        scheduleResend();
        return;
    }
    m_resendDelayMs = 0;
    if (error.code() != 2450)
        return;
    const QJsonObject reply = QJsonObject::fromVariantMap(error.userInfo());
    if (ModelMapper::fromJson<AvailableObjList>(reply).result == kNoVehicleResult)
        userHasNoVehicle(reply);
}

void VehicleChoiceViewController::listArrived(const QJsonObject &reply)
{
    const UserDataPtr session = Session::current();
    if (!session)
        return;
    // The model keeps only vehicles with a plate, in the reply's order.
    m_availableObjList = ModelMapper::fromJson<AvailableObjList>(reply);
    // This has to come before setAvailableObjList, after which the session does have a list. An
    // empty reply thus prompts the user only while the session holds none, and a second empty
    // reply stays quiet.
    if (!session->availableObjList() && vehicles().isEmpty())
        offerToAddVehicle();

    const VehiclePtr before = session->curSelectedVechile();
    session->setAvailableObjList(m_availableObjList);
    const QList<VehiclePtr> &list = vehicles();
    // chooseCurrent compares ids but returns the object from the new list, so the session moves on
    // to the fresh record of the same vehicle. An empty list makes the current vehicle null.
    const VehiclePtr current = list.isEmpty() ? nullptr : chooseCurrent(list, before, *session);
    session->setCurSelectedVechile(current);
    NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, vehicleObject(current));
    rebuildRow();
}

void VehicleChoiceViewController::userHasNoVehicle(const QJsonObject &reply)
{
    const UserDataPtr session = Session::current();
    if (!session)
        return;
    m_availableObjList = ModelMapper::fromJson<AvailableObjList>(reply);
    // The session's list goes back to none, not to an empty list, so a later empty reply makes
    // listArrived offer to add a vehicle again.
    session->setAvailableObjList(std::nullopt);
    session->setCurSelectedVechile(nullptr);
    NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced);
    rebuildRow();
}

void VehicleChoiceViewController::offerToAddVehicle()
{
    // The alert may be answered after the chooser is gone, hence the QPointer. Index 1 is 确定 in
    // the titles below.
    QPointer<VehicleChoiceViewController> self(this);
    Utility::showAlertWithTitile(
        QStringLiteral("提示"), QStringLiteral("您还没有添加车辆,是否现在添加？"),
        [self](int buttonIndex, AlertView *) {
            if (!self || buttonIndex != 1)
                return;
            AppDelegate *app = AppDelegate::sharedDelegate();
            NavigationController *home = app ? app->homeNavController() : nullptr;
            if (home)
                home->pushViewController(ScreenRegistry::create(QStringLiteral("AddVehicleViewController")), true);
        },
        {QStringLiteral("取消"), QStringLiteral("确定")});
}

void VehicleChoiceViewController::scheduleResend()
{
    // Successive failures wait 2000, 4000, 8000, 16000 and 32000 ms; the next doubling, 64000, is
    // cut to 60000 and stays there until the delay is reset to 0.
    m_resendDelayMs = m_resendDelayMs == 0 ? kFirstResendMs : qMin(2 * m_resendDelayMs, kLongestResendMs);
    m_resendTimer->start(m_resendDelayMs);
}

void VehicleChoiceViewController::rebuildRow()
{
    if (isViewLoaded())
        refreshVehicles();
    else
        view(); // viewDidLoad builds the row
}

void VehicleChoiceViewController::refreshVehicles()
{
    if (m_container) {
        // deleteLater keeps the old buttons alive until the event loop runs, so the QPointer would
        // not clear itself in time and setCurSelectedButton would still work on an old button.
        m_curSelectedButton = nullptr;
        for (QWidget *child : m_container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!m_container->isContentSubview(child) || qobject_cast<ActivityIndicatorView *>(child))
                continue;
            m_container->removeContentSubview(child);
            child->hide();
            child->deleteLater();
        }

        const QList<VehiclePtr> &list = vehicles();
        const qreal pageWidth = m_container->width();
        const qreal height = m_container->height();
        // Rounds up: 5 vehicles give (5 + 3) / 4 = 2 pages, and none give 3 / 4 = 0.
        const int pages = (int(list.size()) + kVehiclesPerPage - 1) / kVehiclesPerPage;
        m_container->setContentSize(QSizeF(pageWidth * pages, height));

        const qreal width = view()->width() / qreal(kVehiclesPerPage);
        const QString iconBase = vehicleIconBase();
        const VehiclePtr current = currentVehicle();
        QFont font;
        font.setPixelSize(12);
        for (int i = 0; i < list.size(); ++i) {
            const VehiclePtr &vehicle = list.at(i);
            auto *button = new KZImageButton;
            button->setImage(Fenwold::Image::pixmapNamed(defaultCarPicture()), Button::Normal);
            button->setImageSize(QSizeF(30, 30));
            button->setTitle(vehicle->displayName());
            button->setTitleColor(Qt::white);
            button->setTitleFont(font);
            button->setImageDirection(0);
            // Without an icon address or a picture name there is nothing to load.
            if (!iconBase.isEmpty() && !vehicle->picture.isEmpty())
                button->setNormalImageWithURL(iconBase + vehicle->picture, Fenwold::Image::pixmapNamed(defaultCarPicture()));
            button->setBackgroundImage(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_choose_hl")), Button::Selected);
            // The tag carries the list index to onVehicleBtnAction: the third button gets 10002,
            // which becomes 2 again there.
            button->setTag(kButtonTagBase + i);
            connect(button, &Button::clicked, this, [this, button]() { onVehicleBtnAction(button); });
            m_container->addContentSubview(button, QRectF(i * width, 0, width, kRowHeight));
            button->show();
            if (current && vehicle == current) {
                setCurSelectedButton(button);
                // Integer division finds the page: index 5 is on page 5 / 4 = 1, so the row
                // scrolls to x = pageWidth.
                m_container->scrollRectToVisible(QRectF((i / kVehiclesPerPage) * pageWidth, 0, pageWidth, height), false);
            }
        }
    }
    // Posted even when there is no container, so observers still hear of the list; before the
    // first reply the variant is invalid.
    NotificationCenter::defaultCenter().post(NotificationName::my_vehicle_list_refreshed,
                                             m_availableObjList ? QVariant::fromValue(*m_availableObjList) : QVariant());
}

void VehicleChoiceViewController::onVehicleBtnAction(Button *sender)
{
    const QList<VehiclePtr> &list = vehicles();
    // A null sender gives -1 and is dropped by the range check, as is a tag beyond the present
    // list.
    const int index = sender ? sender->tag() - kButtonTagBase : -1;
    if (index < 0 || index >= list.size())
        return;
    const VehiclePtr vehicle = list.at(index);
    FolderView::closeCurrentFolder();
    if (const UserDataPtr session = Session::current())
        session->setCurSelectedVechile(vehicle);
    NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, vehicleObject(vehicle));
    // Both connection callbacks ignore this tag, so the tapped choice stands locally whatever the
    // server answers. The next list reply keeps it too if the vehicle is still listed, since
    // chooseCurrent prefers the previous vehicle to the login's default.
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::setDefaultServiceObj(vehicle),
                                              VehicleChoiceTag::kDefaultVehicle);
    setCurSelectedButton(qobject_cast<KZImageButton *>(sender));
    NotificationCenter::defaultCenter().post(NotificationName::contract_time);
}

void VehicleChoiceViewController::setCurSelectedButton(KZImageButton *button)
{
    // Null is allowed and just clears the selection; the same button again changes nothing.
    if (button == m_curSelectedButton)
        return;
    if (m_curSelectedButton)
        m_curSelectedButton->setSelected(false);
    if (button)
        button->setSelected(true);
    m_curSelectedButton = button;
}

VELMOR_REGISTER_SCREEN(VehicleChoiceViewController)
