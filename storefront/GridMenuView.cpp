/*
 * Lays out a grid of tappable tiles, each with a picture, a title, an optional second line and a
 * badge. The menu derives a cell size from its own size, margins, rows and columns, and
 * addItemWithClickHandler places each new tile in the next free cell, row by row. A tile arranges
 * its content once from its frame, so the size has to be set before setUp runs. Touches are
 * followed inside the tile: a press highlights it, a drag may be handed over for scrolling, and a
 * release inside it calls the handler.
 */
#include "GridMenuView.h"

#include "BadgeView.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldScreen.h"
#include "FenwoldView.h"
#include "ImageView.h"
#include "Label.h"
#include "ScrollDragHandOff.h"

#include <QMouseEvent>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Space between picture and text, and also the margin kept free at the right of the text.
constexpr qreal kTextGap = 10;
constexpr qreal kPairGap = 4;
// Distance of the badge's anchor point from the right and top edges of the tile.
constexpr qreal kBadgeInset = 16;

QPixmap colourImage(const QColor &color)
{
    return QPixmap::fromImage(Fenwold::Image::imageWithColor(color, QSizeF(4, 4)));
}

Label *textLabel(QWidget *parent, const QColor &color, qreal pointSize)
{
    auto *label = new Label(parent);
    QFont font = label->font();
    font.setPixelSize(qRound(pointSize));
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}
} // namespace

GridMenuItemView::GridMenuItemView(const QRectF &frame, int style, ClickHandler clickHandler, QWidget *parent)
    : QWidget(parent), m_style(style)
{
    // setUp reads width() and height(), so the frame has to be applied first.
    setGeometry(frame.toRect());
    setUp();
    m_clickHandler = std::move(clickHandler);
}

int GridMenuItemView::badgeFontSize()
{
    if (Fenwold::Screen::isSmallScreen())
        return 10;
    if (Fenwold::Screen::isLargeScreen())
        return 14;
    return 12;
}

// Traced for a 150 by 100 tile: the picture is 60 square with 20 above and below, and the text
// column is 150 - 60 - 45 = 45 wide.
void GridMenuItemView::setUp()
{
    const qreal w = width();
    const qreal h = height();
    m_imageOffsetX = 25;
    m_fontSize = 14;
    m_subFontSize = 12;
    // Created before the other children, so it lies beneath them in the stacking order.
    m_backgroundView = new ImageView(this);
    m_backgroundView->setGeometry(rect());
    const qreal side = h * 3 / 5;
    m_imageSize = QSizeF(side, side);
    m_imageMargin = (h - side) / 2;
    m_imageView = new ImageView(this);
    m_imageView->setGeometry(QRectF(m_imageOffsetX, m_imageMargin, side, side).toRect());
    const qreal columnWidth = w - side - 45;
    const qreal textX = m_imageOffsetX + side + kTextGap;
    m_titleView = textLabel(this, Fenwold::Color::colorWithHexString(u"#585858"_s), m_fontSize);
    m_subTitleView = textLabel(this, Fenwold::Color::colorWithHexString(u"#a8a8a8"_s), m_subFontSize);
    if (m_style == 1) {
        // Centres the two lines as a pair: in a tile 100 high the pair takes 14 + 12 + 4 = 30, so
        // the title starts at 35 and the second line at 53.
        const qreal titleY = (h - (m_fontSize + m_subFontSize + kPairGap)) / 2;
        m_titleView->setGeometry(QRectF(textX, titleY, columnWidth, m_fontSize).toRect());
        m_subTitleView->setGeometry(
            QRectF(textX, titleY + m_fontSize + kPairGap, columnWidth, m_subFontSize).toRect());
    } else {
        // Other styles give the title the full height and the second line a height of 0, so text
        // set there takes no space.
        m_titleView->setGeometry(QRectF(textX, 0, columnWidth, h).toRect());
        m_subTitleView->setGeometry(QRectF(textX, 0, columnWidth, 0).toRect());
    }
    // Image, gap and text column centred as one block.
    setImageOffsetX((w - side - kTextGap - columnWidth) / 2);
}

void GridMenuItemView::setTitle(const QString &title)
{
    m_title = title;
    m_titleView->setText(title);
}

void GridMenuItemView::setSubText(const QString &text)
{
    m_subTitleView->setText(text);
}

void GridMenuItemView::setImage(const QPixmap &image)
{
    m_imageView->setImage(image);
}

void GridMenuItemView::setTextColor(const QColor &color)
{
    m_titleView->setTextColor(color);
}

// State 0 is the normal background; any other value sets the one shown while the tile is pressed.
void GridMenuItemView::setBackgroundImage(const QPixmap &image, int state)
{
    if (state == 0)
        m_backgroundView->setImage(image);
    else
        m_backgroundView->setHighlightedImage(image);
}

void GridMenuItemView::setImageOffsetX(qreal x)
{
    m_imageOffsetX = x;
    QRectF image = m_imageView->geometry();
    image.moveLeft(x);
    m_imageView->setGeometry(image.toRect());
    const qreal titleX = x + m_imageSize.width() + kTextGap;
    const QRect title = m_titleView->geometry();
    m_titleView->setGeometry(QRectF(titleX, title.y(), width() - kTextGap - titleX, title.height()).toRect());
    const QRect sub = m_subTitleView->geometry();
    m_subTitleView->setGeometry(QRectF(titleX, sub.y(), width() - kTextGap - titleX, sub.height()).toRect());
}

