/*
 * Collects the data of a new vehicle in rows built from a bundled property list, sends it to the
 * server and hands the added vehicle to a block. Rows are found by tag, and the tag follows the
 * row's position in the list. Plate, alias and VIN are typed; the other rows open pickers that set
 * the field's text and, for most of them, a member holding the id or code to send.
 * attemptAddVehicle() checks the rows and sends the request, and the reply handlers end the
 * progress display. Registration mode swaps the way back for a skip button and leaves the next
 * step to the blocks.
 */
#include "AddVehicleViewController.h"

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "AddVehicleHelpInfo.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "ApiAddress.h"
#include "Button.h"
#include "CarInfoSelectViewController.h"
#include "Clock.h"
#include "ClockAnimation.h"
#include "CustomDisplacementPanel.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldTextField.h"
#include "ImageView.h"
#include "KZActionSheetNetServicePicker.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "PropertyList.h"
#include "RichTextLabel.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "Session.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"
#include "Vehicle.h"
#include "VehicleLists.h"
#include "filterArrayModel.h"

#include <QEvent>
#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRowHeight = 44;
constexpr int kRowTop = 10;
constexpr int kMargin = 10;
constexpr int kVinAnimationMsec = 300; // the form's return to the top after the VIN row
const QString kDateFormat = u"yyyy-MM-dd"_s;
const QString kCityFile = u"queryCityData.plist"_s;

// A value sent only when it is there.
QJsonValue present(const QString &value)
{
    // Only a null string counts as absent; an empty one that is not null is still sent. typed() is
    // stricter and leaves out empty text too.
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(value);
}

// A value sent only when the row holds text.
QJsonValue typed(const QString &value)
{
    return Fenwold::String::isStringEmpty(value) ? QJsonValue(QJsonValue::Undefined) : QJsonValue(value);
}

QString cityPrefix(const QString &name)
{
    // City names are compared by their first three characters, so "石家庄" and "石家庄市" count as the
    // same city.
    return name.left(3);
}

// The row's name with its first "*" drawn red.
QString nameMarkup(const QString &name)
{
    const int star = int(name.indexOf(u'*'));
    if (star < 0)
        return RichTextLabel::escaped(name);
    // The parts around the star are escaped separately, so that markup characters in a name show
    // as text while the red star stays markup. Later stars remain plain.
    return RichTextLabel::escaped(name.left(star)) + u"<font color=#FF0000>*</font>"_s
        + RichTextLabel::escaped(name.mid(star + 1));
}

QList<QVariantMap> bundleRows(const QString &name)
{
    QList<QVariantMap> rows;
    // Entries that are not dictionaries are skipped, and a value that is no list gives no rows.
    const PropertyList::ReadResult read = PropertyList::readFile(u":/"_s + name + u".plist"_s);
    for (const QVariant &row : read.value.toList()) {
        if (row.typeId() == QMetaType::QVariantMap)
            rows.append(row.toMap());
    }
    return rows;
}

// The cities of the city file in order, each with its province's name.
template <typename Visit>
void forEachCity(const QString &path, Visit visit)
{
    const PropertyList::ReadResult read = PropertyList::readFile(path);
    for (const QVariant &province : read.value.toMap().value(u"provinces"_s).toList()) {
        const QVariantMap p = province.toMap();
        for (const QVariant &city : p.value(u"cities"_s).toList()) {
            // The visitor returns true to go on and false to stop; the return leaves both loops at
            // once. Cities that are not dictionaries do not reach it.
            if (city.typeId() == QMetaType::QVariantMap && !visit(p, city.toMap()))
                return;
        }
    }
}

} // namespace

AddVehicleViewController::AddVehicleViewController(QObject *parent)
    : BaseViewController(parent)
{
}

AddVehicleViewController *AddVehicleViewController::initForRegister()
{
    auto *form = new AddVehicleViewController;
    // Must be set before the view loads, because the navigation bar, the buttons and the back
    // gesture are all set up from it.
    form->m_isForRegister = true;
    return form;
}

AddVehicleViewController::~AddVehicleViewController()
{
    // The pointer clears itself when the panel is deleted elsewhere, so the panel is not deleted
    // twice.
    if (m_displacementPanel)
        delete m_displacementPanel.data();
}

QStringList AddVehicleViewController::transmissionNames()
{
    return Vehicle::transmissionArray();
}

QString AddVehicleViewController::queryCityDataPath()
{
    // The city file at the delegate's path takes precedence over the bundled one. An empty result
    // means that neither exists, and callers must check for it.
    const QString documents = AppDelegate::cityDataPath();
    if (QFileInfo::exists(documents))
        return documents;
    const QString bundle = u":/"_s + kCityFile;
    return QFileInfo::exists(bundle) ? bundle : QString();
}

