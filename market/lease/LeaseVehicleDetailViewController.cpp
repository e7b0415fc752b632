/*
 * Shows one rental car: the LeaseCar handed over at construction fills the band over the pictures,
 * and a request keyed by its recUid fetches the full detail. viewDidLoad builds the views and then
 * sends that request; until the reply is in m_info, the value column shows the dash in each row. A
 * reply sets m_info, reloads the table and fills the pager, in that order, since both read from
 * m_info. The telephone button reads the same m_info, and the pager and the page control each
 * follow the other.
 */
#include "LeaseVehicleDetailViewController.h"

#include "Button.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PageControl.h"
#include "PictureStrip.h"
#include "PhoneLink.h"
#include "ScreenRegistry.h"
#include "ScrollView.h"
#include "TabBarController.h"
#include "Toast.h"
#include "Utility.h"
#include "Vehicle.h"

using namespace Qt::StringLiterals;

namespace {
// Argument: "leaseCar", the list's LeaseCar (a JSON object or map).
const bool velmorScreen_LeaseVehicleDetailViewController = [] {
    // Runs while the static objects are initialised, so the screen can be created by its name
    // without any call into this code beforehand.
    ScreenRegistry::registerScreen(u"LeaseVehicleDetailViewController"_s, {u"leaseCar"_s},
                                   [](const QVariantMap &arguments) {
        return new LeaseVehicleDetailViewController(
            ModelMapper::fromJson<LeaseCar>(ScreenRegistry::objectArgument(arguments.value(u"leaseCar"_s))));
    });
    return true;
}();

const QString kCell = u"CellIdentifier"_s;
// The cell's labels (20 high at y 10) and its bottom line at y 39 are laid out for this height, so
// the three change together.
constexpr int kRowHeight = 40;
constexpr int kBandHeight = 25;
const QString kDash = u"--"_s;

Label *whiteLabel(QWidget *parent, const QRect &frame, const QString &text)
{
    auto *label = new Label(text, parent);
    label->setGeometry(frame);
    label->setFont(Fenwold::Label::pixelFont(13));
    label->setTextColor(Qt::white);
    return label;
}

QWidget *line(QWidget *parent, const QRectF &frame)
{
    auto *view = new QWidget(parent);
    Fenwold::View::setBackgroundColor(view, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));
    view->setGeometry(qRound(frame.x()), qRound(frame.y()), std::max(1, qRound(frame.width())),
                      std::max(1, qRound(frame.height())));
    return view;
}

// A blank value gives the dash alone, without the unit: "200" with the format "%1 元/天" becomes
// "200 元/天", but "" becomes "--".
QString orDash(const QString &value, const QString &format = u"%1"_s)
{
    return Fenwold::String::isStringEmptyOrBlank(value) ? kDash : format.arg(value);
}
} // namespace

LeaseVehicleDetailViewController::LeaseVehicleDetailViewController(const LeaseCar &leaseCar, QObject *parent)
    : BaseViewController(parent), m_leaseCar(leaseCar)
{
}

// The position in this list is the row number. valueForRow must have the case of the same number,
// and the table takes its row count from here, so a label added without a case shows the dash.
QStringList LeaseVehicleDetailViewController::labels()
{
    return {u"所在城市"_s, u"所在门店"_s, u"日租金:"_s,   u"月租金:"_s,     u"押金:"_s,
            u"租赁公司:"_s, u"超时金额:"_s, u"超公里金额:"_s, u"配置:"_s,       u"颜色:"_s,
            u"发布城市:"_s, u"排量:"_s,     u"驱动方式:"_s,   u"变速箱类型:"_s};
}

QString LeaseVehicleDetailViewController::valueForRow(const std::optional<LeaseVehicleDetailInfo> &info, int row)
{
    if (!info)
        return kDash;
    const LeaseCarDetail &d = info->detail;
    switch (row) {
    case 0: return orDash(d.cityName);
    case 1: return orDash(d.deptName);
    case 2: return orDash(d.dailyRentPrice, u"%1 元/天"_s);
    case 3: return orDash(d.monthRentPrice, u"%1 元/月"_s);
    case 4: return orDash(d.deposit, u"%1 元"_s);
    case 5: return orDash(d.corpName);
    case 6: return orDash(d.timeoutPrice, u"%1 元/小时"_s);
    case 7: return orDash(d.mileoutPrice, u"%1 元/公里"_s);
    case 8: return orDash(d.vehicleDesc);
    case 9: return orDash(d.color);
    case 10: return orDash(d.cityName);
    // A figure ending in T stands as it is and others get the unit: "1.8T" stays "1.8T", "1.6"
    // becomes "1.6 L". A blank figure selects the second format but still ends as the dash,
    // because orDash tests the value first.
    case 11: return orDash(d.engineDisplacement, d.engineDisplacement.endsWith(u'T') ? u"%1"_s : u"%1 L"_s);
    // This row and the next bypass orDash: their text, also for a blank value, is what Vehicle
    // returns.
    case 12: return Vehicle::driveModeDes(d.driveMode);
    case 13: return Vehicle::transmissionTypeDes(d.transmissionType);
    default: return kDash;
    }
}

void LeaseVehicleDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"车辆详情"_s);
    QWidget *v = view();
    Fenwold::View::setBackgroundColor(v, Fenwold::Color::colorWithHexString(u"#F1EEEB"_s));
    setRightBarButtonItemWithTitleImageTargetAction(u"电话租车"_s, QString(), this, [this] { btnAction(); });
    const int w = v->width();

    m_imgContainer = new ScrollView(v);
    m_imgContainer->setGeometry(0, 0, w, kPagerHeight);
    Fenwold::View::setBackgroundColor(m_imgContainer, Fenwold::Color::colorWithHexString(u"#6D6D6D"_s));
    m_imgContainer->setPagingEnabled(true);
    m_imgContainer->setScrollDelegate(this);
    m_imgContainer->show();

    // Later siblings lie over earlier ones, so the band has to be created after the pager it
    // covers. With a pager 163 high and a band of 25 it starts at y 138 and ends where the table
    // begins.
    m_band = new QWidget(v);
    m_band->setGeometry(0, kPagerHeight - kBandHeight, w, kBandHeight);
    Fenwold::View::setBackgroundPattern(m_band, Fenwold::Image::pixmapNamed(u"transbar"_s));
    whiteLabel(m_band, QRect(10, 5, 150, 20), m_leaseCar.productName);
    // the displacement as the list writes it
    whiteLabel(m_band, QRect(160, 5, 150, 20), u"%1  %2"_s.arg(m_leaseCar.engineDisplacementText(), m_leaseCar.color));
    Label *price = whiteLabel(m_band, QRect(160, 5, 150, 20), m_leaseCar.dailyRentPrice);
    price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price->hide();
    m_pageControl = new PageControl(m_band);
    m_pageControl->setGeometry(235, 5, 75, 20);
    connect(m_pageControl, &PageControl::valueChanged, this, [this] { changePage(); });
    m_band->show();

    auto *table = new TableView(TableView::Style::Plain, v);
    // The table gets what is left below the pager: a visible height of 500 leaves 337, and one
    // under 163 gives 0 instead of a negative height.
    table->setGeometry(0, kPagerHeight, w,
                       std::max(0, visibleHeight() - kPagerHeight));
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    Fenwold::View::setBackgroundColor(table, Qt::transparent);
    table->setAllowsSelection(false);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;
    table->show();

    getRentVehicleInfo();
}

void LeaseVehicleDetailViewController::getRentVehicleInfo()
{
    startHttpConnectionWithRequestData(NetProtocolDict::getleasevehicleDetailInfo(m_leaseCar.recUid));
}

void LeaseVehicleDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    m_info = ModelMapper::fromJson<LeaseVehicleDetailInfo>(reply);
    // The pointer turns null if the table is destroyed, so a reply arriving after that still
    // stores the detail without touching the table.
    if (m_tableView)
        m_tableView->reloadData();
    refreshImages();
}

void LeaseVehicleDetailViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // m_info is left as it was, so after a failed first request the rows keep the dash and the
    // telephone button reports that there is no number.
    Utility::showHttpErrorMessage(error);
}

void LeaseVehicleDetailViewController::btnAction()
{
    // Before the detail has arrived the number is empty, which takes the same path as a car
    // without a number: a message and no dialling.
    const QString phone = m_info ? m_info->detail.mobilephone : QString();
    if (Fenwold::String::isStringEmptyOrBlank(phone)) {
        Toast::showText(u"租车电话号码不存在!"_s);
        return;
    }
    PhoneLink::dial(phone, PhoneLink::Prompt);
}

void LeaseVehicleDetailViewController::refreshImages()
{
    if (!m_info)
        return;
    // Blank addresses are dropped so that they take up no page: three addresses with one blank
    // hand two to the pager.
    QStringList addresses;
    for (const QString &address : m_info->detail.picUrl)
        if (!Fenwold::String::isStringEmptyOrBlank(address))
            addresses << address;
    // With no usable address the pager and its page control stay as they were.
    if (addresses.isEmpty())
        return;
    PictureStrip::fill(m_imgContainer, m_pageControl, m_pictures, addresses,
                       Fenwold::Image::pixmapNamed(u"default_car1"_s));
}

void LeaseVehicleDetailViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    // This object is the delegate of the table as well, so the sender is compared: only movement
    // of the pager may change the page control.
    if (scrollView == m_imgContainer)
        PictureStrip::followScroll(m_imgContainer, m_pageControl);
}

void LeaseVehicleDetailViewController::changePage()
{
    // The opposite direction to scrollViewDidScroll: here the page control has changed and the
    // pager is moved to match.
    PictureStrip::showPage(m_imgContainer, m_pageControl);
}

int LeaseVehicleDetailViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(labels().size());
}

qreal LeaseVehicleDetailViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

TableViewCell *LeaseVehicleDetailViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                               const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // The subviews are built once for each cell and found again by their tags. A reused cell still
    // carries the texts of its former row, so both texts are set on every call, after this block.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        QWidget *host = cell->contentView();
        auto *label = new Label(host);
        label->setGeometry(10, 10, 110, 20);
        label->setFont(Fenwold::Label::pixelFont(14));
        label->setTextColor(Qt::black);
        Fenwold::View::setTag(label, kLabelTag);
        auto *value = new Label(host);
        value->setGeometry(150, 10, 150, 20);
        value->setFont(Fenwold::Label::pixelFont(14));
        value->setTextColor(Qt::black);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The value has 150 pixels on one line, so a long text gets a smaller font instead of
        // being cut off.
        value->setAdjustsFontSizeToFitWidth(true);
        Fenwold::View::setTag(value, kValueTag);
        // The width is read when the cell is created; the lines of a reused cell keep it.
        const int w = view()->width();
        line(host, QRectF(130, 0, 0.7, kRowHeight));
        line(host, QRectF(0, 39, w, 0.7));
        // Above the row, on the previous row's bottom line: one hairline between two rows.
        line(host, QRectF(0, -1, w, 0.7));
    }
    QWidget *host = cell->contentView();
    if (auto *label = qobject_cast<Label *>(Fenwold::View::subViewWithTag(host, kLabelTag)))
        label->setText(labels().value(indexPath.row));
    if (auto *value = qobject_cast<Label *>(Fenwold::View::subViewWithTag(host, kValueTag)))
        value->setText(valueForRow(m_info, indexPath.row));
    return cell;
}