// Centres the resized picture vertically and keeps its left edge. The text column does not move
// here; a later setImageOffsetX call places it using the new width.
void GridMenuItemView::setImageSize(const QSizeF &size)
{
    m_imageSize = size;
    m_imageView->setGeometry(QRectF(m_imageOffsetX, (height() - size.height()) / 2, size.width(), size.height()).toRect());
}

void GridMenuItemView::setBadgeText(const QString &text)
{
    m_badgeText = text;
    // The badge is made on first use, so tiles without one carry no extra widget. Its position
    // comes from the tile's width at that moment.
    if (!m_badgeView) {
        QFont font;
        font.setPixelSize(badgeFontSize());
        m_badgeView = new BadgeView(QPointF(width() - kBadgeInset, kBadgeInset), QFontInfo(font).pixelSize(), this);
        m_badgeView->setFillColor(Fenwold::Color::colorWithHexString(u"#005bac"_s));
        m_badgeView->setOutlineColor(Qt::transparent);
    }
    m_badgeView->setText(text);
    m_badgeView->raise();
}

bool GridMenuItemView::isHighlighted() const
{
    return m_backgroundView->isHighlighted();
}

void GridMenuItemView::onClick()
{
    if (m_clickHandler)
        m_clickHandler(this);
}

void GridMenuItemView::mousePressEvent(QMouseEvent *event)
{
    m_touching = true;
    // Kept in global coordinates because the drag hand-off compares it with the global position of
    // later moves.
    m_pressGlobal = event->globalPosition();
    m_backgroundView->setHighlighted(true);
    event->accept();
}

void GridMenuItemView::mouseMoveEvent(QMouseEvent *event)
{
    // A press that turns into a drag scrolls the menu: the touch is cancelled.
    if (m_touching && ScrollDragHandOff::handOff(this, m_pressGlobal, event->globalPosition())) {
        // With the flag cleared, the release that follows is ignored, so a scroll never counts as
        // a tap.
        m_touching = false;
        m_backgroundView->setHighlighted(false);
    }
}

void GridMenuItemView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Reads and clears the flag in one step; a release whose touch was handed over to scrolling
    // ends here.
    if (!std::exchange(m_touching, false))
        return;
    m_backgroundView->setHighlighted(false);
    // Sliding off the tile before letting go cancels the tap: the highlight goes, but the handler
    // is not called.
    if (rect().contains(event->position().toPoint()))
        onClick();
}

GridMenuView::GridMenuView(const QRectF &frame, int style, QWidget *parent)
    : QWidget(parent), m_style(style)
{
    setGeometry(frame.toRect());
    setUp();
}

void GridMenuView::setUp()
{
    m_cornerRadius = 5;
    setSubMenuMarginH(10);
    setSubMenuMarginV(10);
    setRows(2);
    setCols(2);
    m_padding = 0;
}

// Rows share the height left after the margins between them: 210 with two rows and a margin of 10
// gives 100 each. Without rows the result is 0, which avoids dividing by zero.
void GridMenuView::updateHeight()
{
    m_itemHeight = m_rows > 0 ? (height() - m_marginV * (m_rows - 1)) / m_rows : 0;
}

// As for the height, but the padding is also taken off at both sides: 310 with two columns, a
// margin of 10 and no padding gives 150 each.
void GridMenuView::updateWidth()
{
    m_itemWidth = m_cols > 0 ? (width() - 2 * m_padding - m_marginH * (m_cols - 1)) / m_cols : 0;
}

// Like the three setters below, this only recalculates the cell size; tiles already added keep
// their frames, so the grid is set up before items are added.
void GridMenuView::setRows(int rows)
{
    m_rows = rows;
    updateHeight();
}

void GridMenuView::setCols(int cols)
{
    m_cols = cols;
    updateWidth();
}

void GridMenuView::setSubMenuMarginH(qreal margin)
{
    m_marginH = margin;
    updateWidth();
}

void GridMenuView::setSubMenuMarginV(qreal margin)
{
    m_marginV = margin;
    updateHeight();
}

// Cells are numbered from 0 along each row. With two columns, cells of 150 by 100 and margins of
// 10, item 3 falls in row 1, column 1, at (160, 110), and measures 151 by 101.
QRectF GridMenuView::itemFrame(int n) const
{
    if (m_cols <= 0)
        return {};
    // Each item one point larger than its cell; the next one starts at the previous right edge
    // less 1 plus the margin.
    const qreal y = (n / m_cols) * (m_itemHeight + m_marginV);
    const qreal x = m_padding + (n % m_cols) * (m_itemWidth + m_marginH);
    return QRectF(x, y, m_itemWidth + 1, m_itemHeight + 1);
}

GridMenuItemView *GridMenuView::addItemWithClickHandler(GridMenuItemView::ClickHandler handler)
{
    const int n = int(m_items.size());
    // A full grid returns null and the handler is not kept, so callers must check: a 2 by 2 menu
    // refuses the fifth item. The column test also catches negative rows and columns, whose
    // product would be positive.
    if (n >= m_rows * m_cols || m_cols <= 0)
        return nullptr;
    // The current item count serves as the cell number, so the order of the calls decides the
    // layout. The menu becomes the tile's parent and deletes it with itself.
    auto *item = new GridMenuItemView(itemFrame(n), m_style, std::move(handler), this);
    item->setBackgroundImage(colourImage(QColor(0xd3, 0xd3, 0xd3)), 1);
    item->setBackgroundImage(colourImage(Qt::white), 0);
    Fenwold::View::setBorder(item, Fenwold::Color::colorWithHexString(u"#dcdcdc"_s), 1);
    Fenwold::View::setCornerRadius(item, m_cornerRadius);
    Fenwold::View::setMasksToBounds(item, true);
    item->show();
    m_items.append(item);
    return item;
}
