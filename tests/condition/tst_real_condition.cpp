/*
 * Runs the live dashboard and the parameter table against a fake server. Polling and the hands'
 * movement follow the stage's clock, which tests advance by pollMs or handMs, while replies arrive
 * in real time and have to be waited for; DashStage::answered() does that waiting. A standing
 * reply is set for a command before the request it is to answer. Once a reading is applied the
 * hands still have to travel, so angles and painted pixels are checked after handMs.
 */
#include "Button.h"
#include "ConditionDetailViewController.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "RealConditionViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"

#include <QLineF>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using Hand = RealConditionViewController::Hand;
using VelmorTest::ScreenStage;

namespace {

const QString kDynamic = u"vehicleDynamicInfo"_s;

// The readings travel as strings, with or without a unit. Distance and the two fuel figures are
// fixed, and handAngles() expects exactly these three in the head texts.
QJsonObject reading(const QString &speed, const QString &rpm, const QString &volts, const QString &coolant)
{
    return {{u"result"_s, 0},
            {u"detail"_s, QJsonObject{{u"speed"_s, speed}, {u"rotateSpeed"_s, rpm},
                                      {u"storageBatteryVoltage"_s, volts}, {u"coolLiquidTemp"_s, coolant},
                                      {u"distanceTotal"_s, u"1200"_s}, {u"fuleConsumption"_s, u"8.1"_s},
                                      {u"totalFuelConsumption"_s, u"97"_s}}}};
}

QJsonObject table(const QJsonArray &titles, int rows)
{
    QJsonArray data;
    for (int i = 0; i < rows; ++i)
        data.append(QJsonArray{u"参数%1"_s.arg(i), u"%1"_s.arg(i)});
    return {{u"result"_s, 0}, {u"detail"_s, QJsonObject{{u"metaTitle"_s, titles}, {u"tableData"_s, data}}}};
}

struct DashStage : ScreenStage
{
    RealConditionViewController *screen = nullptr;
    // The vehicle is selected before the screen is created, and its id V1 is what the polls must
    // then carry. The screen is not on display yet; a test calls show() after setting its reply.
    DashStage()
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V1"_s;
        user->setCurSelectedVechile(vehicle);
        screen = qobject_cast<RealConditionViewController *>(ScreenRegistry::create(u"RealConditionViewController"_s));
    }
    int polls() const { return int(api.requestsForCmd(kDynamic).size()); }
    // Waits until `n` polls were answered and applied.
    bool answered(int n)
    {
        // An empty connection list means the reply was dealt with, beyond the request being sent.
        // The wait accepts a count beyond n so that it ends at once, and the exact comparison
        // afterwards then fails for a surplus poll.
        return QTest::qWaitFor([&] { return polls() >= n && screen->conectionArray().isEmpty(); }, 3000) && polls() == n;
    }
};

// Where the hand paints on the window: the pixels that change when it is hidden, in points.
QList<QPoint> paintedBy(QWidget *window, ImageView *hand)
{
    const QImage shown = window->grab().toImage();
    hand->hide();
    const QImage hidden = window->grab().toImage();
    hand->show();
    // A grab is in device pixels. At a ratio of 2, pixel (100, 60) is the point (50, 30).
    const qreal ratio = shown.devicePixelRatio();
    QList<QPoint> points;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != hidden.pixel(x, y))
                points.append((QPointF(x, y) / ratio).toPoint());
    return points;
}

// Whether a painted point lies within `reach` of `at`.
bool paintedNear(const QList<QPoint> &painted, QPointF at, qreal reach = 2)
{
    return std::any_of(painted.begin(), painted.end(),
                       [&](QPoint p) { return QLineF(QPointF(p), at).length() <= reach; });
}

} // namespace

