/*
 * Runs a screen whose bottom bar of icon tabs switches between pages. Pages, icons and titles are
 * matched by position: buildTabs reads them once while the view loads, and from then on a tab's
 * place in m_tabs is the index of its page. Clicks and outside calls both end in tabSelectIndex,
 * which asks the delegate, swaps the page view, sends the appearance calls and slides the
 * indicator in two timed halves. Pictures may be set before or after loading, since their views
 * wait without a parent until the bar exists. A link object attached to each page leads back to
 * its controller.
 */
#include "KZTabBarController.h"

#include "ClockAnimation.h"
#include "Clock.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "ImageView.h"
#include "NavigationController.h"

#include <cmath>

namespace {
// One pointer shared by all controllers: a second install replaces the first. It is not owned, so
// it must be cleared with nullptr before the object behind it is destroyed.
KZTabBarControllerAdditions *g_additions = nullptr;

QPixmap pictureNamed(const QString &name)
{
    // An empty name gives a null pixmap without a lookup.
    return name.isEmpty() ? QPixmap() : Fenwold::Image::pixmapNamed(name);
}
} // namespace

// --- KZTab ---------------------------------------------------------------------------------------

KZTab::KZTab(const QString &icon, QWidget *parent)
    : Button(parent)
{
    setAdjustsImageWhenHighlighted(false);
    setBackgroundColor(Qt::transparent);
    setTitleFont(Fenwold::Label::defaultFont(-4, false));
    if (!icon.isEmpty()) {
        const QPixmap normal = pictureNamed(icon);
        setImage(normal, Normal);
        // Only the part after the last dot is cut: "home.png" gives "home_selected". With no dot
        // (-1) or a leading dot (0) the whole name is kept as the stem.
        const qsizetype dot = icon.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? icon.left(dot) : icon;
        setImage(pictureNamed(QStringLiteral("%1_selected").arg(stem)), Selected);
        const QSizeF size = ImageView::imageSize(normal);
        m_imageWidth = size.width();
        m_imageHeight = size.height();
    }
}

void KZTab::setFrame(const QRect &frame)
{
    setGeometry(frame);
    // Without a title the insets stay untouched and the icon keeps its ordinary place. The title
    // has to be set before this call, because its measured width goes into the image inset;
    // buildTabs keeps that order.
    if (titleForState(Normal).isEmpty())
        return;
    setImageEdgeInsets({-12, 0, 0, -titleSize().width()});
    setTitleEdgeInsets({24, -m_imageWidth, 0, 0});
}

// --- KZTabBarController ----------------------------------------------------------------------------

KZTabBarController::KZTabBarController(QObject *parent)
    : ContainerViewController(parent)
{
}

KZTabBarController::KZTabBarController(const QPixmap &backgroundImage, QObject *parent)
    : KZTabBarController(parent)
{
    setBackgroundImage(backgroundImage);
}

KZTabBarController::KZTabBarController(const QPixmap &backgroundImage, const QPixmap &indicatorImage, QObject *parent)
    : KZTabBarController(parent)
{
    setBackgroundImage(backgroundImage);
    setTabIndicatorImage(indicatorImage);
}

void KZTabBarController::installAdditions(KZTabBarControllerAdditions *additions)
{
    g_additions = additions;
}

QList<ViewController *> KZTabBarController::viewControllers() const
{
    // The list holds guarded pointers that turn null when a page dies. Skipping those means an
    // index into this result can differ from one into m_viewControllers until childDestroyed has
    // cleaned up.
    QList<ViewController *> out;
    for (const auto &c : m_viewControllers)
        if (c)
            out << c;
    return out;
}

void KZTabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    // Replaces the list only. Tabs are made in buildTabs, so this has to run before the view loads
    // for the pages to get tabs. Null entries are dropped, which moves later pages forward by one.
    m_viewControllers.clear();
    for (ViewController *c : controllers) {
        if (!c)
            continue;
        adoptChild(c);
        m_viewControllers << c;
    }
}

QList<KZTab *> KZTabBarController::tabs() const
{
    QList<KZTab *> out;
    for (const auto &t : m_tabs)
        if (t)
            out << t;
    return out;
}

void KZTabBarController::setBackgroundImage(const QPixmap &image)
{
    m_backgroundImage = image;
    // An existing view only gets the new picture and keeps its size, so contentFrame, which
    // depends on its height, gives the same result as before.
    if (m_tabBarImageView) {
        m_tabBarImageView->setImage(image);
        return;
    }
    // Without a bar the view is created parentless and loadView adopts it later.
    m_tabBarImageView = new ImageView(image);
    m_tabBarImageView->resize(ImageView::imageSize(image).toSize());
    if (m_tabBarView) {
        m_tabBarImageView->setParent(m_tabBarView);
        placeBackground();
        // A newly parented child lies on top of its siblings, so without this the picture would
        // cover the tabs.
        m_tabBarImageView->lower();
        m_tabBarImageView->show();
    }
}