QVariantMap AddVehicleViewController::queryCityRecord(const QString &path, const QString &cityName)
{
    QVariantMap record;
    const QString key = cityPrefix(cityName);
    forEachCity(path, [&](const QVariantMap &province, const QVariantMap &city) {
        const QString name = city.value(u"cityName"_s).toString();
        // Returning true moves on to the next city; the first match in file order ends the search.
        // Without a match the record stays empty.
        if (cityPrefix(name) != key)
            return true;
        record = city;
        // The result is the city's own dictionary with the province's name added and the city's
        // name under "city", so keys such as "code" remain available to buildRows().
        record.insert(u"province"_s, province.value(u"provinceName"_s));
        record.insert(u"city"_s, name);
        record.insert(u"cityId"_s, city.value(u"cityId"_s));
        record.insert(u"provider"_s, city.value(u"provider"_s));
        return false;
    });
    return record;
}

bool AddVehicleViewController::checkVehicleNo(const QString &plate)
{
    const QString path = queryCityDataPath();
    if (path.isEmpty())
        return false;
    const QString upper = plate.toUpper();
    bool found = false;
    forEachCity(path, [&](const QVariantMap &, const QVariantMap &city) {
        const QVariant code = city.value(u"code"_s);
        // Empty codes must be skipped: every string contains the empty string, so one of them
        // would accept any plate.
        if (code.typeId() != QMetaType::QString || code.toString().isEmpty())
            return true;
        // The code may stand anywhere in the plate, and both sides are upper-cased, so a plate
        // typed in small letters matches too.
        found = upper.contains(code.toString().toUpper());
        return !found;
    });
    return found;
}

void AddVehicleViewController::readyNavigationBar()
{
    if (m_isForRegister) {
        setHidesBackButton(true);
        // An empty widget takes the place of the back button, so that registration offers no way
        // back here.
        setLeftBarButtonItemWithCustomView(new QWidget);
    } else {
        readyBackBarButtonItem();
    }
}

void AddVehicleViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"添加车辆"_s);
    // Has to come before buildRows(), which fills the plate row from the city record found here.
    getTheUserLocation();
    if (m_isForRegister)
        setFd_interactivePopDisabled(true);
    m_diplaceValueArray.clear();
    // Both buildRows() and buildButtons() read this list, the second to find out where the rows
    // end.
    m_vehicleProperties = bundleRows(u"AddVehicle"_s);

    QWidget *root = view();
    int height = visibleHeight();
    m_scroll_vi = new ScrollView(root);
    m_scroll_vi->setGeometry(0, 0, root->width(), height);
    m_scroll_vi->setScrollEnabled(true);
    m_scroll_vi->show();

    buildRows();
    buildButtons();
}

void AddVehicleViewController::getTheUserLocation()
{
    const UserDataPtr session = Session::current();
    // No session, no sign-in data or no city name leaves the city record empty, and the plate row
    // then starts empty.
    const QString cityName = session && session->signData() ? session->signData()->cityName : QString();
    if (cityName.isEmpty())
        return;
    const QString path = queryCityDataPath();
    if (path.isEmpty())
        return;
    m_queryHistory = queryCityRecord(path, cityName);
}

void AddVehicleViewController::buildRows()
{
    const int rowWidth = view()->width() - 2 * kMargin;
    const int count = int(m_vehicleProperties.size());
    for (int i = 0; i < count; ++i) {
        const QVariantMap &row = m_vehicleProperties.at(i);
        // The tag is the position in the property list counted from kPlateTag, so the list's order
        // must match the tag constants. A row moved in the list would get another row's picker and
        // checks.
        const int tag = kPlateTag + i;
        QWidget *rightView = nullptr;
        // The VIN row gets a scan button whatever its "select" entry says; other rows marked
        // "select" get a drop-down picture.
        if (tag == kVinTag) {
            auto *scan = new Button;
            scan->resize(kRowHeight, kRowHeight);
            scan->setImage(Fenwold::Image::pixmapNamed(u"bsk_dimension_code"_s));
            connect(scan, &Button::clicked, this, &AddVehicleViewController::scanBarCode);
            rightView = scan;
        } else if (row.value(u"select"_s).toBool()) {
            auto *drop = new ImageView(Fenwold::Image::pixmapNamed(u"icon_dropdown"_s));
            drop->resize(kRowHeight, kRowHeight);
            drop->setContentMode(ImageView::ContentMode::Center);
            rightView = drop;
        }
        const QRect frame(kMargin, kRowTop + kRowHeight * i, rowWidth, kRowHeight);
        // Created at the origin, because addContentSubview() is given the row's real place below.
        TextField *field = Fenwold::TextField::textFieldDefaultWithFrameWithFontWithLabelRightView(
            QRect(QPoint(0, 0), frame.size()), 0, QString(), rightView);

        auto *left = new QWidget;
        left->resize(80, kRowHeight);
        auto *caption = new RichTextLabel(left);
        // A label made just to read the default font, then deleted.
        Label *style = Fenwold::Label::labelDefaultWithFrame(QRect());
        caption->setFont(style->font());
        delete style;
        // The label is top-aligned: centre its line in the row.
        const int lineTop = qMax(0, (kRowHeight - QFontMetrics(caption->font()).height()) / 2);
        caption->setGeometry(10, lineTop, 70, kRowHeight - lineTop);
        caption->setText(nameMarkup(row.value(u"name"_s).toString()));
        field->setLeftView(left);
        field->setLeftViewMode(TextField::ViewMode::Always);

        field->setTag(tag);
        field->setPlaceholder(row.value(u"placeholder"_s).toString());
        field->setDelegate(this);
        // The last row takes the picture for the bottom of the frame, the rows before it the other
        // one.
        const QString background = i == count - 1 ? u"cell_frame_bottom"_s : u"cell_frame_top"_s;
        field->setBackground(QPixmap::fromImage(
            Fenwold::Image::stretchableImage(Fenwold::Image::imageNamed(background), 20, 20, QSizeF(frame.size()))));
        // Sends presses on the row through eventFilter(), where picker rows are caught before they
        // take the focus.
        field->installEventFilter(this);
        m_scroll_vi->addContentSubview(field, frame);
        // rowField() finds a field by its place in this list, so fields must be appended in tag
        // order.
        m_rows.append(field);
    }

    if (TextField *plate = rowField(kPlateTag)) {
        const QVariant code = m_queryHistory.value(u"code"_s);
        // Starts the plate with the code of the user's city; a code that is no string leaves the
        // row empty.
        plate->setText(code.typeId() == QMetaType::QString ? code.toString() : QString());
    }
    if (TextField *fuel = rowField(kFuelTag)) {
        const QStringList names = fuelTypeNamesArray();
        const QStringList ids = fuelTypeIdsArray();
        // The third fuel type is the default. The text and the id are set together, and only if
        // both lists are long enough, so that the row does not show a type without its id.
        if (names.size() > 2 && ids.size() > 2) {
            fuel->setText(names.at(2));
            m_fuelTypeId = ids.at(2);
        }
    }
}

