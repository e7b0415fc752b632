/*
 * Loads the vehicle series of a brand and lists them in a grouped table, one section for each run
 * of equal parentName. The brand arrives either before the view loads, in which case viewDidLoad
 * starts the request, or later through refreshWithBrand. getSeriesData sends the request, and
 * replyArrived stores the reply, builds m_seriesData and reloads the table. The table callbacks
 * read that list, and the section and row counts stay at zero while m_firstClickBrand is false.
 * Selecting a row hands a copy of the series to the type screen.
 */
#include "SeriesViewController.h"

#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ApiAddress.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "TaggedViews.h"

using namespace Qt::StringLiterals;

namespace {
const QString kCell = u"SeriesCell"_s;
constexpr int kWidth = 240;
enum CellTag { kPictureTag = 1000, kNameTag, kPriceTag };

} // namespace

SeriesViewController::SeriesViewController(NavigationController *navController, QObject *parent)
    : CatalogueListViewController(parent), m_navController(navController)
{
}

SeriesViewController *SeriesViewController::initWithNavigationController(NavigationController *navController)
{
    return new SeriesViewController(navController);
}

SeriesViewController *SeriesViewController::initWithBrand(const Brand &brand)
{
    // No navigation controller is given here, so a selected row falls back to
    // navigationController(). The brand is in place before the view loads, which lets viewDidLoad
    // send the first request.
    auto *screen = new SeriesViewController;
    screen->m_brand = brand;
    return screen;
}

QStringList SeriesViewController::indexTitles() const
{
    QStringList titles;
    for (const auto &section : m_seriesData)
        titles << section.key;
    return titles;
}

// Works on a copy, so the series keeps its pattern: car_{0}.jpg with size 1 gives car_1.jpg. An
// address without {0} comes back unchanged.
QString SeriesViewController::imageAddress(const Series &series, const QString &size)
{
    QString address = series.imageUrl;
    return address.replace(u"{0}"_s, size);
}

void SeriesViewController::viewDidLoad()
{
    CatalogueListViewController::viewDidLoad();
    QWidget *v = view();
    TableView *table = buildTable(QRect(0, 0, kWidth, v->height()), TableView::Style::Grouped);
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    auto *back = new ImageView(Fenwold::Image::pixmapNamed(u"_subBack"_s));
    auto *grip = new ImageView(Fenwold::Image::pixmapNamed(u"_subBackGrip"_s), back);
    // Centres the grip on x 4.5 and on half the view height. With the fallback 9 × 30 and a view
    // 400 high it lands at x 0, y 185. The height is read once, here.
    const QSize gripSize = grip->sizeHint().isValid() ? grip->sizeHint() : QSize(9, 30);
    grip->setGeometry(int(4.5 - gripSize.width() / 2.0), (v->height() - gripSize.height()) / 2, gripSize.width(),
                      gripSize.height());
    table->setBackgroundView(back);
    if (m_brand)
        refresh();
}

void SeriesViewController::refreshWithBrand(const Brand &brand)
{
    // The brand before's series still loading: its reply no longer counts, and the new brand's
    // request goes out now.
    if (isLoading()) {
        m_paging.reset();
        m_paging.cancel();
    }
    // Empties the old list before reloadData, because the table asks the count methods again and
    // they must already answer zero. Clearing dataList as well makes a second call before the next
    // reply skip this block.
    if (m_seriesInfo && !m_seriesInfo->detail.dataList.isEmpty()) {
        m_seriesInfo->detail.dataList.clear();
        m_seriesData.clear();
        m_firstClickBrand = false;
        if (tableView())
            tableView()->reloadData();
    }
    // Set before refresh, since getSeriesData reads the brand's id from it. With the view not
    // loaded yet, viewDidLoad sends the request later.
    m_brand = brand;
    if (isViewLoaded())
        refresh();
}

void SeriesViewController::getSeriesData()
{
    setLoading(true);
    // Without a brand the id goes out as a JSON null. The current m_paging generation travels with
    // the request.
    startHttpConnectionWithRequestDataWithURLWithTagWithObject(
        NetProtocolDict::vehicleProductInfoV3(m_brand ? QJsonValue(m_brand->objectId) : QJsonValue()),
        ApiAddress::url().toString(), -999, m_paging.generation());
}

