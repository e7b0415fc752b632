/*
 * Shows account values in a five-section table and saves each section with its own request. The
 * member strings are the working state: cells are filled from them, and storeField copies typed
 * text back. A footer button ends editing, then save() picks the change method, which checks the
 * values and calls send() with a tag. When the reply succeeds, that tag decides which part of the
 * session takes the new value. City and birthday don't come from typing: the first arrives by
 * notification, the second from the date picker.
 */
#include "UserInfoViewController.h"

#include "ActionSheetDatePicker.h"
#include "Button.h"
#include "CellFrame.h"
#include "CityReplies.h"
#include "Clock.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "Label.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TableViewCell.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

#include <QEvent>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

VELMOR_REGISTER_SCREEN(UserInfoViewController)

namespace {
// Used both to read the stored birthday and to write the picked one, so a picked date can be
// parsed again when the picker is next opened.
const QString kDateFormat = u"yyyy-MM-dd"_s;

// Describes how one text field row is set up. Rows with the same identifier share reusable cells,
// for example the user name and the mobile number, so whatever differs between rows must be set
// again each time a cell is handed out.
struct FieldRow
{
    QString identifier;
    QString caption;
    int tag;
    TextField::KeyboardType keyboard;
    QString placeholder;
    TextField::ReturnKeyType returnKey;
    bool secure;
};

// Sections 0 to 2 and the birthday row, in list order; the city row has no field.
FieldRow fieldRow(int section, int row)
{
    using K = TextField::KeyboardType;
    using R = TextField::ReturnKeyType;
    // Section 4 takes the outer default. In section 0 the inner default is row 3, the repeated new
    // password, whose Go key goes with textFieldShouldReturn submitting from that row.
    switch (section) {
    case 0:
        switch (row) {
        case 0: return {u"uiTextFieldCellIdentifier"_s, u"  用户名: "_s, 101, K::Default, u"请输入用户名"_s, R::Next, false};
        case 1: return {u"NoCopyCellIdentifier"_s, u"  旧密码: "_s, 101, K::Default, u"请输入旧密码"_s, R::Next, true};
        case 2: return {u"NoCopyCellIdentifier"_s, u"  新密码: "_s, 101, K::Default, u"请输入新密码"_s, R::Next, true};
        default: return {u"NoCopyCellIdentifier"_s, u"  新密码: "_s, 101, K::Default, u"请再次输入新密码"_s, R::Go, true};
        }
    case 1: return {u"uiTextFieldCellIdentifier"_s, u"  手机号: "_s, 101, K::NumberPad, u"请输入电话"_s, R::Default, false};
    case 2:
        return {u"emailCellIdentifier"_s, u"  邮箱: "_s, 201, K::NumbersAndPunctuation, u"请输入邮箱"_s, R::Default, false};
    default: return {u"birthDayCellIdentifier"_s, u"    生日: "_s, 301, K::Default, u"请选择生日"_s, R::Default, false};
    }
}

const QStringList kSectionTitles{u"修改密码"_s, u"修改电话号码(11位手机号)"_s, u"修改邮箱"_s, u"修改城市信息"_s,
                                 u"修改生日"_s};
// Indexed by section like kSectionTitles, so both lists must keep the order used in save().
const QStringList kSaveTitles{u"修改密码"_s, u"修改电话号码"_s, u"修改邮箱"_s, u"修改城市信息"_s, u"修改生日"_s};

// Dynamic property names that record on each field which row it now serves; the tags can't tell,
// as the first five fields all carry 101.
const char *kSectionProperty = "velmorSection";
const char *kRowProperty = "velmorRow";

void toast(const QString &text)
{
    Toast::showText(text);
}
} // namespace

UserInfoViewController::UserInfoViewController(QObject *parent)
    : BaseTableViewController(TableView::Style::Grouped, parent)
{
}

void UserInfoViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(u"用户设置"_s);
    // The city is chosen on a separate screen, and the choice comes back as the object of this
    // notification.
    NotificationCenter::defaultCenter().addObserver(
        this, NotificationName::switch_city, [this](const Notification &n) { showSelectCity(n.object); });
    setCanDragToRefresh(false);
    if (TableView *table = tableView()) {
        table->setBackgroundView(nullptr);
        table->setBackgroundColor(Qt::white);
        // In a Qt scroll area mouse presses go to the viewport widget, which Qt names
        // "qt_scrollarea_viewport", so the filter is put on it as well as on the table.
        table->installEventFilter(this);
        if (QWidget *viewport = table->findChild<QWidget *>(u"qt_scrollarea_viewport"_s))
            viewport->installEventFilter(this);
    }
    // Without a session all values stay empty; without login detail only the user name is filled.
    if (const UserDataPtr session = Session::current()) {
        m_userName = session->userName();
        if (const auto &detail = session->signData()) {
            m_phoneNum = detail->mobile;
            m_email = detail->email;
            m_cityName = detail->cityName;
            m_cityId = detail->cityId;
            m_provId = detail->provinceId;
            m_birthDay = detail->birthday;
        }
    }
    // Cells take their text from the members, so the table is reloaded once these are filled.
    if (tableView())
        tableView()->reloadData();
}

bool UserInfoViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on the list ends editing first; the tap itself goes on.
    if (event->type() == QEvent::MouseButtonPress)
        hideKeyboard();
    return BaseTableViewController::eventFilter(watched, event);
}

// Each text row's cell holds a single TextField, so the search needs no name. The city cell holds
// labels and gives null.
TextField *UserInfoViewController::fieldAt(int section, int row) const
{
    TableViewCell *cell = tableView() ? tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, section)) : nullptr;
    return cell ? cell->contentView()->findChild<TextField *>() : nullptr;
}

Button *UserInfoViewController::saveButton(int section) const
{
    if (!tableView())
        return nullptr;
    // The name is set in tableViewViewForFooterInSection; "footer_2", for instance, is the e-mail
    // button.
    return tableView()->findChild<Button *>(u"footer_%1"_s.arg(section));
}

// Copies the field's text to the working value of the row recorded on it. Section 4 is left out on
// purpose of the flow: the birthday is set through setBirthDay, not by typing.
void UserInfoViewController::storeField(TextField *field)
{
    const int section = field->property(kSectionProperty).toInt();
    const int row = field->property(kRowProperty).toInt();
    const QString text = field->text();
    if (section == 0) {
        // The order must match the rows of section 0: row 2, for example, stores to m_ewPassWord.
        QString *values[] = {&m_userName, &m_oldPassWord, &m_ewPassWord, &m_reNewPassWord};
        if (row >= 0 && row < 4)
            *values[row] = text;
    } else if (section == 1) {
        m_phoneNum = text;
    } else if (section == 2) {
        m_email = text;
    }
}

void UserInfoViewController::hideKeyboard()
{
    if (!tableView())
        return;
    // Every field shows its working value, so storing them all keeps what was typed anywhere.
    for (TextField *field : tableView()->findChildren<TextField *>()) {
        // The focused field is stored through textFieldDidEndEditing when its editing ends. Hidden
        // fields are passed over, because one in a cell waiting for reuse could hold old text and
        // overwrite a newer value.
        if (field->hasFocus())
            field->resignFirstResponder();
        else if (field->isVisible())
            storeField(field);
    }
}

// Does nothing for a row out of sight; its text is taken from the member when the cell is next
// built. That is why the setters assign the member first.
void UserInfoViewController::showValue(int section, int row, const QString &text)
{
    if (TextField *field = fieldAt(section, row))
        field->setText(text);
}

void UserInfoViewController::showSelectCity(const QVariant &city)
{
    // The choice may arrive as a CityListData, a CityEntry or a map with the same three values.
    // The exact metatype is compared, and anything else is tried as a map.
    if (city.metaType() == QMetaType::fromType<CityListData>() || city.metaType() == QMetaType::fromType<CityEntry>()) {
        const CityEntry entry = city.metaType() == QMetaType::fromType<CityListData>()
                                    ? static_cast<CityEntry>(city.value<CityListData>())
                                    : city.value<CityEntry>();
        m_cityName = entry.cityName;
        m_cityId = entry.cityId;
        m_provId = entry.provinceId;
    } else {
        const QVariantMap map = city.toMap();
        // A variant that can't be turned into a map gives an empty one, and the city chosen before
        // stays.
        if (map.isEmpty())
            return;
        // A key absent from the map gives a null string; for provinceId, changeCity treats that
        // case separately.
        m_cityName = map.value(u"cityName"_s).toString();
        m_cityId = map.value(u"cityId"_s).toString();
        m_provId = map.value(u"provinceId"_s).toString();
    }
    if (tableView())
        tableView()->reloadData();
}

