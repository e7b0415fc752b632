/*
 * Shows one used car: a strip of pictures with title and page control on top, and below it a table
 * of twelve rows with the data, the description and two buttons. viewDidLoad builds everything and
 * then sends the request, so the table first appears with placeholder values. The reply is kept in
 * m_info, from which the phone number, the description and its height are derived before the table
 * is reloaded and the strip filled. Scrolling the strip moves the page control and the page
 * control moves the strip, both through PictureStrip. The buttons lead to the dealer's page and to
 * the dialler.
 */
#include "UsedVehicleDetailViewController.h"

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
#include "PageControl.h"
#include "PhoneLink.h"
#include "PictureStrip.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "TaggedViews.h"
#include "UsedVehicleViewController.h"
#include "Utility.h"
#include "Vehicle.h"

#include <QFontMetrics>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// Argument "usedCar": a UsedCar, or its JSON map.
const bool velmorScreen_UsedVehicleDetailViewController = [] {
    ScreenRegistry::registerScreen(u"UsedVehicleDetailViewController"_s, {u"usedCar"_s},
                                   [](const QVariantMap &arguments) {
        const QVariant value = arguments.value(u"usedCar"_s);
        // The exact type decides: a UsedCar is used directly, everything else is converted from
        // JSON.
        const UsedCar car = value.metaType() == QMetaType::fromType<UsedCar>()
                                ? value.value<UsedCar>()
                                : ModelMapper::fromJson<UsedCar>(ScreenRegistry::objectArgument(value));
        return UsedVehicleDetailViewController::initWithUsedCar(car);
    });
    return true;
}();

const QString kCell = u"Cell"_s;
const QString kDash = u"--"_s;
constexpr int kStripHeight = 163;
// The strip of 163 plus the bar of 25 below it; the table begins at this height.
constexpr int kTopHeight = 188;
// Rows 0 to 9 are name and value pairs, 10 is the description and 11 the buttons. A new row means
// changing rowName, rowValue and the two row constants together.
constexpr int kRows = 12;
constexpr int kDescriptionRow = 10;
constexpr int kButtonRow = 11;

QString orDash(const QString &text)
{
    return Fenwold::String::isStringEmpty(text) ? kDash : text;
}

// Height of the text wrapped to 290 points, the width of the description label, and never less
// than 50: a text 18 high gives 50, one 120 high gives 120. The 20000 leaves room for long texts.
int textHeight(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int h = metrics.boundingRect(QRect(0, 0, 290, 20000), Qt::TextWordWrap, text).height();
    return h > 50 ? h : 50;
}

QWidget *hairline(QWidget *parent, const QRectF &frame, int tag)
{
    auto *line = new QWidget(parent);
    // Widgets have whole-number sizes, and int(0.7) is 0, which would make the line vanish; the
    // max turns it into 1.
    line->setGeometry(QRect(frame.topLeft().toPoint(), QSize(std::max(1, int(frame.width())), std::max(1, int(frame.height())))));
    Fenwold::View::setBackgroundColor(line, Fenwold::Color::colorWithHexString(u"#B6B6B6"_s));
    Fenwold::View::setTag(line, tag);
    return line;
}
} // namespace

UsedVehicleDetailViewController::UsedVehicleDetailViewController(const UsedCar &usedCar, QObject *parent)
    : BaseViewController(parent), m_usedCar(usedCar)
{
}

UsedVehicleDetailViewController *UsedVehicleDetailViewController::initWithUsedCar(const UsedCar &usedCar)
{
    return new UsedVehicleDetailViewController(usedCar);
}

QString UsedVehicleDetailViewController::rowName(int row)
{
    static const QStringList names{u"当前价格:"_s, u"市场价格:"_s, u"上牌日期:"_s, u"已用年限:"_s,
                                   u"行驶里程:"_s, u"变速箱:"_s,   u"驱动方式:"_s, u"内饰颜色:"_s,
                                   u"车辆产地:"_s, u"出厂日期:"_s, u"车辆描述:"_s};
    // There are eleven names, so the button row, 11, gets an empty text from value().
    return names.value(row);
}

