/*
 * Runs image views, image buttons and bare downloaders against a local fake HTTP server and checks
 * what reaches the widget, its delegate, the disk and memory caches and the network activity
 * count. A test normally sets the delegate, starts a load and then spins the event loop through a
 * listener or sink until an outcome is counted. The cache folder and the memory cache are shared
 * by all tests, so they are emptied before each one; the activity count is shared too but is not
 * reset, so a test must leave it balanced. Fades and the time-out are stepped with a fake clock
 * instead of being waited for.
 */
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FenwoldImage.h"
#include "KZImageButton.h"
#include "KZImageCache.h"
#include "KZImageDownloader.h"
#include "KZImageView.h"
#include "KZNetError.h"
#include "KZPath.h"
#include "KZWaitIndicator.h"
#include "KZWebImage.h"
#include "TestMain.h"

#include <QBuffer>
#include <QDir>

namespace {

// Encodes a picture of one colour in memory. PNG is lossless, so tests can compare the decoded
// pixels exactly with the colour given here.
QByteArray pngBytes(const QColor &color, const QSize &size = QSize(8, 6))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the middle pixel, (4, 3) for the default 8 x 6 picture. A QPixmap gives no access to its
// pixels, hence the conversion to QImage.
QColor centreColour(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Serves pictures by path: "/red.png", "/blue.png", "/big.png" (300 x 200); "/slow-*" answers
// after 300 ms; anything else is a 404 page.
FakeReply pictureReply(const RecordedRequest &r)
{
    // Starts from the 404 page and replaces it only when the end of the path is known, so a test
    // can ask for any other name to get a failure.
    FakeReply reply = FakeReply::html(404, "<html>not found</html>");
    if (r.path.endsWith(QLatin1String("red.png")))
        reply = FakeReply::raw(pngBytes(Qt::red), "image/png");
    else if (r.path.endsWith(QLatin1String("blue.png")))
        reply = FakeReply::raw(pngBytes(Qt::blue), "image/png");
    else if (r.path.endsWith(QLatin1String("big.png")))
        reply = FakeReply::raw(pngBytes(Qt::green, QSize(300, 200)), "image/png");
    // Checked apart from the picture name, so "/slow-red.png" matches both tests and yields the
    // red picture with a delay.
    if (r.path.startsWith(QLatin1String("/slow-")))
        reply.delayed(300);
    return reply;
}

// Records what an image view or button tells its delegate.
class Listener : public QObject, public KZImageViewDelegate, public KZImageButtonDelegate
{
public:
    // Views and buttons add to the same counters, and nothing resets them, so one listener can
    // follow several widgets or loads in a row.
    int finished = 0;
    int failed = 0;
    // Holds the error of the latest failure only; a later success does not clear it.
    KZError error;

    void imageViewdidFinishLoad(KZImageView *) override { ++finished; }
    void imageViewDidFailWithError(KZImageView *, const KZError &e) override
    {
        ++failed;
        error = e;
    }
    void imageButtonDidFinishLoad(KZImageButton *) override { ++finished; }
    void imageButtonDidFailWithError(KZImageButton *, const KZError &e) override
    {
        ++failed;
        error = e;
    }
    // Takes the total number of outcomes since the listener was made, not the number of new ones:
    // a second load needs 2, a third needs 3. It returns as soon as the total is reached, so a
    // surplus report shows up only if the test waits on and compares the counters.
    bool waitForOutcome(int n = 1) { return QTest::qWaitFor([&] { return finished + failed >= n; }, 5000); }
};

// Collects a downloader's outcome.
class DownloadSink : public QObject, public ImageDownloaderDelegate
{
public:
    QList<QByteArray> data;
    QList<KZError> errors;
    void imageDownloaderDidFinishWithImageData(KZImageDownloader *, const QByteArray &d) override { data << d; }
    void imageDownloaderDidFailWithError(KZImageDownloader *, const KZError &e) override { errors << e; }
    // Returns on the first success or failure, so the caller still has to check which of the two
    // lists was filled.
    bool wait() { return QTest::qWaitFor([&] { return !data.isEmpty() || !errors.isEmpty(); }, 5000); }
};

// A folder that does not exist lists no files, so this gives 0 after the folder was removed.
int cachedFiles()
{
    return int(QDir(KZImageLocalCache::cacheFolder()).entryList(QDir::Files).size());
}

} // namespace

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so file
    // counts start from 0 and no row sees pictures cached by the row before.
    void init()
    {
        QDir(KZImageLocalCache::cacheFolder()).removeRecursively();
        KZImageMemoryCache::sharedKZImageMemoryCache().emptyCache();
    }

