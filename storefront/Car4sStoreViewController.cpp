/*
 * Lists 4S stores grouped by city, and offers a second screen that uses the same list as a picker.
 * The request goes out with the user's vspId and the product id; the reply's city array is kept as
 * raw JSON in m_mData, and the table callbacks read sections, rows and titles straight from it.
 * Paging state and the refresh display belong to the base class, so the reply handlers note the
 * page before calling it. A tapped row opens the booking screen, while the picker overrides that
 * step to post the choice and go back.
 */
#include "Car4sStoreViewController.h"

#include "BookingDriveViewController.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZNetError.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "Session.h"

using namespace Qt::StringLiterals;

namespace {

// Arguments: "series" (the series as a JSON object or map) and "productId" (else the series' id).
const bool velmorScreen_Car4sStoreViewController = [] {
    // The lambda runs as the initialiser of a namespace constant, so both screens are registered
    // during static initialisation; the value true has no other use.
    ScreenRegistry::registerScreen(u"Car4sStoreViewController"_s, {u"series"_s, u"productId"_s},
                                   [](const QVariantMap &arguments) {
        const Series series = ModelMapper::fromJson<Series>(ScreenRegistry::objectArgument(arguments.value(u"series"_s)));
        auto *screen = new Car4sStoreViewController(series);
        // The test is for the key's presence, not its content: an empty "productId" argument is
        // used as given, and the series' id steps in only when the key is absent.
        screen->setProductId(arguments.contains(u"productId"_s) ? arguments.value(u"productId"_s).toString()
                                                                : series.objectId);
        return screen;
    });
    ScreenRegistry::registerScreen(u"CarStoreAuthNameViewController"_s,
                                   {}, [](const QVariantMap &) { return new CarStoreAuthNameViewController; });
    return true;
}();

// Anything that is not an object with a "storeList" array yields an empty array, so such a city
// shows a header with no rows. Row count and row lookup both go through here and therefore agree.
QJsonArray storesOf(const QJsonValue &city)
{
    return city.toObject().value(u"storeList"_s).toArray();
}

} // namespace

Car4sStoreViewController::Car4sStoreViewController(QObject *parent) : BaseTableViewController(TableView::Style::Plain, parent) {}

// Keeps the series for the booking screen but does not take the product id from it; the creator
// sets that with setProductId before the list is requested.
Car4sStoreViewController::Car4sStoreViewController(const Series &series, QObject *parent)
    : Car4sStoreViewController(parent)
{
    m_series = series;
}

QJsonObject Car4sStoreViewController::storeAt(const IndexPath &indexPath) const
{
    // QJsonArray::at gives an undefined value for an index out of range, and toObject turns that
    // into an empty object, so no bounds check is needed at either step.
    return storesOf(m_mData.at(indexPath.section)).at(indexPath.row).toObject();
}

void Car4sStoreViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(u"4S店列表"_s);
    // With an empty array the table reports no sections until the first reply is stored.
    m_mData = QJsonArray();
    tableView()->setBackgroundColor(Qt::white);
    tableView()->setBackgroundView(nullptr);
    egoAutoRefresh();
}

// Asks for the stores without narrowing to a city, which is sent as JSON null. Without a session
// or sign data the vspId is an empty string.
void Car4sStoreViewController::getData()
{
    const UserDataPtr session = Session::current();
    const QString vspId = session && session->signData() ? session->signData()->vspId : QString();
    startHttpConnectionWithRequestData(
        NetProtocolDict::get4StoreListByVspIdCityIdProductId(vspId, QJsonValue(), m_productId));
}

void Car4sStoreViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                 const QJsonObject &reply)
{
    // Must be read before the base handler runs, since that advances the counter and the first
    // page would no longer be recognised.
    const bool firstPage = curPageNo() == 0;
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    if (firstPage) {
        doneLoadingTableViewData();
        tableView()->reloadData();
    }
    // The base advanced the counter past the reply's page.
    footerView()->showTitleWithActivity(curPageNo() < pages() ? moreText() : allLoadedText(), false);
    const QJsonArray cities = reply.value(u"detail"_s).toObject().value(u"cityList"_s).toArray();
    // A reply without cities changes only the footer text; m_mData keeps what it held.
    if (cities.isEmpty()) {
        footerView()->showTitleWithActivity(noDataText(), false);
        return;
    }
    // The reply replaces the list instead of being appended to it, so the footer now says that
    // everything is loaded, whatever the page counts suggested above.
    m_mData = cities;
    footerView()->showTitleWithActivity(allLoadedText(), false);
    tableView()->reloadData();
}

