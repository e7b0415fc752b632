#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <functional>

// The two payment services: the wallet kit (an order string signed by the program, results as a
// dictionary whose "resultStatus" is "9000" paid, "6001" cancelled, other texts other outcomes;
// the wallet may also return through a URL with host "safepay") and the card plug-in (a
// transaction number and a mode; result text "success", "fail" or "cancel").
// Every callback runs from the event loop, never inside the call.
//
// Desktop: each call is logged (without the order string's signature) and the outcome is the one
// the user picks in a small dialog, or the one preset by the settings payment/walletOutcome and
// payment/cardOutcome.
class PaymentKit : public QObject
{
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariantMap &result)>;
    using CardCallback = std::function<void(const QString &result)>;

    using QObject::QObject;

    static PaymentKit &instance();
    static void setInstance(PaymentKit *kit);

    // Wallet: pay a signed order; `fromScheme` is the program's URL scheme for the return.
    virtual void payOrder(const QString &orderString, const QString &fromScheme, ResultCallback callback) = 0;
    // Wallet return by URL (host "safepay"): the result goes to `standby`. URLs that this kit did
    // not cause (no payment pending, other scheme) are ignored and answer false.
    virtual bool processOrderWithPaymentResult(const QUrl &url, ResultCallback standby) = 0;
    // Wallet authorisation return by URL (host "platformapi").
    virtual bool processAuthResult(const QUrl &url, ResultCallback callback) = 0;

    // Card plug-in: start a payment of transaction `tn` in `mode` ("00" production) over `parent`.
    virtual void startPay(const QString &tn, const QString &mode, QWidget *parent, CardCallback callback) = 0;
};
