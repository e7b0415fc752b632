/*
 * Prepares titles, axis ranges, tick labels and data for a bar chart and a line chart, and hands
 * them to a drawing backend loaded from a plugin. The base class holds the shared state and the
 * flow: loadView creates the backend and calls buildPlots once for the series, and refresh stores
 * new data and then pushes axes and points through applyToChart and reloadPlots. The subclasses
 * supply the settings per chart type, the series and the conversion of points. The series numbers
 * from buildPlots are needed by reloadPlots, so that order must hold. Without a backend the values
 * are still stored, but nothing is drawn.
 */
#include "StatisticsCharts.h"

#include "FenwoldImage.h"
#include "ImageView.h"
#include "ModulePlugin.h"
#include "StatisticsChartBackend.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

namespace {

// Upper limit for both the ticks of an axis and the bars of a chart, so an extreme range or
// interval cannot build a huge list.
constexpr int kMaxLabels = 1000;

QColor chartColor(const QString &hex)
{
    return Utility::CPTColorWithHexString(hex);
}

// Tick locations from the range's start every `interval` up to its end.
QList<double> ticks(const PlotRange &range, double interval)
{
    QList<double> out;
    // A zero interval would repeat the same location until the cap, so only the start is returned.
    if (interval <= 0)
        return {range.location};
    // The small allowance keeps the last tick when rounding errors add up: three steps of 0.1 come
    // to slightly more than 0.3.
    const double end = range.location + range.length + interval * 1e-9;
    for (double at = range.location; at <= end && out.size() < kMaxLabels; at += interval)
        out.append(at);
    return out;
}

void setCategories(ChartBackend *chart, ChartBackend::Axis axis, const QList<AxisLabel> &labels,
                   const PlotRange &range)
{
    QList<ChartBackend::Category> categories;
    for (const AxisLabel &label : labels) {
        // Category labels must differ from each other; a hidden one is blank.
        categories.append({label.location, label.shown ? label.text : u" "_s.repeated(categories.size() + 1)});
    }
    // A range is a start and a length, while the axis wants two ends: {300, 3} becomes 300 to 303.
    chart->setAxisCategories(axis, range.location, range.location + range.length, categories);
}

// The plugin's factory, loaded on the first call; nullptr (warned once) when it cannot be loaded.
ChartBackendFactory *chartPlugin()
{
    return ModulePlugin::load<ChartBackendFactory>(u"velmor_charts"_s, u"statistics charts are left empty"_s);
}

} // namespace

StatisticsChartViewController::StatisticsChartViewController(const QRectF &frame, QObject *parent)
    : ViewController(parent)
    , m_frame(frame)
{
}

// Labels are cut to whole numbers, and those at 0 or below are marked hidden, so the origin has a
// tick without text.
QList<AxisLabel> StatisticsChartViewController::xAxisLabels() const
{
    QList<AxisLabel> labels;
    for (double at : ticks(m_xRange, m_xMajor))
        labels.append({at, QString::asprintf("%d", int(at)), at > 0});
    return labels;
}

// Every tick is labelled, including the start of the range. The trailing space is part of the
// text.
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

    // If the plugin cannot be loaded, the view consists of the card background alone and the rest
    // of loadView still runs.
    if (ChartBackendFactory *plugin = chartPlugin()) {
        QFont titleFont;
        titleFont.setPixelSize(12);
        m_backend = plugin->createChart(v, titleFont, Qt::black);
        m_chartWidget = m_backend->widget();
        m_chartWidget->setGeometry(0, 0, v->width(), v->height());
        // Must follow the assignment of m_backend, which buildPlots uses, and come before
        // reloadPlots, which needs the series numbers.
        buildPlots();
    }
    setView(v);
    // Pushes whatever the fields hold by now, either the constructor's defaults or data stored by
    // an earlier refresh.
    applyToChart();
    reloadPlots();
}

// Data and ranges are always replaced, but titles and tick intervals change only for a type that
// settingsForType knows; otherwise the former ones stay.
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
        // Cut to a whole number so that x ticks fall on whole days: a length of 31 gives a tick
        // every 3 days with 2 minor ones between. Below a length of 10 this is 0, and ticks then
        // returns only the start of the range.
        m_xMajor = int(x.length / 10);
        m_xMinor = std::max(0, int(x.length / 10 - 1));
        // Five equal steps, so a range of 0 to 50 is labelled at 0, 10, 20, 30, 40 and 50.
        m_yMajor = y.length / 5;
        m_yMinor = 4;
    }
    applyToChart();
    reloadPlots();
}

