/*
 * Searches vehicles by plate, by name or by region and lists the hits page by page below a search
 * box. A search starts in viewDidLoad, with the signed-in user's city, or in pressSearchButton;
 * both set the search type and text and call getSearchResult, which requests the page in m_pageNo.
 * A successful reply appends its records, stores the page count and advances m_pageNo, so loadMore
 * can simply request again. m_isLoading keeps a drag from sending a second request while one is
 * running. A tap on a row opens the vehicle on the map screen.
 */
#include "VehicleSearchController.h"

#include "AppDelegate.h"
#include "AppWindow.h"
#include "Button.h"
#include "FenwoldImage.h"
#include "FenwoldNumber.h"
#include "FenwoldView.h"
#include "KZError.h"
#include "KZFooterView.h"
#include "KZHttpConnection.h"
#include "KZImageView.h"
#include "KZNetError.h"
#include "Label.h"
#include "NavigationController.h"
#include "PageReply.h"
#include "ScreenRegistry.h"
#include "SelectCityViewController.h"
#include "ServerPictures.h"
#include "Session.h"
#include "SessionReplies.h"
#include "TapGesture.h"
#include "TextView.h"
#include "Toast.h"
#include "UserData.h"

#include <QJsonArray>

VELMOR_REGISTER_SCREEN(VehicleSearchController)

namespace {

const QString kCell = QStringLiteral("Cell");

// Returns its argument so that it can wrap a new expression. A style sheet without a selector also
// applies to child widgets, so the border goes on an empty frame; set on the box, it would reach
// the controls inside as well.
QWidget *grey(QWidget *view)
{
    view->setStyleSheet(QStringLiteral("border: 1px solid #aaaaaa;"));
    return view;
}

// The stretchable background lets one picture serve both the 110 by 28 pickers and the wide search
// button 40 high.
Button *loginStyleButton(QWidget *parent, const QString &title)
{
    auto *button = new Button(parent);
    button->setTitle(title);
    button->setBackgroundImage(
        Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(QStringLiteral("bsk_login_button")), 50, 20));
    return button;
}

void toast(const QString &text)
{
    Toast::showText(text, AppWindow::keyWindow());
}

} // namespace

VehicleSearchController::VehicleSearchController(QObject *parent)
    : BaseViewController(parent)
{
}

