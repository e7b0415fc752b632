#pragma once

#include "KZHttpConnection.h"

#include <QList>
#include <QObject>
#include <QPointer>

// Sends one envelope to the API (ApiAddress::url()) and answers through callbacks: the success
// handler for a reply that KZReplyRule counts as a success, the failure handler for everything
// else (2448, 2449 as they came; 2450 with `note`, `resultNote` or "数据协议错误").
//
// The shared instance keeps each connection until its callback has run; requests are never
// cancelled. Pass a `context` object to tie the callbacks to a caller: once the context is
// destroyed the request still runs to its end but neither callback is called. Callbacks without a
// context must hold what they need themselves (capture a QPointer, never a bare `this`).
class KZHttpRequestManager : public QObject, public KZHttpConnectionDelegate
{
    Q_OBJECT
public:
    using SuccessHandler = KZMutableHttpConnection::SuccessHandler;
    using FailHandler = KZMutableHttpConnection::FailHandler;

    static KZHttpRequestManager &getInstance();

    // Class operation: the shared instance's startPOSTWithParameters().
    static std::shared_ptr<KZMutableHttpConnection>
    POSTWithParametersSuccessHandlerFailHandler(const QVariant &parameters, SuccessHandler success,
                                                FailHandler fail, const QObject *context = nullptr);

    // Starts the request (tag -999) and returns its connection; holding it is optional.
    std::shared_ptr<KZMutableHttpConnection> startPOSTWithParameters(const QVariant &parameters,
                                                                     SuccessHandler success, FailHandler fail,
                                                                     const QObject *context = nullptr);

    const QList<KZHttpConnectionPtr> &conectionArray() const { return m_conectionArray; }

    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply) override;
    void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    KZHttpRequestManager() = default;
    void finish(KZHttpConnection *connection);

    QList<KZHttpConnectionPtr> m_conectionArray;
};
