/*
 * Tests the monthly fuel page from its month bar up to the whole screen. The bar is checked alone
 * first; the page is then pushed onto a HistoryStage, where canned replies queued on a loopback
 * server feed its labels and counters. Replies must be queued before the push or click that
 * triggers the request. Since they arrive asynchronously, tests poll for the first visible effect
 * and then check the rest directly. The share wording is tested as a plain function of the
 * figures, without a page.
 */
#include "HistoryStage.h"

#include "AppSettings.h"
#include "Button.h"
#include "FakeKits.h"
#include "FenwoldView.h"
#include "LDProgressView.h"
#include "Label.h"
#include "MonthPickWidgetForOil.h"
#include "NewStaticsInfoViewController.h"
#include "TaggedViews.h"
#include "TestMain.h"

using namespace Qt::StringLiterals;
using VelmorTest::toastTexts;

// Lets the struct travel through a QVariant, which the data table's column and QFETCH need. It has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(VehicleFuelAnaDetail)

namespace {

// A result of 0 marks success; the failure test below sends a non-zero result with a note instead.
QJsonObject fuelReply(const QJsonObject &detail)
{
    return {{"result", 0}, {"detail", detail}};
}

QString tagText(NewStaticsInfoViewController *page, int tag)
{
    auto *label = viewWithTag<Label>(page->view(), tag);
    return label ? label->text() : u"<none>"_s;
}

// The first three arguments are the month's consumption, the comprehensive consumption and the
// month's fuel cost, in that order. The current mileage defaults to a null string, the same as a
// field that was not sent.
VehicleFuelAnaDetail figures(const QString &m, const QString &o, const QString &f, const QString &mile = u"320"_s,
                             const QString &current = QString())
{
    VehicleFuelAnaDetail d;
    d.monthFuelConsumption = m;
    d.comprehensiveFuelConsumption = o;
    d.monthFuelCost = f;
    d.monthMile = mile;
    d.currentMiles = current;
    return d;
}

} // namespace

class TestFuelPage : public QObject
{
    Q_OBJECT
private slots:
    void monthBar()
    {
        FakeClock clock{QDateTime(QDate(2024, 6, 15), QTime(10, 0))};
        int reports = 0;
        MonthPickWidgetForOil bar(QRect(0, 300, 320, 44));
        // The bar keeps its position and width but fixes its own height: 44 is asked for, 48
        // results.
        QCOMPARE(bar.geometry(), QRect(0, 300, 320, 48));
        bar.setBlock([&](MonthPickWidgetForOil *) { ++reports; });
        bar.setCurDate(clock.now());
        bar.setMinimumDate(QDateTime::fromString(u"2010-01"_s, u"yyyy-MM"_s));
        bar.setMaximumDate(QDateTime::fromString(u"2024-06"_s, u"yyyy-MM"_s));
        QCOMPARE(bar.shownMonth(), u"2024-06"_s);
        QCOMPARE(bar.btnDate()->currentTitleColor(), QColor(Qt::black));
        QVERIFY(bar.btnPrev()->isEnabled());
        // The shown month equals the maximum, so there is nothing to step forward to. Setting the
        // date and limits has not called the block, since reports come from user choices.
        QVERIFY(!bar.btnNext()->isEnabled());
        QCOMPARE(reports, 0);

        bar.btnPrev()->click();
        QCOMPARE(bar.shownMonth(), u"2024-05"_s);
        QCOMPARE(reports, 1);
        QVERIFY(bar.btnNext()->isEnabled());
        // the same month from the wheel: curDate moves, nothing is reported
        bar.onDateSelected(QDateTime(QDate(2024, 5, 1), QTime()));
        QCOMPARE(reports, 1);
        QCOMPARE(bar.curDate(), QDateTime(QDate(2024, 5, 1), QTime()));

        // Jumping from May 2024 to February 2010 is the second report and the step back to January
        // the third. January 2010 is the minimum, so the back button goes dead there.
        bar.onDateSelected(QDateTime(QDate(2010, 2, 1), QTime()));
        bar.btnPrev()->click();
        QCOMPARE(bar.shownMonth(), u"2010-01"_s);
        QVERIFY(!bar.btnPrev()->isEnabled());
        QVERIFY(bar.btnNext()->isEnabled());
        QCOMPARE(reports, 3);
        // earlier than the minimum through setCurDate
        bar.setCurDate(QDateTime(QDate(2009, 3, 1), QTime()));
        // A date below the minimum is accepted, but the bar then allows moving forward only.
        QVERIFY(!bar.btnPrev()->isEnabled() && bar.btnNext()->isEnabled());
    }

