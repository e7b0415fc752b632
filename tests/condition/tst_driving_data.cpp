/*
 * Tests the driving data pager and its day, week and month pages against a fake server, clock and
 * web view. PagerStage pins the current time, the vehicle and the default replies, which makes
 * request ranges and chart scripts predictable. A test acts through the date bar, the tabs or a
 * notification, lets settled() wait for the answers, then compares shown values and the last
 * request's parameters. Request counts add up within a test until clearRequests(), so each
 * expected count includes the earlier steps.
 */
#include "AnimateHud.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "DatePickWidget.h"
#include "FakeWebView.h"
#include "LDProgressView.h"
#include "Label.h"
#include "MonthPickWidget.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "RichTextLabel.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"
#include "VehicleFuelAnaViewController.h"
#include "VehicleMonthDataViewController.h"
#include "VehicleRangeDataViewController.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// Midweek and mid-month: the current week has begun on Sunday the 13th but is not over, so its
// range differs from that of a full week.
const QDateTime kWednesday(QDate(2015, 12, 16), QTime(10, 30));
// The day and week pages send these two. The month page uses vehicleFuelAna, whose name differs
// only by the missing suffix, and vehicleSummary.
const QString kFigures = u"vehicleFuelAna4day"_s;
const QString kEvents = u"vehicleBehaviorDetail"_s;

// An empty screen, pushed to cover the pager so that leaving and returning can be tested.
class PlainRoot : public BaseViewController
{
    Q_OBJECT
};

QJsonObject ok(const QJsonObject &detail)
{
    return {{u"result"_s, 0}, {u"detail"_s, detail}};
}

// The n-th argument of a createChart('…','…') call, decoded.
QJsonArray argument(const QString &script, int n)
{
    // Splitting at the quotes puts the arguments at odd positions: section 1 for n = 0, section 3
    // for n = 1. Base64 contains no quote, so an argument cannot split itself. Text that does not
    // decode to an array gives an empty one.
    const QString text = script.section(u'\'', 2 * n + 1, 2 * n + 1);
    return QJsonDocument::fromJson(QByteArray::fromBase64(text.toLatin1())).array();
}

// Adds the pager, its replies and a web view factory to the common stage. The page accessors go
// through the pager, so they need a successful open() first.
struct PagerStage : ScreenStage
{
    QList<FakeWebView *> webs;
    VehicleFuelAnaViewController *pager = nullptr;

    // Without a vehicle the session stays empty, which is the case withoutAVehicle() needs.
    explicit PagerStage(bool withVehicle = true)
    {
        // Set before the pager exists, because the pages derive their first date range from the
        // current time.
        clock.setNow(kWednesday);
        if (withVehicle) {
            auto vehicle = std::make_shared<Vehicle>();
            vehicle->objId = u"V1"_s;
            user->setCurSelectedVechile(vehicle);
        }
        // No fuelCost is sent, so that the day page has a missing figure to show as "--".
        api.replyForCmd(kFigures, FakeReply::json(ok({{u"totalMileAge"_s, u"35.2"_s}, {u"totalFuelAge"_s, u"3.1"_s},
                                                      {u"averageFuel"_s, u"8.8"_s}, {u"averageSpeed"_s, u"42"_s},
                                                      {u"duration"_s, u"50"_s}})));
        api.replyForCmd(kEvents, FakeReply::json(ok({{u"hSwerveTimes"_s, 3}, {u"hBrakeTimes"_s, 1}})));
        // The factory is static and the lambda captures this stage, which ties its use to the
        // stage's lifetime.
        BaseWebViewController::setWebViewFactory([this] {
            auto *web = new FakeWebView;
            webs.append(web);
            return web;
        });
    }
    // Clears the factory, since a web view created later would otherwise call into a destroyed
    // stage.
    ~PagerStage() { BaseWebViewController::setWebViewFactory({}); }
    bool open()
    {
        pager = qobject_cast<VehicleFuelAnaViewController *>(ScreenRegistry::create(u"VehicleFuelAnaViewController"_s));
        return pager && show(pager);
    }
    VehicleDayDataViewController *day() const { return pager->dayDataViewController(); }
    VehicleWeekDataViewController *week() const { return pager->weekDataViewController(); }
    VehicleMonthDataViewController *month() const { return pager->monthDataViewController(); }
    // Null if the page's web view did not come from the fake factory.
    FakeWebView *monthWeb() const { return qobject_cast<FakeWebView *>(month()->chartWebview()); }
    // Needs at least one recorded request for cmd, as last() must not be called on an empty list.
    QJsonObject lastParams(const QString &cmd) const { return api.requestsForCmd(cmd).last().params(); }
    // Waits for `count` requests of cmd and for their answers to be applied.
    bool settled(const QString &cmd, int count)
    {
        // The count must match exactly, so one request too many fails as well. Once nothing is in
        // flight, 50 ms of event loop let the pages apply the answers; the comma expression only
        // turns that wait into true.
        return sent(cmd, count).size() == count && QTest::qWaitFor([&] { return api.inFlight() == 0; }, 3000)
            && (QTest::qWait(50), true);
    }
};

} // namespace

