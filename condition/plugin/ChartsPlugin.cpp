// velmor_charts: the statistics charts' backend on QtCharts. Links Qt only.
#include "StatisticsChartBackend.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>

namespace {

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
            axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            axis->setLabelsFont(font);
            axis->setTitleFont(font);
            axis->setLabelsColor(ink);
            axis->setLinePenColor(ink);
            axis->setGridLineVisible(false);
        }
        c->addAxis(m_axes[XAxis], Qt::AlignBottom);
        c->addAxis(m_axes[YAxis], Qt::AlignLeft);
        setRenderHint(QPainter::Antialiasing);
        setStyleSheet(QStringLiteral("background: transparent"));
    }

    QWidget *widget() override { return this; }
    void setTitle(const QString &title) override { chart()->setTitle(title); }
    void setAxisTitle(Axis axis, const QString &title) override { m_axes[axis]->setTitleText(title); }
    void setAxisMinorTicks(Axis axis, int count) override { m_axes[axis]->setMinorTickCount(count); }

    void setAxisCategories(Axis which, double from, double to, const QList<Category> &labels) override
    {
        QCategoryAxis *axis = m_axes[which];
        for (const QString &label : axis->categoriesLabels())
            axis->remove(label);
        axis->setStartValue(from);
        axis->setRange(from, to);
        for (const Category &label : labels)
            axis->append(label.second, label.first);
    }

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

    void setBarValues(int series, const QList<double> &values) override
    {
        if (QBarSet *set = barSet(series)) {
            set->remove(0, set->count());
            set->append(values);
        }
    }

    void setPoints(int series, const QList<QPointF> &points) override
    {
        if (auto *xy = qobject_cast<QXYSeries *>(m_series.value(series).first))
            xy->replace(points);
    }

    int count(int series) const override
    {
        if (QBarSet *set = barSet(series))
            return int(set->count());
        if (auto *xy = qobject_cast<QXYSeries *>(m_series.value(series).first))
            return int(xy->count());
        return 0;
    }

private:
    int add(QAbstractSeries *series, QBarSet *set)
    {
        chart()->addSeries(series);
        series->attachAxis(m_axes[XAxis]);
        series->attachAxis(m_axes[YAxis]);
        m_series.append({series, set});
        return int(m_series.size() - 1);
    }

    QBarSet *barSet(int series) const { return m_series.value(series).second; }

    QCategoryAxis *m_axes[2] = {};
    QList<QPair<QAbstractSeries *, QBarSet *>> m_series;
};

} // namespace

class ChartsPlugin : public QObject, public ChartBackendFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ChartBackendFactory_iid)
    Q_INTERFACES(ChartBackendFactory)
public:
    ChartBackend *createChart(QWidget *parent, const QFont &font, const QColor &ink) override
    {
        return new ChartWidget(parent, font, ink);
    }
};

#include "ChartsPlugin.moc"
