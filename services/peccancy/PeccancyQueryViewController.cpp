/*
 * Lets a user enter a plate, and an identifier where the city asks for one, sends the violation
 * query and hands the answer to a records screen; a second screen shows a partner's web page for
 * cities the query does not cover. The constructor starts a request about the city cache, and its
 * answer leads, at once or after a further city list request, to `refresh`, which fills
 * `m_queryHistory`. That map is the form's single state: it sets the row count, supplies the cell
 * texts, and takes back a field's text when its editing ends. `doQuery` therefore ends editing
 * before it reads the map. Replies are told apart by connection tag, and they can arrive before
 * the view exists.
 */
#include "PeccancyQueryViewController.h"

#include "AnimateHud.h"
#include "AppSettings.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "CellFrame.h"
#include "Clock.h"
#include "ClockAnimation.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "HomeFigures.h"
#include "KZError.h"
#include "KZHttpConnection.h"
#include "KZNetError.h"
#include "KZPath.h"
#include "KZWaitIndicator.h"
#include "Keyboard.h"
#include "Label.h"
#include "NetProtocolDict.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "Toast.h"
#include "Utility.h"
#include "ViolationCityCache.h"

#include <QDir>
#include <QEasingCurve>
#include <QJsonValue>

using namespace Qt::StringLiterals;

// Registration lets these screens be created by class name; `doQuery` opens the partner page that
// way.
VELMOR_REGISTER_SCREEN(PeccancyQueryViewController)
VELMOR_REGISTER_SCREEN(RuriDoPeccancyViewController)

namespace {

const QString kSearchHistory = u"search_history"_s;
const QString kCell = u"PeccancyQueryCell"_s;

bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}

// The last n characters when 1 ≤ n < the text's length, else the whole text.
QString lastPart(const QString &text, int n)
{
    // For "ABC123", n = 4 gives "C123", while n = 6, 0 or -1 gives the whole text.
    return n >= 1 && n < text.size() ? text.right(n) : text;
}

// A length of -1 asks for the whole identifier; any other value goes into the text, so 6 gives
// "请输入车架号后6位".
QString identifierPlaceholder(const QString &whole, const QString &part, int length)
{
    return length == -1 ? whole : part.arg(length);
}

// Gives an empty map when nothing was saved, which `savedForPlate` then rejects for having no
// plate.
QVariantMap savedSearchHistory()
{
    return AppSettings::instance().preferences().value(kSearchHistory).toMap();
}

// The saved identifier belongs to the plate it was queried with; an entry without a plate (of an
// older build) belongs to none.
const QString kSavedPlate = u"lpno"_s;

bool savedForPlate(const QVariantMap &saved, const QString &plate)
{
    // Case is ignored, so an entry saved for "京A12345" also matches "京a12345".
    const QString savedPlate = saved.value(kSavedPlate).toString();
    return !savedPlate.isEmpty() && savedPlate.compare(plate, Qt::CaseInsensitive) == 0;
}

// A `QVariant` that was never set, such as `m_cityId` before a city is known, becomes JSON null.
QJsonValue jsonOf(const QVariant &value)
{
    return QJsonValue::fromVariant(value);
}

} // namespace

PeccancyQueryViewController::PeccancyQueryViewController(QObject *parent) : BaseViewController(parent)
{
    // The request starts before there is a view, so whatever its answer calls must cope with a
    // missing table; `reloadForm` does.
    queryCityList();
}

PeccancyQueryViewController::~PeccancyQueryViewController()
{
    // The city sheet is created with a geometry only and no parent view, so it is deleted here.
    // Both pointers are still null if the view was never loaded, and deleting null does nothing.
    delete m_cityPickerSheet;
    // A type sheet that is on display at this moment is not deleted here.
    if (m_typePickerSheet && !m_typePickerSheet->isShown())
        delete m_typePickerSheet;
}

QString PeccancyQueryViewController::historyFilePath(const QString &userId)
{
    return QDir(KZPath::appDocumentDir()).filePath(u"peccancyHis_%1.dict"_s.arg(HomeFigures::fileSafeUserId(userId)));
}

// --- city list ----------------------------------------------------------------------------------

