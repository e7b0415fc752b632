/*
 * Brings positions from one of three suppliers into one path: a timer that repeats a configured
 * point, a plugin source replaying an NMEA file, or a plugin source for the machine's positioning.
 * startUpdatingLocation() picks the supplier. Fixes then pass through deliver(), which drops them
 * unless updates are running and the position is valid, and failures pass through fail(), which
 * stops everything before reporting. halt() is the common teardown for stopping, failing and
 * destruction.
 */
#include "DesktopPositionSource.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ModulePlugin.h"
#include "PositionBackend.h"

#include <QFile>

namespace {

// A source of the positioning plugin and the file it replays. Deleted from the event loop:
// updates may stop inside one of the source's callbacks.
class RunningSource : public QObject
{
public:
    using QObject::QObject;
    // Null when the machine's positioning is the source.
    std::unique_ptr<QFile> file;
    std::unique_ptr<PositionUpdatesBackend> updates; // declared last: deleted before the file it reads
};

GeoPosition positionOf(const PositionFix &fix)
{
    GeoPosition p;
    p.coordinate = GeoCoordinate(fix.latitude, fix.longitude);
    p.altitude = fix.altitude;
    p.horizontalAccuracy = fix.horizontalAccuracy;
    p.speed = fix.speed;
    p.course = fix.course;
    p.timestamp = fix.timestamp.isValid() ? fix.timestamp : Clock::instance().now();
    return p;
}

KZError unavailable()
{
    return PlatformError::make(PlatformError::Unavailable, QStringLiteral("无法获取位置"));
}

} // namespace

DesktopPositionSource::DesktopPositionSource(QObject *parent)
    : PositionSource(parent)
{
}

DesktopPositionSource::~DesktopPositionSource()
{
    // Stops the supplier while this object is still whole, because its callbacks hold a plain
    // `this`. Nothing is emitted.
    halt();
}

PositionSource::Authorization DesktopPositionSource::authorizationStatus() const
{
    // An answer given in this run goes before the setting. It is kept in this object only and not
    // written back.
    if (m_granted)
        return *m_granted;
    return authorizationFromText(AppSettings::instance().string(QStringLiteral("location/authorization")),
                                 AuthorizedWhenInUse);
}

void DesktopPositionSource::request(Authorization wanted)
{
    // The desktop has nobody to ask: an undecided status takes the requested grant; a decision
    // (denied, restricted, granted) stands, as on the phone.
    if (authorizationStatus() != NotDetermined)
        return;
    // Stored before the signal, so a slot that starts updates at once already sees the grant.
    m_granted = wanted;
    emit authorizationChanged(wanted);
}

void DesktopPositionSource::requestWhenInUseAuthorization()
{
    request(AuthorizedWhenInUse);
}

void DesktopPositionSource::requestAlwaysAuthorization()
{
    request(AuthorizedAlways);
}

bool DesktopPositionSource::locationServicesEnabled() const
{
    return AppSettings::instance().flag(QStringLiteral("location/servicesEnabled"), true);
}

void DesktopPositionSource::deliver(const GeoPosition &position)
{
    // A timer shot or plugin callback may still arrive after halt(); it must change neither the
    // last position nor reach listeners.
    if (!m_updating || !position.isValid())
        return;
    // Set before the signal so that slots calling lastKnownPosition() get this fix. It is kept
    // after updates stop.
    m_last = position;
    emit positionUpdated(position);
}

void DesktopPositionSource::fail(const KZError &error)
{
    // m_updating is false from here on, so a later stopUpdatingLocation() does not emit
    // updatesStopped() for a failed start.
    halt();
    // Queued: callers connect after start and expect the answer from the event loop.
    QMetaObject::invokeMethod(this, [this, error]() { emit updateFailed(error); }, Qt::QueuedConnection);
}