    void cachedAddressIsServedFromDisk()
    {
        // Held by pointer so that the server can be destroyed halfway through the test.
        auto server = std::make_unique<FakeApiServer>();
        server->setHandler(pictureReply);
        // Kept as a string because the same address is requested again after the server is gone.
        const QString url = server->url("/red.png").toString();
        Listener listener;

        KZImageView first;
        first.setDelegate(&listener);
        first.setImageWithURL(url);
        QVERIFY(listener.waitForOutcome());
        QCOMPARE(listener.finished, 1);
        QCOMPARE(centreColour(first.image()), QColor(Qt::red));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests().at(0).method, QByteArray("GET"));
        QVERIFY(KZImageLocalCache::cacheFolder().endsWith("Library/Caches/PPImageLocalCache"));
        QCOMPARE(cachedFiles(), 1);

        // A second view: answered from disk without asking the server.
        KZImageView second;
        second.setDelegate(&listener);
        second.setImageWithURL(url);
        QVERIFY(listener.waitForOutcome(2));
        QCOMPARE(centreColour(second.image()), QColor(Qt::red));
        // Still the one request of the first view, which proves that the second load did not go
        // out.
        QCOMPARE(server->requests().size(), 1);

        // Server gone and a fresh cache object on the same folder, as after a restart.
        server.reset();
        // This object has seen none of the earlier loads, so it can answer only from the files in
        // the folder.
        KZImageLocalCache restarted;
        KZImageDownloader downloader;
        DownloadSink sink;
        downloader.setDelegate(&sink);
        downloader.setLocalCache(&restarted);
        downloader.startDownloaderWithURL(QUrl(url));
        QVERIFY(sink.wait());
        QVERIFY(sink.errors.isEmpty());
        QCOMPARE(QImage::fromData(sink.data.value(0)).pixelColor(0, 0), QColor(Qt::red));

