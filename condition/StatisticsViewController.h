#pragma once

#include "BaseViewController.h"
#include "MonthPickWidget.h"
#include "MultiNavigationView.h"
#include "ScrollView.h"
#include "StatisticsCharts.h"
#include "WebView.h"

#include <QPointer>
#include <optional>


// "车辆概况统计": one vehicle's month, four day-by-day charts (consumption per 100 km, mileage,
// fuel, cost) with the month's figures, and a web page charting the four driving events. Tabs and
// swipes pick the page, the month bar the month.
class StatisticsViewController : public BaseViewController,
                                 public MultiNavigationDelegate,
                                 public ScrollViewDelegate,
                                 public WebViewDelegate
{
    Q_OBJECT
public:
    enum Tag { SummaryTag = 1000, FourEmerTag = 1001 };
    static constexpr int stripHeight = 34;
    static constexpr int pickerHeight = 48;
    static constexpr int pageCount = 5;

    explicit StatisticsViewController(QObject *parent = nullptr);

    // The top of a value axis for a series maximum (truncated first, then rounded up by size).
    static int rangeFit(float value);
    // A chart page's argument: the list as pretty-printed JSON, in Base64.
    static QString chartArgument(const QJsonArray &list);
    // The page with both placeholders replaced.
    static QString chartPage(bool smallScreen, float divHeight);

    QString vehicleId() const { return m_vehicleId; }
    QDateTime statisticsMonth() const { return m_statisticsMonth; }
    // Stores the date only when its month differs from the stored one.
    void setStatisticsMonth(const QDateTime &date);

    float totalMile() const { return m_totalMile; }
    float avgHKMFuel() const { return m_avgHKMFuel; }
    const QList<PlotPoint> &hKMFuelDataForPlot() const { return m_hKMFuelDataForPlot; }
    const QList<PlotPoint> &dayMileDataForPlot() const { return m_dayMileDataForPlot; }
    std::optional<PlotPoint> maxHKMFuel() const { return m_maxHKMFuel; }
    std::optional<PlotPoint> minHKMFuel() const { return m_minHKMFuel; }
    PlotRange xRange() const { return m_xRange; }
    PlotRange yRangeHKMFuel() const { return m_yRangeHKMFuel; }
    PlotRange yRangeDayMile() const { return m_yRangeDayMile; }
    PlotRange yRangeDayFuel() const { return m_yRangeDayFuel; }
    PlotRange yRangeDayFuelCost() const { return m_yRangeDayFuelCost; }
    QStringList dayArray() const { return m_dayArray; }
    // The value labels in page order: per 100 km, total and average mileage, total and average
    // fuel, cost.
    QList<Label *> valueLabels() const;

    MultiNavigationView *subNavigationView() const { return m_subNavigationView; }
    ScrollView *plotContainer() const { return m_plotContainer; }
    LineChartViewController *avgOilChart() const { return m_avgOilChart; }
    BarChartViewController *totalMileChart() const { return m_totalMileChart; }
    BarChartViewController *totalOilChart() const { return m_totalOilChart; }
    BarChartViewController *fuleCostChart() const { return m_fuleCostChart; }
    WebView *webview() const { return m_webview; }
    MonthPickWidget *monthPicker() const { return m_monthPicker; }

    void viewDidLoad() override;
    void getStatisticsData();
    void getFourEmerSummaryData();
    void onStatiscsDataResponseSuccess(const QJsonObject &reply);
    void onFourDataResponseSuccess(const QJsonObject &reply);
    void resetChartWithNilData();
    void onDataChangeRefreshView();
    void refreshWebview();
    void refreshWebviewNilData();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;
    void onVehicleChoiced(const Notification &notification) override;

    void multiNavigationItemClick(MultiNavigationView *view, MultiNavigationItemView *itemView, int itemIndex) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView *scrollView) override;
    void webViewDidFinishLoad(WebView *webView) override;

private:
    void send(const QJsonObject &envelope, int tag);
    // Whether a reply still belongs to the month and vehicle shown.
    bool isCurrent(KZHttpConnection *connection) const;

    QString m_vehicleId;
    QDateTime m_statisticsMonth;
    float m_totalMile = -1;
    float m_totalFuel = -1;
    float m_avgHKMFuel = -1;
    float m_avgFuel = -1;
    float m_avgMile = -1;
    float m_fuelCost = -1;
    QList<PlotPoint> m_hKMFuelDataForPlot;
    QList<PlotPoint> m_dayMileDataForPlot;
    QList<PlotPoint> m_dayFuelDataForPlot;
    QList<PlotPoint> m_dayFuelCostDataForPlot;
    std::optional<PlotPoint> m_maxHKMFuel;
    std::optional<PlotPoint> m_minHKMFuel;
    PlotRange m_xRange;
    PlotRange m_yRangeHKMFuel;
    PlotRange m_yRangeDayMile;
    PlotRange m_yRangeDayFuel;
    PlotRange m_yRangeDayFuelCost;
    QList<int> m_hAccelerateTimesArray;
    QList<int> m_hDecelerateTimesArray;
    QList<int> m_hBrakeTimesArray;
    QList<int> m_hSwerveTimesArray;
    QStringList m_dayArray;

    QPointer<MultiNavigationView> m_subNavigationView;
    QPointer<ScrollView> m_plotContainer;
    QPointer<LineChartViewController> m_avgOilChart;
    QPointer<BarChartViewController> m_totalMileChart;
    QPointer<BarChartViewController> m_totalOilChart;
    QPointer<BarChartViewController> m_fuleCostChart;
    QPointer<WebView> m_webview;
    QPointer<MonthPickWidget> m_monthPicker;
    QPointer<Label> m_avgHKMFuelLabel;
    QPointer<Label> m_totalMileLable;
    QPointer<Label> m_avgMileLable;
    QPointer<Label> m_totalFuelLable;
    QPointer<Label> m_avgFuelLabel;
    QPointer<Label> m_fuelCostLable;
};
