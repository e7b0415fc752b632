/*
 * Keeps a simulated time and a list of armed timers: arm() and disarm() edit the list, and
 * advance() walks it in due order, setting the time to each due moment before firing. Timers are
 * held through QPointer, so one deleted while armed is purged, not fired.
 */
#include "FakeClock.h"

#include <QCoreApplication>
#include <algorithm>

FakeClock::FakeClock(const QDateTime &start)
    : m_now(start)
{
    Clock::install(this);
}

FakeClock::~FakeClock()
{
    Clock::install(nullptr);
}

bool FakeClock::arm(ClockTimer *timer, int msec)
{
    // Keeps at most one entry per timer, so arming again replaces the earlier due time.
    disarm(timer);
    m_armed.push_back(Armed{timer, m_now.toMSecsSinceEpoch() + std::max(0, msec), m_seq++});
    return true;
}

void FakeClock::disarm(ClockTimer *timer)
{
    m_armed.erase(std::remove_if(m_armed.begin(), m_armed.end(),
                                 [timer](const Armed &a) { return a.timer.isNull() || a.timer.data() == timer; }),
                  m_armed.end());
}

void FakeClock::advance(qint64 msec)
{
    const qint64 end = m_now.toMSecsSinceEpoch() + std::max<qint64>(0, msec);
    for (;;) {
        // Each round searches afresh, because a fired timer or posted event may arm or disarm
        // others.
        m_armed.erase(std::remove_if(m_armed.begin(), m_armed.end(), [](const Armed &a) { return a.timer.isNull(); }),
                      m_armed.end());
        auto next = std::min_element(m_armed.begin(), m_armed.end(), [](const Armed &a, const Armed &b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next == m_armed.end() || next->due > end)
            break;
        QPointer<ClockTimer> timer = next->timer;
        m_now = QDateTime::fromMSecsSinceEpoch(next->due);
        // Removed before firing, so an entry the timer arms from fire() survives.
        m_armed.erase(next);
        if (timer)
            timer->fire();
        // Let queued work triggered by the timer run, as the real event loop would.
        QCoreApplication::sendPostedEvents();
    }
    m_now = QDateTime::fromMSecsSinceEpoch(end);
}

int FakeClock::pendingTimers() const
{
    return int(std::count_if(m_armed.begin(), m_armed.end(), [](const Armed &a) { return !a.timer.isNull(); }));
}
