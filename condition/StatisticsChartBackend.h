#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <QtPlugin>

// What the statistics charts draw with, implemented by the chart plugin (velmor_charts) so that
// the charting module is only loaded once a chart is shown. Qt and std types only.

// One chart in a widget: a category x axis at the bottom and a category y axis on the left, no
// legend, transparent background, and any number of series drawn against both axes. The object
// lives as long as its widget (it is the widget).
class ChartBackend
{
public:
    enum Axis { XAxis, YAxis };
    // A label of a category axis: the value it stands at and its text (texts must differ).
    using Category = QPair<double, QString>;

    virtual ~ChartBackend() = default;

    virtual QWidget *widget() = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setAxisTitle(Axis axis, const QString &title) = 0;
    virtual void setAxisMinorTicks(Axis axis, int count) = 0;
    // Replaces the axis's range and labels.
    virtual void setAxisCategories(Axis axis, double from, double to, const QList<Category> &labels) = 0;

    // Series, numbered from 0 in the order they are added; later ones are drawn on top.
    // A set of stacked bars, one per x index.
    virtual int addBars(const QString &name, const QBrush &brush, const QPen &pen) = 0;
    virtual int addLine(const QString &name, const QPen &pen) = 0;
    // Round markers of `size` pixels.
    virtual int addDots(const QString &name, double size, const QColor &fill, const QColor &border) = 0;
    // The bar heights by x index (bars), or the points (line, dots).
    virtual void setBarValues(int series, const QList<double> &values) = 0;
    virtual void setPoints(int series, const QList<QPointF> &points) = 0;
    // The values or points the series holds now.
    virtual int count(int series) const = 0;
};

// The plugin's root object.
class ChartBackendFactory
{
public:
    virtual ~ChartBackendFactory() = default;
    // A new chart whose widget is a child of `parent`; titles and labels in `font` and `ink`.
    virtual ChartBackend *createChart(QWidget *parent, const QFont &font, const QColor &ink) = 0;
};

#define ChartBackendFactory_iid "org.velmor.ChartBackendFactory/1.0"
Q_DECLARE_INTERFACE(ChartBackendFactory, ChartBackendFactory_iid)
