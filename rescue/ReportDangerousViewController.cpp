/*
 * Runs the accident report form: a map for choosing the place, text rows, two times, photos and a
 * description. On load it asks the server for the report state; the answer either locks the form
 * around a stored report or leads, through a query for the car's position, to an editable one.
 * Replies are told apart by their request tag. m_submitDangerrous blocks submitting until a place
 * is confirmed, and m_isChosedangerousAddress says whether a place pin may be taken back. Choosing
 * another vehicle resets the form and asks again.
 */
#include "ReportDangerousViewController.h"

#include "ActionSheetDatePicker.h"
#include "AlertView.h"
#include "AppWindow.h"
#include "Button.h"
#include "ClockAnimation.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldDate.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "KZImageView.h"
#include "KZPath.h"
#include "KZPlaceHolderTextView.h"
#include "Keyboard.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapView.h"
#include "MediaPicker.h"
#include "ModelMapper.h"
#include "MyAnnotation.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PositionSource.h"
#include "RealTrackReplies.h"
#include "ReverseGeocoder.h"
#include "SOSAnnotation.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "Session.h"
#include "TabBarController.h"
#include "TapGesture.h"
#include "Toast.h"
#include "URLButton.h"
#include "UserData.h"
#include "Utility.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(ReportDangerousViewController)

namespace {
// Row i starts at 190 + 39 * i. The step is one less than the height, so neighbouring borders
// overlap: row 6 runs from 424 to 464, one pixel into the photo row at 463.
constexpr int kRowTop = 190;
constexpr int kRowStep = 39;
constexpr int kRowHeight = 40;
constexpr int kPhotoRowTop = 463;
constexpr int kTallRowHeight = 60;
// Shapes the text of both time rows, and submit() sends those texts as they are displayed.
const QString kTimeFormat = u"yyyy-MM-dd HH:mm"_s;
const QString kCarPin = u"TravellerAnnotationIdentifier"_s;
const QString kPlacePin = u"DegerousAnnotationIdentifier"_s;
const QString kEditableHint = u"请点击地图上图标，确定车辆出险位置"_s;
const QString kNoAddress = u"无法获得地址信息"_s;

QPixmap named(const QString &name)
{
    return Fenwold::Image::pixmapNamed(name);
}

// The size is set in pixels in spite of the parameter's name, which keeps the text in proportion
// to rows laid out in fixed pixels.
QFont systemFont(int pointSize)
{
    QFont font;
    font.setPixelSize(pointSize);
    return font;
}

void toast(const QString &text)
{
    Toast::showText(text, AppWindow::keyWindow(), 2000);
}

// Empty both when nobody is logged in and when the user has no sign-in data; the form then shows
// empty name and phone rows.
std::optional<SigninDetail> signData()
{
    const UserDataPtr user = Session::current();
    return user ? user->signData() : std::nullopt;
}

// A JSON null when no vehicle is selected, not an empty text.
QJsonValue vehicleId()
{
    const VehiclePtr vehicle = BaseViewController::currentVehicle();
    return vehicle ? QJsonValue(vehicle->objId) : QJsonValue();
}

// Builds the frame the form rows share: a title 80 wide from x 10 and a divider at x 95, which is
// why the values start at 105.
QWidget *rowView(ScrollView *scroll, const QRect &frame, const QString &title)
{
    auto *row = new QWidget;
    row->setObjectName(u"reportRow"_s);
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one object, so the border and background are not inherited by the
    // labels and fields placed inside the row.
    row->setStyleSheet(u"#reportRow { background: rgba(250, 250, 250, 153); border: 0.7px solid #aaaaaa; }"_s);
    scroll->addContentSubview(row, frame);
    auto *line = new QWidget(row);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(u"background: #aaaaaa;"_s);
    line->setGeometry(95, 0, 1, frame.height());
    auto *label = new Label(row);
    label->setFont(systemFont(14));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setBackgroundColor(Qt::transparent);
    label->setText(title);
    label->setGeometry(10, 0, 80, frame.height());
    return row;
}

// Both parts must be exactly 0 to count as no position; a point on the equator or the zero
// meridian is still a place.
bool isZero(float latitude, float longitude)
{
    return latitude == 0 && longitude == 0;
}
} // namespace

ReportDangerousViewController::ReportDangerousViewController(QObject *parent) : BaseViewController(parent) {}

// Cuts the links that could call back into a destroyed object: the notification observer, the map
// delegate and a running address lookup. The previews are children of the app window and not of
// this page, so they would stay in the window if they were not deleted here.
ReportDangerousViewController::~ReportDangerousViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    if (m_lookup)
        ReverseGeocoder::instance().cancel(m_lookup);
    for (const QPointer<QWidget> &preview : std::as_const(m_previews))
        if (preview)
            preview->deleteLater();
}

// ---- static rules

QSizeF ReportDangerousViewController::scaledSize(const QSize &stored, int orientation, int ownOrientation)
{
    // These are the sides of the stored pixels, before any turn. The result is the upright size,
    // with its longer side equal to kLongSide.
    const qreal w = stored.width();
    const qreal h = stored.height();
    // Guards the divisions below. The invalid size returned here makes scaleImage() give a null
    // image, and photoTaken() then uploads nothing.
    if (w <= 0 || h <= 0)
        return {};
    const qreal side = kLongSide;
    switch (orientation) {
    // These tags keep the axes: a stored 4000 x 3000 becomes 1024 x 768, and 3000 x 4000 becomes
    // 768 x 1024.
    case 1:
    case 3:
        return w > h ? QSizeF(side, side * h / w) : QSizeF(side * w / h, side);
    // These tags mean a quarter turn, so the axes change places: a stored 4000 x 3000 becomes 768
    // x 1024.
    case 6:
    case 8:
        return w > h ? QSizeF(side * h / w, side) : QSizeF(side, side * w / h);
    // With no orientation in the metadata, the image's own orientation is handed on to decide the
    // size. scaleImage() makes the same choice when it draws.
    case 0:
        return MediaPicker::sizeWithoutMetadata(stored, ownOrientation, side);
    default: {
        // Any other tag: upright, long side 1024, aspect kept.
        const QSize upright = MediaPicker::uprightSize(stored, orientation);
        const qreal uw = upright.width();
        const qreal uh = upright.height();
        return uw >= uh ? QSizeF(side, side * uh / uw) : QSizeF(side * uw / uh, side);
    }
    }
}

QImage ReportDangerousViewController::scaleImage(const QImage &stored, int orientation, int ownOrientation)
{
    const QSizeF size = scaledSize(stored.size(), orientation, ownOrientation);
    if (size.isEmpty())
        return {};
    // Each side is kept at one pixel or more. A stored 4000 x 1 strip would scale to 1024 x 0.256,
    // which leaves nothing to draw on.
    return MediaPicker::drawUpright(stored, orientation != 0 ? orientation : ownOrientation,
                                    QSizeF(std::max<qreal>(1, size.width()), std::max<qreal>(1, size.height())));
}

