/*
 * Holds the address and point given to the constructor, with no setters, and the map and
 * annotation that viewDidLoad makes from them.
 */
#pragma once

#include "BaseViewController.h"
#include "MapGeometry.h"

#include <QPointer>

#include "MapView.h"
#include "POIAnnotation.h"

// "我的位置": one point on a map with its address callout open.
class PickMePoiViewController : public BaseViewController
{
    Q_OBJECT
public:
    PickMePoiViewController(const QString &address, const MapCoordinate &myCoordinate, QObject *parent = nullptr);
    ~PickMePoiViewController() override;

    QString address() const { return m_address; }
    MapCoordinate myCoordinate() const { return m_myCoordinate; }
    MapView *mapView() const { return m_mapView; }
    POIAnnotation *annotation() const { return m_annotation; }

    void viewDidLoad() override;

private:
    QString m_address;
    MapCoordinate m_myCoordinate;
    // Null until viewDidLoad runs, and null again if the object is destroyed elsewhere.
    QPointer<MapView> m_mapView;
    QPointer<POIAnnotation> m_annotation;
};
