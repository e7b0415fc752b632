/*
 * Fetches a month's vehicle summary and driving-event counts and spreads them over four native
 * charts, their figures and a chart drawn by JavaScript in a web page. viewDidLoad builds the
 * views and shows them empty; after that the month bar, a vehicle choice or the finished page load
 * sends requests through send(). A reply or failure counts only while isCurrent() finds its month
 * and vehicle unchanged, so both members must be set before a request goes out. Replies fill the
 * data members, from which onDataChangeRefreshView and refreshWebview redraw. Tabs and scrolled
 * pages share one index, which the scroll and tab callbacks keep in step.
 */
#include "StatisticsViewController.h"

#include "BaseWebViewController.h"
#include "Clock.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "FenwoldLabel.h"
#include "FenwoldScreen.h"
#include "FenwoldString.h"
#include "FenwoldView.h"
#include "KZHttpConnection.h"
#include "Label.h"
#include "ModelMapper.h"
#include "MonthPickWidget.h"
#include "NetProtocolDict.h"
#include "ScreenRegistry.h"
#include "StatisticsReplies.h"
#include "TabBarController.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <climits>

using namespace Qt::StringLiterals;

VELMOR_REGISTER_SCREEN(StatisticsViewController)

namespace {

// Used in the requests, in the data attached to them and to compare months, so two dates count as
// equal whenever year and month agree, whatever the day or time.
const QString kMonthFormat = u"yyyy-MM"_s;
const QString kDayFormat = u"yyyy-MM-dd"_s;
// Resource path in QFile form; putting "qrc" in front turns the same text into the base URL of the
// web page.
const QString kPageFolder = u":/fourEmerSummary.bundle/"_s;

// -1 is the "no figure" marker set by resetChartWithNilData and gives "--", while 0 is a real
// value and prints as such. The format goes through UTF-8, which asprintf expects and the "元"
// suffix needs.
QString figure(float value, const QString &format)
{
    return value == -1.0f ? u"--"_s : QString::asprintf(format.toUtf8().constData(), double(value));
}

QPixmap filled(const QString &hex, const QSizeF &size)
{
    return QPixmap::fromImage(Fenwold::Image::imageWithColor(Fenwold::Color::colorWithHexString(hex), size));
}

// Running extremes of one series, started at the integer limits.
struct Extremes
{
    // Any ordinary first value is above this start and below the other, so the first day of a
    // series becomes both its maximum and its minimum.
    float max = float(INT_MIN);
    float min = float(INT_MAX);
};

} // namespace

StatisticsViewController::StatisticsViewController(QObject *parent)
    : BaseViewController(parent)
{
}

// The step grows with the value, and exact multiples stay as they are: 25 gives 25, 26.7 is cut to
// 26 and gives 50, 101 gives 150, 1001 gives 1500. Anything below 1, including the start value of
// an untouched maximum, gives 10, so the axis never has zero length.
int StatisticsViewController::rangeFit(float value)
{
    const qint64 n = qint64(value);
    // Integer division does the rounding: for 101 and step 50, (101 + 49) / 50 is 3, times 50 is
    // 150.
    const auto roundUp = [n](qint64 step) { return int((n + step - 1) / step * step); };
    if (n < 1)
        return 10;
    if (n <= 100)
        return roundUp(25);
    if (n <= 1000)
        return roundUp(50);
    if (n <= 10000)
        return roundUp(500);
    if (n <= 100000)
        return roundUp(5000);
    return roundUp(50000);
}

