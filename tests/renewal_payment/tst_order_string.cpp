/*
 * Checks the signed order string given to a wallet: its exact text, its RSA signature, and the
 * inputs for which no order or signature comes back. PaymentOrder takes the merchant, server
 * address and key file from process-wide AppSettings overrides, so the tests steer it through
 * those. initTestCase sets the lasting ones and init puts the merchant pair back before a test
 * runs. payment/keyFile is not covered by init, so a test that changes it must restore it.
 */
#include "AppSettings.h"
#include "Order.h"
#include "TestKey.h"
#include "TestMain.h"
#include "WithoutPlugins.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The notify_url comes from the api/scheme, api/host and api/port overrides and the show_url from
// payment/showUrl, so a change in initTestCase must be made here too. The subject is package name,
// two spaces, plate. The signature covers this text as UTF-8, with nothing percent-encoded.
const QString kExpected =
    u"partner=\"2088000000000001\"&seller_id=\"pay@example.com\"&out_trade_no=\"OD20240305001\""
    "&subject=\"一年套餐  粤B12345\"&body=\"商品描述\"&total_fee=\"300.00\""
    "&notify_url=\"http://127.0.0.1:19080/saasapi/pay/notice/alipay\"&service=\"mobile.securitypay.pay\""
    "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.example.com\""_s;

} // namespace

class TestOrderString : public QObject
{
    Q_OBJECT
    TestKey m_key;
    // Holds key.pem and form.key, and is removed with the test object. absent.pem is never
    // written, which gives the missing-file case its path.
    QTemporaryDir m_dir;

    void merchant(const QString &partner, const QString &seller)
    {
        AppSettings &settings = AppSettings::instance();
        settings.setOverride(u"payment/partner"_s, partner);
        settings.setOverride(u"payment/seller"_s, seller);
    }

private slots:
    void initTestCase()
    {
        // EVP_RSA_gen returns null on failure. Failing here makes Qt Test skip the test functions,
        // which would otherwise use a null key.
        QVERIFY(m_key.key);
        AppSettings &settings = AppSettings::instance();
        settings.setOverride(u"api/scheme"_s, u"http"_s);
        settings.setOverride(u"api/host"_s, u"127.0.0.1"_s);
        settings.setOverride(u"api/port"_s, 19080);
        settings.setOverride(u"payment/showUrl"_s, u"m.example.com"_s);
        settings.setOverride(u"payment/keyFile"_s, m_dir.filePath(u"key.pem"_s));
        QVERIFY(m_key.writeTo(m_dir.filePath(u"key.pem"_s)));
    }
    // Qt Test calls this before every test function and data row, so the partner cleared by
    // missingMerchantOrKey cannot reach a later test.
    void init() { merchant(u"2088000000000001"_s, u"pay@example.com"_s); }