void Car4sStoreViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    // Taken before the base handler for the same reason as on success: the base may change the
    // paging state.
    const bool firstPage = curPageNo() == 0;
    BaseTableViewController::connectionFailedWithError(connection, error);
    if (firstPage)
        doneLoadingTableViewData();
    // Here the error carries a "resultNote", which is shown as it stands, and a first-page failure
    // also empties the list. Other errors leave the loaded stores in place and show the general
    // failure text.
    if (error.code() == KZNetError::ResultNotZero) {
        if (firstPage) {
            m_mData = QJsonArray();
            tableView()->reloadData();
        }
        footerView()->showTitleWithActivity(error.userInfo().value(u"resultNote"_s).toString(), false);
        return;
    }
    footerView()->showTitleWithActivity(failedText(), false);
}

int Car4sStoreViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_mData.size());
}

int Car4sStoreViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return int(storesOf(m_mData.at(section)).size());
}

TableViewCell *Car4sStoreViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                        const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(u"Cell"_s);
    // Font, arrow and selection background are the same for all rows, so they are set once when a
    // cell is made; the text is set on every call because a reused cell still holds another
    // store's name.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, u"Cell"_s);
        QFont font = cell->textLabel()->font();
        font.setPixelSize(18);
        font.setBold(true);
        cell->textLabel()->setFont(font);
        cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        auto *selected = new QWidget;
        Fenwold::View::setBackgroundColor(selected, Fenwold::Color::colorWithHexString(u"#E7E7E7"_s));
        cell->setSelectedBackgroundView(selected);
    }
    cell->textLabel()->setText(storeAt(indexPath).value(u"carrierDeptName"_s).toString());
    return cell;
}

// Builds a fresh header per call. The label is 300 wide in a header of 320, leaving 10 on each
// side, and its clear background lets the header picture show through.
QWidget *Car4sStoreViewController::tableViewViewForHeaderInSection(TableView *, int section)
{
    auto *header = new ImageView(Fenwold::Image::pixmapNamed(u"header"_s));
    header->resize(320, 20);
    auto *label = new Label(header);
    label->setGeometry(10, 0, 300, 20);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setBold(true);
    label->setFont(font);
    label->setTextColor(Fenwold::Color::colorWithHexString(u"#555555"_s));
    label->setShadowColor(Qt::white);
    label->setShadowOffset(QPointF(0, 0.5));
    label->setBackgroundColor(Qt::transparent);
    label->setText(m_mData.at(section).toObject().value(u"cityName"_s).toString());
    return header;
}

void Car4sStoreViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The selection is cleared before leaving, so the row is not still marked when the user comes
    // back.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QJsonObject store = storeAt(indexPath);
    // Fields missing from the store become empty strings through toString, so the booking screen
    // opens even for an incomplete entry.
    pushScreen(new BookingDriveViewController(store.value(u"carrierDeptId"_s).toString(),
                                              store.value(u"carrierDeptName"_s).toString(),
                                              store.value(u"salePhone"_s).toString(), m_series));
}

// No series or product id is set here, so unless setProductId is called the list is requested with
// an empty product id.
CarStoreAuthNameViewController::CarStoreAuthNameViewController(QObject *parent) : Car4sStoreViewController(parent) {}

void CarStoreAuthNameViewController::viewDidLoad()
{
    Car4sStoreViewController::viewDidLoad();
    setTitle(u"4S店列表"_s);
}

// Replaces the inherited reaction completely: the base version is not called, as it would open the
// booking screen.
void CarStoreAuthNameViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView,
                                                                      const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QJsonObject store = storeAt(indexPath);
    QVariantMap chosen;
    for (const QString &key : {u"carrierDeptName"_s, u"carrierDeptId"_s}) {
        // A missing key and a null value are treated alike. A store with carrierDeptName "A" and a
        // null carrierDeptId yields a map holding just the name, so observers must check for the
        // id.
        if (store.contains(key) && !store.value(key).isNull())
            chosen.insert(key, store.value(key).toVariant());
    }
    // An observer may close and delete this screen while a notification is being delivered. The
    // guarded pointer turns null in that case, and it is tested before any member is touched
    // again.
    QPointer<CarStoreAuthNameViewController> self(this);
    NotificationCenter::defaultCenter().post(NotificationName::select_4s_store, QVariant(chosen));
    NotificationCenter::defaultCenter().post(NotificationName::market_select_4s_store, QVariant(chosen));
    if (self && navigationController())
        navigationController()->popViewController(true);
}