// This encoding writes - and _ in place of + and /. The trailing = padding is kept, since the
// option to omit it is not given.
QString ReportDangerousViewController::urlSafeBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

// Slots are 50 wide and 55 apart: slot 0 starts at x 103, slot 2 at x 213.
QRect ReportDangerousViewController::thumbnailFrame(int slot)
{
    return QRect(103 + 55 * slot, 468, 50, 50);
}

// The button takes the slot after the last photo. Without photos it is at 103, 472; with two
// photos it is at 213, 477.
QRect ReportDangerousViewController::addButtonFrame(int photos)
{
    return photos == 0 ? QRect(103, 472, 40, 40) : QRect(103 + 55 * photos, 477, 40, 40);
}

// Returns the message for the first broken rule, going down the rows, or an empty text when the
// form may be sent. Each emptiness test comes before the format test of the same field, so an
// empty field gets the request to fill it in and not a format complaint.
QString ReportDangerousViewController::checkForm() const
{
    // One non-word character anywhere in the name rejects it. The Unicode option makes \W spare
    // Chinese characters, which would otherwise all count as special; a space is still refused.
    static const QRegularExpression special(u"^.*\\W.*$"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression policy(u"^[A-Za-z0-9]+$"_s);
    const QString name = m_nameTf ? m_nameTf->text() : QString();
    const QString plate = m_lpnoTf ? m_lpnoTf->text() : QString();
    const QString insure = m_insureNumberTf ? m_insureNumberTf->text() : QString();
    const QString phone = m_phoneTf ? m_phoneTf->text() : QString();
    if (name.isEmpty())
        return u"请输入姓名"_s;
    if (special.match(name).hasMatch())
        return u"报案人内不能含特殊字符"_s;
    if (plate.isEmpty())
        return u"请输入车牌号"_s;
    if (!Fenwold::String::validateLicensePlateNo(plate))
        return u"请输入正确的车牌号"_s;
    if (insure.isEmpty())
        return u"请输入保单号"_s;
    if (!policy.match(insure).hasMatch())
        return u"保单号码为字母或数字"_s;
    if (phone.isEmpty())
        return u"请输入电话号码"_s;
    if (!Fenwold::String::validateMobile(phone))
        return u"请输入正确手机号码格式"_s;
    // Stays true from the moment the confirm button is created until choseDeangerousAddress() has
    // set the place pin.
    if (m_submitDangerrous)
        return u"请点击地图图标，确定出险地点"_s;
    return {};
}

// The URLs are read from the delete buttons, each of which holds the address of its uploaded file.
// Removing a photo therefore also takes it out of the report.
QStringList ReportDangerousViewController::photoUrls() const
{
    QStringList urls;
    for (const QPointer<URLButton> &button : m_photoImgArr)
        if (button)
            urls.append(button->URL());
    return urls;
}

// The list holds weak pointers, so entries whose widget has been deleted are skipped.
QList<QWidget *> ReportDangerousViewController::photoViews() const
{
    QList<QWidget *> views;
    for (const QPointer<QWidget> &v : m_photoViewArr)
        if (v)
            views.append(v);
    return views;
}

// The size of this list is the photo count from which createPhotoView() and resetPhotoVIew() work
// out the slots.
QList<URLButton *> ReportDangerousViewController::deleteButtons() const
{
    QList<URLButton *> buttons;
    for (const QPointer<URLButton> &b : m_photoImgArr)
        if (b)
            buttons.append(b);
    return buttons;
}

// ---- building

TextField *ReportDangerousViewController::addRow(int index, const QString &title, int valueWidth,
                                                 const QString &placeholder)
{
    // Rows are placed by index alone, so index 4 gives y 346; two rows with the same index would
    // cover each other.
    QWidget *row = rowView(m_scrollView, QRect(0, kRowTop + kRowStep * index, view()->width(), kRowHeight), title);
    auto *field = new TextField(row);
    field->setGeometry(105, 0, valueWidth, kRowHeight);
    field->setFont(systemFont(14));
    field->setBorderStyle(TextField::BorderStyle::None);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setPlaceholder(placeholder);
    // The delegate link brings this field the length limit, the return key order and the scrolling
    // done when editing begins.
    field->setDelegate(this);
    return field;
}

void ReportDangerousViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"报 险"_s);
    QWidget *v = view();
    const int w = v->width();
    // Held at 0 or more, so the scroll view never gets a negative height.
    const int h = std::max(0, visibleHeight());
    m_scrollView = new ScrollView(v);
    m_scrollView->setGeometry(0, 0, w, h);
    m_scrollView->setContentSize(QSizeF(w, v->height() + 140));

    m_nameTf = addRow(0, u"报   案   人："_s, 180, u"请输入姓名"_s);
    m_lpnoTf = addRow(1, u"车   牌   号："_s, 200, u"请输入车牌号"_s);
    m_insureNumberTf = addRow(2, u"保   单   号："_s, 200, u"请输入保单号"_s);
    m_phoneTf = addRow(3, u"报案人电话："_s, 200, u"请输入电话"_s);
    m_phoneTf->setKeyboardType(TextField::KeyboardType::NumberPad);
    m_dangerousAddressTf = addRow(4, u"出 险  地 点："_s, 200, QString());
    // The address is not typed. It comes from the reverse geocoder or from a stored report, so
    // this row stays disabled when the others are enabled.
    m_dangerousAddressTf->setEnabled(false);
    m_dangerousAddressTf->setClearButtonMode(TextField::ViewMode::Never);

    // The button is created after the label and the arrow and so lies on top of them: a tap
    // anywhere right of the title reaches it, while the label only displays the time.
    const auto timeRow = [this, w](int index, const QString &title, QPointer<Label> &label, QPointer<Button> &button) {
        QWidget *row = rowView(m_scrollView, QRect(0, kRowTop + kRowStep * index, w, kRowHeight), title);
        label = new Label(row);
        label->setFont(systemFont(14));
        label->setTextColor(Fenwold::Color::darkGray());
        label->setBackgroundColor(Qt::transparent);
        label->setGeometry(105, 0, 180, kRowHeight);
        auto *dropdown = new ImageView(row);
        dropdown->setImage(named(u"icon_dropdown"_s));
        dropdown->setGeometry(290, (kRowHeight - 20) / 2, 20, 20);
        button = new Button(row);
        button->setGeometry(105, 0, w - 105, kRowHeight);
    };
    timeRow(5, u"出 险  时 间："_s, m_happenTime, m_happenTimeBtn);
    timeRow(6, u"报 案  时 间："_s, m_reportTime, m_reportTimeBtn);
    connect(m_happenTimeBtn, &Button::clicked, this, &ReportDangerousViewController::selectHappenTime);
    connect(m_reportTimeBtn, &Button::clicked, this, &ReportDangerousViewController::selectReportTime);

    // This row is only a frame. The thumbnails and the add button are placed in the scroll view
    // itself, at coordinates that fall inside it.
    rowView(m_scrollView, QRect(0, kPhotoRowTop, w, kTallRowHeight), u"现 场  照 片："_s);
    // The -1 lets the borders overlap as in the rows above, so this row starts at 522.
    QWidget *detailRow = rowView(m_scrollView, QRect(0, kPhotoRowTop + kTallRowHeight - 1, w, kTallRowHeight),
                                 u"出 险  经 过："_s);
    m_detailTf = new KZPlaceHolderTextView(QRect(105, 3, 200, 50), detailRow);
    m_detailTf->setFont(systemFont(14));
    m_detailTf->setDelegate(this);
    m_detailTf->setShowAccessoryView(true);

    m_btnPhoto = new Button;
    m_btnPhoto->setBackgroundImage(named(u"bsk_sos_accident_button_add_image"_s), Button::Normal);
    m_btnPhoto->setBackgroundImage(named(u"bsk_sos_accident_button_add_image"_s), Button::Highlighted);
    m_scrollView->addContentSubview(m_btnPhoto, addButtonFrame(0));
    connect(m_btnPhoto, &Button::clicked, this, &ReportDangerousViewController::takePhoto);

    // Initial values, from the session.
    const std::optional<SigninDetail> sign = signData();
    const VehiclePtr vehicle = currentVehicle();
    m_nameTf->setText(sign ? sign->realName : QString());
    m_phoneTf->setText(sign ? sign->mobile : QString());
    m_lpnoTf->setText(vehicle ? vehicle->lpno : QString());
    m_insureNumberTf->setText(vehicle ? vehicle->policyNo : QString());
    // One clock reading serves both rows, so they cannot start a minute apart.
    const QString now = Clock::instance().now().toString(kTimeFormat);
    m_happenTime->setText(now);
    m_reportTime->setText(now);

    connect(&Keyboard::instance(), &Keyboard::willHide, this, &ReportDangerousViewController::keyboardWillHide);
    // The callback captures this, which is why the destructor has to remove the observer.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::sos_risk_sucess,
                                                    [this](const Notification &n) { sosRiskSuccessed(n); });
    m_navRightBtn = setRightBarButtonItemWithTitleImageTargetAction(u"  提交  "_s, QString(), this, [this] { submit(); });

    // The map, its hint bar and locate-me button.
    m_mapView = MapView::create();
    m_mapView->setDelegate(this);
    m_mapView->setShowsUserLocation(true);
    m_scrollView->addContentSubview(m_mapView, QRectF(0, 0, w, kMapHeight));
    auto *hint = new QWidget;
    hint->setAttribute(Qt::WA_StyledBackground, true);
    hint->setStyleSheet(u"background: rgba(0, 0, 0, 160);"_s);
    // Lies over the map from y 170 to 190 and ends where the first row begins.
    m_scrollView->addContentSubview(hint, QRectF(0, 170, w, 20));
    m_emptyCar = new Label(hint);
    m_emptyCar->setFont(systemFont(14));
    m_emptyCar->setTextColor(Qt::white);
    m_emptyCar->setBackgroundColor(Qt::transparent);
    m_emptyCar->setGeometry(15, 0, w - 30, 20);
    m_emptyCar->setAdjustsFontSizeToFitWidth(true);
    m_emptyCar->setText(kEditableHint);
    auto *locate = new Button;
    locate->setImage(named(u"bsk_common_location_people"_s), Button::Normal);
    m_scrollView->addContentSubview(locate, QRectF(w - 50, 120, 40, 40));
    connect(locate, &Button::clicked, this, &ReportDangerousViewController::UserLocation);

    // Asked only now that the widgets exist, because the success and failure handlers both write
    // to them.
    getReportDangerousStateDetail();
    // The place can be confirmed before the state is known. If the reply brings a stored report,
    // resetDangerousStateView() takes the button away again.
    createMapDangerousAddressBtn();
}

