/*
 * Draws a ring whose arc can sweep to a new value. setProgress() stores the target at once, while
 * the shown value follows it directly or step by step through the animation. Painting reads only
 * the shown value.
 */
#include "CircularProgressView.h"

#include "ClockAnimation.h"
#include "FenwoldColor.h"

#include <QPainter>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

CircularProgressView::CircularProgressView(QWidget *parent)
    : QWidget(parent), m_fill(Fenwold::Color::colorWithHexString(u"#48A223"_s)), m_sweep(new ClockAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CircularProgressView::setProgress(double progress, bool animated)
{
    m_progress = std::isnan(progress) ? 0 : qBound(0.0, progress, 1.0);
    // Stopped before m_shown is read, so a new sweep starts where the interrupted one stood.
    m_sweep->stop();
    const double from = m_shown;
    const double to = m_progress;
    // A change from 0.25 to 0.75 takes 500 ms.
    const int duration = int(std::lround(std::abs(to - from) * kFullSweepMs));
    if (!animated || duration <= 0) {
        m_shown = to;
        update();
        return;
    }
    m_sweep->start(duration, QEasingCurve::OutCubic, [this, from, to](qreal step) {
        m_shown = from + (to - from) * step;
        update();
    });
}

void CircularProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal pen = qMax<qreal>(1, side * m_thickness);
    const QRectF ring((width() - side) / 2 + pen / 2, (height() - side) / 2 + pen / 2, side - pen, side - pen);
    painter.setPen(QPen(m_track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_fill, pen, Qt::SolidLine, Qt::FlatCap));
    // Qt counts sixteenths of a degree anticlockwise from three o'clock: the arc starts at the top
    // and runs clockwise, 0.25 giving -1440.
    painter.drawArc(ring, 90 * 16, -int(std::lround(m_shown * 360 * 16)));
}
