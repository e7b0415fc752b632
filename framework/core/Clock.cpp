/*
 * Lets timers run either on Qt or on an installed clock. start() offers the timer to the clock
 * through arm(); if refused, the timer's own QTimer runs it. Both routes end in fire(), which
 * emits timeout(). Disarming goes to the clock installed at that moment, so clocks should be
 * swapped while no manual timer is active.
 */
#include "Clock.h"

#include <QPointer>

namespace {
Clock *&installedClock()
{
    static Clock *clock = nullptr;
    return clock;
}
} // namespace

Clock &Clock::instance()
{
    static Clock systemClock;
    Clock *c = installedClock();
    return c ? *c : systemClock;
}

void Clock::install(Clock *clock)
{
    installedClock() = clock;
}

ClockTimer::ClockTimer(QObject *parent)
    : QObject(parent)
{
    m_qtimer.setTimerType(Qt::PreciseTimer);
    connect(&m_qtimer, &QTimer::timeout, this, &ClockTimer::fire);
}

ClockTimer::~ClockTimer()
{
    if (m_active && m_manual)
        Clock::instance().disarm(this);
}

void ClockTimer::start(int msec)
{
    m_interval = msec;
    start();
}

void ClockTimer::start()
{
    // A restart first cancels the earlier run, so one timer is not armed twice.
    stop();
    m_active = true;
    m_manual = Clock::instance().arm(this, m_interval);
    if (!m_manual) {
        m_qtimer.setSingleShot(m_singleShot);
        m_qtimer.start(m_interval);
    }
}

void ClockTimer::stop()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_manual)
        Clock::instance().disarm(this);
    else
        m_qtimer.stop();
    m_manual = false;
}

void ClockTimer::fire()
{
    if (!m_active)
        return;
    // State is settled before the signal: a slot may start a single-shot timer again, or stop a
    // repeating one that has just been rearmed.
    if (m_singleShot) {
        m_active = false;
        if (!m_manual)
            m_qtimer.stop();
        else
            Clock::instance().disarm(this);
        m_manual = false;
    } else if (m_manual) {
        Clock::instance().arm(this, m_interval);
    }
    emit timeout();
}

void ClockTimer::singleShot(int msec, const QObject *context, std::function<void()> fn)
{
    auto *timer = new ClockTimer;
    timer->setSingleShot(true);
    QPointer<const QObject> guard(context);
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, guard, hasContext, fn = std::move(fn)]() {
        // Deletion is deferred because the timer is still emitting its signal here.
        timer->deleteLater();
        if (hasContext && !guard)
            return;
        if (fn)
            fn();
    });
    if (context) {
        QObject::connect(context, &QObject::destroyed, timer, [timer]() {
            timer->stop();
            timer->deleteLater();
        });
    }
    timer->start(msec);
}
