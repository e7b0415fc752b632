/*
 * Answers reverse and forward geocoding requests from a short list of places held in memory. The
 * constructor loads the list and drops entries it cannot locate; answer() picks the service by
 * path, parses the query once and passes it to reverse() or search(). The first scans for the
 * smallest distance, the second filters by words and ranks the hits, and both hand an index into
 * the list to placeJson(), which builds the result. Rejected input leaves through badRequest().
 */
#include "DemoPlaces.h"

#include "PlatformTypes.h"
#include "SampleFile.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

// The query items of a request target (`+` is a blank, as in a form); the first of a name counts.
class DemoPlaces::Query
{
public:
    // "?q=a+b&q=c&limit" gives q as "a b" and limit as an empty text. value() returns an empty
    // text for an absent name too, so callers that must tell the two apart ask contains().
    explicit Query(const QByteArray &target)
    {
        const qsizetype mark = target.indexOf('?');
        if (mark < 0)
            return;
        for (const QByteArray &item : target.mid(mark + 1).split('&')) {
            const qsizetype equals = item.indexOf('=');
            const QString name = decode(item.left(equals < 0 ? item.size() : equals));
            if (!name.isEmpty() && !m_items.contains(name))
                m_items.insert(name, equals < 0 ? QString() : decode(item.mid(equals + 1)));
        }
    }
    bool contains(const QString &name) const { return m_items.contains(name); }
    QString value(const QString &name) const { return m_items.value(name); }

private:
    // The blanks are put in before percent-decoding, so an encoded plus ("%2B") survives as "+".
    static QString decode(QByteArray bytes) { return QUrl::fromPercentEncoding(bytes.replace('+', ' ')); }
    QHash<QString, QString> m_items;
};

namespace {

FakeReply badRequest(const QString &message)
{
    return FakeReply::json(QJsonObject{{QStringLiteral("error"),
                                        QJsonObject{{QStringLiteral("code"), 400}, {QStringLiteral("message"), message}}}},
                           400);
}

// A coordinate item: a finite number within ±limit, else the reason it is not.
std::optional<double> coordinate(const QString &text, double limit, QString *why, const QString &name)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        *why = QStringLiteral("Parameter '%1' must be a number.").arg(name);
        return std::nullopt;
    }
    // The limits themselves pass: with a limit of 90, "90" is accepted and "90.5" is not.
    if (value < -limit || value > limit) {
        *why = QStringLiteral("Parameter '%1' must be between -%2 and %2.").arg(name).arg(limit);
        return std::nullopt;
    }
    return value;
}

// Coordinates are sent as texts with seven fixed decimals: 39.9 becomes "39.9000000".
QString degrees(double value)
{
    return QString::number(value, 'f', 7);
}

} // namespace

DemoPlaces::DemoPlaces(const QString &dataDir)
{
    const QJsonObject document = readSampleObject(QDir(dataDir).filePath(QStringLiteral("places.json")));
    m_radiusMetres = document.value(QStringLiteral("radiusMetres")).toDouble();
    m_country = document.value(QStringLiteral("country")).toString();
    m_countryCode = document.value(QStringLiteral("countryCode")).toString();
    for (const QJsonValue &v : document.value(QStringLiteral("places")).toArray()) {
        const QJsonObject o = v.toObject();
        const auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
        // The values follow the member order of Place, so the two must change together. A missing
        // or non-numeric coordinate becomes NaN and fails the check below, while a real 0 is kept.
        Place place{text("name"), text("category"), text("type"), text("road"), text("district"), text("city"),
                    text("province"), text("postcode"), o.value(QStringLiteral("lat")).toDouble(qQNaN()),
                    o.value(QStringLiteral("lon")).toDouble(qQNaN())};
        if (!place.name.isEmpty() && std::isfinite(place.latitude) && std::isfinite(place.longitude))
            m_places.append(place);
    }
}

