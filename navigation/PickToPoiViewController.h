#pragma once

#include "BaseViewController.h"
#include "MapViewDelegate.h"
#include "PublicVehicleReplies.h"

#include <QPointer>
#include <optional>

class MapView;
class POIAnnotation;

// The answer to a pick-me-up request: the requested place on a map and the question
// "确定去接TA吗？". "去" answers the server (status "2") and starts navigation to the place, "不去"
// only answers (status "3"). While the details load, a waiting display covers the window.
class PickToPoiViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    enum Tag { DetailTag = 34952, EchoTag = 34953 };

    PickToPoiViewController(const QString &relationId, const QString &objId, QObject *parent = nullptr);
    ~PickToPoiViewController() override;

    QString relationId() const { return m_relationId; }
    QString objId() const { return m_objId; }
    MapView *mapView() const { return m_mapView; }
    const std::optional<PickMeUpDetail> &pickMeUpDetail() const { return m_pickMeUpDetail; }
    QString toAddress() const { return m_toAddress; }
    POIAnnotation *annotation() const { return m_annotation; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void getPoi();
    // Sends the answer: "2" going, "3" not going.
    void getEchoPickMeUp(const QString &status);
    void navi();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;
    void mapViewDidUpdateUserLocation(MapView *mapView, MapUserLocation *userLocation) override;

private:
    void detailsArrived(const QJsonObject &reply);
    void showPlace();
    void ask();
    // The window-wide display this page put up (every display on the window for a user location).
    void removeWindowDisplay();
    void removeWindowDisplays();

    QString m_relationId;
    QString m_objId;
    QPointer<MapView> m_mapView;
    std::optional<PickMeUpDetail> m_pickMeUpDetail;
    QString m_toAddress;
    QPointer<POIAnnotation> m_annotation;
    quint64 m_geocodeId = 0;
    QPointer<class AnimateHud> m_windowHud;
};
