#pragma once

#include "InteractionModule.h"
#include "XMPPFileInfo.h"

#include <gloox/iqhandler.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;
class XmppBytestreamSocket;
class XmppStream;
namespace gloox {
class Client;
class Tag;
}

// Told how files end; every operation optional.
class XMPPFileTransferDelegate
{
public:
    virtual ~XMPPFileTransferDelegate() = default;
    // A received file, whole.
    virtual void receiveFileSuccessFileInfo(const XMPPFileInfoPtr &info, const QByteArray &data)
    {
        Q_UNUSED(info) Q_UNUSED(data)
    }
    // The bytestream of a received offer failed.
    virtual void receiveFileFailedFrom(const gloox::JID &from) { Q_UNUSED(from) }
    // Every byte of a sent file was written.
    virtual void sendFileSuccessFileInfo(const XMPPFileInfoPtr &info) { Q_UNUSED(info) }
    // A send failed: the file could not be read, the offer was refused, the bytestream failed.
    virtual void sendFileFailedTo(const XMPPFileInfoPtr &info) { Q_UNUSED(info) }
};

// Chat files over the stream: the stream-initiation offer (XEP-0095/0096 in this program's shape)
// and its answer, then the bytes over a SOCKS5 bytestream through the chat server's proxy.
//
// Each received offer is accepted without asking, unless its size is not a positive number or
// exceeds [chat] maxFileBytes: then it is answered with an error that echoes the offer. A
// bytestream request is negotiated only for an accepted offer of the same sender; anything else
// is refused. Records live in sendFiles from the offer until the write completes or something
// fails, in receiveFiles from the accepted offer until the read completes or the bytestream
// fails; a transfer that breaks off leaves its record and reports nothing. Main thread only.
class XMPPFileTransfer : public QObject, public InteractionModule, public gloox::IqHandler
{
    Q_OBJECT
public:
    explicit XMPPFileTransfer(QObject *parent = nullptr);
    ~XMPPFileTransfer() override;

    // Listens to `stream` (not owned): offers and bytestreams arrive through it.
    void addDelegate(XmppStream *stream);
    XMPPFileTransferDelegate *delegate() const { return m_delegate; }
    // Not owned; must outlive the module or be cleared.
    void setDelegate(XMPPFileTransferDelegate *delegate) { m_delegate = delegate; }

    const QList<XmppBytestreamSocket *> &turnSockets() const { return m_turnSockets; }
    const QList<XMPPFileInfoPtr> &sendFiles() const { return m_sendFiles; }
    const QList<XMPPFileInfoPtr> &receiveFiles() const { return m_receiveFiles; }
    // The first record of `list` with that sid; null when none.
    static XMPPFileInfoPtr findFile(const QList<XMPPFileInfoPtr> &list, const QString &sid);

    // Offers the file at info's filePath/fileName to info's toJid: sendFileFailedTo at once when
    // the record is missing or the file unreadable. The offer goes nowhere when the stream is not
    // connected (no outcome follows).
    void sendFile(XmppStream *stream, const XMPPFileInfoPtr &info);

    // InteractionModule
    void activate(gloox::Client *client) override;
    // gloox::IqHandler
    bool handleIq(const gloox::IQ &iq) override;
    void handleIqID(const gloox::IQ &, int) override {}

private:
    struct Connection;

    void acceptOffer(const gloox::IQ &iq, const gloox::Tag &si);
    void answerOffer(const gloox::IQ &iq, const gloox::Tag &si, bool accept);
    void startSocket(XmppBytestreamSocket *socket, const XMPPFileInfoPtr &info);
    void socketSucceeded(XmppBytestreamSocket *socket, QTcpSocket *tcp);
    void socketFailed(XmppBytestreamSocket *socket);
    void connectionReadyRead(Connection *connection);
    void connectionWritten(Connection *connection, qint64 bytes);
    void closeConnection(Connection *connection);
    void removeRecord(QList<XMPPFileInfoPtr> &list, const XMPPFileInfoPtr &info);
    bool isCurrent(const gloox::IQ &iq) const;

    QPointer<XmppStream> m_stream;
    gloox::Client *m_client = nullptr;
    XMPPFileTransferDelegate *m_delegate = nullptr;
    QList<XmppBytestreamSocket *> m_turnSockets;
    QList<XMPPFileInfoPtr> m_sendFiles;
    QList<XMPPFileInfoPtr> m_receiveFiles;
    QList<Connection *> m_connections;
};
