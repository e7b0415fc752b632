/*
 * Paints a still picture or an animation frame into a rectangle chosen by the content mode,
 * optionally turned about an anchor point. Setters store state and schedule a repaint, and
 * paintEvent() puts it together. Frame animation and spinning both derive what to show from the
 * clock and a stored start time, so their timers merely prompt a new look. A turn is painted by a
 * graphics effect that can reach past the frame, with paintEvent() as the fallback. Turns and
 * spins share m_rotation, so each one ends the other through endTurns() before it starts.
 */
#include "ImageView.h"

#include "Clock.h"
#include "ClockAnimation.h"

#include <QGraphicsEffect>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {
// Frames a second when the animation has no duration of its own.
constexpr qint64 defaultFrameRate = 30;

qreal degrees(qreal radians)
{
    return radians * 180 / std::numbers::pi;
}

// Draws the view turned about its anchor point. The bounds hold the picture at every angle (the
// circle about the pivot through the farthest corner), so a turn repaints where the picture was.
class TurnEffect : public QGraphicsEffect
{
public:
    explicit TurnEffect(ImageView *view)
        : QGraphicsEffect(view)
        , m_view(view)
    {
    }

    // `rect` is the view's rectangle in the view's or in the parent's coordinates.
    QRectF boundingRectFor(const QRectF &rect) const override
    {
        // The pivot is worked out from `rect`, not taken from pivot(), because the rectangle may
        // be in the parent's coordinates. A 100 x 50 view anchored at its centre has a radius of
        // about 55.9, so its bounds are a square of about 111.8 around the centre.
        const QPointF anchor = m_view->anchorPoint();
        const QPointF pivot = rect.topLeft() + QPointF(anchor.x() * rect.width(), anchor.y() * rect.height());
        qreal radius = 0;
        for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
            radius = qMax(radius, QLineF(pivot, corner).length());
        return rect.united(QRectF(pivot - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)));
    }

    // Makes the protected updateBoundingRect() reachable for the view, which must call this
    // whenever its size or anchor changes, since boundingRectFor() depends on both.
    void boundsChanged() { updateBoundingRect(); }

protected:
    void draw(QPainter *painter) override
    {
        const qreal angle = m_view->rotation();
        // An unturned view skips the detour through a pixmap.
        if (angle == 0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        // NoPad keeps the pixmap to the source's own area, children included; `offset` is where
        // its top left belongs in logical coordinates.
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QPointF pivot = m_view->pivot();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setRenderHint(QPainter::Antialiasing);
        // Painter transforms apply to the drawing in reverse order: the pivot is moved to the
        // origin, the picture is turned there, then moved back.
        painter->translate(pivot);
        painter->rotate(degrees(angle));
        painter->translate(-pivot);
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    // Also the effect's QObject parent, so the view owns the effect.
    ImageView *m_view;
};

} // namespace

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    // Must agree with the initial value of m_interactive, which is false.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

ImageView::ImageView(const QPixmap &image, QWidget *parent)
    : ImageView(parent)
{
    m_image = image;
    sizeToFit();
}

void ImageView::setImage(const QPixmap &image)
{
    setImage(StretchableImage(image));
}

void ImageView::setImage(const StretchableImage &image)
{
    m_image = image;
    update();
}

void ImageView::setHighlightedImage(const QPixmap &image)
{
    setHighlightedImage(StretchableImage(image));
}

void ImageView::setHighlightedImage(const StretchableImage &image)
{
    m_highlightedImage = image;
    update();
}

