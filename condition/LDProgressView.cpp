/*
 * Draws a rounded progress bar whose picture depends on two independently timed values. The glide
 * timer moves m_progress towards m_progressToAnimateTo, and the pattern timer moves m_offset, the
 * shift of the stripes or bands. Each tick only changes its value and calls update(); paintEvent()
 * then draws the track, fill, pattern and text from the current state. The band image is cached
 * between paints and rebuilt when its size or the colour changes.
 */
#include "LDProgressView.h"

#include "Clock.h"
#include "FenwoldLabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

using namespace Qt::StringLiterals;

namespace {
constexpr int kGlideMs = 8;
constexpr int kPatternMs = 20;
// Progress per tick: a glide from 0 to 0.5 takes about 50 ticks, or some 400 ms.
constexpr float kGlideStep = 0.01f;
constexpr qreal kTextMinFill = 40;

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Multiplies the HSV brightness and keeps hue, saturation and alpha. Pure white and pure black
// return the given grey levels instead, whatever the factor: black would stay black under any
// multiplication.
QColor scaledBrightness(const QColor &color, qreal factor, qreal whiteLevel, qreal blackLevel)
{
    const QColor rgb = color.toRgb();
    if (rgb.redF() == 1 && rgb.greenF() == 1 && rgb.blueF() == 1)
        return QColor::fromRgbF(whiteLevel, whiteLevel, whiteLevel, rgb.alphaF());
    if (rgb.redF() == 0 && rgb.greenF() == 0 && rgb.blueF() == 0)
        return QColor::fromRgbF(blackLevel, blackLevel, blackLevel, rgb.alphaF());
    float h = 0, s = 0, v = 0, a = 0;
    rgb.getHsvF(&h, &s, &v, &a);
    // Greys have no hue and report -1, which is replaced by 0; with saturation 0 the hue does not
    // matter. Brightness 0.9 times 1.3 would be 1.17 and is capped at 1.
    return QColor::fromHsvF(h < 0 ? 0 : h, s, std::min<qreal>(1.0, v * factor), a);
}
} // namespace

LDProgressView::LDProgressView(QWidget *parent)
    : QWidget(parent)
{
    initialize();
}

LDProgressView::LDProgressView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    initialize();
}

void LDProgressView::initialize()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    m_drawText = true;
}

// Only stores the target and starts a fresh timer; the drawn value first moves at the next tick. A
// call during a glide therefore continues from the value on screen.
void LDProgressView::setProgress(float progress)
{
    m_progressToAnimateTo = progress;
    if (m_animationTimer) {
        m_animationTimer->stop();
        // Deferred deletion keeps the old timer alive until control is back in the event loop,
        // even if this call came from its own timeout.
        m_animationTimer->deleteLater();
    }
    m_animationTimer = new ClockTimer(this);
    connect(m_animationTimer, &ClockTimer::timeout, this, &LDProgressView::glideTick);
    m_animationTimer->start(kGlideMs);
}

bool LDProgressView::isGliding() const
{
    return m_animationTimer && m_animationTimer->isActive();
}

void LDProgressView::glideTick()
{
    const float target = m_progressToAnimateTo;
    // Within one step of the target the value lands exactly on it. Without this, rounding in the
    // repeated float additions would make it swing around the target and the timer would never
    // stop. It also lets a full bar reach exactly 1, which paintEvent() tests for.
    if (target - kGlideStep <= m_progress && m_progress <= target + kGlideStep) {
        m_progress = target;
        if (m_animationTimer)
            m_animationTimer->stop();
    } else {
        m_progress += m_progress < target ? kGlideStep : -kGlideStep;
    }
    update();
}

QColor LDProgressView::color() const
{
    return m_color.value_or(QColor::fromRgbF(0.07f, 0.56f, 1.0f, 1.0f));
}

void LDProgressView::setColor(const QColor &color)
{
    m_color = color;
    // The bands are tinted from the fill colour, so the cached image is stale now.
    m_gradientProgress = QImage();
}

void LDProgressView::setAnimate(bool animate)
{
    m_animate = animate;
    // Any running timer is dropped first, so repeated calls never leave two timers moving the
    // pattern. Switching off keeps m_offset, and the pattern stands still where it was.
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (!animate)
        return;
    m_timer = new ClockTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, &LDProgressView::patternTick);
    m_timer->start(kPatternMs);
}

bool LDProgressView::isPatternMoving() const
{
    return m_timer && m_timer->isActive();
}

void LDProgressView::patternTick()
{
    // The offset climbs by 1 from minus one period to 0 and then wraps. For stripes that is -50 to
    // 0; both ends draw the same picture, so the jump does not show.
    if (m_offset >= 0)
        m_offset = -stripeWidth();
    else
        m_offset += 1;
    update();
}

float LDProgressView::stripeWidth()
{
    m_stripeWidth = m_type == 1 ? 15 : 50;
    return m_stripeWidth;
}

