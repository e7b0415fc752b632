// velmor_charts: the statistics charts' backend on QtCharts. Links Qt only.
#include "StatisticsChartBackend.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QStackedBarSeries>

namespace {

// A chart view whose series are addressed by the number their add call returned. Both axes are
// category axes, which place labels at free values; the minor ticks are painted on top from
// m_majorTicks and m_minorTicks.
class ChartWidget final : public QChartView, public ChartBackend
{
public:
    ChartWidget(QWidget *parent, const QFont &font, const QColor &ink)
        : QChartView(new QChart, parent)
    {
        QChart *c = chart();
        c->legend()->hide();
        c->setBackgroundVisible(false);
        c->setMargins(QMargins(0, 0, 0, 0));
        c->setTitleFont(font);
        c->setTitleBrush(ink);
        for (QCategoryAxis *&axis : m_axes) {
            axis = new QCategoryAxis;
            // Puts a label at its own value; by default it would be centred in the interval before
            // it.
            axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            axis->setLabelsFont(font);
            axis->setTitleFont(font);
            axis->setLabelsColor(ink);
            axis->setLinePenColor(ink);
            axis->setGridLineVisible(false);
        }
        // The chart takes ownership of the axes here, and they have to belong to it before add()
        // attaches a series to them.
        c->addAxis(m_axes[XAxis], Qt::AlignBottom);
        c->addAxis(m_axes[YAxis], Qt::AlignLeft);
        setRenderHint(QPainter::Antialiasing);
        setStyleSheet(QStringLiteral("background: transparent"));
    }

    QWidget *widget() override { return this; }
    void setTitle(const QString &title) override { chart()->setTitle(title); }
    void setAxisTitle(Axis axis, const QString &title) override { m_axes[axis]->setTitleText(title); }
    void setAxisMinorTicks(Axis axis, int count) override
    {
        // A category axis draws no minor ticks of its own: drawForeground() does.
        m_axes[axis]->setMinorTickCount(count);
        // A negative count is kept as 0, for which minorTicks() returns nothing. The ticks are
        // painted by this view, so it has to ask for the repaint itself.
        m_minorTicks[axis] = std::max(0, count);
        viewport()->update();
    }

    void setAxisCategories(Axis which, double from, double to, const QList<Category> &labels) override
    {
        QCategoryAxis *axis = m_axes[which];
        // Old labels go first because a category axis refuses a label text it already has. The
        // loop walks a copied list, so removing during it is fine.
        for (const QString &label : axis->categoriesLabels())
            axis->remove(label);
        // Set before the appends so that the first category begins at the axis's start.
        axis->setStartValue(from);
        axis->setRange(from, to);
        for (const Category &label : labels)
            axis->append(label.second, label.first);
        // Taken from the argument, not from the axis: a value whose label the axis refuses, such
        // as a repeated text, still counts as a major tick.
        m_majorTicks[which].clear();
        for (const Category &label : labels)
            m_majorTicks[which].append(label.first);
        viewport()->update();
    }

    // Each call makes a series holding a single set, so one number identifies one set of bars. The
    // set is kept beside its series because values are changed through the set.
    int addBars(const QString &name, const QBrush &brush, const QPen &pen) override
    {
        auto *series = new QStackedBarSeries;
        auto *set = new QBarSet(name);
        set->setBrush(brush);
        set->setPen(pen);
        series->append(set);
        return add(series, set);
    }

    int addLine(const QString &name, const QPen &pen) override
    {
        auto *series = new QLineSeries;
        series->setName(name);
        series->setPen(pen);
        return add(series, nullptr);
    }

    int addDots(const QString &name, double size, const QColor &fill, const QColor &border) override
    {
        auto *series = new QScatterSeries;
        series->setName(name);
        series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        series->setMarkerSize(size);
        series->setColor(fill);
        series->setBorderColor(border);
        return add(series, nullptr);
    }

    // Replaces all the bars. A value's place in the list is its x position, so the first bar
    // stands around x = 0 and the third around x = 2. A number that isn't a bar series is ignored.
    void setBarValues(int series, const QList<double> &values) override
    {
        if (QBarSet *set = barSet(series)) {
            set->remove(0, set->count());
            set->append(values);
        }
    }

    void setPoints(int series, const QList<QPointF> &points) override
    {
        // Lines and dots are both QXYSeries, so one cast serves both; for bars or an unknown
        // number it gives null and nothing happens. replace() swaps the whole list in one step
        // instead of updating point by point.
        if (auto *xy = qobject_cast<QXYSeries *>(m_series.value(series).first))
            xy->replace(points);
    }

