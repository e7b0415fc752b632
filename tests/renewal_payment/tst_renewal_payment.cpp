/*
 * Drives the renewal screens from package list to order page to result page, against a fake server
 * and a fake payment kit. The order page starts an order when it appears, submits it on pay(), and
 * then goes to the wallet or the card plug-in depending on whether the reply carries a transaction
 * number. It reports the outcome to the server as "1" for paid, "3" for failed or cancelled and
 * "2" when an order is left or covered. Stage sets up this scene, and the tests read the recorded
 * requests, the navigation stack and the messages shown. Replies arrive through the event loop, so
 * checks that depend on them wait.
 */
#include "AppSettings.h"
#include "BarButtonItem.h"
#include "Label.h"
#include "NotificationNames.h"
#include "OrderPayViewController.h"
#include "PaySuccessViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TcListViewController.h"
#include "TestKey.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// The order's three requests in sequence: start gives the order id, submit may give a transaction
// number, update reports the payment value.
const QString kStart = u"startOrderPayment"_s;
const QString kSubmit = u"appSubmitOrderPayment"_s;
const QString kUpdate = u"appUpdateOrderPayment"_s;

// The card plug-in stays up until the test answers for it.
class HeldCardKit : public FakePaymentKit
{
public:
    // Records the call and keeps the callback without answering, so a test can inspect the page
    // while the plug-in is up. The test ends the payment with held(result), which is valid only
    // after this has run.
    void startPay(const QString &tn, const QString &mode, QWidget *, CardCallback callback) override
    {
        cardPayments << qMakePair(tn, mode);
        held = std::move(callback);
    }
    CardCallback held;
};

// The order page pushed over a root screen with order ids OD1, OD2, … from the server.
struct Stage : ScreenStage
{
    HeldCardKit kit;
    // Counts the orders started, so an id of OD2 on the page proves a second start request. Not to
    // be confused with kit.orders, the order strings given to the wallet.
    int orders = 0;
    QPointer<OrderPayViewController> page;

    Stage()
    {
        // Answers start requests with a fresh id and other commands with plain success. Tests set
        // particular replies with replyForCmd and rely on those winning over this handler.
        api.setHandler([this](const RecordedRequest &r) {
            if (r.cmd() == kStart)
                return FakeReply::json(QJsonObject{
                    {"result", 0}, {"detail", QJsonObject{{"orderId", u"OD%1"_s.arg(++orders)}, {"fee", "300.00"}}}});
            return FakeReply::json(QJsonObject{{"result", 0}});
        });
    }
    // Leaves root and order page on the stack, or root, settings and order page. Call it once per
    // Stage, since it waits for the id OD1, and wrap it in QVERIFY, since false means that the
    // root did not show or the order did not come within 3 seconds.
    bool openOrderPage(bool overSettings = false)
    {
        if (!show(new PlaceholderViewController(u"Root"_s)))
            return false;
        // The result page looks for this screen by name when it closes, so the placeholder must
        // carry exactly this one.
        if (overSettings)
            nav->pushViewController(new PlaceholderViewController(u"VehicleSettingViewController"_s), false);
        // The fields are set before the push because appearing sends the start request, which
        // carries the vehicle and package ids.
        page = new OrderPayViewController;
        page->setVehicleId(u"V100"_s);
        page->setLpno(u"粤B12345"_s);
        page->setXftcName(u"一年套餐"_s);
        page->setPackageId(u"PK12"_s);
        page->setEndTime(u"2025-03-05"_s);
        nav->pushViewController(page, false);
        return QTest::qWaitFor([&] { return page->OrderId() == u"OD1"; }, 3000);
    }
    // The payment values reported so far, as "order:payment".
    QStringList reports() const
    {
        // A cancelled first order gives "OD1:3". Pairing the id with the value shows that a report
        // went to the right order.
        QStringList out;
        for (const RecordedRequest &r : api.requestsForCmd(kUpdate))
            out << r.params().value("orderId").toString() + u':' + r.params().value("payment").toString();
        return out;
    }
    // Undefined leaves unipayTn out of the reply and an empty string sends it blank; both lead to
    // the wallet. A value such as TN2024 leads to the card plug-in.
    void submitWith(const QJsonValue &tn)
    {
        QJsonObject detail;
        if (!tn.isUndefined())
            detail.insert("unipayTn", tn);
        // Set before pay(), so that the submit request finds this reply and not the handler's
        // plain success.
        api.replyForCmd(kSubmit, FakeReply::json(QJsonObject{{"result", 0}, {"detail", detail}}));
        page->pay();
    }
};

} // namespace

