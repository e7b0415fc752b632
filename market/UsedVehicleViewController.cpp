/*
 * Lists used cars two to a row, page by page, under a city bar and above a filter panel that
 * slides up. viewDidLoad builds the views and marks the list as needing a refresh; viewWillAppear
 * acts on that mark, so a newly chosen city takes effect when the screen comes back. A filter tap
 * stores its value and asks the header for a refresh at once, unless a page is still loading.
 * getData sends the stored filters, and the reply handler appends the cars and updates just the
 * table rows they touch. For age, price and brand an unset optional stands for "全部".
 */
#include "UsedVehicleViewController.h"

#include "ApiAddress.h"
#include "AppDelegate.h"
#include "CityReplies.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZHttpConnection.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "TaggedViews.h"
#include "TapGesture.h"
#include "Toast.h"
#include "UserData.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(UsedVehicleViewController)

namespace {
const QString kCell = u"Cell"_s;
// A card is 180 high and starts 15 below the top of its row, so 210 leaves the same 15 beneath it.
constexpr int kRowHeight = 210;
constexpr int kBarHeight = 40;
// This colour is also the record of the choice: chosenButton compares title colours with it, so
// code that marks a button as chosen must use this same constant.
const QColor kChosenColor(0x00, 0x5b, 0xac);

// One strip of the filter panel. Title i goes with value i - 1, because the first title has no
// value of its own.
struct FilterRow
{
    int tag;
    QStringList titles;
    QStringList values; // one per title after "全部"
};

const QList<FilterRow> &filterRows()
{
    // Titles and values are paired by position alone, so a new title needs its value at the
    // matching place or the later filters shift. "大众" is title 4 of the brands and takes value 3,
    // "4". A range is written "from,to", and the last one leaves its upper end empty, as in "20,".
    // The list is static because buttonAction compares iterators from separate calls, which must
    // belong to one list.
    static const QList<FilterRow> rows{
        {UsedVehicleViewController::kAgeRowTag,
         {u"全部"_s, u"5年以下"_s, u"5-10年"_s, u"10-15年"_s, u"15-20年"_s, u"20+年"_s},
         {u"0,5"_s, u"5,10"_s, u"10,15"_s, u"15,20"_s, u"20,"_s}},
        {UsedVehicleViewController::kPriceRowTag,
         {u"全部"_s, u"5万以下"_s, u"5-10万"_s, u"10-15万"_s, u"15-20万"_s, u"20-30万"_s, u"30-50万"_s, u"50+万"_s},
         {u"0,5"_s, u"5,10"_s, u"10,15"_s, u"15,20"_s, u"20,30"_s, u"30,50"_s, u"50,"_s}},
        {UsedVehicleViewController::kBrandRowTag,
         {u"全部"_s, u"宝马"_s, u"奥迪"_s, u"奔驰"_s, u"大众"_s, u"通用"_s, u"日产"_s, u"丰田"_s, u"本田"_s, u"马自达"_s,
          u"现代"_s, u"福特"_s},
         {u"2"_s, u"1"_s, u"3"_s, u"4"_s, u"13"_s, u"20"_s, u"18"_s, u"17"_s, u"14"_s, u"23"_s, u"10"_s}},
    };
    return rows;
}

// Two things can be absent: the pointer is null without a delegate or user data, and the optional
// behind it may be empty. Callers therefore test both, as in "sign && *sign".
const std::optional<SigninDetail> *signData()
{
    const AppDelegate *app = AppDelegate::sharedDelegate();
    return app && app->userData() ? &app->userData()->signData() : nullptr;
}

// Undefined rather than Null for a missing value: a QJsonObject drops a key that is set to
// Undefined but keeps one set to Null.
QJsonValue optionalValue(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Undefined);
}

::Label *gridLabel(QWidget *parent, const QRectF &frame, int fontOffset, const QString &color, int tag)
{
    auto *label = new ::Label(parent);
    label->setGeometry(frame.toRect());
    label->setFont(Fenwold::Label::defaultFont(fontOffset, false));
    label->setTextColor(Fenwold::Color::colorWithHexString(color));
    label->setBackgroundColor(Qt::transparent);
    Fenwold::View::setTag(label, tag);
    return label;
}