// Opens the picker on the current birthday, or on today when it is empty or not in kDateFormat:
// "1990-05-01" is used, "1990/05/01" falls back to today. Editing ends first so that typed text in
// other rows is kept.
void UserInfoViewController::showBirthDayPiker()
{
    hideKeyboard();
    const QDateTime now = Clock::instance().now();
    QDateTime selected = now;
    if (!Fenwold::String::isStringEmpty(m_birthDay.trimmed())) {
        const QDate date = QDate::fromString(m_birthDay.trimmed(), kDateFormat);
        if (date.isValid())
            selected = QDateTime(date, QTime(0, 0));
    }
    // The callback runs later, when this screen may be gone; the QPointer then reads null and the
    // choice is dropped.
    QPointer<UserInfoViewController> self(this);
    m_datePicker = ActionSheetDatePicker::show(
        u"请选择生日"_s, ActionSheetDatePicker::Mode::Date, selected, view(), [self](const QDateTime &date) {
            if (!self)
                return;
            // Updates the working value and its row; nothing is sent until the section's save
            // button is pressed.
            self->setBirthDay(date.date().toString(kDateFormat));
        });
    // Limits the choice to the span from 1 January 1900 to the moment the picker was opened.
    m_datePicker->setMinimumDate(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    m_datePicker->setMaximumDate(now);
}

// The tag comes back with the connection, and connectionSuccessedWithDictionary uses it to tell
// which value was saved.
void UserInfoViewController::send(const QJsonObject &request, int tag)
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(request, tag);
}

// Runs the checks in order and stops at the first that fails, with its own message, so a request
// goes out only when all have passed. The user name is trimmed, but the passwords are not: spaces
// in them count.
void UserInfoViewController::changePassWord()
{
    // Brings typed text into the members before they are checked.
    hideKeyboard();
    m_userName = m_userName.trimmed();
    if (Fenwold::String::isStringEmpty(m_userName)) {
        m_userName.clear();
        toast(u"用户名不能为空"_s);
        return;
    }
    if (Fenwold::String::isStringEmpty(m_oldPassWord)) {
        m_oldPassWord.clear();
        toast(u"原密码不能为空"_s);
        return;
    }
    if (Fenwold::String::isStringEmpty(m_ewPassWord) || Fenwold::String::isStringEmpty(m_reNewPassWord)) {
        toast(u"新密码填写不完整"_s);
        return;
    }
    // Both limits are allowed: 6 and 20 characters pass, 5 and 21 are refused. The size counts
    // UTF-16 units, so a character outside the basic plane counts as two.
    if (m_ewPassWord.size() < 6 || m_ewPassWord.size() > 20) {
        toast(u"密码长度应在6与20之间"_s);
        return;
    }
    if (m_ewPassWord != m_reNewPassWord) {
        toast(u"两次输入的密码不一致"_s);
        return;
    }
    send(NetProtocolDict::modifyAccountPasswordNewPasswordUserNameClientTypeEncryptMethod(
             m_oldPassWord, m_ewPassWord, m_userName, u"2"_s, u"0"_s),
         PasswordTag);
}

void UserInfoViewController::changePhone()
{
    hideKeyboard();
    // An empty number also fails the check; the message then asks for a number instead of calling
    // it wrong.
    if (Fenwold::String::validateMobile(m_phoneNum))
        send(NetProtocolDict::modifyUserPhoneNumberMobile(m_userName, m_phoneNum), PhoneTag);
    else
        toast(Fenwold::String::isStringEmpty(m_phoneNum) ? u"请输入手机号"_s : u"请输入正确的手机号"_s);
}

// Works on m_email as last stored and doesn't end editing itself, so a caller must do that first,
// as the footer button does.
void UserInfoViewController::changeEmail()
{
    if (!Fenwold::String::isStringEmpty(m_email) && Fenwold::String::validateEmail(m_email))
        send(NetProtocolDict::modifyEmailEmail(m_userName, m_email), EmailTag);
    else
        toast(u"请填写正确的邮箱"_s);
}

void UserInfoViewController::changeCity()
{
    // The id decides whether a city has been chosen; the name is for display and is not sent.
    if (Fenwold::String::isStringEmpty(m_cityId)) {
        toast(u"请选择城市"_s);
        return;
    }
    // A null province id is passed as Undefined, which a QJsonObject does not keep as a member. An
    // empty but non-null id is passed as an empty string.
    const QJsonValue province = m_provId.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(m_provId);
    send(NetProtocolDict::modifyAccountCityCityIdProvinceId(m_userName, m_cityId, province), CityTag);
}

