/*
 * Answers reverse geocoding and place searches with HTTP GETs whose JSON replies become Placemark
 * values. HttpReverseGeocoder and HttpPlaceSearch each build a query and give it to their own
 * GeoHttpClient, with a lambda that interprets the reply; inputTips() and geocode() both go
 * through search() and narrow down its places. GeoHttpClient keeps a request in m_pending until a
 * reply, a time-out or cancel() removes it. Whichever comes first settles the request, and the
 * later ones find no entry and do nothing.
 */
#include "HttpGeoServices.h"

#include "AppSettings.h"
#include "Clock.h"
#include "HttpClient.h"
#include "ServiceSlot.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {

QString firstOf(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        // Goes through QVariant because QJsonValue::toString() gives "" for a JSON number; this
        // way a house number 12 is read as "12".
        const QString v = o.value(QLatin1String(k)).toVariant().toString().trimmed();
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

double number(const QJsonValue &v, bool *ok)
{
    if (v.isDouble()) {
        *ok = true;
        return v.toDouble();
    }
    return v.toString().trimmed().toDouble(ok);
}

KZError badReply()
{
    return PlatformError::make(PlatformError::BadReply, QStringLiteral("地理编码服务返回数据有误"));
}
} // namespace

VELMOR_SERVICE_INSTANCE(ReverseGeocoder, HttpReverseGeocoder)

VELMOR_SERVICE_INSTANCE(PlaceSearch, HttpPlaceSearch)

// ---- GeoHttpClient

GeoHttpClient::GeoHttpClient(QString urlSettingKey, QString keySettingKey, QObject *parent)
    : QObject(parent), m_urlKey(std::move(urlSettingKey)), m_keyKey(std::move(keySettingKey))
{
}

quint64 GeoHttpClient::get(const QString &path, const QList<QPair<QString, QString>> &query, const QObject *context,
                           Handler done)
{
    // Ids count up from 1 separately in each client, so an id means something only to the object
    // that returned it.
    const quint64 id = m_nextId++;
    Pending pending;
    pending.context = context;
    // A QPointer that was cleared looks the same as one that was never set. The flag lets finish()
    // tell a destroyed context from a request made without one.
    pending.hasContext = context != nullptr;
    pending.done = std::move(done);

    const QString base = AppSettings::instance().string(m_urlKey).trimmed();
    QUrl url(base);
    const QString scheme = url.scheme().toLower();
    if (base.isEmpty() || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Entered without a reply, so that cancel() can still silence the error before it is
        // delivered.
        m_pending.insert(id, pending);
        const KZError error = PlatformError::make(PlatformError::NoService, QStringLiteral("地理编码服务未配置"));
        // Queued so that the caller has the id before its handler runs.
        QMetaObject::invokeMethod(this, [this, id, error]() { finish(id, {}, error); }, Qt::QueuedConnection);
        return id;
    }

    // With a base path of "/api" the result is "/api/reverse"; without the added slash it would be
    // "/apireverse".
    QString fullPath = url.path();
    if (!fullPath.endsWith(QLatin1Char('/')))
        fullPath += QLatin1Char('/');
    url.setPath(fullPath + path);
    // Starts from the base address's own query, so items configured there are kept.
    QUrlQuery q(url);
    // Values are encoded here and callers pass them plain: "a&b" becomes "a%26b" and cannot start
    // a new item. Names are added as they are.
    for (const auto &item : query)
        q.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    const QString key = m_keyKey.isEmpty() ? QString() : AppSettings::instance().string(m_keyKey).trimmed();
    if (!key.isEmpty())
        q.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
    url.setQuery(q);

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", "zh-CN,zh");
    QNetworkReply *reply = HttpClient::shared().manager()->get(request);
    pending.reply = reply;
    // The entry has to exist before the reply finishes, since the slot below ignores ids it cannot
    // find.
    m_pending.insert(id, pending);

    connect(reply, &QNetworkReply::finished, this, [this, id, reply]() {
        // Runs on every outcome, including an abort(), so the reply is released even when nobody
        // is waiting for it any more.
        reply->deleteLater();
        // The entry is gone after a time-out or cancel(), whose abort() also leads here.
        if (!m_pending.contains(id))
            return;
        // Qt reports HTTP status codes of 400 and above as errors too, so the body of such a reply
        // is not parsed.
        if (reply->error() != QNetworkReply::NoError) {
            finish(id, {}, PlatformError::make(PlatformError::Network, QStringLiteral("网络不给力，请稍后再试。")));
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            finish(id, {}, badReply());
            return;
        }
        finish(id, doc, KZError());
    });

    // In seconds and at least 1: a setting of 0 gives 1000 ms, the default 30000 ms.
    const int timeoutSec = std::max(1, AppSettings::instance().integer(QStringLiteral("network/requestTimeout"), 30));
    ClockTimer::singleShot(timeoutSec * 1000, reply, [this, id]() {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        // Copied out because finish() erases the entry behind `it` and then runs the handler,
        // after which the reply may be gone.
        QPointer<QNetworkReply> r = it->reply;
        // Comes before abort(), so the finished() signal that abort() causes finds no entry and
        // the handler is not called twice.
        finish(id, {}, PlatformError::make(PlatformError::Network, QStringLiteral("网络不给力，请稍后再试。")));
        if (r)
            r->abort();
    });
    return id;
}

