#include "Order.h"

#include "ApiAddress.h"
#include "AppSettings.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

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

std::optional<QString> sign(const QString &text, const QByteArray &privateKeyPem)
{
    if (privateKeyPem.isEmpty())
        return std::nullopt;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())),
                                                  &BIO_free);
    if (!bio)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                            &EVP_PKEY_free);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                      &EVP_PKEY_CTX_free);
    if (!check || EVP_PKEY_check(check.get()) != 1)
        return std::nullopt;

    const QByteArray data = text.toUtf8();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX *pctx = nullptr;
    if (!md || EVP_DigestSignInit(md.get(), &pctx, EVP_sha1(), nullptr, key.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
        return std::nullopt;
    size_t length = 0;
    if (EVP_DigestSign(md.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1)
        return std::nullopt;
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1)
        return std::nullopt;
    signature.truncate(qsizetype(length));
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
