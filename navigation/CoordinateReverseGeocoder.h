#pragma once

#include "PlatformTypes.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

// Locates the phone once and names its city. start() cancels a run in progress, takes the next
// fix of the position source, reverse-geocodes it and calls the block once with the city name
// ("" when none was found) and the position. A failed locate calls nothing.
class CoordinateReverseGeocoder : public QObject
{
    Q_OBJECT
public:
    using Block = std::function<void(const QString &city, const GeoCoordinate &location)>;

    explicit CoordinateReverseGeocoder(QObject *parent = nullptr);
    ~CoordinateReverseGeocoder() override;

    void setBlock(Block block) { m_block = std::move(block); }
    void start();
    void cancel();
    bool isRunning() const { return m_running; }

private:
    void located(const GeoCoordinate &location);

    Block m_block;
    bool m_running = false;
    quint64 m_lookup = 0;
    QMetaObject::Connection m_fix;
    QMetaObject::Connection m_failure;
};
