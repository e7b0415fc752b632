/*
 * Draws annotations as an image, a pin or the user's dot. Changes that can move a view or its
 * callout, such as a new image or centre offset, are announced by layoutChanged(). Accessory
 * widgets stay hidden children of the view until a callout borrows them.
 */
#include "MapAnnotationView.h"

#include "MapAnnotation.h"
#include "MapView.h"

#include <QPainter>
#include <QPainterPath>

MapAnnotationView::MapAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent), m_annotation(annotation), m_reuseIdentifier(reuseIdentifier)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

MapAnnotationView::~MapAnnotationView() = default;

void MapAnnotationView::setAnnotation(MapAnnotation *annotation)
{
    m_annotation = annotation;
    emit layoutChanged();
}

void MapAnnotationView::setImage(const QPixmap &image)
{
    m_image = image;
    // The size is in logical pixels: a 40x40 pixmap with device pixel ratio 2 gives a 20x20 view.
    // A null image leaves the size alone, so a pin can draw itself again.
    if (!image.isNull())
        resize((image.deviceIndependentSize()).toSize());
    update();
    emit layoutChanged();
}

void MapAnnotationView::setCenterOffset(QPointF offset)
{
    m_centerOffset = offset;
    emit layoutChanged();
}

void MapAnnotationView::adoptAccessory(QPointer<QWidget> &slot, QWidget *view)
{
    // Setting the same widget again must not delete it.
    if (slot == view)
        return;
    // A widget lent to a callout has another parent and is left alone here. Deletion is deferred
    // because this may run inside the widget's own click handler.
    if (slot && slot->parent() == this)
        slot->deleteLater();
    slot = view;
    if (view) {
        view->setParent(this);
        // Hidden explicitly, or Qt would show it together with the view.
        view->hide();
    }
}

void MapAnnotationView::setLeftCalloutAccessoryView(QWidget *view)
{
    adoptAccessory(m_leftAccessory, view);
}

void MapAnnotationView::setRightCalloutAccessoryView(QWidget *view)
{
    adoptAccessory(m_rightAccessory, view);
}

// Only records the state; a subclass that looks different when selected has to repaint itself.
void MapAnnotationView::setSelected(bool selected, bool animated)
{
    Q_UNUSED(animated)
    m_selected = selected;
}

MapView *MapAnnotationView::mapView() const
{
    // Null unless the direct parent is a MapView, so a view placed in a container widget finds no
    // map.
    return qobject_cast<MapView *>(parentWidget());
}

void MapAnnotationView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    const QSizeF s = m_image.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), m_image);
}

MapPinAnnotationView::MapPinAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, QWidget *parent)
    : MapAnnotationView(annotation, reuseIdentifier, parent), m_color(220, 40, 40)
{
    resize(20, 32);
    // Half the height of 32, upwards: the centre stands 16 above the point and the bottom edge,
    // where the needle ends, on it.
    setCenterOffset(QPointF(0, -16));
    setCalloutOffset(QPointF(0, 0));
}

void MapPinAnnotationView::setPinColor(const QColor &color)
{
    m_color = color;
    update();
}

void MapPinAnnotationView::paintEvent(QPaintEvent *event)
{
    if (!image().isNull()) {
        MapAnnotationView::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    // The needle starts at y = 16 for a width of 20, and the head drawn after it reaches down to
    // 17 and covers the joint.
    p.drawLine(QPointF(w / 2, w * 0.8), QPointF(w / 2, h));
    p.setPen(QPen(m_color.darker(140), 1));
    p.setBrush(m_color);
    p.drawEllipse(QRectF(w * 0.1, 1, w * 0.8, w * 0.8));
}

MapUserLocationView::MapUserLocationView(MapAnnotation *annotation, QWidget *parent)
    : MapAnnotationView(annotation, QStringLiteral("MapUserLocation"), parent)
{
    resize(20, 20);
}

// Painted from the bottom up: shadow, white ring, blue dot. The numbers are fixed for the 20x20
// size set in the constructor.
void MapUserLocationView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(1, 2, 18, 18));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, 18, 18));
    p.setBrush(QColor(0, 122, 255));
    p.drawEllipse(QRectF(4, 4, 12, 12));
}
