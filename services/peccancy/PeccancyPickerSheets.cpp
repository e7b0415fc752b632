/*
 * Provides two wheel sheets, one for province and city and one for vehicle type, each acting as
 * data source and delegate of its own wheel. Rows are indexes into the name lists, so a list must
 * be refilled before its column is reloaded. The city sheet takes its names from
 * ViolationCityCache, refills the second column when the province changes, and reads the cache
 * again on Done to hand the full entry to its delegate. The vehicle sheet reads a bundled map once
 * and works through the hooks of ActionSheetPicker: one supplies the wheel, another reports the
 * choice.
 */
#include "PeccancyPickerSheets.h"

#include "AppWindow.h"
#include "Button.h"
#include "Clock.h"
#include "FenwoldDictionary.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "Label.h"
#include "PropertyList.h"
#include "ViolationCityCache.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace {

const QString kWaiting = u"载入中,请稍候..."_s;

// No conversion takes place: a missing value or one of another type, such as a number, gives an
// empty string.
QString textOf(const QVariantMap &entry, const QString &key)
{
    const QVariant value = entry.value(key);
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

// Only a real QVariantList counts; anything else, even a QStringList, gives an empty list.
QVariantList listOf(const QVariantMap &entry, const QString &key)
{
    const QVariant value = entry.value(key);
    return value.metaType().id() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

// The toolbar of both sheets: Cancel, the title label (180 × 30, centred, white, bold 16), Done.
QWidget *makeToolbar(QWidget *parent, const QRect &frame, const QString &title, Button **cancel, Button **done,
                     Label **titleLabel)
{
    auto *bar = new QWidget(parent);
    // resizeEvent() finds the bar by this name.
    bar->setObjectName(u"toolbar"_s);
    bar->setGeometry(frame);
    Fenwold::View::setBackgroundColor(bar, QColor(0, 0, 0, 230));
    const auto makeItem = [bar](const QString &text, int x) {
        auto *item = new Button(bar);
        // With y 7 the 30-high button is centred in the 44-high bar. Done starts at width - 58,
        // which leaves 8 at the right: in a bar 320 wide it covers 262 to 312. resizeEvent()
        // repeats the 58, so change both together.
        item->setGeometry(x, 7, 50, 30);
        item->setTitle(text);
        item->setTitleColor(Qt::white);
        item->setTitleFont(Fenwold::Label::defaultFont(1, true));
        return item;
    };
    *cancel = makeItem(u"取消"_s, 8);
    *done = makeItem(u"完成"_s, frame.width() - 58);
    auto *label = new Label(bar);
    label->setGeometry((frame.width() - 180) / 2, (frame.height() - 30) / 2, 180, 30);
    label->setText(title);
    label->setTextAlignment(Qt::AlignCenter);
    label->setTextColor(Qt::white);
    label->setFont(Fenwold::Label::defaultFont(2, true));
    label->setBackgroundColor(Qt::transparent);
    *titleLabel = label;
    return bar;
}

} // namespace

// --- city sheet -------------------------------------------------------------------------------

PeccancyCityPickerSheet::PeccancyCityPickerSheet(const QRect &, QWidget *parent) : QWidget(parent)
{
    const QSize screen = AppWindow::sizeFor();
    placeOn(screen);
    Fenwold::View::setBackgroundColor(this, Qt::white);
    Button *cancel = nullptr;
    Button *done = nullptr;
    Label *title = nullptr;
    makeToolbar(this, QRect(0, toolbarTop, screen.width(), toolbarHeight), u"请选择车辆归属地"_s, &cancel, &done, &title);
    m_cancelButton = cancel;
    m_doneButton = done;
    m_titleLabel = title;
    connect(cancel, &Button::clicked, this, &PeccancyCityPickerSheet::pickerCancel);
    connect(done, &Button::clicked, this, &PeccancyCityPickerSheet::pickerDone);

    const int pickerHeight = ActionSheetPicker::pickerHeight;
    m_picker = new PickerView(QRect(0, sheetHeight - pickerHeight, screen.width(), pickerHeight), this);
    m_picker->setShowsSelectionIndicator(true);
    m_picker->setDataSource(this);
    m_picker->setDelegate(this);
    // Comes last because it uses m_picker without a null check.
    initProvinceAndCity();
}

void PeccancyCityPickerSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    if (auto *bar = findChild<QWidget *>(u"toolbar"_s, Qt::FindDirectChildrenOnly)) {
        bar->resize(w, bar->height());
        if (m_doneButton)
            m_doneButton->move(w - 58, m_doneButton->y());
        if (m_titleLabel)
            m_titleLabel->move((w - m_titleLabel->width()) / 2, m_titleLabel->y());
    }
    if (m_picker)
        m_picker->setGeometry(0, height() - ActionSheetPicker::pickerHeight, w, ActionSheetPicker::pickerHeight);
}

