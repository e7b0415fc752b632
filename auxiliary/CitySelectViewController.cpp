/*
 * Loads the city tree, flattens it to names and sorts these into one table section per index
 * letter. A section number is the letter's position in indexLetters(), so empty groups stay in the
 * list and are hidden by giving them no title, header or index entry. A tapped row holds just a
 * name, which is looked up in the kept tree before it is posted.
 */
#include "CitySelectViewController.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "KZError.h"
#include "KZFooterView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"

VELMOR_REGISTER_SCREEN(CitySelectViewController)

namespace {
constexpr int kHeaderHeight = 20;
constexpr int kFooterHeight = 60;
const QString kCell = QStringLiteral("cell");
} // namespace

QList<QStringList> sortArray::sortArrayOf(const QStringList &names)
{
    const QString letters = indexLetters();
    // One group per letter, filled or not, so that group k belongs to letter k everywhere in this
    // class.
    QList<QStringList> groups(letters.size());
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        const QChar first = name.at(0);
        QChar initial;
        // Both characters have two common readings, and names such as 重庆 and 长沙 use the one with
        // C, so they bypass the lookup.
        if (first == QChar(u'重') || first == QChar(u'长'))
            initial = QLatin1Char('C');
        else
            initial = QChar(Fenwold::String::firstLetterOfHanCharacter(first.unicode()) & 0xFF).toUpper();
        const qsizetype k = letters.indexOf(initial);
        if (k >= 0)
            groups[k] << name;
    }
    return groups;
}

CitySelectViewController::CitySelectViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void CitySelectViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("切换城市"));
    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(0, 0, v->width(), visibleHeight());
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // The header's frame starts at minus its own height, which puts it just above the first row.
    attachPagingViews(m_tableView, QRectF(0, -kHeaderHeight, 320, kHeaderHeight),
                      QRectF(0, 0, v->width(), kFooterHeight));
    m_tableView->show();
    m_header->egoAutoRefreshScrollView(m_tableView);
}

void CitySelectViewController::getData()
{
    m_paging.begin();
    startHttpConnectionWithRequestData(NetProtocolDict::getTreeCity(QString()));
}

void CitySelectViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    // This reload still sees the previous groups; the one at the end shows the new tree.
    if (m_paging.pageArrived(reply) && m_tableView)
        m_tableView->reloadData();
    // Each reply replaces the whole tree, so names and groups are rebuilt and not appended. The
    // tree is kept because cityNamed searches it later.
    m_cityDataTree = ModelMapper::fromJson<CityTree>(reply);
    m_netData.clear();
    for (const CityTreeData &province : std::as_const(m_cityDataTree.detail.provinceList))
        for (const CityListData &city : province.cityList)
            m_netData << city.cityName;
    m_cityData = sortArray::sortArrayOf(m_netData);
    if (m_tableView)
        m_tableView->reloadData();
}

void CitySelectViewController::connectionFailedWithError(KZHttpConnection *, const KZError &)
{
    // The tree and its groups stay untouched, so cities loaded earlier remain in the list.
    m_paging.failed();
    m_paging.showFooter(m_paging.texts().failed);
}

int CitySelectViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_cityData.size());
}

int CitySelectViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    return section >= 0 && section < m_cityData.size() ? int(m_cityData.at(section).size()) : 0;
}

TableViewCell *CitySelectViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Subtitle, kCell);
    // value() yields an empty list or string for an index out of range, so a stale path gives a
    // blank row.
    cell->textLabel()->setText(m_cityData.value(indexPath.section).value(indexPath.row));
    return cell;
}

QString CitySelectViewController::tableViewTitleForHeaderInSection(TableView *, int section)
{
    // The empty title is the sign for "no header": the height, header view and index methods
    // follow the same rule, and must keep agreeing.
    if (section < 0 || section >= m_cityData.size() || m_cityData.at(section).isEmpty())
        return {};
    return sortArray::indexLetters().at(section);
}

QStringList CitySelectViewController::sectionIndexTitlesForTableView(TableView *)
{
    QStringList titles;
    for (int k = 0; k < m_cityData.size(); ++k)
        if (!m_cityData.at(k).isEmpty())
            titles << sortArray::indexLetters().at(k);
    return titles;
}

int CitySelectViewController::tableViewSectionForSectionIndexTitleAtIndex(TableView *, const QString &title, int)
{
    // The title's position counts just the letters shown, so it can't serve as a section number.
    // With cities under A and C alone, C is title 1 but section 2; searching the full letters
    // gives the 2.
    return int(sortArray::indexLetters().indexOf(title));
}

qreal CitySelectViewController::tableViewHeightForHeaderInSection(TableView *tableView, int section)
{
    return tableViewTitleForHeaderInSection(tableView, section).isEmpty() ? 0 : kHeaderHeight;
}

QWidget *CitySelectViewController::tableViewViewForHeaderInSection(TableView *tableView, int section)
{
    const QString title = tableViewTitleForHeaderInSection(tableView, section);
    if (title.isEmpty())
        return nullptr;
    auto *image = new ImageView(Fenwold::Image::pixmapNamed(QStringLiteral("header")));
    image->resize(320, kHeaderHeight);
    auto *label = new Label(title, image);
    label->setGeometry(10, 0, 300, kHeaderHeight);
    QFont font;
    font.setPixelSize(14);
    font.setBold(true);
    label->setFont(font);
    label->setTextColor(Fenwold::Color::colorWithHexString(QStringLiteral("#555555")));
    label->setBackgroundColor(Qt::transparent);
    label->setShadowColor(Qt::white);
    label->setShadowOffset(QPointF(0, 0.5));
    return image;
}

std::optional<CityListData> CitySelectViewController::cityNamed(const QString &name) const
{
    // The search runs on after a match, so if two provinces share a city name, both rows lead to
    // the later province's record.
    std::optional<CityListData> found;
    for (const CityTreeData &province : m_cityDataTree.detail.provinceList)
        for (const CityListData &city : province.cityList)
            if (city.cityName == name)
                found = city;
    return found;
}

void CitySelectViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // A name that isn't in the tree posts an empty QVariant, so observers have to check what they
    // receive.
    const std::optional<CityListData> city = cityNamed(m_cityData.value(indexPath.section).value(indexPath.row));
    NotificationCenter::defaultCenter().post(QString(NotificationName::switch_city),
                                             city ? QVariant::fromValue(*city) : QVariant());
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}