class TestDrivingData : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, so widgets waiting for deferred deletion do not linger into the next
    // one.
    void cleanup() { VelmorTest::flushDeletes(); }

    void dayPageLoadsItsRange()
    {
        PagerStage stage;
        QVERIFY(stage.open());
        QVERIFY(stage.settled(kEvents, 1));
        // Both requests cover the whole day, but the figures name the vehicle objId and the events
        // name it vehicleId.
        QCOMPARE(stage.lastParams(kFigures),
                 (QJsonObject{{u"objId"_s, u"V1"_s}, {u"beginTime"_s, u"2015-12-16 00:00:00"_s},
                              {u"endTime"_s, u"2015-12-16 23:59:59"_s}}));
        QCOMPARE(stage.lastParams(kEvents),
                 (QJsonObject{{u"vehicleId"_s, u"V1"_s}, {u"beginTime"_s, u"2015-12-16 00:00:00"_s},
                              {u"endTime"_s, u"2015-12-16 23:59:59"_s}}));
        QCOMPARE(stage.api.requestsForCmd(kFigures).size(), 1);
        // A missing fuelCost and hAccelerateTimes show "--" and "0".
        QCOMPARE(stage.day()->shownValues(),
                 (QStringList{u"35.2"_s, u"3.1"_s, u"--"_s, u"8.8"_s, u"42"_s, u"50"_s, u"0"_s, u"0"_s, u"1"_s,
                              u"3"_s}));

        // Appearing again on the same range sends nothing; the previous day sends both once.
        stage.day()->viewWillAppear(true);
        // Steps back to the 15th. Exactly two event requests afterwards also proves that the
        // reappearance before it sent none.
        stage.day()->datePickWidget()->button(DatePickWidget::PrevTag)->click();
        QVERIFY(stage.settled(kEvents, 2));
        QCOMPARE(stage.api.requestsForCmd(kFigures).size(), 2);
        QCOMPARE(stage.lastParams(kFigures).value(u"beginTime"_s), u"2015-12-15 00:00:00"_s);
        QCOMPARE(stage.lastParams(kEvents).value(u"endTime"_s), u"2015-12-15 23:59:59"_s);

        // A failed figures request: "--" with one toast, the counts stay.
        stage.api.replyForCmd(kFigures, FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"resultNote"_s, u"查询失败"_s}}));
        // Asks again for the unchanged range, where merely reappearing would not. Only the figures
        // reply was replaced, so the events still succeed.
        stage.day()->refreshData();
        QVERIFY(stage.settled(kEvents, 3));
        // The first six values are the figures and are blanked; the four counts behind them come
        // from the other request and remain.
        QCOMPARE(stage.day()->shownValues().mid(0, 6), QStringList(6, u"--"_s));
        QCOMPARE(stage.day()->shownValues().last(), u"3"_s);
        QTRY_COMPARE(VelmorTest::toastTexts(stage.day()->view()), QStringList{u"查询失败"_s});
        QTRY_VERIFY(AnimateHud::allHUDsForView(stage.day()->view()).isEmpty());
    }

    void staleRepliesAreDropped()
    {
        PagerStage stage;
        QVERIFY(stage.open());
        QVERIFY(stage.settled(kEvents, 1));
        // The previous day's answer comes late, after the bar moved on again.
        stage.api.replyForCmd(kFigures, FakeReply::json(ok({{u"totalMileAge"_s, u"99"_s}})).delayed(300));
        stage.day()->datePickWidget()->button(DatePickWidget::PrevTag)->click();
        // Waits only until the request is sent. Its answer must still be on the way when the bar
        // moves again.
        QCOMPARE(stage.sent(kFigures, 2).size(), 2);
        // The 99 belongs to the 15th and the 7 to the 14th, the day finally shown.
        stage.api.replyForCmd(kFigures, FakeReply::json(ok({{u"totalMileAge"_s, u"7"_s}})));
        stage.day()->datePickWidget()->button(DatePickWidget::PrevTag)->click();
        QVERIFY(stage.settled(kFigures, 3));
        // Longer than the 300 ms delay, so the late answer has had its chance to overwrite the
        // page before the value is read.
        QTest::qWait(400);
        QTRY_COMPARE(stage.api.inFlight(), 0);
        QCOMPARE(stage.day()->shownValues().first(), u"7"_s);
    }

    void weekPage()
    {
        PagerStage stage;
        QVERIFY(stage.open());
        QVERIFY(stage.settled(kEvents, 1));
        stage.pager->navigationTabView()->items().at(1)->click();
        QCOMPARE(stage.pager->navigationTabView()->currentSelectedIndex(), 1);
        QVERIFY(stage.settled(kEvents, 2));
        // The week starts on Sunday, and a running week ends today: the 13th to Wednesday the
        // 16th, not to Saturday the 19th.
        QCOMPARE(stage.lastParams(kFigures).value(u"beginTime"_s), u"2015-12-13 00:00:00"_s);
        QCOMPARE(stage.lastParams(kFigures).value(u"endTime"_s), u"2015-12-16 23:59:59"_s);

        stage.week()->datePickWidget()->btnPrev()->click();
        QVERIFY(stage.settled(kEvents, 3));
        // A past week is asked for in full, Sunday the 6th to Saturday the 12th.
        QCOMPARE(stage.lastParams(kEvents).value(u"beginTime"_s), u"2015-12-06 00:00:00"_s);
        QCOMPARE(stage.lastParams(kEvents).value(u"endTime"_s), u"2015-12-12 23:59:59"_s);
        // Day page, current week and previous week, one request each.
        QCOMPARE(stage.api.requestsForCmd(kFigures).size(), 3);
    }

    void monthPage()
    {
        // Turns a fraction into a percentage without needless decimals: 0.5 gives "50" and not
        // "50.00", while 0.8534 keeps both places as "85.34".
        QCOMPARE(VehicleMonthDataViewController::rateText(0.5f), u"50"_s);
        QCOMPARE(VehicleMonthDataViewController::rateText(0.85f), u"85"_s);
        QCOMPARE(VehicleMonthDataViewController::rateText(0.8534f), u"85.34"_s);

        PagerStage stage;
        // The stage has no replies for the month page's two commands, so they are set before the
        // pager opens.
        stage.api.replyForCmd(u"vehicleFuelAna"_s,
                              FakeReply::json(ok({{u"monthFuelConsumption"_s, u"8.1"_s}, {u"monthFuel"_s, u"60"_s},
                                                  {u"defeatSameStyleRate"_s, 0.5}, {u"defeatSameDisplRate"_s, 0.8534},
                                                  {u"brakeNum"_s, u"2"_s}})));
        stage.api.replyForCmd(u"vehicleSummary"_s,
                              FakeReply::json(ok({{u"dayList"_s, QJsonArray{QJsonObject{{u"day"_s, u"2015-12-05"_s},
                                                                                        {u"dayMile"_s, 12.5}},
                                                                            QJsonObject{{u"day"_s, u"2015-12-02"_s},
                                                                                        {u"dayMile"_s, 3}}}}})));
        QVERIFY(stage.open());
        stage.pager->navigationTabView()->items().at(2)->click();
        // The third tab has index 2, so the content lies two page widths along.
        QCOMPARE(stage.pager->contentView()->contentOffset().x(), 2.0 * stage.pager->contentView()->width());
        QCOMPARE(stage.pager->navigationTabView()->currentSelectedIndex(), 2);
        QVERIFY(stage.settled(u"vehicleSummary"_s, 1));
        QCOMPARE(stage.lastParams(u"vehicleFuelAna"_s),
                 (QJsonObject{{u"vehicleId"_s, u"V1"_s}, {u"month"_s, u"2015-12"_s}}));
        QCOMPARE(stage.api.requestsForCmd(u"vehicleFuelAna"_s).size(), 1);

        VehicleMonthDataViewController *month = stage.month();
        // The page's scroll area runs from the top image to the bottom of the page it was given.
        const QRect page = month->view()->geometry();
        QCOMPARE(page.height(), stage.pager->contentView()->height());
        // The area starts 174 below the page's top and loses the same 174 in height, so its bottom
        // edge meets the page's.
        QCOMPARE(month->contentView()->geometry(), QRect(0, 174, page.width(), page.height() - 174));
        QCOMPARE(month->shownValues().mid(0, 3), (QStringList{u"8.1"_s, u"60"_s, u"--"_s}));
        QCOMPARE(month->shownValues().at(7), u"2"_s);
        // The number is marked up in the text, so the wording is compared through plainText()
        // instead.
        QVERIFY(month->oilRankResultLabel()->text().contains(u"<font color=red size=16>50</font>"_s));
        QCOMPARE(month->oilRankResultLabel()->plainText(), u"击败全国50%的车辆"_s);
        // The bar takes the fraction itself, 0.5, where the label shows 50.
        QCOMPARE(month->cartypeProgressView()->progressToAnimateTo(), 0.5f);
        const QString script = stage.monthWeb()->scripts.last();
        QVERIFY(script.startsWith(u"createChart('"_s));
        // Days lose their month and leading zero, "2015-12-05" becoming "5", and keep the order of
        // the reply. Labels are strings, distances numbers.
        QCOMPARE(argument(script, 0), (QJsonArray{u"5"_s, u"2"_s}));
        QCOMPARE(argument(script, 1), (QJsonArray{12.5, 3}));
        QCOMPARE(stage.monthWeb()->cacheClearedAt.last(), int(stage.monthWeb()->scripts.size()) - 1);

        // The same month again sends nothing.
        month->widget()->onDateSelected(kWednesday, nullptr);
        month->viewWillAppear(true);
        // Gives a request sent by mistake time to show up; without the wait, the unchanged count
        // would prove little.
        QTest::qWait(50);
        QCOMPARE(stage.api.requestsForCmd(u"vehicleFuelAna"_s).size(), 1);

        // A figures failure clears the totals, not the chart; a summary failure only the chart.
        stage.api.replyForCmd(u"vehicleFuelAna"_s, FakeReply::json(QJsonObject{{u"result"_s, 3}}));
        const int scripts = int(stage.monthWeb()->scripts.size());
        // Asks for both replies again, so each failure can be told apart by which half of the page
        // it empties.
        month->getData();
        QVERIFY(stage.settled(u"vehicleSummary"_s, 2));
        QCOMPARE(month->shownValues().first(), u"--"_s);
        QCOMPARE(month->oilRankResultLabel()->plainText(), u"击败全国0%的车辆"_s);
        QCOMPARE(argument(stage.monthWeb()->scripts.last(), 0).size(), 2);
        // The chart was drawn once more, by the summary's success alone; the failed figures added
        // no script.
        QCOMPARE(stage.monthWeb()->scripts.size(), scripts + 1);

        stage.api.replyForCmd(u"vehicleFuelAna"_s, FakeReply::json(ok({{u"monthFuel"_s, u"61"_s}})));
        stage.api.replyForCmd(u"vehicleSummary"_s, FakeReply::json(QJsonObject{{u"result"_s, 3}}));
        month->getData();
        QVERIFY(stage.settled(u"vehicleSummary"_s, 3));
        QCOMPARE(month->shownValues().at(1), u"61"_s);
        const QString empty = stage.monthWeb()->scripts.last();
        // A failed summary still runs a chart script, with two empty arrays, so the old bars do
        // not stay on screen.
        QCOMPARE(argument(empty, 0), QJsonArray());
        QCOMPARE(argument(empty, 1), QJsonArray());

        // "更多图表 >" pushes the statistics screen.
        month->moreButton()->click();
        QTRY_VERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"StatisticsViewController"_s));
    }

    // The event captions take their whole column; the values are orange. On the month page the
    // distance caption reaches 22 past its card and the speed caption keeps its whole text, its
    // right edge on the card's.
    void figureLayout()
    {
        PagerStage stage;
        QVERIFY(stage.open());
        QVERIFY(stage.settled(kEvents, 1));
        // Returns the first label with exactly this text, or null, which the callers check before
        // using it.
        const auto labelNamed = [](QWidget *root, const QString &text) -> Label * {
            for (Label *label : root->findChildren<Label *>())
                if (label->text() == text)
                    return label;
            return nullptr;
        };
        for (ViewController *page : {static_cast<ViewController *>(stage.day()),
                                     static_cast<ViewController *>(stage.month())}) {
            Label *caption = labelNamed(page->view(), u"急转弯"_s);
            QVERIFY(caption);
            QWidget *card = caption->parentWidget();
            // The sharp turn caption is the last of four equal columns: it starts at three
            // quarters of the card and is one quarter wide. One pixel is allowed for rounding.
            QVERIFY(qAbs(caption->x() - card->width() * 3 / 4.0) <= 1);
            QVERIFY(qAbs(caption->width() - card->width() / 4.0) <= 1);
            Label *value = nullptr;
            // The value has no name to look up, so it is found as the other label in the card with
            // the same left edge.
            for (Label *label : card->findChildren<Label *>())
                if (label != caption && label->x() == caption->x())
                    value = label;
            QVERIFY(value);
            QCOMPARE(value->textColor().rgb(), qRgb(255, 128, 0));
        }

        // Brings the month page into view, because the visible regions checked below are empty for
        // a page that is not shown.
        stage.pager->navigationTabView()->items().at(2)->click();
        QWidget *monthView = stage.month()->view();
        QVERIFY(!monthView->visibleRegion().isEmpty());
        const int w = monthView->width();
        // For a view 320 wide this gives (320 - 40 - 104) / 2 = 88, and the distance caption is
        // then expected to be 88 + 22 = 110 wide.
        const int cardWidth = (w - 40 - 104) / 2;
        Label *distance = labelNamed(monthView, u"本月行驶里程(KM)"_s);
        QVERIFY(distance);
        // The label sits inside nested widgets, so its position is mapped to the month view before
        // comparing.
        const QRect distanceFrame(distance->mapTo(monthView, QPoint()), distance->size());
        QCOMPARE(distanceFrame.x(), 10);
        QCOMPARE(distanceFrame.width(), cardWidth + 22);
        // The visible part is as wide as the label itself, so the card does not clip the 22 that
        // stick out.
        QCOMPARE(distance->visibleRegion().boundingRect().width(), cardWidth + 22);
        Label *speed = labelNamed(monthView, u"本月平均车速(KM/H)"_s);
        QVERIFY(speed);
        const QRect speedFrame(speed->mapTo(monthView, QPoint()), speed->size());
        // QRect::right() is x + width - 1, so 1 is added to get the real edge.
        QCOMPARE(speedFrame.right() + 1, w - 10);
        QVERIFY(speed->showsWholeText());
        // The text fits at its own size: the drawn font has not been shrunk to make it whole.
        QCOMPARE(speed->drawnFont().pixelSize(), speed->font().pixelSize());
        QCOMPARE(speed->visibleRegion().boundingRect().width(), speed->width());
    }

    void pagerSwitchesAndFollowsTheVehicle()
    {
        PagerStage stage;
        QVERIFY(stage.open());
        QVERIFY(stage.settled(kEvents, 1));
        ScrollView *content = stage.pager->contentView();

        // A slow drag let go at 40 %: back on the day page.
        content->beginDragging();
        // Four steps of a tenth of the width stop short of half a page. At 150 ms a step, and with
        // another 150 ms before release, the drag has no speed that could carry it over.
        for (int i = 0; i < 4; ++i) {
            stage.clock.advance(150);
            content->dragBy(QPointF(-0.1 * content->width(), 0));
        }
        stage.clock.advance(150);
        content->endDragging();
        QCOMPARE(content->contentOffset().x(), 0.0);
        QCOMPARE(stage.pager->navigationTabView()->currentSelectedIndex(), 0);
        QCOMPARE(stage.api.requestsForCmd(kFigures).size(), 1);

        // Another vehicle while covered: all three reset.
        stage.pager->pushScreen(new PlainRoot);
        QTRY_COMPARE(stage.nav->viewControllers().size(), 2);
        // Moves the day page to the 15th while it is covered, so that the reset below can be seen
        // as a return to the 16th.
        stage.day()->datePickWidget()->button(DatePickWidget::PrevTag)->click();
        QVERIFY(stage.settled(kEvents, 2));
        auto other = std::make_shared<Vehicle>();
        other->objId = u"V2"_s;
        stage.user->setCurSelectedVechile(other);
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(other));
        // Compared straight after the post, so the reset has to happen at once and not in a later
        // event.
        QCOMPARE(stage.day()->shownValues().first(), u"--"_s);
        QCOMPARE(stage.day()->shownValues().last(), u"0"_s);
        QCOMPARE(stage.day()->datePickWidget()->dateData().date, u"2015-12-16"_s);
        QVERIFY(!stage.week()->initialized());
        QCOMPARE(stage.month()->shownValues().first(), u"--"_s);
        // Still two: a covered pager resets its pages but asks for nothing until it is shown
        // again.
        QCOMPARE(stage.api.requestsForCmd(kFigures).size(), 2);

        // The foreground asks only the current page (the week page), which then loads.
        stage.nav->popViewController(false);
        QTRY_COMPARE(stage.nav->topViewController(), stage.pager);
        QVERIFY(stage.settled(kEvents, 3)); // the day page reloads on reappearing
        stage.pager->navigationTabView()->items().at(1)->click();
        QVERIFY(stage.settled(kEvents, 4));
        stage.api.clearRequests();
        // Both pages are reset, so both have something to load. That only one request follows,
        // starting on the 13th, shows that the current page alone was asked.
        stage.day()->reset();
        stage.week()->reset();
        NotificationCenter::defaultCenter().post(NotificationName::application_will_enter_foreground);
        QVERIFY(stage.settled(kEvents, 1));
        QCOMPARE(stage.lastParams(kEvents).value(u"beginTime"_s), u"2015-12-13 00:00:00"_s);
        QCOMPARE(stage.api.requestsForCmd(kFigures).size(), 1);

        // On top: the three pages reload for the chosen vehicle.
        stage.api.clearRequests();
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(other));
        // The day and week pages share this command, hence two; the month page's own request is
        // counted on the next line.
        QVERIFY(stage.settled(kFigures, 2));
        QCOMPARE(stage.sent(u"vehicleFuelAna"_s).size(), 1);
        QCOMPARE(stage.lastParams(kFigures).value(u"objId"_s), u"V2"_s);
    }

    void withoutAVehicle()
    {
        PagerStage stage(false);
        QVERIFY(stage.open());
        // Leaves time for a request that should not be sent, so the empty list means something.
        QTest::qWait(50);
        QVERIFY(stage.api.requests().isEmpty());
        QVERIFY(AnimateHud::allHUDsForView(stage.day()->view()).isEmpty());
        AlertView *alert = stage.alert();
        QVERIFY(alert);
        QCOMPARE(alert->message(), VehicleFuelAnaViewController::noVehicleMessage());
        // This button closes the alert and stays on the pager, with one screen on the stack and
        // the day tab selected.
        alert->clickButtonAtIndex(1);
        QTRY_VERIFY(!stage.alert());
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        QCOMPARE(stage.pager->navigationTabView()->currentSelectedIndex(), 0);

        // Shown again: no second alert.
        stage.pager->pushScreen(new PlainRoot);
        QTRY_COMPARE(stage.nav->viewControllers().size(), 2);
        stage.nav->popViewController(false);
        QTRY_COMPARE(stage.nav->topViewController(), stage.pager);
        // The alert belongs to the first showing only; coming back from another screen does not
        // raise it again.
        QVERIFY(!stage.alert());
    }
};

VELMOR_TEST_MAIN(TestDrivingData)
#include "tst_driving_data.moc"
