/*
 * Shows cities in lettered sections, optionally preceded by a section for the current city, and
 * announces the chosen one by notification. Two independent sources feed it: the server's list,
 * with a stored or bundled list as fallback, and the reverse geocoder, which names the city of the
 * phone's position. They may answer in either order, so the current-city section is inserted by
 * whichever has enough data, and hasGpsSection prevents a second one. The received tree is kept
 * for matching, apart from the section list that the table callbacks read.
 */
#include "NewCitySelectViewController.h"

#include "AppDelegate.h"
#include "CityDict.h"
#include "CoordinateReverseGeocoder.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "IndexPath.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "TableViewCell.h"
#include "UserData.h"

VELMOR_REGISTER_SCREEN(NewCitySelectViewController)

namespace {
const QString tintHex = QStringLiteral("#005bac");
} // namespace

NewCitySelectViewController::NewCitySelectViewController(QObject *parent) : BaseTableViewController(TableView::Style::Plain, parent)
{
}

// Stops a running location lookup; its block also holds a guarded pointer, so a late answer finds
// no screen to call.
NewCitySelectViewController::~NewCitySelectViewController()
{
    if (m_crg)
        m_crg->cancel();
}

// This text is both the header shown to the user and the mark by which hasGpsSection and the index
// recognise the section.
QString NewCitySelectViewController::gpsSectionLetter()
{
    return QStringLiteral("当前城市(GPS定位)");
}

void NewCitySelectViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setTitle(QStringLiteral("切换城市"));
    // One page holds the whole list: no load-more footer.
    tableView()->setTableFooterView(nullptr);
    tableView()->setSectionIndexColor(Fenwold::Color::colorWithHexString(tintHex));
    egoAutoRefresh();

    // The geocoder is created once and reused if the view is loaded again; start runs each time.
    if (!m_crg) {
        m_crg = new CoordinateReverseGeocoder(this);
        QPointer<NewCitySelectViewController> self(this);
        m_crg->setBlock([self](CoordinateReverseGeocoder *, const QString &city, const GeoCoordinate &location) {
            if (self)
                self->locatorFound(city, location);
        });
    }
    m_crg->start();
}

// Sends the last known position with the request. Without one both coordinates are "0".
void NewCitySelectViewController::getData()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    QString longitude = QStringLiteral("0");
    QString latitude = QStringLiteral("0");
    QJsonValue address; // left out without a located city
    if (app) {
        if (const std::optional<GeoCoordinate> location = app->lastPhoneLocation()) {
            // Fifteen significant digits keep the position precise. The default of six would turn
            // 121.473701 into 121.474.
            longitude = QString::number(location->longitude, 'g', 15);
            latitude = QString::number(location->latitude, 'g', 15);
        }
        if (!app->lastPhoneLocationCity().isEmpty())
            address = app->lastPhoneLocationCity();
    }
    startHttpConnectionWithRequestData(
        NetProtocolDict::cityTreeByCurrentCityPosLatitudeAddressVspId(longitude, latitude, address, QJsonValue()));
}

void NewCitySelectViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    BaseTableViewController::connectionSuccessedWithDictionary(connection, reply);
    tableView()->reloadData();
    // Keeps the reply so that a later failed request can fall back on it through
    // getCitySectionListWithPlist.
    CityDict::store(reply);
    const auto list = ModelMapper::fromJson<CityTreeByCurrentCity>(reply);
    showList(list);
    const std::optional<CityTreeByCurrentCityItemDetail> &current = list.detail.currentCity;
    // The server's current city is used only with both an id and a name; otherwise the list starts
    // with its first letter section.
    if (current && !current->cityId.isEmpty() && !current->cityName.isEmpty())
        insertGpsSection(*current);
    tableView()->reloadData();
}

// A failed request still leaves a usable list, taken from the stored or bundled data.
void NewCitySelectViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    BaseTableViewController::connectionFailedWithError(connection, error);
    tableView()->reloadData();
    getCitySectionListWithPlist();
}

// When neither source can be read, the sections are emptied and the table shows no rows.
void NewCitySelectViewController::getCitySectionListWithPlist()
{
    const std::optional<CityTreeByCurrentCity> list = CityDict::readStoredOrBundle();
    if (list)
        showList(*list);
    else
        m_citySectionList.clear();
    tableView()->reloadData();
}

// Replaces the sections completely, including a current-city section inserted earlier, so a caller
// that wants one has to insert it afterwards.
void NewCitySelectViewController::showList(const CityTreeByCurrentCity &list)
{
    m_cityTreeByCurrentCity = list;
    // The sections are a copy: prepending the current city here leaves the letter list inside the
    // kept tree unchanged.
    m_citySectionList = list.detail.letterList;
}

// Records the result for the whole application, and in the session if there is one, before trying
// to show it. The order matters because tryAddCurrentCityInfo reads the city back from the
// application delegate.
void NewCitySelectViewController::locatorFound(const QString &city, const GeoCoordinate &location)
{
    if (AppDelegate *app = AppDelegate::sharedDelegate()) {
        app->setLastPhoneLocationCity(city);
        app->setLastPhoneLocation(location);
        if (const std::shared_ptr<UserData> &session = app->userData())
            session->updatePhoneLocationCityLatitudeLongitude(city, location.latitude, location.longitude);
    }
    tryAddCurrentCityInfo();
}

