/*
 * Loads a button's normal image through KZWebImage and keeps the title and image arrangement in
 * step. setNormalImageWithURL shows the placeholder, then a callback either reports a failure or
 * swaps in the picture, fades it in and tells the delegate.
 */
#include "KZImageButton.h"

#include "ClockAnimation.h"
#include "FenwoldAnimation.h"
#include "FenwoldButton.h"
#include "FenwoldImage.h"
#include "KZWebImage.h"

#include <QPointer>

KZImageButton::KZImageButton(QWidget *parent)
    : Button(parent)
{
}

void KZImageButton::setImageDirection(int direction)
{
    m_imageDirection = direction;
    Fenwold::Button::setImageDirection(this, direction);
}

void KZImageButton::setNormalImageWithURL(const QString &url, const QPixmap &placeholder)
{
    setImage(placeholder, Normal);
    // The arrangement is applied again after each image change, here and in the callback, because
    // the new image may differ in size.
    setImageDirection(m_imageDirection);
    KZWebImage::downloadImageWithUrl(this, url, [](QWidget *view, const QImage &picture, KZImageDownloader *,
                                                   const KZError &error) {
        auto *self = static_cast<KZImageButton *>(view);
        // A null picture, not the error, marks failure; the placeholder then stays.
        if (picture.isNull()) {
            if (KZImageButtonDelegate *d = self->delegate())
                d->imageButtonDidFailWithError(self, error);
            return;
        }
        QImage image = picture;
        // QSizeF counts as empty when either side is zero or less, so one missing side also keeps
        // the picture's own size.
        if (!self->m_imageSize.isEmpty())
            image = Fenwold::Image::scaledToSize(image, self->m_imageSize);
        self->setImage(QPixmap::fromImage(image), Normal);
        self->setImageDirection(self->m_imageDirection);
        // The fade's steps can outlive the button, so they hold a guarded pointer.
        QPointer<KZImageButton> guard(self);
        KZWebImage::fadeIn(self, [guard](double opacity) {
            if (guard)
                guard->setAlpha(opacity);
        });
        if (KZImageButtonDelegate *d = self->delegate())
            d->imageButtonDidFinishLoad(self);
    });
}

void KZImageButton::cancelWebImageDownload()
{
    KZWebImage::cancelWebImageDownload(this);
}

double KZImageButton::alpha() const
{
    return Fenwold::Animation::widgetOpacity(this);
}

void KZImageButton::setAlpha(double alpha)
{
    Fenwold::Animation::setWidgetOpacity(this, alpha);
}
