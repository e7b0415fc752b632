#pragma once

#include "PlaceSearch.h"
#include "ReverseGeocoder.h"

#include <QHash>
#include <QJsonDocument>
#include <QPointer>

class QNetworkReply;

// The HTTP side shared by the desktop geocoder and place search: one GET per request against a
// configured base address, answers parsed as JSON, time-out from network/requestTimeout.
class GeoHttpClient : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QJsonDocument &reply, const KZError &error)>;

    explicit GeoHttpClient(QString urlSettingKey, QString keySettingKey, QObject *parent = nullptr);

    // `path` is appended to the configured base; `query` items are added (plus the key, if set).
    quint64 get(const QString &path, const QList<QPair<QString, QString>> &query, const QObject *context, Handler done);
    void cancel(quint64 id);

private:
    struct Pending
    {
        QPointer<QNetworkReply> reply;
        QPointer<const QObject> context;
        bool hasContext = false;
        Handler done;
    };
    void finish(quint64 id, const QJsonDocument &doc, const KZError &error);

    QString m_urlKey;
    QString m_keyKey;
    QHash<quint64, Pending> m_pending;
    quint64 m_nextId = 1;
};

class HttpReverseGeocoder : public ReverseGeocoder
{
    Q_OBJECT
public:
    explicit HttpReverseGeocoder(QObject *parent = nullptr);
    quint64 reverseGeocode(const GeoCoordinate &wgs84, const QObject *context, Completion done) override;
    void cancel(quint64 id) override;

    // Reads one Nominatim-style place object (address parts, name, lat/lon).
    static Placemark placemarkFromJson(const QJsonObject &object);

private:
    GeoHttpClient m_http;
};

class HttpPlaceSearch : public PlaceSearch
{
    Q_OBJECT
public:
    explicit HttpPlaceSearch(QObject *parent = nullptr);
    quint64 inputTips(const QString &keywords, const QString &city, const QObject *context, TipsCompletion done) override;
    quint64 geocode(const QString &address, const QString &city, const QObject *context, GeocodeCompletion done) override;
    void cancel(quint64 id) override;

private:
    quint64 search(const QString &text, const QString &city, const QObject *context,
                   std::function<void(const QList<Placemark> &, const KZError &)> done);
    GeoHttpClient m_http;
};
