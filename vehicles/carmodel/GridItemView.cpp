/*
 * Lays out one place of a picture grid, with a centred square picture above a caption, and passes
 * taps to a delegate. For a type other than 0 both child pointers stay null, so the setters check
 * the type or the pointer first.
 */
#include "GridItemView.h"

#include "KZImageView.h"
#include "Label.h"
#include "TapGesture.h"

#include <algorithm>

GridItemView::GridItemView(const QRectF &frame, int type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{
    setGeometry(frame.toRect());
    setUp();
    TapGesture::attach(this, [this] { onClick(); });
}

qreal GridItemView::pictureSide(qreal width)
{
    // Width 90 gives 64, width 60 gives 40 and width 15 gives 0.
    return std::clamp<qreal>(width - 20, 0, 64);
}

void GridItemView::setUp()
{
    if (m_type != 0)
        return;
    const qreal w = width();
    const qreal side = pictureSide(w);
    m_imageView = new KZImageView(this);
    m_imageView->setGeometry(QRectF((w - side) / 2, 15, side, side).toRect());
    m_imageView->setBackgroundColor(Qt::transparent);
    m_sortNameLabel = new Label(this);
    m_sortNameLabel->setGeometry(QRectF(0, 15 + side, w, 15).toRect());
    QFont font = m_sortNameLabel->font();
    font.setPixelSize(13);
    m_sortNameLabel->setFont(font);
    m_sortNameLabel->setBackgroundColor(Qt::transparent);
    m_sortNameLabel->setTextAlignment(Qt::AlignCenter);
    m_sortNameLabel->setClipsAtEnd(true);
}

void GridItemView::setItemInfo(const GridItem &item)
{
    m_itemInfo = item;
    // The item is kept even when nothing is drawn, so itemInfo() tells a tap handler that the
    // place is empty.
    if (m_type != 0 || item.isFiller())
        return;
    m_imageView->setImageWithURL(item.imageUrl);
    m_sortNameLabel->setText(item.itemDescription);
}

void GridItemView::setTextColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_textColor = color;
    if (m_sortNameLabel)
        m_sortNameLabel->setTextColor(color);
}

void GridItemView::onClick()
{
    if (GridItemViewDelegate *d = m_delegate.get())
        d->GridItemViewClick(this);
}