void GeoHttpClient::cancel(quint64 id)
{
    // An id that is unknown or already answered is ignored.
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // A cancelled lookup answers nothing: its caller may be going away as it cancels.
    QPointer<QNetworkReply> r = it->reply;
    // Erased before abort(); otherwise the finished() slot would still find the request and answer
    // it with a network error.
    m_pending.erase(it);
    if (r)
        r->abort();
}

void GeoHttpClient::finish(quint64 id, const QJsonDocument &doc, const KZError &error)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // Moved out and erased before the handler runs, since the handler may call get() or cancel()
    // and change the hash.
    Pending p = std::move(it.value());
    m_pending.erase(it);
    // The request had a context that has since been destroyed, so the handler may hold dangling
    // pointers and is dropped.
    if (p.hasContext && !p.context)
        return;
    if (p.done)
        p.done(doc, error);
}

// ---- HttpReverseGeocoder

HttpReverseGeocoder::HttpReverseGeocoder(QObject *parent)
    : ReverseGeocoder(parent), m_http(QStringLiteral("geocoder/url"), QStringLiteral("geocoder/key"))
{
}

// The keys for each part are tried from left to right and the first non-blank one wins: an address
// with both "town" and "county" gets the town as its locality. Parts that are not found stay
// empty.
Placemark HttpReverseGeocoder::placemarkFromJson(const QJsonObject &object)
{
    const QJsonObject address = object.value(QLatin1String("address")).toObject();
    Placemark p;
    p.country = firstOf(address, {"country"});
    p.administrativeArea = firstOf(address, {"state", "province", "region"});
    p.locality = firstOf(address, {"city", "town", "municipality", "village", "county"});
    p.subLocality = firstOf(address, {"city_district", "district", "suburb", "borough", "quarter"});
    p.thoroughfare = firstOf(address, {"road", "street", "pedestrian"});
    p.subThoroughfare = firstOf(address, {"house_number"});
    p.name = firstOf(object, {"display_name", "name"});
    bool okLat = false;
    bool okLon = false;
    const double lat = number(object.value(QLatin1String("lat")), &okLat);
    const double lon = number(object.value(QLatin1String("lon")), &okLon);
    // One unreadable value voids both. NaN is used because 0, 0 would be a real point on the map.
    if (okLat && okLon)
        p.coordinate = GeoCoordinate(lat, lon);
    else
        p.coordinate = GeoCoordinate(qQNaN(), qQNaN());
    return p;
}

