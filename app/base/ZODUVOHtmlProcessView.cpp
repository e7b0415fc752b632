/*
 * Shows progress by resizing a foreground image view over a background view that fills the bar.
 * Both public constructors go through the private one, which creates and places the two views, and
 * then set the width figures before the first setProgress(), which computes from them. Nothing
 * here reacts to a resize by itself, so the owner calls refresh() after one.
 */
#include "ZODUVOHtmlProcessView.h"

#include "FenwoldImage.h"
#include "ImageView.h"

#include <cmath>

namespace {
constexpr int foregroundLeftCap = 5;
constexpr int foregroundTopCap = 4;
} // namespace

ZODUVOHtmlProcessView::ZODUVOHtmlProcessView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
    , m_backgroundImageView(new ImageView(this))
    , m_foregroundImageView(new ImageView(this))
{
    setGeometry(frame.toRect());
    m_backgroundImageView->setGeometry(rect());
    m_foregroundImageView->setGeometry(rect());
}

ZODUVOHtmlProcessView::ZODUVOHtmlProcessView(const QRectF &frame, const QImage &backgroundImage,
                                             const QImage &foregroundImage, QWidget *parent)
    : ZODUVOHtmlProcessView(frame, parent)
{
    m_backgroundImageView->setImage(QPixmap::fromImage(backgroundImage));
    m_foregroundImageView->setImage(Fenwold::Image::stretchable(foregroundImage, foregroundLeftCap, foregroundTopCap));
    // The caps as the picture was given: a plain picture has none.
    m_minimumForegroundWidth = 0;
    m_availableWidth = float(width()) - m_minimumForegroundWidth;
    setProgress(0.5);
}

ZODUVOHtmlProcessView::ZODUVOHtmlProcessView(const QRectF &frame, const QColor &backgroundColor,
                                             const QColor &foregroundColor, QWidget *parent)
    : ZODUVOHtmlProcessView(frame, parent)
{
    m_backgroundImageView->setBackgroundColor(backgroundColor);
    m_foregroundImageView->setBackgroundColor(foregroundColor);
    m_minimumForegroundWidth = 0;
    // Taken from the frame as given, fraction included; refresh() and setUp() use the widget's
    // whole-point width.
    m_availableWidth = float(frame.width());
    setProgress(0);
}

void ZODUVOHtmlProcessView::setProgress(double progress)
{
    // Replaced before the range test, because a comparison with NaN is false and the value would
    // reach lround().
    if (std::isnan(progress))
        progress = 0;
    if (progress > 1)
        return;
    m_progress = progress;
    const QRect fg = m_foregroundImageView->geometry();
    // With a minimum width of 0 and 320 available, a progress of 0.5 gives 160. A negative
    // progress is stored as it is, but the drawn width stops at 0.
    const int w = int(std::lround(m_minimumForegroundWidth + progress * m_availableWidth));
    m_foregroundImageView->setGeometry(fg.x(), fg.y(), qMax(0, w), fg.height());
}

void ZODUVOHtmlProcessView::refresh()
{
    m_availableWidth = float(width()) - m_minimumForegroundWidth;
    m_backgroundImageView->setGeometry(rect());
    setProgress(m_progress);
}

void ZODUVOHtmlProcessView::setUp()
{
    m_availableWidth = float(width()) - m_minimumForegroundWidth;
    m_backgroundImageView->setGeometry(rect());
    m_progress = 0;
    const QRect fg = m_foregroundImageView->geometry();
    m_foregroundImageView->setGeometry(fg.x(), fg.y(), 0, fg.height());
}

void ZODUVOHtmlProcessView::tearDown()
{
    m_progress = 0;
}

double ZODUVOHtmlProcessView::nextCreepValue(double p)
{
    if (p < 0.6)
        return p + 0.1;
    if (p < 0.8)
        return p + 0.02;
    if (p < 0.9)
        return p + 0.002;
    // This step has no upper limit of its own; setProgress() ignores a result above 1, so the bar
    // stays where it was.
    return p + 0.0002;
}