bool NewCitySelectViewController::hasGpsSection() const
{
    // The section can only stand first, since insertGpsSection prepends it, so checking the first
    // entry is enough.
    return !m_citySectionList.isEmpty() && m_citySectionList.first().letter == gpsSectionLetter();
}

// Calling this twice is harmless: an existing section is kept and the new city is ignored. The
// caller reloads the table.
void NewCitySelectViewController::insertGpsSection(const CityTreeByCurrentCityItemDetail &city)
{
    if (hasGpsSection())
        return;
    CityTreeByCurrentCityData section;
    section.letter = gpsSectionLetter();
    section.cityList = {city};
    m_citySectionList.prepend(section);
}

void NewCitySelectViewController::tryAddCurrentCityInfo()
{
    // Nothing to do when the section is there already, or when the geocoder answered before any
    // list arrived.
    if (hasGpsSection() || !m_cityTreeByCurrentCity)
        return;
    AppDelegate *app = AppDelegate::sharedDelegate();
    const QString located = app ? app->lastPhoneLocationCity() : QString();
    if (located.isEmpty())
        return;
    CityTreeByCurrentCityDetail &detail = m_cityTreeByCurrentCity->detail;
    // The earlier current city is dropped first, so a located name without a match in the list
    // leaves none behind.
    detail.currentCity.reset();
    if (const auto match = detail.cityMatchingLocatedName(located)) {
        CityTreeByCurrentCityItemDetail city;
        city.cityId = match->cityId;
        city.cityName = match->cityName;
        city.provinceId = match->provinceId;
        detail.currentCity = city;
        insertGpsSection(city);
        tableView()->reloadData();
    }
}

int NewCitySelectViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_citySectionList.size());
}

int NewCitySelectViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // A section number outside the list counts as empty instead of reading past its end.
    if (section < 0 || section >= m_citySectionList.size())
        return 0;
    return int(m_citySectionList.at(section).cityList.size());
}

TableViewCell *NewCitySelectViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    static const QString identifier = QStringLiteral("cell");
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    // The tint is set only when a cell is created, as a reused cell keeps its palette.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Subtitle, identifier);
        QPalette tint = cell->palette();
        tint.setColor(QPalette::Link, Fenwold::Color::colorWithHexString(tintHex));
        cell->setPalette(tint);
    }
    const CityTreeByCurrentCityItemDetail &city = m_citySectionList.at(indexPath.section).cityList.at(indexPath.row);
    cell->textLabel()->setText(city.cityName);
    // Comparison is by id, so a city listed both as current city and under its letter is ticked in
    // both places. An empty id is never ticked, even while nothing has been selected.
    const bool chosen = !city.cityId.isEmpty() && city.cityId == m_selectedCityId;
    // Set in both cases, because a reused cell may still carry the checkmark of another row.
    cell->setAccessoryType(chosen ? TableViewCell::AccessoryType::Checkmark : TableViewCell::AccessoryType::None);
    return cell;
}

// Gives one title per section in the same order, so positions in the index match section numbers.
// The long current-city text is replaced by a star: that section followed by A and B gives "★",
// "A", "B".
QStringList NewCitySelectViewController::sectionIndexTitlesForTableView(TableView *)
{
    QStringList titles;
    for (const CityTreeByCurrentCityData &section : m_citySectionList)
        titles << (section.letter == gpsSectionLetter() ? QStringLiteral("★") : section.letter);
    return titles;
}

qreal NewCitySelectViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return sectionHeaderHeight;
}

QWidget *NewCitySelectViewController::tableViewViewForHeaderInSection(TableView *tableView, int section)
{
    const int width = tableView->width();
    auto *header = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("header")));
    header->resize(width, sectionHeaderHeight);
    ::Label *label = Fenwold::Label::boldLabelDefaultWithFrameWithColor(QRect(10, 0, width - 20, sectionHeaderHeight),
                                                                        QStringLiteral("#555555"));
    label->setParent(header);
    label->setShadowColor(Qt::white);
    label->setShadowOffset(QPointF(0, 0.5));
    // Reading with value() gives an empty section, and so an empty title, for a number outside the
    // list.
    label->setText(m_citySectionList.value(section).letter);
    return header;
}

void NewCitySelectViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The bounds are checked because the indexes are used directly on the lists below.
    if (indexPath.section >= m_citySectionList.size())
        return;
    const QList<CityTreeByCurrentCityItemDetail> &cities = m_citySectionList.at(indexPath.section).cityList;
    if (indexPath.row >= cities.size())
        return;
    const CityTreeByCurrentCityItemDetail &city = cities.at(indexPath.row);
    // The choice is a separate copy, so the notification does not depend on the list entry that
    // city refers to.
    CityListData choice;
    choice.cityName = city.cityName;
    choice.cityId = city.cityId;
    choice.provinceId = city.provinceId;
    // Remembered before the reload, which moves the checkmark to the new city.
    m_selectedCityId = city.cityId;
    tableView->reloadData();
    // An observer may close or delete this screen while handling the notification, so the pointer
    // is tested before the screen is popped.
    QPointer<NewCitySelectViewController> self(this);
    NotificationCenter::defaultCenter().post(NotificationName::switch_city, QVariant::fromValue(choice));
    if (self && navigationController())
        navigationController()->popViewController(true);
}