void PeccancyQueryViewController::queryCityList()
{
    m_plistPath = ViolationCityCache::path();
    const QByteArray body = ViolationCityCache::appCodeBody();
    // Only the file's existence counts, not its content, so the empty marker file also leads to
    // the version request. The list itself is then fetched from `versionAnswered` if the version
    // is not current.
    if (QFile::exists(m_plistPath)) {
        setShowProgressHUD(true);
        startHttpConnectionWithRequestDataWithURLWithTagWithObject(
            body, ViolationCityCache::serviceUrl(u"/peccancy/version"_s), PeccancyTag::kVersion, QVariant());
        return;
    }
    // The empty file marks the fetch as started for every other fetcher.
    ViolationCityCache::createEmptyIfAbsent();
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(body, ViolationCityCache::serviceUrl(u"/peccancy/city"_s),
                                                               PeccancyTag::kCityList, QVariant());
}

// Runs for a failed list request too, with the error's user info as the reply, so the form is
// rebuilt from the cache whichever way the request ends.
void PeccancyQueryViewController::cityListAnswered(const QVariantMap &reply)
{
    ViolationCityCache::write(reply);
    refresh();
}

void PeccancyQueryViewController::versionAnswered(const QVariantMap &reply)
{
    // With a current version the cached list is used as it is. Otherwise the form waits for the
    // list request, whose answer calls `refresh`.
    if (ViolationCityCache::isCurrentVersion(reply)) {
        refresh();
        return;
    }
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(ViolationCityCache::appCodeBody(),
                                                               ViolationCityCache::serviceUrl(u"/peccancy/city"_s),
                                                               PeccancyTag::kCityList, QVariant());
}

// --- the form state -----------------------------------------------------------------------------