QString UsedVehicleDetailViewController::rowValue(const UsedCarDetail &detail, int row)
{
    // Price and market price test for emptiness before the unit is added, since otherwise a
    // missing price would read as a bare "万". Age and distance are printed as they come. Rows 10
    // and 11 have no value text and take the default branch.
    switch (row) {
    case 0: return Fenwold::String::isStringEmpty(detail.price) ? kDash : u"%1 万"_s.arg(detail.price);
    case 1: return Fenwold::String::isStringEmpty(detail.marketPrice) ? kDash : u"%1 万"_s.arg(detail.marketPrice);
    case 2: return orDash(detail.licenseDate);
    case 3: return u"%1 年"_s.arg(detail.age);
    case 4: return u"%1 公里"_s.arg(detail.distanceRun);
    case 5: return Vehicle::transmissionTypeDes(detail.transmissionType);
    case 6: return Vehicle::driveModeDes(detail.driveType);
    case 7: return orDash(detail.innerColor);
    case 8: return orDash(detail.producingArea);
    case 9: return orDash(detail.producingDate);
    default: return {};
    }
}

// The result goes into m_contentHight, which sets the height of the description row.
int UsedVehicleDetailViewController::descriptionHeight(const QString &text)
{
    return textHeight(text, Fenwold::Label::defaultFont(1, false));
}

void UsedVehicleDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"车源详情"_s);
    QWidget *v = view();
    Fenwold::View::setBackgroundColor(v, Fenwold::Color::colorWithHexString(u"#F1EEEB"_s));
    auto *top = new QWidget(v);
    top->setGeometry(0, 0, v->width(), kStripHeight);
    Fenwold::View::setBackgroundColor(top, Fenwold::Color::colorWithHexString(u"80444444"_s));
    // Makes `top` taller by the bar, so its final height is kTopHeight and not the kStripHeight
    // set above.
    initADViews(top);
    top->show();

    auto *table = new TableView(TableView::Style::Plain, v);
    // Takes the space left under the bar; the max avoids a negative height when there is none.
    table->setGeometry(0, kTopHeight, v->width(),
                       std::max(0, visibleHeight() - kTopHeight));
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    Fenwold::View::setBackgroundColor(table, Qt::transparent);
    table->setAllowsSelection(false);
    table->setDataSource(this);
    table->setDelegate(this);
    m_tableView = table;
    table->show();

    // Comes last because the reply writes into the title, the table and the strip built above.
    getSecondhandVehicleInfo();
}

void UsedVehicleDetailViewController::initADViews(QWidget *top)
{
    const int w = top->width();
    m_topScrollView = new ScrollView(top);
    m_topScrollView->setGeometry(0, 0, w, kStripHeight);
    m_topScrollView->setPagingEnabled(true);
    m_topScrollView->setShowsHorizontalScrollIndicator(false);
    // Brings the scrolling to scrollViewDidScroll, which keeps the page control in step.
    m_topScrollView->setScrollDelegate(this);
    auto *bar = new ImageView(top);
    bar->setImage(Fenwold::Image::stretchable(Fenwold::Image::pixmapNamed(u"transbar"_s), 1, 1));
    bar->setGeometry(0, kStripHeight, w, kTopHeight - kStripHeight);
    bar->setUserInteractionEnabled(true); // its page control takes clicks
    const QFont bold = Fenwold::Label::defaultFont(0, true);
    m_topTitle = new ::Label(bar);
    m_topTitle->setGeometry(5, 0, 200, 25);
    m_topTitle->setFont(bold);
    m_topTitle->setTextColor(Qt::white);
    m_topTitle->setBackgroundColor(Qt::transparent);
    m_topTitle->setAdjustsFontSizeToFitWidth(true);
    m_pageControl = new PageControl(bar);
    m_pageControl->setGeometry(230, 0, 85, 25);
    // The opposite direction: a click on the page control moves the strip.
    connect(m_pageControl, &PageControl::valueChanged, this, [this] { changePage(); });
    // The bar lies at y = 163, just below the height `top` was given at first. A child widget is
    // clipped to its parent, so without this the bar would not be seen or clickable.
    top->resize(w, kTopHeight);
}

void UsedVehicleDetailViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    const QList<ViewController *> stack = nav->viewControllers();
    // Needs a screen underneath and this one on top. The size test also protects the index below:
    // with three screens in the stack, at(1) is the one beneath.
    if (stack.size() < 2 || stack.last() != this)
        return;
    // Closes the side panel of the list when the list lies directly beneath. With another kind of
    // screen there the cast gives null and nothing happens.
    if (auto *list = qobject_cast<UsedVehicleViewController *>(stack.at(stack.size() - 2)))
        list->closeSideViewController();
}

