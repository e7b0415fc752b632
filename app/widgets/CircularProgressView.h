#pragma once

#include <QColor>
#include <QWidget>

// A ring gauge: a track circle and an arc for the progress (0 to 1).
class CircularProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgressView(QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    // Clamped to 0..1; a value that is not a number sets 0. The drawing follows at once either
    // way; `animated` is kept for callers that pass it.
    void setProgress(double progress, bool animated = false);
    void setTrackColor(const QColor &color) { m_track = color; update(); }
    void setProgressColor(const QColor &color) { m_fill = color; update(); }
    void setThicknessRatio(double ratio) { m_thickness = ratio; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    double m_thickness = 0.05;
    QColor m_track{220, 220, 220};
    QColor m_fill;
};