std::optional<QVariantMap> PeccancyQueryViewController::readHistoryFile(const QString &path)
{
    // A missing file, an unreadable one and one whose root is not a dictionary all count as no
    // history. An empty dictionary does count as history and gives a form without a city.
    if (!QFile::exists(path))
        return std::nullopt;
    const PropertyList::ReadResult file = PropertyList::readFile(path);
    if (!file.ok() || file.value.metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return file.value.toMap();
}

void PeccancyQueryViewController::refresh()
{
    // What is being typed belongs to the form that is replaced.
    resignFocusField();
    const UserDataPtr session = Session::current();
    // The path depends on the user logged in now, so it is worked out again at each rebuild.
    // `cityPickerSelectCity` reads the same path later.
    m_hisDataPath = historyFilePath(session ? session->userId() : QString());
    const VehiclePtr vehicle = currentVehicle();
    // A history file wins outright: the current vehicle's plate and numbers are then not used to
    // fill the form.
    if (const std::optional<QVariantMap> history = readHistoryFile(m_hisDataPath)) {
        m_queryHistory = *history;
    } else {
        // The form stays an empty map if there is no plate or no city code occurs in it. The state
        // is then set but has no city, which gives two rows and makes `doQuery` ask for a city.
        QVariantMap form;
        if (vehicle && !vehicle->lpno.isEmpty()) {
            const QString plate = vehicle->lpno;
            for (const QVariant &provinceValue : ViolationCityCache::provinces()) {
                const QVariantMap province = provinceValue.toMap();
                const QVariantList cities = province.value(u"cities"_s).toList();
                for (const QVariant &cityValue : cities) {
                    const QVariantMap city = cityValue.toMap();
                    const QString code = ViolationCityCache::cityCode(city);
                    // A city without a code (null, or stored empty) matches no plate.
                    if (code.isEmpty() || !plate.contains(code))
                        continue;
                    // The whole city entry is copied, so its `vin` and `ein` lengths, `cityId` and
                    // `provider` travel with the form, and the row logic and the query read them
                    // from there.
                    form = city;
                    form.insert(u"province"_s, province.value(u"provinceName"_s));
                    form.insert(u"city"_s, city.value(u"cityName"_s));
                    // The code's first character is taken out because `fullPlate` puts it back in
                    // front. With code "京A", the plate "京A12345" is kept as "A12345".
                    form.insert(u"lpno"_s, QString(plate).remove(code.at(0)));
                    // Only one identifier is prefilled. The VIN is chosen as soon as the entry has
                    // a `vin` key, whatever its length; the engine number is used otherwise.
                    if (city.contains(u"vin"_s)) {
                        form.insert(u"vinNo"_s,
                                    lastPart(vehicle->vin, ViolationCityCache::identifierLength(city.value(u"vin"_s))));
                    } else {
                        // An entry with neither key gives n = 0, for which `lastPart` returns the
                        // whole engine number.
                        const int n = city.contains(u"ein"_s)
                            ? ViolationCityCache::identifierLength(city.value(u"ein"_s))
                            : 0;
                        form.insert(u"einNo"_s, lastPart(vehicle->engineNumber, n));
                    }
                    break;
                }
            }
        }
        m_queryHistory = form;
    }
    // Without a vehicle the state is still replaced, but the rows are not reloaded; the user is
    // asked to add a vehicle instead.
    if (vehicle)
        reloadForm();
    else
        offerToAddVehicle();
}

void PeccancyQueryViewController::offerToAddVehicle()
{
    // The alert can be answered after this screen is gone, so the callback holds a guarded pointer
    // and checks it first.
    QPointer<PeccancyQueryViewController> self(this);
    Utility::showAlertWithTitile(
        u"提示"_s, u"您还没有添加车辆，是否现在添加？"_s,
        [self](int index, AlertView *) {
            // Index 1 is the second button, "确定"; any other answer leaves things as they are.
            if (!self || index != 1)
                return;
            presentStackOverRoot(ScreenRegistry::create(u"AddVehicleViewController"_s));
        },
        {u"取消"_s, u"确定"_s});
}

// The row count follows from the two identifier lengths, where 0 means not asked for and any other
// value, -1 included, means asked for. Lengths 6 and 0 give 3 rows, -1 and 4 give 4, and 0 and 0
// give 2, as does a form with no state yet.
int PeccancyQueryViewController::needVinAndEin() const
{
    if (!m_queryHistory)
        return 2;
    const int vin = ViolationCityCache::identifierLength(m_queryHistory->value(u"vin"_s));
    const int ein = ViolationCityCache::identifierLength(m_queryHistory->value(u"ein"_s));
    if (vin == 0 && ein == 0)
        return 2;
    return vin != 0 && ein != 0 ? 4 : 3;
}

// True when the city asks for an engine number. That field then takes row 2, in a form of three
// rows as well as four.
bool PeccancyQueryViewController::showsEngineField() const
{
    return needVinAndEin() > 2 && m_queryHistory
        && ViolationCityCache::identifierLength(m_queryHistory->value(u"ein"_s)) != 0;
}

bool PeccancyQueryViewController::showsVinField() const
{
    // With four rows both identifiers are shown. With three, the single identifier row is the VIN
    // exactly when it is not the engine number.
    return needVinAndEin() == 4 || (needVinAndEin() == 3 && !showsEngineField());
}

QString PeccancyQueryViewController::formText(const QString &key) const
{
    if (!m_queryHistory)
        return {};
    const QVariant value = m_queryHistory->value(key);
    // Numbers come back as text too, so a value stored as 1 reads as "1". A missing key gives an
    // empty text.
    return isText(value) || value.canConvert<QString>() ? value.toString() : QString();
}

void PeccancyQueryViewController::setFormValue(const QString &key, const QVariant &value)
{
    // A value can be set before the first rebuild; it then starts a new map, which the next
    // `refresh` replaces.
    if (!m_queryHistory)
        m_queryHistory = QVariantMap();
    m_queryHistory->insert(key, value);
}

// Reverses the split made in `refresh`: code "京A" and the typed "A12345" give "京A12345". Without a
// city code the result is just the typed text.
QString PeccancyQueryViewController::fullPlate() const
{
    const QString code = m_queryHistory ? ViolationCityCache::cityCode(*m_queryHistory) : QString();
    return code.left(1) + formText(u"lpno"_s);
}

// --- the form -----------------------------------------------------------------------------------

void PeccancyQueryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"违章查询"_s);
    QWidget *v = view();
    auto *table = new TableView(TableView::Style::Grouped, v);
    table->setGeometry(0, 0, v->width(), visibleHeight());
    table->setBackgroundColor(Qt::transparent);
    table->setBackgroundView(nullptr);
    table->setScrollEnabled(false);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;

    // The sheet gets the view's geometry but not the view itself, which is why the destructor
    // deletes it.
    m_cityPickerSheet = new PeccancyCityPickerSheet(v->geometry());
    m_cityPickerSheet->setPickerDelegate(this);
    m_typePickerSheet = new PeccancyVehicleTypePickerSheet(v);
    m_typePickerSheet->setPickerDelegate(this);

    Keyboard &keyboard = Keyboard::instance();
    connect(&keyboard, &Keyboard::willShow, this, &PeccancyQueryViewController::keyboardWillShow);
    connect(&keyboard, &Keyboard::willHide, this, &PeccancyQueryViewController::keyboardWillHide);

    table->show();
    // A `refresh` that ran before the view was loaded had no table to reload, so its result
    // appears through this call. Without any state yet, the form starts with two rows.
    table->reloadData();
}

void PeccancyQueryViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The sheet is taken down with the screen, so it is not left up once the form is out of view.
    if (m_cityPickerSheet)
        m_cityPickerSheet->remove();
}