void AddVehicleViewController::buildButtons()
{
    const int rowWidth = view()->width() - 2 * kMargin;
    // Starts below the last row with one margin between: eight rows give 10 + 44 × 8 + 10 = 372.
    const int top = kRowTop + kRowHeight * int(m_vehicleProperties.size()) + kMargin;
    const StretchableImage background = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_login_button"_s), 10, 21);
    auto makeButton = [&](const QString &title, const QRect &frame, void (AddVehicleViewController::*action)()) {
        auto *button = new Button;
        button->setTitle(title);
        button->setTitleColor(Qt::white);
        button->setBackgroundImage(background);
        connect(button, &Button::clicked, this, action);
        m_scroll_vi->addContentSubview(button, frame);
        return button;
    };
    if (m_isForRegister) {
        // Two equal buttons with a margin between them: a 320 wide view has a row width of 300, so
        // each is 145 wide and they start at 10 and 165.
        const int w = (rowWidth - kMargin) / 2;
        m_skipButton = makeButton(u"跳  过"_s, QRect(kMargin, top, w, kRowHeight), &AddVehicleViewController::skipAddVehicle);
        m_addButton = makeButton(u"添  加"_s, QRect(kMargin + w + kMargin, top, w, kRowHeight),
                                 &AddVehicleViewController::attemptAddVehicle);
    } else {
        m_addButton = makeButton(u"添  加"_s, QRect(kMargin, top, rowWidth, kRowHeight),
                                 &AddVehicleViewController::attemptAddVehicle);
    }

    m_helpButton = new Button;
    m_helpButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_registered_detail_r"_s));
    connect(m_helpButton, &Button::clicked, this, &AddVehicleViewController::showAddVehicleDes);
    const QRect helpFrame(m_scroll_vi->width() - 34, top + kRowHeight, 30, 30);
    m_scroll_vi->addContentSubview(m_helpButton, helpFrame);
    // QRect::bottom() is the last line inside the rectangle, so 1 is added before the 20 of free
    // space. With top at 372, the help button ends at 446 and the content is 466 high.
    m_scroll_vi->setContentSize(QSizeF(view()->width(), helpFrame.bottom() + 1 + 20));
}

TextField *AddVehicleViewController::rowField(int tag) const
{
    const int index = tag - kPlateTag;
    // A tag outside the rows, or a field already deleted, gives null, so callers test the result.
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).data() : nullptr;
}

void AddVehicleViewController::loadFuelTypes()
{
    if (m_fuelTypesLoaded)
        return;
    // Set before reading, so that a missing or empty file is not read again on later calls.
    m_fuelTypesLoaded = true;
    for (const QVariantMap &entry : bundleRows(u"FuelTypes"_s)) {
        // Names and ids are appended in pairs, because the picker's index into the names is used
        // for the ids too.
        m_fuelTypeNamesArray.append(entry.value(u"typeName"_s).toString());
        m_fuelTypeIdsArray.append(entry.value(u"typeId"_s).toString());
    }
}

QStringList AddVehicleViewController::fuelTypeNamesArray()
{
    loadFuelTypes();
    return m_fuelTypeNamesArray;
}

QStringList AddVehicleViewController::fuelTypeIdsArray()
{
    loadFuelTypes();
    return m_fuelTypeIdsArray;
}

