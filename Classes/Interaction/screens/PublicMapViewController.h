#pragma once

#include "BaseViewController.h"
#include "MapViewDelegate.h"
#include "PublicVehicleReplies.h"

#include "MapView.h"
#include "PublicVehicleAnnotation.h"

#include <QPointer>

class ClockTimer;
class Label;

// The map face of the public vehicles page: the public vehicles of the visible area (loaded 2 s
// after the map comes to rest, not while a callout is open), a callout per selected vehicle, the
// search bar, the navigation button while a vehicle is selected and the my-position button.
class PublicMapViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kLocateMe = 0x10000, kNavigate = 0x10001, kSearchBar = 0x10002 };
    static constexpr int kLoadDelayMsec = 2000;
    static constexpr int kReloadMsec = 100;
    static constexpr int kRetryMsec = 500;
    // The face ends this far above the bottom of its view.
    static constexpr int kShorterBy = 42;

    explicit PublicMapViewController(QObject *parent = nullptr);
    ~PublicMapViewController() override;

    MapView *mapView() const { return m_mapView; }
    const QList<PublicVehicleAnnotation *> &carAnnotationArray() const { return m_carAnnotationArray; }
    const FindVehicleList &findVehicleList() const { return m_findVehicleList; }
    PublicVehicleAnnotation *curAnnotation() const { return m_curAnnotation; }
    int changeFlag() const { return m_changeFlag; }
    bool detailOpened() const { return m_detailOpened; }
    Button *buttonWithTag(int tag) const;
    Button *btnNav() const { return buttonWithTag(kNavigate); }
    bool isLoadPending() const;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void beginLogPageView() override;
    void endLogPageView() override;

    // Centres the map on the user's position with a span of 0.01°; tried again every 0.5 s until
    // there is one.
    void showUserLocationInCenter();
    // Sends findVehicleList for the visible rectangle now.
    void getCar();
    void btnAction(int tag);
    // The information panel (no step shows it).
    void initModuleAreaView(QWidget *panel);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;
    void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleGetCar(int msec);
    // Search bar on top, the map down to 42 above the view's bottom, the buttons on the map.
    void layoutFace();

    QPointer<MapView> m_mapView;
    QList<PublicVehicleAnnotation *> m_carAnnotationArray;
    FindVehicleList m_findVehicleList;
    QPointer<PublicVehicleAnnotation> m_curAnnotation;
    int m_changeFlag = 0;
    bool m_detailOpened = false;
    QList<QPointer<Button>> m_buttons;
    int m_searchBarHeight = 44;
    ClockTimer *m_loadTimer = nullptr;
    ClockTimer *m_centreTimer = nullptr;
    QPointer<Label> m_lpnoLabel;
    QPointer<Label> m_serviceTypeDesc;
};
