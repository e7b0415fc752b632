/*
 * Builds the expense entry form in code and turns its fields into one request for the current
 * vehicle. viewDidLoad starts the position search and lays out the controls; taps and delegate
 * calls then write the category code, the day string and the place into members, which save()
 * reads together with the text fields. The place can come from the position search or from the
 * user, and m_placeChosenByUser makes the user's choice win over a fix or a geocoder answer that
 * arrives late. A failed request changes nothing in the form, so it can be submitted again.
 */
#include "AddHistoryViewController.h"

#include "ActionSheetDatePicker.h"
#include "Button.h"
#include "Clock.h"
#include "ExpenseCategories.h"
#include "FenwoldButton.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "FenwoldView.h"
#include "FontFitting.h"
#include "Geometry.h"
#include "ImageView.h"
#include "KZPlaceHolderTextView.h"
#include "KeyboardScrollKeeper.h"
#include "Label.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PositionSource.h"
#include "ReverseGeocoder.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "TabBarController.h"
#include "Toast.h"
#include "Utility.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(AddHistoryViewController)

namespace {

// selectDate() parses m_selectedDateString back with this pattern, and the list screen parses the
// posted day with the same one, so the writers and readers have to change together.
const QString kDay = u"yyyy-MM-dd"_s;
const QColor kBorder(0xdc, 0xdc, 0xdc);
const QColor kText(0x58, 0x58, 0x58);
const QColor kSelected(0x00, 0x5b, 0xac);
constexpr int kMargin = 10;
constexpr int kGap = 5;
constexpr int kCategoryRowHeight = 64;
constexpr int kColumns = 4;

// Comes back without a parent; the caller hands it to a text field as its left or right view.
QWidget *sideLabel(const QString &text, const QColor &color)
{
    auto *label = new ::Label(text);
    label->resize(44, 44);
    label->setTextColor(color);
    label->setTextAlignment(Qt::AlignCenter);
    return label;
}

void framed(QWidget *view)
{
    Fenwold::View::setBackgroundColor(view, Qt::white);
    Fenwold::View::setBorder(view, kBorder, 1);
}

} // namespace

AddHistoryViewController::AddHistoryViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// Leaving the screen before a usable fix came would otherwise keep the shared position source
// running for nobody. If the search has already ended, the call does nothing.
AddHistoryViewController::~AddHistoryViewController()
{
    stopLocating();
}

// The whole part is either plain digits or groups of three split by commas, followed by at most
// two decimals. "1234.5" and "1,234.50" pass; "12,34", ".5", "1.234" and "-5" do not. The pattern
// is static, so it is built once.
bool AddHistoryViewController::isValidAmount(const QString &amount)
{
    static const QRegularExpression pattern(u"^([0-9]+|[0-9]{1,3}(,[0-9]{3})*)(\\.[0-9]{1,2})?$"_s);
    return pattern.match(amount).hasMatch();
}

void AddHistoryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"消费"_s);
    m_firstShow = true;
    // Has to be the same code that createCatagoryViews() shows as selected, because that preset
    // does not go through setCurrentSelectedCatagory().
    m_catagoryIndex = QString::number(ExpenseCategories::generalCode);
    m_infoDict.clear();

    PositionSource &source = PositionSource::instance();
    connect(&source, &PositionSource::positionUpdated, this, &AddHistoryViewController::locationUpdated);
    // An error ends the search without a message; the place is optional, so the form can still be
    // saved.
    connect(&source, &PositionSource::updateFailed, this, [this](const KZError &) { stopLocating(); });
    Utility::locationRequestAuthorization();
    // Set before the start, since locationUpdated() drops any fix that arrives while the flag is
    // false.
    m_locating = true;
    source.startUpdatingLocation();

    setRightBarButtonItemWithTitleImageTargetAction(u"提交"_s, QString(), this, [this]() { save(); });
    setUP();
}

