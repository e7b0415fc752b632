/*
 * Lays out and paints one table row. Changes that move things go through layoutSubviews(), which
 * places the content view, the accessory view and the standard labels and picture; it ends in
 * updateBackgrounds(), which sizes, shows and stacks the background views and marks the labels as
 * lit or not. paintEvent() draws what has no widget of its own: the fill, the delete mark, the
 * built-in accessories and the separator. Child widgets paint after the cell, so they cover what
 * it draws beneath them.
 */
#include "TableViewCell.h"
#include "OwnedWidget.h"

#include "ImageView.h"
#include "Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Strip kept free at the right for a built-in accessory: in a cell 320 wide the content ends at
// 287, and the checkmark, drawn around x = 300, spans 293 to 306.
constexpr int accessoryWidth = 33;
}

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
{
    m_contentView = new QWidget(this);
    resize(320, 44);
}

TableViewCell::~TableViewCell() = default;

Label *TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label(m_contentView);
        QFont f = m_textLabel->font();
        f.setPixelSize(m_style == Style::Subtitle ? 16 : 17);
        m_textLabel->setFont(f);
        m_textLabel->show();
        // The member is already set here, so a layoutSubviews() override that calls textLabel()
        // gets this label back instead of making another.
        layoutSubviews();
    }
    return m_textLabel;
}

Label *TableViewCell::detailTextLabel()
{
    if (!m_detailTextLabel) {
        m_detailTextLabel = new Label(m_contentView);
        QFont f = m_detailTextLabel->font();
        f.setPixelSize(m_style == Style::Subtitle ? 12 : 15);
        m_detailTextLabel->setFont(f);
        m_detailTextLabel->setTextColor(QColor(0x8e, 0x8e, 0x93));
        // Both Value1 labels get the same rectangle in layoutSubviews(); aligning this one right
        // puts the two texts at opposite ends.
        if (m_style == Style::Value1)
            m_detailTextLabel->setTextAlignment(Qt::AlignRight);
        m_detailTextLabel->show();
        layoutSubviews();
    }
    return m_detailTextLabel;
}

ImageView *TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView(m_contentView);
        m_imageView->setContentMode(ImageView::ContentMode::Center);
        m_imageView->show();
        layoutSubviews();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(AccessoryType type)
{
    m_accessoryType = type;
    layoutSubviews();
    update();
}