void ReportDangerousViewController::readyNavigationBar()
{
    BaseViewController::readyNavigationBar();
    readyVehicleChoiceBarButtonItem();
}

// ---- requests and answers

void ReportDangerousViewController::getReportDangerousStateDetail()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getReportDangerousState(vehicleId()), kStateTag);
}

void ReportDangerousViewController::getVehicleRealLocation()
{
    const VehiclePtr vehicle = currentVehicle();
    // The answer returns under kRealTrackTag. Without a vehicle nothing is sent, so no answer
    // follows and the form stays as it is.
    if (vehicle)
        startHttpConnectionWithRequestDataWithTag(NetProtocolDict::serviceObjsRealTrack(vehicle->objId), kRealTrackTag);
}

void ReportDangerousViewController::submit()
{
    const QString failure = checkForm();
    if (!failure.isEmpty()) {
        toast(failure);
        // Compared with the exact text from checkForm(). The two literals must be changed
        // together, or the cursor no longer jumps to the plate field.
        if (failure == u"请输入正确的车牌号"_s)
            m_lpnoTf->setFocus();
        return;
    }
    setShowProgressHUD(true);
    const UserDataPtr user = Session::current();
    // The place sent is the one stored at confirmation, not the present centre of the map. %f
    // writes six decimals, so 31.2304 goes out as 31.230400, and longitude is passed before
    // latitude. The photo addresses are joined with semicolons, the same separator at which
    // stateReceived() splits them.
    const QJsonObject request = NetProtocolDict::
        vehicleReportDangerVehicleIdUserIdInsuranceIdMobilePhoneOccurTimeReportTimeDetailRealNamePhotoUrlsSosAdressUserLongitudeUserLatitude(
            vehicleId(), user ? QJsonValue(user->userId()) : QJsonValue(), m_insureNumberTf->text(), m_phoneTf->text(),
            m_happenTime->text(), m_reportTime->text(), m_detailTf->text(), m_nameTf->text(),
            photoUrls().join(u';'), m_dangerousAddressTf->text(),
            QString::asprintf("%f", m_confirmedCoordinate.longitude),
            QString::asprintf("%f", m_confirmedCoordinate.latitude));
    startHttpConnectionWithRequestDataWithTag(request, kReportTag);
}

void ReportDangerousViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                     const QJsonObject &reply)
{
    switch (connection->tag()) {
    case kStateTag:
        stateReceived(reply);
        break;
    case kRealTrackTag:
        realTrackReceived(reply);
        break;
    case kReportTag:
        // The form is not locked here. Asking for the state again leaves the switch to the locked
        // view to the server's answer.
        getReportDangerousStateDetail();
        toast(u"提交成功"_s);
        break;
    case kSaveFileTag: {
        const QString url = reply.value(u"detail"_s).toObject().value(u"fileUrl"_s).toString();
        // Without an address the photo could not be listed in the report, so an error is shown and
        // no thumbnail is made.
        if (url.isEmpty()) {
            Utility::showHttpErrorMessage(KZError(u"数据协议错误"_s, 2450));
            break;
        }
        createPhotoView(url);
        break;
    }
    default:
        break;
    }
}

void ReportDangerousViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // A failed upload or submission keeps what was entered. The state and position queries come
    // before any typing: they fall back to the editable form set up for the vehicle, and a failed
    // state query asks for the car's position without a message.
    switch (connection->tag()) {
    case kStateTag:
        // The form becomes editable before the car's position is known. When the position reply
        // arrives, initReportDangerousView() runs a second time and moves the map to the car.
        initReportDangerousView();
        getVehicleRealLocation();
        return;
    case kRealTrackTag:
        initReportDangerousView();
        break;
    default:
        break;
    }
    Utility::showHttpErrorMessage(error);
}

// Chooses between the two faces of the page. Status 2 gives an empty editable form; any other
// value locks the form around the stored report, and only status 1 makes the banner clickable. A
// missing status converts to 0 and so counts as a stored report.
void ReportDangerousViewController::stateReceived(const QJsonObject &reply)
{
    const QJsonValue detailValue = reply.value(u"detail"_s);
    if (!detailValue.isObject()) {
        getVehicleRealLocation(); // no state: as a failed query
        return;
    }
    const QJsonObject detail = detailValue.toObject();
    const int status = detail.value(u"status"_s).toVariant().toInt();
    if (status == 2) {
        initReportDangerousView();
        getVehicleRealLocation();
        return;
    }
    // Has to come before the fields and pictures are filled: it deletes m_photoImgBgView, the
    // strip that createSOSImgView() builds further down.
    resetDangerousStateView();
    // The detour through QVariant turns numbers into text as well. QJsonValue::toString() alone
    // would give an empty text for a number.
    const auto text = [&detail](const char *key) { return detail.value(QLatin1String(key)).toVariant().toString(); };
    m_nameTf->setText(text("realName"));
    m_lpnoTf->setText(text("lpno"));
    m_insureNumberTf->setText(text("insuranceId"));
    m_phoneTf->setText(text("mobilePhone"));
    m_dangerousAddressTf->setText(text("address"));
    m_happenTime->setText(text("occurTime"));
    m_reportTime->setText(text("reportTime"));
    m_detailTf->setText(text("detail"));
    // A missing or unreadable coordinate converts to 0. If both are 0, showStoredPlace() leaves
    // the map where it is.
    showStoredPlace(MapCoordinate(double(text("latitude").toFloat()), double(text("longitude").toFloat())));
    const QString urls = text("photoUrls");
    // Splitting an empty text gives a list with one empty entry, which would put a picture without
    // an address into the strip.
    if (!urls.isEmpty())
        createSOSImgView(urls.split(u';'));
    if (status == 1) {
        // createPushBtn() creates a new m_vechicleStateTitle, so the text can only be set after
        // this call.
        createPushBtn(QString(), true);
        m_vechicleStateTitle->setText(
            u"您已于%1报险，目前查勘车辆正在前往报险地的途中。点击查看查勘车辆信息."_s.arg(text("dangerTime")));
    } else {
        createPushBtn(QString(), false);
        m_vechicleStateTitle->setText(u"您已于%1报险，目前查勘车辆未派出，请等待。"_s.arg(text("dangerTime")));
    }
}

void ReportDangerousViewController::realTrackReceived(const QJsonObject &reply)
{
    const ServiceObjsRealTrack track = ModelMapper::fromJson<ServiceObjsRealTrack>(reply);
    const VehiclePtr vehicle = currentVehicle();
    // The user may have chosen another vehicle while the query ran, so the values are taken over
    // only if the reply's first object has the current vehicle's id. The form is set up either
    // way.
    if (vehicle && !track.detail.objList.isEmpty() && track.detail.objList.first().objId == vehicle->objId) {
        const RealTrackObj &item = track.detail.objList.first();
        // Written into the vehicle object itself: initReportDangerousView() below fetches the
        // vehicle again and reads its position and policy number from there.
        vehicle->ispublic = item.ispublic;
        vehicle->invisibleStatus = item.invisibleStatus;
        vehicle->serviceTypeDesc = item.serviceTypeDesc;
        vehicle->latitude = item.latitude;
        vehicle->longitude = item.longitude;
        vehicle->posTime = item.posTime;
        vehicle->direction = item.posDirection;
        vehicle->speed = item.posSpeed;
        vehicle->policyNo = item.policyNo;
    }
    initReportDangerousView();
}

// ---- states

void ReportDangerousViewController::initReportDangerousView()
{
    // Puts the form back to its editable start. What was entered is discarded, and the rows are
    // filled again from the sign-in data, the current vehicle and the clock.
    for (TextField *field : {m_nameTf.data(), m_lpnoTf.data(), m_insureNumberTf.data(), m_phoneTf.data()})
        field->setEnabled(true);
    m_detailTf->setEditable(true);
    m_happenTimeBtn->setEnabled(true);
    m_reportTimeBtn->setEnabled(true);
    const std::optional<SigninDetail> sign = signData();
    const VehiclePtr vehicle = currentVehicle();
    m_nameTf->setText(sign ? sign->realName : QString());
    m_phoneTf->setText(sign ? sign->mobile : QString());
    m_lpnoTf->setText(vehicle ? vehicle->lpno : QString());
    m_insureNumberTf->setText(vehicle ? vehicle->policyNo : QString());
    const QString now = Clock::instance().now().toString(kTimeFormat);
    m_happenTime->setText(now);
    m_reportTime->setText(now);
    m_detailTf->setText(QString());
    m_emptyCar->setText(kEditableHint);
    // The thumbnails must go before the lists are cleared, because removePhotoBgView() finds them
    // through m_photoViewArr.
    removePhotoBgView();
    m_photoImgArr.clear();
    m_photoViewArr.clear();
    if (m_photoImgBgView)
        delete m_photoImgBgView.data();
    if (m_banner)
        delete m_banner.data();
    // createMapDangerousAddressBtn() overwrites its pointer without looking at it. If the old
    // button were not removed first, it would stay on the map with nothing left to remove it.
    removeConfirmButton();
    createMapDangerousAddressBtn();
    // Lets mapViewDidSelectAnnotationView() take back a confirmed place when its pin is tapped.
    m_isChosedangerousAddress = true;
    m_navRightBtn->show();
    m_btnPhoto->show();
    m_btnPhoto->setEnabled(true);
    m_scrollView->setContentFrame(m_btnPhoto, addButtonFrame(0));
    // Drops the pins of the former state and points the map at the car, the phone or the wide
    // view, in that order of preference.
    submitDangerousLocation();
}

void ReportDangerousViewController::resetDangerousStateView()
{
    // Locks the form for a stored report and clears its photos; the caller fills in the texts
    // afterwards. The banner is not touched here, since createPushBtn() replaces it.
    for (TextField *field : {m_nameTf.data(), m_lpnoTf.data(), m_insureNumberTf.data(), m_phoneTf.data()})
        field->setEnabled(false);
    m_detailTf->setEditable(false);
    m_happenTimeBtn->setEnabled(false);
    m_reportTimeBtn->setEnabled(false);
    m_btnPhoto->hide();
    m_btnPhoto->setEnabled(false);
    removePhotoBgView();
    m_photoImgArr.clear();
    m_photoViewArr.clear();
    if (m_photoImgBgView)
        delete m_photoImgBgView.data();
    m_navRightBtn->hide();
    // With this flag off, a tap on the stored place's pin is ignored and the place cannot be
    // reopened.
    m_isChosedangerousAddress = false;
    m_emptyCar->setText(u"出险位置"_s);
    removeConfirmButton();
}

