#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "KZImageView.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapView.h"
#include "MapViewDelegate.h"
#include "MerchantReplies.h"
#include "POIAnnotation.h"

#include <QPointer>
#include <optional>

// A label of the partner business screens: clear background, `points` system font, shrinking its
// text to fit the width.
Label *makeShrinkingLabel(QWidget *parent, int points, bool bold, const QColor &color);

// The pin of a vendor point of interest: "bsk_map_location_poi" (40 x 52) with the point's picture
// in a circle inside; "bsk_map_location_select_poi" while chosen.
class POIAnnotaionView : public MapAnnotationView
{
    Q_OBJECT
public:
    POIAnnotaionView(MapAnnotation *annotation, const QString &reuseIdentifier);

    KZImageView *imageIv() const { return m_imageIv; }
    void setAnnotation(MapAnnotation *annotation) override;
    void showSelected(bool selected);

private:
    QPointer<KZImageView> m_imageIv;
};

// The map half of the partner business page: a pin per business of the list's latest page
// (show_poilist), zoomed to the farthest of them, and a panel for the chosen pin whose tap announces
// the business (show_poi).
class PoiMapViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    static constexpr int retryMsec = 500;

    explicit PoiMapViewController(QObject *parent = nullptr);
    ~PoiMapViewController() override;

    // The panel's distance: "%d m" up to 1000 m, else "%.1f km".
    static QString distanceText(double metres);
    // Zooms `map` (animated) to 0.04 x 0.04 degrees around the phone, trying again every 0.5 s
    // while the phone's position is unknown, for as long as `context` and the map exist.
    static void zoomToPhone(MapView *map, QObject *context);
    // Centres `map` on the phone (animated) when Utility::SafeLocation accepts its position; a map
    // without a fix has none, so the check shows its message.
    static void centreOnPhone(MapView *map);

    MapView *mapView() const { return m_mapView; }
    const QList<POIAnnotation *> &annotationArray() const { return m_annotationArray; }
    QWidget *poiDetailView() const { return m_poiDetailView; }
    KZImageView *poiImageView() const { return m_poiImageView; }
    Label *poiName() const { return m_poiName; }
    Label *poiDistance() const { return m_poiDistance; }
    Label *poiAddress() const { return m_poiAddress; }
    Label *poitel() const { return m_poitel; }
    Button *locationButton() const { return m_locationButton; }

    void viewDidLoad() override;
    void beginLogPageView() override;
    void endLogPageView() override;
    void showPoiPoint(const QVariant &records);
    void showUserLocationInCenter();
    void showUserLocation();
    // What a tap on the panel does.
    void openPanelBusiness();

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;
    void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

private:
    QString pageTitle() const;

    QPointer<MapView> m_mapView;
    QList<POIAnnotation *> m_annotationArray;
    QPointer<QWidget> m_poiDetailView;
    QPointer<KZImageView> m_poiImageView;
    QPointer<Label> m_poiName, m_poiDistance, m_poiAddress, m_poitel;
    QPointer<Button> m_locationButton;
    std::optional<FindBusinessDetail> m_panelRecord;
};
