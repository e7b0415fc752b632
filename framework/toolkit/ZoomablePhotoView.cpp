/*
 * Draws one photo and keeps its placement in two values, the zoom m_scale and the top left corner
 * m_topLeft. Zooming by double-click, wheel or pinch goes through setZoomScale(), which bounds the
 * scale and hands the new corner to placeImage(); a pan calls placeImage() directly, so the edge
 * rules hold for both. press() resets the gesture's flags, the first move that is long enough
 * decides who owns the drag, and the release ends the drag or starts the tap timer. While that
 * timer runs, the next press counts as the second click.
 */
#include "ZoomablePhotoView.h"

#include "Clock.h"
#include "ImageView.h"
#include "ScrollDragHandOff.h"
#include "ScrollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

ZoomablePhotoView::ZoomablePhotoView(QWidget *parent)
    : QWidget(parent), m_tapTimer(new ClockTimer(this))
{
    // Started by the release of a plain click; if it runs out without another press, tapped() goes
    // out.
    m_tapTimer->setSingleShot(true);
    m_tapTimer->setInterval(QApplication::doubleClickInterval());
    connect(m_tapTimer, &ClockTimer::timeout, this, &ZoomablePhotoView::tapped);
}

ZoomablePhotoView::~ZoomablePhotoView() = default;

void ZoomablePhotoView::setImage(const QImage &image)
{
    m_image = image;
    // The scale is set before placing, because placeImage() measures with it. The signal goes out
    // here even if the zoom was 1 already.
    m_scale = 1;
    placeImage(fittedRect().topLeft());
    emit zoomScaleChanged(m_scale);
}

void ZoomablePhotoView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

QRectF ZoomablePhotoView::fittedRect() const
{
    if (m_image.isNull())
        return {};
    // The pixel size is divided by the device pixel ratio first: 800 × 600 pixels at ratio 2 are
    // fitted as 400 × 300.
    return ImageView::imageRect(QSizeF(m_image.size()) / m_image.devicePixelRatio(), QRectF(rect()),
                                ImageView::ContentMode::ScaleAspectFit);
}

QRectF ZoomablePhotoView::imageRect() const
{
    return QRectF(m_topLeft, fittedRect().size() * m_scale);
}

void ZoomablePhotoView::placeImage(const QPointF &topLeft)
{
    // A side smaller than the view is centred; a larger one covers the view.
    const QSizeF shown = fittedRect().size() * m_scale;
    // With a view of 300 and a length of 600 the corner stays within -300 and 0, so 40 becomes 0
    // and -350 becomes -300. A length of 200 gives 50 whatever was wanted.
    auto axis = [](qreal want, qreal length, qreal view) {
        if (length <= view)
            return (view - length) / 2;
        return qBound(view - length, want, qreal(0));
    };
    m_topLeft = QPointF(axis(topLeft.x(), shown.width(), width()), axis(topLeft.y(), shown.height(), height()));
    update();
}

void ZoomablePhotoView::setZoomScale(qreal scale, const QPointF &anchor)
{
    // NaN has no order, so bounding could not repair it and it would spread into the corner.
    if (std::isnan(scale))
        return;
    scale = qBound(minimumZoomScale, scale, maximumZoomScale);
    const qreal old = m_scale;
    // The photo point under the anchor, in zoom-1 units, stays under the anchor.
    const QPointF point = (anchor - m_topLeft) / old;
    m_scale = scale;
    // From zoom 1 to 3 with the corner at 0 and the anchor at 100, the new corner is 100 - 100 × 3
    // = -200, before the edges are applied.
    placeImage(anchor - point * scale);
    if (!qFuzzyCompare(old, scale))
        emit zoomScaleChanged(m_scale);
}

// A zoom between the limits, such as 1.5, also goes back to 1.
void ZoomablePhotoView::toggleZoom(const QPointF &anchor)
{
    setZoomScale(m_scale > minimumZoomScale ? minimumZoomScale : maximumZoomScale, anchor);
}

void ZoomablePhotoView::press(const QPointF &position, const QPointF &global)
{
    m_tracking = true;
    m_dragging = false;
    m_outer = nullptr;
    m_pressGlobal = m_lastGlobal = global;
    // Read before the timer is stopped, since its running state is what marks the second click.
    m_secondClick = m_tapTimer->isActive();
    if (m_secondClick) {
        m_tapTimer->stop();
        toggleZoom(position);
    }
}

void ZoomablePhotoView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event->position(), event->globalPosition());
    event->accept();
}

void ZoomablePhotoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The system's double-click stands for the second press; a press already taken as the
    // second click is not taken twice.
    if (event->button() != Qt::LeftButton || (m_tracking && m_secondClick)) {
        event->accept();
        return;
    }
    press(event->position(), event->globalPosition());
    event->accept();
}

void ZoomablePhotoView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking || m_secondClick)
        return;
    const QPointF global = event->globalPosition();
    if (!m_dragging) {
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // Going back to the press point makes the first step include the distance spent below the
        // threshold, so the photo does not lag behind the pointer.
        m_lastGlobal = m_pressGlobal;
        // The owner is chosen once per drag. At zoom 1 with no scroll view around, the drag moves
        // nothing.
        if (m_scale <= minimumZoomScale) {
            m_outer = ScrollDragHandOff::enclosingScrollView(this);
            if (m_outer)
                m_outer->beginDragging();
        }
    }
    // Global positions are used because this widget itself moves while the outer view scrolls.
    const QPointF delta = global - m_lastGlobal;
    m_lastGlobal = global;
    if (m_outer)
        m_outer->dragBy(delta);
    else if (m_scale > minimumZoomScale)
        placeImage(m_topLeft + delta);
}

void ZoomablePhotoView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    if (m_outer) {
        QPointer<ScrollView> outer = std::exchange(m_outer, nullptr);
        outer->endDragging();
    } else if (!m_dragging && !m_secondClick) {
        // A drag or a second click must not start the timer, or tapped() would follow it.
        m_tapTimer->start();
    }
    m_dragging = false;
    m_secondClick = false;
}

void ZoomablePhotoView::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units, so 240 gives 2 notches and a factor of 1.25 × 1.25 = 1.5625. A
    // purely sideways turn is left to the parent.
    const qreal notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    setZoomScale(m_scale * std::pow(wheelStep, notches), event->position());
    event->accept();
}

bool ZoomablePhotoView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is an increment: 0.1 at zoom 2 gives 2.2.
            setZoomScale(m_scale * (1 + gesture->value()), mapFromGlobal(gesture->globalPosition()));
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            toggleZoom(mapFromGlobal(gesture->globalPosition()));
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomablePhotoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Applying the same scale again places the photo by the new size, and sends no signal because
    // the scale is unchanged.
    setZoomScale(m_scale);
}

void ZoomablePhotoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (m_image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), m_image);
}