void ReportDangerousViewController::createPushBtn(const QString &text, bool enable)
{
    // At most one banner exists at a time. It is a child of the page's view and not of the scroll
    // view, so it stays at the top while the form scrolls.
    if (m_banner)
        delete m_banner.data();
    QWidget *v = view();
    m_banner = new Button(v);
    m_banner->setObjectName(u"reportBanner"_s);
    m_banner->setGeometry(0, 0, v->width(), 40);
    m_banner->setBackgroundColor(Fenwold::Color::colorWithHexString(u"#808080"_s));
    m_banner->setEnabled(enable);
    connect(m_banner, &Button::clicked, this, &ReportDangerousViewController::pushBtn);
    m_vechicleStateTitle = new Label(m_banner);
    m_vechicleStateTitle->setGeometry(0, 0, v->width(), 44);
    m_vechicleStateTitle->setFont(systemFont(12));
    m_vechicleStateTitle->setNumberOfLines(2);
    m_vechicleStateTitle->setTextColor(Qt::white);
    m_vechicleStateTitle->setBackgroundColor(Qt::transparent);
    // The label covers the banner, so without this it would receive the clicks meant for the
    // button below it.
    m_vechicleStateTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_vechicleStateTitle->setText(text);
    // A child widget created after its parent became visible stays hidden until it is shown
    // explicitly.
    m_banner->show();
    m_banner->raise();
}

void ReportDangerousViewController::pushBtn()
{
    ViewController *tracking = ScreenRegistry::create(u"SOSVehicleDetailViewController"_s);
    // Set before the push, so the value is already there when the screen appears.
    tracking->setProperty("sosDataType", 2);
    pushScreen(tracking);
}

void ReportDangerousViewController::sosRiskSuccessed(const Notification &notification)
{
    // The notification's object is itself the banner text. Only the banner changes; the form keeps
    // its present state.
    createPushBtn(notification.object.toString(), true);
}

void ReportDangerousViewController::onVehicleChoiced(const Notification &notification)
{
    const UserDataPtr user = Session::current();
    // The object is tested for its type first, and a null vehicle leaves the selection as it was.
    // The form is reset and the state asked for in these cases too.
    if (user && notification.object.canConvert<VehiclePtr>()) {
        if (VehiclePtr vehicle = notification.object.value<VehiclePtr>())
            user->setCurSelectedVechile(vehicle);
    }
    // Done before the reply arrives, so the former vehicle's plate and policy number are not left
    // standing while the query runs.
    initReportDangerousView();
    getReportDangerousStateDetail();
}

void ReportDangerousViewController::keyboardDown()
{
    // Takes the focus from whichever input has it. Both time selectors call this before they open
    // the date picker.
    for (QWidget *input : {static_cast<QWidget *>(m_nameTf.data()), static_cast<QWidget *>(m_lpnoTf.data()),
                           static_cast<QWidget *>(m_insureNumberTf.data()), static_cast<QWidget *>(m_phoneTf.data()),
                           static_cast<QWidget *>(m_detailTf.data()),
                           static_cast<QWidget *>(m_dangerousAddressTf.data())})
        if (input)
            input->clearFocus();
}

// ---- photos

void ReportDangerousViewController::takePhoto()
{
    MediaPicker &picker = MediaPicker::instance();
    if (!picker.isSourceAvailable(MediaPicker::Source::Camera)) {
        auto *alert = new AlertView(u"您的设备不支持照相机"_s, QString(), nullptr, u"确定"_s);
        alert->show();
        return;
    }
    // The picker may answer after this page is gone; the weak pointer then makes the callback do
    // nothing.
    QPointer<ReportDangerousViewController> self(this);
    picker.pickImage(MediaPicker::Source::Camera, view()->window(),
                     [self](const MediaPicker::Picked &picked, bool cancelled) {
                         if (!self || cancelled)
                             return;
                         // The stored pixels are preferred and travel with their own orientation.
                         // If there are none, the picker's image is used and passed with
                         // orientation 1, which means no turn.
                         const bool asStored = !picked.stored.isNull();
                         self->photoTaken(asStored ? picked.stored : picked.image, picked.metadataOrientation,
                                          asStored ? picked.imageOrientation : 1);
                     });
}

void ReportDangerousViewController::photoTaken(const QImage &stored, int orientation, int ownOrientation)
{
    m_photoOrientation = orientation;
    m_uploadImage = scaleImage(stored, orientation, ownOrientation);
    // An image that could not be scaled ends here, before the progress display is shown or a
    // request is sent.
    if (m_uploadImage.isNull())
        return;
    getImgUrl();
}

void ReportDangerousViewController::getImgUrl()
{
    // The picture is compressed in memory at quality 50, and the same bytes go to a local file
    // and, as Base64 text, to the server. The reply under kSaveFileTag carries the address that
    // createPhotoView() needs.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    m_uploadImage.save(&buffer, "JPEG", 50);
    m_uploadJpeg = jpeg;
    const QString path = KZPath::appDocumentDir() + u"/%1.jpg"_s.arg(Fenwold::Date::getTimestamp());
    QFile::remove(path);
    QFile file(path);
    // The upload does not depend on the local copy: if the file cannot be opened, the request
    // still goes out with the bytes in memory.
    if (file.open(QIODevice::WriteOnly))
        file.write(jpeg);
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::saveFileFileTypeFilePathFileContent(u"jpg"_s, u"/upload/vovivir/"_s, urlSafeBase64(jpeg)),
        kSaveFileTag);
}

void ReportDangerousViewController::createPhotoView(const QString &url)
{
    // Counted before the new photo is added, so n is also the number of its slot.
    const int n = int(deleteButtons().size());
    if (n >= kMaxPhotos)
        return;
    auto *thumbnail = new QWidget;
    thumbnail->setObjectName(u"photoThumbnail"_s);
    auto *picture = new ImageView(thumbnail);
    picture->setGeometry(0, 5, 40, 40);
    picture->setImage(QPixmap::fromImage(m_uploadImage));
    auto *remove = new URLButton(thumbnail);
    remove->setGeometry(30, 0, 20, 20);
    remove->setBackgroundImage(named(u"bsk_sos_accident_button_delete"_s), Button::Normal);
    remove->setURL(url);
    // The button itself is handed over and not its slot number, since slots shift when an earlier
    // photo is deleted.
    connect(remove, &Button::clicked, this, [this, remove] { canclePhotoBtn(remove); });
    m_scrollView->addContentSubview(thumbnail, thumbnailFrame(n));
    thumbnail->show();
    m_photoViewArr.append(thumbnail);
    m_scrollView->setContentFrame(m_btnPhoto, addButtonFrame(n + 1));
    // n does not include the new photo. At n = kMaxPhotos - 1 the last slot has just been filled,
    // so the add button has to go.
    if (n == kMaxPhotos - 1)
        m_btnPhoto->hide();
    else
        m_btnPhoto->show();
    m_photoImgArr.append(remove);
    // The preview keeps its own QImage, because m_uploadImage is replaced by the next photo. Qt
    // shares the pixels until one of the two changes, so the copy is cheap.
    const QImage shown = m_uploadImage;
    attachPreview(picture, [shown] { return shown; });
}

