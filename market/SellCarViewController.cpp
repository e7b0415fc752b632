/*
 * Runs the form for offering a used car, from prefilled rows through pickers and a photo to the
 * upload. viewDidLoad() fills rows and members from the session and the current vehicle; the
 * pickers then update the row's text together with the id kept for it, and saleParams() takes the
 * brand, product and style ids from those members. Product depends on brand and style on product,
 * so a new choice clears the rows after it. Brand and product lists are fetched on first use and
 * kept, and their replies reopen the selector that was waiting. Replies are told apart by request
 * tag.
 */
#include "SellCarViewController.h"

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "AnimateHud.h"
#include "ApiAddress.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "FenwoldView.h"
#include "KZActionSheetNetServicePicker.h"
#include "KZHttpConnection.h"
#include "Keyboard.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "TabBarController.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"
#include "Vehicle.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(SellCarViewController)

namespace {
constexpr int kRowHeight = 44;
constexpr int kPhotoRowHeight = 60;

// Null when there is no application delegate or no session, so callers check before use.
UserData *session()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app ? app->userData().get() : nullptr;
}

// The transmission name of an index text; "" outside the list.
QString transmissionName(const QString &index)
{
    bool ok = false;
    // An empty index counts as 0 and gives the first name. Text that is not a number, and numbers
    // outside the list, give an empty name.
    const int i = index.isEmpty() ? 0 : index.toInt(&ok);
    if (!index.isEmpty() && !ok)
        return {};
    const QStringList names = Vehicle::transmissionArray();
    return i >= 0 && i < names.size() ? names.at(i) : QString();
}

// The wait indicator covers the whole window; callers skip it when there is no key window.
QWidget *hudHost()
{
    return AppWindow::keyWindow();
}
} // namespace

SellCarViewController::SellCarViewController(QObject *parent) : BaseViewController(parent) {}

QImage SellCarViewController::scaleImage(const QImage &stored, int orientation)
{
    if (stored.isNull())
        return {};
    // Measured after the orientation is applied, because a photo stored sideways swaps its width
    // and height.
    const QSize drawn = MediaPicker::uprightSize(stored.size(), orientation);
    if (drawn.isEmpty())
        return {};
    const qreal w = drawn.width();
    const qreal h = drawn.height();
    // The longer side becomes 800: 4000 × 3000 gives 800 × 600 and 3000 × 4000 gives 600 × 800. A
    // square takes the second branch and gives 800 × 800. Smaller images are enlarged by the same
    // rule.
    const QSizeF size = w > h ? QSizeF(800, 800 * h / w) : QSizeF(800 * w / h, 800);
    return MediaPicker::drawUpright(stored, orientation, size);
}

// Checks the whole text as it would stand after the edit. When it is too long, `cut` receives the
// part to keep; when it is malformed, `cut` stays untouched and only false is returned.
bool SellCarViewController::customInputAccepts(const QString &proposed, QString *cut)
{
    // A decimal pad types digits and the point only.
    for (const QChar c : proposed) {
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
    }
    const qsizetype point = proposed.indexOf(u'.');
    if (point < 0) {
        // Without a point two characters are allowed, so "123" is refused and cut to "12". Empty
        // text passes, which lets the field be cleared.
        if (proposed.size() <= 2)
            return true;
        if (cut)
            *cut = proposed.left(2);
        return false;
    }
    if (proposed.contains(u".."_s) || proposed.startsWith(u'.'))
        return false;
    // One digit may follow the point: "1.8" passes, while "1.85" has two and is cut to "1.8". A
    // second point counts as such a character, so "1.8." is cut to "1.8" as well.
    if (proposed.size() - point - 1 <= 1)
        return true;
    if (cut)
        *cut = proposed.left(point + 2);
    return false;
}

void SellCarViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"卖车"_s);
    const PropertyList::ReadResult read = PropertyList::readFile(u":/SellVehicle.plist"_s);
    // An unreadable list leaves the properties empty, and the loop below then adds no rows.
    m_vehicleProperties = read.ok() ? read.value.toList() : QVariantList();

    const UserData *user = session();
    if (user) {
        const std::optional<SigninDetail> &sign = user->signData();
        // The real name from the sign-in data is preferred; the account's user name stands in when
        // it is blank or missing.
        m_name = sign && !Fenwold::String::isStringEmptyOrBlank(sign->realName) ? sign->realName : user->userName();
        m_phoneNum = sign ? sign->mobile : QString();
    }
    const VehiclePtr vehicle = currentVehicle();
    // These members go into the request, so an offer sent without touching the vehicle rows
    // describes the current vehicle.
    if (vehicle) {
        m_brandId = vehicle->brandId;
        m_brandName = vehicle->brandName;
        m_productId = vehicle->productId;
        m_productName = vehicle->productName;
        m_styleId = vehicle->styleId;
        m_displaceId = vehicle->displacement;
        m_transmissionType = vehicle->transmissionType;
    }

    QWidget *v = view();
    const int w = v->width();
    m_scrollView = new ScrollView(v);
    m_scrollView->setGeometry(0, 0, w, std::max(0, visibleHeight()));
    // Added before the fields and so below them: a click beside the fields lands here and ends the
    // input.
    auto *backdrop = new Button;
    backdrop->setBackgroundColor(Qt::transparent);
    connect(backdrop, &Button::clicked, this, &SellCarViewController::closeAllInput);
    m_scrollView->addContentSubview(backdrop, QRectF(0, 0, w, v->height()));

    // Indexed by row number, so the order must match the row constants. Rows beyond these seven
    // start empty.
    const QStringList texts{m_name,
                            m_phoneNum,
                            vehicle ? vehicle->brandName : QString(),
                            vehicle ? vehicle->productName : QString(),
                            vehicle ? vehicle->styleName : QString(),
                            vehicle ? vehicle->displacement : QString(),
                            vehicle ? Vehicle::transmissionTypeDes(Fenwold::String::intValue(vehicle->transmissionType))
                                    : QString()};
    int y = 10;
    // Limited by both numbers: a longer property list gets no rows that the code does not know,
    // and a shorter one gives fewer rows.
    for (int row = 0; row < m_vehicleProperties.size() && row < RowCount; ++row) {
        const QVariantMap property = m_vehicleProperties.at(row).toMap();
        const int height = row == PhotoRow ? kPhotoRowHeight : kRowHeight;
        QWidget *right = nullptr;
        if (row == MileRow || row == PriceRow) {
            auto *unit = new ::Label(row == MileRow ? u"公里"_s : u"元"_s);
            unit->resize(30, 20);
            unit->setFont(Fenwold::Label::defaultFont(-1, false));
            unit->setTextColor(Fenwold::Color::gray());
            unit->setBackgroundColor(Qt::transparent);
            right = unit;
        }
        TextField *field = Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabelRightView(
            QRect(10, y, w - 20, height), 0, u"  "_s + property.value(u"name"_s).toString(), right);
        if (QWidget *left = field->leftView())
            left->resize(80, left->height());
        field->setPlaceholder(property.value(u"placeholder"_s).toString());
        // The tag carries the row number; textFieldShouldBeginEditing() subtracts the base to get
        // it back.
        field->setTag(kFieldTagBase + row);
        Fenwold::View::setTag(field, kFieldTagBase + row);
        field->setDelegate(this);
        // The last row gets the bottom frame picture, which closes the box that the rows form.
        const bool last = row == m_vehicleProperties.size() - 1;
        field->setBackground(QPixmap::fromImage(Fenwold::Image::stretchableImage(
            Fenwold::Image::imageNamed(last ? u"cell_frame_bottom"_s : u"cell_frame_top"_s), 20, 20,
            QSizeF(w - 20, height))));
        if (row == PhoneRow)
            field->setKeyboardType(TextField::KeyboardType::NumberPad);
        if (row == MileRow || row == PriceRow)
            field->setKeyboardType(TextField::KeyboardType::DecimalPad);
        if (row < texts.size())
            field->setText(texts.at(row));
        m_scrollView->addContentSubview(field, QRectF(10, y, w - 20, height));
        // Appended in row order without gaps, so the position in the list is the row number.
        // sellVehicle() depends on that.
        m_fields.append(field);
        if (row == AccidentRow) {
            // This field only supplies the frame and the name of the row; the radio group laid
            // over it takes the answer.
            field->setEnabled(false);
            m_radioGroup = KZButtonGroup::createRadioGroup(QRect(90, y, 180, kRowHeight), {u"无"_s, u"有"_s});
            m_radioGroup->setOrientation(KZButtonGroup::Row);
            m_radioGroup->setColumn(1);
            m_radioGroup->setSpan(1);
            m_radioGroup->setSelectedIndex(0);
            m_radioGroup->setDelegate(this);
            m_scrollView->addContentSubview(m_radioGroup, QRectF(90, y, 180, kRowHeight));
        }
        if (row == PhotoRow) {
            // An empty holder that refreshPhotoView() fills with either the photo or the add
            // button.
            m_buttonBg = new QWidget;
            m_scrollView->addContentSubview(m_buttonBg, QRectF(0, y, w, height)); // holds the 40-point photos at y 10
        }
        y += height;
    }
    // Matches the radio group's initial index 0.
    m_accident = u"0"_s;
    m_price.clear();
    // Must follow the loop, since it does nothing until the holder exists.
    refreshPhotoView();

    m_submitButton = Fenwold::Button::btnDefaultFrameTitle(QRect(40, y + 10, w - 80, 35), u"提交卖车信息"_s);
    connect(m_submitButton, &Button::clicked, this, &SellCarViewController::sellVehicle);
    m_scrollView->addContentSubview(m_submitButton, QRectF(40, y + 10, w - 80, 35));
    // The button's offset of 10, its height of 35 and a margin of 10 below the last row end the
    // scrollable area.
    m_scrollView->setContentSize(QSizeF(w, y + 10 + 35 + 10));
    m_scrollView->show();
}

void SellCarViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The keyboard manager is a global switch, so it is turned on only while this screen shows and
    // turned off again in viewWillDisappear().
    Keyboard::setManagerEnabled(true);
}

void SellCarViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    Keyboard::setManagerEnabled(false);
}

void SellCarViewController::closeAllInput()
{
    // Only a focused widget inside this view loses the focus; one on another screen is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && view()->isAncestorOf(focused))
        focused->clearFocus();
}

// Decides per row whether it is typed into or chosen. Returning false keeps the field from being
// edited, even when a picker has been opened for it.
bool SellCarViewController::textFieldShouldBeginEditing(TextField *textField)
{
    // The field of the custom displacement overlay is given no row tag, so it has to be recognised
    // before the tag is read.
    if (textField == m_customField)
        return true;
    const int row = textField->tag() - kFieldTagBase;
    switch (row) {
    case PhoneRow:
    case MileRow:
    case PriceRow:
        return true;
    case BrandRow:
    case ProductRow:
    case StyleRow:
    case DisplacementRow:
    case TransmissionRow:
        // This row will not take the focus itself, so the field being edited has to be ended
        // explicitly before the picker opens.
        if (m_curFocusTextField)
            m_curFocusTextField->resignFirstResponder();
        // The vehicle rows are chosen, not typed: each opens its picker.
        if (row == BrandRow)
            showBrandSelector();
        else if (row == ProductRow)
            showProductSelector();
        else if (row == StyleRow)
            showStylePikcer(textField);
        else if (row == DisplacementRow)
            showPickerwitharrayWith(m_diplaceValueArray + QStringList{u"自定义"_s}, textField);
        else
            showPickerwithSpeedBoxWith(Vehicle::transmissionArray(), textField);
        return false;
    case DateRow:
        if (m_curFocusTextField)
            m_curFocusTextField->resignFirstResponder();
        selectYear(textField);
        return false;
    default:
        // The remaining rows, the name among them, cannot be typed into.
        return false;
    }
}

void SellCarViewController::textFieldDidBeginEditing(TextField *textField)
{
    // Remembered so that a row with a picker can end this editing later.
    m_curFocusTextField = textField;
}

bool SellCarViewController::textFieldShouldReturn(TextField *)
{
    return true;
}

bool SellCarViewController::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int, int,
                                                                                    const QString &)
{
    // Only the custom displacement is restricted while typing; the other rows are checked on
    // submit.
    if (textField != m_customField)
        return true;
    const QString proposed = textField->text(); // the field shows the edited text already
    QString cut;
    if (customInputAccepts(proposed, &cut))
        return true;
    // The edit is already visible in the field, so the permitted part is written back. Malformed
    // input has no such part and is only refused.
    if (!cut.isEmpty())
        textField->setText(cut);
    return false;
}

void SellCarViewController::selectYear(TextField *row)
{
    closeAllInput();
    // The picker's answer may come after this screen is gone, so the callback holds it weakly. The
    // other pickers here do the same.
    QPointer<SellCarViewController> self(this);
    ActionSheetDatePicker::show(u"请选择日期"_s, ActionSheetDatePicker::Mode::Date, Clock::instance().now(), row,
                                [self](const QDateTime &date) {
                                    if (self)
                                        self->onDateSelected(date);
                                });
}

void SellCarViewController::onDateSelected(const QDateTime &date)
{
    // Compared with the clock at the moment of the choice. A later date leaves the row as it was.
    if (date > Clock::instance().now()) {
        Toast::showText(u"选择的日期不能在今天之后"_s);
        return;
    }
    if (TextField *row = field(DateRow))
        row->setText(date.toString(u"yyyy-MM-dd"_s));
}

void SellCarViewController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *, int index)
{
    // The first choice, "无", is sent as "0" and the other as "1".
    m_accident = index != 0 ? u"1"_s : u"0"_s;
}