// Returns an empty string when the resource cannot be opened. The height passed in is that of the
// web view's frame, so the chart's container can match it.
QString StatisticsViewController::chartPage(bool smallScreen, float divHeight)
{
    QFile file(kPageFolder + u"fourEmerSummaryChart.html"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString page = QString::fromUtf8(file.readAll());
    page.replace(u"#modifyContainerPosition#"_s, smallScreen ? u"true"_s : u"false"_s);
    page.replace(u"#divheight#"_s, QString::number(divHeight));
    return page;
}

// The JSON holds double quotes and line breaks, which Base64 removes, so the result can stand
// inside a single-quoted JavaScript string in refreshWebview.
QString StatisticsViewController::chartArgument(const QJsonArray &list)
{
    return Fenwold::String::Base64EncodedString(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
}

// With 3 May stored, passing 20 May changes nothing, while 1 June replaces the date. It sends no
// request; callers do that afterwards.
void StatisticsViewController::setStatisticsMonth(const QDateTime &date)
{
    if (date.toString(kMonthFormat) != m_statisticsMonth.toString(kMonthFormat))
        m_statisticsMonth = date;
}

// The entries are null until viewDidLoad has made the labels.
QList<Label *> StatisticsViewController::valueLabels() const
{
    return {m_avgHKMFuelLabel, m_totalMileLable, m_avgMileLable, m_totalFuelLable, m_avgFuelLabel, m_fuelCostLable};
}

void StatisticsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    setTitle(u"车辆概况统计"_s);
    Fenwold::View::setBackgroundColor(v, Fenwold::Color::colorWithHexString(u"#ECECEC"_s));
    setShowProgressHUD(true);
    const VehiclePtr vehicle = currentVehicle();
    m_vehicleId = vehicle ? vehicle->objId : QString();
    m_statisticsMonth = Clock::instance().now();

    const int w = v->width();
    const int bottom = visibleHeight();

    // Tabs.
    m_subNavigationView = new MultiNavigationView(w, stripHeight, 4, 0, v);
    m_subNavigationView->setNavigationDelegate(this);
    m_subNavigationView->setScrollEnabled(true);
    m_subNavigationView->setBackgroundColor(Qt::white);
    m_subNavigationView->setShowBottomSelectedView(false);
    const QColor darkText(Qt::black); // the platform's dark text colour
    // The order of the titles is the page order: tab n belongs to the page placed at n times the
    // width, and there must be pageCount of them.
    for (const QString &title : {u"平均油耗"_s, u"总里程"_s, u"耗油总量"_s, u"总耗油费"_s, u"四急"_s}) {
        MultiNavigationItemView *tab = m_subNavigationView->addItem(title, false);
        const QSizeF size = tab->frame().size();
        tab->setBackgroundImage(filled(u"#005bac"_s, size), MultiNavigationItemView::Selected);
        tab->setBackgroundImage(filled(u"#FFFFFF"_s, size), MultiNavigationItemView::Normal);
        tab->setImageEdgeInsets({5, 2, 5, 2});
        tab->setTextColor(darkText, MultiNavigationItemView::Normal);
        tab->setTextColor(Fenwold::Color::colorWithHexString(u"#FEFEFE"_s), MultiNavigationItemView::Selected);
    }
    m_subNavigationView->setCurrentSelectedIndex(0);
    m_subNavigationView->show();

    // Pages.
    m_plotContainer = new ScrollView(v);
    // Takes what is left between the tab strip and the month bar: a visible height of 600 leaves
    // 600 - 34 - 48 = 518. The clamp keeps the height from going negative on a very low view.
    m_plotContainer->setGeometry(0, stripHeight, w, std::max(0, bottom - stripHeight - pickerHeight));
    const int h = m_plotContainer->height();
    m_plotContainer->setContentSize(QSizeF(pageCount * w, h));
    m_plotContainer->setPagingEnabled(true);
    m_plotContainer->setScrollDelegate(this);
    m_plotContainer->setShowsHorizontalScrollIndicator(false);

    // Starts 15 below the top and ends 75 above the bottom, which leaves room for the row of
    // figures at h - 40.
    const QRectF chartFrame(0, 15, w, h - 90);
    m_avgOilChart = new LineChartViewController(chartFrame, this);
    // The line chart and the mileage bars both use 2184; each class looks the type up in its own
    // settingsForType. Types are set before the first refresh, which takes titles and paddings
    // from them.
    m_avgOilChart->setChartType(2184);
    m_totalMileChart = new BarChartViewController(chartFrame, this);
    m_totalMileChart->setChartType(2184);
    m_totalOilChart = new BarChartViewController(chartFrame, this);
    m_totalOilChart->setChartType(2185);
    m_fuleCostChart = new BarChartViewController(chartFrame, this);
    m_fuleCostChart->setChartType(2186);
    const QList<StatisticsChartViewController *> charts{m_avgOilChart, m_totalMileChart, m_totalOilChart,
                                                       m_fuleCostChart};
    // The position in the list is the page number, so it must follow the tab order. At a width of
    // 375 the fuel chart, page 2, starts at x = 750.
    for (qsizetype page = 0; page < charts.size(); ++page)
        m_plotContainer->addContentSubview(charts.at(page)->view(), chartFrame.translated(page * w, 0));

    m_webview = BaseWebViewController::createWebView();
    // Set before the page is loaded, so that webViewDidFinishLoad is received and can request the
    // data.
    m_webview->setDelegate(this);
    m_webview->setScalesPageToFit(true);
    m_webview->setAttribute(Qt::WA_TranslucentBackground);
    m_plotContainer->addContentSubview(m_webview, QRectF(4 * w, 15, w, h - 90));
    // The base URL lets relative references in the page resolve inside the resource folder.
    m_webview->loadHTMLString(chartPage(Fenwold::Screen::isSmallScreen(), float(h - 90)), QUrl(u"qrc"_s + kPageFolder));
    m_plotContainer->show();

    // Month bar.
    m_monthPicker = new MonthPickWidget(QRect(0, bottom - pickerHeight, w, pickerHeight), v);
    m_monthPicker->setCurDate(Clock::instance().now());
    m_monthPicker->setMinimumDate(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
    m_monthPicker->setMaximumDate(MonthPickWidget::currentMonthStart());
    // The block holds a guarded pointer, so a call after this controller is gone returns without
    // touching it.
    QPointer<StatisticsViewController> self(this);
    m_monthPicker->setBlock([self](MonthPickWidget *picker) {
        if (!self)
            return;
        // The month must be stored before the two requests, which read it; from then on isCurrent
        // rejects replies for the previous month.
        self->setStatisticsMonth(picker->curDate());
        self->getStatisticsData();
        self->getFourEmerSummaryData();
    });
    m_monthPicker->show();

    // Captions and values.
    const QColor valueColor = Fenwold::Color::colorWithHexString(u"649de6"_s);
    // Places a caption and its value side by side on a page and returns the value label. The
    // caption shrinks to its text and the value gets the rest of the width. At w = 375, half is
    // 177.5, so the second pair on page 1 starts at 375 + 187.5 = 562.5.
    const auto row = [&](int page, qreal x, qreal width, const QString &caption) {
        Label *captionLabel = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(0, 0, 108, 20), QColor(Qt::black));
        captionLabel->setText(caption);
        const QRect fitted = Fenwold::Label::frameFitToTextWidth(captionLabel);
        const qreal left = page * w + x;
        m_plotContainer->addContentSubview(captionLabel, QRectF(left, h - 40, fitted.width(), 20));
        Label *value = Fenwold::Label::labelDefaultWithFrameWithColor(QRect(0, 0, 10, 20), valueColor);
        m_plotContainer->addContentSubview(value,
                                           QRectF(left + fitted.width(), h - 40, width - fitted.width(), 20));
        return value;
    };
    const qreal full = w - 20;
    const qreal half = full / 2;
    m_avgHKMFuelLabel = row(0, 10, full, u"平均百公里油耗:"_s);
    m_totalMileLable = row(1, 10, half, u"月总里程:"_s);
    m_avgMileLable = row(1, 10 + half, half, u"日平均里程:"_s);
    m_totalFuelLable = row(2, 10, half, u"本月耗油量:"_s);
    m_avgFuelLabel = row(2, 10 + half, half, u"日平均耗油:"_s);
    m_fuelCostLable = row(3, 10, full, u"本月耗油费:"_s);

    // Runs once labels and charts exist, so "--" and the default axes are on screen until the
    // first reply arrives.
    resetChartWithNilData();
    const VehiclePtr now = currentVehicle();
    m_vehicleId = now ? now->objId : QString();
    // Only the summary is requested here, as the native charts do not depend on the web page; the
    // event counts are asked for in webViewDidFinishLoad.
    getStatisticsData();
}

// Attaches the month and vehicle asked for to the connection, where isCurrent reads them back when
// the answer comes.
void StatisticsViewController::send(const QJsonObject &envelope, int tag)
{
    startHttpConnectionWithRequestDataWithTagWithObject(
        envelope, tag,
        QVariantMap{{u"month"_s, m_statisticsMonth.toString(kMonthFormat)}, {u"vehicleId"_s, m_vehicleId}});
}

void StatisticsViewController::getStatisticsData()
{
    send(NetProtocolDict::vehicleSummaryWithMonthVehicleId(m_statisticsMonth.toString(kMonthFormat), m_vehicleId),
         SummaryTag);
}

void StatisticsViewController::getFourEmerSummaryData()
{
    send(NetProtocolDict::vehicleFourEmerSummaryWithMonthVehicleId(m_statisticsMonth.toString(kMonthFormat),
                                                                   m_vehicleId),
         FourEmerTag);
}

// Answers can arrive after the user has moved on to another month or vehicle. A null connection
// yields empty texts, which do not match a valid month.
bool StatisticsViewController::isCurrent(KZHttpConnection *connection) const
{
    const QVariantMap asked = connection ? connection->obj().toMap() : QVariantMap();
    return asked.value(u"month"_s).toString() == m_statisticsMonth.toString(kMonthFormat)
        && asked.value(u"vehicleId"_s).toString() == m_vehicleId;
}

void StatisticsViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (!isCurrent(connection))
        return;
    if (connection->tag() == SummaryTag)
        onStatiscsDataResponseSuccess(reply);
    else if (connection->tag() == FourEmerTag)
        onFourDataResponseSuccess(reply);
}

void StatisticsViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &)
{
    // An outdated failure must not blank the data now shown. A current one clears only the part
    // its tag stands for, leaving the other charts alone.
    if (!isCurrent(connection))
        return;
    if (connection->tag() == SummaryTag)
        resetChartWithNilData();
    else if (connection->tag() == FourEmerTag)
        refreshWebviewNilData();
}

// Collects everything in locals first and changes the members only when at least one record has a
// valid day; otherwise the screen falls back to the empty state, even if the reply carries totals.
void StatisticsViewController::onStatiscsDataResponseSuccess(const QJsonObject &reply)
{
    const VehicleSummary summary = ModelMapper::fromJson<VehicleSummary>(reply);
    const VehicleSummaryDetail &detail = summary.detail;
    QList<PlotPoint> hKMFuel, dayMile, dayFuel, cost;
    Extremes eHKMFuel, eMile, eFuel, eCost;
    std::optional<PlotPoint> maxHKMFuel, minHKMFuel;
    for (const DayListDetail &record : detail.dayList) {
        const QDate day = QDate::fromString(record.day, kDayFormat);
        if (!day.isValid())
            continue;
        const int x = day.day();
        // Updates the running extremes and reports whether this value set a new one. The
        // comparisons are strict, so among equal values the earliest record keeps the mark.
        const auto track = [](Extremes &e, double value) {
            const float v = float(value);
            const bool isMax = v > e.max;
            const bool isMin = v < e.min;
            if (isMax)
                e.max = v;
            if (isMin)
                e.min = v;
            return std::pair{isMax, isMin};
        };
        const auto [isMax, isMin] = track(eHKMFuel, record.hKMFuel);
        if (isMax)
            maxHKMFuel = PlotPoint{x, record.hKMFuel};
        if (isMin)
            minHKMFuel = PlotPoint{x, record.hKMFuel};
        track(eMile, record.dayMile);
        track(eFuel, record.dayFuel);
        track(eCost, record.fuelCost);
        hKMFuel.append({x, record.hKMFuel});
        dayMile.append({x, record.dayMile});
        dayFuel.append({x, record.dayFuel});
        cost.append({x, record.fuelCost});
    }
    // The four series are appended together, so testing one of them is enough. This also guards
    // the last() call below.
    if (dayMile.isEmpty()) {
        resetChartWithNilData();
        return;
    }
    m_maxHKMFuel = maxHKMFuel;
    m_minHKMFuel = minHKMFuel;
    m_totalMile = detail.mile;
    m_totalFuel = detail.fuel;
    m_avgHKMFuel = detail.hKMFuel;
    m_avgFuel = detail.dayFuel;
    m_avgMile = detail.dayMile;
    m_fuelCost = detail.fuelCost;
    m_hKMFuelDataForPlot = hKMFuel;
    m_dayMileDataForPlot = dayMile;
    m_dayFuelDataForPlot = dayFuel;
    m_dayFuelCostDataForPlot = cost;
    // One day of room after the last point, but at least 10: a last day of 31 gives 32, a last day
    // of 4 gives 10. It reads the last record, so it relies on the list being in day order.
    m_xRange = {0, double(std::max(dayMile.last().x + 1, 10))};
    m_yRangeHKMFuel = {0, double(rangeFit(eHKMFuel.max))};
    m_yRangeDayMile = {0, double(rangeFit(eMile.max))};
    m_yRangeDayFuel = {0, double(rangeFit(eFuel.max))};
    m_yRangeDayFuelCost = {0, double(rangeFit(eCost.max))};
    onDataChangeRefreshView();
}

