/*
 * Shows one of several screens above a bar and moves between them. A tap travels from
 * TabBar::itemTapped() to tabTapped(), which consults the delegate, then to select(), which wraps
 * showSelected() in the appearance calls; showSelected() ends in layoutViews(). The state behind
 * it is m_controllers with m_selected as an index into it. Screens are held by QPointer, so an
 * entry can turn null when its screen is destroyed, and childDestroyed() then drops it and
 * corrects the index. The bar keeps no copy of the tabs: it reads them from its owner whenever it
 * paints or is hit.
 */
#include "TabBarController.h"

#include "NavigationController.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int pictureSide = 30;
constexpr int titlePixelSize = 10;

QImage tinted(const QImage &image, const QColor &color)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn keeps the picture's alpha and replaces its colour, so the shape is filled with
    // `color` and transparent parts stay transparent. This needs an alpha channel, hence the
    // conversion above.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}
} // namespace

TabBar::TabBar(TabBarController *owner, QWidget *parent)
    : QWidget(parent), m_owner(owner)
{
}

int TabBar::count() const
{
    return m_owner ? int(m_owner->viewControllers().size()) : 0;
}

QRect TabBar::itemRect(int index) const
{
    const int n = count();
    if (index < 0 || index >= n)
        return {};
    // Multiplying before dividing lets neighbours share an edge and spreads the rounding: 320 wide
    // with 3 tabs gives edges 0, 106, 213 and 320, with no gap and nothing left over at the right.
    const int left = width() * index / n;
    const int right = width() * (index + 1) / n;
    return QRect(left, 0, right - left, height());
}

int TabBar::indexAt(const QPoint &position) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemRect(i).contains(position))
            return i;
    }
    return -1;
}

void TabBar::paintEvent(QPaintEvent *)
{
    if (!m_owner)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), m_owner->barTintColor());
    p.fillRect(QRect(0, 0, width(), 1), QColor(0xb2, 0xb2, 0xb2));
    QFont font = p.font();
    font.setPixelSize(titlePixelSize);
    p.setFont(font);
    const QList<ViewController *> screens = m_owner->viewControllers();
    for (int i = 0; i < screens.size(); ++i) {
        const TabBarItem &item = screens.at(i)->tabBarItem();
        const bool selected = i == m_owner->selectedIndex();
        const QRect cell = itemRect(i);
        QImage picture = item.image;
        if (selected)
            picture = item.selectedImage.isNull() ? tinted(item.image, m_owner->selectedImageTintColor())
                                                  : item.selectedImage;
        const bool titled = !item.title.isEmpty();
        if (!picture.isNull()) {
            // With a title the picture covers 4 to 34 and the title 34 to 48 of the 49-point bar;
            // alone, the picture is centred, starting at 9.
            const int top = titled ? 4 : (cell.height() - pictureSide) / 2;
            // QRect::center() rounds towards the left, so 1 is added: a cell from 0 with width 106
            // has its centre at 52, and the picture starts at 38 with 38 left on both sides.
            p.drawImage(QRect(cell.center().x() - pictureSide / 2 + 1, top, pictureSide, pictureSide), picture);
        }
        if (titled) {
            p.setPen(selected ? m_owner->selectedTitleColor() : m_owner->titleColor());
            const QRect titleRect = picture.isNull() ? cell : QRect(cell.left(), 34, cell.width(), 14);
            p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, item.title);
        }
    }
}

void TabBar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    event->accept();
}

void TabBar::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap counts when the button goes up over the tab it went down on. The pressed tab is
    // cleared before the signal goes out, whatever the outcome.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && indexAt(event->position().toPoint()) == pressed)
        emit itemTapped(pressed);
}

TabBarController::TabBarController(QObject *parent)
    : ContainerViewController(parent)
{
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> out;
    for (const auto &c : m_controllers) {
        if (c)
            out.append(c);
    }
    return out;
}