// Both lists are filled before the wheel reloads, since the wheel asks this sheet for its rows. An
// entry without a name still adds an empty string, which keeps list rows and cache rows in step.
void PeccancyCityPickerSheet::initProvinceAndCity()
{
    m_provinceKeys.clear();
    m_cityKeys.clear();
    const QVariantList provinces = ViolationCityCache::provinces();
    for (const QVariant &province : provinces)
        m_provinceKeys << textOf(province.toMap(), u"provinceName"_s);
    if (!provinces.isEmpty())
        for (const QVariant &city : listOf(provinces.first().toMap(), u"cities"_s))
            m_cityKeys << textOf(city.toMap(), u"cityName"_s);
    m_picker->reloadAllComponents();
    // The flag allows one pending retry at a time, as showInView() can also get here while a timer
    // is waiting. Retries do not depend on the sheet being shown.
    if (m_provinceKeys.isEmpty() && !m_retryPending) {
        m_retryPending = true;
        ClockTimer::singleShot(retryMs, this, [this] {
            // Cleared before the next attempt; otherwise that attempt could not start another
            // timer.
            m_retryPending = false;
            if (m_provinceKeys.isEmpty())
                initProvinceAndCity();
        });
    }
}

// A row outside the cache, such as -1, empties the city names and returns an empty list. Otherwise
// name i belongs to entry i of the result.
QVariantList PeccancyCityPickerSheet::readCities(int row)
{
    const QVariantList provinces = ViolationCityCache::provinces();
    const QVariantList cities = row >= 0 && row < provinces.size() ? listOf(provinces.at(row).toMap(), u"cities"_s)
                                                                   : QVariantList();
    m_cityKeys.clear();
    for (const QVariant &city : cities)
        m_cityKeys << textOf(city.toMap(), u"cityName"_s);
    return cities;
}

// The city names change first because the reload reads them. The column then returns to row 0, as
// the old row has no meaning in the new list.
void PeccancyCityPickerSheet::selectProvince(int row, bool animated)
{
    readCities(row);
    m_picker->reloadComponent(1);
    m_picker->selectRow(0, 1, animated);
}

void PeccancyCityPickerSheet::showInView(QWidget *, const QString &province, const QString &city)
{
    if (QWidget *window = AppWindow::keyWindow()) {
        // Re-parenting happens only when the window changes. The event filter moves along with it,
        // so the sheet listens to one window and is not placed by a former one.
        if (parentWidget() != window) {
            if (parentWidget())
                parentWidget()->removeEventFilter(this);
            setParent(window);
            window->installEventFilter(this);
        }
        placeOn(window->size());
    }
    // setParent() hides a widget, so the sheet has to be shown again after the move.
    show();
    raise();
    if (m_provinceKeys.isEmpty())
        initProvinceAndCity();
    // A province that is empty or not listed leaves both columns as they are, and the city is then
    // not looked up.
    const int provinceRow = province.isEmpty() ? -1 : int(m_provinceKeys.indexOf(province));
    if (provinceRow < 0)
        return;
    m_picker->selectRow(provinceRow, 0, false);
    // Fills the city names of this province, in which the next step searches for the city.
    selectProvince(provinceRow, false);
    const int cityRow = city.isEmpty() ? -1 : int(m_cityKeys.indexOf(city));
    if (cityRow >= 0)
        m_picker->selectRow(cityRow, 1, true);
}

// Keeps the full window width and a fixed height: in a window 568 high the sheet starts at 568 -
// 264 = 304.
void PeccancyCityPickerSheet::placeOn(const QSize &window)
{
    setGeometry(0, window.height() - sheetHeight, window.width(), sheetHeight);
}

bool PeccancyCityPickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeOn(parentWidget()->size());
    // The event is only observed; passing it on lets the window handle its own resize.
    return QWidget::eventFilter(watched, event);
}

// The filter must go first, since parentWidget() is null after the detach. The sheet is not
// deleted, and without a parent no window will delete it either.
void PeccancyCityPickerSheet::remove()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    setParent(nullptr);
}

void PeccancyCityPickerSheet::pickerCancel()
{
    remove();
}

void PeccancyCityPickerSheet::pickerDone()
{
    // The single waiting row is not a choice, so the sheet just closes.
    if (m_provinceKeys.isEmpty()) {
        remove();
        return;
    }
    if (pickerDelegate()) {
        const int provinceRow = m_picker->selectedRowInComponent(0);
        const QString province = m_provinceKeys.value(provinceRow);
        // Reads the cache afresh, so the city row is checked against the current entries and not
        // against those the wheel was filled from.
        const QVariantList cities = readCities(provinceRow);
        const int cityRow = m_picker->selectedRowInComponent(1);
        // A province without cities (or a cache that changed under the wheel) gives no choice.
        if (cityRow >= 0 && cityRow < cities.size()) {
            QVariantMap entry = cities.at(cityRow).toMap();
            entry.insert(u"province"_s, province);
            entry.insert(u"city"_s, m_cityKeys.value(cityRow));
            // The delegate may delete the sheet during the call; remove() must not run on a
            // deleted object.
            QPointer<PeccancyCityPickerSheet> self(this);
            pickerDelegate()->cityPickerSelectCity(this, entry);
            if (!self)
                return;
        }
    }
    remove();
}

