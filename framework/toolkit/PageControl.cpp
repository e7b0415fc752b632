/*
 * Draws a centred row of page dots and turns taps into steps of one page. Page numbers are clamped
 * as they are set, and both painting and tap handling take dot positions from indicatorRect(), so
 * what is drawn and what a tap is compared with stay in step.
 */
#include "PageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal dotSize = 7;
constexpr qreal dotSpacing = 9;
} // namespace

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
{
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = qMax(0, pages);
    // Fewer pages pull the current page back to the last one; with no pages it becomes 0.
    m_current = qBound(0, m_current, qMax(0, m_pages - 1));
    updateVisibility();
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = qBound(0, page, qMax(0, m_pages - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSingle = hides;
    updateVisibility();
}

void PageControl::updateVisibility()
{
    if (m_hidesForSingle)
        setVisible(m_pages > 1);
}

void PageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_dot = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_currentDot = color;
    update();
}

QSize PageControl::sizeForNumberOfPages(int pages)
{
    const int n = qMax(0, pages);
    // There is one gap fewer than dots: five pages give 5 * 7 + 4 * 9 = 71.
    return QSize(n > 0 ? int(n * dotSize + (n - 1) * dotSpacing) : 0, 37);
}

QRectF PageControl::indicatorRect(int page) const
{
    const qreal rowWidth = sizeForNumberOfPages(m_pages).width();
    const qreal x = (width() - rowWidth) / 2 + page * (dotSize + dotSpacing);
    return QRectF(x, (height() - dotSize) / 2, dotSize, dotSize);
}

void PageControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? m_currentDot : m_dot);
        p.drawEllipse(indicatorRect(i));
    }
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    // An accepted press keeps the mouse with this widget, so the release arrives here and not at a
    // parent.
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pages < 2 || !rect().contains(event->position().toPoint()))
        return;
    const qreal centre = indicatorRect(m_current).center().x();
    // On the first or last page the clamp can leave the page unchanged, and then nothing is
    // emitted.
    const int next = qBound(0, m_current + (event->position().x() < centre ? -1 : 1), m_pages - 1);
    if (next == m_current)
        return;
    m_current = next;
    update();
    emit valueChanged(m_current);
}