// Rounds up, so an odd last car gets a row of its own: 0 cars need 0 rows, 1 needs 1 and 5 need 3.
int rowsFor(qsizetype cars)
{
    return int((cars + 1) / 2);
}
} // namespace

UsedVehicleViewController::UsedVehicleViewController(QObject *parent) : BaseViewController(parent) {}

// Searches the three strips together, which works because their tags do not overlap: 101 to 106,
// 1001 to 1008 and 10001 to 10012. Null for another tag, or before searchView has filled
// m_buttonGroup.
Button *UsedVehicleViewController::filterButton(int tag) const
{
    for (const QList<Button *> &row : m_buttonGroup)
        for (Button *button : row)
            if (Fenwold::View::tag(button) == tag)
                return button;
    return nullptr;
}

Button *UsedVehicleViewController::chosenButton(int rowTag) const
{
    for (const QList<Button *> &row : m_buttonGroup)
        for (Button *button : row)
            if (Fenwold::View::tag(button->parentWidget()) == rowTag && button->titleColorForState(Button::Normal) == kChosenColor)
                return button;
    return nullptr;
}

// Qt counts a label as visible only while its ancestors are too, so this also answers "" when the
// screen itself is not shown.
QString UsedVehicleViewController::footerText() const
{
    return m_footer && m_footer->statusLabel() && m_footer->statusLabel()->isVisible() ? m_footer->statusLabel()->text()
                                                                                       : QString();
}

// Keeps the date part of a longer time stamp; a text under ten characters comes back whole.
QString UsedVehicleViewController::publishDateText(const QString &publishTime)
{
    return publishTime.size() >= 10 ? publishTime.left(10) : publishTime;
}

void UsedVehicleViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"二手车市"_s);
    setRightBarButtonItemWithTitleImageTargetAction(u"我要卖车"_s, QString(), this, [this] { gotoSalePage(); });
    // Without sign-in data m_cityId stays unset, and the request goes out with no city value.
    if (const auto *sign = signData(); sign && *sign)
        m_cityId = (*sign)->cityId;
    showTableView();

    QWidget *v = view();
    auto *content = new QWidget;
    content->resize(v->width(), 0);
    // searchView gives the content its height, so it has to run before that height is used below:
    // 50 for the handle and three strips of 50 make 200, the value of kPanelHeight.
    searchView(content);
    // Closed, just the 50 high handle stands above the bottom edge. The slide distance is 200 - 50
    // = 150, so opening lifts the panel by exactly the part that was hidden.
    const int y = visibleHeight() - 50;
    m_moduleSlider = new KZSlideView(QRect(0, y, v->width(), content->height()), content, v);
    m_moduleSlider->setDirection(KZSlideViewDirectionUp);
    m_moduleSlider->setSlideDistance(content->height() - 50);
    m_moduleSlider->setOrigin(QPointF(0, y));
    m_moduleSlider->setDelegate(this);
    m_moduleSlider->show();
    m_moduleSlider->raise();
    // Toggles the panel shortly after loading, which opens it if it is still closed, so that the
    // user sees the filters once.
    ClockTimer::singleShot(300, this, [this] { moduleSliderChange(); });

    NotificationCenter::defaultCenter().addObserver(this, NotificationName::switch_city,
                                                    [this](const Notification &n) { onCityChanged(n.object); });
    // No request is made here; the first viewWillAppear finds this mark and starts the load.
    m_needRefresh = true;
}

