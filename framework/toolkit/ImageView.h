#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// Shows a picture within its frame by a content mode. Not touchable by default (touches reach
// the view behind it) until setUserInteractionEnabled(true).
class ImageView : public QWidget
{
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    QPixmap highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const QPixmap &image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    bool isUserInteractionEnabled() const { return m_interactive; }
    void setUserInteractionEnabled(bool enabled);
    // Opacity of the whole view, 0 to 1.
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);

    // The picture's size in points.
    static QSizeF imageSize(const QPixmap &image);
    // Where the picture is drawn for a frame of `bounds` (points).
    static QRectF imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode);
    void sizeToFit();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    QPixmap m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_mode = ContentMode::ScaleToFill;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    qreal m_alpha = 1;
    bool m_interactive = false;
};
