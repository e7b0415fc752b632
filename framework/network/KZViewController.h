#pragma once

#include "KZHttpConnection.h"
#include "ViewController.h"

#include <QList>

// Screen controller that sends requests and routes their replies. It owns its open connections
// (`conectionArray`) and cancels them when it is destroyed, so a screen that has gone gets no
// late reply. Each outcome becomes one handler call:
//  - connectionSuccessedWithDictionary() for a reply that KZReplyRule counts as a success;
//  - connectionFailedWithError() for everything else: 2448 and 2449 as they came, else 2450 with
//    the reply's `note`, `resultNote` or "数据协议错误" as the message and the reply as user-info.
// The handler runs while the connection is still in the list; its tag() and obj() tell the screen
// which request answered.
class KZViewController : public ViewController, public KZHttpConnectionDelegate
{
    Q_OBJECT
public:
    explicit KZViewController(QObject *parent = nullptr);
    ~KZViewController() override;

    const QList<KZHttpConnectionPtr> &conectionArray() const { return m_conectionArray; }
    bool showProgressHUD() const { return m_showProgressHUD; }
    void setShowProgressHUD(bool show) { m_showProgressHUD = show; }

    // Sends with tag -999 and no attached object.
    KZHttpConnection *startHttpConnectionWithRequestDataWithURL(const QVariant &requestData, const QString &url);
    KZHttpConnection *startHttpConnectionWithRequestDataWithURLWithTagWithObject(const QVariant &requestData,
                                                                               const QString &url, int tag,
                                                                               const QVariant &object);

    // Sends an API envelope to the API address (ApiAddress) with tag -999 or the given tag and
    // attached object. With showProgressHUD() on, the app's progress display
    // (showAppProgressDisplay) is shown in place of the plain one; the reply hides both. An empty
    // envelope (a blank command name) is not sent: the answer is nullptr.
    KZHttpConnection *startHttpConnectionWithRequestData(const QJsonObject &envelope);
    KZHttpConnection *startHttpConnectionWithRequestDataWithTag(const QJsonObject &envelope, int tag);
    KZHttpConnection *startHttpConnectionWithRequestDataWithObject(const QJsonObject &envelope, const QVariant &object);
    KZHttpConnection *startHttpConnectionWithRequestDataWithTagWithObject(const QJsonObject &envelope, int tag,
                                                                        const QVariant &object);

    // Stops one of the screen's open connections and forgets it: no handler call comes for it.
    void cancelConnection(KZHttpConnection *connection);

    // The screen's reply handlers; empty by default.
    virtual void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
    {
        Q_UNUSED(connection) Q_UNUSED(reply)
    }
    virtual void connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
    {
        Q_UNUSED(connection) Q_UNUSED(error)
    }

    // Ends with readyNavigationBar(); screens call it first from their own viewDidLoad().
    void viewDidLoad() override;

    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply) override;
    void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    // The progress display: shown on the screen's view when a request is sent with
    // showProgressHUD() on, and every display hidden when a reply comes. Empty here; the app's
    // screen base supplies its display.
    virtual void showProgressDisplay() {}
    virtual void hideProgressDisplays() {}
    // The app's own progress display, shown by the API send operations; the app's screen base
    // supplies it (hideProgressDisplays() must hide it too).
    virtual void showAppProgressDisplay() {}
    // Forgets a connection whose outcome has been handled (for screens that route their own
    // replies).
    void finishRouting(KZHttpConnection *connection);

private:

    QList<KZHttpConnectionPtr> m_conectionArray;
    bool m_showProgressHUD = false;
};
