#pragma once

#include "BaseViewController.h"
#include "MapGeometry.h"
#include "MapViewDelegate.h"

#include <QPointer>

class Button;
class MapView;
class MyAnnotation;

// One named place on a map, "位置信息", with buttons to jump to the place, to the user and to
// navigate there. The coordinate is GCJ-02, as the map's.
class ShowPositonViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    ShowPositonViewController(const QString &name, MapCoordinate coordinate, QObject *parent = nullptr);
    ~ShowPositonViewController() override;

    MapView *mapView() const { return m_mapView; }
    MyAnnotation *annotation() const { return m_annotation; }
    Button *btnNav() const { return m_btnNav; }
    Button *placeButton() const { return m_placeButton; }
    Button *userButton() const { return m_userButton; }

    void viewDidLoad() override;
    void showHisPositon();
    void showMyPositon();
    void naviPosition();

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;

private:
    Button *addMapButton(const QString &image, int bottomDistance, void (ShowPositonViewController::*action)());

    QPointer<MapView> m_mapView;
    MyAnnotation *m_annotation;
    QPointer<Button> m_btnNav;
    QPointer<Button> m_placeButton;
    QPointer<Button> m_userButton;
};