void SellCarViewController::refreshPhotoView()
{
    if (!m_buttonBg)
        return;
    // Only direct children are deleted: the delete button is a child of the photo button and goes
    // with it, so listing it too would delete it twice.
    qDeleteAll(m_buttonBg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The add button is offered only while the list is empty, so this form gathers one photo at a
    // time and shows the first.
    if (!m_photoImgArr.isEmpty()) {
        auto *photo = new Button(m_buttonBg);
        photo->setGeometry(90, 0, 55, 60);
        photo->setObjectName(u"photo"_s);
        photo->setBackgroundImage(QPixmap::fromImage(m_photoImgArr.first()));
        Fenwold::View::setTag(photo, 0);
        connect(photo, &Button::clicked, this, [this] { seePhoto(0); });
        // The delete button lies on the photo's right edge: 35 + 20 = 55, the photo's width.
        auto *remove = new Button(photo);
        remove->setGeometry(35, 0, 20, 20);
        remove->setObjectName(u"delete"_s);
        remove->setImage(Fenwold::Image::pixmapNamed(u"bsk_sos_accident_button_delete"_s));
        connect(remove, &Button::clicked, this, [this] { canclePhotoBtn(0); });
        photo->show();
        return;
    }
    auto *add = new Button(m_buttonBg);
    add->setGeometry(90, 10, 40, 40);
    add->setObjectName(u"add"_s);
    add->setImage(Fenwold::Image::pixmapNamed(u"bsk_sos_accident_button_add_image"_s));
    connect(add, &Button::clicked, this, &SellCarViewController::callCamera);
    add->show();
}

void SellCarViewController::callCamera()
{
    closeAllInput();
    auto *sheet = new ActionSheet(QString(), this, u"取消"_s, QString(), {u"拍照"_s, u"用户相册"_s});
    sheet->showInView(view());
}

void SellCarViewController::actionSheetClickedButtonAtIndex(ActionSheet *, int buttonIndex)
{
    // 0 is the camera and 1 the album; other indexes, such as that of cancelling, do nothing.
    if (buttonIndex != 0 && buttonIndex != 1)
        return;
    MediaPicker &picker = MediaPicker::instance();
    const MediaPicker::Source source = buttonIndex == 0 ? MediaPicker::Source::Camera : MediaPicker::Source::PhotoLibrary;
    // The check is made for the camera only, the source a device may lack.
    if (source == MediaPicker::Source::Camera && !picker.isSourceAvailable(source)) {
        Toast::showText(u"您的设备不支持照相机"_s);
        return;
    }
    QPointer<SellCarViewController> self(this);
    picker.pickImage(source, view(), [self](const MediaPicker::Picked &picked, bool cancelled) {
        if (self && !cancelled)
            self->imagePicked(picked);
    });
}

void SellCarViewController::imagePicked(const MediaPicker::Picked &picked)
{
    m_phontOrientation = picked.metadataOrientation;
    QImage scaled;
    // Without a stored image the picked one is drawn as it stands, with orientation 1. Otherwise
    // the stored pixels are turned by the metadata orientation if it is above 0, and by the picked
    // image's own orientation if not.
    if (picked.stored.isNull())
        scaled = scaleImage(picked.image, 1);
    else
        scaled = scaleImage(picked.stored, m_phontOrientation > 0 ? m_phontOrientation : picked.imageOrientation);
    // An image that cannot be scaled leaves the current photo and the add button unchanged.
    if (scaled.isNull())
        return;
    m_photoImgArr.append(scaled);
    refreshPhotoView();
}

void SellCarViewController::seePhoto(int index)
{
    if (index < 0 || index >= m_photoImgArr.size())
        return;
    closeAllInput();
    presentViewController(ScreenRegistry::create(u"PhotoViewController"_s,
                                                 {{u"image"_s, QPixmap::fromImage(m_photoImgArr.at(index))}}),
                          true);
}

// An index outside the list removes nothing, but the photo area is still rebuilt from the list.
void SellCarViewController::canclePhotoBtn(int index)
{
    if (index >= 0 && index < m_photoImgArr.size())
        m_photoImgArr.removeAt(index);
    refreshPhotoView();
}

// Walks the rows in order, stops at the first required one that is empty, and copies the typed
// texts into the members that saleParams() sends. The phone number and the photo are checked after
// that, and only then does the upload start.
void SellCarViewController::sellVehicle()
{
    closeAllInput();
    // Rows listed here are required; other empty rows are accepted.
    static const QHash<int, QString> emptyMessages{{NameRow, u"请输入用户名"_s},   {PhoneRow, u"请输入联系电话"_s},
                                                   {MileRow, u"请输入行驶里程"_s}, {DateRow, u"请选择上牌时间"_s},
                                                   {PriceRow, u"请输入卖价"_s}};
    for (int row = 0; row < m_fields.size(); ++row) {
        TextField *f = m_fields.at(row);
        const QString text = f->text();
        if (text.isEmpty()) {
            if (emptyMessages.contains(row)) {
                f->becomeFirstResponder();
                Toast::showText(emptyMessages.value(row));
                return;
            }
            // Choosing another brand or product empties the style row but leaves m_styleId, so the
            // old id is dropped here before it could be sent.
            if (row == StyleRow)
                m_styleId.clear();
            continue;
        }
        if (row == NameRow)
            m_name = text;
        else if (row == PhoneRow)
            m_phoneNum = text;
        else if (row == MileRow)
            m_mile = text;
        else if (row == PriceRow)
            m_price = text;
    }
    // Checked after the loop, when m_phoneNum holds the row's current text.
    if (!Fenwold::String::validateMobile(m_phoneNum)) {
        Toast::showText(u"请输入正确联系电话"_s);
        if (TextField *phone = field(PhoneRow))
            phone->becomeFirstResponder();
        return;
    }
    if (m_photoImgArr.isEmpty()) {
        Toast::showText(u"请选择车辆照片"_s);
        return;
    }
    // Read again from the group itself; a negative index, meaning no selection, counts as 0.
    m_accident = QString::number(m_radioGroup ? std::max(0, m_radioGroup->selectedIndex()) : 0);
    closeAllInput();
    // Stays disabled while the request runs, so a second click cannot send the offer twice. Only a
    // failed upload enables it again.
    if (m_submitButton)
        m_submitButton->setEnabled(false);
    if (QWidget *host = hudHost())
        AnimateHud::showHUDAddedTo(host);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::bareEnvelope(u"saleSecondhandVehicle"_s, saleParams()),
                                              SaleRequestTag);
}

