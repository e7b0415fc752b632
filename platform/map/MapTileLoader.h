#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Tiles of a 256-pixel Web-Mercator grid from a URL template with {z}, {x} and {y} (http or https
// only), kept in memory and on disk under the app's cache folder. At most four downloads run at
// once; newer requests go first and tiles no longer wanted are dropped from the queue.
class MapTileLoader : public QObject
{
    Q_OBJECT
public:
    struct TileKey
    {
        int z = 0;
        int x = 0;
        int y = 0;
        bool operator==(const TileKey &o) const { return z == o.z && x == o.x && y == o.y; }
    };

    explicit MapTileLoader(QObject *parent = nullptr);
    ~MapTileLoader() override;

    // An empty or non-http(s) template disables tiles.
    void setUrlTemplate(const QString &urlTemplate);
    QString urlTemplate() const { return m_template; }
    bool isEnabled() const { return !m_template.isEmpty(); }

    // The tile when it is in memory or on disk; otherwise a null image, and the tile is fetched
    // (tileReady() follows).
    QImage tile(const TileKey &key);
    // Drops queued downloads of tiles outside `wanted`.
    void retainOnly(const QList<TileKey> &wanted);

    QString cacheFolder() const { return m_cacheFolder; }
    QString tileFilePath(const TileKey &key) const;
    QUrl tileUrl(const TileKey &key) const;
    int runningDownloads() const { return int(m_running.size()); }

signals:
    void tileReady();

private:
    void pump();
    void finished(QNetworkReply *reply, const TileKey &key);

    QString m_template;
    QString m_cacheFolder;
    QNetworkAccessManager *m_network = nullptr;
    QCache<QString, QImage> m_memory;
    QList<TileKey> m_queue;
    QHash<QNetworkReply *, TileKey> m_running;
    QSet<QString> m_failed;
};

inline size_t qHash(const MapTileLoader::TileKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.z, k.x, k.y);
}
