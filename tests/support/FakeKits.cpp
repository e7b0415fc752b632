/*
 * Records what each kit is asked to do and answers with the outcome the test has set. Push,
 * payment and share calls copy that outcome into a lambda and queue it, so changing a field
 * afterwards affects later calls only. The hand-off methods have no callback and report through
 * their return value at once.
 */
#include "FakeKits.h"

#include "PlatformTypes.h"

void FakePushService::registerForRemoteNotifications()
{
    ++registrations;
    const bool fail = failRegistration;
    const QByteArray t = token;
    m_queue.add(this, [this, fail, t]() {
        if (fail)
            emit didFailToRegister(PlatformError::make(PlatformError::Unavailable, QStringLiteral("注册推送失败")));
        else
            emit didRegister(t);
    }, {});
}

void FakePaymentKit::payOrder(const QString &orderString, const QString &fromScheme, ResultCallback callback)
{
    orders << orderString;
    schemes << fromScheme;
    const QString status = walletStatus;
    m_queue.add(nullptr, [callback, status]() {
        if (callback)
            callback({{QStringLiteral("resultStatus"), status}});
    }, {});
}

bool FakePaymentKit::processOrderWithPaymentResult(const QUrl &url, ResultCallback standby)
{
    returnUrls << url;
    // A return URL is answered with the same walletStatus that payOrder() uses; the URL's content
    // plays no part.
    const QString status = walletStatus;
    m_queue.add(nullptr, [standby, status]() {
        if (standby)
            standby({{QStringLiteral("resultStatus"), status}});
    }, {});
    return true;
}

bool FakePaymentKit::processAuthResult(const QUrl &url, ResultCallback callback)
{
    authUrls << url;
    m_queue.add(nullptr, [callback]() {
        // The authorisation answer is an empty result map, whatever the wallet status.
        if (callback)
            callback({});
    }, {});
    return true;
}

void FakePaymentKit::startPay(const QString &tn, const QString &mode, QWidget *parent, CardCallback callback)
{
    Q_UNUSED(parent)
    cardPayments << qMakePair(tn, mode);
    const QString result = cardResult;
    m_queue.add(nullptr, [callback, result]() {
        if (callback)
            callback(result);
    }, {});
}

void FakeShareKit::presentShareSheet(const QVariantList &items, QWidget *parent, SheetCallback done)
{
    Q_UNUSED(parent)
    sheets << items;
    const QString activity = sheetActivity;
    m_queue.add(nullptr, [done, activity]() {
        // "cancel" is turned into an empty activity with completed false; another value, such as
        // "mail", is passed on with completed true.
        const bool completed = activity != QLatin1String("cancel");
        if (done)
            done(completed ? activity : QString(), completed);
    }, {});
}

void FakeShareKit::sendToChat(ChatScene scene, const QString &text, const QImage &image, CodeCallback done)
{
    Q_UNUSED(image)
    chatShares << qMakePair(scene, text);
    const int c = code;
    m_queue.add(nullptr, [done, c]() { if (done) done(c); }, {});
}

void FakeShareKit::shareToMicroblog(int platform, const QString &text, const QImage &image, CodeCallback done)
{
    Q_UNUSED(image)
    microblogShares << qMakePair(platform, text);
    const int c = code;
    m_queue.add(nullptr, [done, c]() { if (done) done(c); }, {});
}

bool FakeHandoff::openUrl(const QString &link, Confirmation confirmation)
{
    // Reset first, so a decline from an earlier call doesn't carry over to this one.
    setLastOpenDeclined(false);
    // A link that can't be opened goes to refused only and never reaches opened.
    if (!canOpenUrl(link)) {
        refused << link;
        return false;
    }
    opened << Opened{link, confirmation};
    // A declined link has already been recorded in opened. The flag lets a caller tell this false
    // from one that comes from openResult.
    if (declines) {
        setLastOpenDeclined(true);
        return false;
    }
    return openResult;
}

bool FakeHandoff::composeText(const QStringList &recipients, const QString &body)
{
    // Recorded even when textAvailable is false, so a test can see the attempt.
    texts << qMakePair(recipients, body);
    return textAvailable;
}

bool FakeHandoff::composeMail(const QStringList &to, const QString &subject, const QString &body, bool isHtml)
{
    mails << Mail{to, subject, body, isHtml};
    return mailAvailable;
}

QStringList FakeHandoff::openedUrls() const
{
    QStringList list;
    for (const Opened &o : opened)
        list << o.link;
    return list;
}
