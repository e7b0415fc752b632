#pragma once

#include "PlatformTypes.h"

#include <QList>
#include <QObject>
#include <functional>

// One place found by a geocoding service. Missing parts are empty texts.
struct Placemark
{
    QString name;               // the place's full name ("Name" of the address)
    QString country;
    QString administrativeArea; // province / state
    QString locality;           // city
    QString subLocality;        // district
    QString thoroughfare;       // street
    QString subThoroughfare;    // house number
    GeoCoordinate coordinate;
};

// Turns a coordinate (WGS-84) into places. Each lookup is answered once, from the event loop:
// with places, or with an error (no service configured, network, unreadable reply). A cancelled
// lookup, or one whose context object is destroyed first, is dropped without an answer.
//
// Desktop: HTTP to the service at geocoder/url (Nominatim-style "reverse" endpoint); an empty
// address means "no service" and every lookup fails with PlatformError::NoService.
class ReverseGeocoder : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const QList<Placemark> &places, const KZError &error)>;

    using QObject::QObject;

    static ReverseGeocoder &instance();
    static void setInstance(ReverseGeocoder *geocoder);

    // Returns the lookup's id (never 0).
    virtual quint64 reverseGeocode(const GeoCoordinate &wgs84, const QObject *context, Completion done) = 0;
    // Drops the lookup without an answer; unknown or finished ids are ignored.
    virtual void cancel(quint64 id) = 0;
};
