#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

class ClockTimer;

// The one source of time for the program: the current moment and every timer, delay, poll and
// time-out. Production uses the system clock and Qt's timers; tests install a manual clock
// (tests/support/FakeClock) and advance it by hand.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    qint64 nowMSecs() const { return now().toMSecsSinceEpoch(); }

    // A manual clock takes over the timer and answers true; the system clock answers false and
    // the timer runs on Qt's own timer.
    virtual bool arm(ClockTimer *timer, int msec) { Q_UNUSED(timer) Q_UNUSED(msec) return false; }
    virtual void disarm(ClockTimer *timer) { Q_UNUSED(timer) }

    static Clock &instance();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void install(Clock *clock);
};

// A timer driven by the installed Clock; the API follows QTimer.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int msec) { m_interval = msec; }
    int interval() const { return m_interval; }
    void setSingleShot(bool single) { m_singleShot = single; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_active; }

    void start(int msec);
    void start();
    void stop();

    // Runs `fn` once after `msec`, unless `context` is destroyed first.
    static void singleShot(int msec, const QObject *context, std::function<void()> fn);

    // Called by a manual clock when the timer is due.
    void fire();

signals:
    void timeout();

private:
    QTimer m_qtimer;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    bool m_manual = false;
};