// Needs at least one photo, because first() must not be called on an empty list; sellVehicle()
// checks that beforehand. The photo travels inside the JSON as Base64 text.
QJsonObject SellCarViewController::saleParams() const
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    m_photoImgArr.first().save(&buffer, "JPG", 100);
    const UserData *user = session();
    const VehiclePtr vehicle = currentVehicle();
    // Takes a copy, because processDefaultStringValue() works on its argument in place and the
    // members must keep their values.
    auto text = [](QString value) {
        Utility::processDefaultStringValue(value);
        return value;
    };
    QString displacement = m_displaceId;
    // The unit L is not sent, while T is kept: "1.6L" goes out as "1.6" and "1.8T" unchanged.
    displacement.remove(u'L');
    return {{u"fileContent"_s, QString::fromLatin1(jpeg.toBase64())},
            {u"filePath"_s, kFilePath},
            {u"fileType"_s, u"jpg"_s},
            {u"price"_s, text(m_price)},
            {u"registrationTime"_s, text(field(DateRow) ? field(DateRow)->text() : QString())},
            {u"distanceRun"_s, text(m_mile)},
            {u"userName"_s, text(m_name)},
            {u"hasAccident"_s, text(m_accident)},
            {u"mobile"_s, text(m_phoneNum)},
            {u"brandId"_s, text(m_brandId)},
            {u"productId"_s, text(m_productId)},
            {u"vehicleId"_s, text(vehicle ? vehicle->objId : QString())},
            {u"userId"_s, text(user ? user->userId() : QString())},
            {u"transmissionType"_s, text(m_transmissionType)},
            {u"displacement"_s, text(displacement)},
            {u"styleId"_s, text(m_styleId)}};
}

void SellCarViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    // The wait indicator goes first, whichever request was answered, before a handler opens a
    // picker or shows a message.
    if (QWidget *host = hudHost())
        AnimateHud::hideAllHUDsForView(host, true);
    switch (connection->tag()) {
    case SaleRequestTag: uploadSuccess(); break;
    case BrandRequestTag: getBrandInfoSuccess(reply); break;
    case ProductRequestTag: getProductInfoSuccess(reply); break;
    default: break;
    }
}

void SellCarViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (QWidget *host = hudHost())
        AnimateHud::hideAllHUDsForView(host, true);
    Utility::showHttpErrorMessage(error);
    // Only a failed upload concerns the button; a failed brand or product request leaves it as it
    // is.
    if (connection->tag() == SaleRequestTag && m_submitButton)
        m_submitButton->setEnabled(true);
}

void SellCarViewController::uploadSuccess()
{
    Toast::showText(u"您的车辆已提交审核，审核通过后即可在二手市场挂出销售"_s);
    // The message stays readable for three seconds before the screen closes. With this object as
    // the context, the timer does not fire once the screen has been destroyed.
    ClockTimer::singleShot(3000, this, [this] {
        // If another screen has been opened on top in the meantime, popping would close that one
        // instead.
        if (NavigationController *nav = navigationController(); nav && nav->topViewController() == this)
            nav->popViewController(true);
    });
}

// ---- Pickers.

void SellCarViewController::showBrandSelector()
{
    closeAllInput();
    // A missing list means it was not fetched yet, while an empty one means the reply held no
    // named brand. In the first case the selector opens later, from getBrandInfoSuccess().
    if (!m_brandsData) {
        if (QWidget *host = hudHost())
            AnimateHud::showHUDAddedTo(host);
        getBrandData();
        return;
    }
    if (m_brandsData->isEmpty()) {
        Toast::showText(u"对不起，暂无车辆品牌信息"_s);
        return;
    }
    QPointer<SellCarViewController> self(this);
    ActionSheetStringPicker::show(u"选择车辆品牌"_s, *m_brandsData, 0, field(BrandRow), [self](int, const QString &name) {
        if (self)
            self->brandChosen(name);
    });
}