void SeriesViewController::replyArrived(const QJsonObject &reply)
{
    // Set before the reload below, or the table would still be told there are no sections.
    m_firstClickBrand = true;
    m_seriesInfo = ModelMapper::fromJson<VehicleSeriesInfo>(reply);
    QList<Series> listed;
    // A series without a parent name is not listed.
    const QJsonArray raw = reply.value(u"detail"_s).toObject().value(u"dataList"_s).toArray();
    // The test runs on the raw JSON, so a null or numeric parentName is dropped as well as an
    // absent one, while an empty string passes. A reply without detail or dataList gives an empty
    // array and thus no sections.
    for (const QJsonValue &item : raw) {
        if (item.isObject() && item.toObject().value(u"parentName"_s).isString())
            listed.append(ModelMapper::fromJson<Series>(item.toObject()));
    }
    m_seriesData = Fenwold::Sections::runs<Series>(listed, [](const Series &s) { return s.parentName; });
    if (TableView *table = tableView()) {
        table->reloadData();
        table->setContentOffset(QPointF(0, table->minimumContentOffset().y()));
    }
}

int SeriesViewController::numberOfSectionsInTableView(TableView *)
{
    return m_firstClickBrand ? int(m_seriesData.size()) : 0;
}

int SeriesViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    if (!m_firstClickBrand || section < 0 || section >= m_seriesData.size())
        return 0;
    return int(m_seriesData.at(section).items.size());
}

qreal SeriesViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 70;
}

qreal SeriesViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 45;
}

QWidget *SeriesViewController::tableViewViewForHeaderInSection(TableView *, int section)
{
    auto *header = new QWidget;
    header->resize(kWidth, 45);
    auto *title = new ::Label(m_seriesData.value(section).key, header);
    title->setGeometry(10, 8, kWidth - 20, 25);
    title->setFont(Fenwold::Label::defaultFont(18 - Fenwold::Label::baseFontSize, true));
    title->setTextColor(Qt::black);
    title->setShadowColor(Qt::white);
    title->setShadowOffset(QPointF(0, 0.5));
    title->setBackgroundColor(Qt::transparent);
    auto *coarse = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_h_lines_coarse"_s), header);
    coarse->setGeometry(10, 36, 102, 3);
    auto *fine = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_h_lines_fine"_s), header);
    fine->setGeometry(112, 38, 122, 1);
    return header;
}

TableViewCell *SeriesViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // Geometry, fonts and tags are set once per cell; the texts and the picture are filled in
    // below for new and reused cells alike.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        QWidget *host = cell->contentView();
        auto *image = new KZImageView(host);
        image->setGeometry(10, 12, 75, 46);
        Fenwold::View::setTag(image, kPictureTag);
        auto *name = new ::Label(host);
        name->setGeometry(90, 12, 140, 22);
        name->setFont(Fenwold::Label::defaultFont(2, true));
        name->setTextAlignment(Qt::AlignCenter);
        name->setBackgroundColor(Qt::transparent);
        Fenwold::View::setTag(name, kNameTag);
        auto *price = new ::Label(host);
        price->setGeometry(90, 36, 140, 20);
        price->setFont(Fenwold::Label::defaultFont(0, false));
        price->setTextAlignment(Qt::AlignCenter);
        price->setTextColor(Fenwold::Color::colorWithHexString(u"#A50013"_s));
        price->setBackgroundColor(Qt::transparent);
        Fenwold::View::setTag(price, kPriceTag);
        auto *rule = new QWidget(host);
        rule->setGeometry(5, 69, kWidth - 10, 1);
        Fenwold::View::setBackgroundColor(rule, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));
    }
    // value() gives a default Series for an index out of range instead of asserting.
    const Series series = m_seriesData.value(indexPath.section).items.value(indexPath.row);
    if (auto *image = viewWithTag<KZImageView>(cell->contentView(), kPictureTag))
        image->setImageWithURL(imageAddress(series, u"1"_s), Fenwold::Image::pixmapNamed(u"default_car"_s));
    if (auto *name = viewWithTag<::Label>(cell->contentView(), kNameTag))
        name->setText(series.name);
    if (auto *price = viewWithTag<::Label>(cell->contentView(), kPriceTag))
        price->setText(series.priceRange.isEmpty() ? u"暂无报价"_s : series.priceRange);
    return cell;
}

void SeriesViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Comes before the range check, so the highlight goes even when the index no longer matches
    // the list.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section < 0 || indexPath.section >= m_seriesData.size()
        || indexPath.row < 0 || indexPath.row >= m_seriesData.at(indexPath.section).items.size())
        return;
    const Series series = m_seriesData.at(indexPath.section).items.at(indexPath.row);
    NavigationController *nav = m_navController ? m_navController.data() : navigationController();
    if (nav)
        nav->pushViewController(ScreenRegistry::create(u"TypeViewController"_s, {{u"series"_s, QVariant::fromValue(series)}}),
                                true);
}
