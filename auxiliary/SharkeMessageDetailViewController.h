#pragma once

#include "BaseViewController.h"
#include "MapGeometry.h"

#include <QPointer>

#include "MapView.h"
struct Notification;

// "摇摇导航": the detail of a shake-navigation message record. It fetches the record's navigation
// detail and tells the user when the vehicle or the target has no position; the map stays at its
// default view.
class SharkeMessageDetailViewController : public BaseViewController
{
    Q_OBJECT
public:
    static constexpr int kDetailTag = 33;

    explicit SharkeMessageDetailViewController(QObject *parent = nullptr);
    ~SharkeMessageDetailViewController() override;

    QString recdId() const { return m_recdId; }
    void setRecdId(const QString &recdId) { m_recdId = recdId; }
    MapView *mapView() const { return m_mapView; }

    void viewDidLoad() override;
    void getnavigateDetail();
    void sosRiskSuccessed(const Notification &notification);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    QString m_recdId;
    QPointer<MapView> m_mapView;
};
