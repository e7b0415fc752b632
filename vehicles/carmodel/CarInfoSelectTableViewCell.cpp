/*
 * Draws a selectable list row with an optional picture, a selection dot, a name and, in one mode,
 * a price range. The setters store their value and update the child views, and layoutSubviews()
 * places these from the stored item and mode. Setters that can move something therefore call it
 * themselves. Selection changes only the dot's visibility and the name's colour, so it needs no
 * new layout.
 */
#include "CarInfoSelectTableViewCell.h"

#include <QPainter>
#include "FenwoldImage.h"
#include "KZImageView.h"
#include "Label.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QColor kSelectedColor(0x00, 0x5b, 0xac);

// A round dot of the selection colour.
class SelectionDot : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kSelectedColor);
        // A corner radius of 3 makes a full circle only because layoutSubviews() gives the dot a
        // size of 6 × 6; another size needs another radius.
        p.drawRoundedRect(rect(), 3, 3);
    }
};
} // namespace

CarInfoSelectTableViewCell::CarInfoSelectTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setUP();
}

void CarInfoSelectTableViewCell::setUP()
{
    m_carLogoView = new KZImageView(contentView());
    m_selectedTipView = new SelectionDot(contentView());
    // Hidden until setSelected() shows it.
    m_selectedTipView->hide();
    m_itemDescriptionLabel = new Label(contentView());
    QFont font = m_itemDescriptionLabel->font();
    font.setPixelSize(16);
    m_itemDescriptionLabel->setFont(font);
    m_itemDescriptionLabel->setNumberOfLines(2);
    m_itemDescriptionLabel->setBackgroundColor(Qt::transparent);
    m_priceRangeLabel = new Label(contentView());
    font.setPixelSize(10);
    m_priceRangeLabel->setFont(font);
    m_priceRangeLabel->setBackgroundColor(Qt::transparent);
}

void CarInfoSelectTableViewCell::setItemInfo(const GridItem &item)
{
    m_itemInfo = item;
    m_itemDescriptionLabel->setText(item.itemDescription);
    if (!item.imageUrl.isEmpty()) {
        if (item.imageUrl.startsWith(u"http://"_s))
            m_carLogoView->setImageWithURL(item.imageUrl);
        else
            m_carLogoView->setImage(Fenwold::Image::pixmapNamed(item.imageUrl));
    } else {
        // Clears the picture, since a reused cell would otherwise keep the one of its previous
        // item.
        m_carLogoView->setImage(QPixmap());
    }
    // Uses the stored range, so setPriceRange() may be called before or after this method.
    m_priceRangeLabel->setText(u"价格区间:%1"_s.arg(m_priceRange));
    // The item decides whether there is a logo, and with it where the dot and the name start.
    layoutSubviews();
}

void CarInfoSelectTableViewCell::setIsThreeTableView(bool on)
{
    m_isThreeTableView = on;
    layoutSubviews();
}

void CarInfoSelectTableViewCell::setPriceRange(const QString &priceRange)
{
    m_priceRange = priceRange;
    m_priceRangeLabel->setText(u"价格区间:%1"_s.arg(priceRange));
}

void CarInfoSelectTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const qreal w = width();
    const qreal h = height();
    // Without a picture the logo has no frame at all, so the dot starts at the row's edge.
    const QRectF logo = m_itemInfo.imageUrl.isEmpty() ? QRectF() : QRectF(10, (h - 44) / 2, 44, 44);
    m_carLogoView->setGeometry(logo.toRect());
    // QRectF::right() is the true edge, so no + 1 is needed. With a logo it is 54, the dot starts
    // at 58 and the name at 68; without one it is 0, giving 4 and 14.
    const QRectF dot(logo.right() + 4, (h - 6) / 2, 6, 6);
    m_selectedTipView->setGeometry(dot.toRect());
    const qreal nameX = dot.right() + 4;
    if (m_isThreeTableView) {
        // For a row 60 high the name gets 60 / 2 - 12 = 18 and the price starts at 22.
        const qreal nameHeight = h / 2 - 12;
        m_itemDescriptionLabel->setGeometry(QRectF(nameX, 0, w - nameX, nameHeight).toRect());
        m_priceRangeLabel->setGeometry(QRectF(nameX, nameHeight + 4, w - nameX, m_priceRangeLabel->sizeHint().height()).toRect());
    } else {
        m_itemDescriptionLabel->setGeometry(QRectF(nameX, 0, w - nameX, h).toRect());
        // An empty rectangle takes the price out of view without touching its text, so switching
        // the mode back brings it up again.
        m_priceRangeLabel->setGeometry(QRect());
    }
}

void CarInfoSelectTableViewCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    // Follows the selected state in both directions, so a reused cell loses its dot when
    // deselected.
    m_selectedTipView->setVisible(selected);
    m_itemDescriptionLabel->setTextColor(selected ? kSelectedColor : QColor(Qt::black));
}
