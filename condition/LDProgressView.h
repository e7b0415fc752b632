#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <optional>

class ClockTimer;

// A horizontal bar for a value between 0 and 1: a coloured fill over a light grey rounded track.
// The fill glides to each new value (0.01 per 8 ms tick); over it slanted stripes (type 0) or soft
// bands (type 1) may move, and a white text tells what share of vehicles of the same model
// (title 0) or displacement (title 1) this one beats.
class LDProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit LDProgressView(QWidget *parent = nullptr);
    explicit LDProgressView(const QRect &frame, QWidget *parent = nullptr);

    // The value drawn now.
    float progress() const { return m_progress; }
    // Glides towards `progress` from the value drawn now.
    void setProgress(float progress);
    float progressToAnimateTo() const { return m_progressToAnimateTo; }
    bool isGliding() const;

    // Unset: red 0.07, green 0.56, blue 1.0. Setting it drops the cached band image.
    QColor color() const;
    void setColor(const QColor &color);
    // Unset: false (gradient fill).
    bool flat() const { return m_flat.value_or(false); }
    void setFlat(bool flat) { m_flat = flat; }
    // Unset reads true; only setting it starts or stops the motion.
    bool animate() const { return m_animate.value_or(true); }
    void setAnimate(bool animate);
    bool isPatternMoving() const;
    // Unset reads true.
    bool showText() const { return m_showText.value_or(true); }
    void setShowText(bool show) { m_showText = show; }
    // Unset reads half the view's height.
    qreal borderRadius() const { return m_borderRadius.value_or(height() / 2.0); }
    void setBorderRadius(qreal radius) { m_borderRadius = radius; }
    bool drawText() const { return m_drawText; }
    void setDrawText(bool draw) { m_drawText = draw; }
    // 0 stripes, 1 bands, any other value none.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // 0 same-model text, 1 same-displacement text, any other value none.
    int title() const { return m_title; }
    void setTitle(int title) { m_title = title; }
    // Pattern period, recomputed from `type` at every read: 15 for bands, else 50.
    float stripeWidth();
    void setStripeWidth(float width) { m_stripeWidth = width; }
    float offset() const { return m_offset; }
    QSizeF stripeSize() const { return m_stripeSize; }
    // The cached band image (null until bands are drawn, and after `color` is set).
    QImage gradientProgress() const { return m_gradientProgress; }

    // The fill rectangle for the drawn area `r` and the current progress.
    QRectF fillRect(const QRectF &r) const;
    // The text drawn over a fill of `fillWidth`; empty when none is drawn.
    QString textForFill(qreal fillWidth) const;

    // Lighter (brightness x 1.3, at most 1) and darker (x 0.75) versions of a colour; pure white
    // and pure black give the white levels 0.99 and 0.01.
    static QColor lighterColor(const QColor &color);
    static QColor darkerColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initialize();
    void glideTick();
    void patternTick();
    QImage bandImage();

    float m_progress = 0;
    float m_progressToAnimateTo = 0;
    std::optional<QColor> m_color;
    std::optional<bool> m_flat;
    std::optional<bool> m_animate;
    std::optional<bool> m_showText;
    std::optional<qreal> m_borderRadius;
    bool m_drawText = false;
    int m_type = 0;
    int m_title = 0;
    float m_offset = 0;
    float m_stripeWidth = 50;
    QSizeF m_stripeSize;
    QImage m_gradientProgress;
    QPointer<ClockTimer> m_animationTimer;
    QPointer<ClockTimer> m_timer;
};