void UsedVehicleViewController::showTableView()
{
    QWidget *v = view();
    auto *bar = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_4s_headline_bg"_s), v);
    bar->setGeometry(0, 0, v->width(), kBarHeight);
    bar->setUserInteractionEnabled(true);
    auto *change = new Button(bar);
    change->setGeometry(v->width() - 50, 0, 50, kBarHeight);
    change->setTitle(u"切换城市"_s);
    change->setTitleColor(Qt::black);
    change->setFont(Fenwold::Label::defaultFont(11 - Fenwold::Label::baseFontSize, false));
    connect(change, &Button::clicked, this, &UsedVehicleViewController::btnAction);
    m_cityLabel = new ::Label(bar);
    m_cityLabel->setGeometry(10, 0, 200, kBarHeight);
    Fenwold::View::setTag(m_cityLabel, kCityLabelTag);
    m_cityLabel->setBackgroundColor(Qt::transparent);
    m_cityLabel->setTextColor(Qt::black);
    if (const auto *sign = signData(); sign && *sign && !Fenwold::String::isStringEmptyOrBlank((*sign)->cityName))
        m_cityLabel->setText((*sign)->cityName);
    bar->show();

    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(0, 42, v->width(), std::max(0, v->height() - 84));
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    Fenwold::View::setBackgroundColor(table, Qt::transparent);
    table->setDataSource(this);
    table->setDelegate(this);
    attachPagingViews(table, QRectF(0, -20, v->width(), 20), QRectF(0, 0, v->width(), 60));
    table->show();
}

// Fills the given widget and sets its height. The width must be final beforehand, since the
// handle, strips and buttons are laid out from it.
QWidget *UsedVehicleViewController::searchView(QWidget *view)
{
    const int w = view->width();
    // Four buttons and five gaps of 3 fill the width: at 320 a button is 76.25 wide, and 4 * 76.25
    // + 15 = 320. A strip with more titles scrolls sideways.
    const qreal b = (w - 15) / 4.0;
    // The group holds plain pointers and does not own the buttons. It is emptied first so that the
    // lookups never see buttons of an earlier panel.
    m_buttonGroup.clear();
    m_handle = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_slier"_s), view);
    m_handle->setHighlightedImage(Fenwold::Image::pixmapNamed(u"bsk_common_slier_down"_s));
    m_handle->setGeometry(0, 0, w, 50);
    m_handle->setUserInteractionEnabled(true);
    Fenwold::View::setTag(m_handle, kHandleTag);
    // The gesture is given no receiver object, so this guarded pointer is what keeps a tap from
    // reaching a controller that is gone.
    QPointer<UsedVehicleViewController> self(this);
    TapGesture::attach(m_handle, [self] {
        if (self)
            self->moduleSliderChange();
    });
    const auto highlight = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_common_bg_hl"_s), 5, 5);
    int y = 50;
    for (const FilterRow &row : filterRows()) {
        auto *strip = new ScrollView(view);
        strip->setGeometry(0, y, w, 50);
        Fenwold::View::setBackgroundColor(strip, QColor(Qt::white));
        strip->setShowsHorizontalScrollIndicator(false);
        strip->setContentSize(QSizeF(row.titles.size() * (b + 3) + 3, 50));
        Fenwold::View::setTag(strip, row.tag);
        QList<Button *> buttons;
        for (int i = 0; i < row.titles.size(); ++i) {
            auto *button = new Button;
            button->setTitle(row.titles.at(i));
            // The first button starts out chosen, in step with filter values that start unset.
            button->setTitleColor(i == 0 ? kChosenColor : QColor(Fenwold::Color::darkGray()));
            if (i == 0)
                button->setBackgroundImage(highlight);
            button->setBackgroundImage(highlight, Button::Highlighted);
            // Positions count from 1 in the tag, which leaves the bare row tag to the strip.
            // buttonAction undoes this sum.
            Fenwold::View::setTag(button, row.tag + i + 1);
            strip->addContentSubview(button, QRectF(i * (b + 3) + 3, 10, b, 30));
            connect(button, &Button::clicked, this, [this, button] { buttonAction(button); });
            buttons.append(button);
        }
        m_buttonGroup.append(buttons);
        y += 50;
    }
    view->resize(w, y);
    return view;
}

void UsedVehicleViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The mark is cleared before the refresh starts, so coming back from a detail page does not
    // load the list again. If the header or table is missing, the mark stays for the next
    // appearance.
    if (m_needRefresh && m_header && m_tableView) {
        m_needRefresh = false;
        m_header->egoAutoRefreshScrollView(m_tableView);
    }
    closeSideViewController();
}

void UsedVehicleViewController::gotoSalePage()
{
    if (!currentVehicle()) {
        Toast::showText(u"请绑定您的爱车"_s);
        return;
    }
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"SellCarViewController"_s), true);
}

