/*
 * Lets the user ask someone to pick them up from the current or a chosen place. People come from
 * one of two paged lists, the request history or a search by user name or plate, which share this
 * object as data source and delegate and are told apart by pointer. Requests carry a tag, and the
 * replies are routed by it to append rows, clear the history or show the result. The first search
 * reply replaces the history with the search list. m_isLoading keeps a drag from asking for a page
 * while another is on its way.
 */
#include "PickMeUpViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Clock.h"
#include "CoordinateConverter.h"
#include "FenwoldAlert.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "KZHttpConnection.h"
#include "Label.h"
#include "MapViewController.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "PageReply.h"
#include "ReverseGeocoder.h"
#include "ScreenRegistry.h"
#include "Toast.h"
#include "UserData.h"
#include "Utility.h"

#include "AppWindow.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(PickMeUpViewController)

namespace {

const QString kMoreText = u"上拉加载更多内容"_s;
const QString kAllText = u"已加载全部内容"_s;
const QString kLoadingText = u"载入中..."_s;
const QString kFailedText = u"加载失败，请重试"_s;
// Marks the text label inside a cell, so that a reused cell's label can be found again.
constexpr int kLabelTag = 1001;

// Gives a null string when there is no delegate or no user data.
QString ownUserId()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app && app->userData() ? app->userData()->userId() : QString();
}

} // namespace

PickMeUpViewController::PickMeUpViewController(QObject *parent)
    : BaseViewController(parent)
{
}

PickMeUpViewController::~PickMeUpViewController() = default;

void PickMeUpViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    const int w = v->width();
    setTitle(u"来接我"_s);

    // Position row.
    auto *positionRow = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_pickme_input"_s), v);
    positionRow->setGeometry(10, 5, 300, 40);
    positionRow->setUserInteractionEnabled(true);
    auto *caption = new Label(u"当前位置:"_s, positionRow);
    caption->setGeometry(0, 5, 60, 30);
    caption->setAdjustsFontSizeToFitWidth(true);
    caption->setFont(Fenwold::Label::pixelFont(14));
    caption->setTextColor(Fenwold::Color::gray());
    m_addressButton = new Button(positionRow);
    m_addressButton->setGeometry(60, 5, 200, 30);
    m_addressButton->setTag(AddressButtonTag);
    m_addressButton->setTitleFont(Fenwold::Label::pixelFont(14));
    m_addressButton->setTitleColor(Fenwold::Color::gray());
    m_addressButton->setTitleElideMode(Qt::ElideRight);
    m_locationButton = new Button(positionRow);
    m_locationButton->setGeometry(260, 0, 40, 40);
    m_locationButton->setTag(LocationButtonTag);
    m_locationButton->setImage(Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s));
    for (Button *b : {m_addressButton.data(), m_locationButton.data()})
        connect(b, &Button::clicked, this, [this, b] { btnAction(b); });

    Utility::locationRequestAuthorization();
    // The lookup takes the point before conversion. From the next line on, m_myCoordinate holds
    // WGS-84, which is the form pickMe sends.
    GeocoderLocation(m_myCoordinate);
    m_myCoordinate = CoordinateConverter::gcj02ToWgs84(m_myCoordinate);

    // Search kind.
    auto *kindRow = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_pickme_radio"_s), v);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the real edge:
    // the row above spans 5 to 44, and this one starts at 44 + 1 + 10 = 55.
    kindRow->setGeometry(10, positionRow->geometry().bottom() + 1 + 10, 300, 40);
    kindRow->setUserInteractionEnabled(true);
    m_group = KZButtonGroup::createRadioGroup(QRectF(40, 7.5, 220, 25).toRect(), {u"用户名"_s, u"车牌号"_s}, kindRow,
                                              KZButtonGroup::defaultTitleColor());
    m_group->setOrientation(KZButtonGroup::Row); // the two options side by side
    m_group->setSelectedIndex(0);
    // Set by hand because the delegate is attached after the initial selection.
    m_searchItemIndex = 0;
    m_group->setDelegate(this);

    // Search field and button.
    auto *searchRow = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_pickme_input"_s), v);
    searchRow->setGeometry(10, kindRow->geometry().bottom() + 1, 300, 40);
    searchRow->setUserInteractionEnabled(true);
    m_searchField = new TextField(searchRow);
    m_searchField->setGeometry(0, 0, 260, 40);
    m_searchField->setFont(Fenwold::Label::pixelFont(14));
    m_searchField->setBorderStyle(TextField::BorderStyle::None);
    m_searchField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_searchField->setReturnKeyType(TextField::ReturnKeyType::Search);
    m_searchField->setPlaceholder(u"请输入用户名或车牌号"_s);
    m_searchField->setDelegate(this);
    m_searchButton = new Button(searchRow);
    m_searchButton->setGeometry(260, 0, 40, 40);
    m_searchButton->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"shake_search"_s), 50, 20));
    m_searchButton->setBackgroundImage(QPixmap(), Button::Highlighted);
    connect(m_searchButton, &Button::clicked, this, [this] { pressSearchButton(); });

    // The two lists.
    const int listTop = searchRow->geometry().bottom() + 1 + 10;
    const int listHeight = Fenwold::Screen::currentModePixels() == QSize(640, 1136) ? 330 : 250;
    // Builds either list and hands its footer back through the reference, so both get the same
    // frame and settings and just one needs to be visible at a time.
    auto makeList = [&](QPointer<KZFooterView> &footer) {
        auto *table = new TableView(TableView::Style::Plain, v);
        table->setGeometry(10, listTop, w - 20, listHeight);
        table->setSeparatorStyle(TableView::SeparatorStyle::None);
        table->setAllowsSelection(false);
        table->setRowHeight(40);
        table->setDataSource(this);
        table->setDelegate(this);
        footer = new KZFooterView(QRectF(0, 0, w, 60));
        table->setTableFooterView(footer);
        return table;
    };
    m_searchable = makeList(m_footer1);
    // The history shows first; historyVisible() reads this state to decide which list, rows and
    // footer are in use.
    m_searchable->hide();
    m_searchCurPageNo = m_searchpages = 0;
    m_histable = makeList(m_footer2);

    // The negative y puts the header just above the first row, out of sight until the list is
    // pulled down.
    const QRectF headerFrame(0, -20, 320, 20);
    m_header = new EGORefreshTableHeaderView(headerFrame, m_histable);
    m_header->setDelegate(this);
    m_histable->addContentSubview(m_header, headerFrame);

    m_clearButton = setRightBarButtonItemWithTitleImageTargetAction(u"清除记录"_s, QString(), this,
                                                                    [this] { clearHistrotyList(); });
    m_pages = m_curPageNo = 0;
    m_isLoading = false;
    // The first history page is loaded through the header's refresh, so the paging state and the
    // loading flag have to be reset before this call.
    m_header->egoAutoRefreshScrollView(m_histable);
}

