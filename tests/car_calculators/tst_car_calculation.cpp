/*
 * Drives the car cost calculator screen against canned server replies and checks what it sends,
 * shows and refuses. A Stage opens the screen for a given car; its calculate() registers a reply,
 * triggers the request, waits for the answer and returns the envelope that was sent. Each screen
 * test opens its own Stage, so no screen state passes from one to the next, while the default
 * price is checked through a static function without a screen. Animations are stepped through the
 * stage's clock, so their middle and end states can be checked exactly.
 */
#include "Button.h"
#include "CarCalculationViewController.h"
#include "FenwoldAnimation.h"
#include "ImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"
#include "TextField.h"
#include "TweenChecks.h"

#include <QFontInfo>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// Prices are passed as text because the default price rules must also cope with blanks, a unit
// suffix and words.
Car car(const QString &merchant, const QString &recommended)
{
    Car c;
    c.styleId = u"S1"_s;
    c.merchantPrice = merchant;
    c.recommondPrice = recommended;
    return c;
}

// The full-payment test reads purchaseTax back as result text 0 and allCost as result text 4.
QJsonObject fullReply()
{
    return {{"result", 0},
            {"detail", QJsonObject{{"purchaseTax", "10683"}, {"lpnoFee", "500"}, {"compulInsurance", "950"},
                                   {"commerInsurance", "3200"}, {"allCost", "139333"}}}};
}

// Without `withDecrease` the reply lacks decCostPerMonth, which lets the loan test check the
// monthly decrease line when it has no figure.
QJsonObject loanReply(bool withDecrease = true)
{
    QJsonObject decrease{{"loanCost", "87500"}, {"loanMonths", "36"}, {"firstMonthCost", "3158"},
                         {"allInterest", "13558"}, {"loanAndInterest", "101058"}};
    if (withDecrease)
        decrease.insert("decCostPerMonth", "20");
    return {{"result", 0},
            {"detail", QJsonObject{{"purchaseTax", "10683"}, {"equaAllCost", "145000"}, {"firstCost", "51833"},
                                   {"equalInstalment", QJsonObject{{"loanCost", "87500"}, {"loanMonths", "36"},
                                                                   {"costPerMonth", "2823"}, {"allInterest", "14128"},
                                                                   {"loanAndInterest", "101628"}}},
                                   {"decreaseInstalment", decrease}}}};
}

struct Stage : ScreenStage
{
    // A QPointer turns null if the screen is destroyed, so it does not dangle.
    QPointer<CarCalculationViewController> screen;
    bool open(const Car &c)
    {
        // The car travels as a variant map under the key "car". If the registry returns nothing or
        // another type, the cast gives null and open() returns false, which stops the test at its
        // QVERIFY.
        screen = qobject_cast<CarCalculationViewController *>(
            ScreenRegistry::create(u"CarCalculationViewController"_s, {{u"car"_s, ModelMapper::toJson(c).toVariantMap()}}));
        return screen && show(screen);
    }
    // Sends and waits for the reply to be shown.
    QJsonObject calculate(const QString &cmd, const QJsonObject &reply)
    {
        api.replyForCmd(cmd, FakeReply::json(reply));
        // The count taken beforehand tells this request from earlier ones with the same command,
        // as when the full-payment test sends paidInFull once per seat choice.
        const qsizetype before = api.requestsForCmd(cmd).size();
        screen->calculate();
        // `this->` is needed because the new local variable already hides the member function of
        // the same name in its own initializer.
        const QList<RecordedRequest> sent = this->sent(cmd, int(before) + 1);
        // A result may remain from an earlier calculation, so the wait also requires that no
        // connection is still open. A timeout is not reported here; it shows up in the caller's
        // comparisons.
        QTest::qWaitFor([&] { return screen->result().has_value() && !screen->conectionArray().size(); }, 3000);
        return sent.size() > before ? sent.last().envelope : QJsonObject();
    }
};

} // namespace

