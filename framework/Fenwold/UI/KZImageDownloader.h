#pragma once

#include "DelegatePointer.h"
#include "HttpClient.h"
#include "KZError.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

class KZImageDownloader;
class KZImageLocalCache;

// Receives a downloader's outcome.
class ImageDownloaderDelegate
{
public:
    virtual ~ImageDownloaderDelegate() = default;
    // The exchange completed (whatever its status): the reply's bytes, or the stored copy.
    virtual void imageDownloaderDidFinishWithImageData(KZImageDownloader *downloader, const QByteArray &data) = 0;
    // Transport failure, time-out or an address other than http/https (a 2449 error).
    virtual void imageDownloaderDidFailWithError(KZImageDownloader *downloader, const KZError &error) = 0;
};

// One GET of one address through the permanent picture cache: a stored copy answers without any
// exchange; otherwise the picture is fetched (time-out network/imageTimeout, 30 s) and a 2xx
// picture reply is stored for good. The wait indicator counts the download while it runs.
// Outcomes arrive from the event loop; cancel() or destruction drops a running load silently.
class KZImageDownloader : public QObject
{
    Q_OBJECT
public:
    explicit KZImageDownloader(QObject *parent = nullptr);
    ~KZImageDownloader() override;

    ImageDownloaderDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ImageDownloaderDelegate *delegate) { m_delegate = delegate; }
    // The cache used (not owned); the shared one by default.
    KZImageLocalCache *localCache() const { return m_cache; }
    void setLocalCache(KZImageLocalCache *cache);

    // Cancels any running load, then loads `url`.
    void startDownloaderWithURL(const QUrl &url);
    void cancel();

    // The running or last exchange; null after cancel() and for an answer from the cache.
    HttpTransfer *imageRequest() const { return m_request.get(); }
    QUrl url() const { return m_url; }
    bool isLoading() const { return m_activity; }

    static int imageTimeoutMsec();

private:
    void requestStarted();
    void requestFinished();
    void requestFailed();
    void endActivity();

    DelegatePointer<ImageDownloaderDelegate> m_delegate;
    KZImageLocalCache *m_cache = nullptr;
    HttpTransferPtr m_request;
    QUrl m_url;
    quint64 m_generation = 0;
    bool m_activity = false;
};