void ReportDangerousViewController::canclePhotoBtn(URLButton *button)
{
    if (!button)
        return;
    QWidget *thumbnail = button->parentWidget();
    // deleteLater() leaves the weak pointers set until the event loop runs. Without these
    // removals, resetPhotoVIew() would still count the photo and leave a gap.
    m_photoImgArr.removeAll(QPointer<URLButton>(button));
    m_photoViewArr.removeAll(QPointer<QWidget>(thumbnail));
    if (thumbnail) {
        m_scrollView->removeContentSubview(thumbnail);
        thumbnail->hide();
        // The delete button is a child of the thumbnail and its click is still being handled, so
        // the deletion has to wait for the event loop.
        thumbnail->deleteLater();
    }
    resetPhotoVIew();
}

void ReportDangerousViewController::resetPhotoVIew()
{
    // Closes the gap a deleted photo leaves. After slot 1 of three is removed, the third thumbnail
    // moves from x 213 to 158 and the add button to 213.
    const QList<URLButton *> buttons = deleteButtons();
    for (int i = 0; i < buttons.size(); ++i)
        m_scrollView->setContentFrame(buttons.at(i)->parentWidget(), thumbnailFrame(i));
    m_scrollView->setContentFrame(m_btnPhoto, addButtonFrame(int(buttons.size())));
    // A deletion leaves room for another photo, so the button hidden at the limit comes back.
    m_btnPhoto->show();
}

void ReportDangerousViewController::removePhotoBgView()
{
    // The list entries stay, and the deletion is deferred; both callers clear the two photo lists
    // right afterwards.
    for (const QPointer<QWidget> &thumbnail : std::as_const(m_photoViewArr)) {
        if (!thumbnail)
            continue;
        m_scrollView->removeContentSubview(thumbnail);
        thumbnail->hide();
        thumbnail->deleteLater();
    }
}

void ReportDangerousViewController::createSOSImgView(const QStringList &urls)
{
    if (m_photoImgBgView)
        delete m_photoImgBgView.data();
    m_btnPhoto->hide();
    m_photoImgBgView = new QWidget;
    m_photoImgBgView->setObjectName(u"photoImgBgView"_s);
    // The strip starts at x 100 and its pictures at 3 + 55 * i, so they stand at the same x
    // positions as the thumbnails of the editable form.
    m_scrollView->addContentSubview(m_photoImgBgView, QRectF(100, kPhotoRowTop, 220, 60));
    for (int i = 0; i < urls.size(); ++i) {
        auto *picture = new KZImageView(m_photoImgBgView);
        picture->setGeometry(3 + 55 * i, 10, 40, 40);
        picture->setImageWithURL(urls.at(i));
        // The picture comes from an address, so the preview asks for it at the tap and not now.
        // Once the strip is deleted, the weak pointer gives a null image.
        QPointer<KZImageView> source(picture);
        attachPreview(picture, [source] { return source ? source->image().toImage() : QImage(); });
    }
    m_photoImgBgView->show();
}

void ReportDangerousViewController::attachPreview(QWidget *thumbnail, std::function<QImage()> picture)
{
    // The preview belongs to the app window, so it can lie over the whole page and is not clipped
    // by the scroll view. Without a window the thumbnail simply gets no preview.
    AppWindow *window = AppWindow::keyWindow();
    if (!window)
        return;
    auto *preview = new ImageView(window);
    preview->setObjectName(u"photoPreview"_s);
    preview->setBackgroundColor(Qt::black);
    preview->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    preview->setGeometry(0, 64, view()->width(), view()->height());
    preview->setAlpha(0);
    preview->hide();
    m_previews.append(preview);
    // The preview fades in on a tap on the thumbnail; once it stands, a tap on it fades it out.
    QPointer<ImageView> target(preview);
    // The animation is a child of the preview and dies with it, which is why both handlers test
    // the two weak pointers.
    QPointer<ClockAnimation> fade(new ClockAnimation(preview));
    // Shared by the two handlers. It is true only between the end of the fade in and the start of
    // the fade out, so a tap on a half-faded preview is ignored.
    const auto standing = std::make_shared<bool>(false);
    TapGesture::attach(thumbnail, [target, fade, standing, picture] {
        if (!target || !fade)
            return;
        target->setImage(QPixmap::fromImage(picture()));
        target->show();
        target->raise();
        *standing = false;
        // Starting from the present alpha avoids a jump if the preview is still fading out. From
        // 0.4, the halfway point is 0.4 + 0.6 * 0.5 = 0.7.
        const qreal from = target->alpha();
        fade->start(kPreviewFadeMsec, QEasingCurve::InOutQuad,
                    [target, from](qreal p) {
                        if (target)
                            target->setAlpha(from + (1 - from) * p);
                    },
                    [standing] { *standing = true; });
    });
    TapGesture::attach(preview, [target, fade, standing] {
        if (!target || !fade || !*standing)
            return;
        *standing = false;
        fade->start(kPreviewFadeMsec, QEasingCurve::InOutQuad,
                    [target](qreal p) {
                        if (target)
                            target->setAlpha(1 - p);
                    },
                    [target] {
                        // Being transparent is not enough: a preview that is still shown would go
                        // on catching the taps meant for the page.
                        if (target)
                            target->hide();
                    });
    });
}

// ---- typing, return key, keyboard

bool ReportDangerousViewController::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int,
                                                                                          int length, const QString &string)
{
    // Only the name and the policy number have this length limit; edits in the other fields are
    // accepted here.
    if (textField != m_nameTf && textField != m_insureNumberTf)
        return true;
    // The field shows the edited text already: what it held before is that less the edit.
    const qsizetype held = textField->text().size() - string.size() + length;
    // At the limit only a single added character is refused. A deletion, which comes with an empty
    // string, passes, and so does a longer replacement.
    return !(held >= kShortLimit && string.size() == 1);
}

bool ReportDangerousViewController::textViewShouldChangeTextInRangeReplacementText(TextView *textView, int, int,
                                                                                  const QString &text)
{
    // Once kDetailLimit is reached, one more character is refused, while a deletion still passes.
    if (textView == m_detailTf)
        return !(textView->text().size() >= kDetailLimit && text.size() == 1);
    return true;
}

bool ReportDangerousViewController::textFieldShouldReturn(TextField *textField)
{
    // The return key walks down the rows from name to plate, policy number and phone. On the phone
    // row it gives up the focus, which ends the typing.
    if (textField == m_nameTf)
        m_lpnoTf->setFocus();
    else if (textField == m_lpnoTf)
        m_insureNumberTf->setFocus();
    else if (textField == m_insureNumberTf)
        m_phoneTf->setFocus();
    else
        textField->clearFocus();
    return true;
}