void VehicleSearchController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("车辆搜索"));
    QWidget *v = view();
    // Margins of 10 on both sides, taken twice: a view 320 wide gives a box of 300 and controls of
    // 280.
    const int boxWidth = v->width() - 20;
    const int inner = boxWidth - 20;

    auto *box = new QWidget(v);
    box->setObjectName(QStringLiteral("vehicleSearchBox"));
    auto *frame = grey(new QWidget(box)); // the 0.7 pt light grey border
    auto *hint = new TextView(box);
    hint->setGeometry(10, 10, inner, 50);
    hint->setEditable(false);
    // Only shown: no focus, no selection, no scroll bars, the box's background through it.
    hint->setFocusPolicy(Qt::NoFocus);
    hint->setTextInteractionFlags(Qt::NoTextInteraction);
    // Clicks on the hint pass to the widget below, so a tap there can still end the editing of the
    // keyword field.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hint->setFrameShape(QFrame::NoFrame);
    // A scroll area has a separate viewport widget with a fill of its own, so that is switched off
    // in addition to the style sheet below.
    hint->viewport()->setAutoFillBackground(false);
    hint->setStyleSheet(QStringLiteral("background: transparent;"));
    hint->setText(QStringLiteral("      Hi，车友很多哟，在这里找一找，查一查，出行旅游、外出公干、时尚交友，陌生的城市到处是朋友。"));

    // The order of m_selectItems must match the indexes used elsewhere: 0 for plate, 1 for name
    // and 2 for region.
    m_group = KZButtonGroup::createRadioGroup(QRect(10, 70, inner, 25), m_selectItems, box);
    m_group->setOrientation(KZButtonGroup::Row);
    // Selected before the delegate is set: the handler uses the text field and the two pickers,
    // which do not exist yet.
    m_group->setSelectedIndex(0);
    m_group->setDelegate(this);

    m_searchTextField = new TextField(box);
    m_searchTextField->setGeometry(10, 105, inner, 30);
    QFont font;
    font.setPixelSize(14);
    m_searchTextField->setFont(font);
    m_searchTextField->setReturnKeyType(TextField::ReturnKeyType::Search);
    m_searchTextField->setBorderStyle(TextField::BorderStyle::Line);
    m_searchTextField->setObjectName(QStringLiteral("searchTextField"));
    Fenwold::View::setTag(m_searchTextField, 1999);
    // Empty views 10 wide on the left and right act as padding around the text.
    m_searchTextField->setLeftView(new QWidget);
    m_searchTextField->leftView()->resize(10, 30);
    m_searchTextField->setLeftViewMode(TextField::ViewMode::Always);
    m_searchTextField->setRightView(new QWidget);
    m_searchTextField->rightView()->resize(10, 30);
    m_searchTextField->setRightViewMode(TextField::ViewMode::Always);
    m_searchTextField->setDelegate(this);

    // The two pickers share the place of the text field, y 106 to 134 inside its 105 to 135, and
    // start hidden because index 0 is selected.
    m_provinceButton = loginStyleButton(box, QStringLiteral("请选择省份"));
    m_provinceButton->setGeometry(10, 106, 110, 28);
    m_provinceButton->hide();
    connect(m_provinceButton, &Button::clicked, this, [this] { provinceButtonAction(); });
    m_cityButton = loginStyleButton(box, QStringLiteral("请选择城市"));
    m_cityButton->setGeometry(boxWidth - 10 - 110, 106, 110, 28);
    m_cityButton->hide();
    connect(m_cityButton, &Button::clicked, this, [this] { cityButtonAction(); });

    m_searchButton = loginStyleButton(box, QStringLiteral("搜索车辆"));
    m_searchButton->setGeometry(10, 145, inner, 40);
    connect(m_searchButton, &Button::clicked, this, [this] { pressSearchButton(); });
    // The height is the search button's top 145 plus its height 40 plus a margin of 10. The frame
    // copies the box's rectangle, so it has to follow this line.
    box->setGeometry(10, 10, boxWidth, 195);
    frame->setGeometry(box->rect());
    // Keeps the frame beneath the controls, where it does not take their clicks.
    frame->lower();

    m_vehicleTableView = new TableView(TableView::Style::Grouped, v);
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a box at y 10 with height
    // 195 has bottom 204, and the table starts at 209 after a gap of 4. The qMax below prevents a
    // negative height on a short view.
    const int top = box->geometry().bottom() + 1 + 4;
    m_vehicleTableView->setGeometry(10, top, boxWidth, qMax(0, visibleHeight() - top));
    Fenwold::View::setCornerRadius(m_vehicleTableView, 4);
    Fenwold::View::setMasksToBounds(m_vehicleTableView, true);
    m_vehicleTableView->setDataSource(this);
    m_vehicleTableView->setDelegate(this);
    m_footer = new KZFooterView(QRectF(0, 0, boxWidth, 20));
    // The footer starts in its loading state because this method ends by sending the first search.
    m_footer->showTitleWithActivity(QStringLiteral("载入中.."), true);
    m_vehicleTableView->setTableFooterView(m_footer);

    // A touch outside the keyword field ends its editing.
    TapGesture::attach(v, [this] {
        if (m_searchTextField)
            m_searchTextField->resignFirstResponder();
    });

    m_searchItemIndex = 0;
    m_pageNo = 0;
    m_pages = 0;
    m_isLoading = false;
    m_vehicleArray.clear();

    // The opening search by the user's city (else province).
    const UserDataPtr user = Session::current();
    QString city;
    // Without a session or sign data the city stays empty, and getSearchResult then leaves the
    // filter out.
    if (user && user->signData()) {
        city = user->signData()->cityName;
        if (city.isEmpty())
            city = user->signData()->provinceName;
    }
    // Type 1 sends the text as cityName, so m_searchItemString is not needed for this search.
    m_searchType = 1;
    m_searchString = openingCity(city);
    getSearchResult();
}

