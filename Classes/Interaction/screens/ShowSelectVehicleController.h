#pragma once

#include "BaseViewController.h"
#include "MapViewDelegate.h"

#include "MapView.h"
#include "PublicVehicleAnnotation.h"

#include <QPointer>
#include <QVariantMap>

class Label;

// "车辆位置": one vehicle of the search results or of the public list on a map, its callout open,
// with buttons to centre on the user or on the vehicle and to navigate to it.
class ShowSelectVehicleController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kShowUser = 1, kShowVehicle = 2, kNavigate = 3 };
    explicit ShowSelectVehicleController(const QVariantMap &vehicleDict, QObject *parent = nullptr);
    ~ShowSelectVehicleController() override;

    const QVariantMap &vehicleDict() const { return m_vehicleDict; }
    MapView *mapView() const { return m_mapView; }
    PublicVehicleAnnotation *curAnnotation() const { return m_curAnnotation; }
    Button *buttonWithTag(int tag) const;

    void viewDidLoad() override;
    void showUser();
    void showVehcile();
    void btnAction();
    void initModuleAreaView(QWidget *panel);

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;
    void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

private:
    QString displayName() const;

    QVariantMap m_vehicleDict;
    QPointer<MapView> m_mapView;
    QPointer<PublicVehicleAnnotation> m_curAnnotation;
    QList<QPointer<Button>> m_buttons;
    QPointer<QWidget> m_content;
    QPointer<Label> m_lpnoLabel;
    QPointer<Label> m_serviceTypeDesc;
};