void PeccancyQueryViewController::onVehicleChoiced(const Notification &)
{
    // Text typed but not yet queried is dropped, since the whole state is replaced.
    refresh();
}

void PeccancyQueryViewController::reloadForm()
{
    // The requests start in the constructor, so an answer can come before `viewDidLoad` has made
    // the table.
    if (!m_tableView)
        return;
    // Fields that lose the focus while the rows are rebuilt keep the new form state as it is.
    m_reloading = true;
    m_tableView->reloadData();
    // The flag must be up only during the reload: while it is set, `textFieldDidEndEditing` stores
    // nothing in the form state.
    m_reloading = false;
}

int PeccancyQueryViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int PeccancyQueryViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return needVinAndEin();
}

QString PeccancyQueryViewController::tableViewTitleForHeaderInSection(TableView *, int)
{
    return u"请输入车辆信息"_s;
}

qreal PeccancyQueryViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return rowHeight;
}

qreal PeccancyQueryViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return footerHeight;
}

qreal PeccancyQueryViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return headerHeight;
}

// The table takes the footer and replaces it at each reload: a new one each time.
QWidget *PeccancyQueryViewController::tableViewViewForFooterInSection(TableView *tableView, int)
{
    auto *footer = new QWidget;
    footer->resize(tableView->width(), footerHeight);
    auto *button = new Button(footer);
    button->setObjectName(u"query"_s);
    button->setGeometry(40, 10, tableView->width() - 80, 35);
    button->setTitle(u"查      询"_s);
    button->setTitleColor(Qt::white);
    button->setTitleFont(Fenwold::Label::defaultFont(2, true));
    button->setBackgroundImage(
        Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"bsk_login_button"_s), 50, 20), Button::Normal);
    connect(button, &Button::clicked, this, &PeccancyQueryViewController::doQuery);
    // Points to the newest footer's button, as each reload makes another one.
    m_queryButton = button;
    return footer;
}