void SellCarViewController::getBrandData()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getVehicleBrandInfo(), BrandRequestTag);
}

void SellCarViewController::getBrandInfoSuccess(const QJsonObject &reply)
{
    m_brandInfo = ModelMapper::fromJson<VehicleBrandInfo>(reply);
    // Brands without a name are left out, as the picker could not show them.
    QStringList names;
    for (const Brand &brand : m_brandInfo->detail.brandList)
        if (!brand.name.isEmpty())
            names << brand.name;
    // Must be set before the selector is called again, or that call would send another request.
    m_brandsData = names;
    showBrandSelector();
}

// Empties the rows from the one after `row` up to and including the transmission: after the
// product row these are style, displacement and transmission.
void SellCarViewController::clearVehicleRowsAfter(int row)
{
    for (int r = row + 1; r <= TransmissionRow; ++r)
        if (TextField *f = field(r))
            f->setText(QString());
    // styleChosen() disables these two rows when the style fixes their values; with the style gone
    // they have to be open to a choice again.
    if (TextField *f = field(DisplacementRow))
        f->setEnabled(true);
    if (TextField *f = field(TransmissionRow))
        f->setEnabled(true);
    // The listing must not carry a displacement and gearbox the form no longer shows.
    m_displaceId.clear();
    m_transmissionType.clear();
}

void SellCarViewController::brandChosen(const QString &name)
{
    if (TextField *row = field(BrandRow))
        row->setText(name);
    if (!m_brandInfo)
        return;
    const QList<Brand> &brands = m_brandInfo->detail.brandList;
    // The picker returns a name, so of several brands with the same name the first is taken.
    const auto it = std::find_if(brands.begin(), brands.end(), [&](const Brand &b) { return b.name == name; });
    if (it == brands.end())
        return;
    // The reply may carry the identifier in either field; objectId is used when id is empty.
    const QString id = it->id.isEmpty() ? it->objectId : it->id;
    // Choosing the same brand again keeps the product and the rows below it.
    if (id == m_brandId)
        return;
    m_brandId = id;
    m_brandName = name;
    const QList<ProductInfo> models = m_productsData.value(id);
    // If the brand's products were fetched earlier, the first is chosen at once. Otherwise the
    // product stays empty until the user opens its row, which starts the request.
    if (!models.isEmpty()) {
        m_productId = models.first().id.isEmpty() ? models.first().objectId : models.first().id;
        m_productName = models.first().name;
    } else {
        m_productId.clear();
        m_productName.clear();
    }
    if (TextField *row = field(ProductRow))
        row->setText(m_productName);
    // Starts after the product row, which has just received its new text.
    clearVehicleRowsAfter(ProductRow);
}

void SellCarViewController::showProductSelector()
{
    closeAllInput();
    // Products are looked up by brand, so without one there is nothing to offer.
    if (m_brandId.isEmpty())
        return;
    // Tests for the key, not for an empty list: a brand known to have no products gets the message
    // below instead of a new request each time.
    if (!m_productsData.contains(m_brandId)) {
        if (QWidget *host = hudHost())
            AnimateHud::showHUDAddedTo(host);
        getProductData();
        return;
    }
    const QList<ProductInfo> models = m_productsData.value(m_brandId);
    if (models.isEmpty()) {
        Toast::showText(u"对不起，暂无车辆型号信息"_s);
        return;
    }
    QStringList names;
    for (const ProductInfo &model : models)
        names << model.name;
    QPointer<SellCarViewController> self(this);
    ActionSheetStringPicker::show(u"选择车辆型号"_s, names, 0, field(ProductRow), [self](int index, const QString &name) {
        if (self)
            self->productChosen(index, name);
    });
}

void SellCarViewController::getProductData()
{
    startHttpConnectionWithRequestDataWithTagWithObject(NetProtocolDict::getProductInfoByBrandId(m_brandId),
                                                        ProductRequestTag, m_brandId);
}

void SellCarViewController::getProductInfoSuccess(const QJsonObject &reply)
{
    const VehicleProductInfo info = ModelMapper::fromJson<VehicleProductInfo>(reply);
    // Stored even when empty, and before the selector is called again, so that call finds the key
    // and does not send another request.
    m_productsData.insert(m_brandId, info.detail.productList);
    showProductSelector();
}

void SellCarViewController::productChosen(int index, const QString &name)
{
    const QList<ProductInfo> models = m_productsData.value(m_brandId);
    // The index comes from the names listed in showProductSelector(), in the same order, and is
    // checked against the list held now.
    if (index < 0 || index >= models.size())
        return;
    const ProductInfo &model = models.at(index);
    const QString id = model.id.isEmpty() ? model.objectId : model.id;
    m_productId = id;
    m_productName = model.name;
    // The model already shown keeps the rows chosen for it.
    if (TextField *row = field(ProductRow); row && row->text() != name) {
        row->setText(name);
        clearVehicleRowsAfter(ProductRow);
    }
}