    void layoutAndRequest_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("panel1");
        QTest::addColumn<int>("panel2");
        // The small screen's sums are 42 + 84 = 126 and 48 + 108 = 156. The tall screen's heights
        // fit the same sums with 10 in place of 6: 70 + 84 = 154 and 80 + 108 = 188.
        QTest::newRow("640 x 960") << 320 << 480 << 0 << 6 * 7 + 84 << 6 * 8 + 108;
        QTest::newRow("640 x 1136") << 320 << 568 << 10 << 154 << 188;
    }
    void layoutAndRequest()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, gap);
        QFETCH(int, panel1);
        QFETCH(int, panel2);
        AppSettings &settings = AppSettings::instance();
        // The overrides come before the stage, so that the window and page are built when the
        // device size is already in place.
        settings.setOverride(u"device/width"_s, width);
        settings.setOverride(u"device/height"_s, height);
        settings.setOverride(u"device/scale"_s, 2);
        HistoryStage stage;
        stage.window.resize(width, height);
        auto *page = stage.push<NewStaticsInfoViewController>(u"NewStaticsInfoViewController"_s);
        QVERIFY(page);
        QCOMPARE(NewStaticsInfoViewController::gap(), gap);
        QCOMPARE(page->view()->findChild<QWidget *>(u"panel1"_s)->height(), panel1);
        QCOMPARE(page->view()->findChild<QWidget *>(u"panel2"_s)->height(), panel2);
        // Opening the page sends the request by itself. Waiting for it first also keeps
        // requests()[0] from indexing an empty list.
        QVERIFY(stage.api.waitForRequests(1));
        QCOMPARE(stage.api.requests()[0].cmd(), u"vehicleFuelAna"_s);
        // The vehicle is identified by its objId "V1", not by the record id "R1", and the month
        // comes from the stage's clock, 15 June 2024.
        QCOMPARE(stage.api.requests()[0].params(), (QJsonObject{{"vehicleId", "V1"}, {"month", "2024-06"}}));
        QVERIFY(!page->monthBar()->btnNext()->isEnabled());
        QCOMPARE(page->monthBar()->height(), 48);
        // The settings object is shared by the whole program, so the size is put back to 320 x 568
        // for the tests that follow.
        settings.setOverride(u"device/width"_s, 320);
        settings.setOverride(u"device/height"_s, 568);
    }

    void figuresMonthsAndFailures()
    {
        HistoryStage stage;
        // Mixes the forms a figure can take: text, null, an empty string, a number and fields left
        // out.
        stage.api.enqueue(FakeReply::json(fuelReply({{"monthFuelConsumption", "8.6"}, {"comprehensiveFuelConsumption", QJsonValue::Null},
                                                     {"sameVehicleFuelConsumption", ""}, {"monthMile", "320"},
                                                     {"defeatSameStyleRate", 0.62}, {"rapidAccNum", "3"}, {"brakeNum", ""}})));
        auto *page = stage.push<NewStaticsInfoViewController>(u"NewStaticsInfoViewController"_s);
        QTRY_COMPARE(tagText(page, 1000), u"8.6"_s);
        // In the labels null and an empty string both become "--".
        QCOMPARE(tagText(page, 1001), u"--"_s);
        QCOMPARE(tagText(page, 1002), u"--"_s);
        QCOMPARE(tagText(page, 3001), u"320"_s);
        QCOMPARE(tagText(page, 2000), u"--"_s);
        QCOMPARE(page->counter(u"speed"_s)->text(), u"3"_s);
        // Counters differ from the labels: an empty string is shown as it is, and a field that was
        // not sent gives "--".
        QCOMPARE(page->counter(u"brake"_s)->text(), QString());
        QCOMPARE(page->counter(u"around"_s)->text(), u"--"_s);
        QCOMPARE(page->cartypeProgressView()->progressToAnimateTo(), 0.62f);

        // a late reply for the month left behind is ignored
        stage.api.enqueue(FakeReply::json(fuelReply({{"monthFuelConsumption", "9.9"}})).delayed(300));
        // Replies are handed out in queue order, so the slow 9.9 answers May and the quick 7.1
        // answers April, the month left on show.
        stage.api.enqueue(FakeReply::json(fuelReply({{"monthFuelConsumption", "7.1"}})));
        page->monthBar()->btnPrev()->click();
        page->monthBar()->btnPrev()->click();
        QVERIFY(stage.api.waitForRequests(3));
        // Request 0 was sent when the page opened, so the two clicks are requests 1 and 2.
        QCOMPARE(stage.api.requests()[1].params().value(u"month"_s), QJsonValue(u"2024-05"_s));
        QCOMPARE(stage.api.requests()[2].params().value(u"month"_s), QJsonValue(u"2024-04"_s));
        // Waits until the page has no request pending, so the check for 7.1 is made after the May
        // request has been dealt with too.
        QTRY_VERIFY(page->conectionArray().isEmpty());
        QCOMPARE(tagText(page, 1000), u"7.1"_s);

        // a failed month change shows "--" under the new month
        stage.api.enqueue(FakeReply::json(QJsonObject{{"result", 2450}, {"resultNote", "无数据"}}));
        // Goes from April to May. The bar keeps the new month although the request fails, so
        // April's 7.1 has to be cleared or it would pass for May's figure. The server's note
        // appears as a toast.
        page->monthBar()->btnNext()->click();
        QTRY_VERIFY(page->conectionArray().isEmpty());
        QCOMPARE(page->monthBar()->shownMonth(), u"2024-05"_s);
        QCOMPARE(tagText(page, 1000), u"--"_s);
        QCOMPARE(page->counter(u"speed"_s)->text(), u"--"_s);
        QVERIFY(toastTexts(&stage.window).contains(u"无数据"_s));
    }

    void shareTexts_data()
    {
        QTest::addColumn<VehicleFuelAnaDetail>("figures");
        QTest::addColumn<QString>("text");
        // The month's consumption against the comprehensive one picks the text: 9.26 is above 8,
        // so the complaint is used. Consumption is rounded to one decimal, 9.26 to 9.3, and a cost
        // of 0 reads "--".
        QTest::newRow("above official, no cost")
            << figures(u"9.26"_s, u"8"_s, u"0"_s)
            << u"#Korvane-我要节油#，我开的车是油老虎呀，百公里油耗居然达到9.3L/100Km，油费--，呜呜..伤不起，要努力赚钱啦，你的油耗呢，秀一秀吧！"_s;
        // One decimal is kept for whole numbers too, so 9 becomes 9.0, and 412.44 becomes 412.4.
        QTest::newRow("above official, cost")
            << figures(u"9"_s, u"8"_s, u"412.44"_s)
            << u"#Korvane-我要节油#，我开的车是油老虎呀，百公里油耗居然达到9.0L/100Km，油费412.4元，呜呜..伤不起，要努力赚钱啦，你的油耗呢，秀一秀吧！"_s;
        QTest::newRow("equal") << figures(u"8"_s, u"8"_s, u"1"_s)
                               << u"#Korvane-晒油耗#，我的平均百公里油耗是8.0L/100Km，吼，怎么样，不错吧，你的油耗呢，敢不敢比一比！"_s;
        // Without consumption the text falls back to the distance driven. The total distance is
        // left out when it is 0 or absent, and added in the next row, where it is 15000.
        QTest::newRow("no consumption")
            << figures(u"0"_s, u"8"_s, u"1"_s, u"320"_s, u"0"_s)
            << u"#Korvane-行驶里程#我的爱车这个月行驶里程320Km，人生会有多长时间是花费在路上的，如果加上堵车，那可真是伤不起呀！"_s;
        QTest::newRow("no consumption, total")
            << figures(QString(), QString(), QString(), u"320"_s, u"15000"_s)
            << u"#Korvane-行驶里程#我的爱车这个月行驶里程320Km，行驶总里程15000Km，人生会有多长时间是花费在路上的，如果加上堵车，那可真是伤不起呀！"_s;
        // A default-built struct stands for a page whose reply never came; the distance then reads
        // "--".
        QTest::newRow("no reply") << VehicleFuelAnaDetail()
                                  << u"#Korvane-行驶里程#我的爱车这个月行驶里程--Km，人生会有多长时间是花费在路上的，如果加上堵车，那可真是伤不起呀！"_s;
    }
    void shareTexts()
    {
        QFETCH(VehicleFuelAnaDetail, figures);
        QFETCH(QString, text);
        QCOMPARE(NewStaticsInfoViewController::shareText(figures), text);
    }

    void shareAndChart()
    {
        HistoryStage stage;
        FakeShareKit share;
        // Equal figures of 8 and 8 select the "equal" wording from the table above, which the
        // shared text is checked against.
        stage.api.enqueue(FakeReply::json(fuelReply({{"monthFuelConsumption", "8"}, {"comprehensiveFuelConsumption", "8"}})));
        auto *page = stage.push<NewStaticsInfoViewController>(u"NewStaticsInfoViewController"_s);
        QTRY_COMPARE(tagText(page, 1000), u"8"_s);
        auto *button = qobject_cast<Button *>(Fenwold::View::subViewWithTag(page->view(), NewStaticsInfoViewController::kShareTag));
        QVERIFY(button);
        button->click();
        QTRY_COMPARE(share.sheets.size(), 1);
        QVERIFY(share.sheets[0].value(0).toString().startsWith(u"#Korvane-晒油耗#"_s));
        // The sheet holds the text first and the picture second. The next check matters because
        // two null images would also compare equal.
        QCOMPARE(share.sheets[0].value(1).value<QImage>(), page->screenShot());
        QVERIFY(!page->screenShot().isNull());

        page->gotoChart();
        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"StatisticsViewController"_s));
    }
};

VELMOR_TEST_MAIN(TestFuelPage)
#include "tst_fuel_page.moc"
