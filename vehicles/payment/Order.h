#pragma once

#include <QMap>
#include <QString>
#include <optional>

// A wallet payment order and its text form, the string the wallet kit signs and pays. Each field
// may be absent; an absent field is left out with its separator.
struct Order
{
    std::optional<QString> partner;            // partner
    std::optional<QString> seller;             // seller_id
    std::optional<QString> tradeNO;            // out_trade_no
    std::optional<QString> productName;        // subject
    std::optional<QString> productDescription; // body
    std::optional<QString> amount;             // total_fee
    std::optional<QString> notifyURL;          // notify_url
    std::optional<QString> service;            // service
    std::optional<QString> paymentType;        // payment_type
    std::optional<QString> inputCharset;       // _input_charset
    std::optional<QString> itBPay;             // it_b_pay
    std::optional<QString> showUrl;            // show_url
    std::optional<QString> rsaDate;            // sign_date
    std::optional<QString> appID;              // app_id

    // Further keys, appended after the fixed ones (in key order); nothing fills them.
    const QMap<QString, QString> &extraParams() const { return m_extraParams; }

    // key="value" items joined by "&", in the order of the fields above. Values are inserted as
    // they are.
    QString description() const;

private:
    QMap<QString, QString> m_extraParams;
};

// The renewal order of the order payment page and its signature.
namespace PaymentOrder {

// "缺少partner或者seller。"
QString missingMerchantText();

// The settings payment/partner and payment/seller are both set.
bool hasMerchant();

// The renewal order: merchant from the settings, `orderId`, subject "name  plate" (the name alone
// without a plate), `fee` as the amount, the notify address under the API's web base. Double
// quotes are dropped from subject and body. None without a merchant, or when the order id or the
// amount holds a double quote or "&" (they would change the signed fields).
std::optional<Order> renewalOrder(const QString &orderId, const QString &packageName, const QString &lpno,
                                  const QString &fee);

// The key text in PEM form: PEM text as it is, the bare Base64 body of a PKCS#8 key (one line, as
// the merchant hands it out) between the private-key lines.
QByteArray privateKeyPem(const QByteArray &keyText);

// The signature of the UTF-8 text: SHA-1, RSASSA-PKCS1-v1_5 under the private key (PEM text or
// the bare Base64 of a PKCS#8 key), Base64 on one line, then percent-encoded, made by the signing
// plugin. None when the key is unusable (also a failed consistency check), signing fails or the
// plugin cannot be loaded.
std::optional<QString> sign(const QString &text, const QByteArray &privateKey);

// The order string, then &sign="…"&sign_type="RSA", signed with the key of the file named by the
// setting payment/keyFile (PEM, or the key's Base64 on one line). None when no signature results.
std::optional<QString> signedOrderString(const Order &order);

} // namespace PaymentOrder
