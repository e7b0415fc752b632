#pragma once

#include "Label.h"

class ClockTimer;

// Counts down from a number of seconds once a second on the program's clock, shows the rest as
// "HH:mm:ss" and stops at "00:00:00".
class ParkingCountdownLabel : public Label
{
    Q_OBJECT
public:
    explicit ParkingCountdownLabel(QWidget *parent = nullptr);

    static QString format(qint64 seconds);

    void setCountDownTime(double seconds) { m_total = seconds; }
    // Back to the whole time, not counting.
    void reset();
    void start();
    void pause();
    bool isCounting() const;
    qint64 remainingSeconds() const { return m_remaining; }

private:
    void tick();

    double m_total = 0;
    qint64 m_remaining = 0;
    ClockTimer *m_timer;
};
