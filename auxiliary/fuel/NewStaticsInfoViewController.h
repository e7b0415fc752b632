#pragma once

#include "BaseViewController.h"
#include "StatisticsReplies.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>

#include "LDProgressView.h"
#include "Label.h"
#include "MonthPickWidgetForOil.h"

// "数据": the current vehicle's fuel figures of one month beside the official and same-model
// figures, two ranking bars, the month's cost, speed, mileage, fuel and event counters; the month
// bar at the bottom changes the month, "图表" opens the charts and the share button sends a text
// chosen by the figures with a screenshot. Only the reply for the month the bar shows is shown.
class NewStaticsInfoViewController : public BaseViewController
{
    Q_OBJECT
public:
    static constexpr int kShareTag = 268435456;

    explicit NewStaticsInfoViewController(QObject *parent = nullptr);

    QString vehicleId() const { return m_vehicleId; }
    QDateTime statisticsMonth() const { return m_statisticsMonth; }
    const VehicleFuelAna &fuelAnalyze() const { return m_fuelAnalyze; }
    LDProgressView *cartypeProgressView() const { return m_cartypeProgressView; }
    LDProgressView *dispalceProgressView() const { return m_dispalceProgressView; }
    MonthPickWidgetForOil *monthBar() const { return m_monthBar; }
    const QImage &screenShot() const { return m_screenShot; }
    // speed, decelerate, brake, around
    Label *counter(const QString &name) const { return m_counters.value(name); }
    // The panels' gap and padding for this screen: (0, 6) on a compact screen, else (10, 10).
    static int gap();
    static int padding();
    // The text shared for these figures.
    static QString shareText(const VehicleFuelAnaDetail &figures);

    void viewDidLoad() override;
    // No back button of its own.
    void readyNavigationBar() override {}

    void getData();
    void gotoChart();
    void shareFuelAnalyze();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void showFigures(const QJsonObject &reply);
    void clearFigures();
    bool isShownMonth(const KZHttpConnection *connection) const;
    QWidget *buildPanel1(QWidget *root, int y);
    QWidget *buildPanel2(QWidget *root, int y);

    QString m_vehicleId;
    QDateTime m_statisticsMonth;
    VehicleFuelAna m_fuelAnalyze;
    QPointer<LDProgressView> m_cartypeProgressView;
    QPointer<LDProgressView> m_dispalceProgressView;
    QPointer<MonthPickWidgetForOil> m_monthBar;
    QHash<QString, QPointer<Label>> m_counters;
    QImage m_screenShot;
};