TableViewCell *PeccancyQueryViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                         const IndexPath &indexPath)
{
    const int rows = needVinAndEin();
    const int row = indexPath.row;
    // Each row keeps its own cell, so a field being edited survives a reload.
    const QString identifier = kCell + QString::number(row);
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        // Only what stays fixed for a row is set up here. Captions, tags and texts are filled in
        // below on each pass, because a reused row 2 can change between engine number and VIN when
        // the city changes.
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
        QWidget *content = cell->contentView();
        auto *caption = new Label(content);
        caption->setObjectName(u"caption"_s);
        caption->setGeometry(20, 10, 80, 20);
        caption->setTextColor(Fenwold::Color::colorWithHexString(u"#253E7C"_s));
        caption->setBackgroundColor(Qt::transparent);
        auto *field = new TextField(content);
        field->setObjectName(u"field"_s);
        field->setDelegate(this);
        // The province character stands in a label before the field, so the user types only the
        // rest of the plate. The label and field are found again by object name when the cell is
        // reused.
        if (row == 1) {
            auto *prefix = new Label(content);
            prefix->setObjectName(u"prefix"_s);
            prefix->setGeometry(104, 10, 20, 20);
            prefix->setBackgroundColor(Qt::transparent);
            field->setGeometry(128, 10, 280 - 128, 20);
            // Plates are typed in capitals.
            connect(field, &TextField::textEdited, field, [field](const QString &text) {
                if (text != text.toUpper()) {
                    // The cursor position is read before the text is replaced and put back after,
                    // so a letter typed in the middle of a plate does not move the cursor
                    // elsewhere.
                    const int cursor = field->cursorPosition();
                    field->setText(text.toUpper());
                    field->setCursorPosition(cursor);
                }
            });
        } else if (row == 2) {
            // The width is held at 0 or more for a table narrower than 114 points.
            field->setGeometry(104, 10, std::max(0, tableView->width() - 10 - 104), 20);
            field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        } else {
            field->setGeometry(104, 10, 280 - 104, 20);
        }
    }
    // Applied on each pass, not just at creation, because a row that was last can stop being so
    // when another city asks for more identifiers.
    CellFrame::apply(cell, row == rows - 1);
    auto *caption = cell->contentView()->findChild<Label *>(u"caption"_s);
    auto *field = cell->contentView()->findChild<TextField *>(u"field"_s);
    const int vin = m_queryHistory ? ViolationCityCache::identifierLength(m_queryHistory->value(u"vin"_s)) : 0;
    const int ein = m_queryHistory ? ViolationCityCache::identifierLength(m_queryHistory->value(u"ein"_s)) : 0;
    const QString vinPlaceholder = identifierPlaceholder(u"请输入车架号"_s, u"请输入车架号后%1位"_s, vin);
    const QString enginePlaceholder = identifierPlaceholder(u"请输入发动机号"_s, u"请输入发动机号后%1位"_s, ein);
    switch (row) {
    case 0: {
        caption->setText(u"车辆归属地"_s);
        field->setTag(CityField);
        field->setPlaceholder(u"请选择车辆归属地"_s);
        // The text is shown only if both names are present, so a half-filled state leaves the
        // placeholder visible.
        const bool named = m_queryHistory && m_queryHistory->contains(u"province"_s) && m_queryHistory->contains(u"city"_s);
        field->setText(named ? u"%1  %2"_s.arg(formText(u"province"_s), formText(u"city"_s)) : QString());
        // The id sent by `doQuery` and `saveQuery` is taken here, while row 0 is built. A change
        // of city in the state therefore reaches the requests only after the table has been
        // reloaded.
        m_cityId = m_queryHistory ? m_queryHistory->value(u"cityId"_s) : QVariant();
        break;
    }
    case 1:
        caption->setText(u"车牌号码"_s);
        field->setTag(PlateField);
        field->setPlaceholder(u"请输入车辆车牌号"_s);
        field->setText(formText(u"lpno"_s));
        // The label is found for sure: cells are reused by row number, and row 1 cells are created
        // with it.
        cell->contentView()->findChild<Label *>(u"prefix"_s)->setText(fullPlate().left(1));
        break;
    case 2: {
        // When both identifiers are asked for, the engine number comes here and the VIN goes to
        // row 3.
        const bool engineRow = ein != 0;
        caption->setText(engineRow ? u"发动机号"_s : u"车架号"_s);
        field->setTag(engineRow ? EngineField : VinField);
        field->setPlaceholder(engineRow ? enginePlaceholder : vinPlaceholder);
        field->setText(formText(engineRow ? u"einNo"_s : u"vinNo"_s));
        // The last query's identifier is offered again for the plate it was sent with.
        const QVariantMap saved = savedSearchHistory();
        const QString key = engineRow ? u"einNo"_s : u"vinNo"_s;
        if (savedForPlate(saved, fullPlate()) && saved.contains(key)) {
            field->setText(saved.value(key).toString());
            // The form state takes the offered value as well, because `doQuery` reads the state
            // and not the field. Without this, the query could send something other than what is
            // shown.
            setFormValue(key, saved.value(key).toString());
        }
        break;
    }
    default:
        // Row 3 exists only when the city asks for both identifiers, so it is always the VIN.
        caption->setText(u"车架号"_s);
        field->setTag(VinField);
        field->setPlaceholder(vinPlaceholder);
        field->setText(formText(u"vinNo"_s));
        break;
    }
    return cell;
}

// Searches just the rows the form has now, and skips a row for which the table gives no cell.
TextField *PeccancyQueryViewController::fieldWithTag(int tag) const
{
    if (!m_tableView)
        return nullptr;
    for (int row = 0; row < needVinAndEin(); ++row) {
        TableViewCell *cell = m_tableView->cellForRowAtIndexPath(IndexPath(0, row));
        TextField *field = cell ? cell->contentView()->findChild<TextField *>(u"field"_s) : nullptr;
        if (field && field->tag() == tag)
            return field;
    }
    return nullptr;
}

// --- editing ------------------------------------------------------------------------------------

void PeccancyQueryViewController::resignFocusField()
{
    // Ending the editing makes `textFieldDidEndEditing` store the typed text, so callers that go
    // on to read or replace the form state call this first.
    if (m_curFocusTextField)
        m_curFocusTextField->resignFirstResponder();
}

// The city field is never edited as text: a tap on it ends other editing, opens the picker with
// the present choice and refuses the focus. Starting on any other field closes the picker.
bool PeccancyQueryViewController::textFieldShouldBeginEditing(TextField *textField)
{
    if (textField->tag() == CityField) {
        resignFocusField();
        if (m_cityPickerSheet)
            m_cityPickerSheet->showInView(view(), formText(u"province"_s), formText(u"city"_s));
        return false;
    }
    if (m_cityPickerSheet)
        m_cityPickerSheet->remove();
    return true;
}

void PeccancyQueryViewController::textFieldDidBeginEditing(TextField *textField)
{
    m_curFocusTextField = textField;
}