void UserInfoViewController::changeBirthDay()
{
    hideKeyboard();
    if (Fenwold::String::isStringEmpty(m_birthDay)) {
        toast(u"请选择生日"_s);
        return;
    }
    send(NetProtocolDict::modifyUserBirthDayBirthday(m_userName, m_birthDay), BirthdayTag);
}

// The section numbers follow the table's order; section 4, the birthday, takes the default.
void UserInfoViewController::save(int section)
{
    switch (section) {
    case 0: changePassWord(); break;
    case 1: changePhone(); break;
    case 2: changeEmail(); break;
    case 3: changeCity(); break;
    default: changeBirthDay(); break;
    }
}

// Copies the saved working value into the session according to the request's tag. If there is no
// session, or no login detail for the values kept there, that copy is skipped, but the success
// message and the reload still follow.
void UserInfoViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    Q_UNUSED(reply)
    const UserDataPtr session = Session::current();
    if (session) {
        // A reference, so the assignments below change the session's own detail and not a copy.
        std::optional<SigninDetail> &detail = session->signData();
        switch (connection->tag()) {
        // Id, province and name describe one city and are replaced together.
        case CityTag:
            if (detail) {
                detail->cityId = m_cityId;
                detail->provinceId = m_provId;
                detail->cityName = m_cityName;
            }
            break;
        case PasswordTag:
            // The next automatic login and account switch must send the password the server
            // now accepts.
            session->setPassword(m_ewPassWord);
            // Must follow setPassword, so that what is written out holds the new password.
            session->updateToCoreData();
            break;
        case BirthdayTag:
            if (detail)
                detail->birthday = m_birthDay;
            break;
        case PhoneTag:
            if (detail)
                detail->mobile = m_phoneNum;
            break;
        case EmailTag:
            if (detail)
                detail->email = m_email;
            break;
        default:
            break;
        }
    }
    toast(u"修改成功"_s);
    if (tableView())
        tableView()->reloadData();
}

// Neither the working values nor the session change here, so the user can correct the entry and
// save again.
void UserInfoViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    Q_UNUSED(connection)
    Utility::showHttpErrorMessage(error);
}

int UserInfoViewController::numberOfSectionsInTableView(TableView *)
{
    // Must agree with the two title lists and with the cases in save().
    return 5;
}

int UserInfoViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return section == 0 ? 4 : 1;
}

// Builds or reuses the cell for a row and fills it from the working values. The city row has two
// labels, every other row a text field. Fixed parts are made once with the cell; all that depends
// on the row is set on each call, because a reused cell may come from another row.
TableViewCell *UserInfoViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const int section = indexPath.section;
    const int row = indexPath.row;
    TableViewCell *cell = nullptr;
    if (section == 3) {
        cell = tableView->dequeueReusableCellWithIdentifier(u"cityCellIdentifier"_s);
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, u"cityCellIdentifier"_s);
            Label *caption = Fenwold::Label::labelDefaultWithFrame(QRect(22, 12, 34, 20));
            caption->setText(u"城市:"_s);
            caption->setParent(cell->contentView());
            caption->show();
            // The value starts after the caption and a gap: 22 + 34 + 23 = 79.
            Label *value = Fenwold::Label::labelDefaultWithFrame(QRect(22 + 34 + 23, 12, 100, 20));
            value->setObjectName(u"cityLabel"_s);
            value->setParent(cell->contentView());
            value->show();
            cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        }
        // The cell holds two labels, so the value label is found by its name.
        auto *value = cell->contentView()->findChild<Label *>(u"cityLabel"_s);
        const bool none = Fenwold::String::isStringEmpty(m_cityName);
        value->setText(none ? u"请选择城市"_s : m_cityName);
        // Grey marks the prompt and black a real city; both are set each time, as the cell may
        // have shown the other state before.
        value->setTextColor(none ? QColor(u"#ABABAB"_s) : QColor(Qt::black));
    } else {
        const FieldRow entry = fieldRow(section, row);
        cell = tableView->dequeueReusableCellWithIdentifier(entry.identifier);
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, entry.identifier);
            TextField *field = Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabel(
                QRect(0, 4, tableView->width() - 20, 36), 0, entry.caption);
            field->setParent(cell->contentView());
            field->setDelegate(this);
            field->show();
        }
        auto *field = cell->contentView()->findChild<TextField *>();
        // The caption was given when the field was made, perhaps for another row with the same
        // identifier, so it is written again. The fixed width of 80 lets the text of all fields
        // start at the same place.
        if (QWidget *left = field->leftView()) {
            if (auto *label = qobject_cast<Label *>(left))
                label->setText(entry.caption);
            left->resize(80, left->height());
        }
        // storeField and textFieldShouldReturn read these two, so they must be renewed whenever
        // the cell changes rows; old ones would send typed text to the wrong value.
        field->setProperty(kSectionProperty, section);
        field->setProperty(kRowProperty, row);
        field->setTag(entry.tag);
        field->setKeyboardType(entry.keyboard);
        field->setPlaceholder(entry.placeholder);
        field->setReturnKeyType(entry.returnKey);
        field->setSecureTextEntry(entry.secure);
        // The user name is shown, not edited: it takes no focus (nor the keyboard's bar).
        field->setReadOnly(section == 0 && row == 0);
        field->setFocusPolicy(section == 0 && row == 0 ? Qt::NoFocus : Qt::StrongFocus);
        field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        const QString values[] = {m_userName, m_oldPassWord, m_ewPassWord, m_reNewPassWord};
        // Section 3 never gets here, so the last alternative is the birthday of section 4.
        field->setText(section == 0 ? values[row] : section == 1 ? m_phoneNum : section == 2 ? m_email : m_birthDay);
        cell->setAccessoryType(section == 4 ? TableViewCell::AccessoryType::DisclosureIndicator
                                            : TableViewCell::AccessoryType::None);
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    // The second argument is true for the last row of a section: row 3 of 4 in section 0, and row
    // 0 in the sections with one row.
    CellFrame::apply(cell, row == tableViewNumberOfRowsInSection(tableView, section) - 1);
    return cell;
}

