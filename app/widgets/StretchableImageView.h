#pragma once

#include <QImage>
#include <QWidget>

// A picture drawn as a stretchable image over the whole view: its left and top caps keep their
// size and the one-point column and row after them stretch (Fenwold::Image::stretchableImage).
// Touches pass through to the views behind it.
class StretchableImageView : public QWidget
{
    Q_OBJECT
public:
    StretchableImageView(const QImage &image, qreal leftCap, qreal topCap, QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    qreal leftCap() const { return m_leftCap; }
    qreal topCap() const { return m_topCap; }
    // The picture as drawn at the view's present size.
    QImage drawnImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    qreal m_leftCap;
    qreal m_topCap;
    mutable QImage m_drawn;
};
