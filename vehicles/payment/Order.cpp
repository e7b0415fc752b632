#include "Order.h"

#include "ApiAddress.h"
#include "AppSettings.h"
#include "ModulePlugin.h"
#include "OrderSigningBackend.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcOrder, "velmor.payment.order")

using namespace Qt::StringLiterals;

QString Order::description() const
{
    const std::pair<const char *, const std::optional<QString> *> fields[] = {
        {"partner", &partner},         {"seller_id", &seller},       {"out_trade_no", &tradeNO},
        {"subject", &productName},     {"body", &productDescription}, {"total_fee", &amount},
        {"notify_url", &notifyURL},    {"service", &service},        {"payment_type", &paymentType},
        {"_input_charset", &inputCharset}, {"it_b_pay", &itBPay},    {"show_url", &showUrl},
        {"sign_date", &rsaDate},       {"app_id", &appID},
    };
    QString text;
    for (const auto &[key, value] : fields) {
        if (!value->has_value())
            continue;
        // Every item but partner, the first, has its leading separator.
        if (value != &partner)
            text += u'&';
        text += QLatin1String(key) + u"=\""_s + **value + u'"';
    }
    for (auto it = m_extraParams.cbegin(); it != m_extraParams.cend(); ++it)
        text += u"&%1=\"%2\""_s.arg(it.key(), it.value());
    return text;
}

namespace PaymentOrder {

QString missingMerchantText()
{
    return u"缺少partner或者seller。"_s;
}

bool hasMerchant()
{
    const AppSettings &settings = AppSettings::instance();
    return !settings.string(u"payment/partner"_s).isEmpty() && !settings.string(u"payment/seller"_s).isEmpty();
}

std::optional<Order> renewalOrder(const QString &orderId, const QString &packageName, const QString &lpno,
                                  const QString &fee)
{
    if (!hasMerchant())
        return std::nullopt;
    const auto unsafe = [](const QString &value) { return value.contains(u'"') || value.contains(u'&'); };
    if (unsafe(orderId) || unsafe(fee)) {
        qCWarning(lcOrder) << "order id or amount would change the signed fields; no order";
        return std::nullopt;
    }
    const AppSettings &settings = AppSettings::instance();
    Order order;
    order.partner = settings.string(u"payment/partner"_s);
    order.seller = settings.string(u"payment/seller"_s);
    order.tradeNO = orderId;
    QString subject = lpno.isEmpty() ? packageName : u"%1  %2"_s.arg(packageName, lpno);
    order.productName = subject.remove(u'"');
    order.productDescription = u"商品描述"_s;
    order.amount = fee;
    order.notifyURL = ApiAddress::webBaseString() + u"pay/notice/alipay"_s;
    order.service = u"mobile.securitypay.pay"_s;
    order.paymentType = u"1"_s;
    order.inputCharset = u"utf-8"_s;
    order.itBPay = u"30m"_s;
    order.showUrl = settings.string(u"payment/showUrl"_s);
    return order;
}

QByteArray privateKeyPem(const QByteArray &keyText)
{
    const QByteArray trimmed = keyText.trimmed();
    if (trimmed.isEmpty() || trimmed.contains("-----BEGIN"))
        return trimmed;
    // The bare Base64 body of a PKCS#8 key: wrapped into PEM lines of 64 characters.
    QByteArray body;
    for (const char c : trimmed) {
        if (!QChar::isSpace(uchar(c)))
            body += c;
    }
    QByteArray pem("-----BEGIN PRIVATE KEY-----\n");
    for (qsizetype at = 0; at < body.size(); at += 64)
        pem += body.mid(at, 64) + '\n';
    pem += "-----END PRIVATE KEY-----\n";
    return pem;
}

std::optional<QString> sign(const QString &text, const QByteArray &privateKey)
{
    const QByteArray privateKeyPem = PaymentOrder::privateKeyPem(privateKey);
    if (privateKeyPem.isEmpty())
        return std::nullopt;
    const auto *backend = ModulePlugin::load<OrderSigningBackend>(u"velmor_signing"_s, u"Payment orders cannot be signed"_s);
    if (!backend)
        return std::nullopt;
    QString error;
    const QByteArray signature = backend->signSha1Rsa(privateKeyPem, text.toUtf8(), &error);
    if (signature.isEmpty()) {
        qCWarning(lcOrder) << "order not signed:" << error;
        return std::nullopt;
    }
    const QByteArray base64 = signature.toBase64();
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(base64), QByteArray(),
                                                       QByteArrayLiteral("!*'();:@&=+$,/?%#[]")));
}

std::optional<QString> signedOrderString(const Order &order)
{
    const QString path = AppSettings::instance().string(u"payment/keyFile"_s);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOrder) << "no signing key";
        return std::nullopt;
    }
    const QString text = order.description();
    const std::optional<QString> signature = sign(text, file.readAll());
    if (!signature)
        return std::nullopt;
    return u"%1&sign=\"%2\"&sign_type=\"%3\""_s.arg(text, *signature, u"RSA"_s);
}

} // namespace PaymentOrder
