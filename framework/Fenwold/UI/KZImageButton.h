#pragma once

#include "Button.h"
#include "DelegatePointer.h"
#include "KZError.h"

#include <QSizeF>

class KZImageButton;

// Told of a remote picture's outcome; both optional.
class KZImageButtonDelegate
{
public:
    virtual ~KZImageButtonDelegate() = default;
    virtual void imageButtonDidFinishLoad(KZImageButton *button) { Q_UNUSED(button) }
    // The error is null when the bytes arrived but were no picture.
    virtual void imageButtonDidFailWithError(KZImageButton *button, const KZError &error)
    {
        Q_UNUSED(button) Q_UNUSED(error)
    }
};

// A button whose normal-state image is a server picture: the placeholder at once, then the
// picture (redrawn at imageSize() unless that is empty) with a 0.5 s fade-in; image and title are
// laid out by the stored image direction after each change.
class KZImageButton : public Button
{
    Q_OBJECT
public:
    explicit KZImageButton(QWidget *parent = nullptr);

    KZImageButtonDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KZImageButtonDelegate *delegate) { m_delegate = delegate; }

    int imageDirection() const { return m_imageDirection; }
    // Lays image and title out by the direction (spacing 0) and keeps it for later loads.
    void setImageDirection(int direction);
    QSizeF imageSize() const { return m_imageSize; }
    // Kept for later loads; the current image stays as it is.
    void setImageSize(const QSizeF &size) { m_imageSize = size; }

    void setNormalImageWithURL(const QString &url, const QPixmap &placeholder = QPixmap());
    void cancelWebImageDownload();

    // Opacity while a fade-in runs, else 1.
    double alpha() const;

private:
    void setAlpha(double alpha);

    DelegatePointer<KZImageButtonDelegate> m_delegate;
    int m_imageDirection = 0;
    QSizeF m_imageSize;
};
