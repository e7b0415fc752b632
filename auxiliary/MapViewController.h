#pragma once

#include "BaseViewController.h"
#include "MapGeometry.h"
#include "MapView.h"
#include "MapViewDelegate.h"

#include <QPointer>
#include <functional>

class ActivityIndicatorView;
class AnimateHud;
class Button;
class ImageView;
class Label;


// The place picker: a fixed pin over the map's centre, the centre's place name in a bubble above
// it (looked up whenever the map comes to rest), and "发送位置", which hands the name and the
// centre (in the map's own coordinates) to the opener: `block` for a modal picker (then
// dismissed), `poiBlock` for a pushed one (then popped).
class MapViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    using Block = std::function<void(const QString &name, double latitude, double longitude)>;

    explicit MapViewController(QObject *parent = nullptr);
    ~MapViewController() override;

    void setBlock(Block block) { m_block = std::move(block); }
    void setPoiBlock(Block block) { m_poiBlock = std::move(block); }

    MapView *mapView() const { return m_mapView; }
    ImageView *myPostionView() const { return m_myPostionView; }
    Label *title_lb() const { return m_titleLabel; }
    ActivityIndicatorView *indicatorView() const { return m_indicatorView; }
    Button *sendButton() const { return m_sendButton; }
    Button *myPositionButton() const { return m_myPositionButton; }
    QString positonName() const { return m_positonName; }

    void viewDidLoad() override;
    void sendPostion();
    void showMyPositon();
    void GeocoderLocation(const MapCoordinate &coordinate);

    void mapViewDidUpdateUserLocation(MapView *mapView, MapUserLocation *userLocation) override;
    void mapViewRegionWillChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated) override;

private:
    QPointF mapCentre() const;

    Block m_block;
    Block m_poiBlock;
    QPointer<MapView> m_mapView;
    ImageView *m_myPostionView = nullptr;
    Label *m_titleLabel = nullptr;
    ActivityIndicatorView *m_indicatorView = nullptr;
    Button *m_sendButton = nullptr;
    Button *m_myPositionButton = nullptr;
    QPointer<AnimateHud> m_hud;
    QString m_positonName;
};