QWidget *AddVehicleViewController::hostWindow() const
{
    // Falls back to the key window while the view has no window. The progress display is shown and
    // hidden through this method, so both calls have to arrive at the same window.
    if (QWidget *v = viewIfLoaded(); v && v->window())
        return v->window();
    return AppWindow::keyWindow();
}

void AddVehicleViewController::toast(const QString &text) const
{
    Toast::showText(text, hostWindow(), kToastMsec);
}

void AddVehicleViewController::resignFocus()
{
    if (m_curFocusTextField)
        m_curFocusTextField->resignFirstResponder();
}

bool AddVehicleViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on a row asks first, as becomeFirstResponder() does: picker rows open their picker
    // and do not take the keyboard.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *field = qobject_cast<TextField *>(watched);
        // A row that already has the focus is not asked again, so further presses can move the
        // cursor. Returning true swallows the press, which keeps the keyboard away after a picker
        // was opened.
        if (field && m_rows.contains(field) && !field->hasFocus() && !textFieldShouldBeginEditing(field))
            return true;
    }
    return BaseViewController::eventFilter(watched, event);
}

bool AddVehicleViewController::textFieldShouldBeginEditing(TextField *textField)
{
    // True lets the field take the keyboard. The picker rows return false after opening their
    // picker, so asking this question has a visible effect and should not be done just to test a
    // field.
    switch (textField->tag()) {
    case kPlateTag:
    case kAliasTag:
        return true;
    case kCarModelTag: {
        resignFocus();
        auto *picker = new CarInfoSelectViewController;
        m_carInfoPicker = picker;
        // Both screens are held weakly, since either may be gone when the finish handler runs. A
        // strong hold on the picker inside its own handler would tie its life to itself.
        QPointer<AddVehicleViewController> self(this);
        QPointer<CarInfoSelectViewController> weakPicker(picker);
        picker->setFinishHandler([self, weakPicker] {
            if (self && weakPicker)
                self->carModelChosen(weakPicker->currentSelectedBrandItem(), weakPicker->currentSelectedModelItem(),
                                     weakPicker->currentSelectedDisplacementItem());
        });
        // Without a navigation stack nothing takes over the new picker, so it is deleted here.
        if (NavigationController *stack = navigationController())
            stack->pushViewController(picker, true);
        else
            delete picker;
        return false;
    }
    case kDisplacementTag:
        resignFocus();
        // The choices come with the chosen model; before that there is nothing to pick from.
        if (m_diplaceValueArray.isEmpty())
            toast(u"请先选择车款信息"_s);
        else
            showPickerwitharrayWith(textField);
        return false;
    case kGearboxTag:
        resignFocus();
        showPickerwithSpeedBoxWith(textField);
        return false;
    case kFuelTag:
        resignFocus();
        showFuelTypePicker(textField);
        return false;
    case kVinTag:
        // Makes room below the form and brings the row into view before typing starts; vinDrop()
        // undoes this when editing ends.
        vinLift(textField);
        return true;
    case kRegistTimeTag:
        resignFocus();
        showRegistTimePikerWith(textField);
        return false;
    default:
        // A field that is not one of the rows may be edited only if it belongs to the open
        // displacement panel.
        return m_displacementPanel && textField == m_displacementPanel->displacementTextField();
    }
}

void AddVehicleViewController::textFieldDidBeginEditing(TextField *textField)
{
    // Remembered so that resignFocus() can end the editing before a picker, another screen or a
    // request.
    m_curFocusTextField = textField;
}

bool AddVehicleViewController::textFieldShouldEndEditing(TextField *textField)
{
    if (textField->tag() == kVinTag)
        vinDrop();
    return true;
}

bool AddVehicleViewController::textFieldShouldReturn(TextField *textField)
{
    switch (textField->tag()) {
    // Return leads from the plate to the alias; on the alias and the VIN it ends the editing.
    case kPlateTag:
        if (TextField *alias = rowField(kAliasTag))
            alias->becomeFirstResponder();
        break;
    case kAliasTag:
    case kVinTag:
        textField->resignFirstResponder();
        break;
    default:
        break;
    }
    return true;
}

bool AddVehicleViewController::isSmallScreen() const
{
    // A 3.5-inch phone: 320 × 480 points.
    const QWidget *window = hostWindow();
    return window && window->height() == 480;
}

void AddVehicleViewController::vinLift(TextField *field)
{
    if (!m_scroll_vi)
        return;
    // A return to the top that is still running would keep moving the offset and then shrink the
    // content under the row being edited.
    if (m_vinDrop)
        m_vinDrop->stop();
    const int extra = isSmallScreen() ? 300 : 220;
    // The content is made taller than the view so that the row can scroll up: a 480 high view on
    // the small screen gets 780.
    m_scroll_vi->setContentSize(QSizeF(view()->width(), view()->height() + extra));
    m_scroll_vi->scrollRectToVisible(m_scroll_vi->contentFrame(field), true);
}

