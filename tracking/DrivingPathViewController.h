#pragma once

#include "BaseViewController.h"
#include "MapGeometry.h"
#include "MapViewDelegate.h"
#include "TrackReplies.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include "Button.h"
#include "Label.h"
#include "MapView.h"

class VehicleBehaviorAnnotation;

// "行车轨迹": the track of one trip (seg) or of a time range on a dimmed map, drawn as pieces
// coloured by mean speed between a start and an end pin, with the trip's totals and its four event
// counts; the events button shows the events as markers and "  分享  " shares a link text with a
// screenshot taken at the tap. Coordinates are used as received.
class DrivingPathViewController : public BaseViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kTrackTag = 2457, kShareTag = 2458, kBehaviorTag = 2459 };
    // Arguments of the registry: "seg" (a Segment, or its JSON object) with "vehicleObjId", or
    // "startTime_gj", "endTime_gj" and "recUid".
    explicit DrivingPathViewController(QObject *parent = nullptr);
    ~DrivingPathViewController() override;

    bool hasSeg() const { return m_hasSeg; }
    const Segment &seg() const { return m_seg; }
    void setSeg(const Segment &seg);
    QString vehicleObjId() const { return m_vehicleObjId; }
    void setVehicleObjId(const QString &id) { m_vehicleObjId = id; }
    QString startTime_gj() const { return m_startTime; }
    void setStartTime_gj(const QString &time) { m_startTime = time; }
    QString endTime_gj() const { return m_endTime; }
    void setEndTime_gj(const QString &time) { m_endTime = time; }
    QString recUid() const { return m_recUid; }
    void setRecUid(const QString &uid) { m_recUid = uid; }

    MapView *mapView() const { return m_mapView; }
    const SegTrackPressData &trackData() const { return m_trackData; }
    const VehicleBehaviorData &vehicleBehavior() const { return m_vehicleBehavior; }
    const QList<VehicleBehaviorAnnotation *> &behaviorArr() const { return m_behaviorArr; }
    const ShareTrack &shareTrackReply() const { return m_shareTrack; }
    const QImage &screenShot() const { return m_screenShot; }
    Button *btnShare() const { return m_btnShare; }
    Button *btnfour() const { return m_btnfour; }
    const MapRegion &lastRegion() const { return m_lastRegion; }
    bool userSelectBehaviorPoint() const { return m_userSelectBehaviorPoint; }
    // Totals: oil, mile, avgFuel, referenceOilPrice, duration, avgSpeed; counts: speed,
    // decelerate, brake, around.
    Label *totalLabel(const QString &name) const;
    Label *countLabel(const QString &name) const;

    static QString shareTextFormat() { return QStringLiteral("#Korvane-轨迹分享#瞧瞧我今天的行程吧，详情点击%1"); }
    static QString noEventsText() { return QStringLiteral("此车无四急情况"); }
    // The colour of a piece of that mean speed.
    static QColor colorForSpeed(double aveSpeed);
    // The region around objects' coordinates with no margin; spans of -720 for none.
    static MapRegion regionForAnnotations(const QList<MapCoordinate> &coordinates);

    void viewDidLoad() override;

    void getTrackData();
    void getBehaviorDetail();
    // The share button: screenshot first, then the share request.
    void shareTrack();
    void showTrackLine();
    void btnAction();
    void removeBehaviorAnnotations();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    MapOverlayRenderer *mapViewRendererForOverlay(MapView *mapView, MapOverlay *overlay) override;
    void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated) override;
    void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view) override;

private:
    void send(const QJsonObject &envelope, int tag);
    QString beginTime() const;
    QString endTime() const;
    QString trackObjId() const;
    void buildLegend(QWidget *root);
    void buildEventsRow(QWidget *root, int y);
    void buildTotals(QWidget *root, int y);
    void showTrackReply(const QJsonObject &reply);
    void showBehaviorReply(const QJsonObject &reply);
    void showShareReply(const QJsonObject &reply);

    Segment m_seg;
    bool m_hasSeg = false;
    QString m_vehicleObjId;
    QString m_startTime;
    QString m_endTime;
    QString m_recUid;

    QPointer<MapView> m_mapView;
    SegTrackPressData m_trackData;
    VehicleBehaviorData m_vehicleBehavior;
    QList<VehicleBehaviorAnnotation *> m_behaviorArr;
    ShareTrack m_shareTrack;
    QImage m_screenShot;
    QPointer<Button> m_btnShare;
    QPointer<Button> m_btnfour;
    QHash<QString, QPointer<Label>> m_totals;
    QHash<QString, QPointer<Label>> m_counts;
    MapRegion m_lastRegion;
    bool m_userSelectBehaviorPoint = false;
};
