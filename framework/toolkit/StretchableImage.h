#pragma once

#include "Geometry.h"

#include <QList>
#include <QPixmap>
#include <QRectF>

class QPainter;

// A picture with cap insets (points) that is drawn into a frame in nine parts: the corners at
// their own size, the edges stretched along one axis, the middle stretched both ways. Caps wider
// or taller than the picture or the frame shrink in proportion, so no part is ever negative.
// Without caps it is a plain picture, stretched over the whole frame.
class StretchableImage
{
public:
    using EdgeInsets = Geometry::EdgeInsets;

    StretchableImage() = default;
    // A plain picture converts implicitly.
    StretchableImage(const QPixmap &image, const EdgeInsets &capInsets = {});

    const QPixmap &image() const { return m_image; }
    EdgeInsets capInsets() const { return m_caps; }
    bool isNull() const { return m_image.isNull(); }
    bool isStretchable() const { return m_caps != EdgeInsets{}; }

    struct Part
    {
        QPixmap piece;
        QRectF target;
    };
    // The pieces and where each goes for a frame of `target`; empty pieces are left out.
    QList<Part> parts(const QRectF &target) const;
    // Draws the picture over `target`.
    void draw(QPainter &painter, const QRectF &target) const;

private:
    QPixmap m_image;
    EdgeInsets m_caps;
    EdgeInsets m_pieceCaps;   // the caps the pieces were cut with (points), shrunk to the picture
    QList<QPixmap> m_pieces;  // row by row, top left first; null where a piece is empty
};
