/*
 * Lays three data pages side by side in a horizontally paged scroll view and keeps the tab strip
 * in step with it. The strip's selected index is the record of which page is current. A tab click
 * only moves the scroll offset; the scroll callbacks turn the offset back into an index, and
 * showPage stores it and tells that page it is appearing. A vehicle change either reloads the
 * three pages or empties them, depending on whether this screen is on top.
 */
#include "VehicleFuelAnaViewController.h"

#include "FenwoldImage.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Utility.h"
#include "VehicleMonthDataViewController.h"
#include "VehicleRangeDataViewController.h"

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(VehicleFuelAnaViewController)

VehicleFuelAnaViewController::VehicleFuelAnaViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// The tabs, the slots in the scroll view and this switch share one index order, so they must
// change together. An index outside 0 to 2 gives null, which the callers test for.
BaseViewController *VehicleFuelAnaViewController::page(int index) const
{
    switch (index) {
    case 0:
        return m_day;
    case 1:
        return m_week;
    case 2:
        return m_month;
    default:
        return nullptr;
    }
}

void VehicleFuelAnaViewController::readyNavigationBar()
{
    BaseViewController::readyNavigationBar();
    readyVehicleChoiceBarButtonItem();
}

void VehicleFuelAnaViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"数据"_s);
    m_firstShow = true;
    QWidget *v = view();
    const int w = v->width();

    m_navigationTabView = new MultiNavigationView(w, stripHeight, 3, 0, v);
    m_navigationTabView->setNavigationDelegate(this);
    m_navigationTabView->setBackgroundColor(Qt::white);
    m_navigationTabView->setShowBottomSelectedView(false);
    const QImage header = Fenwold::Image::imageNamed(u"dataimgbg"_s);
    const QColor darkText(Qt::black); // the platform's dark text colour
    const QStringList titles{u"日数据"_s, u"周数据"_s, u"月数据"_s};
    for (int i = 0; i < titles.size(); ++i) {
        MultiNavigationItemView *tab = m_navigationTabView->addItem(titles.at(i), false);
        // Samples the image at the centre of this tab's third, on row 3 or the last row of a
        // shorter image: a width of 600 gives x = 100, 300 and 500. A null image has no valid
        // pixel, so the fixed green is used.
        const QPoint at((2 * i + 1) * header.width() / 6, qMin(3, header.height() - 1));
        const QColor selected = header.valid(at) ? header.pixelColor(at) : QColor(0x48, 0xA2, 0x23);
        tab->setBackgroundImage(QPixmap::fromImage(Fenwold::Image::imageWithColor(selected, QSizeF(1, 1))),
                                MultiNavigationItemView::Selected);
        tab->setBackgroundImage(QPixmap::fromImage(Fenwold::Image::imageWithColor(Qt::white, tab->frame().size())),
                                MultiNavigationItemView::Normal);
        tab->setTextColor(darkText, MultiNavigationItemView::Normal);
        tab->setTextColor(Qt::white, MultiNavigationItemView::Selected);
    }
    m_navigationTabView->setCurrentSelectedIndex(0);
    m_navigationTabView->show();

    const int height = visibleHeight() - stripHeight;
    m_contentView = new ScrollView(v);
    m_contentView->setGeometry(0, stripHeight, w, std::max(0, height));
    // Page i starts at offset i * w: with w = 375 the content is 1125 wide and the pages sit at 0,
    // 375 and 750.
    m_contentView->setContentSize(QSizeF(3.0 * w, m_contentView->height()));
    m_contentView->setShowsHorizontalScrollIndicator(false);
    m_contentView->setShowsVerticalScrollIndicator(false);
    m_contentView->setScrollDelegate(this);
    m_contentView->setPagingEnabled(true);
    m_contentView->setBounces(false);
    const QRect slot(0, 0, w, m_contentView->height());

    m_day = new VehicleDayDataViewController(slot, this);
    m_contentView->addContentSubview(m_day->view(), slot);
    // Index 0 is already selected, so no index change will announce the day page. The other two
    // are told when they become current.
    m_day->viewWillAppear(true);
    m_week = new VehicleWeekDataViewController(slot, this);
    m_contentView->addContentSubview(m_week->view(), slot.translated(w, 0));
    m_month = new VehicleMonthDataViewController(slot, this);
    m_month->setNaviVC(navigationController());
    m_contentView->addContentSubview(m_month->view(), slot.translated(2 * w, 0));
    m_contentView->show();

    QPointer<VehicleFuelAnaViewController> self(this);
    observeApplicationState({}, [self] {
        if (self)
            self->applicationWillEnterForeground();
    });
}