// Drops a closing "市", so "杭州市" becomes "杭州", while a province name without it passes unchanged.
// The first occurrence has to be the last character; "沙市市" therefore stays as it is.
QString VehicleSearchController::openingCity(const QString &city)
{
    const qsizetype at = city.indexOf(u'市');
    if (at >= 0 && at == city.size() - 1)
        return city.left(at);
    return city;
}

void VehicleSearchController::buttonGroupButtonCheckedAtIndex(KZButtonGroup *, int index)
{
    // Changes only what is visible and what the next press will use; the running search and the
    // list are not touched.
    m_searchItemIndex = index;
    const bool byCity = index == 2;
    m_searchTextField->setVisible(!byCity);
    m_provinceButton->setVisible(byCity);
    m_cityButton->setVisible(byCity);
}

void VehicleSearchController::provinceButtonAction()
{
    auto *picker = new SelectCityViewController(TableView::Style::Plain);
    picker->setIsProv(true);
    picker->setSectionName(QStringLiteral("省份列表"));
    // Without a navigation controller nothing takes the picker over, so it is deleted here to
    // avoid a leak.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(picker, true);
    else
        delete picker;
}

void VehicleSearchController::cityButtonAction()
{
    // The city picker is given m_provId, so a province has to be chosen first.
    if (m_provName.isEmpty()) {
        toast(QStringLiteral("请先选择省份"));
        return;
    }
    auto *picker = new SelectCityViewController(TableView::Style::Plain);
    picker->setIsProv(false);
    picker->setSectionName(m_provName);
    picker->setProvId(m_provId);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(picker, true);
    else
        delete picker;
}

// Expects the chosen names to be in place already and viewDidLoad to have run, since it uses the
// buttons without a test.
void VehicleSearchController::refreshCity()
{
    m_provinceButton->setTitle(m_provName);
    m_cityButton->setTitle(m_cityName);
}

// Supplies the request parameter for a radio index; an unknown index gives an empty name, which
// getSearchResult takes as no filter.
QString VehicleSearchController::getKeyStringByPickerIndex(int index) const
{
    switch (index) {
    case 0:
        return QStringLiteral("lpno");
    case 1:
        return QStringLiteral("idName");
    case 2:
        // A chosen city takes precedence over its province. pressSearchButton picks the value by
        // the same test, so that name and value belong together; changing one means changing the
        // other.
        return m_cityId.isEmpty() ? QStringLiteral("provinceId") : QStringLiteral("cityId");
    default:
        return QString();
    }
}

// The input is checked before any search state changes, so a rejected press leaves the current
// list and its paging as they were.
void VehicleSearchController::pressSearchButton()
{
    m_searchTextField->resignFirstResponder();
    QString value;
    if (m_searchItemIndex == 2) {
        value = (m_cityId.isEmpty() ? m_provId : m_cityId).trimmed();
        if (value.isEmpty()) {
            toast(QStringLiteral("请选择省份查询"));
            return;
        }
    } else {
        value = m_searchTextField->text().trimmed();
        if (value.isEmpty()) {
            toast(QStringLiteral("关键字不能为空"));
            return;
        }
    }
    // Catches an index such as -1 for no selection. It comes after the text test, so an empty
    // keyword is reported first.
    if (m_searchItemIndex < 0 || m_searchItemIndex >= m_selectItems.size()) {
        toast(QStringLiteral("请选择检索条件"));
        return;
    }
    m_searchType = 0;
    m_searchString = value;
    // Fixed at the press, as is the text, so further pages continue the same search even if the
    // user switches the radio button or edits the field meanwhile.
    m_searchItemString = getKeyStringByPickerIndex(m_searchItemIndex);
    m_vehicleArray.clear();
    // Reloaded straight after clearing, so the table does not ask for rows that are gone.
    m_vehicleTableView->reloadData();
    m_pageNo = 0;
    m_pages = 0;
    m_footer->showTitleWithActivity(QStringLiteral("载入中.."), true);
    getSearchResult();
}

