/*
 * Lists merchants near the user, page by page, with three filter columns above the table. A
 * request normally waits for a position lookup: success or failure of the lookup fills in the
 * coordinates and then asks for the current page. Replies replace the list on page 0 and extend it
 * on later pages, and the first merchants are broadcast for other parts of the program. Filter
 * choices change the stored request values and start over through the refresh header. One object
 * serves as data source and delegate for the merchant table and both filter panels, telling them
 * apart by pointer.
 */
#include "SpecialListViewController.h"

#include "AppSettings.h"
#include "Button.h"
#include "ClockAnimation.h"
#include "FenwoldAnimation.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"
#include "KZHttpRequestManager.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PageReply.h"
#include "PositionSource.h"
#include "Session.h"
#include "SpecialRefreshViews.h"
#include "SpecialTableViewCell.h"
#include "TapGesture.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

#include <QJsonArray>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int kChoiceRowHeight = 45;
constexpr int kAnimationMs = 200;
constexpr double kDimming = 0.5; // the dimming layer's opacity while a panel is open
// SpecialDetialViewController reads the same key for the start of its navigation, so the key and
// the shape of the stored map must agree in both places.
const QString kLastLocationKey = u"user_last_location"_s;

// Empty both when nobody is logged in and when the login holds no sign-in data, so callers have
// one case to handle.
std::optional<SigninDetail> signData()
{
    const UserDataPtr user = Session::current();
    return user ? user->signData() : std::nullopt;
}

// An unset filter is sent as JSON null, which keeps it distinct from a filter set to an empty
// string.
QJsonValue optionalValue(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

QPixmap arrow(const QString &name)
{
    return QPixmap::fromImage(Fenwold::Image::scaledToSize(Fenwold::Image::imageNamed(name), QSizeF(10, 10)));
}

// A one-colour strip painted through the palette, which needs autoFillBackground to take effect on
// a plain widget.
QWidget *line(QWidget *parent, const QRect &frame)
{
    auto *w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(204, 204, 204));
    w->setPalette(palette);
    w->setGeometry(frame);
    return w;
}
} // namespace

SpecialListViewController::SpecialListViewController(QObject *parent) : BaseViewController(parent) {}

SpecialListViewController::~SpecialListViewController()
{
    // The position source is shared, so it is stopped only while a lookup of this screen is still
    // running.
    if (m_locating)
        PositionSource::instance().stopUpdatingLocation();
}

// The order is binding: the index of a name is also the tag of its button and the index of its
// column in m_sortConditionArray.
QStringList SpecialListViewController::sortNameArray()
{
    return {u"地址"_s, u"服务类型"_s, u"智能排序"_s};
}

