#pragma once

#include "PaymentKit.h"

class DesktopPaymentKit : public PaymentKit
{
    Q_OBJECT
public:
    using PaymentKit::PaymentKit;

    void payOrder(const QString &orderString, const QString &fromScheme, ResultCallback callback) override;
    bool processOrderWithPaymentResult(const QUrl &url, ResultCallback standby) override;
    bool processAuthResult(const QUrl &url, ResultCallback callback) override;
    void startPay(const QString &tn, const QString &mode, QWidget *parent, CardCallback callback) override;

    // The order string without its signature members, for logs.
    static QString redactedOrder(const QString &orderString);

private:
    QString m_pendingScheme; // scheme of the wallet payment waiting for its result
};