void VehicleSearchController::getSearchResult()
{
    // The reply of a search this one replaces never reaches the new list.
    if (const KZHttpConnectionPtr running = m_searchConnection.lock())
        cancelConnection(running.get());
    // Pages count from 0, and m_pageNo is the page still to be fetched.
    QJsonObject params{{QStringLiteral("pageNo"), m_pageNo}, {QStringLiteral("onePageNum"), kPageSize}};
    const QString key = m_searchType == 1 ? QStringLiteral("cityName") : m_searchItemString;
    // With no key or no text the parameter is omitted and the search runs unfiltered.
    if (!key.isEmpty() && !m_searchString.isEmpty())
        params.insert(key, m_searchString);
    // Set before the request starts, so that a callback arriving during the start can clear it and
    // the cleared value stands.
    m_isLoading = true;
    KZHttpConnection *connection = startHttpConnectionWithRequestData(
        QJsonObject{{QStringLiteral("cmd"), QStringLiteral("searchVehicle")}, {QStringLiteral("params"), params}});
    // The stored handle does not keep the connection alive; once it has ended, lock() gives null
    // and there is nothing to cancel. A start that returned null is stored as an empty handle.
    m_searchConnection = connection ? connection->shared_from_this() : KZHttpConnectionPtr();
}

void VehicleSearchController::loadMore()
{
    if (m_isLoading)
        return;
    // m_pageNo is also the number of pages loaded: with 3 pages, after 0, 1 and 2 it stands at 3
    // and loading stops.
    if (m_pageNo >= m_pages) {
        m_footer->showTitleWithActivity(QStringLiteral("无更多车辆"), false);
        return;
    }
    m_footer->showTitleWithActivity(QStringLiteral("载入中.."), true);
    getSearchResult();
}

void VehicleSearchController::scrollViewDidEndDragging(ScrollView *scrollView, bool)
{
    if (scrollView && scrollView->isScrolledPastContentEnd())
        loadMore();
}

void VehicleSearchController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    // A reply lacking "detail" or "objList" gives an empty array through these conversions, not an
    // error.
    const QJsonArray records = reply.value(QStringLiteral("detail")).toObject().value(QStringLiteral("objList")).toArray();
    // Index of the first new row: with 20 vehicles present and 10 received, rows 20 to 29 are
    // inserted below.
    const int first = int(m_vehicleArray.size());
    for (const QJsonValue &record : records)
        m_vehicleArray.append(record.toObject());
    m_pages = PageReply::of(reply).pages();
    if (m_pageNo == 0 && !records.isEmpty()) {
        m_vehicleTableView->reloadData();
    } else if (!records.isEmpty()) {
        QList<IndexPath> rows;
        for (int row = first; row < m_vehicleArray.size(); ++row)
            rows.append(IndexPath{0, row});
        // The records are already in m_vehicleArray, so the row count the table asks for agrees
        // with the rows inserted.
        m_vehicleTableView->insertRowsAtIndexPaths(rows, TableView::RowAnimation::Fade);
    }
    // m_pageNo still names the page just received. With 2 pages, page 0 offers more, while page 1
    // gives 1 + 1 == 2 and is announced as the last.
    if (m_pageNo == 0 && records.isEmpty())
        m_footer->showTitleWithActivity(QStringLiteral("无车辆搜索结果"), false);
    else
        m_footer->showTitleWithActivity(m_pageNo + 1 == m_pages ? QStringLiteral("无更多车辆") : QStringLiteral("上拉加载更多"),
                                        false);
    // Advanced only after the choices above have used the old value.
    ++m_pageNo;
    m_isLoading = false;
}

// m_pageNo is not advanced, so after a failed further page the next drag asks for that same page
// again.
void VehicleSearchController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    m_isLoading = false;
    // The server answered but refused, so its own note is shown and a first page leaves an empty
    // list. Other errors keep the rows and show a general text.
    if (error.code() == KZNetError::ResultNotZero) {
        if (m_pageNo == 0) {
            m_vehicleArray.clear();
            m_vehicleTableView->reloadData();
        }
        m_footer->showTitleWithActivity(error.userInfo().value(QStringLiteral("resultNote")).toString(), false);
        return;
    }
    m_footer->showTitleWithActivity(QStringLiteral("加载失败，请重试"), false);
}

bool VehicleSearchController::textFieldShouldReturn(TextField *textField)
{
    textField->resignFirstResponder();
    pressSearchButton();
    return true;
}

