/*
 * Plays the position source, the reverse geocoder and the place search. Positions arrive when the
 * test sends them, while lookups copy the prepared places or error at call time and queue the
 * answer under the caller's context. The geocoder can also leave a lookup unanswered or hold its
 * answer until releaseHeld().
 */
#include "FakeLocation.h"

#include "Clock.h"

#include <QPointer>
#include <utility>

void FakePositionSource::startUpdatingLocation()
{
    ++startCount;
    if (!failOnStart) {
        updating = true;
        return;
    }
    // Queued so that the caller gets back from starting before the failure arrives. Passing this
    // as context drops the call if the source is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { sendFailure(KZError(QStringLiteral("denied"), 1)); }, Qt::QueuedConnection);
}

void FakePositionSource::stopUpdatingLocation()
{
    ++stopCount;
    // Clears the flag before emitting, so a repeated stop is counted but emits no second signal.
    if (std::exchange(updating, false))
        emit updatesStopped();
}

void FakePositionSource::sendPosition(double latitude, double longitude)
{
    if (!updating)
        return;
    GeoPosition p;
    p.coordinate = GeoCoordinate(latitude, longitude);
    p.timestamp = Clock::instance().now();
    // Stored before the signal, so a slot that asks for lastKnownPosition() gets this fix.
    last = p;
    emit positionUpdated(p);
}

void FakePositionSource::sendFailure(const KZError &e)
{
    // Ends updating, so later positions are dropped until the next start. There is no check of
    // updating here, because a failed start never sets it.
    updating = false;
    emit updateFailed(e);
}

quint64 FakeReverseGeocoder::reverseGeocode(const GeoCoordinate &wgs84, const QObject *context, Completion done)
{
    requests << wgs84;
    // Takes precedence over hold. The empty functions are queued only to obtain an id for the
    // caller.
    if (unanswered)
        return m_queue.add(context, {}, {});
    const QList<Placemark> answer = places;
    const KZError err = error;
    if (hold) {
        const QPointer<const QObject> alive(context);
        // A null pointer could mean a destroyed context or none given; watched tells them apart,
        // so a lookup without context is still answered.
        m_held << [done, answer, err, alive, watched = context != nullptr]() {
            if (!watched || alive)
                done(err.isNull() ? answer : QList<Placemark>(), err);
        };
        return m_queue.add(context, {}, {});
    }
    return m_queue.add(context, [done, answer, err]() { done(err.isNull() ? answer : QList<Placemark>(), err); }, {});
}

void FakeReverseGeocoder::releaseHeld()
{
    // Emptied before the callbacks run, so a lookup they start under hold waits for the next
    // release.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto &answer : held)
        answer();
}

quint64 FakePlaceSearch::inputTips(const QString &keywords, const QString &city, const QObject *context,
                                   TipsCompletion done)
{
    Q_UNUSED(city)
    tipRequests << keywords;
    const QList<PlaceTip> answer = tips;
    const KZError err = error;
    // An error empties the list, so tips set alongside it aren't delivered.
    return m_queue.add(context, [done, answer, err]() { done(err.isNull() ? answer : QList<PlaceTip>(), err); }, {});
}

quint64 FakePlaceSearch::geocode(const QString &address, const QString &city, const QObject *context,
                                 GeocodeCompletion done)
{
    Q_UNUSED(city)
    geocodeRequests << address;
    const QList<GeoCoordinate> answer = locations;
    const KZError err = error;
    return m_queue.add(context, [done, answer, err]() { done(err.isNull() ? answer : QList<GeoCoordinate>(), err); }, {});
}
