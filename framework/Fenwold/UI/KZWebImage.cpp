/*
 * Ties a remote picture load and a fade to a widget by hanging one named QObject child on it, so
 * the widget needs no members of its own for either. A load starts in downloadImageWithUrl, runs
 * in the child's downloader and comes back to the child as its delegate, which decodes the bytes
 * and runs the stored block. The other functions find the same child by name, and it is destroyed
 * with the view.
 */
#include "KZWebImage.h"

#include "ClockAnimation.h"
#include "KZImageDownloader.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

const char *const attachmentName = "KZWebImage";

// What a view carries for its remote picture: the downloader, the block and the running fade.
class Attachment : public QObject, public ImageDownloaderDelegate
{
public:
    explicit Attachment(QWidget *view)
        : QObject(view)
        , m_view(view)
    {
        setObjectName(QLatin1String(attachmentName));
    }
    ~Attachment() override
    {
        // The downloader is a child; it must not report into a half-destroyed attachment.
        if (downloader)
            downloader->setDelegate(nullptr);
    }

    void imageDownloaderDidFinishWithImageData(KZImageDownloader *d, const QByteArray &data) override
    {
        if (!block)
            return;
        const QImage image = QImage::fromData(data);
        KZWebImage::DownloadBlock run = block; // the block may replace itself or end the view
        run(m_view, image, d, KZError());
    }
    void imageDownloaderDidFailWithError(KZImageDownloader *d, const KZError &error) override
    {
        if (!block)
            return;
        KZWebImage::DownloadBlock run = block;
        run(m_view, QImage(), d, error);
    }

    QWidget *m_view;
    KZImageDownloader *downloader = nullptr;
    KZWebImage::DownloadBlock block;
    // Guarded pointer: it reads null once the animation is deleted, so fadeIn can test it at any
    // time.
    QPointer<ClockAnimation> fade;
};

Attachment *attachment(const QWidget *view)
{
    if (!view)
        return nullptr;
    // Direct children only, or the attachment of a nested view would be taken for this view's own.
    // The cast gives null if the object found under the name is of another class.
    return dynamic_cast<Attachment *>(
        view->findChild<QObject *>(QLatin1String(attachmentName), Qt::FindDirectChildrenOnly));
}

Attachment *ensureAttachment(QWidget *view)
{
    Attachment *a = attachment(view);
    return a ? a : new Attachment(view);
}

} // namespace

namespace KZWebImage {

void downloadImageWithUrl(QWidget *view, const QString &url, DownloadBlock block)
{
    if (!view)
        return;
    Attachment *a = ensureAttachment(view);
    if (a->downloader) {
        // Cancelled before the block is swapped, so anything reported during the cancel still goes
        // to the old block.
        a->downloader->cancel();
    } else {
        a->downloader = new KZImageDownloader(a);
        a->downloader->setDelegate(a);
    }
    // Stored before the start, so an outcome reported at once already finds the new block.
    a->block = std::move(block);
    a->downloader->startDownloaderWithURL(QUrl(url));
}

void cancelWebImageDownload(QWidget *view)
{
    if (Attachment *a = attachment(view); a && a->downloader)
        a->downloader->cancel();
}

KZImageDownloader *kzImageDownloader(const QWidget *view)
{
    Attachment *a = attachment(view);
    return a ? a->downloader : nullptr;
}

DownloadBlock downloadBlock(const QWidget *view)
{
    Attachment *a = attachment(view);
    return a ? a->block : DownloadBlock();
}

void setDownloadBlock(QWidget *view, DownloadBlock block)
{
    if (view)
        ensureAttachment(view)->block = std::move(block);
}

void fadeIn(QWidget *view, std::function<void(double opacity)> setOpacity)
{
    if (!view || !setOpacity)
        return;
    Attachment *a = ensureAttachment(view);
    // Two fades running together would both drive the opacity of the view.
    if (a->fade)
        a->fade->stop();
    a->fade = ClockAnimation::start(a, fadeInDuration, std::move(setOpacity), {}, QEasingCurve::InOutQuad);
}

} // namespace KZWebImage