class TestCarCalculation : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and after each data row.
    void cleanup() { VelmorTest::flushDeletes(); }

    void defaultPrice_data()
    {
        QTest::addColumn<QString>("merchant");
        QTest::addColumn<QString>("recommended");
        QTest::addColumn<QString>("price");
        // Quotes count in units of ten thousand: 12.5 becomes 125000, with or without the 万
        // suffix. A blank dealer price falls back to the recommended one, so 20 gives 200000, and
        // with both blank the price is 100000. Text that is no number gives 0, not that default.
        QTest::newRow("quote") << u"12.5"_s << u"15"_s << u"125000"_s;
        QTest::newRow("quote with 万") << u"12.5万"_s << QString() << u"125000"_s;
        QTest::newRow("exact product") << u"5.99"_s << QString() << u"59900"_s;
        QTest::newRow("recommended") << u"  "_s << u"20"_s << u"200000"_s;
        QTest::newRow("none") << QString() << u""_s << u"100000"_s;
        QTest::newRow("unreadable") << u"面议"_s << QString() << u"0"_s;
    }
    void defaultPrice()
    {
        QFETCH(QString, merchant);
        QFETCH(QString, recommended);
        QFETCH(QString, price);
        QCOMPARE(CarCalculationViewController::defaultPrice(car(merchant, recommended)), price);
    }

    // The full-payment envelope, the seats, a typed price, the refusals.
    void fullPayment()
    {
        Stage s;
        QVERIFY(s.open(car(u"12.5"_s, QString())));
        QCOMPARE(s.screen->title(), u"购车计算"_s);
        QCOMPARE(s.screen->priceField()->text(), u"125000"_s);
        const QStringList seats{u"5"_s, u"9"_s, u"11"_s};
        // Counting down leaves seat index 0 chosen for the requests that follow. The whole
        // envelope is compared each time, so an extra or missing parameter fails too.
        for (int i = 2; i >= 0; --i) {
            s.screen->chooseSeat(i);
            const QJsonObject envelope = s.calculate(u"paidInFull"_s, fullReply());
            QCOMPARE(envelope, (QJsonObject{{"cmd", "paidInFull"},
                                            {"params", QJsonObject{{"price", "125000"}, {"factoryPrice", "125000"},
                                                                   {"seatNum", seats.at(i)}}}}));
        }
        QCOMPARE(s.screen->resultText(0), u"10683"_s);
        QCOMPARE(s.screen->resultText(4), u"139333"_s);

        s.screen->priceField()->setFocus();
        s.screen->priceField()->setText(u"98000"_s);
        const QJsonObject typed = s.calculate(u"paidInFull"_s, fullReply());
        // Only `price` follows the typed text; `factoryPrice` keeps the car's own 125000.
        QCOMPARE(typed.value("params").toObject().value("price"), QJsonValue("98000"));
        QCOMPARE(typed.value("params").toObject().value("factoryPrice"), QJsonValue("125000"));

        s.screen->priceField()->setFocus();
        s.screen->priceField()->setText(QString());
        const qsizetype before = s.api.requests().size();
        // The screen is called directly because Stage::calculate() would wait for a request that
        // must not be sent. The short wait below gives a stray request time to show up before the
        // counts are compared.
        s.screen->calculate();
        QVERIFY(s.toasts().contains(u"请输入购车价格"_s));
        QTest::qWait(100);
        QCOMPARE(s.api.requests().size(), before);
    }

    // The price and rate fields and the two drop-downs draw in 14 points, whatever the app's
    // default font.
    void inputsIn14Points()
    {
        Stage s;
        QVERIFY(s.open(car(u"12.5"_s, QString())));
        // The rate field sits in row 5, which exists only in loan mode.
        s.screen->switchMode(1);
        for (TextField *field : {s.screen->priceField(), s.screen->rateField()})
            QCOMPARE(QFontInfo(field->font()).pixelSize(), 14);
        QList<Button *> dropDowns;
        for (Button *button : s.screen->tableView()->findChildren<Button *>()) {
            // The drop-downs are recognised as the visible buttons that contain an image. The
            // count check below keeps the font loop from passing on an empty list.
            if (button->isVisible() && button->findChild<ImageView *>())
                dropDowns << button;
        }
        QCOMPARE(dropDowns.size(), 2);
        for (Button *button : dropDowns)
            QCOMPARE(QFontInfo(button->drawnTitleFont()).pixelSize(), 14);
    }

    // Loan mode: the texts "3" first, integers after the pickers; the rate refusal; the panel.
    void loan()
    {
        Stage s;
        QVERIFY(s.open(car(u"12.5"_s, QString())));
        s.screen->switchMode(1);
        QVERIFY(s.screen->needLoan());
        QCOMPARE(s.screen->tableView()->numberOfRowsInSection(0), 6);
        QJsonObject params = s.calculate(u"paidInLoan"_s, loanReply(false)).value("params").toObject();
        // QJsonValue comparison is strict about type, so the text "3" here and the number 5 after
        // the picker are told apart.
        QCOMPARE(params.value("downPayment"), QJsonValue("3"));
        QCOMPARE(params.value("loanPeriod"), QJsonValue("3"));
        QCOMPARE(params.value("annualRate"), QJsonValue("9.98"));
        // The instalment panel is built when it scrolls into view, after the answer.
        s.screen->tableView()->scrollToRowAtIndexPath(IndexPath(1, 5), TableView::ScrollPosition::Bottom);
        QCOMPARE(s.screen->instalmentTexts().at(8), u"每月递减:    "_s);
        QCOMPARE(s.screen->firstCostLabel()->text(), u"51833"_s);

        // The picker reports a row index counted from 0: row 4 is sent as a down payment of 5 and
        // row 1 as a loan period of 2.
        s.screen->pickerChose(CarCalculationViewController::DownPaymentTag, 4);
        s.screen->pickerChose(CarCalculationViewController::TermTag, 1);
        params = s.calculate(u"paidInLoan"_s, loanReply()).value("params").toObject();
        QCOMPARE(params.value("downPayment"), QJsonValue(5));
        QCOMPARE(params.value("loanPeriod"), QJsonValue(2));
        // The first five texts are the equal instalment plan and the other six the decreasing one,
        // with the first month's cost at index 7 and the monthly decrease at index 8.
        QCOMPARE(s.screen->instalmentTexts(),
                 (QStringList{u"87500"_s, u"36"_s, u"2823"_s, u"14128"_s, u"101628"_s, u"87500"_s, u"36"_s, u"3158"_s,
                              u"每月递减:20"_s, u"13558"_s, u"101058"_s}));

        s.screen->rateField()->setFocus();
        s.screen->rateField()->setText(QString());
        const qsizetype before = s.api.requests().size();
        s.screen->calculate();
        QVERIFY(s.toasts().contains(u"请输入年利率"_s));
        QTest::qWait(100);
        QCOMPARE(s.api.requests().size(), before);
    }

    // The first-month box is as high as the box beside it; editing the rate selects its row and
    // scrolls it to the top, editing the price selects its row and scrolls it into the middle.
    void panelAndEditedRows()
    {
        Stage s;
        QVERIFY(s.open(car(u"12.5"_s, QString())));
        s.screen->switchMode(1);
        s.calculate(u"paidInLoan"_s, loanReply());
        TableView *table = s.screen->tableView();
        // The panel cell has to be scrolled into view before it can be fetched from the stored
        // cells.
        table->scrollToRowAtIndexPath(IndexPath(1, 5), TableView::ScrollPosition::Bottom);
        TableViewCell *panel = s.screen->storedCell(u"cell_1_5"_s);
        QVERIFY(panel);
        QList<QRect> boxes;
        for (ImageView *box : panel->contentView()->findChildren<ImageView *>(Qt::FindDirectChildrenOnly)) {
            // The top edge at 95 picks out the two boxes among the panel's direct image children.
            // They are then sorted from left to right, so the comparison does not depend on the
            // order of creation.
            if (box->y() == 95)
                boxes << box->geometry();
        }
        std::sort(boxes.begin(), boxes.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
        QCOMPARE(boxes, (QList<QRect>{QRect(10, 95, 135, 50), QRect(155, 95, 135, 50)}));
        QCOMPARE(s.screen->instalmentTexts().at(7), u"3158"_s);

        // Starting from the top makes the scroll visible: with the row's top above 0, an offset
        // left at 0 would fail unless the table cannot scroll at all.
        table->setContentOffset(QPointF(0, 0));
        QVERIFY(s.screen->rateField()->becomeFirstResponder());
        QCOMPARE(table->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath(0, 5)));
        const qreal rateTop = table->rectForRowAtIndexPath(IndexPath(0, 5)).top();
        QVERIFY(rateTop > 0);
        s.clock.advance(ScrollView::scrollAnimationMsec); // the row slides into place
        // A row near the end cannot reach the top edge, so the expected offset is capped at the
        // furthest the table can scroll.
        QCOMPARE(table->contentOffset().y(), qMin(rateTop, table->maximumContentOffset().y()));

        QVERIFY(s.screen->priceField()->becomeFirstResponder());
        QCOMPARE(table->indexPathForSelectedRow(), std::optional<IndexPath>(IndexPath(0, 1)));
        const QRectF priceRow = table->rectForRowAtIndexPath(IndexPath(0, 1));
        s.clock.advance(ScrollView::scrollAnimationMsec);
        // Centring puts the offset at the row's centre minus half the table's height, held within
        // the scroll limits. A row near the top would otherwise ask for an offset below the
        // minimum.
        QCOMPARE(table->contentOffset().y(),
                 qBound(table->minimumContentOffset().y(), priceRow.center().y() - table->height() / 2.0,
                        table->maximumContentOffset().y()));
    }

    // A mode switch after a full-payment result, back again, a refusal, then reset.
    void modeSwitchAndReset()
    {
        Stage s;
        QVERIFY(s.open(car(u"12.5"_s, QString())));
        // The pointer is kept to compare identity: the mode switch must keep this cell, and
        // reset() must replace it.
        TableViewCell *firstPrice = s.screen->storedCell(u"cell_0_1"_s);
        QVERIFY(firstPrice);
        s.calculate(u"paidInFull"_s, fullReply());
        s.screen->switchMode(1);
        QCOMPARE(s.screen->tableView()->numberOfSections(), 2);
        QCOMPARE(s.screen->tableView()->numberOfRowsInSection(1), 6);
        // The loan rows fade in, the price row keeps its cell.
        TableView *table = s.screen->tableView();
        QCOMPARE(table->cellForRowAtIndexPath({0, 1}), firstPrice);
        QVERIFY(table->isAnimatingRows());
        // The clock has not moved since the switch, so the new row is still fully transparent;
        // half the duration and then the full duration are checked next.
        QCOMPARE(Fenwold::Animation::widgetOpacity(table->cellForRowAtIndexPath({0, 4})), 0.0);
        s.clock.advance(TableView::rowAnimationMsec / 2);
        QVERIFY(isHalfway(Fenwold::Animation::widgetOpacity(table->cellForRowAtIndexPath({0, 4})), 0, 1));
        s.clock.advance(TableView::rowAnimationMsec / 2);
        QCOMPARE(Fenwold::Animation::widgetOpacity(table->cellForRowAtIndexPath({0, 4})), 1.0);
        // The loan view shows no figures from the full-payment answer, yet that answer is kept:
        // switching back shows 139333 again without a new request.
        QCOMPARE(s.screen->resultText(4), QString());
        QCOMPARE(s.screen->instalmentTexts().first(), QString());
        s.screen->switchMode(0);
        QCOMPARE(s.screen->tableView()->numberOfRowsInSection(1), 5);
        QCOMPARE(s.screen->resultText(4), u"139333"_s);

        s.api.replyForCmd(u"paidInFull"_s, FakeReply::json(QJsonObject{{"result", 4}, {"resultNote", "价格超出范围"}}));
        s.screen->calculate();
        QTRY_VERIFY(s.toasts().contains(u"价格超出范围"_s));
        // A refused calculation shows the server's note and leaves the earlier result in place.
        QVERIFY(s.screen->result());

        s.screen->switchMode(1);
        // The term is moved off its initial value first, so finding the text "3" after reset()
        // proves that it was restored. The result section goes as well, leaving one section with
        // three rows.
        s.screen->pickerChose(CarCalculationViewController::TermTag, 4);
        s.screen->reset();
        QVERIFY(!s.screen->needLoan());
        QVERIFY(!s.screen->result());
        QCOMPARE(s.screen->tableView()->numberOfSections(), 1);
        QCOMPARE(s.screen->tableView()->numberOfRowsInSection(0), 3);
        QCOMPARE(s.screen->inputDict().value(u"loanPeriod"_s), QVariant(u"3"_s));
        QVERIFY(s.screen->storedCell(u"cell_0_1"_s) != firstPrice);
        QCOMPARE(s.screen->priceField()->text(), u"125000"_s);
    }
};

VELMOR_TEST_MAIN(TestCarCalculation)
#include "tst_car_calculation.moc"
