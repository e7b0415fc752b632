#pragma once

#include "BaseViewController.h"
#include "MapView.h"
#include "POIAnnotation.h"

#include <QPointer>

// The place of a traffic violation: asks the server where the current vehicle was at the
// violation's time (`getPosition`) and marks that position with a pin titled with the place,
// its callout shown. A failed request shows the server's message, if any, and leaves the map
// empty.
class PeccancyPoiViewController : public BaseViewController
{
    Q_OBJECT
public:
    // `poi`: the place text; `time`: the violation time as the answer gave it (a null text leaves
    // the request's `time` out).
    PeccancyPoiViewController(const QString &poi, const QString &time, QObject *parent = nullptr);

    QString address() const { return m_address; }
    QString time() const { return m_time; }
    MapView *mapView() const { return m_mapView; }
    // The pin, once the position has come.
    POIAnnotation *annotation() const { return m_annotation; }

    void viewDidLoad() override;
    // Sends the position request for the current vehicle and the time, with the progress display.
    void getPoi();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void showFailure(const QVariant &resultNote);

    QString m_address;
    QString m_time;
    QPointer<MapView> m_mapView;
    QPointer<POIAnnotation> m_annotation;
};