// Keeps the text that pickMe sends and the button title it checks in step. The title is skipped if
// the button does not exist.
void PickMeUpViewController::setAddress(const QString &address)
{
    m_address = address;
    if (m_addressButton)
        m_addressButton->setTitle(address);
}

void PickMeUpViewController::GeocoderLocation(const MapCoordinate &coordinate)
{
    QPointer<PickMeUpViewController> self(this);
    // Remembers how many places had been picked when the lookup began. If it starts at 0 and the
    // user picks one, the count is 1 when the reply comes, and the reply is dropped.
    const int asked = m_placeChoices;
    ReverseGeocoder::instance().reverseGeocode(
        coordinate, this, [self, asked](const QList<Placemark> &places, const KZError &error) {
            // A place picked meanwhile keeps its own name (it goes with its point).
            if (!self || self->m_placeChoices != asked)
                return;
            QString text;
            if (error.isNull() && !places.isEmpty()) {
                const Placemark &p = places.first();
                text = p.administrativeArea + p.locality + p.subLocality + p.thoroughfare + p.subThoroughfare;
            }
            // A failed, empty or nameless result all end in the same placeholder, which pickMe
            // recognises as having no position.
            self->setAddress(text.isEmpty() ? noAddressText() : text);
        });
}

void PickMeUpViewController::btnAction(Button *sender)
{
    if (!sender || (sender->tag() != LocationButtonTag && sender->tag() != AddressButtonTag))
        return;
    auto *picker = new MapViewController;
    QPointer<PickMeUpViewController> self(this);
    // The picker calls this later, so the screen is held weakly and may be gone by then.
    picker->setPoiBlock([self](const QString &name, double latitude, double longitude) {
        if (!self)
            return;
        // Counting the choice first makes a lookup still under way discard its result, so it can't
        // put another address beside this point.
        ++self->m_placeChoices;
        self->setAddress(name);
        // The picker reports the map's GCJ-02 coordinates; they are converted so that the field
        // keeps holding WGS-84.
        self->m_myCoordinate = CoordinateConverter::gcj02ToWgs84(MapCoordinate(latitude, longitude));
    });
    // Without a navigation controller nobody takes over the picker, so it is deleted here.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(picker, true);
    else
        delete picker;
}