        KZImageView third;
        third.setDelegate(&listener);
        third.setImageWithURL(url);
        QVERIFY(listener.waitForOutcome(3));
        // Three outcomes and no failure mean that all three views finished.
        QCOMPARE(listener.failed, 0);
        QCOMPARE(centreColour(third.image()), QColor(Qt::red));
    }

    // The body decides whether a picture is shown, while being kept also needs a good status; the
    // 404 row with a picture separates the two. A transport error is a third matter, as an error
    // page also fails the load but without an error object.
    void onlyGoodPicturesAreCached_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind"); // png, html, close
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("transportError");
        QTest::addColumn<bool>("cached");

        QTest::newRow("200 picture") << "/a.png" << 200 << "png" << true << false << true;
        QTest::newRow("404 with a picture: shown, not kept") << "/b.png" << 404 << "png" << true << false << false;
        QTest::newRow("200 error page") << "/c.png" << 200 << "html" << false << false << false;
        QTest::newRow("500 error page") << "/d.png" << 500 << "html" << false << false << false;
        QTest::newRow("connection closed") << "/e.png" << 0 << "close" << false << true << false;
    }

    void onlyGoodPicturesAreCached()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QFETCH(bool, transportError);
        QFETCH(bool, cached);

        FakeApiServer server;
        // Every attempt gets the same answer (the client may retry a closed connection once).
        server.setHandler([&](const RecordedRequest &) {
            if (kind == "png")
                return FakeReply::raw(pngBytes(Qt::red), "image/png", status);
            if (kind == "html")
                return FakeReply::html(status, "<html>oops</html>");
            return FakeReply::close();
        });

        // The cache key identifies the pixmap itself, and copies share it, so comparing keys tells
        // this placeholder from another grey pixmap of the same size.
        const QPixmap placeholder = QPixmap::fromImage(Fenwold::Image::imageWithColor(Qt::gray, QSizeF(4, 4)));
        Listener listener;
        KZImageView view;
        view.setDelegate(&listener);
        view.setImageWithURL(server.url(path).toString(), placeholder);
        // Checked before the event loop runs again: the placeholder must be in place when the call
        // returns.
        QCOMPARE(view.image().cacheKey(), placeholder.cacheKey());
        QVERIFY(listener.waitForOutcome());
        QTest::qWait(50); // no second report
        QCOMPARE(listener.finished + listener.failed, 1);
        QCOMPARE(listener.finished, shown ? 1 : 0);
        if (!shown) {
            QCOMPARE(view.image().cacheKey(), placeholder.cacheKey());
            // For the two HTML rows the failure carries a null error; for the closed connection it
            // carries a real one, and only then is there a code to compare.
            QCOMPARE(listener.error.isNull(), !transportError);
            if (transportError)
                QCOMPARE(listener.error.code(), KZNetError::NetworkFailure);
        }
        QCOMPARE(KZImageLocalCache::sharedKZImageLocalCache().hasCachedDataForURL(server.url(path)), cached);
        // Counting files as well as looking up the address also catches data stored under some
        // other name.
        QCOMPARE(cachedFiles(), cached ? 1 : 0);
    }

    // Addresses that must fail without a download, including an empty one; no server is needed for
    // them.
    void onlyHttpAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("qrc") << "qrc:/velmor.ini";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("empty") << "";
    }

    void onlyHttpAddressesAreFetched()
    {
        QFETCH(QString, url);
        Listener listener;
        KZImageView view;
        view.setDelegate(&listener);
        view.setImageWithURL(url);
        // The refusal has to arrive through the delegate like any other failure, with the network
        // failure code.
        QVERIFY(listener.waitForOutcome());
        QCOMPARE(listener.finished, 0);
        QCOMPARE(listener.error.code(), KZNetError::NetworkFailure);
        QVERIFY(view.image().isNull());
    }

    void laterAddressWins_data()
    {
        QTest::addColumn<bool>("firstCached");
        QTest::newRow("first fetched") << false;
        QTest::newRow("first on disk") << true;
    }

    // A then B before A completes: only B reaches the view, and A's completion never arrives.
    void laterAddressWins()
    {
        // Each row gives the outdated load its best chance to do harm. With A fetched, A is slow
        // and B quick, so A's answer would arrive last and cover B. With A on disk, B is slow, so
        // A's picture would have some 300 ms in which to appear.
        QFETCH(bool, firstCached);
        FakeApiServer server;
        server.setHandler(pictureReply);
        const QString a = server.url(firstCached ? "/red.png" : "/slow-red.png").toString();
        const QString b = server.url(firstCached ? "/slow-blue.png" : "/blue.png").toString();
        if (firstCached)
            QVERIFY(KZImageLocalCache::sharedKZImageLocalCache().storeResponse(QUrl(a), 200, pngBytes(Qt::red)));

        Listener listener;
        KZImageView view;
        view.setDelegate(&listener);
        int blockCalls = 0;
        view.setImageWithURL(a);
        view.setImageWithURL(b);
        // Wraps the block that the view already has, counting calls and passing them on so that
        // the picture and the delegate are still served. This is done before the event loop runs,
        // so no completion can slip past the counter.
        KZWebImage::DownloadBlock block = KZWebImage::downloadBlock(&view);
        KZWebImage::setDownloadBlock(&view, [&](QWidget *v, const QImage &i, KZImageDownloader *d, const KZError &e) {
            ++blockCalls;
            block(v, i, d, e);
        });
        QVERIFY(listener.waitForOutcome());
        QTest::qWait(500); // past the slow reply
        QCOMPARE(blockCalls, 1);
        QCOMPARE(listener.finished, 1);
        QCOMPARE(centreColour(view.image()), QColor(Qt::blue));
        QCOMPARE(KZWebImage::kzImageDownloader(&view)->url(), QUrl(b));
    }

    void releasedViewAndCancelReportNothing()
    {
        FakeApiServer server;
        server.setHandler(pictureReply);
        Listener listener;
        {
            // The view is destroyed at the end of this scope while its reply is still pending.
            KZImageView view;
            view.setDelegate(&listener);
            view.setImageWithURL(server.url("/slow-red.png").toString());
        }
        KZImageView cancelled;
        cancelled.setDelegate(&listener);
        cancelled.setImageWithURL(server.url("/slow-blue.png").toString());
        cancelled.cancelWebImageDownload();
        QVERIFY(KZWebImage::downloadBlock(&cancelled)); // the block stays
        KZImageView never;
        // Cancelling without an earlier load must be harmless and must not create a downloader.
        never.cancelWebImageDownload();
        QVERIFY(!KZWebImage::kzImageDownloader(&never));
        // Longer than the 300 ms delay, so both replies would have come by now if they were still
        // awaited.
        QTest::qWait(500);
        QCOMPARE(listener.finished + listener.failed, 0);
        // Both abandoned downloads must have given back their share of the activity count.
        QCOMPARE(KZWaitIndicator::sharedKZWaitIndicator()->counter(), 0u);
    }

    void nullPlaceholderClearsTheView()
    {
        KZImageView view;
        // Gives the view a picture first, so that finding none afterwards shows it was removed by
        // a load started without a placeholder.
        view.setImage(QPixmap::fromImage(Fenwold::Image::imageWithColor(Qt::red, QSizeF(4, 4))));
        view.setImageWithURL("file:///nothing");
        QVERIFY(view.image().isNull());
    }

    // The download counts as one network activity, and a load that has ended leaves the count of
    // the others alone when cancelled again.
    void waitIndicatorCountsTheDownload()
    {
        FakeApiServer server;
        server.setHandler(pictureReply);
        KZWaitIndicator *indicator = KZWaitIndicator::sharedKZWaitIndicator();
        // Raises the count to 1 beforehand, so that a surplus decrement by the downloader would be
        // visible as 0.
        indicator->startActivity(); // somebody else's
        KZImageDownloader downloader;
        DownloadSink sink;
        downloader.setDelegate(&sink);
        downloader.startDownloaderWithURL(server.url("/slow-red.png"));
        QCOMPARE(indicator->counter(), 2u);
        QVERIFY(sink.wait());
        QCOMPARE(indicator->counter(), 1u);
        downloader.cancel();
        downloader.cancel();
        QCOMPARE(indicator->counter(), 1u);
        // Returns the shared count to where it was before the test.
        indicator->stopActivity();
        QVERIFY(!indicator->isNetworkActivityIndicatorVisible());
    }

    void timeOutFailsTheLoad()
    {
        QCOMPARE(KZImageDownloader::imageTimeoutMsec(), 30000);
        FakeClock clock;
        FakeApiServer server;
        server.enqueue(FakeReply::silent());
        KZImageDownloader downloader;
        DownloadSink sink;
        downloader.setDelegate(&sink);
        downloader.startDownloaderWithURL(server.url("/never.png"));
        // The request must have reached the server before the clock is moved, so that the load is
        // really under way.
        QVERIFY(server.waitForRequests(1));
        clock.advance(29000);
        // Lets the event loop deliver a time-out that fired too early; 29000 ms is one second
        // short of the limit, and the next step reaches exactly 30000.
        QTest::qWait(20);
        QVERIFY(sink.errors.isEmpty());
        clock.advance(1000);
        QVERIFY(sink.wait());
        QCOMPARE(sink.errors.value(0).code(), KZNetError::NetworkFailure);
        QVERIFY(sink.data.isEmpty());
        QCOMPARE(cachedFiles(), 0);
    }

    void imageButtonSqueezesAndFadesIn()
    {
        FakeClock clock;
        FakeApiServer server;
        server.setHandler(pictureReply);
        Listener listener;
        KZImageButton button;
        button.resize(100, 40);
        button.setDelegate(&listener);
        button.setImageSize(QSizeF(30, 30));
        const QPixmap placeholder = QPixmap::fromImage(Fenwold::Image::imageWithColor(Qt::gray, QSizeF(10, 10)));
        button.setNormalImageWithURL(server.url("/big.png").toString(), placeholder);
        QCOMPARE(button.imageForState(Button::Normal).cacheKey(), placeholder.cacheKey());
        QVERIFY(listener.waitForOutcome());
        QCOMPARE(listener.finished, 1);
        // The 300 x 200 picture is squeezed into the full 30 x 30; keeping its proportions would
        // have given 30 x 20.
        QCOMPARE(ImageView::imageSize(button.imageForState(Button::Normal)), QSizeF(30, 30));
        // The fade has not moved because the fake clock stands still until it is advanced. At 250
        // ms it must be under way, and at 550 ms in total it must be over.
        QCOMPARE(button.alpha(), 0.0);
        clock.advance(250);
        QVERIFY(button.alpha() > 0.0 && button.alpha() < 1.0);
        clock.advance(300);
        QCOMPARE(button.alpha(), 1.0);

        // A failed load keeps the picture there is and tells the delegate.
        button.setNormalImageWithURL(server.url("/missing.png").toString(), placeholder);
        QVERIFY(listener.waitForOutcome(2));
        QCOMPARE(listener.failed, 1);
        QVERIFY(listener.error.isNull());
        // The picture that stays is the placeholder passed to this second call, not the big
        // picture loaded before.
        QCOMPARE(button.imageForState(Button::Normal).cacheKey(), placeholder.cacheKey());
    }

    void imageViewFadesIn()
    {
        FakeClock clock;
        FakeApiServer server;
        server.setHandler(pictureReply);
        Listener listener;
        KZImageView view;
        view.setDelegate(&listener);
        view.setImageWithURL(server.url("/red.png").toString());
        QVERIFY(listener.waitForOutcome());
        QCOMPARE(view.alpha(), 0.0);
        clock.advance(250);
        // Wide bounds around the middle of the fade, so the test does not depend on the exact
        // curve; at 510 ms in total the fade must be complete.
        QVERIFY(view.alpha() > 0.2 && view.alpha() < 0.8);
        clock.advance(260);
        QCOMPARE(view.alpha(), 1.0);
    }

    // Both rows add to a cache that already holds k0 to k99: one a key it lacks, the other a key
    // it has.
    void memoryCacheEmptiesWhenFull_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("new key") << "k100";
        QTest::newRow("existing key") << "k5";
    }

    void memoryCacheEmptiesWhenFull()
    {
        QFETCH(QString, key);
        KZImageMemoryCache &cache = KZImageMemoryCache::sharedKZImageMemoryCache();
        const QImage picture = Fenwold::Image::imageWithColor(Qt::red);
        for (int i = 0; i < 100; ++i)
            cache.addImageWithKey(picture, QStringLiteral("k%1").arg(i));
        // A hundred entries still fit; it is the next addition that empties the cache.
        QCOMPARE(cache.cache().size(), 100);
        QCOMPARE(cache.getImageForKey("k99"), picture);
        cache.addImageWithKey(picture, key);
        // The cache is emptied before the picture goes in, so the new entry is the only one left.
        // This holds for k5 too, although replacing it would not have made the cache any larger.
        QCOMPARE(cache.cache().size(), 1);
        QVERIFY(!cache.getImageForKey(key).isNull());
        QVERIFY(cache.getImageForKey("k99").isNull());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
VELMOR_TEST_MAIN(TestImages)
#include "tst_images.moc"
