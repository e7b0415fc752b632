#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QUrl>

// The permanent disk cache of downloaded pictures: the folder PPImageLocalCache in the caches
// folder (Library/Caches under the data root, looked up on every call). A stored copy is used
// whenever there is one, whatever its age; nothing ever asks the server again. Only picture bytes
// of a successful (2xx) reply are stored, each file written atomically; entries are keyed by the
// address (without fragment) and named by its SHA-1.
class KZImageLocalCache
{
public:
    static KZImageLocalCache &sharedKZImageLocalCache();

    // A cache on the same folder as the shared one; mainly for a restart in tests.
    KZImageLocalCache() = default;

    static QString cacheFolder(); // <caches>/PPImageLocalCache
    QString pathForURL(const QUrl &url) const;

    bool hasCachedDataForURL(const QUrl &url) const;
    // The stored bytes; empty when there are none.
    QByteArray cachedDataForURL(const QUrl &url) const;
    // Stores the reply of `url` when its status is 2xx and the bytes decode as a picture; answers
    // whether it was stored.
    bool storeResponse(const QUrl &url, int statusCode, const QByteArray &data);
    void removeCachedDataForURL(const QUrl &url);

    static bool isPictureData(const QByteArray &data);
};

// A shared table of pictures by key for main-thread use, bounded by emptying it whole: an add
// when it holds 100 or more entries clears it first.
class KZImageMemoryCache
{
public:
    static constexpr int maxEntries = 100;

    static KZImageMemoryCache &sharedKZImageMemoryCache();

    void addImageWithKey(const QImage &image, const QString &key);
    QImage getImageForKey(const QString &key) const; // null when absent
    void emptyCache() { m_cache.clear(); }
    const QHash<QString, QImage> &cache() const { return m_cache; }
    void setCache(const QHash<QString, QImage> &cache) { m_cache = cache; }

private:
    KZImageMemoryCache() = default;
    QHash<QString, QImage> m_cache;
};
