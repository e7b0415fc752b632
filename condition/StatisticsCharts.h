#pragma once

#include "ViewController.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <optional>

class ChartBackend;

// One day's value of a statistics chart: the day of the month and the value.
struct PlotPoint
{
    int x = 0;
    double y = 0;
    bool operator==(const PlotPoint &o) const = default;
};

// A start and a length on one axis.
struct PlotRange
{
    double location = 0;
    double length = 0;
    bool operator==(const PlotRange &o) const = default;
};

// A label the chart draws at a tick.
struct AxisLabel
{
    double location = 0;
    QString text;
    bool shown = true;
    bool operator==(const AxisLabel &o) const = default;
};

// What the bar and the line chart share: a card holding a chart of day values, the ranges, titles,
// ticks and labels set by chart type at each refresh. Never pushed: the owner places view(). The
// chart itself is drawn by the plugin velmor_charts, opened when the first chart view loads; without
// it the card stays empty.
class StatisticsChartViewController : public ViewController
{
    Q_OBJECT
public:
    QRectF frame() const { return m_frame; }
    int chartType() const { return m_chartType; }
    void setChartType(int type) { m_chartType = type; }
    const QList<PlotPoint> &dataForPlot() const { return m_dataForPlot; }

    QString graphTitle() const { return m_graphTitle; }
    QString xAxisTitle() const { return m_xTitle; }
    QString yAxisTitle() const { return m_yTitle; }
    PlotRange xRange() const { return m_xRange; }
    PlotRange yRange() const { return m_yRange; }
    double xMajorInterval() const { return m_xMajor; }
    int xMinorTicks() const { return m_xMinor; }
    double yMajorInterval() const { return m_yMajor; }
    int yMinorTicks() const { return m_yMinor; }
    double xCrossing() const { return m_xCrossing; }
    double plotAreaLeftPadding() const { return m_leftPadding; }
    double yTitleOffset() const { return m_yTitleOffset; }
    // Labels at every major tick: "%d" on x (none at 0 or below), "%.0f " on y.
    QList<AxisLabel> xAxisLabels() const;
    QList<AxisLabel> yAxisLabels() const;
    // The chart the plugin made (a child of view()), nullptr before the view loads or without the plugin.
    QWidget *chartWidget() const { return m_chartWidget; }

    void loadView() override;

protected:
    struct TypeSettings
    {
        QString titleFormat; // "%1" is the month
        QString yTitle;
        double leftPadding;
        double yTitleOffset;
    };

    StatisticsChartViewController(const QRectF &frame, QObject *parent);
    // The settings of `type` for this chart, none for a type it does not know.
    virtual std::optional<TypeSettings> settingsForType(int type) const = 0;
    virtual void buildPlots() = 0;
    // Feeds the series to the plots.
    virtual void reloadPlots() = 0;
    void refresh(const QList<PlotPoint> &data, const QDateTime &month, const PlotRange &x, const PlotRange &y);
    void applyToChart();
    // The chart's backend while its widget lives.
    ChartBackend *backend() const { return m_chartWidget ? m_backend : nullptr; }

    QRectF m_frame;
    int m_chartType = 2184;
    QList<PlotPoint> m_dataForPlot;
    QDateTime m_statisticsMonth;
    QString m_graphTitle;
    QString m_xTitle = QStringLiteral("X坐标轴(x)");
    QString m_yTitle = QStringLiteral("Y坐标轴(y)");
    PlotRange m_xRange;
    PlotRange m_yRange;
    double m_xMajor = 1;
    int m_xMinor = 2;
    double m_yMajor = 1;
    int m_yMinor = 0;
    double m_xCrossing = 0;
    double m_leftPadding = 55;
    double m_yTitleOffset = 25;
    QPointer<QWidget> m_chartWidget;
    ChartBackend *m_backend = nullptr;
};

// Bars of a day series: mileage (2184), fuel (2185) or cost (2186).
class BarChartViewController : public StatisticsChartViewController
{
    Q_OBJECT
public:
    explicit BarChartViewController(const QRectF &frame = {}, QObject *parent = nullptr);

    void refreshViewWithData(const QList<PlotPoint> &data, const QDateTime &date, const PlotRange &xRange,
                             const PlotRange &yRange);
    // The bar heights by day index, as fed to the chart.
    QList<double> barValues() const;

protected:
    std::optional<TypeSettings> settingsForType(int type) const override;
    void buildPlots() override;
    void reloadPlots() override;

private:
    int m_bars = -1;
};

// Consumption per 100 km as a line through a dot per day, the highest and lowest day marked.
class LineChartViewController : public StatisticsChartViewController
{
    Q_OBJECT
public:
    explicit LineChartViewController(const QRectF &frame = {}, QObject *parent = nullptr);

    void refreshViewWithData(const QList<PlotPoint> &data, const QDateTime &date, const PlotRange &xRange,
                             const PlotRange &yRange, const std::optional<PlotPoint> &maxData,
                             const std::optional<PlotPoint> &minData);
    // Records of the "max plot" and "min plot": the mark only while the series has points.
    int maxPlotRecordCount() const { return m_maxData && !m_dataForPlot.isEmpty() ? 1 : 0; }
    int minPlotRecordCount() const { return m_minData && !m_dataForPlot.isEmpty() ? 1 : 0; }
    int linePlotPointCount() const;

protected:
    std::optional<TypeSettings> settingsForType(int type) const override;
    void buildPlots() override;
    void reloadPlots() override;

private:
    std::optional<PlotPoint> m_maxData;
    std::optional<PlotPoint> m_minData;
    int m_line = -1;
    int m_dots = -1;
    int m_maxPlot = -1;
    int m_minPlot = -1;
};