void UsedVehicleDetailViewController::getSecondhandVehicleInfo()
{
    setShowProgressHUD(true);
    // The record number and the source, both from the car passed in, together select the entry.
    startHttpConnectionWithRequestDataWithURL(
        NetProtocolDict::getUsedVehicleDetailInfoSource(m_usedCar.recUid, m_usedCar.source), ApiAddress::url().toString());
}

void UsedVehicleDetailViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &reply)
{
    // Stored first, because the cells and reloadTopScrollViewContent read m_info.
    m_info = ModelMapper::fromJson<UsedVehicleDetailInfo>(reply);
    if (m_topTitle)
        m_topTitle->setText(m_info->detail.productName);
    m_phoneNum = m_info->detail.mobilephone;
    m_contenStr = m_info->detail.vehicleDesc;
    // Must be set before reloadData, since the height of the description row is taken from it.
    m_contentHight = descriptionHeight(m_contenStr);
    if (m_tableView)
        m_tableView->reloadData();
    reloadTopScrollViewContent();
}

void UsedVehicleDetailViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // m_info is left untouched, so after a failed first request the rows keep their placeholders.
    Utility::showHttpErrorMessage(error);
}

void UsedVehicleDetailViewController::reloadTopScrollViewContent()
{
    // Without a reply there are no addresses, and without the strip no place for the pictures.
    if (!m_topScrollView || !m_info)
        return;
    m_topArray = m_info->detail.picUrls();
    PictureStrip::fill(m_topScrollView, m_pageControl, m_pictures, m_topArray, Fenwold::Image::pixmapNamed(u"default_car1"_s));
}

void UsedVehicleDetailViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    // This object is the delegate of the table as well, so the sender is checked before the page
    // control follows.
    if (scrollView == m_topScrollView)
        PictureStrip::followScroll(m_topScrollView, m_pageControl);
}

void UsedVehicleDetailViewController::changePage()
{
    PictureStrip::showPage(m_topScrollView, m_pageControl);
}

void UsedVehicleDetailViewController::storeDetail()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    // Before the reply the store page opens without a department.
    QVariantMap arguments;
    if (m_info) {
        arguments.insert(u"deptId"_s, m_info->detail.deptId);
        // The source comes from the reply here, not from the car the screen was opened with.
        arguments.insert(u"source"_s, m_info->detail.source);
    }
    nav->pushViewController(ScreenRegistry::create(u"BusinessViewController"_s, arguments), true);
}

// Shared by tellPhone and call. The number is empty until a reply has come, so a press before that
// does nothing.
void UsedVehicleDetailViewController::dial(const QString &number)
{
    // A number that forms no valid address (one with blanks in it) dials nothing.
    if (number.isEmpty() || number.contains(QRegularExpression(u"\\s"_s)))
        return;
    PhoneLink::dial(number, PhoneLink::Prompt);
}

void UsedVehicleDetailViewController::tellPhone()
{
    // Uses the copy that is also the title of the phone button, so the number dialled is the one
    // shown.
    dial(m_phoneNum);
}

void UsedVehicleDetailViewController::call()
{
    dial(m_info ? m_info->detail.mobilephone : QString());
}

int UsedVehicleDetailViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    // Fixed, whether or not a reply has come; missing data shows in the values and not in the
    // number of rows.
    return kRows;
}

qreal UsedVehicleDetailViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // The 40 extra points hold the name line above the description, whose label starts at y = 30.
    // A text measured at 120 gives a row of 160.
    return indexPath.row == kDescriptionRow ? m_contentHight + 40 : 40;
}