void TabBarController::adopt(ViewController *controller)
{
    adoptChild(controller);
    // A screen that stays listed is adopted again by setViewControllers(); the unique connections
    // keep its signals from being delivered twice. A navigation stack needs a new layout after
    // showing a screen because that screen may hide or bring back the bar.
    connect(controller, &ViewController::tabBarItemChanged, this, &TabBarController::refreshBar,
            Qt::UniqueConnection);
    if (auto *nav = qobject_cast<NavigationController *>(controller))
        connect(nav, &NavigationController::didShowViewController, this, &TabBarController::layoutViews,
                Qt::UniqueConnection);
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    // The old list and selection are read before m_controllers is cleared, as both are derived
    // from it.
    const QList<ViewController *> old = viewControllers();
    ViewController *from = selectedViewController();
    const bool onDisplay = appearanceState() == AppearanceState::Appeared
        || appearanceState() == AppearanceState::Appearing;
    m_controllers.clear();
    for (ViewController *c : controllers) {
        if (!c || m_controllers.contains(c))
            continue;
        adopt(c);
        m_controllers.append(c);
    }
    const int n = int(m_controllers.size());
    // The index is kept, not the screen: with index 1 selected, a new list of two selects its
    // second entry, whoever that is, while index 2 falls back to 0.
    m_selected = n == 0 ? -1 : (m_selected >= 0 && m_selected < n ? m_selected : 0);
    ViewController *to = selectedViewController();
    if (onDisplay && from && from != to && old.contains(from)) {
        from->beginAppearanceTransition(false, animated);
        from->endAppearanceTransition();
    }
    for (ViewController *c : old) {
        if (m_controllers.contains(c))
            continue;
        // A dropped screen is disowned and its view hidden before deletion, which is deferred so
        // that the call may come from that screen's own code.
        disownChild(c);
        if (QWidget *v = c->viewIfLoaded())
            v->hide();
        c->deleteLater();
    }
    showSelected();
    if (onDisplay && to && to != from) {
        to->beginAppearanceTransition(true, animated);
        to->endAppearanceTransition();
    }
}

ViewController *TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < m_controllers.size() ? m_controllers.at(m_selected).data() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    select(index, false);
}

void TabBarController::setSelectedViewController(ViewController *controller)
{
    // A controller that is not listed gives -1, which select() ignores.
    select(int(viewControllers().indexOf(controller)), false);
}

void TabBarController::select(int index, bool animated)
{
    const QList<ViewController *> screens = viewControllers();
    if (index < 0 || index >= screens.size() || index == m_selected)
        return;
    ViewController *from = selectedViewController();
    ViewController *to = screens.at(index);
    const bool onDisplay = appearanceState() == AppearanceState::Appeared
        || appearanceState() == AppearanceState::Appearing;
    // The incoming view is obtained first, so that it exists when will-appear is announced.
    if (onDisplay)
        to->view();
    if (onDisplay && from)
        from->beginAppearanceTransition(false, animated);
    if (onDisplay)
        to->beginAppearanceTransition(true, animated);
    // The index changes between the begin and end calls, so code run by the will- calls still sees
    // the old selection and code run by the did- calls sees the new one.
    m_selected = index;
    showSelected();
    if (onDisplay && from)
        from->endAppearanceTransition();
    if (onDisplay)
        to->endAppearanceTransition();
}

void TabBarController::tabTapped(int index)
{
    const QList<ViewController *> screens = viewControllers();
    if (index < 0 || index >= screens.size())
        return;
    // The delegate may destroy the screen or this controller while it is being asked, so both are
    // tracked and checked before going on.
    QPointer<ViewController> screen = screens.at(index);
    QPointer<TabBarController> self(this);
    if (TabBarControllerDelegate *d = m_delegate.get()) {
        if (!d->tabBarControllerShouldSelectViewController(this, screen))
            return;
    }
    if (!self || !screen)
        return;
    // The position is looked up again because the delegate may have changed the list. A tap on the
    // tab already selected passes through select() without effect, yet the delegate is still told.
    select(int(viewControllers().indexOf(screen)), true);
    if (TabBarControllerDelegate *d = m_delegate.get())
        d->tabBarControllerDidSelectViewController(this, screen);
}

