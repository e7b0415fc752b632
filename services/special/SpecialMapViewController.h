#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "KZImageView.h"
#include "Label.h"
#include "MapGeometry.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "MerchantReplies.h"

#include <QPointer>

class SpecialServicePOIAnnotation;

// The special-service merchants of the list as pins. A selected pin shows the information panel
// over the map; a tap on the panel announces the merchant (NotificationName::show_poi).
class SpecialMapViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRetryMs = 500;

    explicit SpecialMapViewController(QObject *parent = nullptr);
    ~SpecialMapViewController() override;

    // Centre on the annotations' bounds, each span the bounds' extent plus 0.1 degrees.
    static MapRegion regionForAnnotations(const QList<MapCoordinate> &coordinates);
    static QString pageName(const QString &title) { return QStringLiteral("特色服务[%1]地图页面").arg(title); }

    MapView *mapView() const { return m_mapView; }
    const QList<SpecialServicePOIAnnotation *> &annotationArray() const { return m_annotationArray; }
    QWidget *poiDetailView() const { return m_poiDetailView; }
    Label *poiName() const { return m_poiName; }
    Label *poiAddress() const { return m_poiAddress; }
    Label *poitel() const { return m_poitel; }
    Label *poiDistance() const { return m_poiDistance; }
    Button *locationButton() const { return m_locationButton; }

    void viewDidLoad() override;
    void beginLogPageView() override;
    void endLogPageView() override;

    void showPoiPoint(const QVariant &merchants);
    void showUserLocationInCenter();
    // What a tap on the panel does.
    void openPanelMerchant();

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;
    void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

private:
    QList<SpecialServicePOIAnnotation *> m_annotationArray;
    QPointer<MapView> m_mapView;
    QPointer<QWidget> m_poiDetailView;
    QPointer<KZImageView> m_poiImageView;
    QPointer<Label> m_poiName, m_poiDistance, m_poiAddress, m_poitel;
    QPointer<Button> m_locationButton;
    std::optional<SpecialServiceInfo> m_panelInfo;
};
