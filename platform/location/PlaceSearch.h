#pragma once

#include "PlatformTypes.h"

#include <QList>
#include <QObject>
#include <functional>

// A suggestion for what the user is typing.
struct PlaceTip
{
    QString name;
    QString district;
    GeoCoordinate location; // may be invalid when the service gives none
};

// The map search service: input tips and geocoding of an address text. Answers once per request,
// from the event loop; requests of a destroyed context are dropped.
//
// Desktop: HTTP to placeSearch/url (Nominatim-style "search" endpoint) with the key
// placeSearch/key; an empty address means "no service" (PlatformError::NoService).
class PlaceSearch : public QObject
{
    Q_OBJECT
public:
    using TipsCompletion = std::function<void(const QList<PlaceTip> &tips, const KZError &error)>;
    using GeocodeCompletion = std::function<void(const QList<GeoCoordinate> &locations, const KZError &error)>;

    using QObject::QObject;

    static PlaceSearch &instance();
    static void setInstance(PlaceSearch *search);

    // Keywords go to the service unchanged; `city` narrows the search when not empty.
    virtual quint64 inputTips(const QString &keywords, const QString &city, const QObject *context, TipsCompletion done) = 0;
    virtual quint64 geocode(const QString &address, const QString &city, const QObject *context, GeocodeCompletion done) = 0;
    // Drops the request without an answer; unknown or finished ids are ignored.
    virtual void cancel(quint64 id) = 0;
};
