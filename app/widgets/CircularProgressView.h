#pragma once

#include <QColor>
#include <QWidget>

class ClockAnimation;

// A ring gauge: a track circle and an arc for the progress (0 to 1).
class CircularProgressView : public QWidget
{
    Q_OBJECT
public:
    // An animated change sweeps a whole ring in this time, a part of it in that part.
    static constexpr int kFullSweepMs = 1000;

    explicit CircularProgressView(QWidget *parent = nullptr);

    // The value last set (the end of a running sweep).
    double progress() const { return m_progress; }
    // The value the arc shows now.
    double displayedProgress() const { return m_shown; }
    // Clamped to 0..1; a value that is not a number sets 0. Animated, the arc sweeps from where
    // it stands to the new value; otherwise it shows the value at once.
    void setProgress(double progress, bool animated = false);
    void setTrackColor(const QColor &color) { m_track = color; update(); }
    void setProgressColor(const QColor &color) { m_fill = color; update(); }
    void setThicknessRatio(double ratio) { m_thickness = ratio; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    double m_shown = 0;
    double m_thickness = 0.05;
    QColor m_track{220, 220, 220};
    QColor m_fill;
    ClockAnimation *m_sweep = nullptr;
};