TableViewCell *UsedVehicleDetailViewController::tableViewCellForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // One kind of cell serves all twelve rows: each cell holds the parts for data, description and
    // buttons, and the code further down shows those its row needs.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        QWidget *host = cell->contentView();
        ::Label *name = Fenwold::Label::labelDefaultWithFrame(QRect(10, 5, 110, 30));
        // Qt hides a widget when its parent changes; setVisible below shows the name again in rows
        // other than the button row.
        name->setParent(host);
        Fenwold::View::setTag(name, kNameTag);
        auto *value = new ::Label(host);
        value->setGeometry(130, 5, 180, 30);
        value->setFont(Fenwold::Label::defaultFont(0, false));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setBackgroundColor(Qt::transparent);
        Fenwold::View::setTag(value, kValueTag);
        hairline(host, QRectF(130, 0, 0.7, 40), kVerticalLineTag);
        hairline(host, QRectF(0, 0, 320, 0.7), kTopLineTag); // drawn above the row on the phone; inside it here
        // At y = 39 the line takes the last point of a row 40 high.
        hairline(host, QRectF(0, 39, 320, 0.7), kBottomLineTag);
        auto *description = new ::Label(host);
        description->setGeometry(15, 30, 290, 50);
        description->setFont(Fenwold::Label::defaultFont(0, false));
        // 0 means no limit, so the description may wrap over as many lines as it needs.
        description->setNumberOfLines(0);
        description->setTextColor(Qt::black);
        description->setBackgroundColor(Qt::transparent);
        Fenwold::View::setTag(description, kDescriptionTag);
        auto *merchant = new Button(host);
        merchant->setGeometry(7, 3, 146, 33);
        merchant->setBackgroundImage(Fenwold::Image::pixmapNamed(u"new_bsk_4s_used_button_business_bg"_s));
        merchant->setTitle(u"商家详情"_s);
        merchant->setFont(Fenwold::Label::defaultFont(1, false));
        Fenwold::View::setTag(merchant, kMerchantTag);
        // Connected while the cell is built and not on each fill; otherwise a reused cell would
        // open the page several times for one click.
        connect(merchant, &Button::clicked, this, &UsedVehicleDetailViewController::storeDetail);
        auto *phone = new Button(host);
        phone->setGeometry(167, 3, 146, 33);
        phone->setBackgroundImage(Fenwold::Image::pixmapNamed(u"new_bsk_4s_used_button_call_bg"_s));
        phone->setContentHorizontalAlignment(Qt::AlignLeft);
        // Moves the left-aligned number 45 points in from the edge.
        phone->setContentEdgeInsets(Button::EdgeInsets{0, 45, 0, 0});
        phone->setFont(Fenwold::Label::defaultFont(1, false));
        Fenwold::View::setTag(phone, kCallTag);
        connect(phone, &Button::clicked, this, &UsedVehicleDetailViewController::tellPhone);
        auto *background = new ImageView(Fenwold::Image::pixmapNamed(u"new_bsk_4s_used_button_bg"_s));
        Fenwold::View::setTag(background, kBackgroundTag);
        cell->setBackgroundView(background);
    }
    // From here on everything that differs between rows is set again, because a reused cell may
    // last have been a row of another kind.
    QWidget *host = cell->contentView();
    const int row = indexPath.row;
    const bool buttons = row == kButtonRow;
    // Before the reply an empty detail stands in, and its empty texts come out as "--".
    const UsedCarDetail detail = m_info ? m_info->detail : UsedCarDetail();
    auto *name = viewWithTag<::Label>(host, kNameTag);
    auto *value = viewWithTag<::Label>(host, kValueTag);
    name->setText(rowName(row));
    value->setText(rowValue(detail, row));
    name->setVisible(!buttons);
    value->setVisible(!buttons);
    viewWithTag<QWidget>(host, kBottomLineTag)->setVisible(!buttons);
    QWidget *vertical = viewWithTag<QWidget>(host, kVerticalLineTag);
    vertical->setVisible(!buttons);
    vertical->setGeometry(220, 0, 1, 40);
    auto *description = viewWithTag<::Label>(host, kDescriptionTag);
    description->setVisible(row == kDescriptionRow);
    if (row == kDescriptionRow) {
        description->setText(m_contenStr);
        // A reused label may have the height of an earlier text, so it is measured anew with the
        // label's own font.
        description->setGeometry(15, 30, 290, textHeight(m_contenStr, description->font()));
    }
    auto *merchant = viewWithTag<Button>(host, kMerchantTag);
    auto *phone = viewWithTag<Button>(host, kCallTag);
    merchant->setVisible(buttons);
    phone->setVisible(buttons);
    phone->setTitle(m_phoneNum);
    // The background picture belongs to the button row and is hidden in the others.
    if (cell->backgroundView())
        cell->backgroundView()->setVisible(buttons);
    return cell;
}