void TabBarController::childDestroyed()
{
    ViewController *selected = selectedViewController();
    // This must be read before the null entries are removed: a null at the selected position is
    // the sign that the selected screen is the one that went.
    const bool selectedGone = m_selected >= 0 && m_selected < m_controllers.size() && !selected;
    m_controllers.removeAll(nullptr);
    const int n = int(m_controllers.size());
    if (selectedGone || m_selected >= n)
        m_selected = n == 0 ? -1 : 0;
    else
        m_selected = int(m_controllers.indexOf(selected));
    showSelected();
}

void TabBarController::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    refreshBar();
}

void TabBarController::setSelectedTitleColor(const QColor &color)
{
    m_selectedTitleColor = color;
    refreshBar();
}

void TabBarController::setSelectedImageTintColor(const QColor &color)
{
    m_tintColor = color;
    refreshBar();
}

void TabBarController::setBarTintColor(const QColor &color)
{
    m_barColor = color;
    refreshBar();
}

void TabBarController::refreshBar()
{
    if (m_bar)
        m_bar->update();
}

TabBar *TabBarController::tabBar()
{
    // The bar is built in loadView(), so asking for the view first makes it available.
    view();
    return m_bar;
}

bool TabBarController::isTabBarHidden() const
{
    ViewController *screen = selectedViewController();
    if (auto *nav = qobject_cast<NavigationController *>(screen))
        screen = nav->topViewController() ? nav->topViewController() : nav;
    return screen && bottomBarHeight(screen) == 0;
}

int TabBarController::bottomBarHeight(const ViewController *screen)
{
    bool hides = false;
    for (const ViewController *c = screen; c; c = c->parentViewController()) {
        // The test comes before the controller's own flag is read, so that flag has no say over
        // its own bar. Skipping `screen` itself makes a tab bar controller passed in look for an
        // outer one.
        if (c != screen && qobject_cast<const TabBarController *>(c))
            return hides ? 0 : barHeight;
        hides = hides || c->hidesBottomBarWhenPushed();
    }
    return 0;
}

QSize TabBarController::sizeForChildView(const ViewController *child) const
{
    const ViewController *screen = child;
    if (const auto *nav = qobject_cast<const NavigationController *>(child))
        screen = nav->topViewController() ? nav->topViewController() : nav;
    const QSize own = shownSize();
    return QSize(own.width(), qMax(0, own.height() - bottomBarHeight(screen)));
}

void TabBarController::loadView()
{
    QWidget *root = makeRootView();
    m_content = new QWidget(root);
    m_bar = new TabBar(this, root);
    connect(m_bar, &TabBar::itemTapped, this, &TabBarController::tabTapped);
    // The root must be set before showSelected(), since layoutViews() returns early without it.
    setView(root);
    showSelected();
}

void TabBarController::layoutViews()
{
    QWidget *root = viewIfLoaded();
    if (!root || !m_bar)
        return;
    const bool hidden = isTabBarHidden();
    const int contentHeight = hidden ? root->height() : qMax(0, root->height() - barHeight);
    m_content->setGeometry(0, 0, root->width(), contentHeight);
    // A hidden bar is parked just below the edge: in a root 568 high the content ends and the bar
    // starts at 519 when shown, and at 568 when hidden.
    m_bar->setGeometry(0, contentHeight, root->width(), barHeight);
    m_bar->setVisible(!hidden);
    m_bar->raise();
    if (ViewController *s = selectedViewController()) {
        if (QWidget *v = s->viewIfLoaded())
            v->setGeometry(0, 0, m_content->width(), m_content->height());
    }
    m_bar->update();
}

void TabBarController::showSelected()
{
    // Before loadView() a selection is merely recorded; loadView() shows it later.
    if (!m_content)
        return;
    ViewController *selected = selectedViewController();
    for (const auto &c : std::as_const(m_controllers)) {
        // viewIfLoaded() keeps this loop from loading the views of screens not yet visited.
        if (c && c != selected && c->viewIfLoaded())
            c->viewIfLoaded()->hide();
    }
    if (selected) {
        QWidget *v = selected->view();
        if (v->parentWidget() != m_content)
            v->setParent(m_content);
        // QWidget::setParent() hides the widget, so show() has to follow it.
        v->show();
    }
    layoutViews();
}
