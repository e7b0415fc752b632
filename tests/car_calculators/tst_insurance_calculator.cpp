/*
 * Drives the renewal insurance calculator screen against a fake API and checks the texts it shows,
 * the requests it sends and the toasts it raises. Each test builds a Stage, opens the screen and
 * fills in date, seats and price; caculate() then sends renewalCalculation, and the reply built by
 * quoteReply() fills the amount and premium labels. Coverage k has its premium label under
 * PremiumTagBase + k and its box at checkBox(k), so the tests address the same row by one index. A
 * fake reply has to be registered before the call that triggers its request.
 */
#include "CorpWebPageViewController.h"
#include "FakeKeyboard.h"
#include "InsuranceCalculatorViewController.h"
#include "KZCheckButton.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScrollView.h"
#include "TestMain.h"
#include "TextField.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

using Tag = InsuranceCalculatorViewController;

// Wraps name and premium pairs as {"value": [[name, premium], ...]} and keeps their order. The
// order matters: the screen starts from a set position in each list, and amountChosen() picks by
// index.
QJsonObject options(const QList<std::pair<const char *, const char *>> &pairs)
{
    QJsonArray list;
    for (const auto &[key, value] : pairs)
        list.append(QJsonArray{QString::fromUtf8(key), QString::fromUtf8(value)});
    return {{"value", list}};
}

// Liability 4th option 1200, driver 3rd 100, passenger 5th 300, glass 1st 180.6, scratch 1st 400.7.
QJsonObject quoteReply()
{
    // Rates come both as JSON numbers and as strings: driverSeatRiskNonComp is 0.2 while
    // passengerSeatRiskNonComp is "0.2". recomputations() expects both to count, 100 × 0.2 = 20
    // and 300 × 0.2 = 60.
    const QJsonObject detail{
        {"baseInsurance",
         QJsonObject{{"thirdPartyLiability", options({{"5万", "700"}, {"10万", "900"}, {"20万", "1000"},
                                                      {"50万", "1200"}, {"100万", "1500"}})},
                     {"vehicleLoss", "2500"},
                     {"driverSeatRisk", options({{"1万", "40"}, {"2万", "80"}, {"3万", "100"}})},
                     {"passengerSeatRisk", options({{"1万", "50"}, {"2万", "100"}, {"3万", "150"}, {"4万", "200"},
                                                    {"5万", "300"}})},
                     {"againstTheft", "600"}}},
        {"additionInsurance",
         QJsonObject{{"riskOfBreakage", options({{"国产", "180.6"}, {"进口", "300"}})},
                     {"bodyScratch", options({{"2000", "400.7"}, {"5000", "570"}})},
                     {"combustion", "250"},
                     {"wadingLoss", "120"},
                     {"stopLoss", 0.05}}},
        {"nonCompensationInsurance",
         QJsonObject{{"thirdPartyLiabilityNonComp", "0.15"}, {"vehicleLossNonComp", "375"},
                     {"driverSeatRiskNonComp", 0.2}, {"passengerSeatRiskNonComp", "0.2"},
                     {"againstTheftNonComp", "120"}, {"additionInsuranceNonComp", "0.2"}}},
        {"compulInsurance", "950.5"}};
    return {{"result", 0}, {"detail", detail}};
}

// One calculator screen with its surroundings. The fake API, window, clock, navigation and toasts
// are inherited from ScreenStage; this struct adds the keyboard, the screen and shortcuts for
// reading labels and typing.
struct Stage : ScreenStage
{
    FakeKeyboard keyboard;
    // Turns null by itself if the screen is destroyed while the stage still exists.
    QPointer<InsuranceCalculatorViewController> screen;

