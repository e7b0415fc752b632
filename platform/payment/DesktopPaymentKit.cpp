/*
 * Stands in for the two payment services by asking the user for an outcome and passing the chosen
 * code to the caller's callback. A wallet payment can end through the prompt or through a return
 * URL; m_pendingScheme links the two, being set by payOrder() and cleared by whichever result
 * comes. Wallet outcomes travel as a dictionary built by walletResult(), card outcomes as the bare
 * code. Results taken from URLs are queued, so the caller has its true or false answer before its
 * callback runs.
 */
#include "DesktopPaymentKit.h"

#include "OutcomePrompt.h"
#include "ServiceSlot.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcPayment, "velmor.payment")

namespace {

QVariantMap walletResult(const QString &status)
{
    // The two other keys are present but empty, so a receiver looking them up finds a string.
    return QVariantMap{{QStringLiteral("resultStatus"), status},
                       {QStringLiteral("memo"), QString()},
                       {QStringLiteral("result"), QString()}};
}
} // namespace

VELMOR_SERVICE_INSTANCE(PaymentKit, DesktopPaymentKit)

QString DesktopPaymentKit::redactedOrder(const QString &orderString)
{
    QStringList kept;
    for (const QString &part : orderString.split(QLatin1Char('&'))) {
        // The key ends at the first '=', so a value that itself contains '=' does not matter. The
        // other parts keep their order: "a=1&sign=xyz&b=2" becomes "a=1&b=2".
        const QString key = part.section(QLatin1Char('='), 0, 0);
        if (key == QLatin1String("sign") || key == QLatin1String("sign_type"))
            continue;
        kept << part;
    }
    return kept.join(QLatin1Char('&'));
}

void DesktopPaymentKit::payOrder(const QString &orderString, const QString &fromScheme, ResultCallback callback)
{
    qCInfo(lcPayment).noquote() << "wallet payOrder scheme" << fromScheme << "order" << redactedOrder(orderString);
    // One scheme is held at a time: a second payOrder() replaces the one before.
    m_pendingScheme = fromScheme;
    // The kit may be gone when the user answers. The guarded pointer then skips the member, while
    // the caller still gets its result.
    QPointer<DesktopPaymentKit> self(this);
    OutcomePrompt::ask(nullptr, QStringLiteral("支付宝支付"), redactedOrder(orderString),
                       {{QStringLiteral("9000"), QStringLiteral("支付成功 (9000)")},
                        {QStringLiteral("6001"), QStringLiteral("用户取消 (6001)")},
                        {QStringLiteral("4000"), QStringLiteral("支付失败 (4000)")},
                        {QStringLiteral("8000"), QStringLiteral("处理中 (8000)")}},
                       QStringLiteral("payment/walletOutcome"), QStringLiteral("6001"),
                       [self, callback](const QString &code) {
                           if (self)
                               self->m_pendingScheme.clear();
                           qCInfo(lcPayment) << "wallet result" << code;
                           if (callback)
                               callback(walletResult(code));
                       });
}

bool DesktopPaymentKit::processOrderWithPaymentResult(const QUrl &url, ResultCallback standby)
{
    // Only a return that this kit is waiting for, under the scheme it was given, is believed.
    if (m_pendingScheme.isEmpty() || url.scheme().compare(m_pendingScheme, Qt::CaseInsensitive) != 0
        || url.host() != QLatin1String("safepay")) {
        qCWarning(lcPayment) << "ignored payment return URL" << url.scheme() << url.host();
        return false;
    }
    // Without a resultStatus item this is empty, and the empty text is passed on as the status.
    const QString status = QUrlQuery(url).queryItemValue(QStringLiteral("resultStatus"));
    // Cleared before the result is queued, so the same URL arriving twice is refused the second
    // time.
    m_pendingScheme.clear();
    qCInfo(lcPayment) << "wallet return" << status;
    QMetaObject::invokeMethod(
        this, [standby, status]() { if (standby) standby(walletResult(status)); }, Qt::QueuedConnection);
    return true;
}

bool DesktopPaymentKit::processAuthResult(const QUrl &url, ResultCallback callback)
{
    // Leaves m_pendingScheme alone: an authorisation return does not end a waiting payment.
    if (url.host() != QLatin1String("platformapi"))
        return false;
    qCInfo(lcPayment) << "wallet auth return";
    const QString status = QUrlQuery(url).queryItemValue(QStringLiteral("resultStatus"));
    QMetaObject::invokeMethod(
        this, [callback, status]() { if (callback) callback(walletResult(status)); }, Qt::QueuedConnection);
    return true;
}

void DesktopPaymentKit::startPay(const QString &tn, const QString &mode, QWidget *parent, CardCallback callback)
{
    qCInfo(lcPayment) << "card startPay tn" << tn << "mode" << mode;
    // No guard on the kit is needed here, because the answer touches no member.
    OutcomePrompt::ask(parent, QStringLiteral("银联支付"), QStringLiteral("交易号 %1").arg(tn),
                       {{QStringLiteral("success"), QStringLiteral("支付成功")},
                        {QStringLiteral("fail"), QStringLiteral("支付失败")},
                        {QStringLiteral("cancel"), QStringLiteral("取消")}},
                       QStringLiteral("payment/cardOutcome"), QStringLiteral("cancel"),
                       [callback](const QString &code) {
                           qCInfo(lcPayment) << "card result" << code;
                           if (callback)
                               callback(code);
                       });
}
