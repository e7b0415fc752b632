#pragma once

#include <QEasingCurve>
#include <QObject>
#include <functional>

class ClockTimer;
class QWidget;

// A timed change driven by the program's Clock: `step` gets the eased progress (0 to 1) about
// every 16 ms and exactly 1 at the end (on time), then `done` runs. It belongs to its context object: when
// the context goes, the animation stops without calling anything.
class ClockAnimation : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(double progress)>;
    using Done = std::function<void()>;

    static constexpr int frameInterval = 16;

    // Starts an animation owned by `context`; a duration of 0 or less ends at once.
    static ClockAnimation *start(QObject *context, int durationMs, Step step, Done done = {},
                                 QEasingCurve curve = QEasingCurve::Linear);

    // Ends it now without the last step or `done`, then deletes it.
    void stop();
    bool isRunning() const;
    int duration() const { return m_duration; }

private:
    ClockAnimation(QObject *context, int durationMs, Step step, Done done, QEasingCurve curve);
    void tick();
    void finish();

    int m_duration = 0;
    qint64 m_started = 0;
    Step m_step;
    Done m_done;
    QEasingCurve m_curve;
    ClockTimer *m_timer = nullptr;
    bool m_finished = false;
};

namespace Fenwold::Animation {

// The bounce-out timing function of time t from start value b by change c over duration d.
double bounceEaseOut(double t, double b, double c, double d);

// Opacity of a whole widget and its children through an opacity effect, which is dropped again
// at full opacity; a widget without one reads 1.
void setWidgetOpacity(QWidget *widget, double opacity);
double widgetOpacity(const QWidget *widget);

} // namespace Fenwold::Animation
