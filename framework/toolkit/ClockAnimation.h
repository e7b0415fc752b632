#pragma once

#include <QEasingCurve>
#include <QObject>
#include <functional>

class ClockTimer;

// A value tween from 0 to 1 over a duration, stepped by ClockTimer (about 60 steps a second, the
// last step exactly at the end), so tests move it with a FakeClock. `step` gets the eased progress;
// `finished` runs once after the last step. Starting again or stop() ends the running tween without
// its `finished`.
class ClockAnimation : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(qreal progress)>;
    using Finished = std::function<void()>;

    explicit ClockAnimation(QObject *parent = nullptr);
    ~ClockAnimation() override;

    // A duration of 0 or less steps to 1 at once.
    void start(int durationMs, const QEasingCurve &curve, Step step, Finished finished = {});
    // A one-off animation owned by `context`: it steps at 0 at once, and deletes itself once it has
    // ended or been stopped; when the context goes first, it ends without calling anything.
    static ClockAnimation *start(QObject *context, int durationMs, Step step, Finished finished = {},
                                 const QEasingCurve &curve = QEasingCurve::Linear);
    void stop();
    bool isRunning() const { return m_running; }

    static constexpr int frameInterval = 16;

private:
    void tick();
    void halt();

    ClockTimer *m_timer;
    QEasingCurve m_curve;
    Step m_step;
    Finished m_finished;
    qint64 m_start = 0;
    int m_duration = 0;
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_selfOwned = false;
};
