/*
 * Runs one picture load at a time, answered from the disk cache or by an HttpTransfer. Both ways
 * begin with requestStarted and end with endActivity, which keep the shared wait indicator
 * balanced, before the delegate hears the outcome. cancel raises m_generation to void a queued
 * cache answer and drops the transfer.
 */
#include "KZImageDownloader.h"

#include "KZImageCache.h"
#include "KZNetError.h"
#include "KZWaitIndicator.h"

KZImageDownloader::KZImageDownloader(QObject *parent)
    : QObject(parent)
    , m_cache(&KZImageLocalCache::sharedKZImageLocalCache())
{
}

KZImageDownloader::~KZImageDownloader()
{
    // Cleared first, so that nothing during the teardown can reach the delegate.
    m_delegate = nullptr;
    cancel();
}

void KZImageDownloader::setLocalCache(KZImageLocalCache *cache)
{
    // Null selects the shared cache, so m_cache can be used without a check.
    m_cache = cache ? cache : &KZImageLocalCache::sharedKZImageLocalCache();
}

int KZImageDownloader::imageTimeoutMsec()
{
    return HttpClient::timeoutSetting(QStringLiteral("network/imageTimeout"), 30);
}

void KZImageDownloader::startDownloaderWithURL(const QUrl &url)
{
    cancel();
    m_url = url;
    // Identifies this load. The first start takes the counter from 0 to 1 in cancel and to 2 here;
    // a second start makes it 4, so a queued answer still holding 2 is dropped.
    const quint64 generation = ++m_generation;
    requestStarted();
    if (m_cache->hasCachedDataForURL(url)) {
        // Answered from disk, reported from the event loop like a fetched picture.
        QMetaObject::invokeMethod(this, [this, generation]() {
            if (generation != m_generation || !m_activity)
                return;
            // The file is read only now, so a copy removed since the check above yields empty
            // bytes.
            const QByteArray data = m_cache->cachedDataForURL(m_url);
            endActivity();
            if (ImageDownloaderDelegate *d = m_delegate.get())
                d->imageDownloaderDidFinishWithImageData(this, data);
        }, Qt::QueuedConnection);
        return;
    }
    m_request.reset(new HttpTransfer);
    m_request->setUrl(url);
    m_request->setMethod(QByteArrayLiteral("GET"));
    m_request->setTimeout(imageTimeoutMsec());
    connect(m_request.get(), &HttpTransfer::finished, this, &KZImageDownloader::requestFinished);
    connect(m_request.get(), &HttpTransfer::failed, this, &KZImageDownloader::requestFailed);
    m_request->start();
}

void KZImageDownloader::cancel()
{
    ++m_generation;
    m_request.reset();
    endActivity();
}

// m_activity makes this and endActivity idempotent: one load counts once in the indicator however
// often they are called.
void KZImageDownloader::requestStarted()
{
    if (m_activity)
        return;
    m_activity = true;
    KZWaitIndicator::sharedKZWaitIndicator()->startActivity();
}

void KZImageDownloader::endActivity()
{
    // Only an activity this downloader started is stopped, so that the indicator's count stays
    // right for the other downloads.
    if (!m_activity)
        return;
    m_activity = false;
    KZWaitIndicator::sharedKZWaitIndicator()->stopActivity();
}

void KZImageDownloader::requestFinished()
{
    HttpTransfer *request = m_request.get();
    if (!request)
        return;
    const QByteArray data = request->responseData();
    // The result is ignored on purpose of delivery: an error page or other unstored reply still
    // goes to the delegate, which has to judge the bytes itself.
    m_cache->storeResponse(m_url, request->statusCode(), data);
    endActivity();
    if (ImageDownloaderDelegate *d = m_delegate.get())
        d->imageDownloaderDidFinishWithImageData(this, data);
}

void KZImageDownloader::requestFailed()
{
    HttpTransfer *request = m_request.get();
    if (!request)
        return;
    const KZError error = KZNetError::networkFailure(*request);
    // Ended before the delegate is told, so isLoading() is already false there and a load the
    // delegate starts is counted anew.
    endActivity();
    if (ImageDownloaderDelegate *d = m_delegate.get())
        d->imageDownloaderDidFailWithError(this, error);
}