void UsedVehicleViewController::btnAction()
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"NewCitySelectViewController"_s), true);
}

void UsedVehicleViewController::onCityChanged(const QVariant &city)
{
    // Set before the city is examined, so clearing the city leads to a reload as well. The load
    // itself waits for viewWillAppear.
    m_needRefresh = true;
    // The notification may carry a CityListData or a JSON map; both become one JSON object here,
    // so the code below reads the same keys for either.
    const QJsonObject chosen = city.canConvert<CityListData>() ? ModelMapper::toJson(city.value<CityListData>())
                                                               : ScreenRegistry::objectArgument(city);
    if (chosen.isEmpty()) {
        // No city object: the city filter is cleared and the label keeps its text.
        m_cityId.reset();
        return;
    }
    const QJsonValue id = chosen.value(u"cityId"_s);
    // Going through QVariant turns a numeric id into text, where QJsonValue::toString would give
    // an empty string. A missing or null id unsets the filter.
    m_cityId = id.isUndefined() || id.isNull() ? std::nullopt : std::optional<QString>(id.toVariant().toString());
    if (m_cityLabel)
        m_cityLabel->setText(chosen.value(u"cityName"_s).toString());
}

void UsedVehicleViewController::moduleSliderChange()
{
    if (!m_moduleSlider)
        return;
    // The slider is asked for its own state, so the timer and the handle taps can share this
    // method without a flag that could fall out of step.
    if (m_moduleSlider->isOpen())
        m_moduleSlider->animatClose();
    else
        m_moduleSlider->animatOpen();
}

void UsedVehicleViewController::btnDropAction()
{
    if (!m_moduleSlider)
        return;
    if (!m_isHiddenSearchView)
        m_moduleSlider->animatOpen();
    else
        m_moduleSlider->animatClose();
    m_isHiddenSearchView = !m_isHiddenSearchView;
}

// Keeps the handle picture and the table height in step with the panel. Opening costs the table
// another 100: with a view 460 high it is 366 closed and 460 - 44 - 150 = 266 open. The lower
// bound of 0 covers a very short view.
void UsedVehicleViewController::kzSlideViewStateChanged(KZSlideView *, bool opened)
{
    if (m_handle)
        m_handle->setHighlighted(opened);
    if (m_tableView) {
        const int h = view()->height();
        m_tableView->resize(m_tableView->width(), std::max(0, opened ? h - 44 - (kPanelHeight - 50) : h - 94));
    }
}

void UsedVehicleViewController::buttonAction(Button *sender)
{
    QWidget *strip = sender ? sender->parentWidget() : nullptr;
    // The button may sit in an inner widget of the strip, so the climb goes on until the
    // ScrollView that carries the row tag.
    while (strip && !qobject_cast<ScrollView *>(strip))
        strip = strip->parentWidget();
    const int rowTag = strip ? Fenwold::View::tag(strip) : 0;
    const auto row = std::find_if(filterRows().begin(), filterRows().end(),
                                  [rowTag](const FilterRow &r) { return r.tag == rowTag; });
    if (row == filterRows().end())
        return;
    // Tag 1003 in the price row gives 1003 - 1000 - 1 = 2, the title "5-10万", whose value is
    // number 1, "5,10". A tag outside the row is dropped before anything has changed.
    const int position = Fenwold::View::tag(sender) - rowTag - 1;
    if (position < 0 || position >= row->titles.size())
        return;
    const auto highlight = Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"bsk_common_bg_hl"_s), 5, 5);
    for (const QList<Button *> &buttons : m_buttonGroup) {
        for (Button *button : buttons) {
            // Only buttons with the same parent lose their mark, so the choices in the other two
            // rows stay as they are.
            if (button->parentWidget() != sender->parentWidget() || button == sender)
                continue;
            button->setTitleColor(Fenwold::Color::darkGray());
            button->setBackgroundImage(QPixmap());
        }
    }
    sender->setTitleColor(kChosenColor);
    sender->setBackgroundImage(highlight);

    // "全部" unsets the filter instead of storing an empty text, which optionalValue then turns into
    // Undefined.
    const std::optional<QString> value =
        position == 0 ? std::nullopt : std::optional<QString>(row->values.value(position - 1));
    if (rowTag == kAgeRowTag)
        m_ageRange = value;
    else if (rowTag == kPriceRowTag)
        m_priceRange = value;
    else
        m_bandName = value;

    // The value is already stored at this point, so the choice is not lost. The flag makes
    // startsOverAtEnd true until reloadTableViewDataSource clears it.
    if (m_paging.isLoading()) {
        // Not reloaded now; the next drag at the bottom starts again from the first page.
        m_filterChanged = true;
        return;
    }
    if (m_header && m_tableView)
        m_header->egoAutoRefreshScrollView(m_tableView);
}

