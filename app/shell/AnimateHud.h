#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class ClockAnimation;
class ClockTimer;
class ImageView;
class Label;

// The app's progress display: laid over a whole view (it takes the view's touches), a dark rounded
// square of 74 x 74 points in the centre, moved by the x and y offsets, showing the three waiting
// pictures in a loop (one cycle every 0.5 s) above "加载中". Shown and hidden with animation, it
// fades in and out over fadeMsec on the program's clock; while it fades out it takes no touches.
class AnimateHud : public QWidget
{
    Q_OBJECT
public:
    static constexpr int squareSide = 74;
    static constexpr int cornerRadius = 10;
    static constexpr int cycleMsec = 500;
    static constexpr int fadeMsec = 300;

    // A display for `view`, not shown yet; it follows the view's size.
    explicit AnimateHud(QWidget *view);
    ~AnimateHud() override;

    // A new display on top of `view`, shown: with opacity 0.6, or with the given offsets.
    static AnimateHud *showHUDAddedTo(QWidget *view);
    static AnimateHud *showHUDAddedTo(QWidget *view, qreal xOffset, qreal yOffset);
    // The displays on `view` that are not hidden yet, bottom first; the topmost one.
    static QList<AnimateHud *> allHUDsForView(QWidget *view);
    static AnimateHud *HUDForView(QWidget *view);
    // Hides and releases the topmost display / every display of `view`. Answers whether one was
    // hidden / how many.
    static bool hideHUDForView(QWidget *view, bool animated);
    static int hideAllHUDsForView(QWidget *view, bool animated);

    void show(bool animated);
    // Hides the display and releases it (once faded out).
    void hide(bool animated);
    // How much of the display is drawn now: 0 to 1 while it fades, else 1.
    qreal shownOpacity() const;

    // The picture and the label, laid out on the square.
    ImageView *customView() const;
    Label *label() const;
    QString labelText() const;
    QFont labelFont() const;
    qreal xOffset() const { return m_xOffset; }
    void setXOffset(qreal offset);
    qreal yOffset() const { return m_yOffset; }
    void setYOffset(qreal offset);
    // Kept for callers; the drawn square is always black at alpha 0.6.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity) { m_opacity = opacity; }

    // The waiting pictures, in order; the one now shown (0 to 2).
    static QStringList animationImageNames();
    int currentFrame() const { return m_frame; }
    // Where the rounded square is drawn, in the display's coordinates.
    QRect squareRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The content (the picture shown and the places of picture and label) is made when first
    // painted or asked for; from then on at every change.
    void ensureLaidOut();
    void layoutContent();
    void advanceFrame();
    QPixmap frame(int index);

    ImageView *m_customView = nullptr;
    Label *m_label = nullptr;
    void fade(qreal from, qreal to, std::function<void()> done);

    ClockTimer *m_frameTimer = nullptr;
    ClockAnimation *m_fade = nullptr;
    QList<QPixmap> m_frames;
    qint64 m_animationStart = 0;
    int m_frame = 0;
    qreal m_xOffset = 0;
    qreal m_yOffset = 0;
    qreal m_opacity = 1;
    bool m_hidden = false;
    bool m_laidOut = false;
};