// Lays the controls out from top to bottom, each one placed from the geometry of the one above, so
// their order here matters. They are moved into the scrolling content only once all frames are
// known.
void AddHistoryViewController::setUP()
{
    QWidget *v = view();
    const int width = v->width() - 2 * kMargin;
    m_scrollView = new ScrollView(v);
    m_scrollView->setObjectName(u"formScrollView"_s);
    m_scrollView->setGeometry(0, 0, v->width(), qMax(0, visibleHeight()));
    m_scrollView->show();
    // The form scrolls the field being edited above the keyboard itself.
    m_keyboardKeeper = new KeyboardScrollKeeper(m_scrollView);
    // Controls are built at their content frames (the offset is 0), then made content.
    QWidget *form = m_scrollView;

    auto *box = new Button(form);
    m_timeContainer = box;
    box->setGeometry(kMargin, 10, 100, 30);
    framed(box);
    m_timeLable = new ::Label(box);
    // The label gets 76 of the box's 100 pixels: the arrow takes 10, the margin to its right 10,
    // and 4 stay free between text and arrow.
    m_timeLable->setGeometry(0, 0, 100 - 10 - 10 - 4, 30);
    m_timeLable->setTextColor(kText);
    m_timeLable->setTextAlignment(Qt::AlignCenter);
    m_timeLable->setFont(Fenwold::Label::defaultFont(0, false));
    auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"account_arrow_gray"_s), box);
    arrow->setGeometry(100 - 10 - 10, 10, 10, 10);
    // Focus goes to the view first, which takes it from a field being edited before the picker
    // opens.
    connect(box, &Button::clicked, this, [this]() {
        view()->setFocus();
        selectDate();
    });

    auto *grid = new QWidget(form);
    const int count = int(ExpenseCategories::all().size());
    // Rounds up so that a partly filled last row still counts: 12 categories give (12 + 3) / 4 = 3
    // rows, and 13 would give 4.
    const int rows = (count + kColumns - 1) / kColumns;
    // QRect::bottom() is top + height - 1, hence the + 1 before the gap of 10. The box covers y 10
    // to 39, so the grid starts at 50; three rows make it 3 * 64 + 2 * 5 = 202 high.
    grid->setGeometry(kMargin, box->geometry().bottom() + 1 + 10, width,
                      rows * kCategoryRowHeight + (rows - 1) * kGap);
    createCatagoryViews(grid);

    m_costTextField = new TextField(form);
    m_costTextField->setGeometry(kMargin, grid->geometry().bottom() + 1 + 10, width, 44);
    framed(m_costTextField);
    m_costTextField->setLeftView(sideLabel(u"金额"_s, kText));
    m_costTextField->setLeftViewMode(TextField::ViewMode::Always);
    m_costTextField->setRightView(sideLabel(u"元"_s, QColor(0xc8, 0xc8, 0xc8)));
    m_costTextField->setRightViewMode(TextField::ViewMode::Always);
    m_costTextField->setTextColor(kText);
    m_costTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_costTextField->setKeyboardType(TextField::KeyboardType::NumberPad);
    Fenwold::TextField::setShowAccessoryView(m_costTextField, true);
    m_costTextField->setDelegate(this);

    const bool small = Fenwold::Screen::isSmallScreen(Fenwold::Screen::currentModePixels());
    m_addressTextField = new TextField(form);
    // Without the + 1 used above, the field starts on the last pixel row of the amount field, so
    // their two one-pixel borders fall on one line. The remark box joins this field in the same
    // way.
    m_addressTextField->setGeometry(kMargin, m_costTextField->geometry().bottom(), width, small ? 44 : 64);
    framed(m_addressTextField);
    m_addressTextField->setPlaceholder(u"请选择消费位置(可选)"_s);
    m_addressTextField->setTextColor(kText);
    m_addressTextField->setAlignment(Qt::AlignCenter);
    auto *pinBox = new QWidget;
    pinBox->resize(30, 30);
    auto *pin = new ImageView(Fenwold::Image::pixmapNamed(u"account_icon_location"_s), pinBox);
    pin->setGeometry(10, 5, 20, 20);
    m_addressTextField->setLeftView(pinBox);
    m_addressTextField->setLeftViewMode(TextField::ViewMode::Always);
    // The clear button is the field's right view and calls cancelPosition(), so emptying the field
    // does not open the map.
    auto *clear = new Button;
    clear->resize(50, 44);
    clear->setImage(Fenwold::Image::pixmapNamed(u"shake_delete"_s));
    connect(clear, &Button::clicked, this, [this]() { cancelPosition(); });
    m_addressTextField->setRightView(clear);
    m_addressTextField->setRightViewMode(TextField::ViewMode::Always);
    m_addressTextField->setDelegate(this);
    new TextFieldFontFitter(m_addressTextField);

    const int remarkTop = m_addressTextField->geometry().bottom();
    const int bottom = visibleHeight() - 10;
    // The remark box takes what is left above a 10-pixel margin, between 0 and 88 high. With
    // remarkTop at 368, a visible height of 416 leaves 406 - 368 = 38, while 504 would leave 126
    // and is cut to 88.
    m_commentTextView = new KZPlaceHolderTextView(QRect(kMargin, remarkTop, width, qBound(0, bottom - remarkTop, 88)), form);
    framed(m_commentTextView);
    m_commentTextView->setPlaceholder(u"添加备注信息"_s);
    m_commentTextView->setPlaceholderColor(QColor(0xc8, 0xc8, 0xc8));
    m_commentTextView->setTextColor(kText);
    QFont bold = m_commentTextView->font();
    bold.setPixelSize(14);
    bold.setBold(true);
    m_commentTextView->setFont(bold);
    Fenwold::TextView::setShowAccessoryView(m_commentTextView, true);
    m_commentTextView->setDelegate(this);

    // The controls are handed over with the frames they already have. This has to come before
    // setContentSize(), which reads the remark box's content frame. The casts give the braced list
    // a single element type.
    for (QWidget *w : {static_cast<QWidget *>(box), grid, static_cast<QWidget *>(m_costTextField.data()),
                       static_cast<QWidget *>(m_addressTextField.data()), static_cast<QWidget *>(m_commentTextView.data())})
        m_scrollView->addContentSubview(w, QRectF(w->geometry()));
    m_scrollView->setContentSize(
        QSizeF(m_scrollView->width(), m_scrollView->contentFrame(m_commentTextView).bottom() + 10));
    // Presets today, so save() has a day even if the picker is never opened. It runs after
    // m_timeLable is made, or the label would stay empty.
    updateSelectedTime(Clock::instance().now());
}

