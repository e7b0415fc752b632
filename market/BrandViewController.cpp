/*
 * Shows the car brands in lettered sections and drives a side panel with the series of the tapped
 * brand. viewDidLoad() builds the table, the letter badge and the closed panel, and then starts
 * the first refresh. The request leaves through getBrandData() and its answer arrives in
 * replyArrived(), which regroups the brands and reloads the table. Sections, rows and index
 * letters all come from m_brandsData, so they stay in step. A tapped row sets m_curBrand and opens
 * or refills the panel; a second tap on the same brand closes it.
 */
#include "BrandViewController.h"

#include "AppDelegate.h"
#include "AppWindow.h"
#include "ClockAnimation.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldView.h"
#include "KZImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "SeriesViewController.h"
#include "ServerPictures.h"
#include "SessionReplies.h"
#include "TaggedViews.h"
#include "UserData.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(BrandViewController)

namespace {
const QString kCell = u"BrandCell"_s;
constexpr int kPanelWidth = 240;
constexpr int kPanelOpenX = 80;
constexpr int kIndicatorSize = 61;
enum CellTag { kLogoTag = 1000, kNameTag };

} // namespace

BrandViewController::BrandViewController(QObject *parent) : CatalogueListViewController(parent)
{
    m_indicatorAnimation = new ClockAnimation(this);
}

// If the window has already destroyed the label, the QPointer reads null and the delete does
// nothing.
BrandViewController::~BrandViewController()
{
    // The indicator lives in the window, not in this screen's view.
    delete m_indexIndicator.data();
}

QStringList BrandViewController::indexTitles() const
{
    QStringList titles;
    for (const auto &section : m_brandsData)
        titles << section.key;
    return titles;
}