    bool open(const QJsonArray &insurers = {})
    {
        // Registered before the screen is created, because the screen asks for the insurers on its
        // own. With the default empty list no insurer button appears.
        api.replyForCmd(u"appInsuranceCompanyList"_s,
                        FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"dataList", insurers}}}}));
        screen = qobject_cast<InsuranceCalculatorViewController *>(
            ScreenRegistry::create(u"InsuranceCalculatorViewController"_s));
        // The chain stops at the first failure, so a screen of the wrong type (a null cast) is
        // never shown. The wait makes sure the insurer request has gone out before a test counts
        // requests.
        return screen && show(screen) && api.waitForRequests(1);
    }
    QString text(int tag) const { return screen->labelWithTag(tag)->text(); }
    QString premium(int k) const { return text(Tag::PremiumTagBase + k); }
    // Fills in all three conditions, registers the quote and waits up to 3 seconds for it. Seat
    // index 1 stands for 8 seats, as conditions() shows.
    bool calculated()
    {
        screen->showDate(QDateTime(QDate(2020, 5, 6), QTime(0, 0)));
        screen->seatChosen(1);
        screen->fieldWithTag(Tag::PriceFieldTag)->setText(u"150000"_s);
        api.replyForCmd(u"renewalCalculation"_s, FakeReply::json(quoteReply()));
        screen->caculate();
        // The premium of coverage 1 is empty until the first reply, which makes it a sign that the
        // quote has arrived. For a second quote it is already filled, so such a test has to wait
        // for a value that changes.
        return QTest::qWaitFor([&] { return !premium(1).isEmpty(); }, 3000);
    }
    // Types `text` into a loss-of-use field (the whole text replaced at once).
    void type(int tag, const QString &text)
    {
        // With everything selected, the first key replaces the old text. An empty text has no key
        // to type, so Backspace removes the selection instead.
        TextField *field = screen->fieldWithTag(tag);
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
};

} // namespace

