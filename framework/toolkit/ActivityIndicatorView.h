#pragma once

#include <QColor>
#include <QWidget>

class ClockTimer;

// A spinner: twelve spokes turning one step at a time (ClockTimer) while animating. Hidden while
// stopped unless hidesWhenStopped is switched off. The grey style by default, 20 x 20 points.
class ActivityIndicatorView : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Gray, White, WhiteLarge };

    explicit ActivityIndicatorView(Style style = Style::Gray, QWidget *parent = nullptr);
    explicit ActivityIndicatorView(QWidget *parent) : ActivityIndicatorView(Style::Gray, parent) {}

    Style style() const { return m_style; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The spoke drawn brightest (0 to 11); advances while animating.
    int step() const { return m_step; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_color;
    ClockTimer *m_timer;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
};
