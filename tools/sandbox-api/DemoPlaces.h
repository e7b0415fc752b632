#pragma once

#include "FakeApiServer.h"

#include <QList>
#include <QString>
#include <optional>

// The sandbox's place service (data/places.json), answering as a Nominatim-style service does in
// format json/jsonv2:
//   GET /geo/reverse?lat=…&lon=…   the nearest sample place within the file's radius, else
//                                  {"error":"Unable to geocode"}
//   GET /geo/search?q=…[&limit=N]  the places whose name and address hold every word of q (a word
//                                  may also be the name with address parts before or after it)
// Bad input (coordinates missing, not numbers or out of range; q missing, blank or longer than
// kMaxQueryLength; another format) answers 400 with {"error":{"code":400,"message":…}}.
class DemoPlaces
{
public:
    static constexpr qsizetype kMaxQueryLength = 200;
    static constexpr int kDefaultLimit = 10;
    static constexpr int kMaxLimit = 40;

    explicit DemoPlaces(const QString &dataDir);

    bool isEmpty() const { return m_places.isEmpty(); }
    // The answer to a GET of the service; nullopt when the path is not the service's.
    std::optional<FakeReply> answer(const RecordedRequest &request) const;

private:
    struct Place
    {
        QString name;
        QString category;
        QString type;
        QString road;
        QString district;
        QString city;
        QString province;
        QString postcode;
        double latitude = 0;
        double longitude = 0;
    };
    class Query;

    FakeReply reverse(const Query &query) const;
    FakeReply search(const Query &query) const;
    QJsonObject placeJson(qsizetype index, bool withAddress) const;
    static bool matches(const Place &place, const QString &word);

    QList<Place> m_places;
    double m_radiusMetres = 0;
    QString m_country;
    QString m_countryCode;
};