quint64 HttpReverseGeocoder::reverseGeocode(const GeoCoordinate &wgs84, const QObject *context, Completion done)
{
    // Fixed notation with 7 decimals: 0.00001 is sent as "0.0000100", where the default format of
    // QString::number() would give "1e-05".
    const QList<QPair<QString, QString>> query{
        {QStringLiteral("format"), QStringLiteral("jsonv2")},
        {QStringLiteral("addressdetails"), QStringLiteral("1")},
        {QStringLiteral("lat"), QString::number(wgs84.latitude, 'f', 7)},
        {QStringLiteral("lon"), QString::number(wgs84.longitude, 'f', 7)},
    };
    // `done` must hold a callable, since the check in finish() sees only this lambda and not the
    // function inside it.
    return m_http.get(QStringLiteral("reverse"), query, context,
                      [done](const QJsonDocument &doc, const KZError &error) {
                          if (!error.isNull()) {
                              done({}, error);
                              return;
                          }
                          if (!doc.isObject()) {
                              done({}, badReply());
                              return;
                          }
                          const QJsonObject o = doc.object();
                          // The service's way of saying "nothing here" is an object with "error".
                          if (o.contains(QLatin1String("error")) || !o.contains(QLatin1String("address"))) {
                              // An empty list with a null error means that nothing was found,
                              // which callers can tell from a failure.
                              done({}, KZError());
                              return;
                          }
                          done({placemarkFromJson(o)}, KZError());
                      });
}

void HttpReverseGeocoder::cancel(quint64 id)
{
    m_http.cancel(id);
}

// ---- HttpPlaceSearch

HttpPlaceSearch::HttpPlaceSearch(QObject *parent)
    : PlaceSearch(parent), m_http(QStringLiteral("placeSearch/url"), QStringLiteral("placeSearch/key"))
{
}

quint64 HttpPlaceSearch::search(const QString &text, const QString &city, const QObject *context,
                                std::function<void(const QList<Placemark> &, const KZError &)> done)
{
    // The city only adds words to the search text: "museum" with city "Beijing" is sent as "museum
    // Beijing", so it does not strictly limit the results. At most 10 places are requested.
    QList<QPair<QString, QString>> query{
        {QStringLiteral("format"), QStringLiteral("jsonv2")},
        {QStringLiteral("addressdetails"), QStringLiteral("1")},
        {QStringLiteral("limit"), QStringLiteral("10")},
        {QStringLiteral("q"), city.isEmpty() ? text : text + QLatin1Char(' ') + city},
    };
    return m_http.get(QStringLiteral("search"), query, context,
                      [done](const QJsonDocument &doc, const KZError &error) {
                          if (!error.isNull()) {
                              done({}, error);
                              return;
                          }
                          // A search is answered with an array, even for a single place. An
                          // object, which reverseGeocode() expects, is a bad reply here.
                          if (!doc.isArray()) {
                              done({}, badReply());
                              return;
                          }
                          QList<Placemark> places;
                          for (const QJsonValue &v : doc.array()) {
                              if (v.isObject())
                                  places << HttpReverseGeocoder::placemarkFromJson(v.toObject());
                          }
                          done(places, KZError());
                      });
}

quint64 HttpPlaceSearch::inputTips(const QString &keywords, const QString &city, const QObject *context,
                                   TipsCompletion done)
{
    return search(keywords, city, context, [done](const QList<Placemark> &places, const KZError &error) {
        QList<PlaceTip> tips;
        for (const Placemark &p : places) {
            PlaceTip tip;
            // The name can be a full address line, so only its first part is shown: "Museum, Main
            // Road, Beijing" gives "Museum".
            tip.name = p.name.section(QLatin1Char(','), 0, 0).trimmed();
            tip.district = p.subLocality.isEmpty() ? p.locality : p.subLocality;
            tip.location = p.coordinate;
            // A place without a name would be a blank row among the tips.
            if (!tip.name.isEmpty())
                tips << tip;
        }
        // On an error `places` is empty, so the handler gets no tips along with the error.
        done(tips, error);
    });
}

quint64 HttpPlaceSearch::geocode(const QString &address, const QString &city, const QObject *context,
                                 GeocodeCompletion done)
{
    return search(address, city, context, [done](const QList<Placemark> &places, const KZError &error) {
        QList<GeoCoordinate> locations;
        for (const Placemark &p : places) {
            // Places without a usable coordinate are skipped, so a search that succeeded can still
            // end in an empty list with a null error.
            if (p.coordinate.isValid())
                locations << p.coordinate;
        }
        done(locations, error);
    });
}

void HttpPlaceSearch::cancel(quint64 id)
{
    // Tips and geocoding share one client and one run of ids, so this cancels either kind.
    m_http.cancel(id);
}