// Places one button per category, row by row in table order. In a container 300 wide, four columns
// give (300 - 15) / 4 = 71 per button, and index 5 lands in column 1, row 1, at x 76, y 69. The
// table must not be empty, because the column count is used as a divisor.
void AddHistoryViewController::createCatagoryViews(QWidget *container)
{
    const QList<ExpenseCategory> &categories = ExpenseCategories::all();
    const int columns = qMin(int(categories.size()), kColumns);
    const int buttonWidth = (container->width() - kGap * (columns - 1)) / columns;
    // One filled image serves as the selected and highlighted background of the buttons, which all
    // have this size.
    QImage filled(QSize(buttonWidth, kCategoryRowHeight), QImage::Format_ARGB32);
    filled.fill(kSelected);
    for (int i = 0; i < categories.size(); ++i) {
        const ExpenseCategory &category = categories.at(i);
        auto *button = new Button(container);
        button->setGeometry((i % columns) * (buttonWidth + kGap), (i / columns) * (kCategoryRowHeight + kGap),
                            buttonWidth, kCategoryRowHeight);
        // The tag carries the category code; categoryButton() and setCurrentSelectedCatagory()
        // read it back from there.
        button->setTag(category.code);
        button->setTitle(category.name);
        button->setTitleFont(Fenwold::Label::defaultFont(0, false));
        button->setAdjustsTitleFontSizeToFitWidth(true);
        button->setTitleColor(kText);
        button->setTitleColor(Qt::white, Button::Selected);
        button->setTitleColor(Qt::white, Button::Highlighted);
        // An icon that cannot be loaded becomes an empty pixmap and is not passed to the scaler,
        // so the button shows its title alone.
        const auto icon = [](const QString &name) {
            const QImage image = Fenwold::Image::imageNamed(name);
            return image.isNull() ? QPixmap()
                                  : QPixmap::fromImage(Fenwold::Image::scaledToSize(image, QSizeF(22, 22)));
        };
        button->setImage(icon(category.icon));
        button->setImage(icon(category.icon + u"_hl"_s), Button::Selected);
        button->setImage(icon(category.icon + u"_hl"_s), Button::Highlighted);
        button->setBackgroundImage(QPixmap::fromImage(filled), Button::Selected);
        button->setBackgroundImage(QPixmap::fromImage(filled), Button::Highlighted);
        button->setBackgroundColor(Qt::white);
        button->setBorder(1, kBorder);
        Fenwold::Button::setImageDirectionWithSpan(button, Fenwold::Button::ImageTop, 12);
        connect(button, &Button::clicked, this, [this, button]() { setCurrentSelectedCatagory(button); });
        m_categoryButtons << button;
        // Gives the preset category its selected look and remembers its button, so that the first
        // tap on another one can reset it.
        if (category.code == ExpenseCategories::generalCode) {
            button->setSelected(true);
            button->setBorder(0, kBorder);
            m_lastSelectedCatagoryButton = button;
        }
    }
}