// Index 0 searches by user name and 1 by plate.
void PickMeUpViewController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *, int index)
{
    m_searchItemIndex = index;
}

bool PickMeUpViewController::textFieldShouldReturn(TextField *textField)
{
    textField->clearFocus();
    pressSearchButton();
    return true;
}

void PickMeUpViewController::pressSearchButton()
{
    if (!m_searchField)
        return;
    m_searchField->clearFocus();
    // Trimming is just for this test; searchList sends the text as typed.
    if (m_searchField->text().trimmed().isEmpty()) {
        Toast::showText(m_searchItemIndex == 1 ? u"请输入车牌号查询"_s : u"请输入用户名查询"_s, AppWindow::keyWindow());
        return;
    }
    // A new search starts from nothing: the old rows go and the table is reloaded at once, so that
    // its row count matches the emptied list before page 0 is requested.
    m_searchData.clear();
    if (m_searchable)
        m_searchable->reloadData();
    m_searchCurPageNo = m_searchpages = 0;
    searchList();
}

void PickMeUpViewController::searchList()
{
    const QString text = m_searchField ? m_searchField->text() : QString();
    const bool byPlate = m_searchItemIndex == 1;
    m_isLoading = true; // a drag past the end waits for this page
    setShowProgressHUD(true);
    // Exactly one criterion carries the text and the other is Undefined: a plate search for "A1"
    // passes Undefined as the name and "A1" as the plate.
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::searchUserOrVehByRealNameLpnoPageNoOnePageNum(
            byPlate ? QJsonValue(QJsonValue::Undefined) : QJsonValue(text),
            byPlate ? QJsonValue(text) : QJsonValue(QJsonValue::Undefined), m_searchCurPageNo, kPageSize),
        SearchTag);
}

void PickMeUpViewController::getPickMeHistrotyList()
{
    // Set before the request so that a drag past the end, or the header's own query, sees that a
    // page is pending.
    m_isLoading = true;
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::pickMeUpListByrReceivedUsreIdPageNoOnePageNum(ownUserId(), m_curPageNo, kPageSize), HistoryTag);
}

void PickMeUpViewController::clearHistrotyList()
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::cleanPickMeUpByrReceivedUsreId(ownUserId()), CleanTag);
}

// Sends the request for the row whose button was tapped, with the current point and address. It
// stops with an alert while the address is still the placeholder.
void PickMeUpViewController::pickMe(Button *sender)
{
    if (!m_addressButton || m_addressButton->titleForState(Button::Normal) == noAddressText()) {
        Fenwold::AlertView::showAlertViewWithTitleMessage(QString(), u"请选择当前位置"_s);
        return;
    }
    TableView *table = historyVisible() ? m_histable.data() : m_searchable.data();
    const QList<Item> &rows = historyVisible() ? m_data : m_searchData;
    if (!table || !sender)
        return;
    TableViewCell *cell = nullptr;
    // Cells are reused for different rows, so the row can't be fixed when the button is made. It
    // is found at tap time by climbing from the button to its cell and asking the table where that
    // cell is.
    for (QWidget *w = sender->parentWidget(); w && !cell; w = w->parentWidget())
        cell = qobject_cast<TableViewCell *>(w);
    const IndexPath path = cell ? table->indexPathForCell(cell) : IndexPath();
    // The row is checked against the list in use, as the rows may have changed since the cell was
    // drawn.
    if (path.row < 0 || path.row >= rows.size())
        return;
    const Item &item = rows.at(path.row);
    setShowProgressHUD(true);
    // The coordinates go as text with six decimals, so 39.9 becomes "39.900000". A null address is
    // passed as Undefined, while an empty one is passed as a string.
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::pickMeUpByReceivedUsreIdLongitudeLatitudeUserIdVehicleIdAddress(
            ownUserId(), QString::asprintf("%f", m_myCoordinate.longitude),
            QString::asprintf("%f", m_myCoordinate.latitude), item.userId, item.vehicleId,
            m_address.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(m_address)),
        PickMeUpTag);
}

