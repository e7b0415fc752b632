/*
 * Sends API requests through one shared object and turns their delegate outcomes into per-request
 * callbacks. Starting a request wraps the callbacks in a context guard, stores them on the
 * connection and puts the connection in m_conectionArray. The delegate methods later judge the
 * outcome, call the matching handler and drop the connection through finish(). The array's
 * reference matters because a connection cancels itself when its last owner lets go, and callers
 * may ignore the returned pointer.
 */
#include "KZHttpRequestManager.h"

#include "ApiAddress.h"
#include "KZReplyRule.h"

#include <algorithm>

KZHttpRequestManager &KZHttpRequestManager::getInstance()
{
    static KZHttpRequestManager *instance = new KZHttpRequestManager; // lives for the whole run
    return *instance;
}

std::shared_ptr<KZMutableHttpConnection>
KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(const QVariant &parameters, SuccessHandler success,
                                                                  FailHandler fail, const QObject *context)
{
    return getInstance().startPOSTWithParameters(parameters, std::move(success), std::move(fail), context);
}

std::shared_ptr<KZMutableHttpConnection>
KZHttpRequestManager::startPOSTWithParameters(const QVariant &parameters, SuccessHandler success, FailHandler fail,
                                              const QObject *context)
{
    auto connection = std::make_shared<KZMutableHttpConnection>(this, parameters);
    if (context) {
        // The callbacks end with their caller.
        QPointer<const QObject> guard(context);
        // Only a non-empty handler is wrapped. A wrapper around an empty one would pass the later
        // emptiness test and then throw when it calls inner.
        if (success) {
            success = [guard, inner = std::move(success)](KZHttpConnection *c, const QJsonObject &reply) {
                if (guard)
                    inner(c, reply);
            };
        }
        if (fail) {
            fail = [guard, inner = std::move(fail)](KZHttpConnection *c, const KZError &error) {
                if (guard)
                    inner(c, error);
            };
        }
    }
    // The handlers must be in place before the start, because the outcome looks them up on the
    // connection.
    connection->setSuccessHandlerBlock(std::move(success));
    connection->setFailHandlerBlock(std::move(fail));
    connection->setTag(KZHttpConnection::NoTag);
    connection->startRequestWithURL(ApiAddress::urlString());
    m_conectionArray.append(connection);
    return connection;
}

void KZHttpRequestManager::requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection,
                                                                        const QJsonValue &reply)
{
    // The delegate interface passes the base type. A connection of another kind gets no callback
    // here but still goes through finish().
    auto *mutableConnection = dynamic_cast<KZMutableHttpConnection *>(connection);
    if (mutableConnection && KZReplyRule::isSuccess(reply)) {
        // Working on a copy keeps the running handler alive even if it replaces the handlers on
        // the connection.
        const SuccessHandler success = mutableConnection->successHandlerBlock();
        if (success)
            success(connection, reply.toObject());
    } else if (mutableConnection) {
        const FailHandler fail = mutableConnection->failHandlerBlock();
        if (fail)
            fail(connection, KZReplyRule::failureError(reply));
    }
    // Comes after the handler, because removal may give up the manager's hold on the connection
    // that the handler is still using.
    finish(connection);
}

// The error is passed on as it came; the reply rule plays no part, since there is no accepted
// reply to judge.
void KZHttpRequestManager::requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error)
{
    auto *mutableConnection = dynamic_cast<KZMutableHttpConnection *>(connection);
    const FailHandler fail = mutableConnection ? mutableConnection->failHandlerBlock() : FailHandler();
    if (fail)
        fail(connection, error);
    finish(connection);
}

void KZHttpRequestManager::finish(KZHttpConnection *connection)
{
    // Matches by address, so a connection that is not in the list leaves it unchanged.
    m_conectionArray.erase(std::remove_if(m_conectionArray.begin(), m_conectionArray.end(),
                                          [connection](const KZHttpConnectionPtr &c) { return c.get() == connection; }),
                           m_conectionArray.end());
}
