/*
 * Checks the vehicle statistics screen from its parts up to the whole: the charts and the plugin
 * they load, the tab strip, the axis range rule, the web page text, then the screen fed with
 * canned replies. The part tests build a chart or strip directly and read back its state or its
 * drawn pixels. The screen tests go through a shared stage that fixes the clock, the vehicle, the
 * replies and a fake web view before the screen is created, then follow requests out and values,
 * chart ranges and page scripts back. The plugin test has to stay first, because it checks what
 * the process has not yet mapped.
 */
#include "BaseWebViewController.h"
#include "Button.h"
#include "FakeWebView.h"
#include "Label.h"
#include "MonthPickWidget.h"
#include "MultiNavigationView.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "StatisticsCharts.h"
#include "StatisticsViewController.h"
#include "TestMain.h"
#include "WithoutPlugins.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// The month here reaches many expected values: "2014-06" in the requests and "06月" in the chart
// titles. The chart tests pass it as the month to draw, the stage sets it as the current time.
const QDateTime kNow(QDate(2014, 6, 20), QTime(9, 0));

// The fixture's four event series for days 1 and 2 of June, as the page must get them.
const QString kFixtureScript = u"createChart('WwogICAgIjEiLAogICAgIjIiCl0K','WwogICAgewogICAgICAgICJkYXRhIjogWwogICAgICAgICAgICAyLAogICAgICAgICAgICAwCiAgICAgICAgXSwKICAgICAgICAibmFtZSI6ICLmgKXliqDpgJ8iCiAgICB9LAogICAgewogICAgICAgICJkYXRhIjogWwogICAgICAgICAgICAxLAogICAgICAgICAgICAwCiAgICAgICAgXSwKICAgICAgICAibmFtZSI6ICLmgKXlh4/pgJ8iCiAgICB9LAogICAgewogICAgICAgICJkYXRhIjogWwogICAgICAgICAgICAwLAogICAgICAgICAgICAxCiAgICAgICAgXSwKICAgICAgICAibmFtZSI6ICLmgKXliLnovaYiCiAgICB9LAogICAgewogICAgICAgICJkYXRhIjogWwogICAgICAgICAgICAzLAogICAgICAgICAgICAwCiAgICAgICAgXSwKICAgICAgICAibmFtZSI6ICLmgKXovazlvK8iCiAgICB9Cl0K','06');"_s;

// Notes the strip's selection from inside the callback, so a test can tell that the delegate hears
// of a tap before the selection moves: the pair (4, 0) means tab 4 was tapped while tab 0 was
// still selected.
struct Taps : MultiNavigationDelegate
{
    QList<QPair<int, int>> seen; // (index tapped, selection at that moment)
    void multiNavigationItemClick(MultiNavigationView *view, MultiNavigationItemView *, int index) override
    {
        seen.append({index, view->currentSelectedIndex()});
    }
};

// The day is passed as text, not as a date, so a test can also hand in one that does not parse,
// such as "30". Fuel and cost are fixed because no check here depends on them.
QJsonObject dayRecord(const QString &day, double hKMFuel, double mile)
{
    return {{u"day"_s, day}, {u"hKMFuel"_s, hKMFuel}, {u"dayMile"_s, mile}, {u"dayFuel"_s, 1}, {u"fuelCost"_s, 2}};
}

// The total mileage stays 100 even for an empty day list, so a screen that then shows "--" does so
// because of the missing days, not because of a missing total.
QJsonObject summary(const QJsonArray &days)
{
    return {{u"result"_s, 0}, {u"detail"_s, QJsonObject{{u"mile"_s, 100}, {u"dayList"_s, days}}}};
}

// Decodes the n-th argument of a createChart('…','…','…') call.
QJsonDocument argument(const QString &script, int n)
{
    // Splitting at the quotes puts the arguments at the odd sections: argument 0 is section 1,
    // argument 1 is section 3. This suits the first two arguments, which are Base64 of JSON; the
    // third, the month, is plain text.
    const QString text = script.section(u'\'', 2 * n + 1, 2 * n + 1);
    return QJsonDocument::fromJson(QByteArray::fromBase64(text.toLatin1()));
}

// Gives a test the screen with its surroundings in place. The replies are served from fixture
// files, and a test may replace them later through the stage's api.
struct StatisticsStage : ScreenStage
{
    StatisticsViewController *screen = nullptr;
    FakeWebView *web = nullptr;