void StatisticsViewController::resetChartWithNilData()
{
    // figure() turns -1 into "--" for each of the six labels.
    m_totalMile = m_totalFuel = m_avgHKMFuel = m_avgFuel = m_avgMile = m_fuelCost = -1;
    m_hKMFuelDataForPlot.clear();
    m_dayMileDataForPlot.clear();
    m_dayFuelDataForPlot.clear();
    m_dayFuelCostDataForPlot.clear();
    // Fixed ranges keep the axes drawn while there are no points to derive them from.
    m_xRange = {0, 10};
    m_yRangeHKMFuel = {0, 10};
    m_yRangeDayFuel = {0, 20};
    m_yRangeDayMile = {0, 100};
    m_yRangeDayFuelCost = {0, 100};
    onDataChangeRefreshView();
}

void StatisticsViewController::onDataChangeRefreshView()
{
    // Labels and charts are checked for null because they exist only after viewDidLoad; the data
    // members can be filled without them.
    const auto set = [](Label *label, float value, const QString &format) {
        if (label)
            label->setText(figure(value, format));
    };
    set(m_avgHKMFuelLabel, m_avgHKMFuel, u"%.1f L/100KM"_s);
    set(m_totalMileLable, m_totalMile, u"%.1f KM"_s);
    set(m_avgMileLable, m_avgMile, u"%.1f KM"_s);
    set(m_totalFuelLable, m_totalFuel, u"%.1f L"_s);
    set(m_avgFuelLabel, m_avgFuel, u"%.1f L"_s);
    set(m_fuelCostLable, m_fuelCost, u"%.1f 元"_s);
    if (m_avgOilChart)
        m_avgOilChart->refreshViewWithData(m_hKMFuelDataForPlot, m_statisticsMonth, m_xRange, m_yRangeHKMFuel,
                                           m_maxHKMFuel, m_minHKMFuel);
    if (m_totalMileChart)
        m_totalMileChart->refreshViewWithData(m_dayMileDataForPlot, m_statisticsMonth, m_xRange, m_yRangeDayMile);
    if (m_totalOilChart)
        m_totalOilChart->refreshViewWithData(m_dayFuelDataForPlot, m_statisticsMonth, m_xRange, m_yRangeDayFuel);
    if (m_fuleCostChart)
        m_fuleCostChart->refreshViewWithData(m_dayFuelCostDataForPlot, m_statisticsMonth, m_xRange,
                                             m_yRangeDayFuelCost);
}

