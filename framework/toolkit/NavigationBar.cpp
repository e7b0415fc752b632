/*
 * Turns a screen's navigation item into child widgets and arranges them. showItem drops the
 * previous screen's widgets, builds or borrows one for each item that has something to show, adds
 * the back button or title view, and ends with applyColors and relayout. Buttons made here are
 * deleted by the bar, while custom views and title views are borrowed and merely detached.
 * relayout works from the stored items and widgets, so a resize can run it again without asking
 * the screen.
 */
#include "NavigationBar.h"

#include "BarButtonItem.h"
#include "Geometry.h"
#include "ViewController.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr int edgeMargin = 16;
constexpr int itemSpacing = 8;
} // namespace

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
{
    m_titleFont = font();
    m_titleFont.setPixelSize(17);
    m_titleFont.setBold(true);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(m_titleFont);
    resize(Geometry::deviceSize().width(), Geometry::navigationBarHeight);
    applyColors();
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    update();
}

void NavigationBar::setTintColor(const QColor &color)
{
    m_tint = color;
    applyColors();
}

void NavigationBar::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    applyColors();
}

void NavigationBar::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    m_titleLabel->setFont(font);
    relayout();
    relayout();
}

void NavigationBar::applyColors()
{
    QPalette p = m_titleLabel->palette();
    p.setColor(QPalette::WindowText, m_titleColor);
    m_titleLabel->setPalette(p);
    // Covers the buttons made here, back button included; custom views keep their own look. The
    // list holds QPointers, so deleted buttons are skipped.
    for (const auto &b : std::as_const(m_ownButtons)) {
        if (b)
            b->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; font-size: 16px; }")
                                 .arg(m_tint.name()));
    }
}

QString NavigationBar::titleText() const
{
    return m_title;
}

// Takes the old screen's widgets off and forgets its items. A borrowed view is detached only while
// it is still this bar's child, because another bar may have taken it over since.
void NavigationBar::clearItems()
{
    for (const auto &v : std::as_const(m_customViews)) {
        // Taking the view off hides it without marking it hidden by its owner.
        if (v && v->parentWidget() == this)
            v->setParent(nullptr);
    }
    for (const auto &b : std::as_const(m_ownButtons)) {
        if (b) {
            b->hide();
            b->deleteLater(); // may be the button whose click got us here
        }
    }
    if (m_titleView && m_titleView->parentWidget() == this) {
        m_titleView->hide();
        m_titleView->setParent(nullptr);
    }
    m_customViews.clear();
    m_ownButtons.clear();
    m_leftWidgets.clear();
    m_rightWidgets.clear();
    m_leftItems.clear();
    m_rightItems.clear();
    m_titleView = nullptr;
    m_backButton = nullptr;
}

// Gives the widget for an item, or null when there is none to show, as for a space or a custom
// item without a view. The result is also recorded as borrowed or own, which decides how
// clearItems treats it.
QWidget *NavigationBar::widgetForItem(BarButtonItem *item)
{
    if (item->kind() == BarButtonItem::Kind::CustomView) {
        QWidget *v = item->customView();
        if (!v)
            return nullptr;
        // A view its owner hid stays hidden.
        const bool hiddenByOwner = v->isHidden() && v->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // setParent hides the widget, so the owner's choice had to be read before this call, and a
        // view that was not hidden on purpose has to be shown again.
        v->setParent(this);
        if (!hiddenByOwner)
            v->show();
        m_customViews.append(v);
        return v;
    }
    if (item->kind() != BarButtonItem::Kind::Button)
        return nullptr;
    auto *b = new QToolButton(this);
    b->setText(item->title());
    b->setIcon(item->image());
    b->setToolButtonStyle(item->image().isNull() ? Qt::ToolButtonTextOnly
                          : item->title().isEmpty() ? Qt::ToolButtonIconOnly
                                                    : Qt::ToolButtonTextBesideIcon);
    b->setEnabled(item->isEnabled());
    b->setFocusPolicy(Qt::NoFocus);
    // The button can outlive its item, as its deletion waits for the event loop, so the item is
    // watched rather than held by a bare pointer.
    QPointer<BarButtonItem> guard(item);
    connect(b, &QToolButton::clicked, this, [guard]() {
        if (guard)
            guard->trigger();
    });
    b->adjustSize();
    // A narrow title still gets a touch target 44 wide: a button of 30 grows to 44, one of 70
    // stays.
    b->resize(qMax(b->width(), 44), Geometry::navigationBarHeight);
    b->show();
    m_ownButtons.append(b);
    return b;
}