void AddVehicleViewController::vinDrop()
{
    if (!m_scroll_vi)
        return;
    // The size the content gets after the return to the top; the small screen keeps 160 extra.
    const QSizeF size(view()->width(), view()->height() + (isSmallScreen() ? 160 : 0));
    if (m_vinDrop)
        m_vinDrop->stop();
    // Back to the top in 0.3 s; the room below goes once the top is reached.
    QPointer<ScrollView> scroll = m_scroll_vi;
    const QPointF from = scroll->contentOffset();
    // Each step scales the starting offset down: from 200, a progress of 0.25 gives 150, and 1
    // gives 0. The content shrinks in the final step, because doing it earlier could make the form
    // jump.
    m_vinDrop = ClockAnimation::start(
        scroll, kVinAnimationMsec,
        [scroll, from](qreal progress) { scroll->setContentOffset(from * (1 - progress)); },
        [scroll, size]() { scroll->setContentSize(size); }, QEasingCurve::InOutQuad);
}

void AddVehicleViewController::carModelChosen(const std::optional<GridItem> &brand,
                                              const std::optional<GridItem> &model,
                                              const std::optional<GridItem> &style)
{
    // Every id is overwritten, including with null for a part that was not chosen, so nothing of
    // an earlier car stays behind. present() then leaves the null ids out of the request.
    m_brandId = brand ? brand->identification : QString();
    m_styleId = style ? style->identification : QString();
    m_productId = model ? model->identification : QString();
    m_displaceId = style ? style->displacement : QString();
    // The model's extra information is the list of displacements that the displacement picker
    // offers later.
    m_diplaceValueArray = filterArrayModel::SeparatedArray(model ? model->expandInfo.toString() : QString());

    QString description = (brand ? brand->itemDescription : QString()) + (model ? model->itemDescription : QString());
    if (style && !style->itemDescription.isEmpty())
        description += style->itemDescription;
    if (TextField *row = rowField(kCarModelTag))
        row->setText(description);

    if (TextField *row = rowField(kDisplacementTag)) {
        row->clear();
        QString value = m_displaceId;
        // A bare number gets the unit, so "1.8" becomes "1.8L", while "1.4T" stays as it is.
        // attemptAddVehicle() takes the "L" off again.
        if (!value.isEmpty() && !value.contains(u'L') && !value.contains(u'T'))
            value += u'L';
        row->setText(value);
        m_displaceId = value;
        // A displacement known from the chosen style locks the row; without one the row stays open
        // for the picker.
        row->setEnabled(value.isEmpty());
    }

    if (TextField *row = rowField(kGearboxTag)) {
        row->clear();
        const QString code = style ? style->transmissionType : QString();
        bool valid = false;
        // The code is an index into the transmission names, written as text; "1" means the second
        // name.
        const int index = code.toInt(&valid);
        const QStringList names = transmissionNames();
        // A code outside the table counts as none: the row stays empty and open.
        if (code.isEmpty() || !valid || index < 0 || index >= names.size()) {
            m_transmissionType.clear();
            row->setEnabled(true);
        } else {
            row->setText(names.at(index));
            m_transmissionType = code;
            // The style decides the gearbox, so the user cannot pick another one.
            row->setEnabled(false);
        }
    }
}

void AddVehicleViewController::showPickerwitharrayWith(TextField *origin)
{
    // Choices without a model's id are refused, because the displacement belongs to a model.
    if (Fenwold::String::isStringEmptyOrBlank(m_productId)) {
        toast(u"请先选择型号"_s);
        return;
    }
    QPointer<AddVehicleViewController> self(this);
    m_currentPicker = ActionSheetStringPicker::show(u"请选择排量"_s, m_diplaceValueArray, 0, origin,
                                                    [self](int, const QString &value) {
                                                        if (!self)
                                                            return;
                                                        // This entry is not a displacement but the request
                                                        // to type one, so it opens the panel and neither the
                                                        // row nor the member changes yet.
                                                        if (value == filterArrayModel::customChoice()) {
                                                            self->showCustomDisplacement();
                                                            return;
                                                        }
                                                        if (TextField *row = self->rowField(kDisplacementTag))
                                                            row->setText(value);
                                                        // The row's text and the member must change
                                                        // together: the check in attemptAddVehicle() reads
                                                        // the row, but the request sends the member.
                                                        self->m_displaceId = value;
                                                    });
}

void AddVehicleViewController::showCustomDisplacement()
{
    // One panel at a time: an open one is removed before the new one is made.
    if (m_displacementPanel)
        delete m_displacementPanel.data();
    QPointer<AddVehicleViewController> self(this);
    auto *panel = new CustomDisplacementPanel(m_scroll_vi, [self](const QString &value) {
        if (!self)
            return;
        if (TextField *row = self->rowField(kDisplacementTag))
            row->setText(value);
        // A typed value ends up in the same member as a picked one, so the request does not tell
        // them apart.
        self->m_displaceId = value;
    });
    panel->displacementTextField()->setDelegate(panel);
    m_displacementPanel = panel;
}