// Gives null for a code without a button; entries whose button has been destroyed are skipped.
Button *AddHistoryViewController::categoryButton(int code) const
{
    for (const QPointer<Button> &button : m_categoryButtons) {
        if (button && button->tag() == code)
            return button;
    }
    return nullptr;
}

// Makes the buttons act as a radio group: the previous one gets its border back and loses the
// fill, then the new one takes over. A tap on the selected button does nothing, so a category
// cannot be switched off, only replaced.
void AddHistoryViewController::setCurrentSelectedCatagory(Button *button)
{
    if (!button || button == m_lastSelectedCatagoryButton)
        return;
    if (m_lastSelectedCatagoryButton) {
        m_lastSelectedCatagoryButton->setSelected(false);
        m_lastSelectedCatagoryButton->setBorder(1, kBorder);
    }
    m_catagoryIndex = QString::number(button->tag());
    button->setSelected(true);
    button->setBorder(0, kBorder);
    m_lastSelectedCatagoryButton = button;
}

// Puts the cursor in the amount field on the first appearance only; coming back from the map does
// not start editing again.
void AddHistoryViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (m_firstShow && m_costTextField)
        m_costTextField->becomeFirstResponder();
    m_firstShow = false;
}

// Opens the picker on the stored day, limited to the range from 1900 to now. The callback holds a
// QPointer because the screen may be gone when the picker answers.
void AddHistoryViewController::selectDate()
{
    QPointer<AddHistoryViewController> self(this);
    const QDateTime selected(QDate::fromString(m_selectedDateString, kDay), QTime(0, 0));
    ActionSheetDatePicker::show(u"请选择时间"_s, ActionSheetDatePicker::Mode::Date, selected,
                                QDateTime(QDate(1900, 1, 1), QTime(0, 0)), Clock::instance().now(), m_timeContainer,
                                [self](const QDateTime &date) {
                                    if (self)
                                        self->TimeWasSelected(date);
                                });
}

void AddHistoryViewController::TimeWasSelected(const QDateTime &date)
{
    // Checked here as well as by the picker's upper limit, because the method is public. A refused
    // date leaves the stored day and the label as they were.
    if (date > Clock::instance().now()) {
        Toast::showText(u"设置的时间不能大于当前时间"_s, view()->window());
        return;
    }
    updateSelectedTime(date);
}

// Changes the string and the label together so that the day shown is the day sent. The label
// leaves out the year: "2024-03-05" is stored and "03月05日" is shown.
void AddHistoryViewController::updateSelectedTime(const QDateTime &date)
{
    m_selectedDateString = date.toString(kDay);
    if (m_timeLable)
        m_timeLable->setText(date.toString(u"MM月dd日"_s));
}

// The flag lets this be called from the fix, the error and the destructor while the source is
// stopped only once for the one start.
void AddHistoryViewController::stopLocating()
{
    if (!m_locating)
        return;
    m_locating = false;
    PositionSource::instance().stopUpdatingLocation();
}