// Each test makes its own Stage as a local variable, so no screen, reply or recorded request is
// carried over to the next one.
class TestInsuranceCalculator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test, when the test's local Stage is already gone.
    void cleanup() { VelmorTest::flushDeletes(); }

    void newScreen()
    {
        Stage s;
        QVERIFY(s.open());
        QCOMPARE(s.screen->title(), u"续保计算"_s);
        // Coverage 15 and both totals start as "0", while an ordinary coverage such as 0 stays
        // blank until a quote arrives.
        QCOMPARE(s.premium(15), u"0"_s);
        QCOMPARE(s.text(Tag::CommercialTotalTag), u"0"_s);
        QCOMPARE(s.text(Tag::GrandTotalTag), u"0"_s);
        QVERIFY(s.premium(0).isEmpty());
        // The column heading is as large as the group headings; a 1-point rule stands left of
        // the premiums from the first coverage row to the last.
        ::Label *column = nullptr;
        // The heading is looked up by its text. If that text changes, column stays null and the
        // check after the loop reports it.
        for (::Label *l : s.screen->view()->findChildren<::Label *>())
            if (l->text() == u"标准保费"_s)
                column = l;
        QVERIFY(column);
        QCOMPARE(column->font().pixelSize(), 14);
        QVERIFY(column->font().bold());
        auto *rule = s.screen->view()->findChild<QWidget *>(u"premiumColumnRule"_s);
        QVERIFY(rule);
        QCOMPARE(rule->width(), 1);
        QVERIFY(rule->isVisibleTo(s.screen->view()));
        // Maps a widget's rectangle into the coordinates of the screen's view. The rule and the
        // premium labels may have different parents, so their own positions can't be compared
        // directly.
        const auto inView = [&](QWidget *w) { return QRect(w->mapTo(s.screen->view(), QPoint(0, 0)), w->size()); };
        const QRect first = inView(s.screen->labelWithTag(Tag::PremiumTagBase));
        const QRect last = inView(s.screen->labelWithTag(Tag::PremiumTagBase + 15));
        const QRect line = inView(rule);
        QVERIFY(line.right() < first.left());
        QVERIFY(line.top() <= first.top() && line.bottom() >= last.bottom());
        // Coverages 7, 8 and 9 start unchecked and the other thirteen checked. Tests that need
        // loss of use (9) in the totals therefore have to tick it first.
        for (int k = 0; k < 16; ++k)
            QCOMPARE(s.screen->checkBox(k)->isChecked(), k < 7 || k > 9);
        QVERIFY(s.screen->rightBarButtonItems().isEmpty());
        QCOMPARE(s.api.requestsForCmd(u"appInsuranceCompanyList"_s).size(), 1);

        // Amounts can't be chosen before a quote has supplied the options, so the tap only brings
        // up a toast.
        s.screen->selectAmount(0);
        QVERIFY(s.toasts().contains(u"还未完成标准保费计算"_s));

        // The scroll content grows by exactly the keyboard's height, 1100 + 216 = 1316, and
        // returns to 1100 when the keyboard goes.
        s.keyboard.show(216);
        QCOMPARE(s.screen->scrollView()->contentSize().height(), 216 + 1100);
        s.keyboard.hide();
        QCOMPARE(s.screen->scrollView()->contentSize().height(), 1100);
    }

    void conditions()
    {
        Stage s;
        QVERIFY(s.open());
        s.screen->caculate();
        QVERIFY(s.toasts().contains(u"计算条件输入的信息不完整"_s));
        // Date and price are now set but the seats are still missing, so nothing may be sent. The
        // short wait gives a wrongly sent request time to show up.
        s.screen->showDate(QDateTime(QDate(2020, 5, 6), QTime(0, 0)));
        s.screen->fieldWithTag(Tag::PriceFieldTag)->setText(u"150000"_s);
        s.screen->caculate();
        QTest::qWait(100);
        QVERIFY(s.api.requestsForCmd(u"renewalCalculation"_s).isEmpty());

        // One minute ahead of the stage's clock is already too late a time. The refused value must
        // leave the earlier date in its label.
        s.screen->showDate(s.clock.now().addSecs(60));
        QVERIFY(s.toasts().contains(u"设置的时间不能大于当前时间"_s));
        QCOMPARE(s.text(Tag::DateTag), u"2020-05-06"_s);

        // A tap on the seat field opens the seat picker, not a keyboard.
        s.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        TextField *seatField = s.screen->fieldWithTag(Tag::SeatFieldTag);
        QTest::mouseClick(seatField, Qt::LeftButton, {}, QPoint(seatField->width() / 2, seatField->height() / 2));
        QVERIFY(!seatField->hasFocus());
        const QList<Label *> labels = s.window.findChildren<Label *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                            [](Label *l) { return l->isVisible() && l->text() == u"投保座位数"_s; }));

        // The seat picker's rows 0, 1 and 2 are sent as the strings "5", "8" and "11". Requests
        // add up over the loop, hence i + 1 of them after round i.
        const QStringList seats{u"5"_s, u"8"_s, u"11"_s};
        for (int i = 0; i < 3; ++i) {
            s.screen->seatChosen(i);
            s.screen->caculate();
            const QList<RecordedRequest> sent = s.sent(u"renewalCalculation"_s, i + 1);
            QCOMPARE(sent.size(), i + 1);
            QCOMPARE(sent.last().params(),
                     (QJsonObject{{"startDate", "2020-05-06"}, {"seatNum", seats.at(i)}, {"price", "150000"}}));
        }
    }

    // The car price and loss-of-use fields are number pads: "15万" typed or "abc" pasted never gets
    // in, so what is sent as `price` is the number.
    void numberPadsTakeDigitsOnly()
    {
        Stage s;
        QVERIFY(s.open());
        s.screen->showDate(QDateTime(QDate(2020, 5, 6), QTime(0, 0)));
        s.screen->seatChosen(0);
        TextField *price = s.screen->fieldWithTag(Tag::PriceFieldTag);
        price->setFocus();
        QTest::keyClicks(price, "15");
        // 万 has no Qt key code of its own, so the key event is built by hand and carries the
        // character as its text, which is what a text field would insert.
        QKeyEvent wan(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"万"_s);
        QCoreApplication::sendEvent(price, &wan);
        QApplication::clipboard()->setText(u"abc"_s);
        // Pasting doesn't go through single typed characters, so it is tried separately from them.
        QTest::keyClick(price, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(price->text(), u"15"_s);
        s.screen->caculate();
        const QList<RecordedRequest> sent = s.sent(u"renewalCalculation"_s, 1);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.last().params().value("price"), QJsonValue(u"15"_s));
        // The letter in the middle is dropped and the digits around it stay, so "1x2" becomes "12"
        // instead of being refused as a whole.
        for (const int tag : {int(Tag::LossAmountFieldTag), int(Tag::LossDaysFieldTag)}) {
            s.type(tag, u"1x2"_s);
            QCOMPARE(s.screen->fieldWithTag(tag)->text(), u"12"_s);
        }
    }

    // The reply's options and premiums, then amount choices, check boxes and the loss-of-use row.
    void recomputations()
    {
        Stage s;
        QVERIFY(s.open());
        QVERIFY(s.calculated());
        // These five are the options the screen starts with: the fourth, third, fifth, first and
        // first of their lists. The premiums below follow from them.
        QCOMPARE(s.text(Tag::AmountTagBase + 0), u"50万"_s);
        QCOMPARE(s.text(Tag::AmountTagBase + 1), u"3万"_s);
        QCOMPARE(s.text(Tag::AmountTagBase + 2), u"5万"_s);
        QCOMPARE(s.text(Tag::AmountTagBase + 3), u"国产"_s);
        QCOMPARE(s.text(Tag::AmountTagBase + 4), u"2000"_s);
        QCOMPARE(s.premium(0), u"1200"_s);
        // Computed in float, as 1200 × 0.15f = 180, and rounded with the same format, so that the
        // expected text can't differ from the screen's by a rounding step.
        QCOMPARE(s.premium(10), QString::asprintf("%.0f", double(1200 * 0.15f)));
        QCOMPARE(s.premium(12), u"20"_s);
        QCOMPARE(s.premium(13), u"60"_s);
        // Right after a reply coverage 15 counts decimals: (180.6 + 400.7) × 0.2.
        QCOMPARE(s.premium(15), QString::asprintf("%.0f", double((180.6f + 400.7f) * 0.2f)));
        const auto commercial = [&] { return s.text(Tag::CommercialTotalTag).toInt(); };
        const int before = commercial();
        // The compulsory premium of 950.5 adds 950 to the grand total, not 951.
        QCOMPARE(s.text(Tag::GrandTotalTag).toInt(), before + 950);

        const QString premium15 = s.premium(15);
        // Index 4 is the fifth option, 1500. Its cover in row 10 follows, 1500 × 0.15 = 225, while
        // coverage 15 stays as it was because it is based on breakage and scratch, not on
        // liability.
        s.screen->amountChosen(0, 4);
        QCOMPARE(s.premium(0), u"1500"_s);
        QCOMPARE(s.premium(10), QString::asprintf("%.0f", double(1500 * 0.15f)));
        QCOMPARE(s.premium(15), premium15);
        // The total rises by 300 for liability and by 225 − 180 = 45 for its cover, 345
        // altogether.
        QCOMPARE(commercial(), before + 300 + (s.premium(10).toInt() - 180));

        const int beforeUncheck = commercial();
        // Coverage 5 is the breakage premium. Without it only the scratch premium is left as the
        // base of coverage 15: 400 × 0.2 = 80.
        s.screen->checkBox(5)->action();
        QCOMPARE(s.premium(15), QString::asprintf("%.0f", double(400 * 0.2f)));
        QVERIFY(commercial() < beforeUncheck);
        const int afterFive = commercial();
        // Unticking a row takes its premium out of the total but leaves the figure visible in the
        // row.
        s.screen->checkBox(15)->action();
        QCOMPARE(s.premium(15), u"80"_s);
        QCOMPARE(commercial(), afterFive - 80);

        // Loss of use is amount × days × rate. With the days never filled in, the premium stays
        // blank; once they have been typed and cleared again, it shows "0".
        s.type(Tag::LossAmountFieldTag, u"100"_s);
        QVERIFY(s.premium(9).isEmpty());
        s.type(Tag::LossDaysFieldTag, u"10"_s);
        QCOMPARE(s.premium(9), QString::asprintf("%.0f", double(1000 * 0.05f)));
        s.type(Tag::LossDaysFieldTag, QString());
        QCOMPARE(s.premium(9), u"0"_s);
        // The days field holds at most four digits, so the 5 is dropped and the premium is 100 ×
        // 1234 × 0.05 = 6170.
        s.type(Tag::LossDaysFieldTag, u"12345"_s);
        QCOMPARE(s.screen->fieldWithTag(Tag::LossDaysFieldTag)->text(), u"1234"_s);
        QCOMPARE(s.premium(9), QString::asprintf("%.0f", double(float(100 * 1234) * 0.05f)));

        // With all sixteen boxes off, the commercial total is 0. The compulsory premium has no box
        // among them, so 950 remains in the grand total.
        for (int k = 0; k < 16; ++k)
            s.screen->checkBox(k)->setChecked(false);
        QCOMPARE(s.text(Tag::CommercialTotalTag), u"0"_s);
        QCOMPARE(s.text(Tag::GrandTotalTag), u"950"_s);
    }

    // Loss of use typed before any quote costs 0; each quote's rate then prices it, totals included.
    void lossOfUseFollowsEachQuote()
    {
        Stage s;
        QVERIFY(s.open());
        // Box 9 starts unticked; without this the premium would show but not reach the totals
        // compared below.
        s.screen->checkBox(9)->setChecked(true);
        s.type(Tag::LossAmountFieldTag, u"100"_s);
        s.type(Tag::LossDaysFieldTag, u"10"_s);
        QCOMPARE(s.premium(9), u"0"_s);
        QVERIFY(s.calculated());
        QCOMPARE(s.premium(9), u"50"_s); // 100 × 10 × 0.05
        const int commercial = s.text(Tag::CommercialTotalTag).toInt();

        // toObject() returns copies, so the changed rate has to be written back level by level,
        // from the inner object to the outer one.
        QJsonObject reply = quoteReply();
        QJsonObject detail = reply.value("detail").toObject();
        QJsonObject addition = detail.value("additionInsurance").toObject();
        addition.insert("stopLoss", 0.08);
        detail.insert("additionInsurance", addition);
        reply.insert("detail", detail);
        s.api.replyForCmd(u"renewalCalculation"_s, FakeReply::json(reply));
        s.screen->caculate();
        // Waits for the new premium itself, 100 × 10 × 0.08 = 80, because the other labels already
        // hold values from the first quote.
        QTRY_COMPARE(s.premium(9), u"80"_s);
        // 30 more for loss of use, and 30 × 0.2 more for the cover of the additional coverages
        QCOMPARE(s.text(Tag::CommercialTotalTag).toInt(), commercial + 36);
    }

    void shortReply()
    {
        Stage s;
        QVERIFY(s.open());
        QJsonObject reply = quoteReply();
        QJsonObject detail = reply.value("detail").toObject();
        QJsonObject base = detail.value("baseInsurance").toObject();
        // The screen starts from the fourth liability option, and this list has only one. Amount
        // and premium must then stay blank, with no other option taken in its place.
        base.insert("thirdPartyLiability", options({{"5万", "700"}}));
        // A JSON number where quoteReply() has a string: the expected result is a blank premium,
        // not 2500.
        base.insert("vehicleLoss", 2500);
        detail.insert("baseInsurance", base);
        reply.insert("detail", detail);
        s.screen->showDate(QDateTime(QDate(2020, 5, 6), QTime(0, 0)));
        s.screen->seatChosen(0);
        s.screen->fieldWithTag(Tag::PriceFieldTag)->setText(u"150000"_s);
        s.api.replyForCmd(u"renewalCalculation"_s, FakeReply::json(reply));
        s.screen->caculate();
        // The theft premium is intact in this reply, so its arrival shows that the reply was
        // handled. calculated() would not do here, as it waits for coverage 1.
        QTRY_COMPARE(s.premium(4), u"600"_s);
        QVERIFY(s.premium(0).isEmpty());
        QVERIFY(s.premium(1).isEmpty());
        QVERIFY(s.text(Tag::AmountTagBase).isEmpty());
    }

    void insurers()
    {
        Stage s;
        QVERIFY(s.open({QJsonObject{{"insuranceName", "平安"}, {"insuranceUrl", "http://127.0.0.1/pa"}},
                        QJsonObject{{"insuranceName", "人保"}, {"insuranceUrl", "http://127.0.0.1/rb"}}}));
        QTRY_COMPARE(s.screen->rightBarButtonItems().size(), 2); // spacer and button
        s.screen->showCompanyList();
        ActionSheet *sheet = s.screen->insuranceCompanySheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), u"保险报价"_s);
        // Cancel takes index 0, so insurer i of the reply sits at button i + 1. Button 1 therefore
        // has to open the first insurer's page.
        QCOMPARE(sheet->cancelButtonIndex(), 0);
        QCOMPARE(sheet->buttonTitleAtIndex(0), u"取消"_s);
        QCOMPARE(sheet->buttonTitleAtIndex(1), u"平安"_s);
        QCOMPARE(sheet->buttonTitleAtIndex(2), u"人保"_s);
        sheet->clickButtonAtIndex(1);
        // The type is checked by name first and then by cast, since the cast is needed to read the
        // page's address.
        QTRY_VERIFY(ScreenRegistry::isScreen(s.nav->topViewController(), u"OnlineInsureDetailViewController"_s));
        auto *insurer = qobject_cast<OnlineInsureDetailViewController *>(s.nav->topViewController());
        QVERIFY(insurer);
        QCOMPARE(insurer->url(), u"http://127.0.0.1/pa"_s);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp needs it
// in the same translation unit.
VELMOR_TEST_MAIN(TestInsuranceCalculator)
#include "tst_insurance_calculator.moc"