void KZTabBarController::setTabIndicatorImage(const QPixmap &image)
{
    m_indicatorImage = image;
    if (m_tabIndicator) {
        m_tabIndicator->setImage(image);
        return;
    }
    // As with the background, the view waits without a parent if the bar isn't there yet;
    // buildTabs then adopts it before creating the tabs, so they are stacked above it.
    m_tabIndicator = new ImageView(image);
    m_tabIndicator->resize(ImageView::imageSize(image).toSize());
    if (m_tabBarView) {
        m_tabIndicator->setParent(m_tabBarView);
        m_tabIndicator->show();
    }
}

void KZTabBarController::placeBackground()
{
    if (!m_tabBarImageView || !m_tabBarView)
        return;
    // The picture is aligned with the bottom of the bar and keeps its own height: 60 high in a bar
    // of 49 gives y = 49 - 60 = -11.
    const int h = m_tabBarImageView->height();
    m_tabBarImageView->setGeometry(0, qRound(m_barHeight) - h, view()->width(), h);
}

void KZTabBarController::loadView()
{
    QWidget *root = makeRootView();
    // Must come before placeBackground and buildTabs, which both reach the root through view().
    setView(root);
    const int w = root->width();
    // Decided once, here, so the parent must already be set when the view loads. In a root 480
    // high with a 49 bar, the bar starts at 431, or at 387 inside a navigation controller.
    m_barBottomMargin = qobject_cast<NavigationController *>(parentViewController()) ? 44 : 0;
    m_tabBarView = new QWidget(root);
    m_tabBarView->setGeometry(0, qRound(root->height() - m_barHeight - m_barBottomMargin), w, qRound(m_barHeight));
    if (m_tabBarImageView) {
        m_tabBarImageView->setParent(m_tabBarView);
        placeBackground();
        m_tabBarImageView->show();
    }
    m_tabBarView->show();
    // Entries from an earlier load would shift the tab indexes away from the page indexes.
    m_tabs.clear();
    buildTabs();
}

void KZTabBarController::buildTabs()
{
    const QList<ViewController *> pages = viewControllers();
    const int n = int(pages.size());
    if (m_tabIndicator) {
        m_tabIndicator->setParent(m_tabBarView);
        m_tabIndicator->show();
    }
    if (n == 0)
        return;
    // The second division is on integers: for n = 4 it is 10 / 4 = 2. A bar 320 wide then gives
    // tabs of 80 - 2 = 78 at x = 2, 82, 162 and 242, the last ending at 320.
    const qreal tabWidth = qreal(m_tabBarView->width()) / n - (2 * n + 2) / n;
    qreal x = 2;
    for (int i = 0; i < n; ++i) {
        // The icon and title lists may be shorter than the page list; the remaining tabs simply go
        // without.
        auto *tab = new KZTab(i < m_icons.size() ? m_icons.at(i) : QString(), m_tabBarView);
        if (i < m_titles.size())
            tab->setTitle(m_titles.at(i), Button::Normal);
        tab->setFrame(QRect(int(std::floor(x)), 0, int(std::floor(tabWidth)), qRound(m_barHeight)));
        x += tabWidth + 2;
        connect(tab, &QAbstractButton::clicked, this, [this, tab]() { tabClick(tab); });
        tab->show();
        m_tabs << tab;
        setKzTabBarController(pages.at(i), this);
    }
    // The index may have been chosen before loading, when tabSelectIndex only stores it. It falls
    // back to the first page if there are now fewer pages.
    if (m_selectIndex >= n)
        m_selectIndex = 0;
    m_selectViewController = pages.at(m_selectIndex);
    m_selectTab = m_tabs.at(m_selectIndex);
    m_selectTab->setSelected(true);
    setSelectContentViewController(m_selectViewController);
    if (m_tabIndicator) {
        const QRect t = m_selectTab->geometry();
        // Centres the indicator under the tab without animation: a tab at 82, 78 wide, and an
        // indicator 20 wide give 82 + 39 - 10 = 111. Later slides measure their distance from this
        // value.
        m_indicatorX = t.x() + t.width() / 2.0 - m_tabIndicator->width() / 2.0;
        m_tabIndicator->move(qRound(m_indicatorX), t.y());
    }
}

void KZTabBarController::viewDidLoad()
{
    if (g_additions)
        g_additions->viewDidLoad(this);
}

void KZTabBarController::viewWillAppear(bool animated)
{
    if (g_additions)
        g_additions->viewWillAppear(this, animated);
}