bool PickMeUpViewController::historyVisible() const
{
    // isHidden() reflects an explicit hide, so the history counts as visible even before the
    // screen itself is shown.
    return m_histable && !m_histable->isHidden();
}

void PickMeUpViewController::finishHeader()
{
    if (m_header && m_histable)
        m_header->egoRefreshScrollViewDataSourceDidFinishedLoading(m_histable);
}

// Both page handlers may call this repeatedly; the flag makes the bar items be cleared once.
void PickMeUpViewController::removeClearButton()
{
    if (m_clearRemoved)
        return;
    m_clearRemoved = true;
    clearRightBarButtonItems();
}

// The tag given when the request was started decides which part of the screen the reply belongs
// to.
void PickMeUpViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    switch (connection->tag()) {
    case PickMeUpTag:
        Toast::showText(reply.value(u"resultNote"_s).toString(), AppWindow::keyWindow());
        break;
    case HistoryTag:
        historyPage(reply);
        break;
    case CleanTag:
        // The rows are dropped after the server has confirmed, so a failed request leaves the
        // history in place.
        m_data.clear();
        if (m_histable)
            m_histable->reloadData();
        if (m_footer2)
            m_footer2->showTitleWithActivity(reply.value(u"resultNote"_s).toString(), false);
        break;
    case SearchTag:
        searchPage(reply);
        break;
    default:
        break;
    }
}

void PickMeUpViewController::historyPage(const QJsonObject &reply)
{
    m_isLoading = false;
    // Page 0 means a refresh or the first load. The old rows stay on screen until this reply and
    // are then replaced; later pages are added below the existing ones.
    if (m_curPageNo == 0) {
        finishHeader();
        m_data.clear();
        if (m_histable)
            m_histable->reloadData();
    }
    const PickMeUpList list = ModelMapper::fromJson<PickMeUpList>(reply);
    const PageReply page = PageReply::of(reply);
    m_pages = page.pages();
    // The page number moves on here, on success, so a failed page is asked for again under the
    // same number.
    m_curPageNo = page.next();
    if (m_footer2)
        m_footer2->showTitleWithActivity(page.hasMore() ? kMoreText : kAllText, false);
    QList<IndexPath> rows;
    for (const Item &item : list.detail.dataList) {
        // The index is taken before the item is appended: with 20 rows present, three new items
        // get rows 20, 21 and 22. The table is told afterwards, when the data already holds them.
        rows.append(IndexPath::forRow(int(m_data.size()), 0));
        m_data.append(item);
    }
    if (m_histable && !rows.isEmpty())
        m_histable->insertRowsAtIndexPaths(rows);
    // With no history there is nothing to clear.
    if (m_data.isEmpty())
        removeClearButton();
}

void PickMeUpViewController::searchPage(const QJsonObject &reply)
{
    m_isLoading = false;
    // From here the screen belongs to the search: the clear button, the history list and its
    // refresh header go away, and this code does not bring them back. For later search pages these
    // steps change nothing.
    removeClearButton();
    if (m_histable)
        m_histable->hide();
    if (m_header) {
        // The header is detached first so that it can't call back while waiting for deletion.
        // Nulling the pointer makes the scroll handlers and finishHeader skip it.
        m_header->setDelegate(nullptr);
        m_header->deleteLater();
        m_header = nullptr;
    }
    if (m_searchable)
        m_searchable->show();
    const PickMeUpList list = ModelMapper::fromJson<PickMeUpList>(reply);
    const PageReply page = PageReply::of(reply);
    m_searchpages = page.pages();
    m_searchCurPageNo = page.next();
    if (m_footer1)
        m_footer1->showTitleWithActivity(page.hasMore() ? kMoreText : kAllText, false);
    QList<IndexPath> rows;
    for (const Item &item : list.detail.dataList) {
        // As in historyPage, new rows are numbered from the current end of the data before each
        // append.
        rows.append(IndexPath::forRow(int(m_searchData.size()), 0));
        m_searchData.append(item);
    }
    if (m_searchable && !rows.isEmpty())
        m_searchable->insertRowsAtIndexPaths(rows);
}

void PickMeUpViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    if (connection && connection->tag() == PickMeUpTag)
        Utility::showHttpErrorMessage(error); // the pick-up itself failed: say why
    // Clearing the flag lets the next drag past the end try again.
    m_isLoading = false;
    // A failure at page 0 may belong to a pull-down refresh, so the header has to be told to close
    // here as well.
    if (m_curPageNo == 0)
        finishHeader();
    if (KZFooterView *footer = historyVisible() ? m_footer2.data() : m_footer1.data())
        footer->showTitleWithActivity(kFailedText, false);
}

