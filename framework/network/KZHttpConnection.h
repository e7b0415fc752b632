#pragma once

#include "HttpClient.h"
#include "KZError.h"
#include "WeakDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

class KZHttpConnection;

// Receiver of a connection's outcome. Exactly one of the two calls comes, on the main thread,
// unless the connection is released first. A delegate that is a QObject is tracked and gets no
// call once destroyed; any other delegate must outlive the connection or be cleared with
// setDelegate(nullptr).
class KZHttpConnectionDelegate
{
public:
    virtual ~KZHttpConnectionDelegate() = default;
    // The decoded top-level JSON value: an object as a rule, an array when the server sends one.
    // It comes whatever the HTTP status (a refusal on a 500 arrives here with its `resultNote`),
    // except a reply that KZReplyRule would take for a success on a status outside 2xx: that one
    // is a failure 2453.
    virtual void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply)
    {
        Q_UNUSED(connection) Q_UNUSED(reply)
    }
    // 2448 (the body is not JSON), 2449 (transport failure, time-out), 2452 (the reply is too
    // large) or 2453 (a success on a status outside 2xx).
    virtual void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error)
    {
        Q_UNUSED(connection) Q_UNUSED(error)
    }
};

using KZHttpConnectionPtr = std::shared_ptr<KZHttpConnection>;

// One POST to a server. A dictionary body (QJsonObject, QVariantMap) goes out as pretty-printed
// JSON with Content-Type "text/plain; charset=UTF-8"; any other body as its text with
// "application/x-www-form-urlencoded" (build it with formBody()). The request runs on the shared
// HTTP client (at most 4 at once) with the network/requestTimeout time-out.
//
// Owners hold connections as KZHttpConnectionPtr and keep them until the reply. Releasing the
// last reference (or cancel()) stops the request silently: no delegate call comes afterwards.
class KZHttpConnection : public std::enable_shared_from_this<KZHttpConnection>
{
public:
    static constexpr int NoTag = -999;

    KZHttpConnection(KZHttpConnectionDelegate *delegate, QVariant paramDictionary);
    virtual ~KZHttpConnection();
    KZHttpConnection(const KZHttpConnection &) = delete;
    KZHttpConnection &operator=(const KZHttpConnection &) = delete;

    static KZHttpConnectionPtr initRequestHttpConnectionWithDelegateDictionary(KZHttpConnectionDelegate *delegate,
                                                                               const QVariant &paramDictionary);

    KZHttpConnectionDelegate *delegate() const;
    void setDelegate(KZHttpConnectionDelegate *delegate);
    // The HTTP exchange of the last start (null before the start).
    HttpTransfer *httpRequest() const { return m_transfer.get(); }
    const QVariant &paramDictionary() const { return m_paramDictionary; }
    void setParamDictionary(const QVariant &body) { m_paramDictionary = body; }
    const QVariant &obj() const { return m_obj; }
    void setObj(const QVariant &obj) { m_obj = obj; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Builds and queues the request. Once only; a second call does nothing.
    void startRequestWithURL(const QString &url);
    // Stops the request; no delegate call comes afterwards.
    void cancel();
    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }

    // The raw reply, kept after the outcome has been delivered.
    QByteArray responseData() const { return m_responseData; }
    QString responseString() const { return QString::fromUtf8(m_responseData); }
    int statusCode() const { return m_statusCode; }

    // The request time-out in milliseconds (setting network/requestTimeout, seconds; 30 s).
    static int requestTimeoutMsec();
    // Form text of name=value pairs joined by '&', each name and value percent-encoded as UTF-8.
    static QByteArray formBody(const QList<std::pair<QString, QString>> &fields);
    // The bytes and content type a body object is sent as.
    static QByteArray encodeBody(const QVariant &body, QByteArray *contentType);

private:
    void deliverFinished();
    void deliverFailed();

    WeakDelegate<KZHttpConnectionDelegate> m_delegate;
    QVariant m_paramDictionary;
    QVariant m_obj;
    int m_tag = 0;
    bool m_started = false;
    bool m_finished = false;
    HttpTransferPtr m_transfer;
    QByteArray m_responseData;
    int m_statusCode = 0;
};

// A connection carrying its own completion callbacks; made by KZHttpRequestManager, which calls
// them. The connection itself reports to its delegate like any other.
class KZMutableHttpConnection : public KZHttpConnection
{
public:
    using SuccessHandler = std::function<void(KZHttpConnection *connection, const QJsonObject &reply)>;
    using FailHandler = std::function<void(KZHttpConnection *connection, const KZError &error)>;

    using KZHttpConnection::KZHttpConnection;

    const SuccessHandler &successHandlerBlock() const { return m_success; }
    void setSuccessHandlerBlock(SuccessHandler handler) { m_success = std::move(handler); }
    const FailHandler &failHandlerBlock() const { return m_fail; }
    void setFailHandlerBlock(FailHandler handler) { m_fail = std::move(handler); }

private:
    SuccessHandler m_success;
    FailHandler m_fail;
};