void StatisticsViewController::onFourDataResponseSuccess(const QJsonObject &reply)
{
    const FourEmergencySummary summary = ModelMapper::fromJson<FourEmergencySummary>(reply);
    m_hAccelerateTimesArray.clear();
    m_hDecelerateTimesArray.clear();
    m_hBrakeTimesArray.clear();
    m_hSwerveTimesArray.clear();
    m_dayArray.clear();
    // The five lists run in parallel: the same index means the same day. A record whose day does
    // not parse is therefore skipped in all of them.
    for (const FourEmergencyDayListDetail &record : summary.detail.dayList) {
        if (!QDate::fromString(record.day, kDayFormat).isValid())
            continue;
        m_hAccelerateTimesArray.append(record.rapidAccNum);
        m_hDecelerateTimesArray.append(record.rapidDecNum);
        m_hSwerveTimesArray.append(record.turnNum);
        m_hBrakeTimesArray.append(record.brakeNum);
        m_dayArray.append(record.day);
    }
    refreshWebview();
}

void StatisticsViewController::refreshWebview()
{
    const QString month = m_statisticsMonth.toString(u"MM"_s);
    QJsonArray days;
    // The page gets bare day numbers: "2024-05-07" becomes "7", while the month argument keeps its
    // zero, "05".
    for (const QString &day : std::as_const(m_dayArray))
        days.append(QDate::fromString(day, kDayFormat).toString(u"d"_s));
    const auto counts = [](const QList<int> &list) {
        QJsonArray out;
        for (int n : list)
            out.append(n);
        return out;
    };
    const QJsonArray series{
        QJsonObject{{u"name"_s, u"急加速"_s}, {u"data"_s, counts(m_hAccelerateTimesArray)}},
        QJsonObject{{u"name"_s, u"急减速"_s}, {u"data"_s, counts(m_hDecelerateTimesArray)}},
        QJsonObject{{u"name"_s, u"急刹车"_s}, {u"data"_s, counts(m_hBrakeTimesArray)}},
        QJsonObject{{u"name"_s, u"急转弯"_s}, {u"data"_s, counts(m_hSwerveTimesArray)}},
    };
    if (!m_webview)
        return;
    m_webview->clearURLCache();
    // All three values go into one arg() call, which replaces the markers in a single pass, so
    // text inserted for one is not searched for the next.
    m_webview->evaluateJavaScript(
        u"createChart('%1','%2','%3');"_s.arg(chartArgument(days), chartArgument(series), month));
}