void NavigationBar::showItem(ViewController *screen, bool showBack, std::function<void()> onBack)
{
    clearItems();
    m_screen = screen;
    // Without a screen the bar is left empty, with neither items nor title.
    if (!screen) {
        m_title.clear();
        m_titleLabel->clear();
        return;
    }
    m_leftItems = screen->leftBarButtonItems();
    m_rightItems = screen->rightBarButtonItems();
    for (BarButtonItem *item : std::as_const(m_leftItems)) {
        if (QWidget *w = widgetForItem(item))
            m_leftWidgets.append(w);
    }
    for (BarButtonItem *item : std::as_const(m_rightItems)) {
        if (QWidget *w = widgetForItem(item))
            m_rightWidgets.append(w);
    }
    // The test is on items, not widgets, so a left item that is just a fixed space also keeps the
    // back button away.
    if (m_leftItems.isEmpty() && showBack && !screen->hidesBackButton()) {
        auto *b = new QToolButton(this);
        b->setText(QStringLiteral("‹"));
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(44, Geometry::navigationBarHeight);
        // The callback moves into the connection and lives as long as the button. It may lead back
        // to showItem, which is why clearItems defers the button's deletion.
        connect(b, &QToolButton::clicked, this, [onBack = std::move(onBack)]() {
            if (onBack)
                onBack();
        });
        b->show();
        m_ownButtons.append(b);
        m_leftWidgets.append(b);
        m_backButton = b;
    }
    m_titleView = screen->titleView();
    if (m_titleView) {
        m_titleView->setParent(this);
        m_titleView->show();
        m_titleLabel->hide();
    } else {
        m_title = screen->title();
        m_titleLabel->show();
    }
    // Buttons created above have no style sheet yet, so colours come before the layout.
    applyColors();
    relayout();
}

void NavigationBar::relayout()
{
    const int h = height();
    // Keeps a widget's width, limits its height to the bar's and centres it: 30 high in a bar of
    // 44 sits at y = 7. A widget without a height gets the full bar.
    auto place = [h](QWidget *w, int x) {
        const int wh = qMin(w->height() > 0 ? w->height() : h, h);
        w->setGeometry(x, (h - wh) / 2, w->width(), wh);
    };
    // Left items from the left edge, spaces shifting the next one.
    int x = edgeMargin;
    // Counts widgets separately from items, because a fixed space has an item but no widget.
    int wi = 0;
    for (BarButtonItem *item : std::as_const(m_leftItems)) {
        if (item->kind() == BarButtonItem::Kind::FixedSpace) {
            x += int(item->width());
            continue;
        }
        if (wi >= m_leftWidgets.size())
            break;
        QWidget *w = m_leftWidgets.at(wi++);
        place(w, x);
        // Two items 44 wide stand at 16 and 68, and the left side then ends at 120.
        x += w->width() + itemSpacing;
    }
    // The back button sits flush with the edge, without edgeMargin, and its width alone sets where
    // the left side ends.
    if (m_backButton) {
        place(m_backButton, 0);
        x = m_backButton->width();
    }
    const int leftEnd = x;
    int r = width() - edgeMargin;
    wi = 0;
    for (BarButtonItem *item : std::as_const(m_rightItems)) {
        if (item->kind() == BarButtonItem::Kind::FixedSpace) {
            r -= int(item->width());
            continue;
        }
        if (wi >= m_rightWidgets.size())
            break;
        QWidget *w = m_rightWidgets.at(wi++);
        // Right items run inwards, so the first in the list is nearest the edge.
        place(w, r - w->width());
        r -= w->width() + itemSpacing;
    }
    const int rightStart = r;
    // Title centred on the bar, kept clear of the items.
    const int side = qMax(leftEnd, width() - rightStart);
    const int titleWidth = qMax(0, width() - 2 * side);
    if (m_titleView) {
        // A title view keeps its own size and is just centred; the room computed above applies to
        // the label.
        const QSize s = m_titleView->size();
        m_titleView->move((width() - s.width()) / 2, (h - s.height()) / 2);
    }
    // The label is elided from the stored full title each time, so a bar that grows shows the cut
    // part again.
    m_titleLabel->setGeometry(side, 0, titleWidth, h);
    // A title wider than its room ends in "…" rather than losing both ends.
    m_titleLabel->setText(QFontMetrics(m_titleLabel->font()).elidedText(m_title, Qt::ElideRight, titleWidth));
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_barTint);
}

void NavigationBar::resizeEvent(QResizeEvent *)
{
    relayout();
}