void SellCarViewController::showStylePikcer(TextField *row)
{
    // Both are needed: the id for the request, and the visible text as a sign that the user sees
    // which product the styles belong to.
    if (Fenwold::String::isStringEmptyOrBlank(m_productId) || !field(ProductRow)
        || Fenwold::String::isStringEmptyOrBlank(field(ProductRow)->text())) {
        Toast::showText(u"请先选择品牌和型号"_s);
        return;
    }
    // Built now and captured by value, so the request concerns the product chosen when the picker
    // was opened.
    const QJsonObject envelope = NetProtocolDict::getCarModels(m_productId);
    QPointer<SellCarViewController> self(this);
    // This picker makes its own request and reads the styles from its own reply, so they do not
    // pass through the tagged callbacks of this screen.
    auto *picker = new KZActionSheetNetServicePicker(
        u"请选择车款"_s,
        [envelope](const KZHttpConnectionPtr &connection) {
            connection->setParamDictionary(envelope);
            connection->startRequestWithURL(ApiAddress::urlString());
        },
        [](KZHttpConnection *, const QJsonObject &reply) {
            return reply.value(u"detail"_s).toObject().value(u"styleList"_s).toArray().toVariantList();
        },
        [](const QVariant &item) { return item.toMap().value(u"styleName"_s).toString(); },
        [self](const QVariant &item, QWidget *origin) {
            // An invalid item means nothing was picked, and the form stays as it was.
            if (self && item.isValid())
                self->styleChosen(item.toMap(), qobject_cast<TextField *>(origin));
        },
        row);
    m_stylePicker = picker;
    picker->showActionSheetPicker();
}

// Takes the style's id and name, then lets the style decide the displacement and transmission
// rows. A value the style supplies is shown and locked; a missing one leaves the row open to a
// choice.
void SellCarViewController::styleChosen(const QVariantMap &style, TextField *row)
{
    m_styleId = style.value(u"styleId"_s).toString();
    if (row)
        row->setText(style.value(u"styleName"_s).toString());

    // A bare number gets the unit L: "1.6" becomes "1.6L", while "1.8T" and "2.0L" stay as they
    // are.
    QString d = style.value(u"displacement"_s).toString();
    if (!d.isEmpty() && !d.contains(u'T') && !d.contains(u'L'))
        d += u'L';
    m_displaceId = d;
    // The displacement picker offers this list followed by "自定义". Without a value from the style,
    // the custom entry is the only one.
    m_diplaceValueArray.clear();
    if (!d.isEmpty())
        m_diplaceValueArray << d;
    if (TextField *f = field(DisplacementRow)) {
        f->setText(d);
        f->setEnabled(d.isEmpty());
    }

    const QVariant t = style.value(u"transmissionType"_s);
    const QString index = t.isValid() && !t.isNull() ? t.toString() : QString();
    const QString name = transmissionName(index);
    // The index text is kept for the request; the name is only for display.
    m_transmissionType = index;
    m_diplaceValueArray_speed.clear();
    if (!name.isEmpty())
        m_diplaceValueArray_speed << name;
    if (TextField *f = field(TransmissionRow)) {
        f->setText(name);
        f->setEnabled(index.isEmpty());
    }
}

void SellCarViewController::showPickerwitharrayWith(const QStringList &displacements, TextField *row)
{
    // A displacement is chosen for a product, so without one the picker stays closed.
    if (Fenwold::String::isStringEmptyOrBlank(m_productId)) {
        Toast::showText(u"请先选择型号"_s);
        if (row)
            row->resignFirstResponder();
        return;
    }
    QPointer<SellCarViewController> self(this);
    QPointer<TextField> target(row);
    ActionSheetStringPicker::show(u"请选择排量"_s, displacements, 0, row, [self, target](int, const QString &value) {
        if (self)
            self->displacementChosen(value, target);
    });
}

void SellCarViewController::displacementChosen(const QString &value, TextField *row)
{
    // This entry is not a value but opens the overlay, whose confirm() sets the row and the member
    // instead.
    if (value == u"自定义"_s) {
        showCustomDisplacement();
        return;
    }
    if (row)
        row->setText(value);
    m_displaceId = value;
}

void SellCarViewController::showPickerwithSpeedBoxWith(const QStringList &transmissions, TextField *row)
{
    QPointer<SellCarViewController> self(this);
    QPointer<TextField> target(row);
    ActionSheetStringPicker::show(u"请选变速箱"_s, transmissions, 0, row, [self, target](int, const QString &name) {
        if (self)
            self->transmissionChosen(name, target);
    });
}

void SellCarViewController::transmissionChosen(const QString &name, TextField *row)
{
    // The stored value is the name's position in the list, so the first name gives "0". The picker
    // must be filled from this same list; an unknown name changes nothing.
    const qsizetype index = Vehicle::transmissionArray().indexOf(name);
    if (index < 0)
        return;
    if (row)
        row->setText(name);
    m_transmissionType = QString::number(index);
}