void StatisticsChartViewController::applyToChart()
{
    ChartBackend *chart = backend();
    if (!chart)
        return;
    chart->setTitle(m_graphTitle);
    chart->setAxisTitle(ChartBackend::XAxis, m_xTitle);
    chart->setAxisTitle(ChartBackend::YAxis, m_yTitle);
    chart->setAxisMinorTicks(ChartBackend::XAxis, m_xMinor);
    chart->setAxisMinorTicks(ChartBackend::YAxis, m_yMinor);
    setCategories(chart, ChartBackend::XAxis, xAxisLabels(), m_xRange);
    setCategories(chart, ChartBackend::YAxis, yAxisLabels(), m_yRange);
}

// ---------------------------------------------------------------------------------------------

BarChartViewController::BarChartViewController(const QRectF &frame, QObject *parent)
    : StatisticsChartViewController(frame, parent)
{
    setTitle(u"柱图统计"_s);
    m_graphTitle = u"柱图统计表"_s;
    // These ranges and intervals apply until refresh replaces them.
    m_xRange = {0, 11};
    m_yRange = {0, 1};
    m_yMajor = 0.1;
    m_yMinor = 0;
}

// The %1 in a title is filled by refresh with the two-digit month. The line chart uses the number
// 2184 too, with a different title, so the meaning of a type depends on the class.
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

// Turns points into a list indexed by x, where an x without a point is 0. A range of {0, 11} gives
// 12 values, and a point beyond the range lengthens the list up to the cap. Points with a negative
// x or past the cap are skipped, and of two points with the same x the later one wins.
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
    QLinearGradient gradient(0, 0, 1, 0);
    // The gradient's coordinates are fractions of the shape being filled, so 0 to 1 runs across
    // its full width whatever its size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, chartColor(u"#4F7EB9"_s));
    gradient.setColorAt(1, chartColor(u"#2F5E99"_s));
    m_bars = backend()->addBars(u"Bar Plot 1"_s, gradient, QPen(Qt::black, 0.6));
}

void BarChartViewController::reloadPlots()
{
    if (ChartBackend *chart = backend())
        chart->setBarValues(m_bars, barValues());
}

// ---------------------------------------------------------------------------------------------

LineChartViewController::LineChartViewController(const QRectF &frame, QObject *parent)
    : StatisticsChartViewController(frame, parent)
{
    setTitle(u"线性统计"_s);
    m_graphTitle = u"线性统计表"_s;
    m_xRange = {0, 12};
    // Starts at 300 with a length of 3, so the axis covers 300 to 303 and the crossing below
    // matches its lower end.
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

// The extremes have to be stored before refresh is called, because refresh redraws at once and
// reloadPlots reads them.
void LineChartViewController::refreshViewWithData(const QList<PlotPoint> &data, const QDateTime &date,
                                                  const PlotRange &xRange, const PlotRange &yRange,
                                                  const std::optional<PlotPoint> &maxData,
                                                  const std::optional<PlotPoint> &minData)
{
    m_maxData = maxData;
    m_minData = minData;
    refresh(data, date, xRange, yRange);
}

// Asks the chart what it holds rather than counting m_dataForPlot, so the answer is 0 when there
// is no chart.
int LineChartViewController::linePlotPointCount() const
{
    ChartBackend *chart = backend();
    return chart ? chart->count(m_line) : 0;
}

// The order of these calls is the drawing order: the line lies lowest, its dots above it, and the
// larger max and min markers on top.
void LineChartViewController::buildPlots()
{
    ChartBackend *chart = backend();
    m_line = chart->addLine(u"line plot"_s, QPen(chartColor(u"#4F7EB9"_s), 1));
    m_dots = chart->addDots(u"line plot dots"_s, 3, chartColor(u"#4F7EB9"_s), Qt::black);
    m_maxPlot = chart->addDots(u"max plot"_s, 5, chartColor(u"#FF6600"_s), Qt::black);
    m_minPlot = chart->addDots(u"min plot"_s, 5, chartColor(u"#4AA102"_s), Qt::black);
}

void LineChartViewController::reloadPlots()
{
    ChartBackend *chart = backend();
    if (!chart)
        return;
    QList<QPointF> points;
    for (const PlotPoint &p : m_dataForPlot)
        points.append(QPointF(p.x, p.y));
    chart->setPoints(m_line, points);
    chart->setPoints(m_dots, points);
    // An empty list clears the marker left from earlier data. The point is read without a check,
    // so the record counts passed below may be non-zero only when the matching optional holds a
    // value.
    const auto mark = [](const std::optional<PlotPoint> &p, bool shown) {
        return shown ? QList<QPointF>{QPointF(p->x, p->y)} : QList<QPointF>{};
    };
    chart->setPoints(m_maxPlot, mark(m_maxData, maxPlotRecordCount()));
    chart->setPoints(m_minPlot, mark(m_minData, minPlotRecordCount()));
}