// Insets the fill by half a pixel on each side: at progress 0.5 in a 100 wide bar it spans 0.5 to
// 49.5. At 0.03 or less the horizontal inset turns outward, so a 2 wide fill becomes 3 wide, from
// -0.5 to 2.5, rather than shrinking further.
QRectF LDProgressView::fillRect(const QRectF &r) const
{
    const QRectF f(0, 0, r.width() * m_progress, r.height());
    const qreal dx = m_progress > 0.03f ? 0.5 : -0.5;
    return f.adjusted(dx, 0.5, -dx, -0.5);
}

QString LDProgressView::textForFill(qreal fillWidth) const
{
    if (!showText() || !m_drawText || fillWidth <= kTextMinFill)
        return {};
    QString lead;
    if (m_title == 0)
        lead = u"击败全国同车型"_s;
    else if (m_title == 1)
        lead = u"击败全国同排量"_s;
    else
        return {};
    // Rounded to whole percent: 0.854 reads 85%. The text follows the drawn value, so it counts
    // along during a glide.
    return lead + QString::number(double(m_progress) * 100, 'f', 0) + u"%"_s + u"的车辆"_s;
}

QColor LDProgressView::lighterColor(const QColor &color)
{
    return scaledBrightness(color, 1.3, 0.99, 0.01);
}

QColor LDProgressView::darkerColor(const QColor &color)
{
    return scaledBrightness(color, 0.75, 0.99, 0.01);
}

QImage LDProgressView::bandImage()
{
    // Relies on paintEvent() having set m_stripeSize for the current fill just before the call.
    if (!m_gradientProgress.isNull() && m_gradientProgress.size() == m_stripeSize.toSize())
        return m_gradientProgress;
    const QSize size = m_stripeSize.toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Darkened twice, to 0.75 x 0.75 = 0.5625 of the brightness. The gradient is transparent at
    // both ends, so neighbouring bands join without an edge.
    QColor mid = darkerColor(darkerColor(color()));
    mid.setAlphaF(0.3f);
    QLinearGradient gradient(0, size.height() / 2.0, size.width(), size.height() / 2.0);
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(0.5, mid);
    gradient.setColorAt(1, Qt::transparent);
    QPainter p(&image);
    p.fillRect(image.rect(), gradient);
    p.end();
    m_gradientProgress = image;
    return m_gradientProgress;
}

void LDProgressView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = borderRadius();

    const QPainterPath track = roundedPath(r, radius);
    p.fillPath(track, QColor(211, 211, 211));
    // All later drawing stays inside the rounded track, because the inner clips are intersected
    // with this one.
    p.setClipPath(track);
    if (!(m_progress > 0))
        return;

    const QRectF f = fillRect(r);
    const QPainterPath outline = roundedPath(f, radius);
    if (flat()) {
        p.fillPath(outline, color());
    } else {
        p.save();
        p.setClipPath(outline, Qt::IntersectClip);
        QLinearGradient gradient(f.center().x(), f.top(), f.center().x(), f.bottom());
        gradient.setColorAt(0, lighterColor(color()));
        gradient.setColorAt(1, darkerColor(color()));
        p.fillRect(f, gradient);
        p.restore();
    }

    // A full bar shows no pattern.
    if (m_progress != 1.0f && (m_type == 0 || m_type == 1)) {
        const float w = stripeWidth();
        p.save();
        p.setClipPath(outline, Qt::IntersectClip);
        if (m_type == 0) {
            const qreal h = f.height();
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(1, 1, 1, 0.2f));
            // Starts at m_offset, which the ticks keep at 0 or below, so the left edge stays
            // covered while the pattern moves. With w = 50 each stripe runs from 0 to 25 at the
            // bottom to 12.5 to 37.5 at the top.
            for (qreal x = m_offset; x < f.width(); x += w)
                p.drawPolygon(QPolygonF({QPointF(x, h), QPointF(x + w / 4, 0), QPointF(x + 3 * w / 4, 0),
                                         QPointF(x + w / 2, h)}));
        } else {
            m_stripeSize = QSizeF(w, f.height());
            const QImage band = bandImage();
            for (qreal x = m_offset; x < f.width(); x += w)
                p.drawImage(QPointF(x, 0), band);
        }
        p.restore();
    }

    const QString text = textForFill(f.width());
    if (!text.isEmpty()) {
        const QRectF box(6, 0, f.width() - 12, f.height());
        QFont font = Fenwold::Label::defaultFont(10 - Fenwold::Label::baseFontSize, false);
        const QFontMetricsF metrics(font);
        const qreal needed = metrics.horizontalAdvance(text);
        // Shrinks a text that is too wide in proportion: size 10 with 120 needed and 90 available
        // gives 7.5, cut to 7. The lower bound of 1 is there because a pixel size must be
        // positive.
        if (needed > box.width() && box.width() > 0)
            font.setPixelSize(std::max(1, int(font.pixelSize() * box.width() / needed)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}
