#pragma once

#include "DelegatePointer.h"
#include "ImageView.h"
#include "KZError.h"

class KZImageView;

// Told of a remote picture's outcome; both optional.
class KZImageViewDelegate
{
public:
    virtual ~KZImageViewDelegate() = default;
    virtual void imageViewdidFinishLoad(KZImageView *imageView) { Q_UNUSED(imageView) }
    // The error is null when the bytes arrived but were no picture.
    virtual void imageViewDidFailWithError(KZImageView *imageView, const KZError &error)
    {
        Q_UNUSED(imageView) Q_UNUSED(error)
    }
};

// An image view that shows a server picture: the placeholder at once, then the picture with a
// 0.5 s fade-in. A failed load keeps the placeholder.
class KZImageView : public ImageView
{
    Q_OBJECT
public:
    explicit KZImageView(QWidget *parent = nullptr);

    KZImageViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KZImageViewDelegate *delegate) { m_delegate = delegate; }

    // A null placeholder clears the view before the load.
    void setImageWithURL(const QString &url, const QPixmap &placeholder = QPixmap());
    void cancelWebImageDownload();

private:
    DelegatePointer<KZImageViewDelegate> m_delegate;
};
