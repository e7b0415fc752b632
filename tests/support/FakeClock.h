#pragma once

#include "Clock.h"

#include <QPointer>
#include <vector>

// A manual clock for tests: time stands still until advance() moves it, firing due timers in order.
// Installs itself on construction and restores the system clock when destroyed.
class FakeClock : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    ~FakeClock() override;

    QDateTime now() const override { return m_now; }
    bool arm(ClockTimer *timer, int msec) override;
    void disarm(ClockTimer *timer) override;

    void setNow(const QDateTime &now) { m_now = now; }
    // Moves time forward by msec, firing every timer that falls due on the way (in due order).
    void advance(qint64 msec);
    int pendingTimers() const;

private:
    struct Armed
    {
        QPointer<ClockTimer> timer;
        qint64 due;
        quint64 seq;
    };
    QDateTime m_now;
    std::vector<Armed> m_armed;
    quint64 m_seq = 0;
};
