/*
 * Draws a row of titled segments and reports taps on them through valueChanged(). Titles, enabled
 * flags and widths sit in three parallel lists that must change together, and m_selected is an
 * index into them or noSegment. segmentRect() computes the layout afresh on each call, and
 * painting, hit testing and the indicator all rely on it. A press and release on the same segment
 * leads to tapSegment(), which moves the selection and may start the sliding thumb. Changes to the
 * segments or the style stop the slide first, because its start rectangle belongs to the old
 * layout.
 */
#include "SegmentedControl.h"

#include "ClockAnimation.h"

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
    // Sixty points per segment: three items give 180 by 29, and an empty control keeps the width
    // of one.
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
    // An index past the end appends and a negative one inserts at the front.
    index = qBound(0, index, int(m_titles.size()));
    stopThumb();
    m_titles.insert(index, title);
    m_enabled.insert(index, true);
    // Width 0 marks a segment that shares the space left by fixed ones.
    m_widths.insert(index, 0);
    // Keeps the same segment selected: with 1 selected, an insertion at 0 makes it 2.
    if (m_selected >= index)
        ++m_selected;
    update();
}

void SegmentedControl::removeSegmentAtIndex(int index)
{
    if (index < 0 || index >= m_titles.size())
        return;
    stopThumb();
    m_titles.removeAt(index);
    m_enabled.removeAt(index);
    m_widths.removeAt(index);
    // Removing the selected segment leaves nothing selected; removing an earlier one shifts the
    // index down with its segment. No valueChanged() is sent in either case.
    if (m_selected == index)
        m_selected = noSegment;
    else if (m_selected > index)
        --m_selected;
    update();
}

