#pragma once

#include "PlatformTypes.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

struct GeoPosition;
struct Placemark;

// Locates the phone once and names its city. start() (cancelling a lookup under way) takes the
// first fix that is not near (0, 0), reverse-geocodes it and calls the block with the city name
// ("" when none was found) and the fix (WGS-84). A location failure, a failed or empty geocoding
// and cancel() call nothing. The same object may be started again.
class CoordinateReverseGeocoder : public QObject
{
    Q_OBJECT
public:
    using Block = std::function<void(CoordinateReverseGeocoder *geocoder, const QString &city,
                                     const GeoCoordinate &location)>;

    // Asks for when-in-use and then always authorisation.
    explicit CoordinateReverseGeocoder(QObject *parent = nullptr);
    ~CoordinateReverseGeocoder() override;

    void setBlock(Block block) { m_block = std::move(block); }
    void start();
    // Stops the updates and the lookup; the block is not called. isRun() is left as it is.
    void cancel();
    bool isRun() const { return m_running; }

    // The city of a placemark: its locality, else its sub-locality; a name beginning with one of
    // the four municipalities becomes that municipality; "" for a blank name.
    static QString cityName(const Placemark &placemark);

private:
    void positionUpdated(const GeoPosition &position);
    void locationFailed();
    void stopLocating();

    Block m_block;
    bool m_running = false;
    bool m_locating = false;
    quint64 m_lookup = 0;
    // Tells the answer of the current lookup from one that was cancelled.
    quint64 m_generation = 0;
    QMetaObject::Connection m_fix;
    QMetaObject::Connection m_failure;
};
