#pragma once

#include "BaseViewController.h"
#include "DealerContentReplies.h"
#include "MapViewDelegate.h"
#include "SOSOrgReplies.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

class Button;
class MapView;
class SOSAnnotation;

// "救援点": rescue organisations, the 4S store near the vehicle, or (mode 4099, "4S店介绍") one
// store with its adviser, as pins beside the phone's position; a selected pin shows an
// SOSCallOutAnnotaionView whose telephone numbers dial. Mode 4099 hands the way to the store to
// turn-by-turn navigation ("车位导航"). Positions are used as received.
class SOSMapViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    enum Type { k4sType = 4096, kOrgListType = 4097, kOrgType = 4098, kAdviserType = 4099 };
    static constexpr double kNearMeters = 1000;
    static constexpr double kWideMeters = 100000;

    explicit SOSMapViewController(QObject *parent = nullptr);
    ~SOSMapViewController() override;

    // Before the view loads. 4099: fourData is the store's DepartmentDetail (or its reply JSON);
    // 4097: data is the QList<SOSOrgDetail>, fourData the store's `detail` object (may be empty);
    // 4096: data is the store's `detail` object; otherwise data is one SOSOrgDetail.
    void SOSDataFourDataFromType(const QVariant &data, const QVariant &fourData, int type);

    int MapViewType() const { return m_mapViewType; }
    const QJsonObject &dicData() const { return m_dicData; }
    const QList<SOSOrgDetail> &mdata() const { return m_mdata; }
    const SOSOrgDetail &singleData() const { return m_singleData; }
    const DepartmentDetail &adviserData() const { return m_adviserData; }
    const QList<SOSAnnotation *> &annotationArray() const { return m_annotationArray; }
    MapView *mapView() const { return m_mapView; }
    Button *locationButton() const { return m_locationButton; }

    static QString noPositionText() { return QStringLiteral("当前车辆暂无位置信息！"); }

    void viewDidLoad() override;
    // Centres the map on the phone when its position passes Utility::SafeLocation.
    void showUserLocation();
    // "车位导航": from the phone to the store, both converted to WGS-84.
    void naviTo4s();

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;
    void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

private:
    SOSAnnotation *addPin(double latitude, double longitude, const QString &deptName, const QString &address,
                          const QString &phone);
    SOSAnnotation *show4sPin();
    void clearOrgPins();
    void showOrgPins();
    SOSAnnotation *showSinglePin();
    SOSAnnotation *showAdviserPin();
    void focus(SOSAnnotation *pin, double meters, bool select);
    void removeCallout(SOSAnnotation *pin);

    int m_mapViewType = 0;
    QJsonObject m_dicData;
    QList<SOSOrgDetail> m_mdata;
    SOSOrgDetail m_singleData;
    DepartmentDetail m_adviserData;
    QList<SOSAnnotation *> m_annotationArray;
    QPointer<MapView> m_mapView;
    QPointer<Button> m_locationButton;
};