// The column count, row count, width and title methods all test for an empty province list, and
// must agree: one column, one row, 280 wide, showing the waiting text. That width equals the two
// normal columns, 150 + 130.
int PeccancyCityPickerSheet::numberOfComponentsInPickerView(PickerView *)
{
    return m_provinceKeys.isEmpty() ? 1 : 2;
}

int PeccancyCityPickerSheet::pickerViewNumberOfRowsInComponent(PickerView *, int component)
{
    if (m_provinceKeys.isEmpty())
        return 1;
    return component == 0 ? int(m_provinceKeys.size()) : int(m_cityKeys.size());
}

qreal PeccancyCityPickerSheet::pickerViewWidthForComponent(PickerView *, int component)
{
    if (m_provinceKeys.isEmpty())
        return 280;
    return component == 0 ? 150 : 130;
}

qreal PeccancyCityPickerSheet::pickerViewRowHeightForComponent(PickerView *, int)
{
    return rowHeight;
}

QString PeccancyCityPickerSheet::pickerViewTitleForRow(PickerView *, int row, int component)
{
    if (m_provinceKeys.isEmpty())
        return kWaiting;
    return component == 0 ? m_provinceKeys.value(row) : m_cityKeys.value(row);
}

void PeccancyCityPickerSheet::pickerViewDidSelectRow(PickerView *, int row, int component)
{
    // A city change needs no work here because pickerDone() asks the wheel for its row.
    if (component == 0 && !m_provinceKeys.isEmpty())
        selectProvince(row, true);
}

// --- vehicle-type sheet -------------------------------------------------------------------------

PeccancyVehicleTypePickerSheet::PeccancyVehicleTypePickerSheet(QWidget *origin)
    : ActionSheetPicker(nullptr, {}, {}, origin), m_type(bundledTypes()),
      m_keys(Fenwold::Dictionary::allKeysSortedByKeyDesc(m_type))
{
    // The initializer list builds m_keys from m_type, which works because the class declares
    // m_type first. Keep that order.
    setTitle(u"请选择车辆类型"_s);
}

// With an unreadable file or a "Type" that is no map, the wheel has no rows and Done reports
// nothing.
QVariantMap PeccancyVehicleTypePickerSheet::bundledTypes()
{
    const PropertyList::ReadResult list = PropertyList::readFile(u":/city.plist"_s);
    const QVariant type = list.ok() ? list.value.toMap().value(u"Type"_s) : QVariant();
    return type.metaType().id() == QMetaType::QVariantMap ? type.toMap() : QVariantMap();
}

void PeccancyVehicleTypePickerSheet::showInView(QWidget *, const QString &typeName)
{
    // Stored before the sheet is shown, because configuredPickerView() reads it while building the
    // wheel.
    m_initialType = typeName;
    showActionSheetPicker();
}

PickerView *PeccancyVehicleTypePickerSheet::configuredPickerView()
{
    auto *wheel = new PickerView(QRect(0, toolbarHeight, viewSize().width(), pickerHeight));
    wheel->setShowsSelectionIndicator(true);
    wheel->setDataSource(this);
    wheel->setDelegate(this);
    const int row = m_keys.indexOf(m_initialType);
    // An empty or unlisted name makes no selection. The data source is already set at this point,
    // so the wheel can ask for its rows.
    if (!m_initialType.isEmpty() && row >= 0)
        wheel->selectRow(row, 0, false);
    // Stores the wheel so that notifyTargetDidSucceedWithAction() can get it back through
    // pickerView().
    setPickerView(wheel);
    return wheel;
}

void PeccancyVehicleTypePickerSheet::notifyTargetDidSucceedWithAction(QObject *, const SuccessAction &, QWidget *)
{
    PickerView *wheel = pickerView();
    const int row = wheel ? wheel->selectedRowInComponent(0) : -1;
    // The range check protects at() below; it also covers a missing wheel, which counts as row -1.
    if (!pickerDelegate() || row < 0 || row >= m_keys.size())
        return;
    const QString name = m_keys.at(row);
    pickerDelegate()->typePickerSelectType(this, {{u"typeName"_s, name}, {u"typeValue"_s, m_type.value(name)}});
}

// Left empty on purpose of the interface: the delegate has no cancel call, so cancelling reports
// nothing.
void PeccancyVehicleTypePickerSheet::notifyTargetDidCancelWithAction(QObject *, const CancelAction &, QWidget *)
{
}

int PeccancyVehicleTypePickerSheet::numberOfComponentsInPickerView(PickerView *)
{
    return 1;
}

int PeccancyVehicleTypePickerSheet::pickerViewNumberOfRowsInComponent(PickerView *, int)
{
    return int(m_keys.size());
}

qreal PeccancyVehicleTypePickerSheet::pickerViewWidthForComponent(PickerView *, int)
{
    return 280;
}

qreal PeccancyVehicleTypePickerSheet::pickerViewRowHeightForComponent(PickerView *, int)
{
    return rowHeight;
}

QString PeccancyVehicleTypePickerSheet::pickerViewTitleForRow(PickerView *, int row, int)
{
    return m_keys.value(row);
}
