#pragma once

#include "StretchableImage.h"

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class ClockAnimation;
class ClockTimer;
class QGraphicsEffect;

// Shows a picture within its frame by a content mode. Not touchable by default (touches reach
// the view behind it) until setUserInteractionEnabled(true).
//
// A stretchable picture is drawn in nine parts over the picture's rectangle. The view can also
// play a list of pictures frame by frame, and turn what it paints (children included) about its
// anchor point; both run on the framework clock. Turning leaves the frame and the touch area where
// they are; the turned picture may reach beyond the frame, within the parent.
class ImageView : public QWidget
{
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image.image(); }
    // The still picture with its cap insets.
    const StretchableImage &stretchable() const { return m_image; }
    void setImage(const QPixmap &image);
    void setImage(const StretchableImage &image);
    QPixmap highlightedImage() const { return m_highlightedImage.image(); }
    void setHighlightedImage(const QPixmap &image);
    void setHighlightedImage(const StretchableImage &image);
    // What the view paints now: the animation's frame while animating, else the highlighted or
    // the still picture.
    QPixmap displayedImage() const;
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool isUserInteractionEnabled() const { return m_interactive; }
    void setUserInteractionEnabled(bool enabled);
    // Opacity of the whole view, 0 to 1.
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);

    // The picture's size in points.
    static QSizeF imageSize(const QPixmap &image);
    // Where the picture is drawn for a frame of `bounds` (points).
    static QRectF imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode);
    void sizeToFit();

    // Frame animation. A duration of 0 gives each frame 1/30 s; a repeat count of 0 repeats
    // forever; values below 0 count as 0. After the last repeat, or stopAnimating(), the view shows
    // its still picture again. startAnimating() without frames does nothing; starting again
    // begins at the first frame.
    QList<QPixmap> animationImages() const { return m_animationImages; }
    void setAnimationImages(const QList<QPixmap> &images);
    int animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(int ms);
    int animationRepeatCount() const { return m_animationRepeatCount; }
    void setAnimationRepeatCount(int count);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The index of the frame shown, -1 while not animating.
    int animationFrameIndex() const { return m_animating ? m_frame : -1; }

    // Turning, in radians clockwise, about the anchor point (0–1 of the view's width and height;
    // the centre by default). setRotation() ends a running turn or spin.
    qreal rotation() const;
    void setRotation(qreal radians);
    QPointF anchorPoint() const { return m_anchor; }
    // As a layer's anchor point: the point it names stays where it was in the parent, so the view
    // moves. A view placed at a frame and then anchored at (0.5, 1) has its bottom middle where the
    // frame's centre was.
    void setAnchorPoint(qreal x, qreal y);
    // The anchor point in the view's own coordinates.
    QPointF pivot() const { return {m_anchor.x() * width(), m_anchor.y() * height()}; }
    // Turns from the current angle to `to` over the duration; a turn or spin that is running ends
    // where it is (without its `finished`) and this one starts from there. `finished` runs once at
    // the end, not when the turn is cut short.
    void rotate(qreal to, int durationMs, const QEasingCurve &curve = QEasingCurve::Linear,
                std::function<void()> finished = {});
    // A steady turn of 2π every period until stopSpinning(), which leaves the angle where it is.
    void startSpinning(int periodMs);
    void stopSpinning();
    bool isSpinning() const { return m_spinPeriod > 0; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFrameAt(qint64 elapsed);
    void endTurns();
    void turnChanged();
    bool turnedByEffect() const;

    StretchableImage m_image;
    StretchableImage m_highlightedImage;
    QList<QPixmap> m_animationImages;
    int m_animationDuration = 0;
    int m_animationRepeatCount = 0;
    bool m_animating = false;
    int m_frame = -1;
    qint64 m_animationStart = 0;
    ClockTimer *m_frameTimer = nullptr;
    qreal m_rotation = 0;
    QPointF m_anchor{0.5, 0.5};
    // Paints the view turned, beyond its frame; made at the first turn.
    QPointer<QGraphicsEffect> m_turnEffect;
    ClockAnimation *m_turn = nullptr;
    ClockTimer *m_spinTimer = nullptr;
    int m_spinPeriod = 0;
    qint64 m_spinStart = 0;
    bool m_highlighted = false;
    ContentMode m_mode = ContentMode::ScaleToFill;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    qreal m_alpha = 1;
    bool m_interactive = false;
};