void SegmentedControl::removeAllSegments()
{
    stopThumb();
    m_titles.clear();
    m_enabled.clear();
    m_widths.clear();
    m_selected = noSegment;
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range clears the selection. A disabled segment can be selected here, and
    // valueChanged() is left to taps.
    index = (index >= 0 && index < m_titles.size()) ? index : noSegment;
    // Confirming the selection a tap just made leaves the thumb sliding.
    if (index != m_selected)
        stopThumb();
    m_selected = index;
    update();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const
{
    // False for an index out of range, which is how tapSegment() turns such an index away.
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
    // A negative width becomes 0 and so returns the segment to the flexible ones.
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

void SegmentedControl::setIndicatorStyle(IndicatorStyle style)
{
    stopThumb();
    m_style = style;
    update();
}

void SegmentedControl::setIndicatorColor(const QColor &color)
{
    m_indicatorColor = color;
    update();
}

void SegmentedControl::setStripeHeight(qreal height)
{
    m_stripeHeight = qMax<qreal>(0, height);
    update();
}

void SegmentedControl::setThumbAnimationDuration(int ms)
{
    // With 0, tapSegment() skips the slide and the thumb jumps.
    m_thumbDuration = qMax(0, ms);
}

void SegmentedControl::stopThumb()
{
    if (m_thumb)
        m_thumb->stop();
    // Progress 1 makes indicatorRect() return the selected segment itself instead of a point on
    // the way.
    m_thumbProgress = 1;
}

QRectF SegmentedControl::indicatorRect() const
{
    if (m_selected == noSegment)
        return {};
    const QRectF target = segmentRect(m_selected);
    switch (m_style) {
    case IndicatorStyle::Stripe:
        return QRectF(target.left(), target.bottom() - m_stripeHeight, target.width(), m_stripeHeight);
    case IndicatorStyle::Thumb:
        if (m_thumbProgress < 1) {
            const qreal t = m_thumbProgress;
            // Each edge is interpolated separately, so the thumb also changes width between
            // unequal segments. Halfway from a left edge at 0 to one at 120 it stands at 60.
            auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
            return QRectF(QPointF(mix(m_thumbFrom.left(), target.left()), mix(m_thumbFrom.top(), target.top())),
                          QPointF(mix(m_thumbFrom.right(), target.right()), mix(m_thumbFrom.bottom(), target.bottom())));
        }
        return target;
    case IndicatorStyle::None:
        break;
    }
    return target;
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
    // With width 300 and widths 60, 0 and 0, the share is 120 and the third segment starts at 180.
    // Fixed widths that overfill the control leave a share of 0, not a negative one.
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
    if (m_style == IndicatorStyle::Thumb && !m_momentary && m_thumbDuration > 0 && m_selected != noSegment
        && index != m_selected) {
        // Read before m_thumbProgress and m_selected change: during a slide this gives the thumb's
        // present place, so a new tap carries on from there without a jump.
        m_thumbFrom = indicatorRect();
        m_thumbProgress = 0;
        if (!m_thumb)
            m_thumb = new ClockAnimation(this);
        m_thumb->start(m_thumbDuration, QEasingCurve::OutCubic, [this](qreal progress) {
            m_thumbProgress = progress;
            update();
        });
    }
    m_selected = index;
    update();
    // Sent for a tap on the selected segment too. In momentary mode the selection exists only
    // while the listeners run and is cleared right after.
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
        // The loop does not stop at a match: QRectF::contains() includes the edges, so a press on
        // a shared border goes to the later segment.
        if (segmentRect(i).contains(event->position()))
            m_pressed = i;
    }
    event->accept();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    // Sliding off the pressed segment before release cancels the tap.
    if (m_pressed != noSegment && segmentRect(m_pressed).contains(event->position()))
        tapSegment(m_pressed);
    m_pressed = noSegment;
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QColor normalTitle = m_normalTitle.isValid() ? m_normalTitle : m_tint;
    // Without a colour of its own, a selected title takes the bar's colour in Stripe style, where
    // it has no fill behind it, and white on the filled styles.
    const QColor selectedTitle = m_selectedTitle.isValid() ? m_selectedTitle
        : m_style == IndicatorStyle::Stripe                 ? indicatorColor()
                                                            : QColor(Qt::white);
    auto drawTitles = [&](const auto &selectedLook) {
        for (int i = 0; i < m_titles.size(); ++i) {
            QColor text = selectedLook(i) ? selectedTitle : normalTitle;
            if (!m_enabled[i])
                text.setAlphaF(0.4);
            p.setPen(text);
            p.drawText(segmentRect(i), Qt::AlignCenter, m_titles[i]);
        }
    };
    auto isSelected = [this](int i) { return i == m_selected; };

    if (m_style == IndicatorStyle::Stripe) {
        // Titles over a bar; no outline.
        drawTitles(isSelected);
        if (m_selected != noSegment)
            p.fillRect(indicatorRect(), indicatorColor());
        return;
    }

    // Half a pixel inwards, so the one-pixel outline falls on whole pixels and stays inside the
    // widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(outer, 4, 4);
    // Makes the square segment fills follow the rounded corners.
    p.setClipPath(clip);
    if (m_style == IndicatorStyle::Thumb) {
        // Titles the thumb covers take the selected colour, also while it slides.
        drawTitles([](int) { return false; });
        const QRectF thumb = indicatorRect();
        if (!thumb.isEmpty()) {
            p.fillRect(thumb, indicatorColor());
            // Intersecting keeps the rounded clip in force. The second pass redraws all titles but
            // shows only the parts under the thumb, so a half-covered title has two colours.
            p.setClipRect(thumb, Qt::IntersectClip);
            drawTitles([](int) { return true; });
            // Back to the full shape, or the separators would show only under the thumb.
            p.setClipPath(clip);
        }
    } else {
        if (m_selected != noSegment)
            p.fillRect(segmentRect(m_selected), m_tint);
        drawTitles(isSelected);
    }
    p.setPen(QPen(m_tint, 1));
    for (int i = 1; i < m_titles.size(); ++i) {
        const QRectF r = segmentRect(i);
        p.drawLine(r.topLeft(), r.bottomLeft());
    }
    // The outline is drawn unclipped, as the clip runs along its middle and would cut off its
    // outer half.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer, 4, 4);
}
