/*
 * Builds a strip with two titles above a horizontally paged scroll view and keeps the two in step.
 * The strip comes first, because the pager takes its top edge from the strip's geometry. A new
 * selection goes to onSegmentChange, which shows both pages and starts a slide; the scroll
 * callbacks then work out the resting page from the content offset and hide the other one. The
 * child screens are created by name through ScreenRegistry and held in QPointers.
 */
#include "UserCenterViewController.h"

#include "FramedChildScreen.h"
#include "PageViews.h"
#include "ScreenRegistry.h"
#include "SegmentedControl.h"
#include "Utility.h"

VELMOR_REGISTER_SCREEN(UserCenterViewController)

namespace {
constexpr int kSegmentHeight = 44;
} // namespace

UserCenterViewController::UserCenterViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void UserCenterViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("个人中心"));
    createUI();
}

// createScrollView reads m_titleView's geometry, so createSeg has to run before it.
void UserCenterViewController::createUI()
{
    createSeg();
    createScrollView();
}

void UserCenterViewController::createSeg()
{
    QWidget *v = view();
    const QRect frame(0, 0, v->width(), kSegmentHeight);
    m_segmentControl = new SegmentedControl({QStringLiteral("个人信息"), QStringLiteral("车辆信息")});
    QFont font = m_segmentControl->font();
    font.setPixelSize(16);
    m_segmentControl->setFont(font);
    m_segmentControl->setTitleColors(Qt::black, Qt::black);
    m_segmentControl->setIndicatorStyle(SegmentedControl::IndicatorStyle::Stripe);
    m_segmentControl->setIndicatorColor(Utility::CPTColorWithHexString(QStringLiteral("#005bac")));
    m_segmentControl->setStripeHeight(2);
    m_segmentControl->setTintColor(Qt::white);
    // Qt paints a child widget's Window colour only with auto-fill on; without it the white set
    // below would not show.
    m_segmentControl->setAutoFillBackground(true);
    QPalette palette = m_segmentControl->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_segmentControl->setPalette(palette);
    // Selected before the signal is connected, so this initial choice can't start a slide.
    m_segmentControl->setSelectedSegmentIndex(0);
    connect(m_segmentControl, &SegmentedControl::valueChanged, this,
            [this]() { onSegmentChange(m_segmentControl); });

    m_titleView = new QWidget(v);
    m_titleView->setObjectName(QStringLiteral("titleView"));
    m_titleView->setGeometry(frame);
    m_segmentControl->setParent(m_titleView);
    m_segmentControl->setGeometry(0, 0, frame.width(), frame.height());
    // Changing a widget's parent hides it in Qt, so the control has to be shown again after the
    // move into the strip.
    m_segmentControl->show();
    m_titleView->show();
}

void UserCenterViewController::placeChild(ViewController *child, const QRect &frame)
{
    m_myScrollView->addContentSubview(child->view(), frame);
    // Each child fits its own content to the frame; a stand-in screen only takes the frame.
    if (auto *framed = dynamic_cast<FramedChildScreen *>(child))
        framed->setFrame(frame);
    else
        child->view()->setGeometry(frame);
    m_myScrollView->setContentFrame(child->view(), frame);
    child->view()->show();
}

void UserCenterViewController::createScrollView()
{
    m_settingVC = ScreenRegistry::create(QStringLiteral("SysSettingViewController"));
    m_vehicleInfoCon = ScreenRegistry::create(QStringLiteral("UserVehicleInfoViewController"));
    addChildViewController(m_settingVC);
    addChildViewController(m_vehicleInfoCon);
    // Child screens with their own appearance calls: each logs its own page too.
    for (ViewController *child : {m_settingVC.data(), m_vehicleInfoCon.data()}) {
        if (child)
            PageViews::setReports(child, true);
    }

    QWidget *v = view();
    // QRect::bottom() is the last row inside the rectangle: a strip at 0 with height 44 has its
    // bottom at 43, so the pager starts at 44.
    const int top = m_titleView->geometry().bottom() + 1;
    const int height = visibleHeight() - top;
    m_myScrollView = new ScrollView(v);
    m_myScrollView->setObjectName(QStringLiteral("myScrollView"));
    m_myScrollView->setGeometry(0, top, v->width(), height);
    // Two pages side by side: with a view 375 wide the content is 750 wide, and the second page
    // starts at x = 375.
    m_myScrollView->setContentSize(QSizeF(2 * v->width(), height));
    m_myScrollView->setPagingEnabled(true);
    m_myScrollView->setScrollEnabled(false);
    m_myScrollView->setShowsHorizontalScrollIndicator(false);
    m_myScrollView->setScrollDelegate(this);
    m_myScrollView->show();

    placeChild(m_settingVC, QRect(0, 0, m_myScrollView->width(), height));
    placeChild(m_vehicleInfoCon, QRect(v->width(), 0, m_myScrollView->width(), height));
    // Page 0 matches the segment selected in createSeg.
    showOnlyPage(0);
}

// When begin is false the call closes a transition opened earlier, and the other two arguments are
// not used.
void UserCenterViewController::forwardAppearanceTransition(bool begin, bool appearing, bool animated)
{
    for (ViewController *page : {m_settingVC.data(), m_vehicleInfoCon.data()}) {
        if (!page)
            continue;
        if (begin)
            page->beginAppearanceTransition(appearing, animated);
        else
            page->endAppearanceTransition();
    }
}

void UserCenterViewController::showOnlyPage(int index)
{
    // The pager does not scroll by the finger: the page not on screen can't be seen or reached.
    const QList<QPointer<ViewController>> pages{m_settingVC, m_vehicleInfoCon};
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i))
            pages.at(i)->view()->setVisible(i == index);
    }
}

void UserCenterViewController::onSegmentChange(SegmentedControl *sender)
{
    if (!sender || !m_myScrollView)
        return;
    const int index = sender->selectedSegmentIndex();
    QRectF target(QPointF(0, 0), m_myScrollView->size());
    target.moveLeft(index * m_myScrollView->width());
    // Already at the target: leaving before both pages are shown matters, since without a slide no
    // end callback would hide the second one again.
    if (target.x() == m_myScrollView->contentOffset().x())
        return;
    // Both pages show while the pager slides; the one left behind hides once it rests.
    for (ViewController *page : {m_settingVC.data(), m_vehicleInfoCon.data()}) {
        if (page)
            page->view()->setVisible(true);
    }
    m_myScrollView->scrollRectToVisible(target, true);
}

// The page is the offset divided by the page width: 375 / 375 gives 1. The width check keeps an
// empty pager from dividing by zero.
void UserCenterViewController::scrollViewDidEndScrollingAnimation(ScrollView *scrollView)
{
    if (scrollView == m_myScrollView && m_myScrollView->width() > 0)
        showOnlyPage(int(m_myScrollView->contentOffset().x() / m_myScrollView->width()));
}

// Does the same for a scroll that came to rest by itself, and also moves the bar's selection to
// the page reached when the two differ.
void UserCenterViewController::scrollViewDidEndDecelerating(ScrollView *scrollView)
{
    if (scrollView != m_myScrollView || m_myScrollView->width() <= 0)
        return;
    const int page = int(m_myScrollView->contentOffset().x() / m_myScrollView->width());
    showOnlyPage(page);
    if (page != m_segmentControl->selectedSegmentIndex())
        m_segmentControl->setSelectedSegmentIndex(page);
}
