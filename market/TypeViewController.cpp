/*
 * Lists the styles of one series under model year headers, below a head with the series picture
 * and key data. vehicleStyleInfo sends the request, and replyArrived turns the reply into shared
 * Car records, groups them into m_carsData and reloads the table. The table callbacks read
 * m_carsData alone, so it must be rebuilt before the reload. From here the user goes on to the
 * gallery, the store list or the detail of a style, each opened by its registry name.
 */
#include "TypeViewController.h"

#include "ApiAddress.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "SeriesViewController.h"
#include "TaggedViews.h"
#include "TapGesture.h"

using namespace Qt::StringLiterals;

namespace {
// Argument "series": a Series, or its JSON map.
const bool velmorScreen_TypeViewController = [] {
    ScreenRegistry::registerScreen(u"TypeViewController"_s, {u"series"_s}, [](const QVariantMap &arguments) {
        const QVariant value = arguments.value(u"series"_s);
        // A Series stored in the variant is taken as it is; any other content is read as a JSON
        // map.
        const Series series = value.metaType() == QMetaType::fromType<Series>()
                                  ? value.value<Series>()
                                  : ModelMapper::fromJson<Series>(ScreenRegistry::objectArgument(value));
        return TypeViewController::initWIthSeries(series);
    });
    return true;
}();

const QString kCell = u"TypeCell"_s;
// Numbered on from 1000, so the caption has 1001 and the price 1002. Cells are refilled by looking
// their labels up under these tags.
enum CellTag { kNameTag = 1000, kCaptionTag, kPriceTag };

::Label *plainLabel(QWidget *parent, const QRect &frame, const QFont &font, const QColor &color = Qt::black)
{
    // The parent owns the label, which is why callers may set a text on the result and drop the
    // pointer.
    auto *label = new ::Label(parent);
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    return label;
}
} // namespace

TypeViewController::TypeViewController(const Series &series, QObject *parent)
    : CatalogueListViewController(parent), m_series(series)
{
}

TypeViewController *TypeViewController::initWIthSeries(const Series &series)
{
    return new TypeViewController(series);
}

// The titles follow the order of m_carsData, so a title's index is also its section number.
QStringList TypeViewController::indexTitles() const
{
    QStringList titles;
    for (const auto &section : m_carsData)
        titles << section.key;
    return titles;
}

TypeViewController::PriceLine TypeViewController::priceLine(const Car &car)
{
    // A quote of nothing but blanks counts as missing and falls through to the guide price. A
    // merchantPrice of "12.5" gives "12.5万" under the dealer caption; with both prices empty the
    // guide caption stands beside "暂无报价".
    if (!Fenwold::String::isStringEmptyOrBlank(car.merchantPrice))
        return {u"经销商报价:"_s, u"%1万"_s.arg(car.merchantPrice)};
    return {u"指导价:"_s, car.recommondPrice.isEmpty() ? u"暂无报价"_s : u"%1万"_s.arg(car.recommondPrice)};
}

void TypeViewController::viewDidLoad()
{
    CatalogueListViewController::viewDidLoad();
    setTitle(m_series.name);
    setRightBarButtonItemWithTitleImageTargetAction(u"预约试驾"_s, QString(), this, [this] { goStoreList(); });
    QWidget *v = view();
    TableView *table = buildTable(QRect(0, 0, v->width(), v->height()), TableView::Style::Plain);

    auto *head = new QWidget;
    head->resize(320, 120);
    Fenwold::View::setBackgroundColor(head, QColor(Qt::white));
    auto *image = new KZImageView(head);
    image->setObjectName(u"seriesPicture"_s);
    image->setGeometry(10, 10, 150, 100);
    // The picture has to accept input for the tap below to reach ImageOnclick.
    image->setUserInteractionEnabled(true);
    // The default_car picture is handed over along with the address of the series picture.
    image->setImageWithURL(SeriesViewController::imageAddress(m_series, u"3"_s), Fenwold::Image::pixmapNamed(u"default_car"_s));
    TapGesture::attach(image, [this] { ImageOnclick(); });
    auto *name = plainLabel(head, QRect(170, 10, 140, 40), Fenwold::Label::defaultFont(2, true));
    name->setNumberOfLines(2);
    name->setText(m_series.name);
    const QFont small = Fenwold::Label::defaultFont(-1, false);
    const QColor grey = Fenwold::Color::colorWithHexString(u"#575757"_s);
    plainLabel(head, QRect(170, 55, 40, 20), small, grey)->setText(u"排量:"_s);
    plainLabel(head, QRect(210, 55, 100, 20), small)->setText(m_series.displacementList);
    plainLabel(head, QRect(170, 80, 40, 20), small, grey)->setText(u"级别:"_s);
    plainLabel(head, QRect(210, 80, 100, 20), small)->setText(m_series.level);
    table->setTableHeaderView(head);

    // Stays last, when the table and its head are in place for the data.
    refresh();
}