    // The clock, the vehicle and the replies come before the screen is created, so that whatever
    // it reads while being built or shown already has the test's values. The vehicle id V1 is what
    // the requests must carry.
    StatisticsStage()
    {
        clock.setNow(kNow);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V1"_s;
        user->setCurSelectedVechile(vehicle);
        api.replyForCmd(u"vehicleSummary"_s, FakeReply::fromFile(u"replies/VehicleSummary.json"_s));
        api.replyForCmd(u"vehicleFourEmerSummary"_s, FakeReply::fromFile(u"replies/FourEmergencySummary.json"_s));
        // Has to be set before a web view is built. The lambda also keeps the latest fake in web,
        // which is how tests finish the page load and read the scripts that were run.
        BaseWebViewController::setWebViewFactory([this] { return web = new FakeWebView; });
        screen = qobject_cast<StatisticsViewController *>(ScreenRegistry::create(u"StatisticsViewController"_s));
    }
    // The factory is shared by later screens and its lambda captures this stage, so leaving it set
    // would let a later screen write through a dangling pointer.
    ~StatisticsStage() { BaseWebViewController::setWebViewFactory({}); }
    // The texts come in the order of valueLabels(): average fuel use, total and daily distance,
    // total and daily fuel, then cost. Comparing the whole list therefore checks the order and the
    // number of labels as well as the texts.
    QStringList values() const
    {
        QStringList out;
        for (Label *label : screen->valueLabels())
            out << label->text();
        return out;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named like another
// plus _data supplies its rows. Moving a slot that loads a chart above the first test would break
// that test.
class TestVehicleStatistics : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot by its name after each test function, and after each row of a
    // data-driven one, so a test does not leave its pending deletions to the next.
    void cleanup() { VelmorTest::flushDeletes(); }

    // Runs first: nothing of the charting module is mapped until a chart view loads.
    void chartsLoadThePluginOnFirstUse()
    {
        // On Linux this file lists the libraries mapped into the process by path. A failed open
        // also gives false, but the later checks that expect true would then fail, so it can't go
        // unnoticed.
        const auto mapped = [](const QByteArray &library) {
            QFile maps(u"/proc/self/maps"_s);
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
        };
        QVERIFY(!mapped("libQt6Charts"));
        LineChartViewController line(QRectF(0, 0, 320, 300));
        // Data is set while no view exists. This must neither create the chart widget nor load the
        // plugin, and the values have to be kept until the view loads. The last argument is left
        // empty, so there is no minimum to mark.
        line.refreshViewWithData({{1, 8}, {2, 9}}, kNow, {0, 10}, {0, 25}, PlotPoint{2, 9}, std::nullopt);
        QVERIFY(!line.chartWidget());
        QVERIFY(!mapped("velmor_charts.so"));

        // Asking for the view is what loads it, and with it the plugin and the Qt Charts library.
        line.view();
        QVERIFY(mapped("velmor_charts.so"));
        QVERIFY(mapped("libQt6Charts"));
        auto *chartView = qobject_cast<QGraphicsView *>(line.chartWidget());
        // The class is asked for by name, and the cast goes to its base class from Qt Widgets, so
        // this program needs no Qt Charts header. Linking Qt Charts here would map it at start and
        // break the first check.
        QVERIFY(chartView && chartView->inherits("QChartView"));
        QCOMPARE(chartView->parentWidget(), line.view());
        QCOMPARE(chartView->size(), QSize(320, 300));

        // What was set before the view loaded reached the real chart.
        QObject *chart = nullptr;
        for (QGraphicsItem *item : chartView->scene()->items())
            if (QGraphicsObject *object = item->toGraphicsObject(); object && object->inherits("QChart"))
                chart = object;
        QVERIFY(chart);
        QCOMPARE(chart->property("title").toString(), u"06月 百公里油耗趋势图"_s);
        QStringList axisTitles, series;
        QList<QStringList> labels;
        // The axes and series are read through their Qt properties, again without the charts
        // headers. The two lists grow together, so labels 0 belongs to the day axis and labels 1
        // to the fuel axis.
        for (QObject *child : chart->findChildren<QObject *>()) {
            if (child->inherits("QCategoryAxis")) {
                axisTitles << child->property("titleText").toString();
                labels << child->property("categoriesLabels").toStringList();
            } else if (child->inherits("QAbstractSeries")) {
                series << child->property("name").toString();
            }
        }
        QCOMPARE(axisTitles, (QStringList{u"日期(日)"_s, u"百公里油耗(升/百公里)"_s}));
        QCOMPARE(labels.value(0).mid(0, 3), (QStringList{u" "_s, u"1"_s, u"2"_s})); // 0 is blank
        QCOMPARE(labels.value(1), (QStringList{u"0 "_s, u"5 "_s, u"10 "_s, u"15 "_s, u"20 "_s, u"25 "_s}));
        QCOMPARE(series, (QStringList{u"line plot"_s, u"line plot dots"_s, u"max plot"_s, u"min plot"_s}));
        QCOMPARE(line.linePlotPointCount(), 2);
        QCOMPARE(line.maxPlotRecordCount(), 1);
    }

    // A copy of this program in a folder without plugins: the charts stay empty cards and the
    // reason is warned once.
    void chartsWithoutThePlugin()
    {
        // This slot runs in two processes. With plugins present it starts the copy with this same
        // slot and passes on its result, with the copy's output as the failure text. The copy
        // finds no plugins and goes on below.
        if (VelmorTest::pluginsPresent()) {
            QByteArray output;
            QVERIFY2(VelmorTest::runWithoutPlugins("chartsWithoutThePlugin", &output), output.constData());
            return;
        }
        // Has to be registered before the first view loads, as that is when the warning comes. Qt
        // Test also fails the slot if the expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^statistics charts are left empty: cannot load velmor_charts"_s));
        LineChartViewController line(QRectF(0, 0, 320, 300));
        QCOMPARE(line.view()->size(), QSize(320, 300));
        QVERIFY(!line.chartWidget());
        line.refreshViewWithData({{1, 8}}, kNow, {0, 10}, {0, 25}, PlotPoint{1, 8}, PlotPoint{1, 8});
        QCOMPARE(line.graphTitle(), u"06月 百公里油耗趋势图"_s);
        // With no chart there are no plotted points, yet the title and the count for the maximum
        // mark still follow the data that was set.
        QCOMPARE(line.linePlotPointCount(), 0);
        QCOMPARE(line.maxPlotRecordCount(), 1);

        // From here on a second warning of this kind fails the test. The bar chart is another
        // class with its own view, so this shows that the warning is given once for the process
        // and not once per chart.
        QTest::failOnWarning(QRegularExpression(u"statistics charts"_s));
        BarChartViewController bar(QRectF(0, 0, 320, 300));
        bar.view();
        bar.refreshViewWithData({{3, 4}}, kNow, {0, 10}, {0, 25});
        QVERIFY(!bar.chartWidget());
        QCOMPARE(bar.barValues().value(3), 4.0);
    }

    // Four tabs share the width evenly, 320 / 4 = 80, so the fourth starts at 240 and nothing
    // scrolls. A fifth tab changes the divisor to 4.4: tabs become about 72.7 wide and the content
    // about 363.6, more than the strip shows. Earlier tabs are narrowed too, as the check on tab 0
    // proves.
    void stripNarrowsOnceTheTabsOverflow()
    {
        FakeClock clock;
        MultiNavigationView strip(320, 34, 4, 0);
        for (int i = 0; i < 4; ++i)
            strip.addItem(u"T%1"_s.arg(i), false);
        QCOMPARE(strip.items().at(3)->frame(), QRectF(240, 0, 80, 34));
        QCOMPARE(strip.container()->contentSize().width(), 320.0);
        strip.addItem(u"T4"_s, true);
        QCOMPARE(strip.items().at(4)->frame().left(), 4 * 320 / 4.4);
        QCOMPARE(strip.items().at(0)->frame().width(), 320 / 4.4);
        QCOMPARE(strip.container()->contentSize().width(), 5 * 320 / 4.4);
        QCOMPARE(strip.selectedBackgroundFrame().width(), 82.0);
        // The strip itself is never shown, so isVisible() would be false whatever the tab does.
        // isVisibleTo() asks whether the tip would show if the strip did.
        QVERIFY(strip.items().at(4)->tipView()->isVisibleTo(&strip));
        strip.addItem(u"很长很长很长很长很长的标签"_s, false);
        QVERIFY(strip.items().at(5)->contentTextView()->clipsAtEnd());
        QVERIFY(!strip.items().at(5)->contentTextView()->showsWholeText());

        // The same rule with another tab count: three tabs of 320 / 3 end exactly at the right
        // edge, so the full width holds until the count is exceeded.
        MultiNavigationView three(320, 44, 3, 0);
        for (int i = 0; i < 3; ++i)
            three.addItem(u"T%1"_s.arg(i), false);
        QCOMPARE(three.items().at(2)->frame().right(), 320.0);
        QCOMPARE(three.container()->contentSize().width(), 320.0);
    }

    // Moves the fake clock by 400 after a selection so that the sliding background reaches its
    // place without real waiting.
    void stripTaps()
    {
        FakeClock clock;
        MultiNavigationView strip(320, 34, 4, 0);
        Taps taps;
        strip.setNavigationDelegate(&taps);
        for (int i = 0; i < 5; ++i)
            strip.addItem(u"T%1"_s.arg(i), false);
        strip.setCurrentSelectedIndex(0);
        clock.advance(400);

        strip.items().at(4)->click();
        // The delegate is told first and the selection changes afterwards, hence index 4 together
        // with the old selection 0.
        QCOMPARE(taps.seen.last(), qMakePair(4, 0));
        QCOMPARE(strip.currentSelectedIndex(), 4);
        QVERIFY(strip.items().at(4)->isSelected());
        QVERIFY(!strip.items().at(0)->isSelected());
        clock.advance(400);
        QCOMPARE(strip.selectedBackgroundFrame().left(), strip.items().at(4)->frame().left());
        QVERIFY(strip.container()->contentOffset().x() > 0); // scrolled the fifth tab into view

        // A tap on the tab already selected starts no animation, and an index past the last tab, 9
        // of 0 to 4, leaves the selection as it was.
        strip.items().at(4)->click();
        QVERIFY(!strip.isAnimating());
        strip.setCurrentSelectedIndex(9);
        QCOMPARE(strip.currentSelectedIndex(), 4);
    }

    // The interval widens with the length so that labels stay readable, and the minor ticks fill
    // the gap to one tick a day: an interval of 3 leaves 2 minor ticks, an interval of 1 leaves
    // none.
    void chartTicks_data()
    {
        QTest::addColumn<double>("xLength");
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("minor");
        QTest::newRow("10 days") << 10.0 << 1.0 << 0;
        QTest::newRow("31 days") << 31.0 << 3.0 << 2;
        QTest::newRow("29 days") << 29.0 << 2.0 << 1;
    }
    void chartTicks()
    {
        QFETCH(double, xLength);
        BarChartViewController chart(QRectF(0, 0, 320, 300));
        chart.view();
        chart.refreshViewWithData({{1, 3}}, kNow, {0, xLength}, {0, 25});
        QTEST(chart.xMajorInterval(), "interval");
        QTEST(chart.xMinorTicks(), "minor");
        QCOMPARE(chart.graphTitle(), u"06月 日里程统计柱图"_s);
    }

    // The minor ticks show on the drawn chart: found on the pixels just outside the axis lines,
    // and nothing halfway between two ticks.
    void chartMinorTicksAreDrawn_data()
    {
        QTest::addColumn<double>("xLength");
        QTest::addColumn<int>("xMajor");
        QTest::newRow("10 days") << 10.0 << 1;
        QTest::newRow("31 days") << 31.0 << 3;
        QTest::newRow("29 days") << 29.0 << 2;
    }
    // Measures the drawn picture because the tick settings alone don't prove that anything is
    // painted. It finds the two axis lines first, then looks for ticks at places computed from
    // them, so it does not depend on fixed margins.
    void chartMinorTicksAreDrawn()
    {
        QFETCH(double, xLength);
        QFETCH(int, xMajor);
        BarChartViewController chart(QRectF(0, 0, 320, 300));
        chart.view();
        QVERIFY(chart.chartWidget());
        // No bars are passed, so none of them can be taken for an axis line or for a tick.
        chart.refreshViewWithData({}, kNow, {0, xLength}, {0, 25});
        chart.chartWidget()->resize(320, 300);
        const QImage shot = chart.chartWidget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shot.size(), QSize(320, 300)); // one pixel a point
        // Points outside the picture count as no ink. The run search relies on this when it steps
        // one past the end of a line.
        const auto ink = [&](int x, int y) {
            return shot.rect().contains(x, y) && qAlpha(shot.pixel(x, y)) > 100 && qGray(shot.pixel(x, y)) < 140;
        };
        // The axis lines: the longest dark row and column runs.
        struct Run { int at = -1, from = 0, to = -1; };
        // A run is closed by the first pixel without ink, so the loop goes on to i == length,
        // where ink() is false, to close one that touches the edge. The starting Run has length 0,
        // and of equal runs the first stays.
        const auto longestRun = [&](bool rows) {
            const int lines = rows ? shot.height() : shot.width();
            const int length = rows ? shot.width() : shot.height();
            Run best;
            for (int line = 0; line < lines; ++line)
                for (int i = 0, from = 0; i <= length; ++i)
                    if (!(rows ? ink(i, line) : ink(line, i))) {
                        // For dark pixels 40 to 309 the run closes at i = 310 with from = 40: its
                        // length is 310 - 40 = 270, and it is stored as 40 to 309.
                        if (i - from > best.to - best.from + 1)
                            best = {line, from, i - 1};
                        from = i + 1;
                    }
            return best;
        };
        const Run xAxis = longestRun(true);
        const Run yAxis = longestRun(false);
        // Requires more than 150 pixels of a 320 by 300 picture, so that a letter or a tick is not
        // taken for an axis when the lines are missing.
        QVERIFY2(xAxis.to - xAxis.from > 150 && yAxis.to - yAxis.from > 150, "axis lines not found");
        // The plot's edges: the axis lines (ticks reach out of the plot, not along the lines).
        const int left = yAxis.at, right = xAxis.to, bottom = xAxis.at, top = yAxis.from;
        // A tick at a value: ink 2 to 3 pixels outside the axis line, within a pixel of its place.
        const auto tickOnX = [&](double day) {
            // With left 50, right 300 and 10 days, day 3 lies at 50 + 0.3 * 250 = 125. The pixel
            // either side is tried as well, since rounding here and in the drawing may differ by
            // one.
            const int x = qRound(left + day / xLength * (right - left));
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(x + dx, xAxis.at + 2) && ink(x + dx, xAxis.at + 3))
                    return true;
            return false;
        };
        const auto tickOnY = [&](double value) {
            // Pixel rows count downwards, so the value is taken off the bottom: with bottom 250
            // and top 50, value 5 of 25 lies at 250 - 0.2 * 200 = 210.
            const int y = qRound(bottom - value / 25 * (bottom - top));
            for (int dy = -1; dy <= 1; ++dy)
                if (ink(yAxis.at - 2, y + dy) && ink(yAxis.at - 3, y + dy))
                    return true;
            return false;
        };
        const int xMinor = xMajor - 1; // one tick a day
        for (int day = 1; day < int(xLength); ++day) {
            // Days on a major tick are left out, as this test is about the ticks between them.
            // With a major interval of 1 each day is a major one, so just the check for stray
            // ticks remains.
            if (day % xMajor != 0 && xMinor > 0)
                QVERIFY2(tickOnX(day), qPrintable(u"no minor tick at day %1"_s.arg(day)));
            // Half a day is far enough from a tick even in the tightest case: 31 days over some
            // 150 pixels are about 4.8 apart, so the middle is about 2.4 away, beyond the one
            // pixel of tolerance.
            QVERIFY2(!tickOnX(day + 0.5), qPrintable(u"a tick at day %1.5"_s.arg(day)));
        }
        for (int value = 1; value < 25; ++value) {
            if (value % 5 != 0)
                QVERIFY2(tickOnY(value), qPrintable(u"no minor tick at %1"_s.arg(value)));
            QVERIFY2(!tickOnY(value + 0.5), qPrintable(u"a tick at %1.5"_s.arg(value)));
        }
    }

    // Zero is labelled on the value axis but hidden on the day axis, where there is no day 0; its
    // label stays in the list with shown set to false.
    void chartLabelsAndMarks()
    {
        LineChartViewController line(QRectF(0, 0, 320, 300));
        line.view();
        line.refreshViewWithData({{1, 8}, {2, 9}}, kNow, {0, 10}, {0, 25}, PlotPoint{2, 9}, PlotPoint{1, 8});
        QStringList yTexts;
        for (const AxisLabel &label : line.yAxisLabels()) {
            yTexts << label.text;
            QVERIFY(label.shown);
        }
        QCOMPARE(yTexts, (QStringList{u"0 "_s, u"5 "_s, u"10 "_s, u"15 "_s, u"20 "_s, u"25 "_s}));
        const QList<AxisLabel> x = line.xAxisLabels();
        QCOMPARE(x.first(), (AxisLabel{0, u"0"_s, false}));
        QCOMPARE(x.at(3), (AxisLabel{3, u"3"_s, true}));
        QCOMPARE(line.maxPlotRecordCount(), 1);
        QCOMPARE(line.linePlotPointCount(), 2);

        // The maximum and minimum are passed again but the data is empty, so neither may be marked
        // on a chart without a line.
        line.refreshViewWithData({}, kNow, {0, 10}, {0, 10}, PlotPoint{2, 9}, PlotPoint{1, 8});
        QCOMPARE(line.maxPlotRecordCount(), 0);
        QCOMPARE(line.minPlotRecordCount(), 0);

        BarChartViewController other;
        // The type is set before the view loads. This one gets the general title and axis text in
        // place of those of the monthly charts, while ranges and bars work as before.
        other.setChartType(2190);
        other.view();
        other.refreshViewWithData({{3, 4}}, kNow, {0, 10}, {0, 25});
        QCOMPARE(other.graphTitle(), u"柱图统计表"_s);
        QCOMPARE(other.xAxisTitle(), u"X坐标轴(x)"_s);
        QCOMPARE(other.yRange(), (PlotRange{0, 25}));
        QCOMPARE(other.barValues().value(3), 4.0);
    }

    // The values sit on both sides of each step. A limit fits itself, 100 gives 100, and 101 moves
    // on to 150. The fraction does not count: 25.7 still gives 25 and 0.5 falls in the lowest
    // range, 10.
    void rangeFit_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("top");
        const QList<QPair<float, int>> cases{{0.5f, 10},     {1, 25},         {25, 25},       {25.7f, 25},
                                             {26, 50},       {100, 100},      {101, 150},     {1000, 1000},
                                             {1001, 1500},   {10000, 10000},  {10001, 15000}, {100000, 100000},
                                             {100001, 150000}};
        // %g prints six significant digits, just enough to give 100000 and 100001 different row
        // names.
        for (const auto &[value, top] : cases)
            QTest::addRow("%g", double(value)) << value << top;
    }
    void rangeFit()
    {
        QFETCH(float, value);
        QTEST(StatisticsViewController::rangeFit(value), "top");
    }

    // A whole height must come out without decimals, 324px, and a fractional one must keep them,
    // 310.5px, since the number goes straight into the page's style text.
    void chartPagePlaceholders()
    {
        const QString small = StatisticsViewController::chartPage(true, 324);
        QVERIFY(small.contains(u"modifyContainerPosition = true;"_s));
        QVERIFY(small.contains(u"height: 324px"_s));
        const QString other = StatisticsViewController::chartPage(false, 310.5f);
        QVERIFY(other.contains(u"modifyContainerPosition = false;"_s));
        QVERIFY(other.contains(u"height: 310.5px"_s));
        QVERIFY(!other.contains(u"http"_s)); // local scripts only
    }

    // Follows one normal visit in order: the first request on showing, the values and chart ranges
    // from its reply, the second round when the page has loaded, then tabs and pages.
    void screenLoadsTheMonth()
    {
        StatisticsStage stage;
        QVERIFY(stage.show(stage.screen));
        StatisticsViewController *screen = stage.screen;
        QVERIFY(stage.web);
        QCOMPARE(stage.web->loadedHtml.size(), 1);
        QCOMPARE(stage.values(), QStringList(6, u"--"_s));

        QCOMPARE(stage.sent(u"vehicleSummary"_s).first().params(),
                 (QJsonObject{{u"month"_s, u"2014-06"_s}, {u"today"_s, u"1"_s}, {u"vehicleId"_s, u"V1"_s},
                              {u"verifyContract"_s, u"1"_s}}));
        // The reply arrives through the event loop, so the first label is waited for. The others
        // are compared at once, which requires that one reply fills the labels together.
        QTRY_COMPARE(stage.values().first(), u"8.2 L/100KM"_s);
        QCOMPARE(stage.values(), (QStringList{u"8.2 L/100KM"_s, u"858.0 KM"_s, u"28.6 KM"_s, u"70.5 L"_s,
                                              u"2.3 L"_s, u"528.8 元"_s}));
        QCOMPARE(screen->xRange(), (PlotRange{0, 10}));
        QCOMPARE(screen->maxHKMFuel(), (PlotPoint{3, 8.5}));
        QCOMPARE(screen->minHKMFuel(), (PlotPoint{2, 0}));
        QCOMPARE(screen->yRangeDayMile(), (PlotRange{0, 50}));
        QCOMPARE(screen->avgOilChart()->linePlotPointCount(), 3);

        // The page loaded: both commands, then the script after an emptied cache.
        stage.web->finishLoad();
        QCOMPARE(stage.sent(u"vehicleFourEmerSummary"_s).first().params(),
                 (QJsonObject{{u"month"_s, u"2014-06"_s}, {u"vehicleId"_s, u"V1"_s}}));
        QTRY_COMPARE(stage.web->scripts.size(), 1);
        QCOMPARE(stage.web->scripts.first(), kFixtureScript);
        QCOMPARE(stage.web->cacheClearedAt, QList<int>{0});
        // Finishing the page load asks for the summary again, so with the one sent on showing
        // there are two.
        QCOMPARE(stage.sent(u"vehicleSummary"_s, 2).size(), 2);

        // Tabs and pages follow each other.
        screen->subNavigationView()->items().at(2)->click();
        QCOMPARE(screen->plotContainer()->contentOffset().x(), 2.0 * screen->plotContainer()->width());
        QCOMPARE(screen->subNavigationView()->currentSelectedIndex(), 2);
        // A fling that stops before page 4's middle: the scroll picked 4, the end snaps back to 3.
        screen->plotContainer()->setContentOffset(QPointF(3.6 * screen->plotContainer()->width(), 0));
        QCOMPARE(screen->subNavigationView()->currentSelectedIndex(), 4);
        // Setting the offset does not end a fling, so the end is reported by hand. While
        // scrolling, 3.6 pages rounds to 4; at the end the whole pages passed count, which is 3,
        // and the tab has to follow.
        screen->scrollViewDidEndDecelerating(screen->plotContainer());
        QCOMPARE(screen->plotContainer()->contentOffset().x(), 3.0 * screen->plotContainer()->width());
        QCOMPARE(screen->subNavigationView()->currentSelectedIndex(), 3);
    }

    void dayAxisAndEmptyReplies()
    {
        StatisticsStage stage;
        QVERIFY(stage.show(stage.screen));
        StatisticsViewController *screen = stage.screen;
        // -1 stands for no total received yet. The fixture's reply has to be in before replies are
        // handed over directly, or it could arrive later and overwrite them.
        QTRY_VERIFY(screen->totalMile() != -1);

        // The later day comes first on purpose. The day axis stays at 10 although day 30 is in the
        // list, so it does not follow the largest day. The mileage range does follow the largest
        // value: 60 gives 75.
        screen->onStatiscsDataResponseSuccess(summary({dayRecord(u"2014-06-30"_s, 9, 5),
                                                       dayRecord(u"2014-06-01"_s, 9, 60)}));
        QCOMPARE(screen->xRange(), (PlotRange{0, 10}));
        QCOMPARE(screen->maxHKMFuel(), (PlotPoint{30, 9})); // a tie keeps the earlier record
        QCOMPARE(screen->yRangeDayMile(), (PlotRange{0, 75}));
        screen->onStatiscsDataResponseSuccess(summary({dayRecord(u"2014-06-05"_s, 9, 5)}));
        QCOMPARE(screen->xRange(), (PlotRange{0, 10}));
        screen->onStatiscsDataResponseSuccess(summary({dayRecord(u"2014-06-30"_s, 9, 5), dayRecord(u"30"_s, 1, 1)}));
        QCOMPARE(screen->xRange(), (PlotRange{0, 31}));
        QCOMPARE(screen->hKMFuelDataForPlot().size(), 1); // an unreadable day is skipped

        screen->onStatiscsDataResponseSuccess(summary({}));
        QCOMPARE(stage.values(), QStringList(6, u"--"_s));
        QCOMPARE(screen->avgOilChart()->maxPlotRecordCount(), 0);
        QVERIFY(screen->maxHKMFuel()); // kept, not drawn

        // The record has a count but no day, so it adds nothing: the day list is empty and the
        // series have no data. The page still gets its four named series, so it can draw an empty
        // chart.
        screen->onFourDataResponseSuccess(QJsonObject{
            {u"detail"_s, QJsonObject{{u"dayList"_s, QJsonArray{QJsonObject{{u"rapidAccNum"_s, 4}}}}}}});
        const QString script = stage.web->scripts.last();
        QCOMPARE(argument(script, 0).array(), QJsonArray());
        QCOMPARE(argument(script, 1).array().size(), 4);
        QCOMPARE(argument(script, 1).array().at(2).toObject(),
                 (QJsonObject{{u"name"_s, u"急刹车"_s}, {u"data"_s, QJsonArray()}}));
    }

    void monthAndVehicleChanges()
    {
        StatisticsStage stage;
        QVERIFY(stage.show(stage.screen));
        StatisticsViewController *screen = stage.screen;
        QCOMPARE(stage.sent(u"vehicleSummary"_s).size(), 1);
        QTRY_VERIFY(screen->totalMile() != -1);
        // Forgets the requests sent on showing, so that the checks below see just those caused by
        // the month picker.
        stage.api.clearRequests();

        // The same month again sends nothing; another month sends both.
        screen->monthPicker()->onDateSelected(QDateTime(QDate(2014, 6, 1), QTime(0, 0)), nullptr);
        // Gives a request sent by mistake time to appear; without the wait the empty list would
        // prove little.
        QTest::qWait(50);
        QVERIFY(stage.api.requests().isEmpty());
        const QDateTime stored = screen->statisticsMonth();
        screen->setStatisticsMonth(QDateTime(QDate(2014, 6, 3), QTime(0, 0)));
        QCOMPARE(screen->statisticsMonth(), stored);

        // A reply for a month left meanwhile is dropped: May answers late, April at once.
        stage.api.resetReplies();
        // Each command gets the same body, with a total that tells the months apart: 111 for May,
        // 222 for the others. QJsonObject values are copies, so the changed detail has to be put
        // back into the body.
        stage.api.setHandler([](const RecordedRequest &request) {
            const bool may = request.params().value(u"month"_s).toString() == u"2014-05"_s;
            FakeReply reply = FakeReply::json(summary({dayRecord(u"2014-04-02"_s, 1, 1)}));
            QJsonObject body = QJsonDocument::fromJson(reply.body).object();
            QJsonObject detail = body.value(u"detail"_s).toObject();
            detail.insert(u"mile"_s, may ? 111 : 222);
            body.insert(u"detail"_s, detail);
            return FakeReply::json(body).delayed(may ? 300 : 0);
        });
        screen->monthPicker()->btnPrev()->click();
        QCOMPARE(stage.sent(u"vehicleSummary"_s).first().params().value(u"month"_s), u"2014-05"_s);
        QCOMPARE(stage.sent(u"vehicleFourEmerSummary"_s).size(), 1);
        screen->monthPicker()->btnPrev()->click();
        QTRY_COMPARE(screen->totalMile(), 222.f);
        // Longer than May's delay of 300 ms, so its reply has arrived by the next check. If it
        // were not dropped, the total would now be 111.
        QTest::qWait(400);
        QTRY_COMPARE(stage.api.inFlight(), 0);
        QCOMPARE(screen->totalMile(), 222.f);

        // A vehicle change asks for both pages; none clears both.
        stage.api.clearRequests();
        auto other = std::make_shared<Vehicle>();
        other->objId = u"V2"_s;
        // The stage's user keeps V1, so V2 can reach the requests only through the notification's
        // value.
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(other));
        QCOMPARE(stage.sent(u"vehicleSummary"_s).first().params().value(u"vehicleId"_s), u"V2"_s);
        QCOMPARE(stage.sent(u"vehicleFourEmerSummary"_s).first().params().value(u"vehicleId"_s), u"V2"_s);
        // Counted beforehand because earlier replies have run scripts too. The post without a
        // vehicle must add exactly one, and the checks follow without waiting, so the clearing has
        // to happen during the post.
        const int scripts = int(stage.web->scripts.size());
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced);
        QCOMPARE(stage.values(), QStringList(6, u"--"_s));
        QCOMPARE(stage.web->scripts.size(), scripts + 1);
    }
};

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
VELMOR_TEST_MAIN(TestVehicleStatistics)
#include "tst_vehicle_statistics.moc"