qreal BrandViewController::indexIndicatorOpacity() const
{
    // No badge counts as invisible, while a badge without an opacity effect counts as fully
    // visible.
    if (!m_indexIndicator)
        return 0;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_indexIndicator->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

QString BrandViewController::logoAddress(const Brand &brand)
{
    const QString base = vehicleIconBase();
    return base + brand.logoPath;
}

int BrandViewController::screenWidth() const
{
    // Before the view is loaded a width of 320 is assumed; asking for the view here would load it
    // as a side effect.
    return viewIfLoaded() ? viewIfLoaded()->width() : 320;
}

void BrandViewController::viewDidLoad()
{
    CatalogueListViewController::viewDidLoad();
    setTitle(u"在售车型"_s);
    QWidget *v = view();
    buildTable(QRect(0, 0, v->width(), v->height()), TableView::Style::Plain);

    // Without a key window the badge falls back to this screen's own view, and is then measured
    // and centred by that view.
    QWidget *host = AppWindow::keyWindow();
    m_indexIndicator = new ::Label(host ? host : v);
    // Centred on the screen (the window), not on the area under the bars.
    const QWidget *screenArea = host ? static_cast<const QWidget *>(host) : v;
    // Integer division: a window 320 wide puts the left edge at (320 - 61) / 2 = 129.
    m_indexIndicator->setGeometry((screenArea->width() - kIndicatorSize) / 2, (screenArea->height() - kIndicatorSize) / 2,
                                  kIndicatorSize, kIndicatorSize);
    m_indexIndicator->setFont(Fenwold::Label::defaultFont(29 - Fenwold::Label::baseFontSize, true));
    m_indexIndicator->setTextAlignment(Qt::AlignCenter);
    m_indexIndicator->setBackgroundColor(Qt::transparent);
    Fenwold::View::setBackgroundPattern(m_indexIndicator, Fenwold::Image::pixmapNamed(u"indicator_bg"_s));
    auto *effect = new QGraphicsOpacityEffect(m_indexIndicator);
    // The badge stays shown for its whole life and is hidden only by opacity 0, which
    // showIndexIndicator() raises and fades again.
    effect->setOpacity(0);
    m_indexIndicator->setGraphicsEffect(effect);
    // The badge lies over the list even while invisible, so clicks have to pass through it.
    m_indexIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indexIndicator->show();
    m_indexIndicator->raise();

    // The panel starts with its left edge on the view's right edge, which is the closed position
    // fetchSeriesWithBrand() tests for.
    m_seriesContainer = new KZSlideView(QRect(v->width(), 0, kPanelWidth, v->height()), v);
    Fenwold::View::setBackgroundColor(m_seriesContainer, QColor(Qt::white));
    m_seriesContainer->setDirection(KZSlideViewDirectionLeft);
    // For a view 320 wide the panel travels 320 - 80 = 240, its own width, and ends at x 80.
    m_seriesContainer->setSlideDistance(v->width() - kPanelOpenX);
    m_seriesContainer->setOrigin(QPointF(v->width(), 0));
    m_seriesContainer->setDelegate(this);
    m_seriesController = SeriesViewController::initWithNavigationController(navigationController());
    addChildViewController(m_seriesController);
    QWidget *seriesView = m_seriesController->view();
    seriesView->setGeometry(0, 0, kPanelWidth, v->height());
    m_seriesContainer->setContentView(seriesView);
    m_seriesContainer->show();
    m_seriesContainer->raise();

    // Has to come after buildTable(), because refresh() does nothing without the table and its
    // header.
    refresh();
}

void BrandViewController::getBrandData()
{
    setLoading(true);
    const AppDelegate *app = AppDelegate::sharedDelegate();
    const UserData *user = app ? app->userData().get() : nullptr;
    // Stays a JSON null when nobody is signed in or the session has no sign-in data.
    QJsonValue vspId;
    if (user && user->signData())
        vspId = user->signData()->vspId;
    startHttpConnectionWithRequestData(NetProtocolDict::getVehicleBrandInfoByVspId(vspId));
}

void BrandViewController::replyArrived(const QJsonObject &reply)
{
    m_brandInfo = ModelMapper::fromJson<VehicleBrandInfo>(reply);
    // The sections are replaced before the reload, since the table asks for its counts and cells
    // from m_brandsData. Rows hold their own brands, so m_curBrand is not affected by a new reply.
    m_brandsData = Fenwold::Sections::runs<Brand>(m_brandInfo->detail.dataList,
                                                  [](const Brand &b) { return b.sortTag; });
    if (tableView())
        tableView()->reloadData();
}

void BrandViewController::fetchSeriesWithBrand(const Brand &brand)
{
    // The series are refreshed even when the panel is already open, so choosing another brand
    // changes its content in place.
    if (m_seriesController)
        m_seriesController->refreshWithBrand(brand);
    // The panel is opened only from its resting place at or beyond the right edge, and not in the
    // middle of a slide.
    if (m_seriesContainer && m_seriesContainer->x() >= screenWidth() && !m_seriesContainer->isAnimating())
        m_seriesContainer->animatOpen();
}

void BrandViewController::hideSeriesTableView()
{
    if (m_seriesContainer && m_seriesContainer->x() <= screenWidth())
        m_seriesContainer->animatClose();
    // Forgetting the brand makes the next tap on the same row a new choice.
    m_curBrand.reset();
}

void BrandViewController::showIndexIndicator(const QString &title)
{
    if (!m_indexIndicator)
        return;
    m_indexIndicator->setText(title);
    // Raised on each use, because other widgets may have been put on top in the window since the
    // last time.
    m_indexIndicator->raise();
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_indexIndicator->graphicsEffect());
    if (!effect)
        return;
    // Shown at once, then faded out over the animation.
    effect->setOpacity(1);
    m_indicatorAnimation->stop();
    // The fade takes 500 ms; at progress 0.25 the opacity is 0.75. The callbacks hold the effect
    // through a QPointer because it goes away with the label, which the window may destroy first.
    m_indicatorAnimation->start(500, QEasingCurve::InOutQuad,
                                [effect = QPointer(effect)](qreal progress) {
                                    if (effect)
                                        effect->setOpacity(1 - progress);
                                },
                                [effect = QPointer(effect)] {
                                    if (effect)
                                        effect->setOpacity(0);
                                });
}

int BrandViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_brandsData.size());
}

int BrandViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // A section outside the list has no rows, which also covers the time before the first reply.
    return section >= 0 && section < m_brandsData.size() ? int(m_brandsData.at(section).items.size()) : 0;
}

QStringList BrandViewController::sectionIndexTitlesForTableView(TableView *)
{
    return indexTitles();
}

int BrandViewController::tableViewSectionForSectionIndexTitleAtIndex(TableView *, const QString &title, int index)
{
    showIndexIndicator(title);
    // There is one index title per section in the same order, so the title's index is the section
    // number.
    return index;
}

qreal BrandViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 54;
}

qreal BrandViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 20;
}

QWidget *BrandViewController::tableViewViewForHeaderInSection(TableView *, int section)
{
    // value() gives an empty section for a number outside the list, and so a header without a
    // title.
    return sectionHeaderView(m_brandsData.value(section).key, 320);
}

TableViewCell *BrandViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCell);
    // The subviews are built once per cell and found again by their tags when the cell is reused.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCell);
        auto *selected = new QWidget;
        Fenwold::View::setBackgroundColor(selected, Fenwold::Color::colorWithHexString(u"#E7E7E7"_s));
        cell->setSelectedBackgroundView(selected);
        auto *logo = new KZImageView(cell->contentView());
        logo->setGeometry(10, 7, 40, 40);
        Fenwold::View::setTag(logo, kLogoTag);
        auto *name = new ::Label(cell->contentView());
        name->setGeometry(60, 7, 220, 40);
        name->setFont(Fenwold::Label::defaultFont(20 - Fenwold::Label::baseFontSize, true));
        name->setBackgroundColor(Qt::transparent);
        Fenwold::View::setTag(name, kNameTag);
    }
    // An index outside the data yields an empty brand instead of failing. Logo and name are set on
    // every pass, since a reused cell still shows its former brand.
    const Brand brand = m_brandsData.value(indexPath.section).items.value(indexPath.row);
    if (auto *logo = viewWithTag<KZImageView>(cell->contentView(), kLogoTag))
        logo->setImageWithURL(logoAddress(brand), Fenwold::Image::pixmapNamed(u"default_car"_s));
    if (auto *name = viewWithTag<::Label>(cell->contentView(), kNameTag))
        name->setText(brand.name);
    return cell;
}

void BrandViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Checked here because at() below requires valid indexes.
    if (indexPath.section < 0 || indexPath.section >= m_brandsData.size()
        || indexPath.row < 0 || indexPath.row >= m_brandsData.at(indexPath.section).items.size())
        return;
    const Brand brand = m_brandsData.at(indexPath.section).items.at(indexPath.row);
    // In a view 320 wide the open panel has x 80 and width 240, and 80 + 240 = 320. During a slide
    // the sum differs, so a tap then counts as a choice and not as a close.
    const bool fullyOpen = m_seriesContainer
                           && m_seriesContainer->x() + m_seriesContainer->width() == screenWidth();
    if (fullyOpen && m_curBrand && m_curBrand->objectId == brand.objectId) {
        hideSeriesTableView();
        tableView->deselectRowAtIndexPath(indexPath, true);
        return;
    }
    // Stored before the panel is opened, so that the next tap can be compared with it.
    m_curBrand = brand;
    fetchSeriesWithBrand(brand);
}

void BrandViewController::kzSlideViewStateChanged(KZSlideView *, bool opened)
{
    // Only a close matters here: the row keeps its highlight while the panel is open and loses it
    // when the panel reports that it has closed.
    if (opened || !tableView())
        return;
    if (const auto selected = tableView()->indexPathForSelectedRow())
        tableView()->deselectRowAtIndexPath(*selected, true);
}

bool BrandViewController::kzSlideViewShouldInterruptTouchEventAtPoint(KZSlideView *slideView, const QPointF &point)
{
    // The point is in the panel's coordinates, tested against the panel's frame in the screen's.
    if (QRectF(slideView->geometry()).contains(point))
        return true;
    if (point.x() >= 0 && point.x() <= 320 && point.y() >= 140 && point.y() <= 200)
        return false;
    return true;
}
