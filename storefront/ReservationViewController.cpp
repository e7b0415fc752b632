/*
 * Builds the booking form in code, gathers plate, store, date and type, and sends them as one
 * request. viewDidLoad copies the current vehicle into the members before loadTextField turns them
 * into rows. Later input comes from the vehicle choice, the store notification, the date picker
 * and the type grid, whose handlers write the members. The confirm button checks those members and
 * not the label texts, so a change has to reach both. After a successful reply the date and type
 * are read from the members again, for the toast and the analytics event.
 */
#include "ReservationViewController.h"

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "Analytics.h"
#include "ApiAddress.h"
#include "AppWindow.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"
#include "MultiButtonSelectView.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "OrderHistoryController.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Toast.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

// Registration lets ScreenRegistry create this screen from its class name, the way btnAction opens
// the store list.
VELMOR_REGISTER_SCREEN(ReservationViewController)

namespace {
// Leading blanks serve as the left margin, because the labels are left-aligned at the edge of
// their cell. Plate and store texts have to prepend kValueIndent each time they are set; the
// centred date goes without it.
const QString kTitleIndent = u"          "_s;  // ten spaces
const QString kValueIndent = u"            "_s; // twelve spaces
// Shared by the prefilled and the picked date. The formatted string is both shown and sent, so
// changing it here changes the request too.
const QString kDateFormat = u"yyyy-MM-dd HH:mm"_s;

// The parent owns the label. The opaque white background fills the whole cell; the store and date
// rows override parts of this look afterwards.
Label *rowLabel(QWidget *parent, const QRect &frame, const QString &text)
{
    auto *label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(Fenwold::Label::pixelFont(14, true));
    label->setTextColor(Fenwold::Color::darkGray());
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setBackgroundColor(Qt::white);
    label->setText(text);
    return label;
}

} // namespace

ReservationViewController::ReservationViewController(QObject *parent) : BaseViewController(parent) {}

// A code without a label, such as "4" from the type list, gives an empty string, and the success
// handler then logs no event.
QString ReservationViewController::analyticsLabel(const QString &bookType)
{
    if (bookType == u"1")
        return u"维修预约"_s;
    if (bookType == u"2")
        return u"保养预约"_s;
    if (bookType == u"3")
        return u"保险预约"_s;
    return {};
}

// The vehicle has to be read before loadTextField, which builds the plate and store rows from
// m_lpno and m_authName. With no current vehicle both stay empty: the plate row holds only its
// indent and the store row asks for a choice.
void ReservationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"在线预约"_s);
    if (const VehiclePtr vehicle = currentVehicle()) {
        m_lpno = vehicle->lpno;
        m_authName = vehicle->authName;
        m_authID = vehicle->authId;
    }
    // The order carries the codes: index 0 is stored as "1" and index 3 as "4", so reordering the
    // texts would change what is sent.
    m_reservedTypeArray = {u"维修预约"_s, u"保养预约"_s, u"保险预约"_s, u"年审预约"_s};
    loadTextField();
    m_needRefresh = true;
}

void ReservationViewController::readyNavigationBar()
{
    BaseViewController::readyNavigationBar();
    readyVehicleChoiceBarButtonItem();
}

// Text, button and arrow change together, so that a store fixed by the vehicle neither looks nor
// acts like something to pick. The null checks allow a call while the view does not exist.
void ReservationViewController::showStore(const QString &text, bool pickable)
{
    if (m_storeName)
        m_storeName->setText(text);
    if (m_storeNameButton)
        m_storeNameButton->setEnabled(pickable);
    if (m_iconView)
        m_iconView->setVisible(pickable);
}