void TableViewCell::setAccessoryView(QWidget *view)
{
    if (replaceOwnedWidget(m_accessoryView, view, this))
        layoutSubviews();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TableViewCell::setBackgroundView(QWidget *view)
{
    if (replaceOwnedWidget(m_backgroundView, view, this))
        updateBackgrounds();
}

void TableViewCell::setSelectedBackgroundView(QWidget *view)
{
    if (replaceOwnedWidget(m_selectedBackgroundView, view, this))
        updateBackgrounds();
}

namespace {
ImageView *backgroundPicture(const StretchableImage &image)
{
    if (image.isNull())
        return nullptr;
    auto *view = new ImageView;
    view->setImage(image);
    return view;
}
} // namespace

void TableViewCell::setBackgroundImage(const StretchableImage &image)
{
    setBackgroundView(backgroundPicture(image));
}

void TableViewCell::setSelectedBackgroundImage(const StretchableImage &image)
{
    setSelectedBackgroundView(backgroundPicture(image));
}

// Selection and highlight are separate flags: clearing one leaves the cell lit while the other is
// set.
void TableViewCell::setSelected(bool selected, bool animated)
{
    Q_UNUSED(animated)
    m_selected = selected;
    updateBackgrounds();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    Q_UNUSED(animated)
    m_highlighted = highlighted;
    updateBackgrounds();
}

void TableViewCell::setEditing(bool editing, bool animated)
{
    Q_UNUSED(animated)
    m_editing = editing;
    layoutSubviews();
    update();
}

void TableViewCell::setSeparator(bool visible, const QColor &color, qreal leftInset)
{
    m_separatorVisible = visible;
    m_separatorColor = color;
    m_separatorInset = leftInset;
    update();
}

void TableViewCell::updateBackgrounds()
{
    const bool lit = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    if (m_backgroundView) {
        m_backgroundView->setGeometry(rect());
        // The normal background gives way only to a selected one; without that it stays visible
        // when lit, over the fill paintEvent() draws.
        m_backgroundView->setVisible(!lit || !m_selectedBackgroundView);
    }
    if (m_selectedBackgroundView) {
        m_selectedBackgroundView->setGeometry(rect());
        m_selectedBackgroundView->setVisible(lit);
    }
    // The order matters: lower() sends the normal background below its siblings, then stackUnder()
    // puts the selected one directly beneath the content view, so neither hides the labels.
    if (m_backgroundView)
        m_backgroundView->lower();
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->stackUnder(m_contentView);
    if (m_textLabel)
        m_textLabel->setHighlighted(lit);
    if (m_detailTextLabel)
        m_detailTextLabel->setHighlighted(lit);
    update();
}

void TableViewCell::layoutSubviews()
{
    // Editing shifts the content by 38 to clear the delete mark, which paintEvent() draws from x =
    // 10 to 32.
    const int left = m_editing ? 38 : 0;
    const bool hasAccessory = m_accessoryView || m_accessoryType != AccessoryType::None;
    int right = width();
    // An accessory view wins over the type. One 20 wide in a cell 320 wide sits at x = 285,
    // leaving 15 to the edge, and the content ends at 280, a gap of 5.
    if (m_accessoryView) {
        const QSize s = m_accessoryView->size();
        m_accessoryView->move(width() - 15 - s.width(), (height() - s.height()) / 2);
        right = width() - 15 - s.width() - 5;
    } else if (hasAccessory) {
        right = width() - accessoryWidth;
    }
    // In a very narrow cell right can fall below left, so the width stops at 0. The subviews below
    // are placed in the content view's own coordinates.
    m_contentView->setGeometry(left, 0, qMax(0, right - left), height());
    const int cw = m_contentView->width();
    const int h = height();
    int x = 15;
    if (m_imageView && !m_imageView->image().isNull()) {
        const QSizeF is = ImageView::imageSize(m_imageView->image());
        // The picture is held to the row height both ways: 29 by 29 in a row of 44 stands at (15,
        // 7), and the text then starts at 15 + 29 + 15 = 59.
        const int iw = qMin(int(is.width()), h);
        m_imageView->setGeometry(x, (h - qMin(int(is.height()), h)) / 2, iw, qMin(int(is.height()), h));
        x += iw + 15;
    } else if (m_imageView) {
        m_imageView->setGeometry(0, 0, 0, 0);
    }
    const int textWidth = qMax(0, cw - x - 15);
    switch (m_style) {
    case Style::Default:
        if (m_textLabel)
            m_textLabel->setGeometry(x, 0, textWidth, h);
        break;
    case Style::Subtitle:
        // Two lines around the middle: at height 44 the title covers y = 2 to 24 and the detail 24
        // to 40.
        if (m_textLabel)
            m_textLabel->setGeometry(x, h / 2 - 20, textWidth, 22);
        if (m_detailTextLabel)
            m_detailTextLabel->setGeometry(x, h / 2 + 2, textWidth, 16);
        break;
    case Style::Value1:
        if (m_textLabel)
            m_textLabel->setGeometry(x, 0, textWidth, h);
        if (m_detailTextLabel)
            m_detailTextLabel->setGeometry(x, 0, textWidth, h);
        break;
    case Style::Value2:
        // A fixed title column 67 wide and a gap of 6: with x = 15 the title ends at 82 and the
        // detail starts at 88. The alignment is set again at each layout, so a caller's own choice
        // does not last.
        if (m_textLabel) {
            m_textLabel->setTextAlignment(Qt::AlignRight);
            m_textLabel->setGeometry(x, 0, 67, h);
        }
        if (m_detailTextLabel)
            m_detailTextLabel->setGeometry(x + 73, 0, qMax(0, textWidth - 73), h);
        break;
    }
    updateBackgrounds();
}

void TableViewCell::resizeEvent(QResizeEvent *)
{
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    if (!m_backgroundView || (lit && !m_selectedBackgroundView)) {
        QColor fill = m_background;
        // Blue has its own colour; Gray and Default share the grey, since None does not count as
        // lit.
        if (lit && !m_selectedBackgroundView)
            fill = m_selectionStyle == SelectionStyle::Blue ? QColor(0x00, 0x7a, 0xff) : QColor(0xd9, 0xd9, 0xd9);
        p.fillRect(rect(), fill);
    }
    if (m_editing) {
        // The delete mark of editing mode.
        const QRectF dot(10, height() / 2.0 - 11, 22, 22);
        p.setBrush(QColor(0xff, 0x3b, 0x30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(dot);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(dot.left() + 6, dot.center().y()), QPointF(dot.right() - 6, dot.center().y()));
    }
    if (!m_accessoryView && m_accessoryType != AccessoryType::None) {
        const qreal cx = width() - 20;
        const qreal cy = height() / 2.0;
        if (m_accessoryType == AccessoryType::Checkmark) {
            // The tint: the palette's link colour when one is set on the cell, else the system blue.
            const QColor tint = palette().isBrushSet(QPalette::Active, QPalette::Link) ? palette().color(QPalette::Link)
                                                                                        : QColor(0x00, 0x7a, 0xff);
            p.setPen(QPen(tint, 2));
            QPainterPath path;
            path.moveTo(cx - 7, cy);
            path.lineTo(cx - 2, cy + 5);
            path.lineTo(cx + 6, cy - 6);
            p.drawPath(path);
        } else {
            p.setPen(QPen(QColor(0xc7, 0xc7, 0xcc), 2));
            p.drawLine(QPointF(cx - 3, cy - 5), QPointF(cx + 2, cy));
            p.drawLine(QPointF(cx + 2, cy), QPointF(cx - 3, cy + 5));
        }
    }
    if (m_separatorVisible) {
        p.setPen(QPen(m_separatorColor, 0.5));
        p.drawLine(QPointF(m_separatorInset, height() - 0.25), QPointF(width(), height() - 0.25));
    }
}
