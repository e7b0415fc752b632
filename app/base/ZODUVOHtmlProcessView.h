#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class ImageView;

// A thin progress bar: a background strip over the whole bar and a foreground strip from the left
// edge whose width follows progress() (0 to 1).
class ZODUVOHtmlProcessView : public QWidget
{
    Q_OBJECT
public:
    // Pictures: the foreground picture is stretched with a left cap of 5 and a top cap of 4, and
    // its width at progress 0 is its left plus right caps (0 for a plain picture). Starts at 0.5.
    ZODUVOHtmlProcessView(const QRectF &frame, const QImage &backgroundImage, const QImage &foregroundImage,
                          QWidget *parent = nullptr);
    // Plain colours; starts at 0.
    ZODUVOHtmlProcessView(const QRectF &frame, const QColor &backgroundColor, const QColor &foregroundColor,
                          QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    // Not a number counts as 0; a value above 1 is ignored. The foreground keeps x, y and height and
    // gets the width minimumForegroundWidth + value x availableWidth, rounded to whole points.
    void setProgress(double progress);
    // After a size change: availableWidth from the current width, background over the bounds,
    // progress applied again.
    void refresh();
    // Back to 0 for a new start.
    void setUp();
    // progress 0, the foreground left as drawn.
    void tearDown();

    float minimumForegroundWidth() const { return m_minimumForegroundWidth; }
    float availableWidth() const { return m_availableWidth; }
    ImageView *backgroundImageView() const { return m_backgroundImageView; }
    ImageView *foregroundImageView() const { return m_foregroundImageView; }

    // One step of the creeping bar of a loading page: +0.1 below 0.6, +0.02 below 0.8, +0.002
    // below 0.9, +0.0002 below 1.
    static double nextCreepValue(double progress);

private:
    ZODUVOHtmlProcessView(const QRectF &frame, QWidget *parent);

    ImageView *m_backgroundImageView;
    ImageView *m_foregroundImageView;
    float m_minimumForegroundWidth = 0;
    float m_availableWidth = 0;
    double m_progress = 0;
};
