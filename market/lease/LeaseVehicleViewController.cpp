/*
 * Lists rental cars page by page for one store and, when it is known, one city. viewDidLoad builds
 * the views and only marks the list as due; viewWillAppear then starts the refresh, as it does
 * after a change of city. getData sends each request with a ticket from m_paging, and both reply
 * handlers leave the rows alone when isCurrentPage rejects the connection. The city comes from the
 * sign-in data at first and from the switch_city notification afterwards, and a tapped row travels
 * as JSON to the detail screen.
 */
#include "LeaseVehicleViewController.h"

#include "AppDelegate.h"
#include "CityReplies.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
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
#include "RichTextLabel.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "TaggedViews.h"
#include "UserData.h"

using namespace Qt::StringLiterals;

namespace {
// Arguments: "type" (0 unless given) and "poiId".
const bool velmorScreen_LeaseVehicleViewController = [] {
    // Registered during static initialisation, so the screen can be opened by name. A missing
    // "poiId" converts to an empty string, which getData treats as no store.
    ScreenRegistry::registerScreen(u"LeaseVehicleViewController"_s, {u"type"_s, u"poiId"_s},
                                   [](const QVariantMap &arguments) {
        return new LeaseVehicleViewController(arguments.value(u"type"_s).toInt(), arguments.value(u"poiId"_s).toString());
    });
    return true;
}();

const QString kCell = u"Cell"_s;
constexpr int kStripHeight = 40;
constexpr int kFooterHeight = 60;
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 70;
// The values run from 1000 to 1005. The code that builds a cell and the code that fills it meet
// only through these tags, so each must stay unique within the cell.
enum CellTag { kPictureTag = 1000, kTitleTag, kRentTag, kColorTag, kDisplacementTag, kStoreTag };

// Two things can be absent: the user data, which gives nullptr, and the sign-in detail, which
// gives a pointer to an empty optional. Callers therefore test the pointer and then the optional
// before reading. The pointer leads into the user data, so it is fetched anew for each use and not
// stored.
const std::optional<SigninDetail> *signData()
{
    const AppDelegate *app = AppDelegate::sharedDelegate();
    return app && app->userData() ? &app->userData()->signData() : nullptr;
}

Label *greyLabel(QWidget *parent, const QRect &frame, int tag)
{
    auto *label = new Label(parent);
    label->setGeometry(frame);
    label->setFont(Fenwold::Label::pixelFont(12));
    label->setTextColor(Fenwold::Color::colorWithHexString(u"#C1C1C1"_s));
    label->setAdjustsFontSizeToFitWidth(true);
    Fenwold::View::setTag(label, tag);
    return label;
}

template <class T> T *tagged(QWidget *host, int tag)
{
    return viewWithTag<T>(host, tag);
}
} // namespace

LeaseVehicleViewController::LeaseVehicleViewController(int type, const QString &poiId, QObject *parent)
    : BaseViewController(parent), m_type(type), m_poiId(poiId)
{
}

// The price is escaped before it goes into the markup, so a "<" in it appears as text and cannot
// open a tag. For "120" the result is "租金 : <font color='#dd1100'>120</font>元/天", where only the
// number is coloured.
QString LeaseVehicleViewController::rentMarkup(const QString &dailyRentPrice)
{
    return u"租金 : %1元/天"_s.arg(u"<font color='#dd1100'>%1</font>"_s.arg(RichTextLabel::escaped(dailyRentPrice)));
}

void LeaseVehicleViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"汽车租赁"_s);
    QWidget *v = view();
    const auto *sign = signData();
    if (sign && *sign)
        m_cityId = (*sign)->cityId;

    auto *strip = new ImageView(Fenwold::Image::pixmapNamed(u"bsk_4s_headline_bg"_s), v);
    strip->setGeometry(0, 0, v->width(), kStripHeight);
    // The button for changing the city is a child of this image view, so the strip has to accept
    // input for the button to be clicked.
    strip->setUserInteractionEnabled(true);
    m_cityLabel = new Label(strip);
    Fenwold::View::setTag(m_cityLabel, kCityLabelTag);
    m_cityLabel->setGeometry(10, 0, 200, kStripHeight);
    m_cityLabel->setTextColor(Qt::black);
    m_cityLabel->setBackgroundColor(Qt::transparent);
    // The id and the name are taken separately: with a blank name the label stays empty, although
    // the id still narrows the list.
    if (sign && *sign && !Fenwold::String::isStringEmptyOrBlank((*sign)->cityName))
        m_cityLabel->setText((*sign)->cityName);
    auto *change = new Button(strip);
    change->setGeometry(v->width() - 50, 0, 50, kStripHeight);
    change->setTitle(u"切换城市"_s);
    change->setTitleColor(Qt::black);
    change->setFont(Fenwold::Label::pixelFont(11));
    connect(change, &Button::clicked, this, &LeaseVehicleViewController::btnAction);
    strip->show();

    auto *table = new TableView(TableView::Style::Plain, v);
    table->setGeometry(0, kStripHeight, v->width(),
                       std::max(0, visibleHeight() - kStripHeight));
    Fenwold::View::setBackgroundColor(table, Qt::transparent);
    table->setDataSource(this);
    table->setDelegate(this);
    // The refresh header lies from y -20 to 0, directly above the first row, so it is out of sight
    // until the list is pulled down.
    attachPagingViews(table, QRectF(0, -kHeaderHeight, v->width(), kHeaderHeight),
                      QRectF(0, 0, v->width(), kFooterHeight));
    table->show();

    // The city can change while the selection screen covers this list, so the handler only records
    // the choice and leaves loading to the next viewWillAppear.
    NotificationCenter::defaultCenter().addObserver(this, NotificationName::switch_city,
                                                    [this](const Notification &n) { onCityChanged(n.object); });
    m_needRefresh = true;
}

void LeaseVehicleViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The flag is cleared as the refresh starts, so coming back from a car's detail keeps the rows
    // already loaded. If the header or the table is missing the flag stays set, and a later
    // appearance tries again.
    if (m_needRefresh && m_header && m_tableView) {
        m_needRefresh = false;
        m_header->egoAutoRefreshScrollView(m_tableView);
    }
}

void LeaseVehicleViewController::btnAction()
{
    // The selection screen is created only when there is a navigation controller to take it.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"NewCitySelectViewController"_s), true);
}

void LeaseVehicleViewController::onCityChanged(const QVariant &city)
{
    m_needRefresh = true;
    // The notification may carry a CityListData or a JSON object or map. Both are brought to one
    // JSON object, so the id and the name are read in a single way below.
    const QJsonObject chosen = city.canConvert<CityListData>()
        ? ModelMapper::toJson(city.value<CityListData>())
        : ScreenRegistry::objectArgument(city);
    // No choice means no city filter: the id is reset, not set to "", and the label falls back to
    // the prompt. The refresh flag is already set at this point, so the list reloads in this case
    // as well.
    if (chosen.isEmpty()) {
        m_cityId.reset();
        if (m_cityLabel)
            m_cityLabel->setText(u"切换城市"_s);
        return;
    }
    m_cityId = chosen.value(u"cityId"_s).toString();
    if (m_cityLabel)
        m_cityLabel->setText(chosen.value(u"cityName"_s).toString());
}

// Type 0 uses the given poiId even when it is empty. For other types the current vehicle's authId
// goes first and the sign-in detail's operatorDeptId is the fallback: with a vehicle whose authId
// is "A1" the result is "A1", with a blank authId it is the operatorDeptId, and with neither it is
// empty.
QString LeaseVehicleViewController::storeId() const
{
    if (m_type == 0)
        return m_poiId;
    const VehiclePtr vehicle = currentVehicle();
    if (vehicle && !vehicle->authId.isEmpty())
        return vehicle->authId;
    const auto *sign = signData();
    return sign && *sign ? (*sign)->operatorDeptId : QString();
}

void LeaseVehicleViewController::getData()
{
    const QString store = storeId();
    // begin() comes before curPageNo() is read, so the page number belongs to the load this ticket
    // stands for. The ticket goes out with the request and lets the reply handlers recognise an
    // outdated answer.
    const int ticket = m_paging.begin();
    // An empty store or an unset city is passed as Undefined, which keeps "no filter" apart from
    // an empty id. The 10 is the page size.
    startHttpConnectionWithRequestDataWithObject(
        NetProtocolDict::getLeaseVehicleInfoPageNoOnePageNumCityIdIpnoDataRangeStatus(
            store.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(store), m_paging.curPageNo(), 10,
            m_cityId ? QJsonValue(*m_cityId) : QJsonValue(QJsonValue::Undefined), QJsonValue::Undefined,
            QJsonValue::Undefined, u"1"_s),
        ticket);
}

void LeaseVehicleViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                   const QJsonObject &reply)
{
    // A refresh or a change of city can overtake an earlier request; its late answer must not mix
    // old rows into the new list.
    if (!isCurrentPage(connection))
        return;
    // Clearing comes before appending, otherwise a refresh would add its first page below the rows
    // of the previous load. For later pages the rows stay and the new ones follow them.
    clearForFirstPage(m_data);
    const LeaseVehicleInfo info = ModelMapper::fromJson<LeaseVehicleInfo>(reply);
    m_paging.pageArrived(reply);
    appendRows(m_data, info.detail.vehicleList);
}

void LeaseVehicleViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &)
{
    if (!isCurrentPage(connection))
        return;
    // The rows already loaded stay; the failure is shown in the footer and the error's own text is
    // not used.
    m_paging.failed();
    m_paging.showFooter(m_paging.texts().failed);
}

int LeaseVehicleViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

qreal LeaseVehicleViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

TableViewCell *LeaseVehicleViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // Everything that is the same for all rows is built here once. What depends on the car is set
    // after this block on each call, because a reused cell still shows its former car.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        auto *selected = new QWidget;
        Fenwold::View::setBackgroundColor(selected, Fenwold::Color::colorWithHexString(u"#E7E7E7"_s));
        cell->setSelectedBackgroundView(selected);
        QWidget *host = cell->contentView();
        auto *arrow = new ImageView(Fenwold::Image::pixmapNamed(u"icon_detail"_s), host);
        arrow->setGeometry(290, 25, 20, 20);
        auto *container = new QWidget(host);
        container->setGeometry(10, 5, 300, 60);
        auto *frame = new QWidget(container);
        frame->setGeometry(10, 2, 75, 56);
        // The border is 0.5 wide on screens of 640 x 960 or 640 x 1136 pixels and 1 on others.
        const QSize mode = Fenwold::Screen::currentModePixels();
        Fenwold::View::setBorder(frame, Fenwold::Color::colorWithHexString(u"#A0A0A0"_s),
                                 mode == QSize(640, 960) || mode == QSize(640, 1136) ? 0.5 : 1);
        auto *image = new KZImageView(frame);
        image->setGeometry(2, 2, 71, 52);
        image->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        Fenwold::View::setTag(image, kPictureTag);
        auto *title = new Label(container);
        title->setGeometry(95, 4, 180, 20);
        title->setFont(Fenwold::Label::pixelFont(14, true));
        Fenwold::View::setTag(title, kTitleTag);
        auto *rent = new RichTextLabel(container);
        rent->setGeometry(95, 22, 180, 20);
        rent->setFont(Fenwold::Label::pixelFont(12));
        Fenwold::View::setTag(rent, kRentTag);
        greyLabel(container, QRect(95, 40, 40, 20), kColorTag);
        greyLabel(container, QRect(135, 40, 40, 20), kDisplacementTag);
        greyLabel(container, QRect(175, 40, 130, 20), kStoreTag);
    }
    // value() gives a default LeaseCar for a row outside the list, where at() would assert.
    const LeaseCar car = m_data.value(indexPath.row);
    QWidget *host = cell->contentView();
    if (auto *image = tagged<KZImageView>(host, kPictureTag)) {
        // The former car's picture is removed first, so it cannot stand beside the new car's
        // texts. A car without an address then gets the default picture, which also serves as the
        // placeholder while a real one loads.
        image->setImage(QPixmap());
        if (car.picUrl.isEmpty())
            image->setImage(Fenwold::Image::pixmapNamed(u"default_car"_s));
        else
            image->setImageWithURL(car.picUrl, Fenwold::Image::pixmapNamed(u"default_car"_s));
    }
    if (auto *title = tagged<Label>(host, kTitleTag))
        title->setText(car.productName);
    if (auto *rent = tagged<RichTextLabel>(host, kRentTag))
        rent->setText(rentMarkup(car.dailyRentPrice));
    if (auto *color = tagged<Label>(host, kColorTag))
        color->setText(car.color);
    if (auto *displacement = tagged<Label>(host, kDisplacementTag))
        displacement->setText(car.engineDisplacementText());
    if (auto *store = tagged<Label>(host, kStoreTag))
        store->setText(car.deptName);
    return cell;
}

void LeaseVehicleViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Done before the range check, so the highlight goes away even when the tap leads nowhere.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_data.size())
        return;
    // The key "leaseCar" and the JSON form are what the detail screen's registration reads; the
    // two places must agree.
    if (NavigationController *nav = navigationController())
        nav->pushViewController(ScreenRegistry::create(u"LeaseVehicleDetailViewController"_s,
                                                       {{u"leaseCar"_s, ModelMapper::toJson(m_data.at(indexPath.row))}}),
                                true);
}