void DesktopPositionSource::deliverFixed()
{
    // The settings are read on each tick, not once at the start.
    const AppSettings &s = AppSettings::instance();
    GeoPosition p;
    p.coordinate = GeoCoordinate(s.real(QStringLiteral("location/latitude")), s.real(QStringLiteral("location/longitude")));
    p.horizontalAccuracy = 5;
    p.timestamp = Clock::instance().now();
    deliver(p);
}

void DesktopPositionSource::startUpdatingLocation()
{
    if (m_updating)
        return;
    const Authorization status = authorizationStatus();
    if (!locationServicesEnabled() || (status != AuthorizedAlways && status != AuthorizedWhenInUse)) {
        fail(PlatformError::make(PlatformError::Denied, QStringLiteral("定位服务未授权")));
        return;
    }
    // Must be set before a supplier starts, because deliver() discards whatever comes while it is
    // false. The failure paths below reset it through halt().
    m_updating = true;
    const AppSettings &s = AppSettings::instance();
    // " NMEA" is read as "nmea". Any value other than "nmea" and "system", a misspelt one
    // included, selects the fixed point.
    const QString kind = s.string(QStringLiteral("location/source"), QStringLiteral("fixed")).trimmed().toLower();

    std::unique_ptr<QFile> file;
    if (kind == QLatin1String("nmea")) {
        const QString path = s.string(QStringLiteral("location/nmeaFile"));
        file = std::make_unique<QFile>(path);
        if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
            fail(PlatformError::make(PlatformError::Unavailable, QStringLiteral("无法读取定位数据")));
            return;
        }
    } else if (kind != QLatin1String("system")) {
        m_fixedTimer = new ClockTimer(this);
        // A setting of 20 is raised to 100 ms; without a setting the interval is 1000 ms.
        m_fixedTimer->setInterval(std::max(100, s.integer(QStringLiteral("location/updateInterval"), 1000)));
        connect(m_fixedTimer, &ClockTimer::timeout, this, &DesktopPositionSource::deliverFixed);
        m_fixedTimer->start();
        // Gives the first point without waiting for a whole interval.
        ClockTimer::singleShot(0, m_fixedTimer, [this]() { deliverFixed(); });
        return;
    }

    auto *plugin = ModulePlugin::load<PositionBackend>(QStringLiteral("velmor_location"),
                                                       QStringLiteral("Positioning is unavailable"));
    std::unique_ptr<PositionUpdatesBackend> updates;
    // The replay gets a plain pointer; the file stays owned here and moves into RunningSource
    // together with its reader.
    if (plugin)
        updates = file ? plugin->createNmeaReplay(file.get()) : plugin->createSystemSource();
    // Covers both a plugin that did not load and one that returned no source.
    if (!updates) {
        fail(unavailable());
        return;
    }
    auto *running = new RunningSource(this);
    running->file = std::move(file);
    running->updates = std::move(updates);
    // Recorded before start(), so that a failure reported from inside start() finds the source and
    // halt() can stop it.
    m_running = running;
    running->updates->setCallbacks([this](const PositionFix &fix) { deliver(positionOf(fix)); },
                                   [this]() { fail(unavailable()); });
    running->updates->start();
}

void DesktopPositionSource::stopUpdatingLocation()
{
    const bool wasUpdating = m_updating;
    // Halts before emitting, so a slot may start updates again without this call ending them.
    halt();
    if (wasUpdating)
        emit updatesStopped();
}

void DesktopPositionSource::halt()
{
    // Cleared first, so that a fix sent while the supplier is being stopped is dropped by
    // deliver().
    m_updating = false;
    if (m_fixedTimer) {
        m_fixedTimer->stop();
        // Not deleted directly: a positionUpdated() slot may stop updates while this timer's own
        // timeout is still running.
        m_fixedTimer->deleteLater();
        m_fixedTimer = nullptr;
    }
    if (auto *running = static_cast<RunningSource *>(m_running.data())) {
        running->updates->stop();
        running->deleteLater();
        m_running = nullptr;
    }
}