// Sets up the request state, starts the position lookup, then builds the widgets and asks for the
// filter choices. The first merchant page is requested by the position handlers, not from here.
void SpecialListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    m_onePageNum = 20;
    m_pageNo = 0;
    m_data.clear();
    // One starting column per button. The first two are replaced when their replies arrive; the
    // third keeps its single choice.
    m_sortConditionArray = {{{u"全部"_s, QString()}}, {{u"全部"_s, QString()}}, {{u"距离"_s, u"1"_s}}};

    PositionSource &source = PositionSource::instance();
    // Connected before the lookup starts so that an early report is not missed. The connections
    // last as long as the screen, which is why the handlers check m_locating.
    connect(&source, &PositionSource::positionUpdated, this, &SpecialListViewController::locationUpdated);
    connect(&source, &PositionSource::updateFailed, this, [this](const KZError &) { locationFailed(); });
    startLocating();

    QWidget *v = view();
    const int w = v->width();
    const QStringList names = sortNameArray();
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new Button(v);
        // Multiplying before dividing spreads the rounding: at a width of 320 the buttons start at
        // 0, 106 and 213.
        button->setGeometry(i * w / 3, 0, w / 3, kBarHeight);
        // The tag carries the column number, which sortButtonClick reads back.
        button->setTag(i);
        button->setBackgroundColor(QColor(239, 239, 239));
        QFont font = button->font();
        font.setPixelSize(15);
        button->setTitleFont(font);
        button->setTitle(names.at(i));
        button->setTitleColor(QColor(87, 87, 87));
        button->setImage(arrow(u"arrow-down"_s), Button::Normal);
        // The selected state doubles as "this column's panel is open", so the arrow follows it
        // without further code.
        button->setImage(arrow(u"arrow-up"_s), Button::Selected);
        Fenwold::Button::setImageDirectionWithSpan(button, 3, 10);
        connect(button, &Button::clicked, this, [this, button] { sortButtonClick(button); });
        m_sortButtons.append(button);
        if (i > 0)
            line(v, QRect(i * w / 3, 0, 1, kBarHeight));
    }
    line(v, QRect(0, kBarHeight, w, 1));

    // One more than the bar, to leave room for the dividing line drawn just above.
    const int top = kBarHeight + 1;
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setObjectName(u"merchantTable"_s);
    m_tableView->setGeometry(0, top, w, std::max(0, v->height() - top));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // A negative top puts the refresh header above the first row, out of sight until the table is
    // pulled down.
    const QRectF headerFrame(0, -65, w, 65);
    m_header = new SpecialRefreshHeaderView(headerFrame, m_tableView);
    m_tableView->addContentSubview(m_header, headerFrame);
    connect(m_header, &SpecialRefreshHeaderView::refreshTriggered, this, &SpecialListViewController::reloadListViewData);
    m_footer = new SpecialLoadMoreFooterView(QRectF(0, 0, w, 44));
    m_tableView->setTableFooterView(m_footer);
    // Stays hidden until a reply shows that there are more merchants than have been loaded.
    m_footer->hide();
    connect(m_footer, &SpecialLoadMoreFooterView::loadMoreTriggered, this, &SpecialListViewController::loadMoreData);

    // Covers the merchant table but not the filter bar, so the buttons remain usable while a panel
    // is open. A tap on it closes the panel.
    m_shadowView = new QWidget(v);
    m_shadowView->setObjectName(u"shadowView"_s);
    m_shadowView->setGeometry(0, top, w, std::max(0, v->height() - top));
    m_shadowView->setStyleSheet(u"background: black;"_s);
    Fenwold::Animation::setWidgetOpacity(m_shadowView, 0);
    m_shadowView->setAttribute(Qt::WA_StyledBackground, true);
    m_shadowView->hide();
    TapGesture::attach(m_shadowView, [this] { hideSortListView(); });

    m_sortListView = new TableView(TableView::Style::Plain, v);
    m_sortListView->setObjectName(u"sortListView"_s);
    // Height 0 is the closed state; setPanelOpen changes the height to slide the panel out.
    m_sortListView->setGeometry(0, top, w, 0);
    m_sortListView->setDataSource(this);
    m_sortListView->setDelegate(this);
    m_cityListView = new TableView(TableView::Style::Plain, v);
    m_cityListView->setObjectName(u"cityListView"_s);
    // Begins where the province list ends, at one third of the width, and takes the rest. Its
    // height is fixed, so it is shown and hidden without a slide.
    m_cityListView->setGeometry(w / 3, top, w - w / 3, kPanelHeight);
    m_cityListView->setDataSource(this);
    m_cityListView->setDelegate(this);
    m_cityListView->hide();
    // Keeps the panels above the dimming layer, with the city list on top.
    m_sortListView->raise();
    m_cityListView->raise();

    initSortListData();
    getCityTreeData();
}

void SpecialListViewController::viewWillAppear(bool animated)
{
    // Takes the parent's current size on each appearance. An unloaded view, or one without a
    // parent, is left alone.
    BaseViewController::viewWillAppear(animated);
    if (QWidget *v = viewIfLoaded(); v && v->parentWidget())
        v->setGeometry(0, 0, v->parentWidget()->width(), v->parentWidget()->height());
}

// ---- position

void SpecialListViewController::startLocating()
{
    // Set before the source starts, so that a report delivered during the start call is already
    // accepted.
    m_locating = true;
    Utility::locationRequestAuthorization();
    PositionSource::instance().startUpdatingLocation();
}

void SpecialListViewController::locationUpdated(const GeoPosition &position)
{
    // The shared source also reports lookups started by other screens. Only the first position
    // after startLocating counts, so one lookup leads to one list request.
    if (!m_locating)
        return;
    m_locating = false;
    PositionSource::instance().stopUpdatingLocation();
    // The coordinates are kept as text with six decimals, in the form in which they are both sent
    // and stored: 116.4 becomes "116.400000".
    m_userLng = QString::asprintf("%f", position.coordinate.longitude);
    m_userLat = QString::asprintf("%f", position.coordinate.latitude);
    cacheUserLocation();
    getListViewData();
}