// Meant to run once, from viewDidLoad, since it creates every widget anew. Creation order is also
// stacking order: a later child lies above an earlier one, which the store row, the date row and
// the separators depend on.
void ReservationViewController::loadTextField()
{
    QWidget *v = view();
    const int w = v->width();
    // All rows share this height. With a view 320 wide, h is 48 and half is 160, so the right cell
    // of row 2 is (160, 96, 160, 48).
    const qreal h = w * 0.15;
    const int half = w / 2;
    const auto rowRect = [&](qreal x, int row, qreal width) { return QRectF(x, row * h, width, h).toRect(); };

    m_titleString = u"车牌号"_s;
    m_carId = rowLabel(v, rowRect(0, 0, half), kTitleIndent + m_titleString);
    m_plate = rowLabel(v, rowRect(half, 0, w - half), kValueIndent + m_lpno);
    Fenwold::View::setTag(m_plate, PlateTag);

    m_titleString = u"预约4S店"_s;
    m_storeId = rowLabel(v, rowRect(0, 1, half), kTitleIndent + m_titleString);
    m_storeNameButton = new Button(v);
    m_storeNameButton->setGeometry(rowRect(half, 1, half - 25));
    m_storeNameButton->setBackgroundColor(Qt::white);
    m_storeNameButton->setContentHorizontalAlignment(Qt::AlignLeft);
    connect(m_storeNameButton, &Button::clicked, this, &ReservationViewController::btnAction);
    // The label lies over the button with the same frame. It is transparent to the eye, so the
    // white button shows through, and to the mouse, so a tap on the text still reaches btnAction.
    m_storeName = rowLabel(v, rowRect(half, 1, half - 25), QString());
    m_storeName->setBackgroundColor(Qt::transparent);
    m_storeName->setAdjustsFontSizeToFitWidth(true);
    m_storeName->setAttribute(Qt::WA_TransparentForMouseEvents);
    Fenwold::View::setTag(m_storeName, StoreTag);
    // Paints the 25 pixels to the right of the store button, which would otherwise lack the white
    // background, above all while the arrow is hidden.
    auto *filler = new QWidget(v);
    filler->setGeometry(rowRect(w - 25, 1, 25));
    Fenwold::View::setBackgroundColor(filler, Qt::white);
    m_iconView = new ImageView(Fenwold::Image::pixmapNamed(u"icon_dropdown"_s), v);
    // At width 320 the arrow starts at y = 48 + 16 = 64 and ends at 86, inside the row that spans
    // 48 to 96.
    m_iconView->setGeometry(QRectF(w - 25, h + w * 0.05, 22, 22).toRect());
    if (m_authName.isEmpty())
        showStore(kValueIndent + noStoreText(), true);
    else
        showStore(kValueIndent + m_authName, false);

    m_titleString = u"预约日期"_s;
    rowLabel(v, rowRect(0, 2, half), u"%1%2"_s.arg(kTitleIndent, m_titleString));
    // The date is prefilled two days ahead at the current time of day: opened on Monday at 09:15,
    // the row shows Wednesday at 09:15. A booking can therefore be confirmed without opening the
    // picker.
    m_reservedDate = Fenwold::Date::dateStringWithFormat(
        Fenwold::Date::dateByAddingDays(Clock::instance().now(), 2), kDateFormat);
    m_reservedDateLabel = rowLabel(v, rowRect(half, 2, w - half), m_reservedDate);
    // The text is centred in the room left of the arrow, shrinking to fit it.
    m_reservedDateLabel->setContentsMargins(0, 0, 25, 0);
    m_reservedDateLabel->setFont(Fenwold::Label::pixelFont(12, true));
    m_reservedDateLabel->setTextAlignment(Qt::AlignCenter);
    m_reservedDateLabel->setAdjustsFontSizeToFitWidth(true);
    // Created after the label and given the same cell, so the whole date row reacts to a tap.
    auto *dateButton = new Button(v);
    dateButton->setGeometry(rowRect(half, 2, w - half));
    dateButton->setTag(DateTag);
    connect(dateButton, &Button::clicked, this, [this] { btnActionClick(DateTag); });
    // The arrow is a child of the button, so its position counts from the button's corner: at
    // width 320 it starts at x = 135 of 160.
    auto *dateArrow = new ImageView(Fenwold::Image::pixmapNamed(u"icon_dropdown"_s), dateButton);
    dateArrow->setGeometry(QRectF(half - 25, w * 0.04, 22, 22).toRect());

    m_titleString = u"预约类型"_s;
    // The options appear in the order 2, 1, 3, so each carries its code in reservedType. The codes
    // agree with those of the type list, where the index plus one is stored.
    const QVariantList options{
        QVariantMap{{u"title"_s, u"保养预约"_s}, {u"image"_s, u"service_baoyang"_s}, {u"image2"_s, u"service_baoyang2"_s},
                    {u"reservedType"_s, 2}},
        QVariantMap{{u"title"_s, u"维修预约"_s}, {u"image"_s, u"service_weixiu"_s}, {u"image2"_s, u"service_weixiu2"_s},
                    {u"reservedType"_s, 1}},
        QVariantMap{{u"title"_s, u"保险预约"_s}, {u"image"_s, u"service_baoxian"_s}, {u"image2"_s, u"service_baoxian2"_s},
                    {u"reservedType"_s, 3}}};
    // The grid and the pickers keep callbacks that may run after this screen is deleted; the
    // QPointer is null by then and the call does nothing.
    QPointer<ReservationViewController> self(this);
    const auto setType = [self](int type) {
        if (self)
            self->m_reservedType = QString::number(type);
    };
    m_typeGrid = new MultiButtonSelectView(QRectF(0, 3 * h, w, w / 7.0 + 90).toRect(), options, m_titleString, setType, v);
    Fenwold::View::setBackgroundColor(m_typeGrid, Qt::white);
    m_typeGrid->setButtonIndex(setType);

    ::Button *confirm = Fenwold::Button::btnDefaultFrameTitle(
        QRectF(w * 0.05, m_typeGrid->geometry().bottom() + 1 + 30, w * 0.9, h).toRect(), u"确定"_s);
    // setParent hides a widget, hence the show() below. The frame starts 30 pixels under the grid:
    // bottom() is the last row inside a QRect, so 1 is added first. At width 320 the grid covers
    // 144 to 279 and the button starts at 310.
    confirm->setParent(v);
    confirm->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_4s_reservation_button_ok"_s), ::Button::Normal);
    confirm->setBackgroundImage(QPixmap(), ::Button::Highlighted);
    confirm->setTag(ConfirmTag);
    confirm->show();
    connect(confirm, &::Button::clicked, this, [this] { btnActionClick(ConfirmTag); });

    // The lines are created last so that the white cells do not cover them. At width 320 they lie
    // at y = 48, 96 and 144, and the vertical one runs from 0 to 144 between titles and values.
    const QColor line = Fenwold::Color::colorWithHexString(u"#DDDDDD"_s);
    for (int row = 1; row <= 3; ++row) {
        auto *separator = new QWidget(v);
        separator->setGeometry(QRectF(0, row * h, w, 1).toRect());
        Fenwold::View::setBackgroundColor(separator, line);
    }
    auto *vertical = new QWidget(v);
    vertical->setGeometry(QRectF(half, 0, 1, 3 * h).toRect());
    Fenwold::View::setBackgroundColor(vertical, line);

    // The store list is a separate screen, so its choice comes back through this notification.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::select_4s_store,
                                                    [this](const Notification &n) { storeSelect(n); });
}