void PeccancyQueryViewController::textFieldDidEndEditing(TextField *textField)
{
    // During a reload the tag is replaced by 0, which matches no case, so the old text of a field
    // losing focus cannot overwrite the new state.
    switch (m_reloading ? 0 : textField->tag()) {
    case PlateField:
        // The plate is put in capitals once more before it is stored, so the state holds capitals
        // however the text got into the field.
        textField->setText(textField->text().toUpper());
        setFormValue(u"lpno"_s, textField->text());
        break;
    case VinField:
        setFormValue(u"vinNo"_s, textField->text());
        break;
    case EngineField:
        setFormValue(u"einNo"_s, textField->text());
        break;
    default:
        break;
    }
    // Cleared only if it still points to this field, so focus already recorded for another field
    // is kept.
    if (m_curFocusTextField == textField)
        m_curFocusTextField = nullptr;
}

// Return moves from the plate to the VIN and from there to the engine number, skipping fields the
// city does not ask for. With none left, the editing ends.
bool PeccancyQueryViewController::textFieldShouldReturn(TextField *textField)
{
    TextField *next = nullptr;
    if (textField->tag() == PlateField)
        next = showsVinField() ? fieldWithTag(VinField) : (showsEngineField() ? fieldWithTag(EngineField) : nullptr);
    else if (textField->tag() == VinField && showsEngineField())
        next = fieldWithTag(EngineField);
    if (next)
        next->becomeFirstResponder();
    else
        textField->resignFirstResponder();
    return true;
}

void PeccancyQueryViewController::keyboardWillShow()
{
    slideForm(keyboardShift);
}

void PeccancyQueryViewController::keyboardWillHide()
{
    slideForm(0);
}

void PeccancyQueryViewController::slideForm(int y)
{
    if (!m_tableView)
        return;
    if (!m_slide)
        m_slide = new ClockAnimation(this);
    QPointer<TableView> table = m_tableView;
    // The slide starts from where the form is now. If the keyboard hides while the form is at -20,
    // it goes from -20 to 0 and stands at -10 when the progress is 0.5.
    const int from = table->y();
    m_slide->start(300, QEasingCurve::InOutQuad, [table, from, y](qreal progress) {
        // The table may be destroyed while the animation runs, so each step checks the guarded
        // pointer.
        if (table)
            table->move(table->x(), qRound(from + (y - from) * progress));
    });
}

void PeccancyQueryViewController::cityPickerSelectCity(PeccancyCityPickerSheet *, const QVariantMap &city)
{
    // Done first, so that text being typed goes into the old form and not into the one chosen
    // below.
    resignFocusField();
    const QString province = city.value(u"province"_s).toString();
    const QString name = city.value(u"city"_s).toString();
    // Choosing the same city again keeps the plate and identifier already typed.
    if (province == formText(u"province"_s) && name == formText(u"city"_s))
        return;
    const std::optional<QVariantMap> history = readHistoryFile(m_hisDataPath);
    // If the history file is for the chosen city, the whole saved form comes back, plate and
    // identifiers included.
    if (history && history->value(u"province"_s).toString() == province && history->value(u"city"_s).toString() == name) {
        m_queryHistory = *history;
    } else {
        // The previous city's rules (provider, code, cityId, ...) go with it: only the chosen
        // entry's members and the vehicle type stay.
        QVariantMap form = city;
        for (const QString &key : {u"typeName"_s, u"typeValue"_s}) {
            if (m_queryHistory && m_queryHistory->contains(key) && !form.contains(key))
                form.insert(key, m_queryHistory->value(key));
        }
        // The plate starts with the rest of the city's code for the user to continue: code "京A"
        // leaves "A" in the field, with "京" in the label before it.
        form.insert(u"lpno"_s, ViolationCityCache::cityCode(city).mid(1));
        m_queryHistory = form;
    }
    reloadForm();
}

void PeccancyQueryViewController::typePickerSelectType(PeccancyVehicleTypePickerSheet *, const QVariantMap &type)
{
    setFormValue(u"typeName"_s, type.value(u"typeName"_s));
    setFormValue(u"typeValue"_s, type.value(u"typeValue"_s));
    if (TextField *field = fieldWithTag(TypeField))
        field->setText(type.value(u"typeName"_s).toString());
}

// --- the query ----------------------------------------------------------------------------------