void SpecialListViewController::locationFailed()
{
    // Once per lookup: a later failure (of another screen's lookup) does not reload the list.
    if (!std::exchange(m_locating, false))
        return;
    // Without a position the login's city stands in, unless the user chose a city (or all) already.
    const std::optional<SigninDetail> sign = signData();
    // Without a login the city is left unset, so the request then carries null for it.
    if (!m_cityChosen)
        m_cityId = sign ? std::optional<QString>(sign->cityId) : std::nullopt;
    const UserDataPtr user = Session::current();
    // The last phone position kept with the session replaces the missing one. Latitude and
    // longitude are handled separately, and one that is absent stays unset.
    const std::optional<double> lat = user ? user->lastPhoneLatitude() : std::nullopt;
    const std::optional<double> lng = user ? user->lastPhoneLongitude() : std::nullopt;
    m_userLat = lat ? std::optional<QString>(QString::asprintf("%f", *lat)) : std::nullopt;
    m_userLng = lng ? std::optional<QString>(QString::asprintf("%f", *lng)) : std::nullopt;
    cacheUserLocation();
    getListViewData();
}

// Writes only the coordinates that are known. With none it stores an empty map, which also clears
// an older position, and the merchant page then falls back to the phone's own.
void SpecialListViewController::cacheUserLocation()
{
    QVariantMap location;
    if (m_userLat)
        location.insert(u"latitude"_s, *m_userLat);
    if (m_userLng)
        location.insert(u"longitude"_s, *m_userLng);
    QSettings &preferences = AppSettings::instance().preferences();
    preferences.setValue(kLastLocationKey, location);
    // Writes the settings out at once instead of waiting for the next automatic save.
    preferences.sync();
}

// ---- requests

void SpecialListViewController::getCityTreeData()
{
    // Fills the first filter column. On failure nothing is reported and the column keeps its
    // single entry for all places.
    const std::optional<SigninDetail> sign = signData();
    QPointer<SpecialListViewController> self(this);
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
        NetProtocolDict::getCityTree(sign ? QJsonValue(sign->operatorCorpId) : QJsonValue()),
        [self](KZHttpConnection *, const QJsonObject &reply) {
            if (self)
                self->cityTreeReceived(reply);
        },
        [](KZHttpConnection *, const KZError &) {}, this);
}

// Asks for the service types, which fill the second filter column and also name the category in
// the merchant rows. A failure leaves both as they are.
void SpecialListViewController::initSortListData()
{
    QPointer<SpecialListViewController> self(this);
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
        NetProtocolDict::getServiceTypeListWithServiceTypeIdServiceTypeNamePageNoOnePageNum({}, {}, {}, {}),
        [self](KZHttpConnection *, const QJsonObject &reply) {
            if (self)
                self->serviceTypesReceived(reply);
        },
        [](KZHttpConnection *, const KZError &) {}, this);
}

// Sends the current filters, position and page number. It changes no state itself, so callers set
// m_pageNo and m_loadingMore first.
void SpecialListViewController::getListViewData()
{
    const std::optional<SigninDetail> sign = signData();
    const QJsonObject request =
        NetProtocolDict::getSpecialServiceListWithuserIdCityIdRegionIdServiceTypeOrderTypeUserLngUserLatOnePageNumPageNo(
            sign ? QJsonValue(sign->userId) : QJsonValue(), optionalValue(m_cityId), QJsonValue(),
            optionalValue(m_serviceType), optionalValue(m_orderType), optionalValue(m_userLng),
            optionalValue(m_userLat), m_onePageNum, m_pageNo);
    // The reply may come after the screen has been destroyed, so both handlers go through a
    // guarded pointer.
    QPointer<SpecialListViewController> self(this);
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(
        request,
        [self](KZHttpConnection *, const QJsonObject &reply) {
            if (self)
                self->pageReceived(reply);
        },
        [self](KZHttpConnection *, const KZError &) {
            if (self)
                self->pageFailed();
        },
        this);
}

// Starts over at page 0. When a coordinate is known a new position is looked up first, and the
// list request follows from its handler. The old rows stay visible until the reply arrives.
void SpecialListViewController::reloadListViewData()
{
    m_pageNo = 0;
    m_loadingMore = false;
    if (m_userLat || m_userLng)
        startLocating();
    else
        getListViewData();
}

void SpecialListViewController::loadMoreData()
{
    // Raised before the request because getListViewData sends m_pageNo as it stands; pageFailed
    // takes the step back.
    ++m_pageNo;
    m_loadingMore = true;
    getListViewData();
}

