#pragma once

#include "MapAnnotation.h"

#include <QPixmap>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QWidget>

class MapAnnotation;
class MapView;

// The widget that draws one annotation on a map. The map owns the views it shows and reuses them
// by identifier (MapView::dequeueReusableAnnotationView); the view's centre stands on the
// annotation's point, moved by centerOffset(). Mouse presses that the view leaves unhandled reach
// the map, which pans or selects; a view that handles them itself keeps them.
class MapAnnotationView : public QWidget
{
    Q_OBJECT
public:
    explicit MapAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier = QString(),
                               QWidget *parent = nullptr);
    ~MapAnnotationView() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }

    MapAnnotation *annotation() const { return m_annotation; }
    virtual void setAnnotation(MapAnnotation *annotation);

    QPixmap image() const { return m_image; }
    // Shows the image centred and sizes the view to it.
    virtual void setImage(const QPixmap &image);

    QPointF centerOffset() const { return m_centerOffset; }
    void setCenterOffset(QPointF offset);
    // Where the callout's pointer touches the view, relative to its top centre.
    QPointF calloutOffset() const { return m_calloutOffset; }
    void setCalloutOffset(QPointF offset) { m_calloutOffset = offset; }

    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool can) { m_canShowCallout = can; }
    // Widgets shown at the sides of the callout; the view takes ownership. A button among them
    // reports its clicks through the delegate's callout-accessory call.
    QWidget *leftCalloutAccessoryView() const { return m_leftAccessory; }
    void setLeftCalloutAccessoryView(QWidget *view);
    QWidget *rightCalloutAccessoryView() const { return m_rightAccessory; }
    void setRightCalloutAccessoryView(QWidget *view);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);

    // Called when the map puts the view into its reuse pool.
    virtual void prepareForReuse() {}

    // The map that shows the view, or none.
    MapView *mapView() const;

signals:
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void adoptAccessory(QPointer<QWidget> &slot, QWidget *view);

    QPointer<MapAnnotation> m_annotation;
    QString m_reuseIdentifier;
    QPixmap m_image;
    QPointF m_centerOffset;
    QPointF m_calloutOffset;
    bool m_canShowCallout = false;
    bool m_selected = false;
    QPointer<QWidget> m_leftAccessory;
    QPointer<QWidget> m_rightAccessory;
};

// The default marker: a round-headed pin whose tip stands on the point.
class MapPinAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    explicit MapPinAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier = QString(),
                                  QWidget *parent = nullptr);

    QColor pinColor() const { return m_color; }
    void setPinColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// The default view of the user location: a blue dot with a white ring.
class MapUserLocationView : public MapAnnotationView
{
    Q_OBJECT
public:
    explicit MapUserLocationView(MapAnnotation *annotation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
