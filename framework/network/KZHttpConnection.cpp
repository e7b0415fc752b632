/*
 * Posts one body to a URL and hands the decoded JSON reply, or an error, to a delegate.
 * startRequestWithURL() encodes the body, sets up a transfer and connects its two outcome signals
 * to deliverFinished() and deliverFailed(), which record the outcome before they call the
 * delegate. The started flag makes a connection single-use, and cancel() cuts both the signals and
 * the delegate so that a stopped request stays silent.
 */
#include "KZHttpConnection.h"

#include "HttpClient.h"
#include "KZNetError.h"
#include "KZReplyRule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

KZHttpConnection::KZHttpConnection(KZHttpConnectionDelegate *delegate, QVariant paramDictionary)
    : m_paramDictionary(std::move(paramDictionary))
{
    setDelegate(delegate);
}

KZHttpConnection::~KZHttpConnection()
{
    cancel();
}

KZHttpConnectionPtr KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(KZHttpConnectionDelegate *delegate,
                                                                                      const QVariant &paramDictionary)
{
    return std::make_shared<KZHttpConnection>(delegate, paramDictionary);
}

KZHttpConnectionDelegate *KZHttpConnection::delegate() const
{
    return m_delegate.get();
}

void KZHttpConnection::setDelegate(KZHttpConnectionDelegate *delegate)
{
    m_delegate.set(delegate);
}

int KZHttpConnection::requestTimeoutMsec()
{
    return HttpClient::timeoutSetting(QStringLiteral("network/requestTimeout"), 30);
}

QByteArray KZHttpConnection::formBody(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &field : fields) {
        // The separator depends on the output, not on an index; this works because '=' is written
        // even for an empty name. For example, ("a", "1 2") and ("b", "&") give a=1%202&b=%26.
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(field.first);
        out += '=';
        out += QUrl::toPercentEncoding(field.second);
    }
    return out;
}

// The type held by the variant picks the format, never its content: a QString that happens to
// contain JSON still goes out unchanged as form text. An unset variant gives an empty body. A null
// contentType is accepted.
QByteArray KZHttpConnection::encodeBody(const QVariant &body, QByteArray *contentType)
{
    QJsonObject object;
    bool dictionary = true;
    switch (body.metaType().id()) {
    case QMetaType::QJsonObject:
        object = body.toJsonObject();
        break;
    case QMetaType::QVariantMap:
        object = QJsonObject::fromVariantMap(body.toMap());
        break;
    case QMetaType::QVariantHash:
        object = QJsonObject::fromVariantHash(body.toHash());
        break;
    default:
        dictionary = false;
    }
    if (dictionary) {
        if (contentType)
            *contentType = QByteArrayLiteral("text/plain; charset=UTF-8");
        return QJsonDocument(object).toJson(QJsonDocument::Indented);
    }
    if (contentType)
        *contentType = QByteArrayLiteral("application/x-www-form-urlencoded");
    // Bytes pass through untouched, since a detour through QString could alter any that are not
    // valid UTF-8.
    if (body.metaType().id() == QMetaType::QByteArray)
        return body.toByteArray();
    return body.toString().toUtf8();
}

void KZHttpConnection::startRequestWithURL(const QString &url)
{
    if (m_started)
        return;
    // Never reset, so a cancelled or failed connection cannot be started again; a retry needs a
    // new one.
    m_started = true;
    QByteArray contentType;
    const QByteArray body = encodeBody(m_paramDictionary, &contentType);

    m_transfer.reset(new HttpTransfer);
    m_transfer->setUrl(QUrl(url));
    m_transfer->setMethod(QByteArrayLiteral("POST"));
    // Accept-Encoding is left to the client: it inflates gzip only when it chose the header itself.
    m_transfer->setRawHeader(QByteArrayLiteral("Content-Type"), contentType);
    m_transfer->setBody(body);
    m_transfer->setTimeout(requestTimeoutMsec());

    HttpTransfer *transfer = m_transfer.get();
    // The lambdas hold a bare this, with the transfer as context object. They stay valid because
    // the destructor calls cancel(), which disconnects them first.
    QObject::connect(transfer, &HttpTransfer::finished, transfer, [this]() { deliverFinished(); });
    QObject::connect(transfer, &HttpTransfer::failed, transfer, [this]() { deliverFailed(); });
    transfer->start();
}

void KZHttpConnection::cancel()
{
    if (m_transfer) {
        // Disconnecting comes before cancelling, so a signal raised by the cancellation itself
        // cannot reach the deliver methods.
        m_transfer->disconnect();
        m_transfer->cancel();
    }
    m_delegate.clear();
}

void KZHttpConnection::deliverFinished()
{
    // Keeps the connection alive while its delegate runs, even if the delegate releases it.
    const KZHttpConnectionPtr self = weak_from_this().lock();
    // The outcome is stored before the delegate call, so the delegate can read the raw reply and
    // status from the connection.
    m_finished = true;
    m_responseData = m_transfer->responseData();
    m_statusCode = m_transfer->statusCode();
    KZError error;
    // A 500 with {"result":1} leaves the error null and is delivered as a reply, a 500 with
    // {"result":0} becomes 2453, and a body that is not JSON keeps its 2448 whatever the status.
    const QJsonValue reply = KZNetError::decodeReply(m_responseData, &error);
    // A JSON body goes to the receiver's reply rule whatever the status, so that a refusal shows
    // the server's own note; only one that rule would take for a success fails here instead.
    if (error.isNull() && !KZNetError::isSuccessStatus(m_statusCode) && KZReplyRule::isSuccess(reply))
        error = KZNetError::httpStatus(*m_transfer);
    KZHttpConnectionDelegate *target = delegate();
    if (!target)
        return;
    if (error.isNull())
        target->requestHttpConnectionDidFinishWithDictionary(this, reply);
    else
        target->requestHttpConnectionDidFailWithError(this, error);
}

// No reply is recorded on this path: responseData() stays empty and statusCode() stays 0.
void KZHttpConnection::deliverFailed()
{
    const KZHttpConnectionPtr self = weak_from_this().lock();
    m_finished = true;
    const KZError error = KZNetError::networkFailure(*m_transfer);
    if (KZHttpConnectionDelegate *target = delegate())
        target->requestHttpConnectionDidFailWithError(this, error);
}