// Replaces plate and store together, which also drops a store picked for the previous vehicle; the
// chosen date and type stay.
void ReservationViewController::onVehicleChoiced(const Notification &notification)
{
    // An object that holds no vehicle converts to a null pointer, and the current vehicle is used
    // instead. If there is none either, all three members become empty.
    VehiclePtr vehicle = notification.object.value<VehiclePtr>();
    if (!vehicle)
        vehicle = currentVehicle();
    m_lpno = vehicle ? vehicle->lpno : QString();
    m_authName = vehicle ? vehicle->authName : QString();
    m_authID = vehicle ? vehicle->authId : QString();
    if (m_plate)
        m_plate->setText(kValueIndent + m_lpno);
    if (m_authName.isEmpty()) {
        if (m_storeName)
            m_storeName->setFont(Fenwold::Label::pixelFont(14, true));
        showStore(kValueIndent + noStoreText(), true);
    } else {
        showStore(kValueIndent + u" "_s + m_authName, false);
    }
}

void ReservationViewController::storeSelect(const Notification &notification)
{
    // The store may arrive as a map or as a QJsonObject, tried in that order. An empty one is
    // ignored, so the earlier choice stands.
    QVariantMap store = notification.object.toMap();
    if (store.isEmpty() && notification.object.canConvert<QJsonObject>())
        store = notification.object.toJsonObject().toVariantMap();
    if (store.isEmpty())
        return;
    if (m_storeName)
        m_storeName->setText(kValueIndent + store.value(u"carrierDeptName"_s).toString());
    // Only the id is sent; the name is just shown. m_authName keeps describing the vehicle's own
    // store, so the row stays pickable after a choice.
    m_authID = store.value(u"carrierDeptId"_s).toString();
}