// Still calls createChart, with no days and four named but empty series, so the chart of the
// previous month or vehicle does not stay on the page.
void StatisticsViewController::refreshWebviewNilData()
{
    m_hAccelerateTimesArray.clear();
    m_hDecelerateTimesArray.clear();
    m_hBrakeTimesArray.clear();
    m_hSwerveTimesArray.clear();
    m_dayArray.clear();
    refreshWebview();
}

void StatisticsViewController::onVehicleChoiced(const Notification &notification)
{
    const VehiclePtr vehicle = notification.object.value<VehiclePtr>();
    if (vehicle) {
        // Stored first, because both requests and the later isCurrent check read it.
        m_vehicleId = vehicle->objId;
        getStatisticsData();
        getFourEmerSummaryData();
    } else {
        resetChartWithNilData();
        refreshWebviewNilData();
    }
}

// Moves only the offset, to 3 * 375 = 1125 for tab 3 at a width of 375; the highlighted tab is
// chosen in scrollViewDidScroll. A click on the selected tab does nothing.
void StatisticsViewController::multiNavigationItemClick(MultiNavigationView *view, MultiNavigationItemView *,
                                                        int itemIndex)
{
    if (!m_plotContainer || itemIndex == view->currentSelectedIndex())
        return;
    m_plotContainer->setContentOffset(
        QPointF(itemIndex * m_plotContainer->width(), m_plotContainer->contentOffset().y()));
}

void StatisticsViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    if (scrollView != m_plotContainer || !m_subNavigationView || scrollView->width() <= 0)
        return;
    // Adding 0.5 before the cut rounds to the nearest page, so the tab changes halfway: at width
    // 375 an offset of 180 is still page 0, 200 is page 1. The width check above prevents a
    // division by zero.
    const int page = int(scrollView->contentOffset().x() / scrollView->width() + 0.5);
    if (page != m_subNavigationView->currentSelectedIndex())
        m_subNavigationView->setCurrentSelectedIndex(page);
}

void StatisticsViewController::scrollViewDidEndDecelerating(ScrollView *scrollView)
{
    if (scrollView != m_plotContainer || !m_subNavigationView || scrollView->width() <= 0)
        return;
    // Counts whole pages passed, without rounding. If that differs from the selected tab, the
    // offset is set exactly on that page and the tab follows.
    const int page = int(scrollView->contentOffset().x() / scrollView->width());
    if (page == m_subNavigationView->currentSelectedIndex())
        return;
    scrollView->setContentOffset(QPointF(page * scrollView->width(), scrollView->contentOffset().y()));
    m_subNavigationView->setCurrentSelectedIndex(page);
}

// createChart runs inside the page, so the event counts are requested once it has loaded; the
// summary is fetched again along with them.
void StatisticsViewController::webViewDidFinishLoad(WebView *)
{
    getStatisticsData();
    getFourEmerSummaryData();
}