void AddVehicleViewController::showPickerwithSpeedBoxWith(TextField *origin)
{
    QPointer<AddVehicleViewController> self(this);
    m_currentPicker = ActionSheetStringPicker::show(u"请选变速箱"_s, transmissionNames(), 0, origin,
                                                    [self](int index, const QString &name) {
                                                        // A negative index means that nothing was chosen;
                                                        // storing it would send "-1" as the gearbox.
                                                        if (!self || index < 0)
                                                            return;
                                                        if (TextField *row = self->rowField(kGearboxTag))
                                                            row->setText(name);
                                                        // The position is the code to send, the same
                                                        // numbering that carModelChosen() reads from a
                                                        // style: the first name is stored as "0".
                                                        self->m_transmissionType = QString::number(index);
                                                    });
}

void AddVehicleViewController::showFuelTypePicker(TextField *origin)
{
    QPointer<AddVehicleViewController> self(this);
    m_currentPicker = ActionSheetStringPicker::show(
        u"选择燃油类型"_s, fuelTypeNamesArray(), m_fuelRow, origin, [self](int index, const QString &name) {
            if (!self || index < 0)
                return;
            // Remembered so that the picker opens on this row the next time.
            self->m_fuelRow = index;
            if (TextField *row = self->rowField(kFuelTag))
                row->setText(name);
            const QStringList ids = self->fuelTypeIdsArray();
            // An index beyond the ids gives null, and present() then leaves the fuel type out.
            self->m_fuelTypeId = index < ids.size() ? ids.at(index) : QString();
            // Goes straight on to the next row to type in, which also lifts the form through
            // textFieldShouldBeginEditing().
            if (TextField *vin = self->rowField(kVinTag))
                vin->becomeFirstResponder();
        });
}

void AddVehicleViewController::showRegistTimePikerWith(TextField *origin)
{
    const QDateTime now = Clock::instance().now();
    QDateTime selected = now;
    // The picker opens on the date already in the row if it parses as yyyy-MM-dd, otherwise on the
    // present day.
    if (!Fenwold::String::isStringEmptyOrBlank(origin->text())) {
        const QDate typed = QDate::fromString(origin->text(), kDateFormat);
        if (typed.isValid())
            selected = typed.startOfDay();
    }
    const QDateTime earliest = QDate::fromString(u"1900-01-01"_s, kDateFormat).startOfDay();
    QPointer<TextField> row(origin);
    // Dates run from 1900-01-01 to now, so a future registration cannot be picked. Only the row is
    // written; attemptAddVehicle() reads the date from there.
    m_currentPicker = ActionSheetDatePicker::show(u"请选择日期"_s, ActionSheetDatePicker::Mode::Date, selected, earliest,
                                                  now, origin, [row](const QDateTime &date) {
                                                      if (row)
                                                          row->setText(date.date().toString(kDateFormat));
                                                  });
}

void AddVehicleViewController::scanBarCode()
{
    resignFocus();
    auto *scanner = new BarCodeScanerViewController;
    // The result comes back through barCodeScanerDidFinish().
    scanner->setDelegat(this);
    presentViewController(scanner, true);
}

void AddVehicleViewController::barCodeScanerDidFinish(BarCodeScanerViewController *scaner, const BarCodeData &data)
{
    // The scanned text replaces what was typed. It gets the same VIN check as typed text when the
    // form is sent.
    if (TextField *vin = rowField(kVinTag))
        vin->setText(data.codeText);
    // Already gone by now: asking it to leave changes nothing.
    if (scaner && scaner->presentingViewController())
        scaner->dismissViewController(true);
}

void AddVehicleViewController::skipAddVehicle()
{
    resignFocus();
    // The form does not close itself here; what follows is up to the block.
    if (m_skipBlock)
        m_skipBlock();
}

void AddVehicleViewController::showAddVehicleDes()
{
    resignFocus();
    // A block set by the owner takes the place of the form's own help page.
    if (m_showDesBlock) {
        m_showDesBlock();
        return;
    }
    pushScreen(new AddVehicleHelpInfo);
}