// Opens the history without a plate, whereas HistoryTag in btnActionClick passes m_lpno.
void ReservationViewController::goToOrderHistory()
{
    pushScreen(new OrderHistoryController);
}

// Reached by a tap only while showStore has enabled the button, that is, while the vehicle has no
// store of its own.
void ReservationViewController::btnAction()
{
    pushScreen(ScreenRegistry::create(u"CarStoreAuthNameViewController"_s));
}

void ReservationViewController::btnActionClick(int tag)
{
    QPointer<ReservationViewController> self(this);
    switch (tag) {
    case DateTag: {
        const QDateTime now = Clock::instance().now();
        QWidget *origin = nullptr;
        // Only direct children are searched, which keeps out buttons nested in other widgets.
        // There is no break, so the last match becomes the anchor of the picker.
        for (Button *button : view()->findChildren<Button *>(Qt::FindDirectChildrenOnly))
            if (button->tag() == DateTag)
                origin = button;
        m_datePicker = ActionSheetDatePicker::show(u"请选择预约时间"_s, ActionSheetDatePicker::Mode::DateAndTime, now,
                                                   origin, [self](const QDateTime &date) {
                                                       if (self)
                                                           self->TimeWasSelected(date);
                                                   });
        if (m_datePicker)
            m_datePicker->setMinimumDate(Clock::instance().now());
        break;
    }
    case ConfirmTag: {
        // The store is checked last: with type and date present but no store id, only the store
        // toast appears. If type and date are both missing, one toast names both.
        const bool noType = Fenwold::String::isStringEmpty(m_reservedType);
        const bool noDate = Fenwold::String::isStringEmpty(m_reservedDate);
        if (!noType && !noDate) {
            if (!Fenwold::String::isStringEmpty(m_authID))
                submitData();
            else
                toast(u"请选择预约4s店"_s);
        } else if (noType && noDate) {
            toast(u"请选择预约类型和预约时间"_s);
        } else if (noDate) {
            toast(u"请选择预约时间"_s);
        } else {
            toast(u"请选择预约类型"_s);
        }
        break;
    }
    case TypeListTag:
        m_typePicker = ActionSheetStringPicker::show(u"请选择预约类型"_s, m_reservedTypeArray, 0, view(),
                                                     [self](int index, const QString &text) {
                                                         // A negative index stands for no choice and leaves
                                                         // the type as it was.
                                                         if (!self || index < 0)
                                                             return;
                                                         if (self->m_reservedTypeLable) {
                                                             self->m_reservedTypeLable->setText(text);
                                                             self->m_reservedTypeLable->setTextColor(Qt::black);
                                                         }
                                                         self->m_reservedType = QString::number(index + 1);
                                                     });
        break;
    case HistoryTag: {
        auto *history = new OrderHistoryController;
        history->setVehicleNum(m_lpno);
        pushScreen(history);
        break;
    }
    default:
        break;
    }
}

// Keeps the string to be sent and the visible text equal.
void ReservationViewController::TimeWasSelected(const QDateTime &date)
{
    m_reservedDate = Fenwold::Date::dateStringWithFormat(date, kDateFormat);
    if (m_reservedDateLabel)
        m_reservedDateLabel->setText(m_reservedDate);
}

// Expects btnActionClick to have checked type, date and store id. The vehicle is fetched anew for
// its objId; without one a JSON null is sent, and without a session an empty user id.
void ReservationViewController::submitData()
{
    const UserDataPtr session = Session::current();
    const VehiclePtr vehicle = currentVehicle();
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::onlineReservedSubmitStoreIdObjIdBookTypeBookDate(
            session ? session->userId() : QString(), m_authID, vehicle ? QJsonValue(vehicle->objId) : QJsonValue(),
            m_reservedType, m_reservedDate),
        ApiAddress::url().toString());
}

void ReservationViewController::toast(const QString &text)
{
    Toast::showText(text, AppWindow::keyWindow(), 2000);
}

// The reply itself is not read: date and type come from the members.
void ReservationViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    toast(u"已预约,预约日期:%1"_s.arg(m_reservedDate));
    const QString label = analyticsLabel(m_reservedType);
    if (!label.isEmpty())
        Analytics::instance().event(u"eventid_onlineorder"_s, label);
}

void ReservationViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    Utility::showHttpErrorMessage(error);
}