int PickMeUpViewController::tableViewNumberOfRowsInSection(TableView *tableView, int)
{
    // Any table other than the history gets the search rows.
    return int(tableView == m_histable ? m_data.size() : m_searchData.size());
}

TableViewCell *PickMeUpViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const bool history = tableView == m_histable;
    const QList<Item> &rows = history ? m_data : m_searchData;
    // The two lists use separate identifiers because their buttons differ in size, and a reused
    // cell keeps the geometry it was built with.
    const QString identifier = history ? u"historyCell"_s : u"searchCell"_s;
    auto *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
        cell->setBackgroundColor(Qt::transparent);
        auto *label = new Label(cell->contentView());
        label->setGeometry(20, 5, 180, 30);
        label->setBackgroundColor(Qt::transparent);
        label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFont(Fenwold::Label::pixelFont(14));
        label->setProperty("tag", kLabelTag);
        auto *button = new Button(cell->contentView());
        button->setGeometry(history ? QRect(200, 5, 59, 26) : QRect(200, 5, 60, 30));
        button->setBackgroundImage(Fenwold::Image::pixmapNamed(u"bsk_message_pick_me"_s));
        button->setBackgroundImage(QPixmap(), Button::Highlighted);
        button->setTitle(u"来接我"_s);
        button->setTitleFont(Fenwold::Label::pixelFont(14, true));
        // Connected once, when the cell is made. A reused cell keeps this connection, so
        // connecting on each call would send one tap several times.
        connect(button, &Button::clicked, this, [this, button] { pickMe(button); });
    }
    if (indexPath.row >= 0 && indexPath.row < rows.size()) {
        const Item &item = rows.at(indexPath.row);
        // The text is set on new and reused cells alike, since a reused one still shows its former
        // row.
        for (Label *label : cell->contentView()->findChildren<Label *>()) {
            if (label->property("tag").toInt() == kLabelTag)
                label->setText(u"%1 %2"_s.arg(item.realName, item.lpno));
        }
    }
    // The last row closes the frame: with 3 rows, row 2 gets the bottom image and rows 0 and 1 the
    // top one.
    const bool last = indexPath.row == rows.size() - 1;
    cell->setBackgroundImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(last ? u"cell_frame_bottom"_s : u"cell_frame_top"_s), 25, 10));
    return cell;
}

void PickMeUpViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    // The search list reports its scrolling here too, but the header belongs to the history.
    if (m_header && scrollView == m_histable)
        m_header->egoRefreshScrollViewDidScroll(scrollView);
}

void PickMeUpViewController::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    // The header goes first: if this release triggers a refresh, m_isLoading is set and the check
    // below keeps a second request from starting.
    if (m_header && scrollView == m_histable)
        m_header->egoRefreshScrollViewDidEndDragging(scrollView);
    if (m_isLoading || !scrollView->isScrolledPastContentEnd())
        return;
    if (scrollView == m_histable && historyVisible()) {
        // Pages count from 0 and m_curPageNo is the next one to ask for: with 3 pages, a value of
        // 2 loads another and a value of 3 means the end.
        if (m_curPageNo >= m_pages) {
            if (m_footer2)
                m_footer2->showTitleWithActivity(kAllText, false);
            return;
        }
        if (m_footer2)
            m_footer2->showTitleWithActivity(kLoadingText, true);
        getPickMeHistrotyList();
    } else if (scrollView == m_searchable && !historyVisible()) {
        // The same end test as for the history, on the search list's own counters.
        if (m_searchCurPageNo >= m_searchpages) {
            if (m_footer1)
                m_footer1->showTitleWithActivity(kAllText, false);
            return;
        }
        if (m_footer1)
            m_footer1->showTitleWithActivity(kLoadingText, true);
        searchList();
    }
}

void PickMeUpViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *)
{
    // Going back to page 0 makes historyPage replace the rows when the reply arrives.
    m_curPageNo = 0;
    getPickMeHistrotyList();
}

bool PickMeUpViewController::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *)
{
    // The flag covers both lists, so a pending search page counts as loading too.
    return m_isLoading;
}

std::optional<QDateTime> PickMeUpViewController::egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *)
{
    return Clock::instance().now();
}
