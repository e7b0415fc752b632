#pragma once

#include "FakeApiServer.h"
#include "ProsodyFixture.h"

#include <QString>
#include <memory>

// The chat side of the sandbox (data/chat.json):
// - the chat server's web service (POST /XMPPWebService/XMPPWebService: "userNearby" and
//   "userSearch" from data/userNearby.json and data/userSearch.json; POST
//   /XMPPWebService/OfflineFileService: an upload, kept under <run>/uploads and served back at
//   GET /XMPPWebService/files/<name>);
// - a Prosody on 127.0.0.1 in <run>/prosody (fresh each start, TLS with a demo CA made there),
//   with the demo accounts and the friends in each other's rosters. It stops with the sandbox.
class DemoChat
{
public:
    DemoChat(const QString &dataDir, const QString &runDir);
    ~DemoChat();

    // The web service's answer.
    FakeReply answer(const RecordedRequest &request, const QUrl &baseUrl);

    // Starts the chat server; false (with `why`) when Prosody is missing or does not start.
    bool startServer(QString *why);
    const ProsodyFixture *server() const { return m_server.get(); }
    QString domain() const { return m_domain; }

private:
    FakeReply users(const QString &cmd, const QJsonObject &params) const;
    FakeReply upload(const QByteArray &body, const QUrl &baseUrl);
    FakeReply file(const QString &path) const;

    QString m_dataDir;
    QString m_runDir;
    QString m_domain;
    int m_uploads = 0;
    std::unique_ptr<ProsodyFixture> m_server;
};