void SpecialListViewController::pageReceived(const QJsonObject &reply)
{
    // A reply without a list holds no merchants; a list of another type is a failure.
    const QJsonValue list = reply.value(u"detail"_s).toObject().value(u"dataList"_s);
    // Checked before any state changes, so a malformed reply is handled just like a failed
    // request, including the step back in the page number.
    if (!list.isArray() && !list.isUndefined() && !list.isNull()) {
        pageFailed();
        return;
    }
    m_loadingMore = false;
    if (m_header)
        m_header->endRefreshing(m_tableView, true);
    if (m_footer)
        m_footer->endLoading();
    // The first page replaces the list, later ones extend it. Clearing here, and not when the
    // refresh begins, avoids an empty table during the wait.
    if (m_pageNo == 0)
        m_data.clear();
    for (const QJsonValue &item : list.toArray())
        m_data.append(ModelMapper::fromJson<SpecialServiceInfo>(item.toObject()));
    if (m_tableView)
        m_tableView->reloadData();
    const int total = PageReply::count(reply.value(u"totalRecordNum"_s));
    // With 45 merchants and full pages of 20, the list holds 20, 40 and then 45 entries, so the
    // footer goes away after the third page.
    if (m_data.size() >= total) {
        if (m_footer) {
            m_footer->noticeNoMoreData();
            m_footer->hide();
        }
        if (m_data.isEmpty())
            Toast::showText(noDataText());
    } else if (m_footer) {
        // Needed after an earlier result had ended the list: a new filter can again have more
        // pages.
        m_footer->resetNoMoreData();
        m_footer->show();
    }
    // Sent after each page with the first kMapLimit merchants of the whole list, not just those of
    // the new page; mid() returns fewer when the list is shorter.
    const QList<SpecialServiceInfo> shown = m_data.mid(0, kMapLimit);
    NotificationCenter::defaultCenter().post(NotificationName::show_poilist, QVariant::fromValue(shown));
}

void SpecialListViewController::pageFailed()
{
    Toast::showText(failedText());
    // Only a load-more raised the page number, so only that is undone. If page 2 fails the number
    // returns to 1; a failed refresh stays at 0.
    if (m_loadingMore)
        m_pageNo = std::max(0, m_pageNo - 1); // the next load-more asks the same page again
    m_loadingMore = false;
    if (m_header)
        m_header->endRefreshing(m_tableView, false);
    if (m_footer)
        m_footer->endLoading();
}

void SpecialListViewController::cityTreeReceived(const QJsonObject &reply)
{
    m_cityTreeDetail = ModelMapper::fromJson<CityTreeDetail>(reply.value(u"detail"_s).toObject());
    // The entry for all places takes row 0, so the province at index i appears in row i + 1;
    // chooseInColumn subtracts that again.
    QList<SortChoice> column{{u"全部"_s, QString()}};
    for (const CityTreeData &province : std::as_const(m_cityTreeDetail.provinceList))
        column.append({province.provinceName, province.provinceId});
    m_sortConditionArray[0] = column;
    if (m_sortListView)
        m_sortListView->reloadData();
}

void SpecialListViewController::serviceTypesReceived(const QJsonObject &reply)
{
    QList<SortChoice> column{{u"全部"_s, QString()}};
    const QJsonArray list = reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray();
    for (const QJsonValue &item : list) {
        const QJsonObject type = item.toObject();
        // Going through QVariant accepts an id sent as a number or as text: 7 and "7" both become
        // "7", which is needed for the lookup by text in m_catagoryDict.
        const QString id = type.value(u"serviceTypeId"_s).toVariant().toString();
        const QString name = type.value(u"serviceTypeName"_s).toVariant().toString();
        column.append({name, id});
        m_catagoryDict.insert(id, name);
    }
    m_sortConditionArray[1] = column;
    // Merchant rows drawn before this reply could not find their category name, so they are drawn
    // again.
    if (m_tableView)
        m_tableView->reloadData();
}

// ---- filter panel