QString UserInfoViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    // value() returns an empty string for an index outside the list.
    return kSectionTitles.value(section);
}

qreal UserInfoViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 30;
}

qreal UserInfoViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 50;
}

// Makes a new footer on each call, with the button as its child, so the button goes when the
// footer is deleted.
QWidget *UserInfoViewController::tableViewViewForFooterInSection(TableView *tableView, int section)
{
    auto *footer = new QWidget;
    footer->resize(tableView->width(), 50);
    // Leaves 40 on each side, so a table 375 wide gets a button of 295. Vertically, 7 + 36 + 7
    // fills the footer height of 50.
    Button *button = Fenwold::Button::btnDefaultFrameTitle(QRect(40, 7, tableView->width() - 80, 36),
                                                           kSaveTitles.value(section));
    button->setObjectName(u"footer_%1"_s.arg(section));
    button->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_4s_reservation_button_ok"_s));
    QFont font = button->font();
    font.setBold(true);
    font.setPixelSize(15);
    button->setTitleFont(font);
    button->setParent(footer);
    // Editing ends before save() so that the checks see the text just typed. With this screen as
    // context, Qt drops the connection when the screen is destroyed.
    connect(button, &Button::clicked, this, [this, section]() {
        hideKeyboard();
        save(section);
    });
    return footer;
}

// Rows other than city and birthday are just deselected, since their fields take the input
// themselves.
void UserInfoViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 3 && indexPath.row == 0)
        pushScreen(ScreenRegistry::create(u"NewCitySelectViewController"_s));
    else if (indexPath.section == 4 && indexPath.row == 0)
        showBirthDayPiker();
}

bool UserInfoViewController::textFieldShouldBeginEditing(TextField *textField)
{
    // The birthday field must not be typed into: the edit is refused and the date picker opens in
    // its place.
    if (textField->tag() != birthdayFieldTag)
        return true;
    textField->resignFirstResponder();
    showBirthDayPiker();
    return false;
}

void UserInfoViewController::textFieldDidEndEditing(TextField *textField)
{
    storeField(textField);
}

// In the password section Return moves to the next row, for example from the old password in row 1
// to the new one in row 2, and on row 3 it submits. In other sections it starts no save.
bool UserInfoViewController::textFieldShouldReturn(TextField *textField)
{
    if (textField->property(kSectionProperty).toInt() != 0)
        return true;
    const int row = textField->property(kRowProperty).toInt();
    if (row < 3) {
        const IndexPath next = IndexPath::forRow(row + 1, 0);
        // A row out of sight has no field to focus; the list is then still scrolled to it.
        if (TextField *field = fieldAt(0, row + 1))
            field->becomeFirstResponder();
        tableView()->scrollToRowAtIndexPath(next, TableView::ScrollPosition::Middle, true);
    } else {
        // Stored first, so the comparison in changePassWord uses the repeated password as it now
        // stands in the field.
        storeField(textField);
        changePassWord();
    }
    return true;
}