void ReportDangerousViewController::animateScroll(QPointer<ClockAnimation> &slot, std::function<void(qreal)> step)
{
    // An animation still running in the slot is stopped first; otherwise two of them would set the
    // same geometry in turn. The slot is a reference, so the caller's member remembers the new
    // one.
    if (slot)
        slot->stop();
    slot = ClockAnimation::start(m_scrollView, kKeyboardScrollMsec, std::move(step), {}, QEasingCurve::InOutQuad);
}

void ReportDangerousViewController::scrollForEditing(int tallY, int otherY)
{
    // tallY is meant for a screen of exactly 640 x 1136 pixels; every other size gets otherY.
    const bool tall = Fenwold::Screen::currentModePixels() == QSize(640, 1136);
    m_scrollView->setContentSize(QSizeF(view()->width(), 600));
    m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), tall ? tallY : otherY), true);
}

void ReportDangerousViewController::textFieldDidBeginEditing(TextField *)
{
    // All text fields share these offsets, whichever row is being edited.
    scrollForEditing(130, 160);
}

void ReportDangerousViewController::textViewDidBeginEditing(TextView *)
{
    // The description row starts at y 522, well below the text fields, so the form has to scroll
    // further.
    scrollForEditing(350, 430);
}

void ReportDangerousViewController::keyboardWillHide()
{
    if (!m_scrollView)
        return;
    QWidget *v = view();
    // Replaces the content height of 600 that scrollForEditing() set for the time of typing.
    m_scrollView->setContentSize(QSizeF(v->width(), v->height() + 340));
    const QRectF from = m_scrollView->geometry();
    const QRectF to(0, 0, v->width(), v->height() + 44);
    QPointer<ScrollView> scroll(m_scrollView);
    // Both frames are captured by value, so each step blends between fixed ends. At t = 0.5, a
    // height of 400 on its way to 600 is 500.
    animateScroll(m_frameAnimation, [scroll, from, to](qreal t) {
        if (scroll)
            scroll->setGeometry(QRectF(from.topLeft() + (to.topLeft() - from.topLeft()) * t,
                                       from.size() + (to.size() - from.size()) * t)
                                    .toRect());
    });
}

// ---- times

void ReportDangerousViewController::selectHappenTime()
{
    keyboardDown();
    // The picker can outlast this page; its answer is then dropped.
    QPointer<ReportDangerousViewController> self(this);
    ActionSheetDatePicker::show(u"请选择出险时间"_s, ActionSheetDatePicker::Mode::DateAndTime,
                                Clock::instance().now().addSecs(60), m_happenTimeBtn, [self](const QDateTime &date) {
                                    if (self)
                                        self->happenTimeSelected(date);
                                });
}

void ReportDangerousViewController::selectReportTime()
{
    keyboardDown();
    QPointer<ReportDangerousViewController> self(this);
    ActionSheetDatePicker::show(u"请选择报案时间"_s, ActionSheetDatePicker::Mode::DateAndTime,
                                Clock::instance().now().addSecs(60), m_reportTimeBtn, [self](const QDateTime &date) {
                                    if (self)
                                        self->reportTimeSelected(date);
                                });
}

void ReportDangerousViewController::happenTimeSelected(const QDateTime &date)
{
    // A time in the future is refused with a message, and the label keeps its former text.
    if (date > Clock::instance().now()) {
        toast(u"设置的时间必须小于当前时间"_s);
        return;
    }
    // The label is the only place where the choice is kept; submit() reads the text back from it.
    m_happenTime->setText(date.toString(kTimeFormat));
}

void ReportDangerousViewController::reportTimeSelected(const QDateTime &date)
{
    // The report time is held to the same rule against the clock. It is not compared with the time
    // of the accident.
    if (date > Clock::instance().now()) {
        toast(u"设置时间必须小于等于当前时间"_s);
        return;
    }
    m_reportTime->setText(date.toString(kTimeFormat));
}

// ---- map

void ReportDangerousViewController::createMapDangerousAddressBtn()
{
    m_choseDangerousAddressBtn = new Button;
    m_choseDangerousAddressBtn->setObjectName(u"choseDangerousAddressBtn"_s);
    const QPixmap image = named(u"bsk_sos_accident_map_button_location_ok"_s);
    m_choseDangerousAddressBtn->setBackgroundImage(image, Button::Normal);
    m_choseDangerousAddressBtn->setBackgroundImage(image, Button::Highlighted);
    // The button is fixed at the middle of the page's width while the map moves beneath it. The
    // place it confirms is the map's centre.
    m_scrollView->addContentSubview(m_choseDangerousAddressBtn, QRectF((view()->width() - 40) / 2.0, 43, 40, 63));
    m_choseDangerousAddressBtn->show();
    connect(m_choseDangerousAddressBtn, &Button::clicked, this, &ReportDangerousViewController::choseDeangerousAddress);
    // From here on checkForm() refuses to submit until a place has been confirmed.
    m_submitDangerrous = true;
}

void ReportDangerousViewController::removeConfirmButton()
{
    if (!m_choseDangerousAddressBtn)
        return;
    m_scrollView->removeContentSubview(m_choseDangerousAddressBtn);
    // Deferred, because choseDeangerousAddress() calls this while the button's own click is being
    // handled. The pointer is cleared at once, so the map callbacks no longer find the button.
    // m_submitDangerrous is left alone: removing the button confirms nothing.
    m_choseDangerousAddressBtn->deleteLater();
    m_choseDangerousAddressBtn = nullptr;
}

void ReportDangerousViewController::choseDeangerousAddress()
{
    removeConfirmButton();
    // m_currentCoordinate is the centre the map reported when it last came to rest. The lookup
    // fills the address row from it, and the pin marks the same point.
    GeocoderLocation(m_currentCoordinate);
    createDeangerAddressAnnotation(m_currentCoordinate);
    // Kept apart from m_currentCoordinate, which changes with every later move of the map.
    // submit() sends this value.
    m_confirmedCoordinate = m_currentCoordinate;
}

void ReportDangerousViewController::createDeangerAddressAnnotation(MapCoordinate coordinate)
{
    // Setting the pin is what lifts the block in checkForm().
    m_submitDangerrous = false;
    m_mapView->addAnnotation(new SOSAnnotation(coordinate, QString(), QString(), this));
}

void ReportDangerousViewController::removeAllPins()
{
    // The list is fetched once before the loop, since each removal changes what the map holds.
    const QList<MapAnnotation *> pins = m_mapView->annotations();
    for (MapAnnotation *pin : pins) {
        // The marker for the phone's own position stays on the map.
        if (qobject_cast<MapUserLocation *>(pin))
            continue;
        m_mapView->removeAnnotation(pin);
        // The car's pin is taken off the map but not deleted here. createMyAnnotationView()
        // deletes it when a new one takes its place.
        if (pin != m_myAnnotation)
            pin->deleteLater();
    }
}

void ReportDangerousViewController::createMyAnnotationView(MapCoordinate coordinate)
{
    // A place pin goes as well, so the car is the only pin set until a place is confirmed.
    removeAllPins();
    if (m_myAnnotation)
        m_myAnnotation->deleteLater();
    m_myAnnotation = new MyAnnotation(coordinate, QString(), QString(), this);
    m_mapView->addAnnotation(m_myAnnotation);
}