void TypeViewController::vehicleStyleInfo()
{
    setLoading(true);
    // QJsonValue() is a JSON null: the request names the series but no store.
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::getVehicleTypeInfoBySeriesIdStoreId(m_series.objectId, QJsonValue()),
        ApiAddress::url().toString());
}

void TypeViewController::replyArrived(const QJsonObject &reply)
{
    // The parsed reply is kept whole for vehicleTypeInfo(); the table works from the shared
    // records made below.
    m_vehicleTypeInfo = ModelMapper::fromJson<VehicleTypeInfo>(reply);
    QList<CarPtr> cars;
    // Each style gets a record of its own on the heap. The detail screen receives the same
    // pointer, so what it stores in the Car is seen here too. When a later reply replaces the
    // list, a detail screen still open keeps its record alive through its own pointer.
    for (const Car &car : m_vehicleTypeInfo->detail.dataList)
        cars.append(std::make_shared<Car>(car));
    // The year becomes the section key and with it the header text: styles of 2013, 2013 and 2012
    // make two sections, the first with two rows.
    m_carsData = Fenwold::Sections::runs<CarPtr>(cars, [](const CarPtr &c) { return c->styleYear; });
    if (tableView())
        tableView()->reloadData();
}

void TypeViewController::goStoreList()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    // The series travels as a JSON map here, while ImageOnclick passes the Series itself. Its
    // objectId goes along a second time as "productId".
    nav->pushViewController(ScreenRegistry::create(u"Car4sStoreViewController"_s,
                                                   {{u"series"_s, ModelMapper::toJson(m_series).toVariantMap()},
                                                    {u"productId"_s, m_series.objectId}}),
                            true);
}

void TypeViewController::ImageOnclick()
{
    if (NavigationController *nav = navigationController())
        nav->pushViewController(
            ScreenRegistry::create(u"TypeImageViewController"_s, {{u"series"_s, QVariant::fromValue(m_series)}}), true);
}

int TypeViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_carsData.size());
}

int TypeViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // QList::at needs a valid index, so a section out of range is answered with 0 rows.
    return section >= 0 && section < m_carsData.size() ? int(m_carsData.at(section).items.size()) : 0;
}

qreal TypeViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    // Must agree with the height of the background picture built in the cell.
    return 55;
}

qreal TypeViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 20;
}

QWidget *TypeViewController::tableViewViewForHeaderInSection(TableView *, int section)
{
    // value() yields an empty section for an index out of range, and so an empty title instead of
    // a failure.
    return sectionHeaderView(m_carsData.value(section).key, 320);
}

TableViewCell *TypeViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // The fixed parts are built once per cell; the texts are set further down on each call,
    // whether the cell is new or reused.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        QWidget *host = cell->contentView();
        auto *back = new ImageView(Fenwold::Image::pixmapNamed(u"brandShowBackground"_s), host);
        back->setGeometry(0, 0, 320, 55);
        auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_common_arrow"_s), host);
        arrow->setGeometry(295, 20, 15, 15);
        Fenwold::View::setTag(plainLabel(host, QRect(10, 6, 280, 22), Fenwold::Label::defaultFont(1, true)), kNameTag);
        const QFont small = Fenwold::Label::defaultFont(-1, false);
        Fenwold::View::setTag(plainLabel(host, QRect(10, 30, 80, 20), small,
                                         Fenwold::Color::colorWithHexString(u"#858585"_s)),
                              kCaptionTag);
        Fenwold::View::setTag(plainLabel(host, QRect(90, 30, 190, 20), small,
                                         Fenwold::Color::colorWithHexString(u"#A50013"_s)),
                              kPriceTag);
    }
    // Both value() calls fall back to defaults, so a path out of range ends in a null car. The
    // cell then gets empty texts, which also clears what a reused cell showed before.
    const CarPtr car = m_carsData.value(indexPath.section).items.value(indexPath.row);
    const PriceLine line = car ? priceLine(*car) : PriceLine();
    if (auto *name = viewWithTag<::Label>(cell->contentView(), kNameTag))
        name->setText(car ? car->styleName : QString());
    if (auto *caption = viewWithTag<::Label>(cell->contentView(), kCaptionTag))
        caption->setText(line.caption);
    if (auto *price = viewWithTag<::Label>(cell->contentView(), kPriceTag))
        price->setText(line.value);
    return cell;
}

void TypeViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Done before the push, so that the row is not still marked when the user comes back.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const CarPtr car = m_carsData.value(indexPath.section).items.value(indexPath.row);
    if (!car)
        return;
    // The variant carries the shared pointer, not a copy of the Car, so both screens work on one
    // record.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"TypeDetailViewController"_s, {{u"car"_s, QVariant::fromValue(car)}}),
                                true);
}
