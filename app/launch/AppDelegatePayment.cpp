// Payment return by URL, the payment report and the share sheet of the application delegate.
#include "AppDelegate.h"

#include "ApiAddress.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PaymentKit.h"
#include "ShareKit.h"
#include "Toast.h"

#include <QJsonValue>
#include <QLoggingCategory>
#include <QSettings>
#include <QUrl>

// Takes a payment from its return URL to the server's record of it. applicationOpenURL hands an
// accepted URL to the payment kit, whose result comes back through paymentResultArrived; that
// stores the status and sends the report, and paymentReportFinished acts on the stored status once
// the request has ended. The order id lives in both m_orderId and the preferences, and is cleared
// only after a reported payment or cancellation.
Q_LOGGING_CATEGORY(lcPayReturn, "velmor.payment.return")

namespace {
const QString kPaid = QStringLiteral("9000");
const QString kCancelled = QStringLiteral("6001");
} // namespace

// Keeps member and preference in step. An empty id removes the key instead of storing an empty
// text, and sync() writes at once, so the id survives if the program ends during the payment.
void AppDelegate::setOrderId(const QString &orderId)
{
    m_orderId = orderId;
    QSettings &prefs = AppSettings::instance().preferences();
    if (orderId.isEmpty())
        prefs.remove(orderIdKey());
    else
        prefs.setValue(orderIdKey(), orderId);
    prefs.sync();
}

QString AppDelegate::paymentScheme()
{
    return AppSettings::instance().string(QStringLiteral("payment/appScheme"), QStringLiteral("korvane"));
}

QJsonValue AppDelegate::paymentValueForStatus(const QString &status)
{
    if (status == kPaid)
        return QStringLiteral("1");
    if (status == kCancelled)
        return QStringLiteral("3");
    return QJsonValue(QJsonValue::Undefined);
}

bool AppDelegate::applicationOpenURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation)
{
    Q_UNUSED(annotation)
    const QString host = url.host();
    // QUrl lowercases the scheme it parses while the setting may hold capitals, so the comparison
    // ignores case.
    const bool ours = sourceApplication == paymentLayerSource()
                      && url.scheme().compare(paymentScheme(), Qt::CaseInsensitive) == 0;
    if (!ours || (host != QLatin1String("safepay") && host != QLatin1String("platformapi"))) {
        qCWarning(lcPayReturn) << "ignored URL with scheme" << url.scheme() << "host" << host;
        return true;
    }
    PaymentKit &kit = PaymentKit::instance();
    if (host == QLatin1String("safepay")) {
        // The kit may answer after this object is gone; the guarded pointer turns a late result
        // into a no-op.
        QPointer<AppDelegate> self(this);
        kit.processOrderWithPaymentResult(url, [self](const QVariantMap &result) {
            if (self)
                self->paymentResultArrived(result);
        });
    } else {
        kit.processAuthResult(url, [](const QVariantMap &) {});
    }
    return true;
}

void AppDelegate::paymentResultArrived(const QVariantMap &result)
{
    // Must be set before the report goes out: paymentReportFinished reads it to choose the
    // outcome. A result without "resultStatus" gives an empty status, for which
    // paymentValueForStatus answers undefined.
    m_statusCode = result.value(QStringLiteral("resultStatus")).toString();
    send(m_payConn, NetProtocolDict::appUpdateOrderPaymentByOrderIdPayment(m_orderId, paymentValueForStatus(m_statusCode)),
         ApiAddress::urlString(), AppDelegateTag::kPayResult);
}

void AppDelegate::paymentReportFinished(const KZError *error)
{
    release(m_payConn);
    // The payment screen hears of an outcome only once the server has recorded it.
    if (error) {
        // The order id stays stored here, so the order still counts as pending after a failed
        // report.
        showErrorToast(*error);
        return;
    }
    // Any other status (still processing, unknown) leaves the order pending and the screen as it is.
    if (m_statusCode != kPaid && m_statusCode != kCancelled)
        return;
    // Cleared before the notifications are posted, so an observer that reads OrderId already finds
    // it empty.
    setOrderId(QString());
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (m_statusCode == kPaid) {
        Toast::showText(QStringLiteral("支付成功"), m_window.get());
        center.post(QString(NotificationName::paysuccess));
    } else {
        center.post(QString(NotificationName::refreshOrderId));
        Toast::showText(QStringLiteral("支付失败"), m_window.get());
    }
}

void AppDelegate::shareWithActivityItems(const QVariantList &items)
{
    ShareKit::instance().presentShareSheet(items, m_window.get(), {});
}