class TestRealCondition : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VelmorTest::flushDeletes(); }

    void valueColours_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");
        const auto font = [](const QString &colour) { return u"<font color='%1'>14.2&nbsp;V</font>"_s.arg(colour); };
        QTest::newRow("#RRGGBB") << font(u"#FF0000"_s) << u"14.2 V"_s << QColor(Qt::red);
        QTest::newRow("#RGB") << font(u"#F00"_s) << u"14.2 V"_s << QColor(Qt::red);
        // Alpha stands last here: 80 hex is 128, about half. QColor reads eight digits as
        // #AARRGGBB and would take the leading 00 as alpha.
        QTest::newRow("#RRGGBBAA") << font(u"#00FF0080"_s) << u"14.2 V"_s << QColor::fromRgbF(0, 1, 0, 128 / 255.0);
        QTest::newRow("name") << font(u"red"_s) << u"14.2 V"_s << QColor(Qt::red);
        // Six characters counting the # fit none of the accepted forms and give black.
        QTest::newRow("length 6") << font(u"#12345"_s) << u"14.2 V"_s << QColor(Qt::black);
        // Qt knows this name, yet the cell falls back to black, so names are not simply handed to
        // QColor.
        QTest::newRow("unknown name") << font(u"teal"_s) << u"14.2 V"_s << QColor(Qt::black);
        // Text without markup is white, whereas markup whose colour is not applied is black, as
        // the next row shows for red without the entity.
        QTest::newRow("plain") << u"35"_s << u"35"_s << QColor(Qt::white);
        QTest::newRow("no nbsp") << u"<font color='red'>14.2</font>"_s << u"14.2"_s << QColor(Qt::black);
    }
    void valueColours()
    {
        QFETCH(QString, value);
        ConditionDetailCell cell(u"CellIdentifier"_s);
        cell.setCellData(QJsonArray{QJsonArray{u"电压"_s, value}}, 0);
        QTEST(cell.currentValue()->text(), "shown");
        QFETCH(QColor, colour);
        // Compared as 8-bit RGBA, so a colour built from fractions equals one read from hex
        // digits.
        QCOMPARE(cell.currentValue()->textColor().rgba(), colour.rgba());
    }

    void parameterTable()
    {
        ScreenStage stage;
        stage.api.replyForCmd(u"realTimeDetect"_s, FakeReply::json(table({u"参数"_s, u"当前值"_s}, 13)));
        auto *screen = qobject_cast<ConditionDetailViewController *>(
            ScreenRegistry::create(u"ConditionDetailViewController"_s, {{u"vehicleId"_s, u"V1"_s}}));
        QVERIFY(screen);
        QVERIFY(screen->paramDetailArray().size() >= 3);
        QVERIFY(stage.show(screen));
        QCOMPARE(stage.sent(u"realTimeDetect"_s).first().params(), (QJsonObject{{u"vehicleId"_s, u"V1"_s}}));
        QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 13);
        QVERIFY(screen->tableViewViewForHeaderInSection(screen->tableView(), 0));

        // Refilled cells keep one connection: one alert per tap, with the row's explanation.
        screen->tableView()->reloadData();
        screen->tableView()->reloadData();
        auto *third = qobject_cast<ConditionDetailCell *>(screen->tableView()->cellForRowAtIndexPath(IndexPath(0, 2)));
        QVERIFY(third);
        third->infoBtn()->click();
        QCOMPARE(stage.window.findChildren<AlertView *>().size(), 1);
        // The reply holds names and values alone; this text comes from the screen's own list, by
        // row number.
        QCOMPARE(stage.alert()->message(), u"发动机每分钟的转数。怠速时约为600至900转。"_s);
        QCOMPARE(stage.alert()->buttonTitleAtIndex(0), u"关闭"_s);
        stage.alert()->clickButtonAtIndex(0);
        QTRY_VERIFY(!stage.alert());

        // A row without an explanation shows nothing.
        Button beyond;
        // The tag is the row number, and the list's size is the first number past its end.
        beyond.setTag(int(screen->paramDetailArray().size()));
        screen->infoBtn(&beyond);
        QVERIFY(!stage.alert());
    }

    // In a window wider than the phone the rows' columns stay under the header's.
    void columnsFollowTheWindow()
    {
        ScreenStage stage;
        stage.api.replyForCmd(u"realTimeDetect"_s, FakeReply::json(table({u"参数"_s, u"当前值"_s}, 3)));
        auto *screen = new ConditionDetailViewController(u"V1"_s);
        QVERIFY(stage.show(screen, QSize(420, 700)));
        QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 3);
        QCOMPARE(screen->tableView()->width(), 420);
        // The test takes over the returned header, and the pointer deletes it at the end.
        std::unique_ptr<QWidget> header(screen->tableViewViewForHeaderInSection(screen->tableView(), 0));
        QList<int> headerColumns;
        for (const Label *label : header->findChildren<Label *>())
            headerColumns << label->x();
        // findChildren() promises no left-to-right order.
        std::sort(headerColumns.begin(), headerColumns.end());
        QCOMPARE(headerColumns, (QList<int>{10, 220, 325}));
        auto *row = qobject_cast<ConditionDetailCell *>(screen->tableView()->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(row);
        // Half of 420 is 210 and a quarter is 105: the name runs from 10 to 220, the value from
        // 220 to 325, and the last column takes the remaining 95.
        QCOMPARE(row->dataItem()->geometry(), QRect(10, 0, 210, 40));
        QCOMPARE(row->currentValue()->geometry(), QRect(220, 0, 105, 40));
        // A 60 wide button centred in the last column: (95 - 60) / 2 is 17 in whole numbers, so x
        // is 342.
        QCOMPARE(row->infoBtn()->x(), 325 + (420 - 325 - 60) / 2);
    }

    void tableWithoutTitles()
    {
        ScreenStage stage;
        stage.api.replyForCmd(u"realTimeDetect"_s, FakeReply::json(table({}, 2)));
        auto *screen = new ConditionDetailViewController(u"V1"_s);
        QVERIFY(stage.show(screen));
        QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 2);
        // Without titles there is no header view, but its height of 40 stays reserved.
        QVERIFY(!screen->tableViewViewForHeaderInSection(screen->tableView(), 0));
        QCOMPARE(screen->tableViewHeightForHeaderInSection(screen->tableView(), 0), 40.0);
    }

    void handAngles_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("rpm");
        QTest::addColumn<QString>("volts");
        QTest::addColumn<QString>("coolant");
        QTest::addColumn<QList<double>>("angles"); // speed, rpm, voltage, temperature
        QTest::addColumn<QStringList>("labels");    // voltage, rpm, temperature
        // Speed 0 to 240 spans -90 to 90 degrees, so 120 is upright. Engine speed arrives in
        // thousands and turns 25 degrees per thousand from -125: 0.85 adds 21.25 and is labelled
        // 850rpm.
        QTest::newRow("mid") << u"120"_s << u"0.85"_s << u"12.6"_s << u"90"_s
                             << QList<double>{0, -125 + 21.25, -12, 44}
                             << QStringList{u"12.6V"_s, u"850rpm"_s, u"90.0℃"_s};
        QTest::newRow("with units") << u"120km/h"_s << u"0.85"_s << u"12.6V"_s << u"90℃"_s
                                    << QList<double>{0, -125 + 21.25, -12, 44}
                                    << QStringList{u"12.6V"_s, u"850rpm"_s, u"90.0℃"_s};
        // Hands stop at the end of their scale. The engine-speed label is limited with its hand,
        // 12 becoming 10000rpm, but the voltage label keeps 16.0V. A temperature that is no number
        // shows as dashes and rests its hand at -60.
        QTest::newRow("above") << u"300"_s << u"12"_s << u"16"_s << u"--"_s << QList<double>{90, 125, 60, -60}
                               << QStringList{u"16.0V"_s, u"10000rpm"_s, u"--"_s};
        // Zero volts shows dashes, while zero engine speed is a valid 0rpm. The temperature label
        // still shows -50.0 though its hand stops at -60.
        QTest::newRow("below") << u"-5"_s << u"0"_s << u"0"_s << u"-50"_s << QList<double>{-90, -125, -60, -60}
                               << QStringList{u"--"_s, u"0rpm"_s, u"-50.0℃"_s};
    }
    void handAngles()
    {
        QFETCH(QString, speed);
        QFETCH(QString, rpm);
        QFETCH(QString, volts);
        QFETCH(QString, coolant);
        QFETCH(QList<double>, angles);
        DashStage stage;
        stage.api.replyForCmd(kDynamic, FakeReply::json(reading(speed, rpm, volts, coolant)));
        QVERIFY(stage.show(stage.screen));
        QVERIFY(stage.answered(1));
        // The hands travel for handMs after a reading; earlier the angles would be in between.
        stage.clock.advance(RealConditionViewController::handMs);
        // This order has to match the angles column; the labels column has an order of its own.
        const QList<Hand> hands{Hand::Speed, Hand::Rpm, Hand::Voltage, Hand::Temperature};
        for (int i = 0; i < hands.size(); ++i)
            QVERIFY2(qAbs(stage.screen->handAngle(hands.at(i)) - angles.at(i)) < 0.01,
                     qPrintable(u"hand %1 at %2"_s.arg(i).arg(stage.screen->handAngle(hands.at(i)))));
        QTEST((QStringList{stage.screen->labelVoltage()->text(), stage.screen->labelRpm()->text(),
                           stage.screen->labelTemperature()->text()}),
              "labels");
        QCOMPARE(stage.screen->headTexts(), (QStringList{u"1200"_s, u"8.1"_s, u"97"_s}));
    }

    // Each hand turns about its hub and paints in full, beyond its own narrow frame: along its
    // direction, never opposite. Rows: the speedometer hand at 0, mid and full scale; the engine-speed hand (11 pt
    // wide) at rest, mid and turned a quarter to the right.
    void handsSitOnTheirDials_data()
    {
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("rpm");
        QTest::newRow("rest") << u"0"_s << u"0"_s;
        QTest::newRow("mid") << u"120"_s << u"4"_s;
        // 8.6 thousand at 25 degrees each is 215, and from -125 that is 90, pointing right.
        QTest::newRow("full, quarter") << u"240"_s << u"8.6"_s;
    }
    void handsSitOnTheirDials()
    {
        QFETCH(QString, speed);
        QFETCH(QString, rpm);
        DashStage stage;
        stage.api.replyForCmd(kDynamic, FakeReply::json(reading(speed, rpm, u"12.6"_s, u"90"_s)));
        QVERIFY(stage.show(stage.screen));
        QVERIFY(stage.answered(1));
        stage.clock.advance(RealConditionViewController::handMs);
        QWidget *window = &stage.window;

        // The speedometer hand turns about the hub at the dial's bottom middle, 11 pt up.
        ImageView *speedHand = stage.screen->handView(Hand::Speed);
        QWidget *dial = speedHand->parentWidget();
        const QRect dialRect(dial->mapTo(window, QPoint()), dial->size());
        const QPointF hub = QPointF(dialRect.left() + dialRect.width() / 2.0, dialRect.top() + dialRect.height() - 11);
        // The pivot is in the hand's own coordinates, so it is brought to window coordinates,
        // where the hub was worked out.
        const QPointF speedPivot = QPointF(speedHand->mapTo(window, QPoint())) + speedHand->pivot();
        QVERIFY2(QLineF(speedPivot, hub).length() <= 1, qPrintable(u"pivot %1,%2"_s.arg(speedPivot.x()).arg(speedPivot.y())));

        struct Case { Hand hand; qreal length; };
        for (const Case &c : {Case{Hand::Speed, 84}, Case{Hand::Rpm, 21.6}}) {
            ImageView *hand = stage.screen->handView(c.hand);
            const QPointF pivot = QPointF(hand->mapTo(window, QPoint())) + hand->pivot();
            const qreal angle = qDegreesToRadians(stage.screen->handAngle(c.hand));
            // Angle 0 points up and y grows downwards: 0 gives (0, -1) and 90 degrees gives (1,
            // 0).
            const QPointF along(std::sin(angle), -std::cos(angle));
            const QList<QPoint> painted = paintedBy(window, hand);
            const QString where = u"hand %1 at %2°"_s.arg(int(c.hand)).arg(stage.screen->handAngle(c.hand));
            QVERIFY2(painted.size() > c.length, qPrintable(where));
            QVERIFY2(paintedNear(painted, pivot + along * c.length * 0.7), qPrintable(where));
            // The probes sit at 70 percent of the length, 58.8 points out for the speed hand. The
            // opposite side is searched with a wider reach of 4, so a hand turned the wrong way is
            // noticed even when slightly off.
            QVERIFY2(!paintedNear(painted, pivot - along * c.length * 0.7, 4), qPrintable(where));
        }
    }

    // The poll count runs on through the whole test, from 1 to 7, so a step that sends one request
    // too many upsets the exact counts that follow.
    void polling()
    {
        DashStage stage;
        stage.api.replyForCmd(kDynamic, FakeReply::json(reading(u"60"_s, u"1"_s, u"12"_s, u"80"_s)));
        RealConditionViewController *screen = stage.screen;
        QVERIFY(stage.show(screen));
        QVERIFY(stage.answered(1));
        QCOMPARE(stage.api.requestsForCmd(kDynamic).first().params(), (QJsonObject{{u"objId"_s, u"V1"_s}}));
        QVERIFY(screen->rightBtn()->isEnabled());
        stage.clock.advance(RealConditionViewController::pollMs);
        QVERIFY(stage.answered(2));

        // A failure other than a refusal keeps polling.
        stage.api.replyForCmd(kDynamic, FakeReply::html(500));
        stage.clock.advance(RealConditionViewController::pollMs);
        QVERIFY(stage.answered(3));
        QVERIFY(screen->isPolling());

        // "详细参数" opens the table; leaving stops, coming back polls at once.
        stage.api.replyForCmd(kDynamic, FakeReply::json(reading(u"60"_s, u"1"_s, u"12"_s, u"80"_s)));
        screen->rightBtn()->click();
        QTRY_VERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), u"ConditionDetailViewController"_s));
        QVERIFY(!screen->isPolling());
        stage.nav->popViewController(false);
        // No clock advance before this: the fourth poll comes from the screen's return, not from
        // the timer.
        QVERIFY(stage.answered(4));
        QVERIFY(screen->isPolling());

        // Another vehicle: the button goes off, a reply still on its way for V1 is dropped.
        stage.api.replyForCmd(kDynamic, FakeReply::json(reading(u"200"_s, u"1"_s, u"12"_s, u"80"_s)).delayed(200));
        stage.clock.advance(RealConditionViewController::pollMs);
        // The fifth request must have reached the server before the standing reply is replaced, or
        // it would get the new one and nothing late would be on its way.
        QCOMPARE(stage.sent(kDynamic, 5).size(), 5);
        auto other = std::make_shared<Vehicle>();
        other->objId = u"V2"_s;
        // The reply for V2 succeeds but has no readings, so a moved speed hand would point to the
        // late V1 reply.
        stage.api.replyForCmd(kDynamic, FakeReply::json(QJsonObject{{u"result"_s, 0}}));
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced, QVariant::fromValue(other));
        QVERIFY(!screen->rightBtn()->isEnabled());
        QVERIFY(stage.answered(6));
        // 300 ms outlasts the 200 ms delay, so the late reply has had its chance to arrive.
        QTest::qWait(300);
        QCOMPARE(stage.api.requestsForCmd(kDynamic).last().params().value(u"objId"_s), u"V2"_s);
        stage.clock.advance(RealConditionViewController::handMs);
        // 60 km/h is -90 + 60 x 180 / 240 = -45; the dropped 200 would have given 60.
        QVERIFY(qAbs(screen->handAngle(Hand::Speed) - -45) < 0.01); // still the 60 km/h reading

        // A refusal resets the instruments and stops polling.
        stage.api.replyForCmd(kDynamic, FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"resultNote"_s, u"无数据"_s}}));
        stage.clock.advance(RealConditionViewController::pollMs);
        QVERIFY(stage.answered(7));
        QVERIFY(!screen->isPolling());
        QTRY_VERIFY(stage.toasts().contains(u"无数据"_s));
        QCOMPARE(screen->labelRpm()->text(), u"0rpm"_s);
        QCOMPARE(screen->labelVoltage()->text(), u"--"_s);
        QCOMPARE(screen->headTexts(), QStringList(3, u"--"_s));
        stage.clock.advance(RealConditionViewController::handMs);
        QVERIFY(qAbs(screen->handAngle(Hand::Speed) - -90) < 0.01);
        // Two full intervals without an eighth request show that polling has really stopped.
        stage.clock.advance(2 * RealConditionViewController::pollMs);
        QCOMPARE(stage.polls(), 7);
    }
};

VELMOR_TEST_MAIN(TestRealCondition)
#include "tst_real_condition.moc"
