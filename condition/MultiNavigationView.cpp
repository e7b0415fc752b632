/*
 * Builds a horizontal strip of tabs inside a scroll container, with a line along the bottom and a
 * coloured bar marking the selected tab. A tap on a tab runs its click handler, which leads to
 * itemClicked(); that tells the delegate and then calls setCurrentSelectedIndex(), which recolours
 * the tabs and slides the bar. Tab frames are kept as fractions in content coordinates, and each
 * one is set both on the tab and in the container. Adding tabs beyond the visible count narrows
 * them and widens the content.
 */
#include "MultiNavigationView.h"

#include "ClockAnimation.h"
#include "FenwoldColor.h"
#include "FenwoldScreen.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"
#include "ScrollView.h"
#include "TapGesture.h"

using namespace Qt::StringLiterals;

MultiNavigationItemView::MultiNavigationItemView(qreal width, qreal height, const QString &text,
                                                 ClickHandler clickHandler, QWidget *parent)
    : QWidget(parent)
    , m_clickHandler(std::move(clickHandler))
{
    // The exact size is kept here because the widget itself can only have whole pixels;
    // neighbouring tabs are placed from this frame, so rounding errors do not add up.
    m_frame = QRectF(0, 0, width, height);
    resize(qRound(width), qRound(height));
    m_backgroundView = new ImageView(this);
    m_backgroundView->setGeometry(rect());
    m_contentTextView = new Label(this);
    QFont font;
    font.setPixelSize(textSize());
    font.setBold(true);
    m_contentTextView->setFont(font);
    m_contentTextView->setTextColor(m_normalColor);
    m_contentTextView->setTextAlignment(Qt::AlignCenter);
    m_contentTextView->setClipsAtEnd(true); // a title wider than the tab is cut, without "…"
    m_contentTextView->setText(text);
    m_contentTextView->setGeometry(rect());
    m_tipView = new QWidget(this);
    // A 10 x 10 square with corner radius 5 makes a round dot, set against the right edge and 6
    // below the top.
    m_tipView->setGeometry(qRound(width) - 10, 6, 10, 10);
    Fenwold::View::setBackgroundColor(m_tipView, Qt::red);
    Fenwold::View::setCornerRadius(m_tipView, 5);
    m_tipView->hide();
    QPointer<MultiNavigationItemView> self(this);
    TapGesture::attach(this, [self] {
        if (self)
            self->click();
    });
}

// Title size in pixels: 16 on screens with a scale of 3 or more, 15 for the two listed screen
// modes, otherwise 14. The scale is tested first and wins over the mode.
int MultiNavigationItemView::textSize()
{
    if (Fenwold::Screen::screenScale() >= 3)
        return 16;
    const QSize mode = Fenwold::Screen::currentModePixels();
    if (mode == QSize(750, 1334) || mode == QSize(375, 667))
        return 15;
    return 14;
}

void MultiNavigationItemView::click()
{
    // Calling an empty std::function would throw, so a tab without a handler ignores the tap.
    if (m_clickHandler)
        m_clickHandler(this);
}

// Takes over the size only. The position is stored for the strip's calculations, while the
// container's setContentFrame() or addContentSubview() does the placing, so callers need both.
void MultiNavigationItemView::setFrame(const QRectF &frame)
{
    m_frame = frame;
    resize(qRound(frame.width()), qRound(frame.height()));
    m_contentTextView->setGeometry(rect());
    layoutBackground();
}

void MultiNavigationItemView::setBackgroundImage(const QPixmap &image, int state)
{
    // Selected and highlighted share one picture; any other state sets the normal one.
    if (state == Selected || state == Highlighted)
        m_backgroundView->setHighlightedImage(image);
    else
        m_backgroundView->setImage(image);
}

void MultiNavigationItemView::setTextColor(const QColor &color, int state)
{
    if (state == Selected || state == Highlighted)
        m_selectedColor = color;
    else
        m_normalColor = color;
    // Runs the current state again so that a changed colour shows at once.
    setSelected(m_selected);
}

void MultiNavigationItemView::setImageEdgeInsets(const EdgeInsets &insets)
{
    m_imageEdgeInsets = insets;
    layoutBackground();
}

// Positive insets shrink the picture: a tab 80 wide with 10 on the left and right gives a picture
// 60 wide starting at x = 10.
void MultiNavigationItemView::layoutBackground()
{
    const EdgeInsets &i = m_imageEdgeInsets;
    m_backgroundView->setGeometry(QRectF(i.left, i.top, m_frame.width() - i.left - i.right,
                                         m_frame.height() - i.top - i.bottom)
                                      .toRect());
}