void VehicleFuelAnaViewController::currentPageWillAppear()
{
    if (!currentVehicle() || !m_navigationTabView)
        return;
    if (BaseViewController *current = page(m_navigationTabView->currentSelectedIndex()))
        current->viewWillAppear(true);
}

void VehicleFuelAnaViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // The navigation controller may still have been null in viewDidLoad; the month page needs it
    // to push the statistics screen.
    if (m_month && !m_month->naviVC())
        m_month->setNaviVC(navigationController());
    currentPageWillAppear();
}

void VehicleFuelAnaViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The flag drops after the first appearance whatever the outcome, so coming back without a
    // vehicle does not ask again.
    if (m_firstShow && !currentVehicle()) {
        QPointer<VehicleFuelAnaViewController> self(this);
        Utility::showAlertWithTitile(
            QString(), noVehicleMessage(),
            [self](int index, AlertView *) {
                if (self && index == 0)
                    self->gotoAddVehiclePage();
            },
            {u"前往"_s, u"取消"_s});
    }
    m_firstShow = false;
}

void VehicleFuelAnaViewController::applicationWillEnterForeground()
{
    currentPageWillAppear();
}

void VehicleFuelAnaViewController::gotoAddVehiclePage()
{
    pushScreen(ScreenRegistry::create(u"AddVehicleViewController"_s));
}

void VehicleFuelAnaViewController::onVehicleChoiced(const Notification &)
{
    NavigationController *nav = navigationController();
    const bool onTop = nav && nav->topViewController() == this;
    // Pages off to the side are reloaded too. When another screen covers this one, reset sends no
    // request for the month page; it loads on its next viewWillAppear.
    if (onTop) {
        m_day->refreshData();
        m_week->refreshData();
        m_month->refreshData();
    } else {
        m_day->reset();
        m_week->reset();
        m_month->reset();
    }
}

void VehicleFuelAnaViewController::multiNavigationItemClick(MultiNavigationView *view, MultiNavigationItemView *,
                                                            int itemIndex)
{
    if (itemIndex == view->currentSelectedIndex() || !m_contentView)
        return;
    // The strip's index is left alone here; scrollViewDidScroll picks up the new offset. Tab 2 at
    // width 375 means x = 750.
    m_contentView->setContentOffset(QPointF(itemIndex * m_contentView->width(), m_contentView->contentOffset().y()));
}

void VehicleFuelAnaViewController::showPage(int index)
{
    m_navigationTabView->setCurrentSelectedIndex(index);
    if (BaseViewController *target = page(index))
        target->viewWillAppear(true);
}

void VehicleFuelAnaViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (scrollView != m_contentView || scrollView->width() <= 0)
        return;
    // Rounds to the nearer page: at width 375, offset 187 is still page 0 and 188 is page 1.
    // Comparing with the strip's index makes showPage run once per crossing, not on each scroll
    // step.
    const int index = int(scrollView->contentOffset().x() / scrollView->width() + 0.5);
    if (index != m_navigationTabView->currentSelectedIndex())
        showPage(index);
}

void VehicleFuelAnaViewController::scrollViewDidEndDecelerating(ScrollView *scrollView)
{
    if (scrollView != m_contentView || scrollView->width() <= 0)
        return;
    // Truncates instead of rounding. At rest on an exact page edge, 750 / 375 = 2, this matches
    // the index set while scrolling and nothing more happens.
    const int index = int(scrollView->contentOffset().x() / scrollView->width());
    if (index == m_navigationTabView->currentSelectedIndex())
        return;
    scrollView->setContentOffset(QPointF(index * scrollView->width(), scrollView->contentOffset().y()));
    showPage(index);
}