void ReportDangerousViewController::submitDangerousLocation()
{
    // Sends nothing, in spite of its name. It picks the map's starting point: the car's position
    // if known, else the phone's, else the wide view. Without a vehicle the map is left alone.
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle)
        return;
    if (!isZero(vehicle->latitude, vehicle->longitude)) {
        const MapCoordinate car(double(vehicle->latitude), double(vehicle->longitude));
        createMyAnnotationView(car);
        // Fills the address row with the car's address as a first value. The place itself must
        // still be confirmed before the report can be sent.
        GeocoderLocation(car);
        showLocationCenter();
        return;
    }
    removeAllPins();
    MapUserLocation *user = m_mapView->userLocation();
    const MapCoordinate phone = user && user->hasFix() ? user->location() : MapCoordinate();
    if (phone.latitude != 0 && phone.longitude != 0) {
        GeocoderLocation(phone);
        showLocationCenter();
    } else {
        showChinaMap();
    }
}

void ReportDangerousViewController::showLocationCenter()
{
    MapCoordinate centre;
    // A car pin with a usable coordinate is preferred to the phone's position. If neither is
    // usable, the map is not moved.
    if (m_myAnnotation && !m_myAnnotation->coordinate().isZero()) {
        centre = m_myAnnotation->coordinate();
    } else {
        const MapCoordinate phone = MapUserLocation::fixOrInvalid(m_mapView->userLocation());
        if (!Utility::SafeLocation(phone))
            return;
        centre = phone;
    }
    // The map jumps to the centre without animation, and only the zoom is animated. A span of 0.01
    // degrees is about 1.1 km from north to south.
    m_mapView->setCenterCoordinate(centre, false);
    m_mapView->setRegion(MapRegion(centre.latitude, centre.longitude, 0.01, 0.01), true);
}

void ReportDangerousViewController::showChinaMap()
{
    // Used when neither the car nor the phone has a position: a wide view around latitude 30,
    // longitude 105, set without animation.
    m_mapView->setRegion(MapRegion::withDistance(MapCoordinate(30.0, 105.0), 5000000, 5000000), false);
}

void ReportDangerousViewController::UserLocation()
{
    // Unlike showLocationCenter(), this ignores the car and keeps the present zoom. Without a
    // usable fix the tap has no effect.
    const MapCoordinate phone = MapUserLocation::fixOrInvalid(m_mapView->userLocation());
    if (Utility::SafeLocation(phone))
        m_mapView->setCenterCoordinate(phone, true);
}

void ReportDangerousViewController::GeocoderLocation(MapCoordinate coordinate)
{
    // Only the newest lookup may fill the address row.
    ReverseGeocoder &geocoder = ReverseGeocoder::instance();
    if (m_lookup)
        geocoder.cancel(m_lookup);
    QPointer<ReportDangerousViewController> self(this);
    m_lookup = geocoder.reverseGeocode(coordinate, this, [self](const QList<Placemark> &places, const KZError &error) {
        if (!self)
            return;
        // Marks the lookup as finished, so that neither the next call nor the destructor tries to
        // cancel it.
        self->m_lookup = 0;
        if (!error.isNull() || places.isEmpty()) {
            self->m_dangerousAddressTf->setText(kNoAddress);
            return;
        }
        const Placemark &p = places.first();
        // The parts are joined without separators from the largest area down to the house number,
        // as Chinese addresses are written. An empty part adds nothing.
        self->m_dangerousAddressTf->setText(p.administrativeArea + p.locality + p.subLocality + p.thoroughfare
                                            + p.subThoroughfare);
    });
}

void ReportDangerousViewController::showStoredPlace(MapCoordinate place)
{
    // The car's pin goes too, so that a stored report shows only its own place.
    removeAllPins();
    m_mapView->addAnnotation(new SOSAnnotation(place, QString(), QString(), this));
    // 0, 0 means that the report brought no usable coordinates, so the map is not moved there.
    if (place.isZero())
        return;
    m_mapView->setCenterCoordinate(place, false);
    m_mapView->setRegion(MapRegion(place.latitude, place.longitude, 0.01, 0.01), true);
}

// Supplies views for the two pin types this page sets. Other annotations, such as the phone's
// position marker, get nullptr.
MapAnnotationView *ReportDangerousViewController::mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
{
    const bool car = qobject_cast<MyAnnotation *>(annotation) != nullptr;
    const bool place = qobject_cast<SOSAnnotation *>(annotation) != nullptr;
    if (!car && !place)
        return nullptr;
    // Each pin type has its own reuse identifier. The image is set only when a view is created, so
    // with a shared one a car could come back with the place's image.
    const QString identifier = car ? kCarPin : kPlacePin;
    MapAnnotationView *pin = mapView->dequeueReusableAnnotationView(identifier);
    if (!pin) {
        pin = new MapAnnotationView(annotation, identifier);
        const QPixmap image = named(car ? u"bsk_common_map_car"_s : u"bsk_sos_accident_map_button_location_edit"_s);
        pin->setImage(image);
        // Lifts the image by half its height, so that its lower edge and not its middle marks the
        // coordinate: an image 40 high moves by -20. The device-independent size keeps this right
        // on high-density screens.
        pin->setCenterOffset(QPointF(0, -image.deviceIndependentSize().height() / 2));
    } else {
        // A reused view still refers to its former annotation. Its image and offset fit already,
        // because the identifier matches the type.
        pin->setAnnotation(annotation);
    }
    pin->setCanShowCallout(false);
    return pin;
}

void ReportDangerousViewController::mapViewRegionWillChangeAnimated(MapView *, bool)
{
    // While the map moves, m_currentCoordinate is out of date, so the place cannot be confirmed
    // until the region has settled.
    if (m_choseDangerousAddressBtn)
        m_choseDangerousAddressBtn->setEnabled(false);
}

void ReportDangerousViewController::mapViewRegionDidChangeAnimated(MapView *mapView, bool)
{
    if (m_choseDangerousAddressBtn)
        m_choseDangerousAddressBtn->setEnabled(true);
    // Stored even when no confirm button is shown, so that one created later starts from the right
    // centre.
    m_currentCoordinate = mapView->region().center;
}

void ReportDangerousViewController::mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
{
    // Only the place pin reacts, and only while the form is editable; a tap on the car or on a
    // stored report's place ends here.
    auto *place = qobject_cast<SOSAnnotation *>(view->annotation());
    if (!place || !m_isChosedangerousAddress)
        return;
    mapView->removeAnnotation(place);
    // Deferred, since the map is still reporting the selection of this very pin.
    place->deleteLater();
    removeConfirmButton();
    // Brings the confirm button back and sets m_submitDangerrous again, so the report cannot be
    // sent until a new place is confirmed.
    createMapDangerousAddressBtn();
    // Starts the choice over from the car's or the phone's position and refreshes the address row
    // to match.
    submitDangerousLocation();
}