void SpecialListViewController::setPanelOpen(bool open, qreal width)
{
    // Slides the filter panel between closed and kPanelHeight and fades the dimming layer with it.
    if (!m_sortListView || !m_shadowView)
        return;
    const QRect start = m_sortListView->geometry();
    // Starts from the present height instead of an assumed one, so a panel caught halfway
    // continues from where it is.
    const int from = start.height();
    const int to = open ? kPanelHeight : 0;
    // The width changes at once, because the columns use different widths; only the height is
    // animated.
    m_sortListView->setGeometry(start.x(), start.y(), int(width), from);
    // Opening dims the page in the same tween; closing takes the dimming away at once.
    const double fromDim = Fenwold::Animation::widgetOpacity(m_shadowView);
    const double toDim = open ? kDimming : 0;
    if (open)
        m_shadowView->show();
    else
        m_shadowView->hide();
    // The animation runs on after this method returns, so its steps check that both widgets still
    // exist.
    QPointer<TableView> panel(m_sortListView);
    QPointer<QWidget> shadow(m_shadowView);
    ClockAnimation::start(
        m_sortListView, kAnimationMs,
        [panel, shadow, from, to, fromDim, toDim](qreal t) {
            // Linear in t: opening from height 0 without dimming, t = 0.5 gives half the panel
            // height and an opacity of 0.25.
            if (panel)
                panel->resize(panel->width(), int(from + (to - from) * t));
            if (shadow)
                Fenwold::Animation::setWidgetOpacity(shadow, fromDim + (toDim - fromDim) * t);
        },
        [shadow, open] {
            if (shadow && !open)
                shadow->hide();
        });
}

// Works as a toggle: a click on the open column closes it, a click on another one switches the
// panel over.
void SpecialListViewController::sortButtonClick(Button *button)
{
    if (!button)
        return;
    // Only one column can be open, so the previous button is released and its city list hidden
    // before the new one opens.
    if (m_oldButton && m_oldButton != button) {
        m_oldButton->setSelected(false);
        if (m_cityListView)
            m_cityListView->hide();
    }
    if (button->isSelected()) {
        button->setSelected(false);
        setPanelOpen(false, m_sortListView ? m_sortListView->width() : 0);
        if (m_cityListView)
            m_cityListView->hide();
    } else {
        const int w = view()->width();
        button->setSelected(true);
        if (m_sortListView) {
            // Set before the reload, since the data source reads m_sortColumn to decide which
            // choices to return.
            m_sortColumn = button->tag();
            m_sortListView->reloadData();
        }
        // The province column takes a third of the width and leaves the rest for the city list;
        // the other columns have no second level and use it all.
        setPanelOpen(true, button->tag() == 0 ? w / 3 : w);
    }
    m_oldButton = button;
}

void SpecialListViewController::hideSortListView()
{
    // The button is kept in m_oldButton but no longer selected, so the next click on it opens the
    // panel again.
    if (m_oldButton)
        m_oldButton->setSelected(false);
    setPanelOpen(false, m_sortListView ? m_sortListView->width() : 0);
    if (m_cityListView)
        m_cityListView->hide();
}

// To be called after each title change, because the image is positioned relative to the text and a
// new title has another width.
void SpecialListViewController::autoFitButtonImageText(Button *button)
{
    if (button)
        Fenwold::Button::setImageDirectionWithSpan(button, 3, 10);
}

void SpecialListViewController::refreshFromFilter()
{
    // Beginning a refresh is expected to raise refreshTriggered, which leads to
    // reloadListViewData. If the header is already refreshing, the reload is called directly so
    // that the new filter is still requested.
    if (m_header && m_tableView && !m_header->isRefreshing())
        m_header->beginRefreshing(m_tableView);
    else
        reloadListViewData();
}

// Row count, cell text and choice all use this list, so they agree. It is empty until a province
// has been chosen that the city tree contains.
QList<CityListData> SpecialListViewController::shownCities() const
{
    const auto &provinces = m_cityTreeDetail.provinceList;
    if (m_provinceIndex < 0 || m_provinceIndex >= provinces.size())
        return {};
    return provinces.at(m_provinceIndex).cityList;
}