void KZTabBarController::viewWillDisappear(bool animated)
{
    if (g_additions)
        g_additions->viewWillDisappear(this, animated);
}

void KZTabBarController::layoutViews()
{
    QWidget *root = viewIfLoaded();
    if (!root || !m_tabBarView)
        return;
    m_tabBarView->setGeometry(0, qRound(root->height() - m_barHeight - m_barBottomMargin), root->width(),
                              qRound(m_barHeight));
    placeBackground();
    if (m_contentView)
        m_contentView->setGeometry(contentFrame());
}

void KZTabBarController::childDestroyed()
{
    // Pointers to destroyed pages have become null by themselves; removing them brings the list
    // back in step with viewControllers().
    m_viewControllers.removeAll(nullptr);
}

QRect KZTabBarController::contentFrame() const
{
    const QWidget *root = viewIfLoaded();
    if (!root)
        return {};
    if (m_contentFull)
        return QRect(0, 0, root->width(), root->height());
    // The page ends where the background picture begins, not where the bar does: a root of 480
    // with a picture 60 high leaves 420. Without a picture the page takes the full height and runs
    // behind the bar.
    const int imageHeight = m_tabBarImageView ? m_tabBarImageView->height() : 0;
    return QRect(0, 0, root->width(), root->height() - imageHeight);
}

void KZTabBarController::tabClick(KZTab *tab)
{
    const int index = int(m_tabs.indexOf(tab));
    if (index >= 0)
        tabSelectIndex(index);
}

void KZTabBarController::setSelectViewControllerIndex(int index)
{
    if (index >= 0 && index < m_viewControllers.size())
        tabSelectIndex(index);
}

void KZTabBarController::tabSelectIndex(int index)
{
    // Choosing the current page again does nothing, unless that page has been destroyed and its
    // guarded pointer is null; then the selection goes through.
    if (index == m_selectIndex && m_selectViewController)
        return;
    const QList<ViewController *> pages = viewControllers();
    if (index < 0 || index >= pages.size())
        return;
    ViewController *page = pages.at(index);
    // Asked before anything changes, so a refusal leaves tab, page and indicator as they were.
    if (KZTabBarControllerDelegate *d = m_delegate.get())
        if (!d->tabBarControllerShouldSelectViewController(this, page))
            return;
    if (m_selectTab)
        m_selectTab->setSelected(false);
    m_selectIndex = index;
    // Before the view has loaded there are no tabs. The index is still kept, and buildTabs marks
    // the tab later.
    m_selectTab = index < m_tabs.size() ? m_tabs.at(index) : nullptr;
    if (m_selectTab)
        m_selectTab->setSelected(true);
    ViewController *old = m_selectViewController;
    const bool onScreen = isVisible();
    // The old page hears that it is leaving while it is still the shown child, that is, before
    // m_selectViewController changes and its view is hidden. Off screen no appearance calls are
    // sent from here.
    if (onScreen && old && old != page)
        old->beginAppearanceTransition(false, false);
    m_selectViewController = page;
    if (isViewLoaded())
        setSelectContentViewController(page);
    if (onScreen && old != page) {
        page->beginAppearanceTransition(true, false);
        if (old)
            old->endAppearanceTransition();
        page->endAppearanceTransition();
    }
    if (KZTabBarControllerDelegate *d = m_delegate.get())
        d->tabBarControllerDidSelectViewController(this, page);

    if (m_tabIndicator && m_selectTab) {
        const QRect t = m_selectTab->geometry();
        const qreal distance = (t.x() + t.width() * 0.5 - m_tabIndicator->width() * 0.5) - m_indicatorX;
        // Each selection takes a new number. A delayed second half left over from an earlier
        // selection finds a different number and does nothing, so it can't push the indicator past
        // the new target.
        const quint64 generation = ++m_slideGeneration;
        // Going from 31 to 111 the distance is 80: the first half heads for 71 and the second adds
        // the other 40. The second is started after 140 ms although the first lasts 150, so the
        // two join without a pause.
        indicatorTransWithDeltaX(distance / 2);
        ClockTimer::singleShot(kSecondHalfDelayMsec, this, [this, generation, distance]() {
            if (generation == m_slideGeneration)
                indicatorTrans2WithDeltaX(distance / 2);
        });
    }
}

void KZTabBarController::moveIndicatorTo(qreal x)
{
    // The exact position is kept and only the drawn one is rounded, so rounding errors don't add
    // up over the steps.
    m_indicatorX = x;
    if (m_tabIndicator)
        m_tabIndicator->move(qRound(x), m_tabIndicator->y());
}

