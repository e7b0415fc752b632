/*
 * Draws a ring of spokes whose brightest one moves on with each timer tick. Starting and stopping
 * control the timer and visibility, while painting derives each spoke's opacity from the shared
 * step counter. The counter is not reset on stop, so a restart continues from the same spoke.
 */
#include "ActivityIndicatorView.h"

#include "Clock.h"

#include <QPainter>
#include <QtMath>

namespace {
constexpr int spokes = 12;
// Integer division gives 83 ms, so a full turn takes 996 ms.
constexpr int stepMs = 1000 / spokes;
} // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_color(style == Style::Gray ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white))
    , m_timer(new ClockTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_timer->setInterval(stepMs);
    connect(m_timer, &ClockTimer::timeout, this, [this]() {
        m_step = (m_step + 1) % spokes;
        update();
    });
    resize(sizeHint());
    setVisible(!m_hidesWhenStopped);
}

void ActivityIndicatorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating, the new setting is only stored; stopAnimating() applies it.
    if (!m_animating)
        setVisible(!hides);
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    show();
    m_timer->start();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_timer->stop();
    if (m_hidesWhenStopped)
        hide();
    // If the view stays visible, this repaint replaces the fading trail with the even, dim spokes
    // of the stopped state.
    update();
}

QSize ActivityIndicatorView::sizeHint() const
{
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    QPen pen(m_color, qMax<qreal>(1.5, side / 10), Qt::SolidLine, Qt::RoundCap);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokes; ++i) {
        // The current spoke is opaque; the ones behind it fade out.
        const int behind = (m_step - i + spokes) % spokes;
        QColor c = m_color;
        // At step 3, spoke 3 is 0 behind and has opacity 1.0, spoke 2 is 1 behind (about 0.93),
        // and spoke 4 is 11 behind (0.25).
        c.setAlphaF(m_animating ? 1.0 - 0.75 * behind / (spokes - 1) : 0.35);
        pen.setColor(c);
        p.setPen(pen);
        // Subtracting 90 degrees puts spoke 0 at the top; as y grows downwards, higher spokes
        // follow clockwise.
        const qreal angle = qDegreesToRadians(360.0 * i / spokes - 90);
        // The outer end stops half a pen width short so that the round cap stays inside the
        // radius. With a side of 20 the pen is 2 wide and the line runs from 4.5 to 9.
        p.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                   QPointF(std::cos(angle) * (outer - pen.widthF() / 2), std::sin(angle) * (outer - pen.widthF() / 2)));
    }
}
