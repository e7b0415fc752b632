/*
 * Requests go out and their outcomes come back through one list of shared connections. The send
 * overloads fill in default tags and objects and end in the one that creates a connection, starts
 * it and stores it. A finished or failed connection calls back here; the progress displays are
 * hidden, a screen handler runs, and the entry is then dropped. That order lets a handler use the
 * connection, which the list still holds.
 */
#include "KZViewController.h"

#include "ApiAddress.h"

#include "KZReplyRule.h"

#include <QPointer>
#include <algorithm>

KZViewController::KZViewController(QObject *parent)
    : ViewController(parent)
{
}

KZViewController::~KZViewController()
{
    // Emptying the member first means the loop walks a private list, so nothing that happens
    // during cancel() can change what is being iterated. The local list keeps the connections
    // alive until the destructor's body ends.
    const QList<KZHttpConnectionPtr> open = std::exchange(m_conectionArray, {});
    for (const KZHttpConnectionPtr &connection : open)
        connection->cancel();
}

void KZViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    readyNavigationBar();
}

KZHttpConnection *KZViewController::startHttpConnectionWithRequestDataWithURL(const QVariant &requestData,
                                                                              const QString &url)
{
    return startHttpConnectionWithRequestDataWithURLWithTagWithObject(requestData, url, KZHttpConnection::NoTag,
                                                                      QVariant());
}

KZHttpConnection *KZViewController::startHttpConnectionWithRequestDataWithURLWithTagWithObject(
    const QVariant &requestData, const QString &url, int tag, const QVariant &object)
{
    auto connection = std::make_shared<KZHttpConnection>(this, requestData);
    connection->setTag(tag);
    connection->setObj(object);
    connection->startRequestWithURL(url);
    m_conectionArray.append(connection);
    if (m_showProgressHUD)
        showProgressDisplay();
    // The caller gets a plain pointer while ownership stays with the list. Once finishRouting()
    // has removed the entry the pointer may dangle, so it should not be kept beyond the outcome.
    return connection.get();
}

KZHttpConnection *KZViewController::startHttpConnectionWithRequestData(const QJsonObject &envelope)
{
    return startHttpConnectionWithRequestDataWithTagWithObject(envelope, KZHttpConnection::NoTag, QVariant());
}

KZHttpConnection *KZViewController::startHttpConnectionWithRequestDataWithTag(const QJsonObject &envelope, int tag)
{
    return startHttpConnectionWithRequestDataWithTagWithObject(envelope, tag, QVariant());
}

KZHttpConnection *KZViewController::startHttpConnectionWithRequestDataWithObject(const QJsonObject &envelope,
                                                                                const QVariant &object)
{
    return startHttpConnectionWithRequestDataWithTagWithObject(envelope, KZHttpConnection::NoTag, object);
}

KZHttpConnection *KZViewController::startHttpConnectionWithRequestDataWithTagWithObject(const QJsonObject &envelope,
                                                                                      int tag, const QVariant &object)
{
    if (envelope.isEmpty())
        return nullptr;
    const QString url = ApiAddress::urlString();
    if (!m_showProgressHUD)
        return startHttpConnectionWithRequestDataWithURLWithTagWithObject(envelope, url, tag, object);
    // Switching the flag off stops the shared send method from also showing the plain display. It
    // has to be on again afterwards, because the reply callbacks hide the displays only when they
    // find it set.
    m_showProgressHUD = false;
    KZHttpConnection *connection = startHttpConnectionWithRequestDataWithURLWithTagWithObject(envelope, url, tag, object);
    m_showProgressHUD = true;
    showAppProgressDisplay();
    return connection;
}

void KZViewController::requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection,
                                                                    const QJsonValue &reply)
{
    // A handler may destroy this screen, for example by closing it. The guarded pointer then reads
    // null and the list, gone with the screen, is not touched. Displays are hidden before the
    // handler runs, so one shown by a request started inside the handler stays up.
    QPointer<KZViewController> self(this);
    if (m_showProgressHUD)
        hideProgressDisplays();
    if (KZReplyRule::isSuccess(reply))
        connectionSuccessedWithDictionary(connection, reply.toObject());
    else
        connectionFailedWithError(connection, KZReplyRule::failureError(reply));
    if (self)
        finishRouting(connection);
}

void KZViewController::requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error)
{
    QPointer<KZViewController> self(this);
    if (m_showProgressHUD)
        hideProgressDisplays();
    connectionFailedWithError(connection, error);
    if (self)
        finishRouting(connection);
}

void KZViewController::cancelConnection(KZHttpConnection *connection)
{
    if (!connection)
        return;
    // The given pointer is only compared, so one that is not in the list is ignored. After
    // finishRouting() the erased entry invalidates both `open` and the iteration, which is why the
    // method returns at once.
    for (const KZHttpConnectionPtr &open : std::as_const(m_conectionArray)) {
        if (open.get() == connection) {
            open->cancel();
            finishRouting(connection);
            return;
        }
    }
}

void KZViewController::finishRouting(KZHttpConnection *connection)
{
    // Matching is by address and a missing connection changes nothing. Erasing may drop the last
    // reference and destroy the connection, so callers must not use the pointer afterwards.
    m_conectionArray.erase(std::remove_if(m_conectionArray.begin(), m_conectionArray.end(),
                                          [connection](const KZHttpConnectionPtr &c) { return c.get() == connection; }),
                           m_conectionArray.end());
}