void MultiNavigationItemView::setShowTip(bool show)
{
    m_showTip = show;
    m_tipView->setVisible(show);
}

void MultiNavigationItemView::setSelected(bool selected)
{
    m_selected = selected;
    m_contentTextView->setTextColor(selected ? m_selectedColor : m_normalColor);
    // Without a highlighted picture the selected tab keeps its normal one.
    m_backgroundView->setHighlighted(selected && !m_backgroundView->highlightedImage().isNull());
}

// ---------------------------------------------------------------------------------------------

MultiNavigationView::MultiNavigationView(qreal maxWidth, qreal maxHeight, int maxItemShowCount, int style,
                                         QWidget *parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
    , m_maxHeight(maxHeight)
    , m_maxItemShowCount(std::max(1, maxItemShowCount))
    , m_style(style)
    , m_bottomSelectedViewColor(Fenwold::Color::colorWithHexString(u"#005bac"_s))
    , m_animation(new ClockAnimation(this))
{
    resize(qRound(maxWidth), qRound(maxHeight));
    // The count was raised to at least 1 above, so this cannot divide by zero. A strip 320 wide
    // with 4 visible tabs gives 80 each.
    m_itemWidth = maxWidth / m_maxItemShowCount;

    m_normalItemContainer = new ScrollView(this);
    m_normalItemContainer->setGeometry(0, 0, qRound(maxWidth), qRound(maxHeight));
    Fenwold::View::setBackgroundColor(m_normalItemContainer, QColor(30, 35, 39));
    m_normalItemContainer->setShowsHorizontalScrollIndicator(false);
    m_normalItemContainer->setShowsVerticalScrollIndicator(false);
    m_normalItemContainer->setAlwaysBounceVertical(false);
    m_normalItemContainer->setBounces(false);
    // Content as large as the strip leaves nothing to scroll until addItem() widens it.
    m_normalItemContainer->setContentSize(QSizeF(maxWidth, maxHeight));

    m_bottomLineView = new ImageView;
    m_bottomLineView->setBackgroundColor(m_bottomLineColor);
    m_normalItemContainer->addContentSubview(
        m_bottomLineView, QRectF(0, maxHeight - m_bottomLineHeight, maxWidth, m_bottomLineHeight));
    m_selectedBackgroundView = new ImageView;
    m_selectedBackgroundView->setBackgroundColor(m_bottomSelectedViewColor);
    // Wider than a tab by one spacing on each side plus 2; setCurrentSelectedIndex() places its
    // left edge one spacing before the tab to match.
    m_normalItemContainer->addContentSubview(
        m_selectedBackgroundView,
        QRectF(0, maxHeight - m_bottomLineHeight, m_itemWidth + 2 * m_itemSpaceX + 2, m_bottomLineHeight));
    Fenwold::View::setBackgroundColor(this, QColor(38, 44, 49));
}

// Appends a tab at the right end. The first tab starts after one spacing, and later ones follow
// the right edge of the tab before them.
MultiNavigationItemView *MultiNavigationView::addItem(const QString &text, bool showTip)
{
    qreal x = m_itemSpaceX;
    // True just once, when the first tab beyond the visible count arrives. The tabs are then
    // narrowed so that 0.4 of the next one peeks in as a hint to scroll: with 320, 4 tabs and no
    // spacing, each becomes about 72.7 wide, and some 29 of the fifth is visible.
    if (m_items.size() == m_maxItemShowCount) {
        m_itemWidth = (m_maxWidth - m_itemSpaceX * m_maxItemShowCount) / (m_maxItemShowCount + 0.4);
        // Cleared only after the width above has used it; from here on the tabs touch each other.
        m_itemSpaceX = 0;
        x = 0;
        for (MultiNavigationItemView *item : std::as_const(m_items)) {
            const QRectF frame(x, item->frame().y(), m_itemWidth, item->frame().height());
            item->setFrame(frame);
            m_normalItemContainer->setContentFrame(item, frame);
            // QRectF::right() is left plus width, without the missing pixel of QRect. After the
            // loop x is where the new tab begins.
            x = frame.right() + m_itemSpaceX;
        }
    } else if (!m_items.isEmpty()) {
        x = m_items.last()->frame().right() + m_itemSpaceX;
    }

    QPointer<MultiNavigationView> self(this);
    auto *item = new MultiNavigationItemView(m_itemWidth, m_maxHeight, text, [self](MultiNavigationItemView *tab) {
        if (self)
            self->itemClicked(tab);
    });
    const QRectF frame(x, 0, m_itemWidth, m_maxHeight);
    item->setFrame(frame);
    m_normalItemContainer->addContentSubview(item, frame);
    item->show();
    // The line and the bar stay over the tabs.
    m_bottomLineView->raise();
    m_selectedBackgroundView->raise();

    const QSizeF content = m_normalItemContainer->contentSize();
    // The content only grows, and the bottom line is stretched with it so that it runs under all
    // the tabs.
    if (frame.right() > content.width()) {
        const qreal width = frame.right() + m_itemSpaceX;
        m_normalItemContainer->setContentSize(QSizeF(width, content.height()));
        QRectF line = m_normalItemContainer->contentFrame(m_bottomLineView);
        line.setWidth(width);
        m_normalItemContainer->setContentFrame(m_bottomLineView, line);
    }
    if (showTip)
        item->setShowTip(true);
    m_items.append(item);
    return item;
}

// The delegate hears of each tap, also on the tab already selected, and before the selection
// changes, so it can still read the old index. The selection call then returns early if nothing
// changes.
void MultiNavigationView::itemClicked(MultiNavigationItemView *item)
{
    const int index = int(m_items.indexOf(item));
    if (index < 0)
        return;
    if (MultiNavigationDelegate *delegate = m_delegate.get())
        delegate->multiNavigationItemClick(this, item, index);
    setCurrentSelectedIndex(index);
}

void MultiNavigationView::setCurrentSelectedIndex(int index)
{
    // Selecting the current tab again or an index outside the list does nothing.
    if (index == m_currentSelectedIndex || index < 0 || index >= m_items.size())
        return;
    MultiNavigationItemView *item = m_items.at(index);
    const int previous = m_currentSelectedIndex;
    // Read from the container rather than computed from the old index, so a selection made during
    // a slide starts where the bar is drawn now.
    const QRectF from = m_normalItemContainer->contentFrame(m_selectedBackgroundView);
    QRectF to = from;
    // Only the left edge changes; the bar keeps its width.
    to.moveLeft(item->frame().left() - m_itemSpaceX);
    QPointer<MultiNavigationView> self(this);
    QPointer<MultiNavigationItemView> previousItem =
        previous >= 0 && previous < m_items.size() ? m_items.at(previous) : nullptr;
    QPointer<MultiNavigationItemView> target(item);
    if (previousItem)
        previousItem->setSelected(false);
    if (m_scrollEnabled)
        m_normalItemContainer->scrollRectToVisible(item->frame(), true);
    item->setSelected(true);
    m_animation->start(selectionMs, QEasingCurve::InOutQuad, [self, from, to](qreal t) {
        if (!self || !self->m_selectedBackgroundView)
            return;
        QRectF frame = to;
        // Interpolates the left edge: from 0 to 160, t = 0.5 gives 80.
        frame.moveLeft(from.left() + (to.left() - from.left()) * t);
        self->m_normalItemContainer->setContentFrame(self->m_selectedBackgroundView, frame);
    });
    // Set right away, not at the end of the slide, so the index can be ahead of the bar on screen.
    m_currentSelectedIndex = index;
}

bool MultiNavigationView::isAnimating() const
{
    return m_animation->isRunning();
}

void MultiNavigationView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    m_normalItemContainer->setScrollEnabled(enabled);
    // Makes sure the last tab can be reached, widening the content if that tab ends beyond it.
    if (enabled && !m_items.isEmpty()) {
        const qreal right = m_items.last()->frame().right();
        const QSizeF content = m_normalItemContainer->contentSize();
        if (right > content.width())
            m_normalItemContainer->setContentSize(QSizeF(right + m_itemSpaceX, content.height()));
    }
}

// Hiding does not stop the selection from moving the bar, so it is in the right place when shown
// again.
void MultiNavigationView::setShowBottomSelectedView(bool show)
{
    m_showBottomSelectedView = show;
    m_bottomLineView->setVisible(show);
    m_selectedBackgroundView->setVisible(show);
}

void MultiNavigationView::setBackgroundColor(const QColor &color)
{
    Fenwold::View::setBackgroundColor(this, color);
    // The container covers the whole strip, so colouring the strip alone would not show.
    Fenwold::View::setBackgroundColor(m_normalItemContainer, color);
}

// In content coordinates, not shifted by scrolling; during a slide this is the frame reached so
// far.
QRectF MultiNavigationView::selectedBackgroundFrame() const
{
    return m_normalItemContainer->contentFrame(m_selectedBackgroundView);
}

QRectF MultiNavigationView::bottomLineFrame() const
{
    return m_normalItemContainer->contentFrame(m_bottomLineView);
}
