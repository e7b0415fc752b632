/*
 * A label that counts whole seconds down to zero. setCountDownTime() only stores the total;
 * reset() must follow to load it before start() has anything to count.
 */
#include "ParkingCountdownLabel.h"

#include "Clock.h"

#include <cmath>

ParkingCountdownLabel::ParkingCountdownLabel(QWidget *parent)
    : Label(parent), m_timer(new ClockTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &ClockTimer::timeout, this, &ParkingCountdownLabel::tick);
    setText(format(0));
}

QString ParkingCountdownLabel::format(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    // 3725 seconds become "01:02:05"; the hours are not wrapped at 24.
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

void ParkingCountdownLabel::reset()
{
    m_timer->stop();
    // A fraction counts as a full second, so 90.2 starts at 91; a negative total gives 0.
    m_remaining = std::max<qint64>(0, qint64(std::ceil(m_total)));
    setText(format(m_remaining));
}

void ParkingCountdownLabel::start()
{
    if (m_remaining > 0)
        m_timer->start();
}

void ParkingCountdownLabel::pause()
{
    m_timer->stop();
}

bool ParkingCountdownLabel::isCounting() const
{
    return m_timer->isActive();
}

void ParkingCountdownLabel::tick()
{
    m_remaining = std::max<qint64>(0, m_remaining - 1);
    setText(format(m_remaining));
    if (m_remaining == 0)
        m_timer->stop();
}