void AddVehicleViewController::attemptAddVehicle()
{
    resignFocus();
    static const QList<std::pair<int, QString>> required = {
        {kPlateTag, u"请输入车牌号"_s},         {kCarModelTag, u"请选择车款信息"_s},
        {kDisplacementTag, u"请选择排量信息"_s}, {kGearboxTag, u"请选择变速度箱类型"_s},
        {kFuelTag, u"请选择燃油类型"_s},
    };
    // Rows are checked in this order and the first empty one stops the attempt, so the user sees
    // one message at a time. A row missing from the property list is not required.
    for (const auto &[tag, message] : required) {
        TextField *row = rowField(tag);
        if (row && Fenwold::String::isStringEmpty(row->text())) {
            toast(message);
            // Leads straight to the missing entry: the plate takes the keyboard, a picker row
            // opens its picker.
            row->becomeFirstResponder();
            return;
        }
    }
    const auto text = [this](int tag) {
        TextField *row = rowField(tag);
        return row ? row->text() : QString();
    };
    const QString plate = text(kPlateTag);
    const QString vin = text(kVinTag);
    // The date picker writes only the row's text, so the member is filled here.
    m_registTime = text(kRegistTimeTag);
    if (!Fenwold::String::validateLicensePlateNo(plate)) {
        toast(u"请输入正确的车牌号"_s);
        return;
    }
    // The VIN is optional, so its form is checked only when something was entered.
    if (!Fenwold::String::isStringEmpty(vin) && !Fenwold::String::validateVIN(vin)) {
        toast(u"请输入正确车架号"_s);
        return;
    }
    // "1.8L" is sent as "1.8", while "1.4T" keeps its letter. The member stays stripped, which
    // does not harm a second attempt, as there is no "L" left to remove.
    if (!m_displaceId.isNull())
        m_displaceId.remove(u'L');

    // Stays up until the reply; both the success and the failure path must take it down.
    AnimateHud::showHUDAddedTo(hostWindow());
    QString owner = m_userId;
    // An owner given from outside wins over the signed-in user. Without a session the id is empty.
    if (Fenwold::String::isStringEmptyOrBlank(owner)) {
        const UserDataPtr session = Session::current();
        owner = session ? session->userId() : QString();
    }
    // present() leaves out ids that were not chosen, typed() leaves out optional rows without
    // text. The owner and the plate are passed as they are.
    startHttpConnectionWithRequestData(
        NetProtocolDict::addVehicleUserIdLpnoIdNameBrandIdProductIdStyleIdFuelTypeVinDisplacementTransmissionTypeRegistTime(
            owner, plate, typed(text(kAliasTag)), present(m_brandId), present(m_productId), present(m_styleId),
            present(m_fuelTypeId), typed(vin), present(m_displaceId), present(m_transmissionType),
            typed(m_registTime)));
}

void AddVehicleViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    const AddVehicle added = ModelMapper::fromJson<AddVehicle>(reply);
    GrantedVehicle vehicle;
    // Only the new id is taken from the reply; plate and alias are read back from the form, which
    // must therefore still have its rows.
    vehicle.objId = added.detail.objId;
    vehicle.lpno = rowField(kPlateTag) ? rowField(kPlateTag)->text() : QString();
    vehicle.idName = rowField(kAliasTag) ? rowField(kAliasTag)->text() : QString();

    // Registration ends here without pause, message or refresh notification, and the form stays
    // open: the block decides what comes next.
    if (m_isForRegister) {
        AnimateHud::hideAllHUDsForView(hostWindow(), true);
        if (m_addSuccessBlock)
            m_addSuccessBlock(vehicle);
        return;
    }
    // The progress display stays up during the pause.
    QPointer<AddVehicleViewController> self(this);
    // The form may be closed during the pause, hence the weak pointer in the callback.
    ClockTimer::singleShot(kAddSuccessDelayMsec, this, [self, vehicle] {
        if (self)
            self->finishAdd(vehicle);
    });
}

void AddVehicleViewController::finishAdd(const GrantedVehicle &vehicle)
{
    QWidget *window = hostWindow();
    AnimateHud::hideAllHUDsForView(window, true);
    toast(u"添加成功"_s);
    // Posted before the block runs, because the block may delete this form.
    NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
    QPointer<AddVehicleViewController> self(this);
    if (m_addSuccessBlock)
        m_addSuccessBlock(vehicle);
    // Tested again, since the block may have removed the form itself.
    if (self)
        close();
}

void AddVehicleViewController::close()
{
    NavigationController *stack = navigationController();
    if (!stack)
        return;
    QList<ViewController *> screens = stack->viewControllers();
    // Takes this form out of the stack wherever it stands instead of popping the top, so a screen
    // that the block pushed above it stays. As the only screen it cannot be removed from the
    // stack, so the whole stack is dismissed.
    if (screens.size() > 1) {
        screens.removeAll(this);
        stack->setViewControllers(screens, false);
    } else {
        stack->dismissViewController(false);
    }
}

void AddVehicleViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // The form stays open with its entries, so the user can try again after the message.
    QWidget *window = hostWindow();
    AnimateHud::hideAllHUDsForView(window, true);
    Utility::showHttpErrorMessage(error, window);
}

KZActionSheetNetServicePicker *AddVehicleViewController::showServerPicker(const QString &title,
                                                                          const QJsonObject &envelope,
                                                                          const QString &nameKey, TextField *origin,
                                                                          std::function<void(const QVariantMap &)> chosen)
{
    // Shared by the brand, product and style pickers: they differ in the title, the request, the
    // key of the displayed name and what they store. The picker gets functions to send the
    // request, to read the list from the reply and to name an entry.
    QPointer<AddVehicleViewController> self(this);
    auto *picker = new KZActionSheetNetServicePicker(
        title,
        [envelope](const KZHttpConnectionPtr &connection) {
            connection->setParamDictionary(envelope);
            connection->startRequestWithURL(ApiAddress::urlString());
        },
        [](KZHttpConnection *, const QJsonObject &reply) {
            // Reads detail.dataList; if either is missing or of another type, the result is an
            // empty list.
            return reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray().toVariantList();
        },
        [nameKey](const QVariant &item) { return item.toMap().value(nameKey).toString(); },
        [self, nameKey, chosen = std::move(chosen)](const QVariant &item, QWidget *origin) {
            // The callers' functions use the form's raw pointer, so they may run only after this
            // test has shown that the form still exists. An invalid item means that nothing was
            // chosen.
            if (!self || !item.isValid())
                return;
            chosen(item.toMap());
            if (auto *field = qobject_cast<TextField *>(origin))
                field->setText(item.toMap().value(nameKey).toString());
        },
        origin);
    picker->showActionSheetPicker();
    m_currentPicker = picker;
    return picker;
}

