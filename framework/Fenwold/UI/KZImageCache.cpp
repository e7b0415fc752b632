/*
 * Keeps pictures in two independent stores: files on disk named by a hash of the address, and an
 * in-memory table under keys chosen by the caller. storeResponse is the gate to the disk, and the
 * lookups derive the same path again through pathForURL.
 */
#include "KZImageCache.h"

#include "KZPath.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

KZImageLocalCache &KZImageLocalCache::sharedKZImageLocalCache()
{
    static KZImageLocalCache cache;
    return cache;
}

QString KZImageLocalCache::cacheFolder()
{
    return KZPath::appCacheDir() + QStringLiteral("/PPImageLocalCache");
}

QString KZImageLocalCache::pathForURL(const QUrl &url) const
{
    // Addresses that differ only after the # share one file; a different query gives another file.
    const QByteArray key = url.adjusted(QUrl::RemoveFragment).toEncoded();
    return cacheFolder() + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

bool KZImageLocalCache::hasCachedDataForURL(const QUrl &url) const
{
    // A missing file has size 0, so it and an empty file both count as not cached.
    return url.isValid() && QFileInfo(pathForURL(url)).size() > 0;
}

QByteArray KZImageLocalCache::cachedDataForURL(const QUrl &url) const
{
    if (!url.isValid())
        return {};
    QFile file(pathForURL(url));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool KZImageLocalCache::isPictureData(const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // canRead judges by the format alone; the full read also rejects data that has a known header
    // but cannot be decoded.
    return reader.canRead() && !reader.read().isNull();
}

bool KZImageLocalCache::storeResponse(const QUrl &url, int statusCode, const QByteArray &data)
{
    if (!url.isValid() || statusCode < 200 || statusCode > 299 || !isPictureData(data))
        return false;
    // QSaveFile does not create folders, so this one must exist before the open.
    if (!QDir().mkpath(cacheFolder()))
        return false;
    QSaveFile file(pathForURL(url));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    // A failed write is remembered by QSaveFile and makes commit answer false, leaving any earlier
    // file in place.
    return file.commit();
}

void KZImageLocalCache::removeCachedDataForURL(const QUrl &url)
{
    QFile::remove(pathForURL(url));
}

KZImageMemoryCache &KZImageMemoryCache::sharedKZImageMemoryCache()
{
    static KZImageMemoryCache cache;
    return cache;
}

void KZImageMemoryCache::addImageWithKey(const QImage &image, const QString &key)
{
    // The test ignores whether the key is already there, so replacing an entry in a full table
    // also empties it. The add that finds 100 entries leaves just one.
    if (m_cache.size() >= maxEntries)
        m_cache.clear();
    m_cache.insert(key, image);
}

QImage KZImageMemoryCache::getImageForKey(const QString &key) const
{
    return m_cache.value(key);
}