    // Tries the bar set first, then the points; an unknown number counts as 0.
    int count(int series) const override
    {
        if (QBarSet *set = barSet(series))
            return int(set->count());
        if (auto *xy = qobject_cast<QXYSeries *>(m_series.value(series).first))
            return int(xy->count());
        return 0;
    }

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override
    {
        QChartView::drawForeground(painter, rect);
        // plotArea() is in the chart's coordinates but the painter works in the scene's, hence the
        // mapping.
        const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
        if (plot.isEmpty())
            return;
        painter->save();
        // Without smoothing, the short one-pixel ticks stay sharp. restore() below puts the
        // painter's settings back.
        painter->setRenderHint(QPainter::Antialiasing, false);
        for (Axis which : {XAxis, YAxis}) {
            const QValueAxis *axis = m_axes[which];
            painter->setPen(axis->linePen());
            const double span = axis->max() - axis->min();
            // An empty or reversed range has no positions to compute, and a span of zero would
            // divide by zero.
            if (span <= 0)
                continue;
            for (double at : minorTicks(which)) {
                // f is the share of the axis covered. On a range of 0 to 24 the value 6 gives
                // 0.25, so a plot 240 wide is marked 60 from its left edge. Vertically the share
                // is subtracted from the bottom, since y grows downwards.
                const double f = (at - axis->min()) / span;
                if (which == XAxis) {
                    const qreal x = plot.left() + f * plot.width();
                    painter->drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kMinorTickLength));
                } else {
                    const qreal y = plot.bottom() - f * plot.height();
                    painter->drawLine(QPointF(plot.left() - kMinorTickLength, y), QPointF(plot.left(), y));
                }
            }
        }
        painter->restore();
    }

private:
    static constexpr qreal kMinorTickLength = 3;

    // The minor tick values: `count` evenly between each two majors, continued past the last major
    // up to the axis's end.
    QList<double> minorTicks(Axis which) const
    {
        const QList<double> &majors = m_majorTicks[which];
        const int count = m_minorTicks[which];
        QList<double> out;
        // The spacing comes from the first two majors, so there must be two and they must rise;
        // otherwise step would not be positive and the loop could not reach the end.
        if (count <= 0 || majors.size() < 2 || majors.at(1) <= majors.at(0))
            return out;
        // Majors 0, 6, 12 with count 2 and an axis end of 14 give a step of 2 and the ticks 2, 4,
        // 8, 10 and 14; every third step falls on a major and is left out. The first spacing is
        // used along the whole axis.
        const double step = (majors.at(1) - majors.at(0)) / (count + 1);
        // The small allowance keeps a tick that lies exactly on the end when rounding puts it
        // slightly above.
        const double end = m_axes[which]->max() + step * 1e-6;
        // The size limit bounds the work when the step is tiny compared with the range.
        for (int i = 1; out.size() < 10000; ++i) {
            const double at = majors.first() + i * step;
            if (at > end)
                break;
            if (i % (count + 1) != 0)
                out.append(at);
        }
        return out;
    }

    // The series must be in the chart before attachAxis() can link it to the chart's axes. The
    // returned number is its index in m_series; nothing is removed from that list, so numbers stay
    // valid as long as the chart.
    int add(QAbstractSeries *series, QBarSet *set)
    {
        chart()->addSeries(series);
        series->attachAxis(m_axes[XAxis]);
        series->attachAxis(m_axes[YAxis]);
        m_series.append({series, set});
        return int(m_series.size() - 1);
    }

    // value() yields a pair of null pointers for an index out of range, so callers need just a
    // null test.
    QBarSet *barSet(int series) const { return m_series.value(series).second; }

    // Indexed by Axis, as are the next two arrays, so XAxis and YAxis have to be 0 and 1.
    QCategoryAxis *m_axes[2] = {};
    int m_minorTicks[2] = {};
    QList<double> m_majorTicks[2];
    QList<QPair<QAbstractSeries *, QBarSet *>> m_series;
};

} // namespace

// The object Qt's plugin loader creates; callers reach it through the ChartBackendFactory
// interface. As Q_OBJECT stands in a .cpp file, the moc include at the end is required.
class ChartsPlugin : public QObject, public ChartBackendFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ChartBackendFactory_iid)
    Q_INTERFACES(ChartBackendFactory)
public:
    ChartBackend *createChart(QWidget *parent, const QFont &font, const QColor &ink) override
    {
        // With a parent given, the widget is destroyed along with that parent, and the returned
        // ChartBackend pointer ends with it.
        return new ChartWidget(parent, font, ink);
    }
};

#include "ChartsPlugin.moc"
