#pragma once

#include <QDateTime>
#include <QtPlugin>
#include <functional>
#include <memory>

class QIODevice;

// The boundary to the positioning plugin, in Qt and std types only. Callbacks run on the thread
// that made the object; none runs after stop() or after its object is deleted.

// One fix as a source reports it.
struct PositionFix
{
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;            // 0 when unknown
    double horizontalAccuracy = -1; // metres; negative when unknown
    double speed = -1;              // m/s; negative when unknown
    double course = -1;             // degrees from north; negative when unknown
    QDateTime timestamp;            // invalid when the source gave none
};

// A running source of fixes.
class PositionUpdatesBackend
{
public:
    virtual ~PositionUpdatesBackend() = default;
    // `update` for every fix; `failed` when the source stops on an error (a timeout is none).
    virtual void setCallbacks(std::function<void(const PositionFix &fix)> update, std::function<void()> failed) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The plugin's root object.
class PositionBackend
{
public:
    virtual ~PositionBackend() = default;
    // A replay of the NMEA sentences read from `device` (open, and kept until the source is
    // deleted), at the pace of their own times.
    virtual std::unique_ptr<PositionUpdatesBackend> createNmeaReplay(QIODevice *device) = 0;
    // The machine's own positioning; nullptr when it has none.
    virtual std::unique_ptr<PositionUpdatesBackend> createSystemSource() = 0;
};

#define VelmorPositionBackend_iid "org.velmor.PositionBackend/1.0"
Q_DECLARE_INTERFACE(PositionBackend, VelmorPositionBackend_iid)