QPixmap ImageView::displayedImage() const
{
    // A frame index outside the list falls through to the still picture.
    if (m_animating && m_frame >= 0 && m_frame < m_animationImages.size())
        return m_animationImages.at(m_frame);
    return m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage.image() : m_image.image();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void ImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void ImageView::setUserInteractionEnabled(bool enabled)
{
    m_interactive = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void ImageView::setAlpha(qreal alpha)
{
    m_alpha = qBound<qreal>(0, alpha, 1);
    update();
}

QSizeF ImageView::imageSize(const QPixmap &image)
{
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

QRectF ImageView::imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode)
{
    // A null picture has an invalid size, which counts as empty; returning here keeps it out of
    // the scaling below.
    if (imageSize.isEmpty())
        return {};
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // For a 100 x 50 picture in 200 x 200 bounds, fitting gives 200 x 100 at (0, 50) and
        // filling gives 400 x 200 at (-100, 0), which overhangs on both sides.
        const QSizeF s = imageSize.scaled(bounds.size(), mode == ContentMode::ScaleAspectFit ? Qt::KeepAspectRatio
                                                                                              : Qt::KeepAspectRatioByExpanding);
        return QRectF(bounds.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    case ContentMode::Center:
        return QRectF(bounds.center() - QPointF(imageSize.width() / 2, imageSize.height() / 2), imageSize);
    }
    return bounds;
}

void ImageView::sizeToFit()
{
    // Goes by the still picture, even while a highlighted one or an animation frame is showing.
    resize(imageSize(m_image.image()).toSize());
}

// --- frame animation -------------------------------------------------------------------------

void ImageView::setAnimationImages(const QList<QPixmap> &images)
{
    // Replacing the list during a run keeps the start time, so the new frames join at the moment
    // reached instead of at the first one. An empty list ends the run.
    m_animationImages = images;
    if (images.isEmpty())
        stopAnimating();
    else if (m_animating)
        showFrameAt(Clock::instance().nowMSecs() - m_animationStart);
}

void ImageView::setAnimationDuration(int ms)
{
    // A change during a run leaves the start time alone; the next showFrameAt() counts all elapsed
    // time with the new duration.
    m_animationDuration = qMax(0, ms);
}

void ImageView::setAnimationRepeatCount(int count)
{
    m_animationRepeatCount = qMax(0, count);
}

void ImageView::startAnimating()
{
    if (m_animationImages.isEmpty())
        return;
    if (!m_frameTimer) {
        m_frameTimer = new ClockTimer(this);
        // Single shot because showFrameAt() arms it anew for each frame, with a wait that varies
        // with rounding.
        m_frameTimer->setSingleShot(true);
        connect(m_frameTimer, &ClockTimer::timeout, this,
                [this] { showFrameAt(Clock::instance().nowMSecs() - m_animationStart); });
    }
    m_animating = true;
    m_animationStart = Clock::instance().nowMSecs();
    showFrameAt(0);
}

void ImageView::stopAnimating()
{
    // The timer is stopped before the early return, so no pending timeout outlives the call.
    if (m_frameTimer)
        m_frameTimer->stop();
    if (!m_animating)
        return;
    m_animating = false;
    m_frame = -1;
    update();
}

// Shows the frame due `elapsed` ms after the start and waits for the next one, or ends after the
// last repeat. Frame times come from the start, so late timers never make the animation drift.
void ImageView::showFrameAt(qint64 elapsed)
{
    // A clock reading from before the start counts as the first frame.
    elapsed = qMax<qint64>(0, elapsed);
    const qint64 frames = m_animationImages.size();
    // Frame k is due at k * num / den ms.
    const qint64 num = m_animationDuration > 0 ? m_animationDuration : 1000;
    const qint64 den = m_animationDuration > 0 ? frames : defaultFrameRate;
    // Counts frames since the start across all repeats. With 4 frames in 1000 ms, 600 ms gives 600
    // * 4 / 1000 = 2; the next frame is due at (3 * 1000 + 3) / 4 = 750 ms, so the timer waits 150
    // ms.
    const qint64 shown = den > 0 ? elapsed * den / num : 0;
    // Two repeats of 4 frames end once `shown` reaches 8. The test for no frames also protects the
    // modulo and the division below, where `frames` or `den` would be zero.
    if (frames == 0 || (m_animationRepeatCount > 0 && shown >= frames * m_animationRepeatCount)) {
        stopAnimating();
        return;
    }
    m_frame = int(shown % frames);
    update();
    // The first whole millisecond at which the next frame is due.
    const qint64 next = ((shown + 1) * num + den - 1) / den;
    m_frameTimer->start(int(qMax<qint64>(1, next - elapsed)));
}

// --- turning ---------------------------------------------------------------------------------

qreal ImageView::rotation() const
{
    // While spinning, m_rotation holds the angle at which the spin began and the rest comes from
    // the clock: 500 ms into a period of 2000 ms adds π/2.
    if (m_spinPeriod <= 0)
        return m_rotation;
    const qint64 elapsed = Clock::instance().nowMSecs() - m_spinStart;
    return m_rotation + 2 * std::numbers::pi * qreal(elapsed) / m_spinPeriod;
}

void ImageView::setRotation(qreal radians)
{
    // A turn still running would overwrite the new angle at its next step.
    endTurns();
    m_rotation = radians;
    turnChanged();
}

void ImageView::setAnchorPoint(qreal x, qreal y)
{
    // Must be computed while m_anchor still holds the old anchor. For a 100 x 200 view going from
    // the centre to (0.5, 1) the shift is (0, -100). It uses the current size, so a later resize
    // does not correct the position.
    const QPointF shift((m_anchor.x() - x) * width(), (m_anchor.y() - y) * height());
    m_anchor = QPointF(x, y);
    move(pos() + shift.toPoint());
    // The cast holds because turnChanged() stores nothing but a TurnEffect here; the QPointer is
    // null once the effect has been deleted.
    if (auto *effect = static_cast<TurnEffect *>(m_turnEffect.data()))
        effect->boundsChanged();
    update();
}

// Turned pictures are drawn by the turn effect, which paints beyond the frame. Should another
// effect take its place, the view turns its own painting, within the frame.
void ImageView::turnChanged()
{
    // A widget has one graphics effect, and setting another deletes the former, so an effect
    // already in place is left alone. Once made, the turn effect stays installed at angle 0 too.
    if (!m_turnEffect && !graphicsEffect() && rotation() != 0) {
        m_turnEffect = new TurnEffect(this);
        setGraphicsEffect(m_turnEffect);
    }
    update();
}

bool ImageView::turnedByEffect() const
{
    return m_turnEffect && graphicsEffect() == m_turnEffect;
}

void ImageView::endTurns()
{
    if (m_turn)
        m_turn->stop();
    // Folds the angle reached by a spin into m_rotation, which is where the next turn starts from.
    stopSpinning();
}

void ImageView::rotate(qreal to, int durationMs, const QEasingCurve &curve, std::function<void()> finished)
{
    endTurns();
    if (!m_turn)
        m_turn = new ClockAnimation(this);
    // Read after endTurns(), so it includes a spin's last angle. The turn runs straight from this
    // number to `to` without seeking the shorter way: 0 to 3π makes one and a half turns.
    const qreal from = m_rotation;
    m_turn->start(
        durationMs, curve,
        [this, from, to](qreal progress) {
            m_rotation = from + (to - from) * progress;
            turnChanged();
        },
        std::move(finished));
}

void ImageView::startSpinning(int periodMs)
{
    // Comes before the period check, so a period of 0 or less still ends what is running.
    endTurns();
    if (periodMs <= 0)
        return;
    if (!m_spinTimer) {
        m_spinTimer = new ClockTimer(this);
        // The timer does not advance an angle; turnChanged() installs the effect once the angle is
        // no longer 0 and repaints, and rotation() supplies the value when painting.
        connect(m_spinTimer, &ClockTimer::timeout, this, &ImageView::turnChanged);
    }
    m_spinPeriod = periodMs;
    m_spinStart = Clock::instance().nowMSecs();
    m_spinTimer->start(ClockAnimation::frameInterval);
}

void ImageView::stopSpinning()
{
    if (m_spinPeriod <= 0)
        return;
    // Has to precede clearing m_spinPeriod, because rotation() ignores the spin as soon as the
    // period is 0.
    m_rotation = rotation();
    m_spinPeriod = 0;
    m_spinTimer->stop();
    update();
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pivot and the farthest corner both depend on the size.
    if (auto *effect = static_cast<TurnEffect *>(m_turnEffect.data()))
        effect->boundsChanged();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_alpha);
    const qreal angle = rotation();
    // Turning here while the effect is installed would apply the angle twice.
    if (angle != 0 && !turnedByEffect()) {
        p.translate(pivot());
        p.rotate(degrees(angle));
        p.translate(-pivot());
    }
    // Set after the turn, so the rounded corners turn with the picture; the clip covers the
    // background as well.
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        p.setClipPath(clip);
    }
    // Filled before the check for a null picture, so a view without a picture still shows its
    // colour.
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    const StretchableImage &still = m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
    // Animation frames are plain pixmaps; wrapping them lets one draw call serve both kinds.
    const StretchableImage shown = m_animating ? StretchableImage(displayedImage()) : still;
    if (shown.isNull())
        return;
    shown.draw(p, imageRect(imageSize(shown.image()), QRectF(rect()), m_mode));
}
