#pragma once

#include "BaseViewController.h"
#include "MapAnnotationView.h"
#include "MapViewDelegate.h"
#include "TaxiGpsClient.h"

#include <QPointer>

class Label;
class TaxiMapView;

// The map following a dispatched rescue (type 1) or survey (type 2) vehicle: its pin and live
// trail, the user's point, the phone's position, a status banner, and once the track since the
// dispatch. Every showing starts a new poller (TaxiGpsClient); the screen's release stops it.
class SOSVehicleDetailViewController : public BaseViewController, public MapViewDelegate, public TaxiGpsDelegate
{
    Q_OBJECT
    Q_PROPERTY(int sosDataType READ type WRITE sosDataType)
public:
    static constexpr int bannerHeight = 44;

    explicit SOSVehicleDetailViewController(QObject *parent = nullptr);
    ~SOSVehicleDetailViewController() override;

    int type() const { return m_type; }
    // Sets the type; before the screen is shown.
    void sosDataType(int type);
    TaxiMapView *mapView() const { return m_mapView; }
    TaxiGpsClient *gpsClient() const { return m_gpsClient; }
    MapAnnotationView *carView() const { return m_carView; }
    Label *msgLab() const { return m_msgLab; }
    // 1 until the first position has been handled, then 2.
    int number() const { return m_number; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Starts a poller for the type (stopping the previous one).
    void getTaxiGps(int type);
    void getTaxiLocationSuccess(const VehiclePositionDetail *detail) override;
    // Asks for the track from the start up to a day later (or now, if earlier).
    void searchSOSDetailVechileId(const QString &startTime, const QString &vehicleId);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    MapOverlayRenderer *mapViewRendererForOverlay(MapView *mapView, MapOverlay *overlay) override;

    static QString failureText(int type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_type = 0;
    int m_number = 0;
    TaxiMapView *m_mapView = nullptr;
    TaxiGpsClient *m_gpsClient = nullptr;
    QPointer<MapAnnotationView> m_carView;
    Label *m_msgLab = nullptr;
};
