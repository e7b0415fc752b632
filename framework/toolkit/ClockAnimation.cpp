/*
 * Runs a tween by re-arming a single-shot timer. Each tick() derives progress from the clock time
 * since the start instead of counting frames, so a late tick jumps ahead and does not lengthen the
 * tween. The callbacks are moved out of the members before being called, and m_running and
 * m_generation then show whether they stopped or restarted it.
 */
#include "ClockAnimation.h"

#include "Clock.h"

#include <QPointer>

ClockAnimation::ClockAnimation(QObject *parent)
    : QObject(parent)
    , m_timer(new ClockTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &ClockAnimation::tick);
}

ClockAnimation::~ClockAnimation() = default;

ClockAnimation *ClockAnimation::start(QObject *context, int durationMs, Step step, Finished finished,
                                      const QEasingCurve &curve)
{
    auto *animation = new ClockAnimation(context);
    animation->m_selfOwned = true;
    if (step && durationMs > 0)
        step(curve.valueForProgress(0));
    animation->start(durationMs, curve, std::move(step), std::move(finished));
    return animation;
}

void ClockAnimation::start(int durationMs, const QEasingCurve &curve, Step step, Finished finished)
{
    halt();
    m_curve = curve;
    m_step = std::move(step);
    m_finished = std::move(finished);
    m_duration = durationMs;
    // Lets tick() recognise a restart made inside the step, which m_running alone would not
    // reveal.
    ++m_generation;
    m_start = Clock::instance().nowMSecs();
    m_running = true;
    if (durationMs <= 0) {
        tick();
        return;
    }
    m_timer->start(qMin(frameInterval, durationMs));
}

void ClockAnimation::halt()
{
    m_timer->stop();
    m_running = false;
    m_step = nullptr;
    m_finished = nullptr;
}

void ClockAnimation::stop()
{
    halt();
    if (m_selfOwned)
        deleteLater();
}

void ClockAnimation::tick()
{
    if (!m_running)
        return;
    const qint64 elapsed = Clock::instance().nowMSecs() - m_start;
    // Testing the duration first also keeps the division below from dividing by zero. At 150 of
    // 300 ms the curve is given 0.5; at 310 the result is exactly 1.0, whatever the curve's end
    // value.
    const bool done = m_duration <= 0 || elapsed >= m_duration;
    const qreal progress = done ? 1.0 : m_curve.valueForProgress(qreal(elapsed) / m_duration);
    QPointer<ClockAnimation> self(this);
    if (done) {
        // Take the callbacks first: they may start a new tween.
        m_running = false;
        Step step = std::exchange(m_step, nullptr);
        Finished finished = std::exchange(m_finished, nullptr);
        if (step)
            step(1.0);
        if (self && finished)
            finished();
        // If a callback started a new tween here, m_running is true again and deletion waits for
        // that one.
        if (self && m_selfOwned && !m_running)
            deleteLater();
        return;
    }
    const quint64 generation = m_generation;
    // Held here while it runs: it may stop or restart this tween, or delete it.
    Step step = std::exchange(m_step, nullptr);
    if (step)
        step(progress);
    // After a restart m_step already holds the new callback, which must not be overwritten.
    if (self && m_running && generation == m_generation) {
        m_step = std::move(step);
        // The last wait is shortened to land on the end: at 290 of 300 ms it is 10, not 16.
        m_timer->start(int(qMin<qint64>(frameInterval, m_duration - elapsed)));
    }
}