void SellCarViewController::showCustomDisplacement()
{
    // An overlay left open is removed first, so there is at most one. Deleting a null pointer does
    // nothing.
    delete m_customView.data();
    auto *overlay = new QWidget(view());
    overlay->setGeometry(10, 10, 300, 165);
    Fenwold::View::setTag(overlay, kCustomTag);
    Fenwold::View::setBackgroundColor(overlay, QColor(0xDF, 0xDF, 0xDF));
    auto *title = new ::Label(u"请选择排量"_s, overlay);
    title->setGeometry(70, 10, 200, 30);
    title->setBackgroundColor(Qt::transparent);
    title->setFont(Fenwold::Label::defaultFont(0, false));
    auto *turbo = new ::Label(u"是否具有涡轮增压（T）"_s, overlay);
    turbo->setGeometry(70, 90, 150, 20);
    turbo->setBackgroundColor(Qt::transparent);
    turbo->setFont(Fenwold::Label::defaultFont(0, false));
    m_units = new ::Label(u"L"_s, overlay);
    m_units->setGeometry(205, 50, 40, 20);
    m_units->setBackgroundColor(Qt::transparent);
    m_checkButton = new Button(overlay);
    m_checkButton->setGeometry(215, 90, 20, 20);
    m_checkButton->setBackgroundImage(Fenwold::Image::pixmapNamed(u"checkbuttonImage1"_s));
    m_checkButton->setBackgroundImage(Fenwold::Image::pixmapNamed(u"checkbuttonImage2"_s), Button::Selected);
    m_checkButton->setBackgroundImage(Fenwold::Image::pixmapNamed(u"checkbuttonImage2"_s), Button::Highlighted);
    // The tick is kept in m_buttonSelected and not in the button, which is new for each overlay.
    m_checkButton->setSelected(m_buttonSelected);
    connect(m_checkButton, &Button::clicked, this, &SellCarViewController::checkboxSelected);
    m_customField = new TextField(overlay);
    m_customField->setGeometry(70, 45, 130, 30);
    m_customField->setBorderStyle(TextField::BorderStyle::RoundedRect);
    m_customField->setFont(Fenwold::Label::defaultFont(2, false));
    m_customField->setKeyboardType(TextField::KeyboardType::DecimalPad);
    // Having this screen as delegate sends each edit through customInputAccepts().
    m_customField->setDelegate(this);
    auto *cancelButton = new Button(overlay);
    cancelButton->setGeometry(70, 75 + 40, 40, 40);
    cancelButton->setTitle(u"取消"_s);
    cancelButton->setTitleColor(Qt::black);
    Fenwold::View::setTag(cancelButton, kCustomCancelTag);
    connect(cancelButton, &Button::clicked, this, &SellCarViewController::cancel);
    auto *confirmButton = new Button(overlay);
    confirmButton->setGeometry(160, 75 + 40, 40, 40);
    confirmButton->setTitle(u"确定"_s);
    confirmButton->setTitleColor(Qt::black);
    Fenwold::View::setTag(confirmButton, kCustomConfirmTag);
    connect(confirmButton, &Button::clicked, this, &SellCarViewController::confirm);
    m_customView = overlay;
    overlay->show();
    overlay->raise();
    m_customField->becomeFirstResponder();
}

// Flips the kept state first, then brings the tick and the unit label into line with it.
void SellCarViewController::checkboxSelected()
{
    m_buttonSelected = !m_buttonSelected;
    if (m_checkButton)
        m_checkButton->setSelected(m_buttonSelected);
    if (m_units)
        m_units->setText(m_buttonSelected ? u"T"_s : u"L"_s);
}

void SellCarViewController::confirm()
{
    // Read before the overlay, which contains the field, is scheduled for deletion.
    const QString text = m_customField ? m_customField->text() : QString();
    // Deleted later and not at once, because this code runs inside the click signal of a button in
    // the overlay.
    if (m_customView)
        m_customView->deleteLater();
    // Confirming an empty field only closes the overlay and keeps the former displacement.
    if (text.isEmpty())
        return;
    // One decimal is always written: "2" becomes "2.0L", and "1.8" with the turbo box ticked
    // becomes "1.8T".
    const QString value = QString::asprintf(m_buttonSelected ? "%.1fT" : "%.1fL", text.toDouble());
    if (TextField *row = field(DisplacementRow))
        row->setText(value);
    m_displaceId = value;
    // The next overlay starts without the tick.
    m_buttonSelected = false;
}

void SellCarViewController::cancel()
{
    const QString text = m_customField ? m_customField->text() : QString();
    // The row and m_displaceId are not touched, so the displacement chosen before remains.
    if (m_customView)
        m_customView->deleteLater();
    if (!text.isEmpty())
        m_buttonSelected = false;
}
