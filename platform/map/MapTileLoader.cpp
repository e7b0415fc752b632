/*
 * Serves map tiles from memory, then from disk, then from the network. A miss puts the key at the
 * end of a queue, which pump() empties from the back while download slots are free. finished()
 * stores the image, emits tileReady() and pumps again, so a caller gets the image by asking for
 * the tile a second time. Keys whose download failed are remembered until the template changes.
 */
#include "MapTileLoader.h"

#include "AppSettings.h"
#include "Clock.h"
#include "KZPath.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace {
constexpr int kMaxRunning = 4;
constexpr qint64 kMaxTileBytes = 4 * 1024 * 1024;

QString keyString(const MapTileLoader::TileKey &k)
{
    return QStringLiteral("%1/%2/%3").arg(k.z).arg(k.x).arg(k.y);
}
} // namespace

MapTileLoader::MapTileLoader(QObject *parent)
    : QObject(parent)
{
    // Tiles are inserted with the default cost of 1, so this limits their number, not their bytes.
    m_memory.setMaxCost(256);
}

MapTileLoader::~MapTileLoader()
{
    // abort() emits finished() at once, so the table is emptied and each reply disconnected before
    // it.
    const auto replies = m_running.keys();
    m_running.clear();
    for (QNetworkReply *r : replies) {
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void MapTileLoader::setUrlTemplate(const QString &urlTemplate)
{
    QString t = urlTemplate.trimmed();
    // The braces of the placeholders are replaced in a copy for the validity check; the template
    // itself keeps them.
    const QUrl probe(QString(t).replace(QLatin1Char('{'), QLatin1Char('_')).replace(QLatin1Char('}'), QLatin1Char('_')));
    if (!t.isEmpty() && (!probe.isValid() || (probe.scheme() != QLatin1String("http") && probe.scheme() != QLatin1String("https"))
                         || probe.host().isEmpty())) {
        qWarning("map: tile URL ignored, only http and https are used");
        t.clear();
    }
    if (t == m_template)
        return;
    m_template = t;
    m_memory.clear();
    m_queue.clear();
    m_failed.clear();
    m_cacheFolder.clear();
    if (!t.isEmpty()) {
        // A hash of the template names the folder, so equal z/x/y keys of two templates have
        // different paths.
        const QByteArray id = QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        m_cacheFolder = KZPath::appCacheDir() + QStringLiteral("/map-tiles/") + QString::fromLatin1(id);
    }
}

QString MapTileLoader::tileFilePath(const TileKey &key) const
{
    if (m_cacheFolder.isEmpty())
        return {};
    return m_cacheFolder + QLatin1Char('/') + keyString(key) + QStringLiteral(".tile");
}

QUrl MapTileLoader::tileUrl(const TileKey &key) const
{
    QString s = m_template;
    s.replace(QLatin1String("{z}"), QString::number(key.z));
    s.replace(QLatin1String("{x}"), QString::number(key.x));
    s.replace(QLatin1String("{y}"), QString::number(key.y));
    return QUrl(s);
}

QImage MapTileLoader::tile(const TileKey &key)
{
    if (!isEnabled())
        return {};
    const QString k = keyString(key);
    if (QImage *cached = m_memory.object(k))
        return *cached;
    const QString path = tileFilePath(key);
    if (QFile::exists(path)) {
        QImage image(path);
        if (!image.isNull()) {
            m_memory.insert(k, new QImage(image));
            return image;
        }
        QFile::remove(path); // unreadable: fetch again
    }
    if (m_failed.contains(k))
        return {};
    for (const TileKey &running : std::as_const(m_running))
        if (running == key)
            return {};
    // Moving a repeated key to the end makes the latest request the next to start, since pump()
    // takes from the back.
    m_queue.removeOne(key);
    m_queue.append(key);
    pump();
    return {};
}

void MapTileLoader::retainOnly(const QList<TileKey> &wanted)
{
    const QSet<TileKey> keep(wanted.begin(), wanted.end());
    m_queue.removeIf([&](const TileKey &k) { return !keep.contains(k); });
}

void MapTileLoader::pump()
{
    while (m_running.size() < kMaxRunning && !m_queue.isEmpty()) {
        const TileKey key = m_queue.takeLast();
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkRequest request(tileUrl(key));
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmor/%1").arg(QCoreApplication::applicationVersion()));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = m_network->get(request);
        m_running.insert(reply, key);
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
        const int timeout = std::max(1, AppSettings::instance().integer(QStringLiteral("network/requestTimeout"), 30)) * 1000;
        // The guard turns null if the reply is deleted before the timer fires. An abort leads to
        // finished(), which marks the tile as failed and frees the slot.
        QPointer<QNetworkReply> guard(reply);
        ClockTimer::singleShot(timeout, reply, [guard] {
            if (guard && guard->isRunning())
                guard->abort();
        });
    }
}

void MapTileLoader::finished(QNetworkReply *reply, const TileKey &key)
{
    if (!m_running.remove(reply))
        return;
    reply->deleteLater();
    const QString k = keyString(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    QByteArray data;
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        // Reading one byte past the limit tells a tile of exactly the largest size from a longer
        // one, which is not decoded and counts as failed.
        data = reply->read(kMaxTileBytes + 1);
        if (data.size() <= kMaxTileBytes)
            image.loadFromData(data);
    }
    if (image.isNull()) {
        m_failed.insert(k); // not retried while this template is in use
    } else {
        const QString path = tileFilePath(key);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile writes to a temporary file and renames it in commit(), so tile() does not find
        // a half-written tile under this path.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(data);
            file.commit();
        }
        m_memory.insert(k, new QImage(image));
        emit tileReady();
    }
    pump();
}