// Takes the first usable fix and ends the search with it; later ones are dropped by the m_locating
// test.
void AddHistoryViewController::locationUpdated(const GeoPosition &position)
{
    if (!m_locating)
        return;
    // This platform counts as a recent system: the fix is used as delivered.
    const GeoCoordinate coordinate = position.coordinate;
    // The casts cut toward zero, so a fix within one degree of zero on both axes counts as no
    // position: (0.4, -0.7) is ignored, (0.4, 100.2) is used. The search goes on after an ignored
    // fix.
    if (int(coordinate.latitude) == 0 && int(coordinate.longitude) == 0)
        return;
    stopLocating();
    if (m_placeChosenByUser)
        return; // the user's own choice stands
    // The coordinates are stored before their name is known. If the geocoder fails or has not
    // answered yet, save() sends them with an empty address.
    m_infoDict.insert(u"latitude"_s, coordinate.latitude);
    m_infoDict.insert(u"longitude"_s, coordinate.longitude);
    startedReverseGeoderWithLocation(coordinate);
}

void AddHistoryViewController::startedReverseGeoderWithLocation(const GeoCoordinate &coordinate)
{
    QPointer<AddHistoryViewController> self(this);
    m_geocoding = ReverseGeocoder::instance().reverseGeocode(
        coordinate, this, [self](const QList<Placemark> &places, const KZError &error) {
            if (!self)
                return;
            self->m_geocoding = 0;
            // m_placeChosenByUser is tested again because the user may pick or clear a place while
            // the request is under way; the late name must not overwrite that.
            if (error.code() != 0 || places.isEmpty() || self->m_placeChosenByUser)
                return;
            QString name = places.first().name;
            // Drops the two characters of the country name at the start: "中国北京市" becomes "北京市".
            if (name.startsWith(u"中国"))
                name = name.mid(2);
            if (self->m_addressTextField)
                self->m_addressTextField->setText(name);
            self->m_infoDict.insert(u"des"_s, name);
        });
}

// The map's answer arrives as a map read by key; a missing coordinate would become 0 and a missing
// name an empty string.
void AddHistoryViewController::selectPosition()
{
    QPointer<AddHistoryViewController> self(this);
    const ScreenBlock picked = [self](const QVariant &result) {
        const QVariantMap place = result.toMap();
        if (self)
            self->positionPicked(place.value(u"name"_s).toString(), place.value(u"latitude"_s).toDouble(),
                                 place.value(u"longitude"_s).toDouble());
    };
    pushScreen(ScreenRegistry::create(u"ParkingMapViewController"_s, {{u"positionBlock"_s, QVariant::fromValue(picked)}}));
}

void AddHistoryViewController::positionPicked(const QString &name, double latitude, double longitude)
{
    // Holds back both a later fix and a pending geocoder answer. The search itself may still be
    // running and stops at the next usable fix.
    m_placeChosenByUser = true;
    if (m_addressTextField)
        m_addressTextField->setText(name);
    m_infoDict.insert(u"des"_s, name);
    m_infoDict.insert(u"latitude"_s, latitude);
    m_infoDict.insert(u"longitude"_s, longitude);
}

// Clearing counts as the user's choice too, otherwise a running search would fill the field again.
// The keys are removed, not blanked, because save() decides by their presence whether to send a
// place.
void AddHistoryViewController::cancelPosition()
{
    m_placeChosenByUser = true;
    if (m_addressTextField)
        m_addressTextField->setText(QString());
    m_infoDict.remove(u"des"_s);
    m_infoDict.remove(u"latitude"_s);
    m_infoDict.remove(u"longitude"_s);
}

void AddHistoryViewController::keyBoardHide()
{
    if (m_costTextField)
        m_costTextField->resignFirstResponder();
    if (m_commentTextView)
        m_commentTextView->clearFocus();
}

// The address field works as a button: a tap ends editing elsewhere and opens the map, and false
// keeps the field itself from being typed in.
bool AddHistoryViewController::textFieldShouldBeginEditing(TextField *textField)
{
    if (textField != m_addressTextField)
        return true;
    keyBoardHide();
    selectPosition();
    return false;
}

void AddHistoryViewController::textFieldDidBeginEditing(TextField *textField)
{
    if (textField == m_costTextField && m_keyboardKeeper)
        m_keyboardKeeper->beginEditing(textField);
}

void AddHistoryViewController::textFieldDidEndEditing(TextField *textField)
{
    if (m_keyboardKeeper)
        m_keyboardKeeper->endEditing(textField);
}

