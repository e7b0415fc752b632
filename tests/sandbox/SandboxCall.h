#pragma once

// Requests to the demo's sandbox in the sandbox tests.

#include "KZHttpConnection.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>
#include <memory>

struct Fetched
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A GET of `url` (status 0 when it took longer than 20 s or failed without an answer).
inline Fetched get(const QUrl &url)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
            reply->readAll()};
}

// One request through the app's own connection class; the decoded reply (empty when the request
// failed or took longer than 20 s).
class SandboxCall : public KZHttpConnectionDelegate
{
public:
    QJsonObject run(const QJsonObject &envelope, const QString &url)
    {
        KZHttpConnectionPtr connection = KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(this, envelope);
        connection->startRequestWithURL(url);
        const QDeadlineTimer deadline(20000);
        while (!m_done && !deadline.hasExpired())
            QTest::qWait(20);
        return m_reply;
    }
    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *, const QJsonValue &reply) override
    {
        m_reply = reply.toObject();
        m_done = true;
    }
    void requestHttpConnectionDidFailWithError(KZHttpConnection *, const KZError &) override { m_done = true; }

private:
    bool m_done = false;
    QJsonObject m_reply;
};