bool VehicleSearchController::textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int, int,
                                                                                     const QString &)
{
    const QString text = textField->text();
    // Judges the text already in the field, not the replacement: once it exceeds kMaxKeyLength it
    // is cut to that length and the change refused.
    if (text.size() >= kMaxKeyLength + 1) {
        textField->setText(text.left(kMaxKeyLength));
        return false;
    }
    return true;
}

// Accepts the status as a number or as numeric text by going through a string, so 2 and "2" both
// give "运动". A missing value, 3 or 1.5 keeps the initial "解绑".
QString VehicleSearchController::stateText(const QJsonValue &onlineStatus)
{
    QString state = QStringLiteral("解绑");
    if (onlineStatus.isDouble() || onlineStatus.isString()) {
        bool ok = false;
        const int status = onlineStatus.toVariant().toString().toInt(&ok);
        if (ok && status == 2)
            state = QStringLiteral("运动");
        else if (ok && status == 1)
            state = QStringLiteral("静止");
        else if (ok && status == 0)
            state = QStringLiteral("离线");
    }
    return QStringLiteral("状态:%1").arg(state);
}

int VehicleSearchController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int VehicleSearchController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_vehicleArray.size());
}

TableViewCell *VehicleSearchController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        auto *logo = new KZImageView(cell->contentView());
        Fenwold::View::setTag(logo, 1000);
        logo->setGeometry(20, 17, 30, 30);
        auto *name = new Label(cell->contentView());
        Fenwold::View::setTag(name, 1001);
        name->setGeometry(89, 21, 105, 21);
        auto *state = new Label(cell->contentView());
        Fenwold::View::setTag(state, 1002);
        // In a table 300 wide the label spans x 160 to 260, leaving 40 at the right for the
        // disclosure arrow. The position is set once and kept when the cell is reused.
        state->setGeometry(tableView->width() - 140, 22, 100, 20);
        state->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont small;
        small.setPixelSize(12);
        state->setFont(small);
        state->setTextColor(QColor(0x22, 0x66, 0xBB));
    }
    if (indexPath.row < 0 || indexPath.row >= m_vehicleArray.size())
        return cell;
    const QJsonObject &record = m_vehicleArray.at(indexPath.row);
    // The tags tie this lookup to the subviews created above; the casts below rely on tag 1000
    // being the image view and 1001 and 1002 the labels.
    auto find = [cell](int tag) { return Fenwold::View::subViewWithTag(cell->contentView(), tag); };
    static_cast<KZImageView *>(find(1000))
        ->setImageWithURL(vehicleIconBase() + record.value(QStringLiteral("picture")).toString(),
                          Fenwold::Image::pixmapNamed(QStringLiteral("bsk_common_default_car_30")));
    // Goes through a variant because QJsonValue::toString() gives an empty text for a number.
    const QString idName = record.value(QStringLiteral("idName")).toVariant().toString();
    static_cast<Label *>(find(1001))->setText(idName.isEmpty() ? record.value(QStringLiteral("lpno")).toVariant().toString()
                                                               : idName);
    static_cast<Label *>(find(1002))->setText(stateText(record.value(QStringLiteral("onlineStatus"))));
    return cell;
}

qreal VehicleSearchController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 64;
}

qreal VehicleSearchController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 10;
}

qreal VehicleSearchController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 20;
}

void VehicleSearchController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_vehicleArray.size())
        return;
    const QJsonObject &record = m_vehicleArray.at(indexPath.row);
    // The converted numbers serve the position test alone; the map screen receives the record's
    // own values.
    const int latitude = Fenwold::Number::int32Value(record.value(QStringLiteral("latitude")).toVariant());
    const int longitude = Fenwold::Number::int32Value(record.value(QStringLiteral("longitude")).toVariant());
    // Both have to be 0 to count as no position, so a vehicle on the equator with a nonzero
    // longitude still opens. Missing fields are meant to end here as well.
    if (latitude == 0 && longitude == 0) {
        toast(QStringLiteral("该车辆没有位置信息"));
        return;
    }
    // The map screen is created by its registered name, and "dict" must match the argument it
    // reads. Without a navigation controller no screen is created.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(QStringLiteral("ShowSelectVehicleController"),
                                                       {{QStringLiteral("dict"), record.toVariantMap()}}),
                                true);
}