// The current vehicle's authId comes first and the sign-in's operatorDeptId is the fallback. With
// neither, the result is empty and getData sends Undefined.
QString UsedVehicleViewController::storeId() const
{
    const VehiclePtr vehicle = currentVehicle();
    if (vehicle && !Fenwold::String::isStringEmpty(vehicle->authId))
        return vehicle->authId;
    const auto *sign = signData();
    return sign && *sign ? (*sign)->operatorDeptId : QString();
}

void UsedVehicleViewController::reloadTableViewDataSource()
{
    // Cleared before the base class reloads, so that a filter tapped during the new load can set
    // it again without being wiped afterwards.
    m_filterChanged = false;
    PagedListScreen::reloadTableViewDataSource();
}

void UsedVehicleViewController::getData()
{
    // The ticket travels with the request as its object, and both reply handlers ask isCurrentPage
    // about the connection before they touch the list.
    const int ticket = m_paging.begin();
    const QString store = storeId();
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(
        NetProtocolDict::getUsedVehicleWithCityIdInfoBrandNamePriceRangePageNoOnePageNumStoreId(
            optionalValue(m_cityId), optionalValue(m_ageRange), optionalValue(m_bandName), optionalValue(m_priceRange),
            m_paging.curPageNo(), 10, store.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(store)),
        ApiAddress::url().toString(), -999, ticket);
}

void UsedVehicleViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (!isCurrentPage(connection))
        return;
    clearForFirstPage(m_mData);
    const UsedVehicleInfo info = ModelMapper::fromJson<UsedVehicleInfo>(reply);
    m_paging.pageArrived(reply);
    // Counted after a possible clearing and before the append, so it is the number of cars that
    // stay in front of the new ones.
    const qsizetype before = m_mData.size();
    m_mData.append(info.detail.vehicleList);
    if (!m_tableView || m_mData.size() == before)
        return;
    const int oldRows = rowsFor(before);
    const int newRows = rowsFor(m_mData.size());
    // The reload and the insertions form one batch, so the table moves from the old row count to
    // the new one in a single step.
    m_tableView->beginUpdates();
    // An odd count left the last row half full, and its right side now gains a car. With 5 cars
    // held and 10 arriving, row 2 is reloaded and rows 3 to 7 are inserted, which makes 8 rows for
    // 15 cars.
    if (before % 2 == 1)
        m_tableView->reloadRowsAtIndexPaths({IndexPath(0, oldRows - 1)});
    QList<IndexPath> inserted;
    for (int row = oldRows; row < newRows; ++row)
        inserted.append(IndexPath(0, row));
    if (!inserted.isEmpty())
        m_tableView->insertRowsAtIndexPaths(inserted);
    m_tableView->endUpdates();
}

void UsedVehicleViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (!isCurrentPage(connection))
        return;
    pageFailed(error, m_mData);
}

int UsedVehicleViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return rowsFor(m_mData.size());
}

qreal UsedVehicleViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

