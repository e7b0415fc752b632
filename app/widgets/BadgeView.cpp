/*
 * Draws a short text on a filled pill and fits the widget to it. A change of text or anchor runs
 * place(), which sets size, position and visibility together; a change of colour only repaints.
 * paintEvent() then fills whatever rectangle place() chose.
 */
#include "BadgeView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

BadgeView::BadgeView(const QPointF &anchor, int fontPixelSize, QWidget *parent)
    : QWidget(parent), m_anchor(anchor), m_fontPixelSize(fontPixelSize)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    f.setPixelSize(fontPixelSize);
    setFont(f);
    place();
}

void BadgeView::setText(const QString &text)
{
    m_text = text;
    place();
    update();
}

void BadgeView::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void BadgeView::setOutlineColor(const QColor &color)
{
    m_outline = color;
    update();
}

void BadgeView::setAnchor(const QPointF &anchor)
{
    m_anchor = anchor;
    place();
}

void BadgeView::place()
{
    const QFontMetricsF metrics(font());
    const qreal height = std::ceil(metrics.height()) + 4;
    // Never narrower than high, so a short text gives a circle: with a font height of 14 and a
    // text 7 wide, height is 18 and width max(18, 17) = 18.
    const qreal width = std::max(height, std::ceil(metrics.horizontalAdvance(m_text)) + 10);
    qreal left = m_anchor.x() - width / 2;
    if (QWidget *holder = parentWidget())
        left = std::max<qreal>(0, std::min(left, holder->width() - width));
    setGeometry(QRectF(left, m_anchor.y() - height / 2, width, height).toRect());
    setVisible(!m_text.isEmpty());
}

void BadgeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen's width so that the outline is not cut at the widget's edge.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_outline.alpha() == 0 ? QPen(Qt::NoPen) : QPen(m_outline, 1));
    painter.setBrush(m_fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