std::optional<FakeReply> DemoPlaces::answer(const RecordedRequest &request) const
{
    const bool isReverse = request.path == QLatin1String("/geo/reverse");
    if (!isReverse && request.path != QLatin1String("/geo/search"))
        return std::nullopt;
    const Query query(request.target);
    const QString format = query.value(QStringLiteral("format"));
    // A missing or empty format is accepted, and both named formats get the same output.
    if (!format.isEmpty() && format != QLatin1String("jsonv2") && format != QLatin1String("json"))
        return badRequest(QStringLiteral("Parameter 'format' must be json or jsonv2."));
    return isReverse ? reverse(query) : search(query);
}

FakeReply DemoPlaces::reverse(const Query &query) const
{
    // This catches absent items; "lat=" counts as present and is turned down by coordinate() as
    // not being a number.
    if (!query.contains(QStringLiteral("lat")) || !query.contains(QStringLiteral("lon")))
        return badRequest(QStringLiteral("Parameters 'lat' and 'lon' are required."));
    QString why;
    const std::optional<double> lat = coordinate(query.value(QStringLiteral("lat")), 90, &why, QStringLiteral("lat"));
    // Longitude is parsed once latitude has passed, so `why` keeps the message of the first bad
    // item.
    const std::optional<double> lon = lat ? coordinate(query.value(QStringLiteral("lon")), 180, &why, QStringLiteral("lon"))
                                          : std::nullopt;
    if (!lat || !lon)
        return badRequest(why);
    const GeoCoordinate asked(*lat, *lon);
    qsizetype nearest = -1;
    double nearestMetres = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        const double metres = GeoMath::distanceMeters(asked, GeoCoordinate(m_places.at(i).latitude, m_places.at(i).longitude));
        // The strict comparison keeps the earlier place when two are equally far away.
        if (metres < nearestMetres) {
            nearest = i;
            nearestMetres = metres;
        }
    }
    // An empty list leaves nearest at -1. A file without radiusMetres gives a radius of 0, which
    // lets through nothing but a distance of 0.
    if (nearest < 0 || nearestMetres > m_radiusMetres)
        return FakeReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Unable to geocode")}});
    // Address details are on here unless the request says "0"; search() leaves them off unless it
    // says "1".
    return FakeReply::json(placeJson(nearest, query.value(QStringLiteral("addressdetails")) != QLatin1String("0")));
}

FakeReply DemoPlaces::search(const Query &query) const
{
    const QString q = query.value(QStringLiteral("q")).trimmed();
    if (q.isEmpty())
        return badRequest(QStringLiteral("Parameter 'q' is required."));
    // The length is taken after trimming and in UTF-16 units, so a character outside the basic
    // plane counts as two.
    if (q.size() > kMaxQueryLength)
        return badRequest(QStringLiteral("Parameter 'q' is longer than %1 characters.").arg(kMaxQueryLength));
    bool ok = false;
    const int asked = query.value(QStringLiteral("limit")).toInt(&ok);
    // A limit of 0 becomes 1 and 100 becomes 40, while "abc" or a number too large for int falls
    // back to 10.
    const int limit = ok ? std::clamp(asked, 1, kMaxLimit) : kDefaultLimit;

    static const QRegularExpression separators(QStringLiteral("[\\s,，、]+"));
    const QStringList words = q.split(separators, Qt::SkipEmptyParts);
    // Rank: a word that is the name, then a name that holds a word or is held by one, then the rest.
    QList<QPair<int, qsizetype>> found;
    for (qsizetype i = 0; i < m_places.size(); ++i) {
        const Place &place = m_places.at(i);
        if (!std::all_of(words.begin(), words.end(), [&](const QString &w) { return matches(place, w); }))
            continue;
        // The rank can only improve from word to word. For a place named "天安门" in "东城区", the query
        // "东城区 天安门" leaves it at 2 after the first word and brings it to 0 with the second.
        int rank = 2;
        for (const QString &w : words) {
            if (place.name.compare(w, Qt::CaseInsensitive) == 0)
                rank = 0;
            else if (place.name.contains(w, Qt::CaseInsensitive) || w.contains(place.name, Qt::CaseInsensitive))
                rank = std::min(rank, 1);
        }
        found.append({rank, i});
    }
    // Stable, so places of equal rank keep their order in the file. The limit is applied after
    // sorting and therefore cuts off the weakest hits.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const bool withAddress = query.value(QStringLiteral("addressdetails")) == QLatin1String("1");
    QJsonArray places;
    for (const auto &[rank, index] : found.mid(0, limit))
        places.append(placeJson(index, withAddress));
    return FakeReply::json(places);
}