KZActionSheetNetServicePicker *AddVehicleViewController::showBrandPicker(TextField *origin)
{
    return showServerPicker(u"选择品牌"_s, NetProtocolDict::vehicleBrandInfoV3(), u"name"_s, origin,
                            [this](const QVariantMap &brand) { m_brandId = brand.value(u"id"_s).toString(); });
}

KZActionSheetNetServicePicker *AddVehicleViewController::showProductPicker(TextField *origin)
{
    // Uses the brand's id, so showBrandPicker() has to have stored one first.
    return showServerPicker(u"选择车型"_s, NetProtocolDict::vehicleProductInfoV3(m_brandId), u"name"_s, origin,
                            [this](const QVariantMap &product) {
                                m_productId = product.value(u"id"_s).toString();
                                // The product brings its displacements with it, which fill the
                                // same list that carModelChosen() sets.
                                m_diplaceValueArray =
                                    filterArrayModel::SeparatedArray(product.value(u"displacementList"_s).toString());
                            });
}

KZActionSheetNetServicePicker *AddVehicleViewController::showStylePikcer(TextField *origin)
{
    // Depends on the product's id in the same way as the product list depends on the brand's.
    return showServerPicker(u"选择款式"_s, NetProtocolDict::vehicleStyleInfoV3(m_productId), u"styleName"_s, origin,
                            [this](const QVariantMap &style) { m_styleId = style.value(u"styleId"_s).toString(); });
}

TextField *AddVehicleViewController::makeTransmissionField(const QRect &frame)
{
    auto *field = Fenwold::TextField::textFieldDefaultWithFrame(frame);
    field->setPlaceholder(u"请选择变速箱类型"_s);
    QPointer<AddVehicleViewController> self(this);
    QPointer<TextField> weak(field);
    // This field is not in m_rows, so eventFilter() lets its presses through; the picker is opened
    // by the signal connected below.
    field->installEventFilter(this);
    connect(field, &TextField::editingDidBegin, this, [self, weak] {
        if (!self || !weak)
            return;
        // Gives the focus back at once, so that the field is filled by the picker and not by the
        // keyboard.
        weak->clearFocus();
        self->m_currentPicker = ActionSheetStringPicker::show(
            u"请选变速箱"_s, Vehicle::transmissionArray(), 0, weak, [self, weak](int index, const QString &name) {
                if (!self || !weak || index < 0)
                    return;
                weak->setText(name);
                // Stores the position as the code, as the gearbox row does.
                self->m_transmissionType = QString::number(index);
            });
    });
    return field;
}

// Arguments, all optional: "forRegister" (true: the registration mode), "userId" (the owner),
// "skipBlock" (std::function<void()>), "addSuccessBlock" (a ScreenBlock called with the added vehicle
// as a GrantedVehicle JSON map, or a std::function<void(const GrantedVehicle &)>).
namespace {
// Runs the registration during static initialization, so that the form can be opened by name with
// an argument map.
const bool velmorScreen_AddVehicleViewController = [] {
    ScreenRegistry::registerScreen(u"AddVehicleViewController"_s,
                                   {u"forRegister"_s, u"userId"_s, u"skipBlock"_s, u"addSuccessBlock"_s},
                                   [](const QVariantMap &arguments) {
        AddVehicleViewController *form = arguments.value(u"forRegister"_s).toBool()
                                             ? AddVehicleViewController::initForRegister()
                                             : new AddVehicleViewController;
        // Without this argument the form keeps its own value, and attemptAddVehicle() falls back
        // to the session's user.
        if (arguments.contains(u"userId"_s))
            form->setUserId(arguments.value(u"userId"_s).toString());
        if (auto skip = arguments.value(u"skipBlock"_s).value<AddVehicleViewController::SkipBlock>())
            form->setSkipBlock(std::move(skip));
        const QVariant added = arguments.value(u"addSuccessBlock"_s);
        // A block of the form's own type is tried first. A general ScreenBlock is wrapped, so that
        // it receives the vehicle as a map and its caller need not know GrantedVehicle.
        if (auto block = added.value<AddVehicleViewController::AddSuccessBlock>()) {
            form->setAddSuccessBlock(std::move(block));
        } else if (const ScreenBlock screenBlock = added.value<ScreenBlock>()) {
            form->setAddSuccessBlock([screenBlock](const GrantedVehicle &vehicle) {
                screenBlock(ModelMapper::toJson(vehicle).toVariantMap());
            });
        }
        return form;
    });
    return true;
}();
} // namespace
