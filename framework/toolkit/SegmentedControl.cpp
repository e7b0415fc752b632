#include "SegmentedControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SegmentedControl::SegmentedControl(const QStringList &items, QWidget *parent)
    : QWidget(parent)
{
    for (const QString &t : items)
        insertSegmentWithTitle(t, numberOfSegments());
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    resize(qMax(1, numberOfSegments()) * 60, 29);
}

void SegmentedControl::setTitleForSegmentAtIndex(const QString &title, int index)
{
    if (index < 0 || index >= m_titles.size())
        return;
    m_titles[index] = title;
    update();
}

void SegmentedControl::insertSegmentWithTitle(const QString &title, int index)
{
    index = qBound(0, index, int(m_titles.size()));
    m_titles.insert(index, title);
    m_enabled.insert(index, true);
    m_widths.insert(index, 0);
    if (m_selected >= index)
        ++m_selected;
    update();
}

void SegmentedControl::removeSegmentAtIndex(int index)
{
    if (index < 0 || index >= m_titles.size())
        return;
    m_titles.removeAt(index);
    m_enabled.removeAt(index);
    m_widths.removeAt(index);
    if (m_selected == index)
        m_selected = noSegment;
    else if (m_selected > index)
        --m_selected;
    update();
}

void SegmentedControl::removeAllSegments()
{
    m_titles.clear();
    m_enabled.clear();
    m_widths.clear();
    m_selected = noSegment;
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    m_selected = (index >= 0 && index < m_titles.size()) ? index : noSegment;
    update();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const
{
    return m_enabled.value(index, false);
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int index)
{
    if (index < 0 || index >= m_enabled.size())
        return;
    m_enabled[index] = enabled;
    update();
}

void SegmentedControl::setWidthForSegmentAtIndex(qreal width, int index)
{
    if (index < 0 || index >= m_widths.size())
        return;
    m_widths[index] = qMax<qreal>(0, width);
    update();
}

void SegmentedControl::setTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void SegmentedControl::setTitleColors(const QColor &normal, const QColor &selected)
{
    m_normalTitle = normal;
    m_selectedTitle = selected;
    update();
}

QRectF SegmentedControl::segmentRect(int index) const
{
    if (index < 0 || index >= m_titles.size())
        return {};
    qreal fixed = 0;
    int flexible = 0;
    for (qreal w : m_widths) {
        fixed += w;
        flexible += w <= 0 ? 1 : 0;
    }
    const qreal share = flexible ? qMax<qreal>(0, width() - fixed) / flexible : 0;
    qreal x = 0;
    for (int i = 0; i < index; ++i)
        x += m_widths[i] > 0 ? m_widths[i] : share;
    return QRectF(x, 0, m_widths[index] > 0 ? m_widths[index] : share, height());
}

void SegmentedControl::tapSegment(int index)
{
    if (!isEnabled() || !isEnabledForSegmentAtIndex(index))
        return;
    m_selected = index;
    update();
    emit valueChanged(index);
    if (m_momentary) {
        m_selected = noSegment;
        update();
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    m_pressed = noSegment;
    for (int i = 0; i < m_titles.size(); ++i) {
        if (segmentRect(i).contains(event->position()))
            m_pressed = i;
    }
    event->accept();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed != noSegment && segmentRect(m_pressed).contains(event->position()))
        tapSegment(m_pressed);
    m_pressed = noSegment;
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(outer, 4, 4);
    p.setClipPath(clip);
    p.setFont(font());
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool on = i == m_selected;
        if (on)
            p.fillRect(r, m_tint);
        QColor text = on ? m_selectedTitle : (m_normalTitle.isValid() ? m_normalTitle : m_tint);
        if (!m_enabled[i])
            text.setAlphaF(0.4);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, m_titles[i]);
        if (i > 0) {
            p.setPen(QPen(m_tint, 1));
            p.drawLine(r.topLeft(), r.bottomLeft());
        }
    }
    p.setClipping(false);
    p.setPen(QPen(m_tint, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer, 4, 4);
}