void PeccancyQueryViewController::doQuery()
{
    // Editing has to end first, since the checks below read the form state and a field's text gets
    // there only when its editing ends.
    resignFocusField();
    if (!m_queryHistory || ViolationCityCache::cityCode(*m_queryHistory).isEmpty()) {
        Toast::showText(u"请选择车辆归属地!"_s);
        return;
    }
    // At least seven characters are needed, the province character included: "京A12345" passes,
    // "京A1234" does not.
    if (fullPlate().size() <= 6) {
        Toast::showText(u"请输入正确的车牌号！"_s);
        return;
    }
    // One identifier is enough, even where the city asks for both. Forms with two rows skip this
    // check.
    if (needVinAndEin() > 2 && formText(u"vinNo"_s).isEmpty() && formText(u"einNo"_s).isEmpty()) {
        Toast::showText(u"请输入正确的车架号或发动机号！"_s);
        return;
    }
    // Cities with this provider are not queried here; the user is offered the partner's page
    // instead. The search history is not touched, as this comes before it is saved.
    if (formText(u"provider"_s) == u"1") {
        QPointer<PeccancyQueryViewController> self(this);
        Utility::showAlertWithTitile(
            u"提示"_s, u"暂不支持该城市违章查询，请您点击进入平安违章查询界面进行查询！"_s,
            [self](int index, AlertView *) {
                if (self && index == 1)
                    self->pushScreen(ScreenRegistry::create(u"RuriDoPeccancyViewController"_s));
            },
            {u"取消"_s, u"确定"_s});
        return;
    }
    // The entry replaces the previous one, so only the last query is remembered. It carries the
    // full plate so that `savedForPlate` can tell whose identifier it is.
    QVariantMap saved{{kSavedPlate, fullPlate()}};
    // A single identifier is kept, and the engine number goes first, as it does in row 2 where it
    // is offered again. The test is for the key, so an empty engine number still counts.
    if (m_queryHistory->contains(u"einNo"_s))
        saved.insert(u"einNo"_s, formText(u"einNo"_s));
    else if (m_queryHistory->contains(u"vinNo"_s))
        saved.insert(u"vinNo"_s, formText(u"vinNo"_s));
    QSettings &preferences = AppSettings::instance().preferences();
    preferences.setValue(kSearchHistory, saved);
    // Writes the entry out now instead of leaving it to a later automatic save.
    preferences.sync();

    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::vehiclePeccQueryFor4SByCityIdLpnoVinEinNumber(jsonOf(m_cityId), fullPlate(),
                                                                       formText(u"vinNo"_s), formText(u"einNo"_s)),
        PeccancyTag::kQuery);
}

// Called after a successful query only. The reply to this request has no case in the reply
// handlers, so its outcome changes nothing on screen.
void PeccancyQueryViewController::saveQuery()
{
    // A query made with the plate alone is not recorded on the server.
    if (formText(u"vinNo"_s).isEmpty() && formText(u"einNo"_s).isEmpty())
        return;
    const VehiclePtr vehicle = currentVehicle();
    const UserDataPtr session = Session::current();
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::savePeccOperRecordByvehicleIdLpnoVinEngineNumberCityIdUserId(
            vehicle ? vehicle->objId : QString(), fullPlate(), formText(u"vinNo"_s), formText(u"einNo"_s),
            jsonOf(m_cityId), session ? session->userId() : QString()),
        PeccancyTag::kSaveRecord);
}

void PeccancyQueryViewController::queryAnswered(const QJsonObject &reply)
{
    QPointer<PeccancyQueryViewController> self(this);
    // The records screen is pushed 500 ms after the answer. The reply is copied into the callback,
    // as the caller's object may be gone by then, and the screen itself is checked again.
    ClockTimer::singleShot(recordsDelayMs, this, [self, reply] {
        if (self)
            self->goToRecordsview(reply);
    });
}

void PeccancyQueryViewController::goToRecordsview(const QJsonObject &records)
{
    pushScreen(ScreenRegistry::create(u"PeccancyRecordsViewController"_s, {{u"records"_s, QVariant::fromValue(records)}}));
}

// The first of two steps: the answer with the stored record is turned into a second request,
// tagged as an ordinary query, so its result takes the same way to the records screen.
void PeccancyQueryViewController::queryPeccOperRecord()
{
    const VehiclePtr vehicle = currentVehicle();
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::queryPeccOperRecordByVehicleId(vehicle ? vehicle->objId
                                                                                                      : QString()),
                                              PeccancyTag::kStoredRecord);
}

// --- replies ------------------------------------------------------------------------------------

void PeccancyQueryViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                    const QJsonObject &reply)
{
    switch (connection->tag()) {
    case PeccancyTag::kCityList:
        cityListAnswered(reply.toVariantMap());
        break;
    case PeccancyTag::kVersion:
        versionAnswered(reply.toVariantMap());
        break;
    case PeccancyTag::kQuery:
        queryAnswered(reply);
        // Sent at once, while the push to the records screen is still waiting for its delay.
        saveQuery();
        break;
    case PeccancyTag::kStoredRecord: {
        const QJsonObject detail = reply.value(u"detail"_s).toObject();
        const QString lpno = detail.value(u"lpno"_s).toString();
        // A missing `detail` reads as an empty object, so a vehicle without a stored plate ends
        // here and no second request is sent.
        if (lpno.isEmpty())
            break;
        const QByteArray body = KZHttpConnection::formBody({{u"vehicle"_s, lpno},
                                                            {u"type"_s, u"02"_s},
                                                            {u"VIN"_s, detail.value(u"vin"_s).toString()},
                                                            {u"EIN"_s, detail.value(u"engineNumber"_s).toString()},
                                                            {u"version"_s, u"V2"_s}});
        startHttpConnectionWithRequestDataWithURLWithTagWithObject(body, ViolationCityCache::serviceUrl(u"/peccancy"_s),
                                                                   PeccancyTag::kQuery, QVariant());
        break;
    }
    default:
        break;
    }
}

void PeccancyQueryViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    switch (connection->tag()) {
    case PeccancyTag::kCityList:
        cityListAnswered(error.userInfo());
        break;
    case PeccancyTag::kVersion:
    case PeccancyTag::kStoredRecord:
        versionAnswered(error.userInfo());
        break;
    case PeccancyTag::kQuery:
        // Without an answer there is nothing to show as records: "no violations" would be wrong.
        if (error.code() == KZNetError::NetworkFailure || error.code() == KZNetError::NotJson) {
            Utility::showHttpErrorMessage(error);
            break;
        }
        // Any other error is passed on as if it were a reply, so the records screen gets the
        // server's own answer. `saveQuery` is not called, so only successful queries are recorded.
        queryAnswered(QJsonObject::fromVariantMap(error.userInfo()));
        break;
    default:
        break;
    }
}

// --- the partner's page -------------------------------------------------------------------------

RuriDoPeccancyViewController::RuriDoPeccancyViewController(QObject *parent) : BaseViewController(parent)
{
}

// The wait indicator is shared by the application, so a screen closed during a load has to stop
// what it started; otherwise no later callback would do so.
RuriDoPeccancyViewController::~RuriDoPeccancyViewController()
{
    if (m_loading)
        KZWaitIndicator::sharedKZWaitIndicator()->stopActivity();
}

QUrl RuriDoPeccancyViewController::partnerPageAddress()
{
    return BaseWebViewController::serverPageAddress(
        AppSettings::instance().string(u"violation/partnerQueryUrl"_s));
}

void RuriDoPeccancyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"平安违章查询"_s);
    QWidget *v = view();
    WebView *web = BaseWebViewController::createWebView();
    web->setParent(v);
    web->setGeometry(0, 0, v->width(), visibleHeight());
    web->setScalesPageToFit(true);
    // Set before the request goes out, so the start of the first load is already reported here.
    web->setDelegate(this);
    web->show();
    m_webView = web;
    const QUrl address = partnerPageAddress();
    // Without a valid configured address the page stays empty and no request is made.
    if (address.isValid())
        web->loadRequest(address);
}

void RuriDoPeccancyViewController::webViewDidStartLoad(WebView *webView)
{
    // A page can report more than one start, for example for its frames. The flag lets only the
    // first one start the shared indicator, to match the single stop in `endLoading`.
    if (!m_loading) {
        m_loading = true;
        KZWaitIndicator::sharedKZWaitIndicator()->startActivity();
    }
    if (!AnimateHud::HUDForView(webView))
        AnimateHud::showHUDAddedTo(webView);
}

void RuriDoPeccancyViewController::endLoading()
{
    // Both the finish and the failure of a load come here, possibly more than once. The flag is
    // cleared with the first, so the indicator is stopped once for each start.
    if (m_loading) {
        m_loading = false;
        KZWaitIndicator::sharedKZWaitIndicator()->stopActivity();
    }
    // The web view may already have been destroyed, in which case there is no progress display
    // left to hide.
    if (m_webView)
        AnimateHud::hideAllHUDsForView(m_webView, true);
}

void RuriDoPeccancyViewController::webViewDidFinishLoad(WebView *)
{
    endLoading();
}

void RuriDoPeccancyViewController::webViewDidFailLoadWithError(WebView *, const KZError &)
{
    endLoading();
}
