#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "LDProgressView.h"
#include "MonthPickWidget.h"
#include "RichTextLabel.h"
#include "ScrollView.h"
#include "StatisticsReplies.h"
#include "WebView.h"

#include <QPointer>
#include <optional>

class CircularProgressView;
class Label;
#include "NavigationController.h"

// The month page of the driving-data pager: average consumption in a ring with four month totals,
// a web chart of the daily distances with "更多图表 >" to the monthly statistics, two rank bars and
// the four driving-event counts. "vehicleFuelAna" (1000) and "vehicleSummary" (1001) per month.
class VehicleMonthDataViewController : public BaseViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    enum Tag { FuelAnaTag = 1000, SummaryTag = 1001 };

    explicit VehicleMonthDataViewController(const QRect &frame, QObject *parent = nullptr);

    // "击败全国<rate × 100>%的车辆" in the rank markup; the number in its shortest form.
    static QString rankText(const QString &number);
    static QString rateText(float rate);

    NavigationController *naviVC() const { return m_naviVC; }
    void setNaviVC(NavigationController *nav) { m_naviVC = nav; }
    bool initialized() const { return m_initialized; }
    QDateTime statisticsMonth() const { return m_statisticsMonth; }
    MonthPickWidget *widget() const { return m_widget; }
    WebView *chartWebview() const { return m_chartWebview; }
    Button *moreButton() const { return m_moreButton; }
    // Everything below the top image, scrolling.
    ScrollView *contentView() const { return m_contentView; }
    RichTextLabel *oilRankResultLabel() const { return m_oilRankResultLabel; }
    LDProgressView *cartypeProgressView() const { return m_cartypeProgressView; }
    // The ring's value, the four totals (fuel, cost, mileage, speed) and the four counts
    // (deceleration, acceleration, braking, turns).
    QStringList shownValues() const;

    void viewWillAppear(bool animated) override;
    void refreshData();
    void getData();
    void reset();
    void refreshNormalUI();
    void refreshChartUI();
    void refreshWebview();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;
    void webViewDidFinishLoad(WebView *webView) override;

private:
    void setUP();
    bool isCurrent(KZHttpConnection *connection) const;

    QPointer<NavigationController> m_naviVC;
    QDateTime m_statisticsMonth;
    bool m_initialized = false;
    std::optional<VehicleFuelAna> m_fuelAnalyze;
    std::optional<VehicleSummary> m_summary;
    QStringList m_contentDayMileX;
    QList<float> m_contentDayMileY;
    QPointer<MonthPickWidget> m_widget;
    QPointer<ScrollView> m_contentView;
    QPointer<Label> m_progressViewDataLabel;
    QPointer<Label> m_oilWearLabel;
    QPointer<Label> m_costLabel;
    QPointer<Label> m_mileLabel;
    QPointer<Label> m_averageSpeedLabel;
    QPointer<WebView> m_chartWebview;
    QPointer<Button> m_moreButton;
    QPointer<RichTextLabel> m_oilRankResultLabel;
    QPointer<RichTextLabel> m_displacementRankResultLabel;
    QPointer<LDProgressView> m_cartypeProgressView;
    QPointer<LDProgressView> m_dispalceProgressView;
    QPointer<Label> m_decelerate;
    QPointer<Label> m_speed;
    QPointer<Label> m_brake;
    QPointer<Label> m_around;
};