// Builds an empty card that is itself the button. The click is connected once here and not when a
// cell is reused, because cellBtnClick works out the car at the time of the tap.
Button *UsedVehicleViewController::newUsedCarGrid(QWidget *parent)
{
    auto *grid = new Button(parent);
    grid->resize(145, 180);
    grid->setImage(Fenwold::Image::pixmapNamed(u"new_bsk_4s_used_picture_bj"_s));
    auto *image = new KZImageView(grid);
    image->setGeometry(14, 10, 121, 91);
    Fenwold::View::setTag(image, kPictureTag);
    ::Label *name = gridLabel(grid, QRectF(16, 109, 121, 25), -3, u"#818181"_s, kNameTag);
    name->setNumberOfLines(2);
    gridLabel(grid, QRectF(16, 137, 111, 12), -4, u"#BABABA"_s, kAgeTag);
    // Age and mileage share one frame and are kept apart by left and right alignment. Price and
    // date do the same, with the price limited to the left half and shrunk to fit.
    gridLabel(grid, QRectF(16, 137, 111, 12), -4, u"#BABABA"_s, kMileageTag)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLabel(grid, QRectF(16, 152, 55.5, 12), -3, u"#FA1B1D"_s, kPriceTag)->setAdjustsFontSizeToFitWidth(true);
    gridLabel(grid, QRectF(16, 152, 111, 12), -4, u"#BABABA"_s, kDateTag)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(grid, &Button::clicked, this, [this, grid] { cellBtnClick(grid); });
    return grid;
}

// The grid must come from newUsedCarGrid, as the labels are used without a null check. Each label
// is written every time because a reused card still shows its former car.
void UsedVehicleViewController::setUsedCarGrid(Button *grid, const UsedCar &car)
{
    if (auto *image = viewWithTag<KZImageView>(grid, kPictureTag))
        image->setImageWithURL(car.picUrl, Fenwold::Image::pixmapNamed(u"default_car"_s));
    viewWithTag<::Label>(grid, kNameTag)->setText(car.productName);
    viewWithTag<::Label>(grid, kAgeTag)->setText(u"%1 年"_s.arg(car.age));
    viewWithTag<::Label>(grid, kMileageTag)->setText(car.distanceRunText());
    viewWithTag<::Label>(grid, kPriceTag)->setText(u"%1 万"_s.arg(car.price));
    viewWithTag<::Label>(grid, kDateTag)->setText(publishDateText(car.publishTime));
}

TableViewCell *UsedVehicleViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        Button *left = newUsedCarGrid(cell->contentView());
        // The cards are centred on x = 80 and x = 240. Integer division makes 145 / 2 = 72, so
        // their left edges stand at 8 and 168.
        left->move(80 - 145 / 2, 105 - 90);
        Fenwold::View::setTag(left, kLeftGridTag);
        Button *right = newUsedCarGrid(cell->contentView());
        right->move(240 - 145 / 2, 105 - 90);
        Fenwold::View::setTag(right, kRightGridTag);
    }
    auto *left = viewWithTag<Button>(cell->contentView(), kLeftGridTag);
    auto *right = viewWithTag<Button>(cell->contentView(), kRightGridTag);
    const int index = 2 * indexPath.row;
    if (left && index < m_mData.size())
        setUsedCarGrid(left, m_mData.at(index));
    if (right) {
        // Set both ways, since a reused cell may come from a row with a hidden right card. With 5
        // cars, row 2 shows car 4 and hides its right side.
        right->setVisible(index + 1 < m_mData.size());
        if (index + 1 < m_mData.size())
            setUsedCarGrid(right, m_mData.at(index + 1));
    }
    return cell;
}

void UsedVehicleViewController::cellBtnClick(Button *grid)
{
    QWidget *w = grid;
    while (w && !qobject_cast<TableViewCell *>(w))
        w = w->parentWidget();
    auto *cell = qobject_cast<TableViewCell *>(w);
    if (!cell || !m_tableView)
        return;
    const IndexPath path = m_tableView->indexPathForCell(cell);
    if (!path.isValid())
        return;
    // The car follows from the row the cell occupies now, not from the one it was built for: row 3
    // gives car 6 on the left and car 7 on the right. The range check below covers a list that has
    // become shorter.
    const int index = 2 * path.row + (Fenwold::View::tag(grid) == kLeftGridTag ? 0 : 1);
    if (index < 0 || index >= m_mData.size())
        return;
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"UsedVehicleDetailViewController"_s,
                                                       {{u"usedCar"_s, QVariant::fromValue(m_mData.at(index))}}),
                                true);
}