class TestRenewalPayment : public QObject
{
    Q_OBJECT
    TestKey m_key;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The wallet path signs its order string, so it needs a real key file. The card path does
        // not use it.
        QVERIFY(m_key.writeTo(m_dir.filePath(u"key.pem"_s)));
        AppSettings &settings = AppSettings::instance();
        settings.setOverride(u"payment/keyFile"_s, m_dir.filePath(u"key.pem"_s));
        settings.setOverride(u"payment/showUrl"_s, u"m.example.com"_s);
    }
    void init()
    {
        // Set again before every test because noMerchant clears the partner, and the overrides
        // outlive the test that sets them.
        AppSettings::instance().setOverride(u"payment/partner"_s, u"2088000000000001"_s);
        AppSettings::instance().setOverride(u"payment/seller"_s, u"pay@example.com"_s);
    }
    void cleanup() { VelmorTest::flushDeletes(); }

    void packages()
    {
        ScreenStage s;
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V100"_s;
        vehicle->lpno = u"粤B12345"_s;
        const QJsonArray list{QJsonObject{{"packageId", "PK12"}, {"packageName", "一年套餐"}, {"price", 300},
                                          {"orderContractEndDate", "2025-03-05"}}};
        // The page asks for its list on appearing, so the reply has to be in place before show().
        s.api.replyForCmd(u"getOrderPaymentPackageList"_s,
                          FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"packageList", list}}}}));
        // Built through the registry by name, which also checks that the vehicle parameter reaches
        // the page: its id must turn up in the request below.
        auto *tc = qobject_cast<TcListViewController *>(
            ScreenRegistry::create(u"TcListViewController"_s, {{u"vehicle"_s, QVariant::fromValue(vehicle)}}));
        QVERIFY(tc);
        QVERIFY(s.show(tc));
        QCOMPARE(tc->title(), u"续费套餐"_s);
        const QJsonObject params = s.sent(u"getOrderPaymentPackageList"_s).first().params();
        QCOMPARE(params.value("vehicleId"), QJsonValue("V100"));
        QVERIFY(params.contains("appName"));
        QTRY_COMPARE(tc->tableView()->numberOfRowsInSection(0), 1);
        TableViewCell *row = tc->tableView()->cellForRowAtIndexPath(IndexPath{0, 0});
        QCOMPARE(row->findChild<Label *>(u"name"_s)->text(), u"一年套餐"_s);
        QCOMPARE(row->findChild<Label *>(u"price"_s)->text(), u"300元"_s);

        // The tap hands on values from two sources: vehicle id and plate from the vehicle, name,
        // package id and end date from the row's package.
        tc->tableView()->tapRowAtIndexPath(IndexPath{0, 0});
        auto *pay = qobject_cast<OrderPayViewController *>(s.nav->topViewController());
        QVERIFY(pay);
        QCOMPARE(pay->vehicleId(), u"V100"_s);
        QCOMPARE(pay->lpno(), u"粤B12345"_s);
        QCOMPARE(pay->xftcName(), u"一年套餐"_s);
        QCOMPARE(pay->packageId(), u"PK12"_s);
        QCOMPARE(pay->endTime(), u"2025-03-05"_s);
        // Still one request, so opening the order page did not load the list again.
        QCOMPARE(s.sent(u"getOrderPaymentPackageList"_s).size(), 1);
    }

    void packageFailures()
    {
        {
            ScreenStage s;
            // Success without a detail object must give an empty list and no message.
            s.api.replyForCmd(u"getOrderPaymentPackageList"_s, FakeReply::json(QJsonObject{{"result", 0}}));
            auto *tc = new TcListViewController;
            QVERIFY(s.show(tc));
            QVERIFY(s.api.waitForRequests(1));
            // Nothing visible changes in this case, so there is no condition to wait for. The
            // pause lets the reply arrive before the list and toasts are checked.
            QTest::qWait(150);
            QCOMPARE(tc->tableView()->numberOfRowsInSection(0), 0);
            QVERIFY(s.toasts().isEmpty());
        }
        {
            ScreenStage s;
            // With a result other than 0, the server's resultNote is what the user sees.
            s.api.replyForCmd(u"getOrderPaymentPackageList"_s,
                              FakeReply::json(QJsonObject{{"result", 7}, {"resultNote", "套餐暂停销售"}}));
            auto *tc = new TcListViewController;
            QVERIFY(s.show(tc));
            QTRY_VERIFY(s.toasts().contains(u"套餐暂停销售"_s));
            QCOMPARE(tc->tableView()->numberOfRowsInSection(0), 0);
        }
    }

    // The order at appearance, its rows, and the wallet paid: "1" and the result page, "2" for the
    // same order as the page is covered.
    void walletPaid()
    {
        Stage s;
        QVERIFY(s.openOrderPage());
        const QJsonObject start = s.api.requestsForCmd(kStart).first().params();
        QCOMPARE(start.value("vehicleId"), QJsonValue("V100"));
        QCOMPARE(start.value("packageId"), QJsonValue("PK12"));
        QCOMPARE(start.value("goodsAmount"), QJsonValue("1"));
        QVERIFY(start.contains("appName"));
        // The order id is kept in the shared app object as well as on the page, and the two must
        // agree.
        QCOMPARE(s.app.OrderId(), u"OD1"_s);
        QCOMPARE(s.page->title(), u"订单支付"_s);
        QCOMPARE(s.page->orderValue(0), u"OD1"_s);
        QCOMPARE(s.page->orderValue(1), u"wanglei88"_s);
        QCOMPARE(s.page->orderValue(3), u"一年套餐"_s);
        // The server sends 300.00 and the page adds the unit.
        QCOMPARE(s.page->orderValue(5), u"300.00元"_s);

        // UnionPay chosen, no transaction number: the wallet pays.
        s.page->tableView()->tapRowAtIndexPath(IndexPath{1, 1});
        QCOMPARE(s.page->currentSelectIndex(), 1);
        // The fake wallet answers with this status, so it is set before the payment starts.
        s.kit.walletStatus = u"9000"_s;
        s.submitWith(QJsonValue::Undefined);
        // Compared as a whole object, so an extra parameter would fail too.
        QCOMPARE(s.sent(kSubmit).first().params(), (QJsonObject{{"paymentSystem", "unipay"}, {"orderId", "OD1"}}));
        QTRY_COMPARE(s.kit.orders.size(), 1);
        QVERIFY(s.kit.orders.first().startsWith(u"partner=\"2088000000000001\"&seller_id=\"pay@example.com\"&out_trade_no=\"OD1\""_s));
        QVERIFY(s.kit.orders.first().contains(u"&subject=\"一年套餐  粤B12345\"&"_s));
        QCOMPARE(s.kit.schemes.first(), u"korvane"_s);
        QVERIFY(s.kit.cardPayments.isEmpty());
        QTRY_VERIFY(qobject_cast<PaySuccessViewController *>(s.nav->topViewController()));
        QTRY_COMPARE(s.reports().size(), 2);
        const QStringList reports = s.reports();
        // The "1" comes from the payment result and the "2" from the result page covering this
        // one, and their order is not fixed. Comparing sets after checking for two reports
        // requires exactly one of each.
        QCOMPARE(QSet<QString>(reports.begin(), reports.end()), (QSet<QString>{u"OD1:1"_s, u"OD1:2"_s}));
        QCOMPARE(s.page->statusCode(), u"9000"_s);
    }

    void walletOutcomes()
    {
        Stage s;
        QVERIFY(s.openOrderPage());
        // A status other than the paid one is reported as "3". The page then stays on top and
        // starts a new order, OD2, for another try.
        s.kit.walletStatus = u"6001"_s;
        s.submitWith(u""_s);
        // The whole list is compared, so a "2" sent while the wallet was up would show here.
        QTRY_COMPARE(s.reports(), QStringList{u"OD1:3"_s});
        QTRY_COMPARE(s.page->OrderId(), u"OD2"_s);
        QVERIFY(s.nav->topViewController() == s.page);

        // Going back reports "2" for the order held.
        s.nav->popViewController(false);
        QTRY_COMPARE(s.reports(), (QStringList{u"OD1:3"_s, u"OD2:2"_s}));
    }

    void noMerchant()
    {
        Stage s;
        QVERIFY(s.openOrderPage());
        // Cleared after the page is open: starting an order needs no merchant, and the lack of one
        // is noticed when the wallet string is to be built.
        AppSettings::instance().setOverride(u"payment/partner"_s, QString());
        s.submitWith(QJsonValue::Undefined);
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->message(), u"缺少partner或者seller。"_s);
        QVERIFY(s.kit.orders.isEmpty());
    }

    // A transaction number starts the card plug-in whatever was chosen; while it is up the page
    // neither reports "2" nor starts an order; its results.
    void cardOutcomes_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("word");
        QTest::newRow("success") << u"success"_s << u"1"_s << u"成功"_s;
        QTest::newRow("fail") << u"fail"_s << u"3"_s << u"失败"_s;
        QTest::newRow("cancel") << u"cancel"_s << u"3"_s << u"取消"_s;
    }
    void cardOutcomes()
    {
        QFETCH(QString, result);
        QFETCH(QString, code);
        QFETCH(QString, word);
        Stage s;
        QVERIFY(s.openOrderPage());
        // No payment row is tapped first, so the transaction number alone selects the plug-in.
        s.submitWith(u"TN2024"_s);
        QTRY_COMPARE(s.kit.cardPayments.size(), 1);
        QCOMPARE(s.kit.cardPayments.first(), qMakePair(u"TN2024"_s, u"00"_s));
        QVERIFY(s.kit.orders.isEmpty());
        // Set for the card plug-in too, despite its name.
        QVERIFY(s.page->goingtoAlipay());

        // Covering and uncovering the page imitates the plug-in's own screen coming and going.
        // Without a payment under way, this would report "2" and start another order.
        s.nav->pushViewController(new PlaceholderViewController(u"Plugin"_s), false);
        s.nav->popViewController(false);
        // Gives unwanted requests time to show up before their absence is checked.
        QTest::qWait(150);
        QVERIFY(s.reports().isEmpty());
        QCOMPARE(s.api.requestsForCmd(kStart).size(), 1);

        s.kit.held(result);
        // Looks for the entry instead of comparing the list, because on success the result page
        // covers this one and can add "OD1:2".
        QTRY_VERIFY(s.reports().contains(u"OD1:"_s + code));
        QTRY_VERIFY(s.alert());
        QCOMPARE(s.alert()->message(), u"支付结果："_s + word);
        if (code == u"1") {
            // A paid order moves on to the result page. Otherwise the order already reported as
            // "3" is replaced by a new one, OD2.
            QTRY_VERIFY(qobject_cast<PaySuccessViewController *>(s.nav->topViewController()));
        } else {
            QTRY_COMPARE(s.page->OrderId(), u"OD2"_s);
        }
    }

    // No order ever started: leaving reports nothing.
    void leaveWithoutOrder()
    {
        // Uses the plain ScreenStage, since Stage's handler would grant an order.
        ScreenStage s;
        s.api.replyForCmd(kStart, FakeReply::json(QJsonObject{{"result", 5}, {"resultNote", "下单失败"}}));
        QVERIFY(s.show(new PlaceholderViewController(u"Root"_s)));
        auto *page = new OrderPayViewController;
        s.nav->pushViewController(page, false);
        QTRY_VERIFY(s.toasts().contains(u"下单失败"_s));
        QCOMPARE(page->orderValue(0), QString());
        QCOMPARE(page->orderValue(5), QString()); // no amount, not even its unit
        s.nav->popViewController(false);
        QTest::qWait(150);
        // There is no order id to report against, so closing the page must send no update.
        QVERIFY(s.api.requestsForCmd(kUpdate).isEmpty());
    }

    // The result page: the info request, refreshPrice to the order page, "确定" by isHomeXf.
    void resultPage_data()
    {
        QTest::addColumn<bool>("homeXf");
        QTest::addColumn<bool>("settingsInStack");
        // Controllers left after back(). With settings the stack is root, settings, order, result:
        // home goes from 4 to 1 and settings from 4 to 2. Without settings there are 3, and all
        // stay.
        QTest::addColumn<int>("remaining");
        QTest::newRow("home") << true << true << 1;
        QTest::newRow("settings") << false << true << 2;
        QTest::newRow("no settings") << false << false << 3;
    }
    void resultPage()
    {
        QFETCH(bool, homeXf);
        QFETCH(bool, settingsInStack);
        QFETCH(int, remaining);
        Stage s;
        s.api.replyForCmd(u"getOrderPaymentInfo"_s,
                          FakeReply::json(QJsonObject{{"result", 0},
                                                      {"detail", QJsonObject{{"lpno", "粤B12345"}, {"subject", "一年套餐"},
                                                                             {"serviceContractEndDate", "2026-03-05"},
                                                                             {"fee", "300.00"}}}}));
        s.app.setIsHomeXf(homeXf);
        QVERIFY(s.openOrderPage(settingsInStack));
        // Called directly to reach the result page without going through a payment.
        s.page->goSuccessView();
        auto *result = qobject_cast<PaySuccessViewController *>(s.nav->topViewController());
        QVERIFY(result);
        QCOMPARE(result->title(), u"续费成功"_s);
        // Checked before the event loop runs again, so the reply cannot have arrived and the
        // amount must be blank, without a lone unit.
        QCOMPARE(result->headerAmount(), QString());
        QCOMPARE(s.sent(u"getOrderPaymentInfo"_s).first().params(), (QJsonObject{{"orderId", s.page->OrderId()}}));
        // Waits for the reply to fill the rows. The values below come from the same reply, so they
        // are compared at once.
        QTRY_COMPARE(result->rowValue(4), u"2026-03-05"_s);
        QCOMPARE(result->headerAmount(), u"300.00元"_s);
        QCOMPARE(result->rowValue(2), u"粤B12345"_s);
        QCOMPARE(result->rowValue(3), u"一年套餐"_s);
        // The row shows the fee as sent, while the header adds the unit.
        QCOMPARE(result->rowValue(5), u"300.00"_s);
        // The new end date is written back to the order page beneath, replacing the 2025-03-05
        // given in openOrderPage, and its row 4 follows.
        QCOMPARE(s.page->endTime(), u"2026-03-05"_s);
        QCOMPARE(s.page->orderValue(4), u"2026-03-05"_s);
        // No way back but "确定": the left side holds one empty view of 44 × 44 (and its spacer).
        QList<QWidget *> left;
        for (BarButtonItem *item : result->leftBarButtonItems()) {
            // Other kinds of item would give the user something to tap, so only a custom view or
            // spacing is accepted.
            QVERIFY(item->kind() == BarButtonItem::Kind::CustomView || item->kind() == BarButtonItem::Kind::FixedSpace);
            if (item->customView())
                left << item->customView();
        }
        QCOMPARE(left.size(), 1);
        QWidget *blank = left.first();
        // The view must neither be a button nor contain child widgets, or it could still act as a
        // way back.
        QVERIFY(!qobject_cast<QAbstractButton *>(blank));
        QCOMPARE(blank->size(), QSize(44, 44));
        QVERIFY(blank->findChildren<QWidget *>().isEmpty());

        result->back();
        QTRY_COMPARE(s.nav->viewControllers().size(), remaining);
    }

    // A failed information request: the error, the rows that need no reply, and the order page
    // keeps its end date.
    void resultPageFailure()
    {
        Stage s;
        s.api.replyForCmd(u"getOrderPaymentInfo"_s,
                          FakeReply::json(QJsonObject{{"result", 6}, {"resultNote", "订单不存在"}}));
        QVERIFY(s.openOrderPage());
        s.page->goSuccessView();
        auto *result = qobject_cast<PaySuccessViewController *>(s.nav->topViewController());
        QVERIFY(result);
        QTRY_VERIFY(s.toasts().contains(u"订单不存在"_s));
        // Order id and account are known before the request, so these rows are filled even when it
        // fails.
        QCOMPARE(result->rowValue(0), u"OD1"_s);
        QCOMPARE(result->rowValue(1), u"wanglei88"_s);
        QCOMPARE(result->rowValue(4), QString());
        QCOMPARE(result->headerAmount(), QString());
        // Still the date from openOrderPage: a failed reply must not overwrite it with a blank.
        QCOMPARE(s.page->endTime(), u"2025-03-05"_s);
    }
};

VELMOR_TEST_MAIN(TestRenewalPayment)
#include "tst_renewal_payment.moc"