void SpecialListViewController::chooseInColumn(int column, int row)
{
    // A local copy, so the chosen entry stays valid even if the columns are replaced while the
    // refresh is being started.
    const QList<SortChoice> choices = m_sortConditionArray.value(column);
    if (row < 0 || row >= choices.size())
        return;
    Button *button = sortButton(column);
    if (column == 0) {
        // Row 0 lifts the city restriction. Marking it as a choice keeps locationFailed from
        // putting the login's city back.
        if (row == 0) {
            m_cityId.reset();
            m_cityChosen = true;
            if (button) {
                button->setTitle(sortNameArray().at(0));
                autoFitButtonImageText(button);
            }
            refreshFromFilter();
            hideSortListView();
        } else {
            // Row 3 is province index 2. The panel stays open here, because the choice is only
            // complete once a city is picked.
            m_provinceIndex = row - 1;
            if (m_cityListView) {
                m_cityListView->show();
                m_cityListView->raise();
                m_cityListView->reloadData();
            }
        }
        return;
    }
    const SortChoice &choice = choices.at(row);
    // Columns 1 and 2 differ only in the value they set, so a reference selects it and the rest is
    // shared.
    std::optional<QString> &value = column == 1 ? m_serviceType : m_orderType;
    // An unset filter differs from any id, so the first choice in a column reloads the list;
    // repeating the same choice later only closes the panel.
    const bool changed = value != choice.id;
    value = choice.id;
    if (changed)
        refreshFromFilter();
    if (button) {
        button->setTitle(choice.title);
        autoFitButtonImageText(button);
    }
    hideSortListView();
}

void SpecialListViewController::chooseCity(int row)
{
    const QList<CityListData> cities = shownCities();
    if (row < 0 || row >= cities.size())
        return;
    const CityListData &city = cities.at(row);
    // Set even when the city is the same as before: if it came from the login, it now counts as
    // the user's own choice and survives a failed lookup.
    m_cityChosen = true;
    if (m_cityId != city.cityId) {
        m_cityId = city.cityId;
        refreshFromFilter();
    }
    if (Button *button = sortButton(0)) {
        button->setTitle(city.cityName);
        autoFitButtonImageText(button);
    }
    hideSortListView();
}

// ---- tables

int SpecialListViewController::tableViewNumberOfRowsInSection(TableView *tableView, int)
{
    // Answers for all three tables; the pointer tells which one is asking.
    if (tableView == m_tableView)
        return int(m_data.size());
    if (tableView == m_sortListView)
        return int(m_sortConditionArray.value(m_sortColumn).size());
    if (tableView == m_cityListView)
        return int(shownCities().size());
    return 0;
}

TableViewCell *SpecialListViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                        const IndexPath &indexPath)
{
    if (tableView == m_tableView) {
        // The cast holds because, in this table, cells with this identifier are created only as
        // SpecialTableViewCell just below.
        auto *cell = static_cast<SpecialTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(u"cell"_s));
        if (!cell)
            cell = new SpecialTableViewCell(u"cell"_s, tableView->width());
        const SpecialServiceInfo &info = m_data.at(indexPath.row);
        cell->setDetailData(info);
        // A merchant can list several service types, and only the first gives the category. An id
        // without a known name gives empty text.
        cell->setCatagory(info.serviceList.isEmpty() ? QString() : m_catagoryDict.value(info.serviceList.first()));
        return cell;
    }
    const bool cities = tableView == m_cityListView;
    const QString identifier = cities ? u"cityCell"_s : u"sortCell"_s;
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    // value() returns a default entry for a row outside the list, so such a row shows empty text.
    cell->textLabel()->setText(cities ? shownCities().value(indexPath.row).cityName
                                      : m_sortConditionArray.value(m_sortColumn).value(indexPath.row).title);
    return cell;
}

qreal SpecialListViewController::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &)
{
    return tableView == m_tableView ? SpecialTableViewCell::rowHeight : kChoiceRowHeight;
}

// A merchant row is announced with its full data for other parts of the program to act on; a panel
// row changes the filter.
void SpecialListViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (tableView == m_tableView) {
        if (indexPath.row >= 0 && indexPath.row < m_data.size())
            NotificationCenter::defaultCenter().post(NotificationName::show_poi,
                                                     QVariant::fromValue(m_data.at(indexPath.row)));
    } else if (tableView == m_sortListView) {
        chooseInColumn(m_sortColumn, indexPath.row);
    } else if (tableView == m_cityListView) {
        chooseCity(indexPath.row);
    }
}

void SpecialListViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    // The filter panels report their scrolling here too, and that must not move the refresh header
    // or trigger loading of the next page.
    if (scrollView != m_tableView)
        return;
    if (m_header)
        m_header->scrollViewDidScroll(scrollView);
    if (m_footer)
        m_footer->scrollViewDidScroll(scrollView);
}

void SpecialListViewController::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    // Only the release of the merchant table matters to the header; drags in the filter panels are
    // ignored.
    if (scrollView == m_tableView && m_header)
        m_header->scrollViewDidEndDragging(scrollView);
}