// Looks only at the last character of the text as already edited, so it is a coarse filter and
// isValidAmount() in save() makes the full check. An empty text is accepted so that the field can
// be cleared.
bool AddHistoryViewController::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int,
                                                                                      int, const QString &)
{
    if (textField != m_costTextField)
        return true;
    const QString text = textField->text(); // already the edited text
    if (text.isEmpty())
        return true;
    const QChar last = text.back();
    // isDigit() is also true for digits of other scripts, such as the full-width "５"; the limit of
    // 128 leaves only 0 to 9.
    return last.isDigit() && last.unicode() < 128 ? true : QStringView(u"-.,").contains(last);
}

void AddHistoryViewController::textViewDidBeginEditing(TextView *textView)
{
    if (textView == m_commentTextView && m_keyboardKeeper)
        m_keyboardKeeper->beginEditing(textView);
}

void AddHistoryViewController::textViewDidEndEditing(TextView *textView)
{
    if (m_keyboardKeeper)
        m_keyboardKeeper->endEditing(textView);
}

// Checks amount, remark and vehicle in turn and stops at the first problem with a message. Text
// that is too long is shortened in its field but not sent, so the user sees the cut before
// submitting again.
void AddHistoryViewController::save()
{
    QWidget *window = view()->window();
    const QString amount = m_costTextField->text();
    if (amount.isEmpty()) {
        Toast::showText(u"请输入费用"_s, window);
        m_costTextField->becomeFirstResponder();
        return;
    }
    if (!isValidAmount(amount)) {
        Toast::showText(u"请输入正确的金额"_s, window);
        m_costTextField->becomeFirstResponder();
        return;
    }
    // Counts characters, commas and decimal point included: "1,234,567.89" has 12 and is cut to
    // "1,234,567". The shortened text passes through isValidAmount() again on the next attempt.
    if (amount.size() > amountDigitLimit) {
        Toast::showText(u"金额太大啦，减小到9位数以内吧~"_s, window);
        m_costTextField->becomeFirstResponder();
        m_costTextField->setText(amount.left(amountDigitLimit));
        return;
    }
    keyBoardHide();
    const QString remark = m_commentTextView->toPlainText();
    if (remark.size() > remarkLimit) {
        Toast::showText(u"备注信息最多可以输入120个字"_s, window);
        m_commentTextView->setText(remark.left(remarkLimit));
        return;
    }
    const VehiclePtr vehicle = currentVehicle();
    if (!vehicle || Fenwold::String::isStringEmptyOrBlank(vehicle->objId)) {
        Toast::showText(u"请选择车辆"_s, window);
        return;
    }
    // A place counts only with both coordinates. Without them longitude, latitude and address are
    // all passed as Undefined, not as zero or blank.
    const bool hasPlace = m_infoDict.contains(u"latitude"_s) && m_infoDict.contains(u"longitude"_s);
    const auto place = [&](const QString &key) {
        return hasPlace ? QJsonValue::fromVariant(m_infoDict.value(key)) : QJsonValue(QJsonValue::Undefined);
    };
    showWindowProgress();
    // Longitude goes before latitude in this call. The grouping commas are taken out of a copy of
    // the amount, so "1,234.50" is sent as "1234.50" and the field keeps its text.
    startHttpConnectionWithRequestData(
        NetProtocolDict::addVehicleBusinessHisHandleDateTypeTopicContentStoreIdCostOrderIdLongitudeLatitudeAddress(
            vehicle->objId, m_selectedDateString, m_catagoryIndex, u""_s, remark, vehicle->authId,
            QString(amount).remove(u','), QJsonValue(QJsonValue::Undefined), place(u"longitude"_s),
            place(u"latitude"_s), hasPlace ? QJsonValue(m_infoDict.value(u"des"_s).toString()) : QJsonValue(QJsonValue::Undefined)));
}

void AddHistoryViewController::refreshHistory()
{
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void AddHistoryViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    hideWindowProgress();
    Toast::showText(u"保存成功"_s, view()->window());
    // Posted before the pop: the list's handler sets its month and refresh flag, which it reads
    // when it appears again.
    NotificationCenter::defaultCenter().post(QString(NotificationName::select_add_history), m_selectedDateString);
    ClockTimer::singleShot(500, this, [this]() { refreshHistory(); });
}

void AddHistoryViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    hideWindowProgress();
    Utility::showHttpErrorMessage(error);
}
