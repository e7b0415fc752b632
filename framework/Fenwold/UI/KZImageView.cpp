/*
 * Shows a placeholder, then the picture KZWebImage delivers for an address, faded in. A null image
 * means failure: the placeholder stays and the delegate gets the error.
 */
#include "KZImageView.h"

#include "KZWebImage.h"

#include <QPointer>

KZImageView::KZImageView(QWidget *parent)
    : ImageView(parent)
{
}

void KZImageView::setImageWithURL(const QString &url, const QPixmap &placeholder)
{
    setImage(placeholder);
    KZWebImage::downloadImageWithUrl(this, url, [](QWidget *view, const QImage &image, KZImageDownloader *,
                                                   const KZError &error) {
        auto *self = static_cast<KZImageView *>(view);
        if (image.isNull()) {
            if (KZImageViewDelegate *d = self->delegate())
                d->imageViewDidFailWithError(self, error);
            return;
        }
        self->setImage(QPixmap::fromImage(image));
        // The fade holds a guarded pointer, since its steps may come after the view is gone.
        QPointer<KZImageView> guard(self);
        KZWebImage::fadeIn(self, [guard](double opacity) {
            if (guard)
                guard->setAlpha(opacity);
        });
        // Sent once the picture is set and fadeIn has returned, without checking that the fade is
        // complete.
        if (KZImageViewDelegate *d = self->delegate())
            d->imageViewdidFinishLoad(self);
    });
}

void KZImageView::cancelWebImageDownload()
{
    KZWebImage::cancelWebImageDownload(this);
}