// A word matches when the place's address and name hold it, or when it is the name with parts of
// the address before or after it ("东城区天安门").
bool DemoPlaces::matches(const Place &place, const QString &word)
{
    // The parts are joined from wide to narrow without separators, so one word may span neighbours
    // such as city and district.
    const QString address = place.province + place.city + place.district + place.road;
    if ((address + place.name).contains(word, Qt::CaseInsensitive))
        return true;
    const qsizetype at = word.indexOf(place.name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    // For "东城区天安门" and the name "天安门", before is "东城区" and after is empty. An empty text is
    // contained in any address, so a name at either end of the word needs no special case.
    const QString before = word.left(at);
    const QString after = word.mid(at + place.name.size());
    return address.contains(before, Qt::CaseInsensitive) && address.contains(after, Qt::CaseInsensitive);
}

QJsonObject DemoPlaces::placeJson(qsizetype index, bool withAddress) const
{
    const Place &p = m_places.at(index);
    const bool isArea = p.category == QLatin1String("boundary");
    const bool isRoad = p.category == QLatin1String("highway");
    QStringList shown{p.name};
    // A part equal to one already shown is skipped, so a city and province of the same name appear
    // once.
    for (const QString &part : {p.road, p.district, p.city, p.province, p.postcode, m_country}) {
        if (!part.isEmpty() && !shown.contains(part))
            shown << part;
    }
    // The id is the position in the loaded list plus one. The bounding box is a fixed 0.001
    // degrees to each side, ordered south, north, west, east.
    QJsonObject o{
        {QStringLiteral("place_id"), int(index + 1)},
        {QStringLiteral("licence"), QStringLiteral("本地演示沙盒的示例数据，并非地图数据")},
        {QStringLiteral("lat"), degrees(p.latitude)},
        {QStringLiteral("lon"), degrees(p.longitude)},
        {QStringLiteral("category"), p.category},
        {QStringLiteral("type"), p.type},
        {QStringLiteral("place_rank"), isArea ? 14 : isRoad ? 26 : 30},
        {QStringLiteral("importance"), isArea ? 0.6 : 0.3},
        {QStringLiteral("addresstype"), isArea ? QStringLiteral("city_district") : isRoad ? QStringLiteral("road") : p.type},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("display_name"), shown.join(QStringLiteral(", "))},
        {QStringLiteral("boundingbox"),
         QJsonArray{degrees(p.latitude - 0.001), degrees(p.latitude + 0.001), degrees(p.longitude - 0.001),
                    degrees(p.longitude + 0.001)}},
    };
    if (!withAddress)
        return o;
    QJsonObject address;
    // Other places are listed under their category as key. Areas and roads get no such entry and
    // show up through their district and road fields.
    if (!isArea && !isRoad)
        address.insert(p.category, p.name);
    const QList<QPair<QString, QString>> parts{{QStringLiteral("road"), p.road},         {QStringLiteral("city_district"), p.district},
                                               {QStringLiteral("city"), p.city},         {QStringLiteral("state"), p.province},
                                               {QStringLiteral("postcode"), p.postcode}, {QStringLiteral("country"), m_country},
                                               {QStringLiteral("country_code"), m_countryCode}};
    // Empty parts are left out instead of being sent as empty texts.
    for (const auto &[key, value] : parts) {
        if (!value.isEmpty())
            address.insert(key, value);
    }
    o.insert(QStringLiteral("address"), address);
    return o;
}