    // The exact text, the verifying and repeatable signature, no + / = after encoding.
    void signedString()
    {
        const std::optional<Order> order =
            PaymentOrder::renewalOrder(u"OD20240305001"_s, u"一年套餐"_s, u"粤B12345"_s, u"300.00"_s);
        QVERIFY(order);
        QCOMPARE(order->description(), kExpected);
        const std::optional<QString> text = PaymentOrder::signedOrderString(*order);
        QVERIFY(text);
        // The anchors and the quote-free second group split the string into the signed text and
        // the signature value, without the &sign= between them.
        static const QRegularExpression tail(u"^(.*)&sign=\"([^\"]*)\"&sign_type=\"RSA\"$"_s);
        const QRegularExpressionMatch m = tail.match(*text);
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1), kExpected);
        const QString encoded = m.captured(2);
        QVERIFY(!encoded.contains(u'+') && !encoded.contains(u'/') && !encoded.contains(u'='));
        // A 1024-bit key gives a 128-byte signature, and Base64 turns 128 bytes into 43 groups of
        // 4 characters, which is 172.
        QCOMPARE(QByteArray::fromPercentEncoding(encoded.toLatin1()).size(), 172);
        QVERIFY(m_key.verifies(kExpected, encoded));
        // PKCS#1 v1.5 signing uses no random data, so the same order and key must give the same
        // string.
        QVERIFY(PaymentOrder::signedOrderString(*order) == text);
        // Linux lists the files mapped into the process here. Read after signing, it shows that
        // the plugin was really loaded.
        QFile maps(u"/proc/self/maps"_s);
        QVERIFY(maps.open(QIODevice::ReadOnly) && maps.readAll().contains("velmor-plugins/velmor_signing.so"));
    }

    void subjectAndUnsafeValues_data()
    {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lpno");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("subject"); // empty: no order
        QTest::newRow("no plate") << u"OD1"_s << u"一年套餐"_s << u""_s << u"300"_s << u"一年套餐"_s;
        // Quotes are dropped from a name while & and = stay: 一年"&x="套餐 becomes 一年&x=套餐, then two
        // spaces and the plate. A quote would end the value early.
        QTest::newRow("quote in name") << u"OD1"_s << u"一年\"&x=\"套餐"_s << u"粤B1"_s << u"300"_s << u"一年&x=套餐  粤B1"_s;
        // An order id or amount is refused, not cleaned, since a changed one would name another
        // order or sum.
        QTest::newRow("quote in order id") << u"OD1\""_s << u"套餐"_s << u""_s << u"300"_s << QString();
        QTest::newRow("ampersand in amount") << u"OD1"_s << u"套餐"_s << u""_s << u"3&00"_s << QString();
    }
    void subjectAndUnsafeValues()
    {
        QFETCH(QString, orderId);
        QFETCH(QString, name);
        QFETCH(QString, lpno);
        QFETCH(QString, fee);
        QFETCH(QString, subject);
        const std::optional<Order> order = PaymentOrder::renewalOrder(orderId, name, lpno, fee);
        QCOMPARE(order.has_value(), !subject.isNull());
        if (order) {
            QCOMPARE(order->productName.value_or(QString()), subject);
            QVERIFY(!order->description().contains(u"sign_date"_s) && !order->description().contains(u"app_id"_s));
        }
    }

    // The key file holds PEM text, or the bare Base64 of the PKCS#8 key on one line.
    void keyFileForms_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray oneLine;
        // Drops the BEGIN and END lines and joins the rest. The empty piece after the last newline
        // adds nothing.
        for (const QByteArray &line : m_key.pem().split('\n')) {
            if (!line.startsWith("-----"))
                oneLine += line.trimmed();
        }
        QTest::newRow("PEM") << m_key.pem();
        QTest::newRow("Base64 on one line") << oneLine;
        QTest::newRow("Base64 on one line, newline after") << oneLine + "\r\n";
    }
    void keyFileForms()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(u"form.key"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the bytes to disk before the signing code opens the same path.
        file.close();
        AppSettings::instance().setOverride(u"payment/keyFile"_s, path);
        const std::optional<Order> order =
            PaymentOrder::renewalOrder(u"OD20240305001"_s, u"一年套餐"_s, u"粤B12345"_s, u"300.00"_s);
        QVERIFY(order);
        const std::optional<QString> text = PaymentOrder::signedOrderString(*order);
        // Restored before the check below, because a failing QVERIFY returns at once and would
        // leave later tests on form.key.
        AppSettings::instance().setOverride(u"payment/keyFile"_s, m_dir.filePath(u"key.pem"_s));
        QVERIFY(text);
        const QString prefix = kExpected + u"&sign=\""_s;
        QVERIFY(text->startsWith(prefix) && text->endsWith(u"\"&sign_type=\"RSA\""_s));
        QVERIFY(m_key.verifies(kExpected, text->mid(prefix.size()).section(u'"', 0, 0)));
    }

    void missingMerchantOrKey()
    {
        merchant(QString(), u"pay@example.com"_s);
        QVERIFY(!PaymentOrder::hasMerchant());
        QVERIFY(!PaymentOrder::renewalOrder(u"OD1"_s, u"套餐"_s, QString(), u"1"_s));

        // Filled by hand, since renewalOrder gives nothing without a merchant. Unset fields are
        // left out, and the leading & remains because partner, which normally comes first, is
        // absent.
        Order order;
        order.tradeNO = u"OD1"_s;
        QCOMPARE(order.description(), u"&out_trade_no=\"OD1\""_s);
        QVERIFY(!PaymentOrder::sign(u"x"_s, QByteArray("not a key")));
        QVERIFY(!PaymentOrder::sign(u"x"_s, QByteArray()));
        AppSettings::instance().setOverride(u"payment/keyFile"_s, m_dir.filePath(u"absent.pem"_s));
        QVERIFY(!PaymentOrder::signedOrderString(order));
        AppSettings::instance().setOverride(u"payment/keyFile"_s, m_dir.filePath(u"key.pem"_s));
    }

    // A copy of this program in a folder without plugins: no signature, as with a bad key, and
    // the reason said once.
    void signingWithoutThePlugin()
    {
        // The test plays two parts: with plugins present it starts the copy and passes on its
        // result, and in the copy it goes on to the checks below.
        if (VelmorTest::pluginsPresent()) {
            QByteArray output;
            QVERIFY2(VelmorTest::runWithoutPlugins("signingWithoutThePlugin", &output), output.constData());
            return;
        }
        // Must be set before the call. The test also fails if the expected warning does not
        // arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Payment orders cannot be signed: cannot load velmor_signing"_s));
        QVERIFY(!PaymentOrder::sign(u"x"_s, m_key.pem()));
        // From here a second such warning fails the test, which proves that the reason is said
        // once although signing is tried again below.
        QTest::failOnWarning(QRegularExpression(u"cannot be signed"_s));
        const std::optional<Order> order = PaymentOrder::renewalOrder(u"OD1"_s, u"套餐"_s, QString(), u"1"_s);
        QVERIFY(order);
        QVERIFY(!PaymentOrder::signedOrderString(*order));
    }
};

VELMOR_TEST_MAIN(TestOrderString)
#include "tst_order_string.moc"
