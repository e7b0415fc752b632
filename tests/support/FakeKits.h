#pragma once

#include "Analytics.h"
#include "FakeAnswerQueue.h"
#include "PaymentKit.h"
#include "PushService.h"
#include "ShareKit.h"
#include "SystemHandoff.h"

#include <QStringList>
#include <QUrl>

// Recording fakes of the kits. Each installs itself as the shared instance while it lives and
// answers from the event loop with the outcome the test set.

class FakePushService : public PushService
{
    Q_OBJECT
public:
    FakePushService() { PushService::setInstance(this); }
    // Passes nullptr and not the instance that was installed before, so two fakes of one kind
    // shouldn't have overlapping lifetimes.
    ~FakePushService() override { PushService::setInstance(nullptr); }

    void registerForRemoteNotifications() override;
    // Returns the token whether or not a registration was made or has failed.
    QByteArray deviceToken() const override { return token; }
    bool startLocalChannel() override { ++channelStarts; return true; }
    // Recorded before the signal, so a directly connected slot already finds the payload in
    // delivered. The signal goes out during the call, without passing through the queue.
    void deliverPayload(const QVariantMap &payload) override { delivered << payload; emit remoteNotificationReceived(payload); }

    // 64 hex digits, which fromHex() turns into 32 raw bytes.
    QByteArray token = QByteArray::fromHex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    // Chooses which signal a registration ends in: didFailToRegister when true, didRegister with
    // the token otherwise.
    bool failRegistration = false;
    // Counts attempts, failed ones included.
    int registrations = 0;
    int channelStarts = 0;
    QList<QVariantMap> delivered;

private:
    FakeAnswerQueue m_queue;
};

class FakePaymentKit : public PaymentKit
{
    Q_OBJECT
public:
    FakePaymentKit() { PaymentKit::setInstance(this); }
    ~FakePaymentKit() override { PaymentKit::setInstance(nullptr); }

    void payOrder(const QString &orderString, const QString &fromScheme, ResultCallback callback) override;
    bool processOrderWithPaymentResult(const QUrl &url, ResultCallback standby) override;
    bool processAuthResult(const QUrl &url, ResultCallback callback) override;
    void startPay(const QString &tn, const QString &mode, QWidget *parent, CardCallback callback) override;

    QString walletStatus = QStringLiteral("9000"); // resultStatus answered to payOrder and URL returns
    // Handed unchanged to the startPay() callback.
    QString cardResult = QStringLiteral("success");
    QStringList orders;  // order strings given to payOrder
    QStringList schemes; // schemes given to payOrder
    // URLs given to processOrderWithPaymentResult(); those for processAuthResult() are kept apart
    // in authUrls.
    QList<QUrl> returnUrls;
    QList<QUrl> authUrls;
    QList<QPair<QString, QString>> cardPayments; // (tn, mode)

private:
    FakeAnswerQueue m_queue;
};

class FakeShareKit : public ShareKit
{
    Q_OBJECT
public:
    FakeShareKit() { ShareKit::setInstance(this); }
    ~FakeShareKit() override { ShareKit::setInstance(nullptr); }

    void registerApp(const QString &appId) override { registeredAppIds << appId; }
    void presentShareSheet(const QVariantList &items, QWidget *parent, SheetCallback done) override;
    void sendToChat(ChatScene scene, const QString &text, const QImage &image, CodeCallback done) override;
    void shareToMicroblog(int platform, const QString &text, const QImage &image, CodeCallback done) override;

    // The default makes a sheet end as cancelled; set another value to have it complete.
    QString sheetActivity = QStringLiteral("cancel"); // activity the sheet reports
    int code = Success;                              // answered to chat and microblog shares
    QStringList registeredAppIds;
    // One entry per presented sheet, each holding that sheet's whole item list.
    QList<QVariantList> sheets;
    // Scene and text only; the image passed along isn't kept. The same goes for microblogShares.
    QList<QPair<ChatScene, QString>> chatShares;
    QList<QPair<int, QString>> microblogShares;

private:
    FakeAnswerQueue m_queue;
};

class FakeAnalytics : public Analytics
{
    Q_OBJECT
public:
    FakeAnalytics() { Analytics::setInstance(this); }
    ~FakeAnalytics() override { Analytics::setInstance(nullptr); }

    void setAppVersion(const QString &version) override { calls << QStringLiteral("version:") + version; }
    void startWithAppKey(const QString &appKey) override { calls << QStringLiteral("start:") + appKey; }
    void beginLogPageView(const QString &page) override { calls << QStringLiteral("begin:") + page; }
    void endLogPageView(const QString &page) override { calls << QStringLiteral("end:") + page; }
    void event(const QString &eventId, const QString &label = QString()) override
    {
        // The separator is written even without a label: event("tap") is logged as "event:tap|",
        // and event("tap", "home") as "event:tap|home".
        calls << QStringLiteral("event:") + eventId + QLatin1Char('|') + label;
    }
    QString deviceIdentifier() const override { return identifier; }

    // "version:V", "start:KEY", "begin:PAGE", "end:PAGE", "event:ID|LABEL", in call order.
    QStringList calls;
    QString identifier;
};

// Records every hand-off; `openResult` is what openUrl answers for links it accepts.
class FakeHandoff : public SystemHandoff
{
    Q_OBJECT
public:
    struct Opened
    {
        QString link;
        // The confirmation the caller asked for, kept so a test can check it along with the link.
        Confirmation confirmation;
    };
    struct Mail
    {
        QStringList to;
        QString subject;
        QString body;
        bool isHtml;
    };

    FakeHandoff() { SystemHandoff::setInstance(this); }
    ~FakeHandoff() override { SystemHandoff::setInstance(nullptr); }

    bool openUrl(const QString &link, Confirmation confirmation = Confirmation::AsLink) override;
    // textAvailable drives both this answer and the return value of composeText(), so the two
    // agree; mailAvailable does the same for mail.
    bool canSendText() const override { return textAvailable; }
    bool composeText(const QStringList &recipients, const QString &body) override;
    bool canSendMail() const override { return mailAvailable; }
    bool composeMail(const QStringList &to, const QString &subject, const QString &body, bool isHtml) override;
    bool canOpenApplicationSettings() const override { return settingsAvailable; }
    // Counts the attempt even when settingsAvailable is false and the call fails.
    bool openApplicationSettings() override { ++settingsOpened; return settingsAvailable; }

    QStringList openedUrls() const;

    // Consulted last: a refused or declined link returns false whatever this says.
    bool openResult = true;
    bool declines = false; // the user says no to every link
    bool textAvailable = true;
    bool mailAvailable = true;
    bool settingsAvailable = true;
    // Accepted links in call order, including those the user declined and those answered false
    // through openResult.
    QList<Opened> opened;
    QStringList refused; // links with a scheme the system does not take
    QList<QPair<QStringList, QString>> texts;
    QList<Mail> mails;
    int settingsOpened = 0;
};
