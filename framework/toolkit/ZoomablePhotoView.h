#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class ClockTimer;
class ScrollView;

// A photo fitted into the view at zoom 1 and magnified up to 3. A double-click zooms to 3 about
// the point under the pointer and the next one returns to 1; a pinch zooms about its centre;
// each wheel notch zooms by a fixed factor; a drag pans a magnified photo. At zoom 1 drags belong to
// the scroll view around the photo (a KZPageView turns its pages). A single click gives tapped()
// once the double-click interval has passed without a second click.
class ZoomablePhotoView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal minimumZoomScale = 1;
    static constexpr qreal maximumZoomScale = 3;
    static constexpr qreal wheelStep = 1.25; // zoom factor of one wheel notch

    explicit ZoomablePhotoView(QWidget *parent = nullptr);
    ~ZoomablePhotoView() override;

    QImage image() const { return m_image; }
    // Shows the photo fitted at zoom 1.
    void setImage(const QImage &image);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    qreal zoomScale() const { return m_scale; }
    // Zooms to `scale` (kept within 1-3) keeping the photo point under `anchor` (view coordinates)
    // where it is, as far as the photo's edges allow.
    void setZoomScale(qreal scale, const QPointF &anchor);
    void setZoomScale(qreal scale) { setZoomScale(scale, QRectF(rect()).center()); }
    // Where the photo is drawn now (view coordinates).
    QRectF imageRect() const;
    // The photo's frame at zoom 1.
    QRectF fittedRect() const;

signals:
    void tapped();
    void zoomScaleChanged(qreal scale);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void press(const QPointF &position, const QPointF &global);
    void toggleZoom(const QPointF &anchor);
    void placeImage(const QPointF &topLeft);

    QImage m_image;
    QColor m_background = Qt::black;
    qreal m_scale = 1;
    QPointF m_topLeft; // of the photo at the current zoom, view coordinates
    ClockTimer *m_tapTimer = nullptr;
    // The gesture under way.
    bool m_tracking = false;
    bool m_secondClick = false;
    bool m_dragging = false;
    QPointer<ScrollView> m_outer; // set while the drag belongs to the scroll view around
    QPointF m_pressGlobal;
    QPointF m_lastGlobal;
};
