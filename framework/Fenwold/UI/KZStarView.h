#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ClockTimer;
class ImageView;

// A row of stars of which the first few light up, at once or one every 0.5 s with a short grow
// (drawn over the window, so the row does not clip it). Its children are exactly its star image
// views, in order.
class KZStarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int lightInterval = 500;
    static constexpr int growDuration = 500;

    // The height loses its fraction; at least one star.
    KZStarView(double starHeight, int starCount, QWidget *parent = nullptr);
    ~KZStarView() override;

    // Sizes the view to the stars (margin 4) and makes the star views, all dark.
    void setUP();
    // Lights the first `count` stars (kept within 0..starCount) after darkening all of them.
    void handleStarAnimated(int count, bool animated);
    // One step of the animated lighting.
    void handleStarWithAnimation();
    void stopTimer();
    void clearStar();

    int starCount() const { return m_starCount; }
    int starHeight() const { return m_starHeight; }
    float starMargin() const { return m_starMargin; }
    int lightStarCount() const { return m_lightStarCount; }
    int currentLightStarIndex() const { return m_currentLightStarIndex; }
    ClockTimer *lightTimer() const { return m_lightTimer; }
    QList<ImageView *> stars() const { return m_stars; }
    // The star growing now (a copy over the window), null between grows.
    ImageView *growingStar() const { return m_grower; }
    // Whether star i shows the lit picture.
    bool isStarLit(int index) const;
    // Where star i rests.
    QRect starFrame(int index) const;

private:
    void setStarLit(int index, bool lit);

    int m_starCount = 1;
    int m_starHeight = 0;
    float m_starMargin = 4;
    int m_lightStarCount = 0;
    int m_currentLightStarIndex = 0;
    ClockTimer *m_lightTimer = nullptr;
    QList<ImageView *> m_stars;
    QPointer<ImageView> m_grower;
    QPixmap m_star;
    QPixmap m_starLit;
};
