#pragma once

#include "FakeAnswerQueue.h"
#include "PlaceSearch.h"
#include "PositionSource.h"
#include "ReverseGeocoder.h"

#include <QStringList>
#include <functional>

// Recording fakes of the location layer. Each installs itself as the shared instance while it lives.

class FakePositionSource : public PositionSource
{
    Q_OBJECT
public:
    FakePositionSource() { PositionSource::setInstance(this); }
    ~FakePositionSource() override { PositionSource::setInstance(nullptr); }

    Authorization authorizationStatus() const override { return status; }
    void requestWhenInUseAuthorization() override { authorizationRequests << QStringLiteral("whenInUse"); }
    void requestAlwaysAuthorization() override { authorizationRequests << QStringLiteral("always"); }
    bool locationServicesEnabled() const override { return servicesEnabled; }
    // With failOnStart, fails on the next event-loop turn as the desktop source does when
    // location is denied or switched off.
    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;
    bool isUpdating() const override { return updating; }
    GeoPosition lastKnownPosition() const override { return last; }

    // Delivers a fix (only while updating, as the real source).
    void sendPosition(double latitude, double longitude);
    void sendFailure(const KZError &error);

    Authorization status = AuthorizedWhenInUse;
    bool servicesEnabled = true;
    QStringList authorizationRequests;
    int startCount = 0;
    int stopCount = 0;
    bool updating = false;
    bool failOnStart = false;
    GeoPosition last;
};

class FakeReverseGeocoder : public ReverseGeocoder
{
    Q_OBJECT
public:
    FakeReverseGeocoder() { ReverseGeocoder::setInstance(this); }
    ~FakeReverseGeocoder() override { ReverseGeocoder::setInstance(nullptr); }

    quint64 reverseGeocode(const GeoCoordinate &wgs84, const QObject *context, Completion done) override;
    void cancel(quint64 id) override { cancelled << id; m_queue.cancel(id); }

    // What every lookup answers; with `unanswered` lookups are recorded and never answered; with
    // `hold` the answers wait for releaseHeld().
    QList<Placemark> places;
    KZError error;
    bool unanswered = false;
    bool hold = false;
    void releaseHeld();
    QList<GeoCoordinate> requests;
    QList<quint64> cancelled;

private:
    FakeAnswerQueue m_queue;
    QList<std::function<void()>> m_held;
};

class FakePlaceSearch : public PlaceSearch
{
    Q_OBJECT
public:
    FakePlaceSearch() { PlaceSearch::setInstance(this); }
    ~FakePlaceSearch() override { PlaceSearch::setInstance(nullptr); }

    quint64 inputTips(const QString &keywords, const QString &city, const QObject *context, TipsCompletion done) override;
    quint64 geocode(const QString &address, const QString &city, const QObject *context, GeocodeCompletion done) override;
    void cancel(quint64 id) override { cancelled << id; m_queue.cancel(id); }

    QList<PlaceTip> tips;
    QList<GeoCoordinate> locations;
    KZError error;
    QStringList tipRequests;     // keywords as asked
    QStringList geocodeRequests; // address texts as asked
    QList<quint64> cancelled;

private:
    FakeAnswerQueue m_queue;
};
