/*
 * Runs a timed change by calling a step function with eased progress until the duration has
 * passed. Each frame arms a one-shot ClockTimer for the next, and progress comes from the Clock's
 * time since the start, not from a count of ticks, so a late tick does not lengthen the run. An
 * animation ends through finish(), which makes the last calls, or through stop(), which makes
 * none. Both set m_finished first, and that flag turns later calls into no-ops. The opacity and
 * bounce helpers below stand apart from the class.
 */
#include "ClockAnimation.h"

#include "Clock.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>
#include <algorithm>

// The object deletes itself after it ends, so a caller that keeps the returned pointer must allow
// for that. With a duration of 0 or less the callbacks have already run when this returns.
ClockAnimation *ClockAnimation::start(QObject *context, int durationMs, Step step, Done done, QEasingCurve curve)
{
    auto *animation = new ClockAnimation(context, durationMs, std::move(step), std::move(done), std::move(curve));
    if (durationMs <= 0)
        animation->finish();
    return animation;
}

ClockAnimation::ClockAnimation(QObject *context, int durationMs, Step step, Done done, QEasingCurve curve)
    : QObject(context)
    , m_duration(durationMs)
    , m_started(Clock::instance().nowMSecs())
    , m_step(std::move(step))
    , m_done(std::move(done))
    , m_curve(std::move(curve))
{
    if (durationMs <= 0)
        return;
    m_timer = new ClockTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &ClockAnimation::tick);
    // A run shorter than a frame gets its only tick at its end: 10 ms waits 10, not 16.
    m_timer->start(std::min(frameInterval, durationMs));
    if (m_step)
        m_step(m_curve.valueForProgress(0));
}

bool ClockAnimation::isRunning() const
{
    return !m_finished;
}

void ClockAnimation::stop()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    // Deletion is deferred because stop() may be called from inside the step function, with tick()
    // still on the stack.
    deleteLater();
}

void ClockAnimation::tick()
{
    if (m_finished)
        return;
    const qint64 elapsed = Clock::instance().nowMSecs() - m_started;
    if (elapsed >= m_duration) {
        finish();
        return;
    }
    QPointer<ClockAnimation> self(this);
    // A local copy keeps the function alive while it runs, even if it deletes this object.
    if (Step step = m_step)
        step(m_curve.valueForProgress(std::clamp(double(elapsed) / m_duration, 0.0, 1.0)));
    // The last frame falls exactly on the end.
    if (self && !m_finished && m_timer)
        m_timer->start(int(std::min<qint64>(frameInterval, m_duration - elapsed)));
}

void ClockAnimation::finish()
{
    if (m_finished)
        return;
    // Set before the callbacks, so that a stop() from within them does nothing.
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    // The callbacks may delete the context (and so this object): keep what is needed on the stack.
    QPointer<ClockAnimation> self(this);
    Step step = std::move(m_step);
    Done done = std::move(m_done);
    if (step)
        step(1.0);
    if (done)
        done();
    if (self)
        self->deleteLater();
}

namespace Fenwold::Animation {

double bounceEaseOut(double t, double b, double c, double d)
{
    // Each branch is a piece of the same parabola, shifted so that the pieces meet at 1. For p =
    // 0.5 the second gives 7.5625 * 0.04545² + 0.75, about 0.766. A zero duration counts as
    // finished and gives b + c.
    double p = d != 0 ? t / d : 1.0;
    double v;
    if (p < 1 / 2.75) {
        v = 7.5625 * p * p;
    } else if (p < 2 / 2.75) {
        p -= 1.5 / 2.75;
        v = 7.5625 * p * p + 0.75;
    } else if (p < 2.5 / 2.75) {
        p -= 2.25 / 2.75;
        v = 7.5625 * p * p + 0.9375;
    } else {
        p -= 2.625 / 2.75;
        v = 7.5625 * p * p + 0.984375;
    }
    return c * v + b;
}

void setWidgetOpacity(QWidget *widget, double opacity)
{
    if (!widget)
        return;
    if (opacity >= 1.0) {
        // Qt deletes the installed effect here, whatever its kind.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double widgetOpacity(const QWidget *widget)
{
    auto *effect = widget ? qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

} // namespace Fenwold::Animation
