#include "StatisticsCharts.h"

#include "FenwoldImage.h"
#include "ImageView.h"
#include "Utility.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxLabels = 1000;

QColor chartColor(const QString &hex)
{
    return Utility::CPTColorWithHexString(hex);
}

// Tick locations from the range's start every `interval` up to its end.
QList<double> ticks(const PlotRange &range, double interval)
{
    QList<double> out;
    if (interval <= 0)
        return {range.location};
    const double end = range.location + range.length + interval * 1e-9;
    for (double at = range.location; at <= end && out.size() < kMaxLabels; at += interval)
        out.append(at);
    return out;
}

void setCategories(QCategoryAxis *axis, const QList<AxisLabel> &labels, const PlotRange &range)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(range.location);
    axis->setRange(range.location, range.location + range.length);
    for (const AxisLabel &label : labels) {
        // Category labels must differ from each other; a hidden one is blank.
        axis->append(label.shown ? label.text : u" "_s.repeated(axis->count() + 1), label.location);
    }
}

} // namespace

StatisticsChartViewController::StatisticsChartViewController(const QRectF &frame, QObject *parent)
    : ViewController(parent)
    , m_frame(frame)
{
}

QList<AxisLabel> StatisticsChartViewController::xAxisLabels() const
{
    QList<AxisLabel> labels;
    for (double at : ticks(m_xRange, m_xMajor))
        labels.append({at, QString::asprintf("%d", int(at)), at > 0});
    return labels;
}

QList<AxisLabel> StatisticsChartViewController::yAxisLabels() const
{
    QList<AxisLabel> labels;
    for (double at : ticks(m_yRange, m_yMajor))
        labels.append({at, QString::asprintf("%.0f ", at), true});
    return labels;
}

void StatisticsChartViewController::loadView()
{
    auto *v = new QWidget;
    v->setGeometry(m_frame.toRect());
    auto *card = new ImageView(v);
    card->setImage(Fenwold::Image::stretchable(Fenwold::Image::imageNamed(u"cell_frame_bottom"_s), 5, 5));
    card->setGeometry(5, 0, v->width() - 10, v->height());

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    QFont titleFont;
    titleFont.setPixelSize(12);
    m_chart->setTitleFont(titleFont);
    m_chart->setTitleBrush(Qt::black);
    m_xAxis = new QCategoryAxis;
    m_yAxis = new QCategoryAxis;
    for (QCategoryAxis *axis : {m_xAxis, m_yAxis}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        axis->setLabelsFont(titleFont);
        axis->setTitleFont(titleFont);
        axis->setLabelsColor(Qt::black);
        axis->setLinePenColor(Qt::black);
        axis->setGridLineVisible(false);
    }
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    buildPlots();

    m_hostingView = new QChartView(m_chart, v);
    m_hostingView->setRenderHint(QPainter::Antialiasing);
    m_hostingView->setGeometry(0, 0, v->width(), v->height());
    m_hostingView->setStyleSheet(u"background: transparent"_s);
    setView(v);
    applyToChart();
    reloadPlots();
}

void StatisticsChartViewController::refresh(const QList<PlotPoint> &data, const QDateTime &month,
                                            const PlotRange &x, const PlotRange &y)
{
    m_dataForPlot = data;
    m_xRange = x;
    m_yRange = y;
    m_statisticsMonth = month;
    if (const std::optional<TypeSettings> settings = settingsForType(m_chartType)) {
        m_graphTitle = settings->titleFormat.arg(month.toString(u"MM"_s));
        m_xTitle = u"日期(日)"_s;
        m_xCrossing = y.location;
        m_yTitle = settings->yTitle;
        m_leftPadding = settings->leftPadding;
        m_yTitleOffset = settings->yTitleOffset;
        m_xMajor = int(x.length / 10);
        m_xMinor = std::max(0, int(x.length / 10 - 1));
        m_yMajor = y.length / 5;
        m_yMinor = 4;
    }
    applyToChart();
    reloadPlots();
}

void StatisticsChartViewController::applyToChart()
{
    if (!m_chart)
        return;
    m_chart->setTitle(m_graphTitle);
    m_xAxis->setTitleText(m_xTitle);
    m_yAxis->setTitleText(m_yTitle);
    m_xAxis->setMinorTickCount(m_xMinor);
    m_yAxis->setMinorTickCount(m_yMinor);
    setCategories(m_xAxis, xAxisLabels(), m_xRange);
    setCategories(m_yAxis, yAxisLabels(), m_yRange);
}

// ---------------------------------------------------------------------------------------------

BarChartViewController::BarChartViewController(const QRectF &frame, QObject *parent)
    : StatisticsChartViewController(frame, parent)
{
    setTitle(u"柱图统计"_s);
    m_graphTitle = u"柱图统计表"_s;
    m_xRange = {0, 11};
    m_yRange = {0, 1};
    m_yMajor = 0.1;
    m_yMinor = 0;
}