void KZTabBarController::indicatorTransWithDeltaX(qreal deltaX)
{
    if (!m_tabIndicator)
        return;
    if (m_slide)
        m_slide->stop();
    // After an interrupted slide these are the position and opacity reached so far, so the new one
    // goes on from there without a jump.
    const qreal fromX = m_indicatorX;
    const qreal fromAlpha = m_tabIndicator->alpha();
    // Remembered for the second half, which normally starts before this point is reached.
    m_slideEndX = fromX + deltaX;
    QPointer<ImageView> indicator = m_tabIndicator;
    m_slide = ClockAnimation::start(this, kSlideHalfMsec, [this, indicator, fromX, fromAlpha, deltaX](qreal p) {
        if (!indicator)
            return;
        moveIndicatorTo(fromX + deltaX * p);
        // Fades from the current opacity to 0.6; the second half brings it back from 0.6 to 1.
        indicator->setAlpha(fromAlpha + (0.6 - fromAlpha) * p);
    });
}

void KZTabBarController::indicatorTrans2WithDeltaX(qreal deltaX)
{
    if (!m_tabIndicator)
        return;
    qreal start = m_indicatorX;
    if (m_slide) {
        // The first half counts as arrived: the second starts where it was going.
        m_slide->stop();
        start = m_slideEndX;
    }
    QPointer<ImageView> indicator = m_tabIndicator;
    m_slide = ClockAnimation::start(this, kSlideHalfMsec, [this, indicator, start, deltaX](qreal p) {
        if (!indicator)
            return;
        moveIndicatorTo(start + deltaX * p);
        indicator->setAlpha(0.6 + 0.4 * p);
    });
}

void KZTabBarController::setSelectContentViewController(ViewController *controller)
{
    // viewIfLoaded is used so that the comparison alone doesn't load the new page's view. If it is
    // the view already shown, it isn't hidden.
    if (m_contentView && (!controller || m_contentView != controller->viewIfLoaded()))
        m_contentView->hide(); // the page keeps its view for the next selection
    if (!controller)
        return;
    QWidget *content = controller->view();
    m_contentView = content;
    content->setParent(view());
    content->setGeometry(contentFrame());
    // Keeps the page beneath the bar, which is its sibling in the root view.
    content->lower();
    content->show();
}

void KZTabBarController::setBarHeight(qreal height)
{
    const qreal old = m_barHeight;
    m_barHeight = height;
    // Before loading, storing the height is enough, as loadView reads it.
    if (qFuzzyCompare(old, height) || !m_tabBarView)
        return;
    const QRect bar = m_tabBarView->geometry();
    // The bottom edge stays put: growing from 49 to 60 moves the top up by 11.
    m_tabBarView->setGeometry(bar.x(), bar.y() + qRound(old - height), bar.width(), qRound(height));
    placeBackground();
}

void KZTabBarController::setHideTabBar(bool hide)
{
    if (m_tabBarView)
        m_tabBarView->setVisible(!hide);
    m_contentFull = true;
    if (m_contentView && isViewLoaded())
        m_contentView->setGeometry(0, 0, view()->width(), view()->height());
}

// --- ViewController(KZTabBarController) ----------------------------------------------------------

namespace {
// Holds the weak reference on the screen; found among the screen's children by its meta-object.
class KZTabBarLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<KZTabBarController> controller;
};

KZTabBarController *ownTabBar(const ViewController *screen)
{
    // Only direct children count, so a link deeper in the object tree isn't mistaken for this
    // screen's own.
    const auto *link = screen ? screen->findChild<KZTabBarLink *>(QStringLiteral("KZTabBarController"),
                                                                 Qt::FindDirectChildrenOnly)
                              : nullptr;
    return link ? link->controller.data() : nullptr;
}
} // namespace

KZTabBarController *kzTabBarController(const ViewController *screen)
{
    if (KZTabBarController *own = ownTabBar(screen))
        return own;
    const NavigationController *nav = screen ? screen->navigationController() : nullptr;
    // A navigation controller that is itself the screen was already searched above.
    return nav && nav != screen ? ownTabBar(nav) : nullptr;
}

void setKzTabBarController(ViewController *screen, KZTabBarController *controller)
{
    if (!screen)
        return;
    auto *link = screen->findChild<KZTabBarLink *>(QStringLiteral("KZTabBarController"), Qt::FindDirectChildrenOnly);
    if (!link) {
        // The link is a child of the screen and is deleted with it. Later calls reuse it, so a
        // screen has one link, whose pointer may be null.
        link = new KZTabBarLink(screen);
        link->setObjectName(QStringLiteral("KZTabBarController"));
    }
    // Set before the property, because setProperty delivers its change event at once and a handler
    // that calls kzTabBarController must see the new value. The property holds a plain pointer,
    // while the getter reads the guarded one here.
    link->controller = controller;
    screen->setProperty("KZTabBarController", QVariant::fromValue<QObject *>(controller));
}

#include "KZTabBarController.moc"