std::optional<StatisticsChartViewController::TypeSettings> BarChartViewController::settingsForType(int type) const
{
    switch (type) {
    case 2184:
        return TypeSettings{u"%1月 日里程统计柱图"_s, u"日里程(公里)"_s, 60, 35};
    case 2185:
        return TypeSettings{u"%1月 日耗油量统计柱图"_s, u"日耗油量(升)"_s, 55, 30};
    case 2186:
        return TypeSettings{u"%1月 日耗油费统计柱图"_s, u"日耗油费(元)"_s, 55, 30};
    default:
        return std::nullopt;
    }
}

void BarChartViewController::refreshViewWithData(const QList<PlotPoint> &data, const QDateTime &date,
                                                 const PlotRange &xRange, const PlotRange &yRange)
{
    refresh(data, date, xRange, yRange);
}

QList<double> BarChartViewController::barValues() const
{
    int last = int(m_xRange.location + m_xRange.length);
    for (const PlotPoint &p : m_dataForPlot)
        last = std::max(last, p.x);
    QList<double> values(std::clamp(last + 1, 0, kMaxLabels), 0.0);
    for (const PlotPoint &p : m_dataForPlot)
        if (p.x >= 0 && p.x < values.size())
            values[p.x] = p.y;
    return values;
}

void BarChartViewController::buildPlots()
{
    auto *series = new QStackedBarSeries;
    m_barSet = new QBarSet(u"Bar Plot 1"_s);
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, chartColor(u"#4F7EB9"_s));
    gradient.setColorAt(1, chartColor(u"#2F5E99"_s));
    m_barSet->setBrush(gradient);
    m_barSet->setPen(QPen(Qt::black, 0.6));
    series->append(m_barSet);
    m_chart->addSeries(series);
    series->attachAxis(m_xAxis);
    series->attachAxis(m_yAxis);
}

void BarChartViewController::reloadPlots()
{
    if (!m_barSet)
        return;
    m_barSet->remove(0, m_barSet->count());
    m_barSet->append(barValues());
}

// ---------------------------------------------------------------------------------------------

LineChartViewController::LineChartViewController(const QRectF &frame, QObject *parent)
    : StatisticsChartViewController(frame, parent)
{
    setTitle(u"线性统计"_s);
    m_graphTitle = u"线性统计表"_s;
    m_xRange = {0, 12};
    m_yRange = {300, 3};
    m_xCrossing = 300;
    m_yMajor = 0.5;
    m_yMinor = 5;
    m_leftPadding = 65;
    m_yTitleOffset = 40;
}

std::optional<StatisticsChartViewController::TypeSettings> LineChartViewController::settingsForType(int type) const
{
    if (type == 2184)
        return TypeSettings{u"%1月 百公里油耗趋势图"_s, u"百公里油耗(升/百公里)"_s, 55, 30};
    return std::nullopt;
}

void LineChartViewController::refreshViewWithData(const QList<PlotPoint> &data, const QDateTime &date,
                                                  const PlotRange &xRange, const PlotRange &yRange,
                                                  const std::optional<PlotPoint> &maxData,
                                                  const std::optional<PlotPoint> &minData)
{
    m_maxData = maxData;
    m_minData = minData;
    refresh(data, date, xRange, yRange);
}

int LineChartViewController::linePlotPointCount() const
{
    return m_line ? int(m_line->count()) : 0;
}

void LineChartViewController::buildPlots()
{
    const auto dots = [this](const QString &name, qreal size, const QString &fill) {
        auto *series = new QScatterSeries;
        series->setName(name);
        series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        series->setMarkerSize(size);
        series->setColor(chartColor(fill));
        series->setBorderColor(Qt::black);
        m_chart->addSeries(series);
        series->attachAxis(m_xAxis);
        series->attachAxis(m_yAxis);
        return series;
    };
    m_line = new QLineSeries;
    m_line->setName(u"line plot"_s);
    m_line->setPen(QPen(chartColor(u"#4F7EB9"_s), 1));
    m_chart->addSeries(m_line);
    m_line->attachAxis(m_xAxis);
    m_line->attachAxis(m_yAxis);
    m_dots = dots(u"line plot dots"_s, 3, u"#4F7EB9"_s);
    m_maxPlot = dots(u"max plot"_s, 5, u"#FF6600"_s);
    m_minPlot = dots(u"min plot"_s, 5, u"#4AA102"_s);
}

void LineChartViewController::reloadPlots()
{
    if (!m_line)
        return;
    QList<QPointF> points;
    for (const PlotPoint &p : m_dataForPlot)
        points.append(QPointF(p.x, p.y));
    m_line->replace(points);
    m_dots->replace(points);
    m_maxPlot->clear();
    m_minPlot->clear();
    if (maxPlotRecordCount())
        m_maxPlot->append(m_maxData->x, m_maxData->y);
    if (minPlotRecordCount())
        m_minPlot->append(m_minData->x, m_minData->y);
}
