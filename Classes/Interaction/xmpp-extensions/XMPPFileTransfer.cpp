/*
 * Sends and receives chat files over XMPP: an offer is negotiated by IQ, a bytestream socket is
 * set up and the bytes then travel over TCP. sendFile stores a record and sends the offer, while
 * handleIq accepts offers from peers, opens their bytestreams and starts a socket when a peer
 * accepts ours. A socket ends in socketFailed or in socketSucceeded, which creates a Connection
 * that closeConnection later ends. The records in m_sendFiles and m_receiveFiles are found by
 * session id and tie these steps together. addDelegate and activate must both have run before an
 * IQ is handled.
 */
#include "XMPPFileTransfer.h"

#include "ChatAttachments.h"
#include "XmppBytestreamSocket.h"
#include "XmppRawElement.h"
#include "XmppStream.h"

#include <gloox/client.h>
#include <gloox/error.h>
#include <gloox/iq.h>
#include <gloox/tag.h>

#include <QFile>
#include <QTcpSocket>
#include <limits>

// One running TCP transfer. A receive gathers `data` until it holds `expected` bytes; a send
// counts `written` up to it. The record is held weakly, so a transfer whose record has gone ends
// without a report.
struct XMPPFileTransfer::Connection
{
    QTcpSocket *socket = nullptr;
    std::weak_ptr<XMPPFileInfo> xmppFileInfo;
    bool isSend = false;
    qint64 expected = 0;
    qint64 written = 0;
    QByteArray data;
};

namespace {

// <feature xmlns=feature-neg><x xmlns=jabber:x:data type=...><field var="stream-method" ...>
gloox::Tag *streamMethodField(gloox::Tag *parent, const char *formType)
{
    // A tag created with a parent belongs to it: deleting the outermost tag frees the tree, and
    // the returned field is only borrowed.
    auto *feature = new gloox::Tag(parent, "feature");
    feature->setXmlns(XmppFileNs::kFeatureNeg);
    auto *form = new gloox::Tag(feature, "x");
    form->setXmlns(XmppFileNs::kData);
    form->addAttribute("type", formType);
    auto *field = new gloox::Tag(form, "field");
    field->addAttribute("var", "stream-method");
    return field;
}

bool sameBare(const gloox::JID &a, const gloox::JID &b)
{
    // The resource is left out of the comparison. An invalid JID equals nothing, not even another
    // invalid one.
    return a && b && a.bare() == b.bare();
}

} // namespace

XMPPFileTransfer::XMPPFileTransfer(QObject *parent)
    : QObject(parent)
{
}

XMPPFileTransfer::~XMPPFileTransfer()
{
    // The pointers are compared before m_client is used, so an earlier client that the stream has
    // replaced is not touched.
    if (m_client && m_stream && m_stream->client() == m_client) {
        m_client->removeIqHandler(this, XmppFileNs::siType());
        m_client->removeIqHandler(this, XmppFileNs::bytestreamsType());
    }
    qDeleteAll(m_turnSockets);
    m_turnSockets.clear();
    for (Connection *connection : std::as_const(m_connections)) {
        // Cut first, because deleting a connected socket can emit disconnected, and its handler
        // would delete this same Connection.
        connection->socket->disconnect(this);
        delete connection->socket;
        delete connection;
    }
    m_connections.clear();
}

void XMPPFileTransfer::addDelegate(XmppStream *stream)
{
    // Only remembers the stream; IQs are turned away until activate has supplied the client that
    // the stream is using.
    m_stream = stream;
}

void XMPPFileTransfer::activate(gloox::Client *client)
{
    m_client = client;
    XmppFileNs::registerExtensions(client);
    client->registerIqHandler(this, XmppFileNs::siType());
    client->registerIqHandler(this, XmppFileNs::bytestreamsType());
}

bool XMPPFileTransfer::isCurrent(const gloox::IQ &) const
{
    // False once the stream has moved to another client, so stanzas of an earlier session are
    // ignored.
    return m_client && m_stream && m_stream->client() == m_client;
}

XMPPFileInfoPtr XMPPFileTransfer::findFile(const QList<XMPPFileInfoPtr> &list, const QString &sid)
{
    for (const XMPPFileInfoPtr &info : list)
        if (info && info->sid() == sid)
            return info;
    return nullptr;
}

void XMPPFileTransfer::removeRecord(QList<XMPPFileInfoPtr> &list, const XMPPFileInfoPtr &info)
{
    list.removeOne(info);
}

// --- the offer ---------------------------------------------------------------------------------

void XMPPFileTransfer::sendFile(XmppStream *stream, const XMPPFileInfoPtr &info)
{
    // The file is read whole to prove it readable and to learn its size. The bytes are then
    // dropped; socketSucceeded reads the file again.
    QByteArray bytes;
    bool readable = false;
    if (info) {
        QFile file(info->fullPath());
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
            // readAll can return part of a file on an error, hence the check. The upper limit is
            // that of the record's qint32 size.
            readable = file.error() == QFileDevice::NoError && bytes.size() <= std::numeric_limits<qint32>::max();
        }
    }
    if (!readable) {
        if (m_delegate)
            m_delegate->sendFileFailedTo(info);
        return;
    }
    // One new id serves as IQ id and as session id, which lets handleIq find the record from the
    // id of the peer's answer.
    info->setSid(ChatMessage::generateUUID());
    info->setFileSize(qint32(bytes.size()));
    info->setIsSend(true);
    m_sendFiles << info;

    const std::string sid = info->sid().toStdString();
    auto *iq = new gloox::Tag("iq");
    iq->addAttribute("type", "set");
    iq->addAttribute("id", sid);
    iq->addAttribute("to", info->toJid().full());
    auto *si = new gloox::Tag(iq, "si");
    si->setXmlns(XmppFileNs::kSi);
    si->addAttribute("id", sid);
    si->addAttribute("mime-type", ChatFile::mimeTypeString(info->fileType()).toStdString());
    si->addAttribute("profile", XmppFileNs::kFileTransfer);
    auto *file = new gloox::Tag(si, "file");
    file->setXmlns(XmppFileNs::kFileTransfer);
    file->addAttribute("name", info->fileName().toStdString());
    file->addAttribute("size", std::to_string(info->fileSize()));
    new gloox::Tag(file, "desc", "logs");
    gloox::Tag *field = streamMethodField(si, "from");
    field->addAttribute("type", "list-multi");
    for (const char *method : {XmppFileNs::kBytestreams, XmppFileNs::kIbb})
        new gloox::Tag(new gloox::Tag(field, "option"), "value", method);
    if (stream)
        stream->sendElement(iq);
    else
        delete iq;
}

// --- received IQs ------------------------------------------------------------------------------

bool XMPPFileTransfer::handleIq(const gloox::IQ &iq)
{
    // Returning true marks the IQ as dealt with. A set with si is a peer's offer, and a set with a
    // bytestream query opens an accepted one; an si outside a set is taken as the answer to an
    // offer of ours.
    if (!isCurrent(iq))
        return false;
    const gloox::Tag *si = XmppFileNs::payload(iq, XmppFileNs::siType());
    const gloox::Tag *query = XmppFileNs::payload(iq, XmppFileNs::bytestreamsType());
    const QString id = QString::fromStdString(iq.id());

    if (iq.subtype() == gloox::IQ::Set && si) {
        acceptOffer(iq, *si);
        return true;
    }
    if (iq.subtype() == gloox::IQ::Set && query) {
        const std::string mode = query->findAttribute("mode");
        bool live = false;
        for (const XmppBytestreamSocket *socket : std::as_const(m_turnSockets))
            live = live || socket->uuid() == id;
        // A missing mode counts as tcp. An id that a socket is already using starts no second one.
        if ((mode.empty() || mode == "tcp") && !live) {
            // Only the sender of an accepted offer may open a bytestream for it.
            const XMPPFileInfoPtr info = findFile(m_receiveFiles, QString::fromStdString(query->findAttribute("sid")));
            // Full JIDs are compared, so another device of the same account is refused too.
            if (!info || info->fromJid().full() != iq.from().full()) {
                gloox::IQ error(gloox::IQ::Error, iq.from(), iq.id());
                error.addExtension(new gloox::Error(gloox::StanzaErrorTypeCancel, gloox::StanzaErrorNotAcceptable));
                m_client->send(error);
                return true;
            }
            startSocket(new XmppBytestreamSocket(m_stream, iq.from(), id, *query, this), info);
            return true;
        }
    }
    if (si) {
        const XMPPFileInfoPtr info = findFile(m_sendFiles, id);
        // Compared bare, so the answer may come from another resource of the receiver. Without a
        // matching record a result is swallowed and anything else is left unhandled.
        if (!info || !sameBare(info->toJid(), iq.from()))
            return iq.subtype() == gloox::IQ::Result;
        if (iq.subtype() == gloox::IQ::Result) {
            // The id is passed twice because IQ id and session id are the same for our own offers.
            startSocket(new XmppBytestreamSocket(m_stream, iq.from(), id, id, this), info);
            return true;
        }
        removeRecord(m_sendFiles, info);
        if (m_delegate)
            m_delegate->sendFileFailedTo(info);
        return false;
    }
    return false;
}

void XMPPFileTransfer::acceptOffer(const gloox::IQ &iq, const gloox::Tag &si)
{
    const gloox::Tag *file = si.findChild("file");
    const QString sid = QString::fromStdString(si.findAttribute("id"));
    // Stays false without a file element or with a size that is no number, so past the check below
    // `file` is known not to be null.
    bool ok = false;
    const qint64 size = file ? QString::fromStdString(file->findAttribute("size")).toLongLong(&ok) : 0;
    if (sid.isEmpty() || !ok || size <= 0 || size > ChatAttachments::maxFileBytes()
        || size > std::numeric_limits<qint32>::max()) {
        answerOffer(iq, si, false);
        return;
    }
    auto info = std::make_shared<XMPPFileInfo>();
    info->setSid(sid);
    info->setFileName(QString::fromStdString(file->findAttribute("name")));
    info->setFileSize(qint32(size));
    info->setFromJid(iq.from());
    info->setIsSend(false);
    info->setFileType(ChatFile::fileTypeForMimeType(QString::fromStdString(si.findAttribute("mime-type"))));
    // Stored before the answer goes out, because handleIq refuses a bytestream whose sid has no
    // record.
    m_receiveFiles << info;
    answerOffer(iq, si, true);
}

void XMPPFileTransfer::answerOffer(const gloox::IQ &iq, const gloox::Tag &si, bool accept)
{
    if (!accept) {
        // The refusal echoes the offer, so that the sender falls back to its upload.
        gloox::IQ error(gloox::IQ::Error, iq.from(), iq.id());
        error.addExtension(new XmppRawElement(XmppFileNs::siType(), std::string(), &si));
        error.addExtension(new gloox::Error(gloox::StanzaErrorTypeCancel, gloox::StanzaErrorNotAcceptable));
        m_client->send(error);
        return;
    }
    gloox::Tag answer("si");
    answer.setXmlns(XmppFileNs::kSi);
    new gloox::Tag(streamMethodField(&answer, "submit"), "value", XmppFileNs::kBytestreams);
    XmppFileNs::sendIq(m_stream, m_client, gloox::IQ::Result, iq.from(), iq.id(), XmppFileNs::siType(), &answer,
                       nullptr, 0);
}

// --- bytestreams -------------------------------------------------------------------------------

void XMPPFileTransfer::startSocket(XmppBytestreamSocket *socket, const XMPPFileInfoPtr &info)
{
    socket->setFileInfo(info);
    m_turnSockets << socket;
    QObject::connect(socket, &XmppBytestreamSocket::succeeded, this,
                     [this, socket](QTcpSocket *tcp) { socketSucceeded(socket, tcp); });
    QObject::connect(socket, &XmppBytestreamSocket::failed, this, [this, socket]() { socketFailed(socket); });
    // Started after both signals are connected, so an outcome raised during start is not missed.
    socket->start();
}

void XMPPFileTransfer::socketFailed(XmppBytestreamSocket *socket)
{
    const XMPPFileInfoPtr info = socket->fileInfo();
    // Off the list, the socket no longer blocks its id in handleIq and is not deleted again by the
    // destructor. deleteLater is needed because this runs inside the socket's own signal.
    m_turnSockets.removeOne(socket);
    socket->deleteLater();
    if (!info)
        return;
    if (info->isSend()) {
        removeRecord(m_sendFiles, info);
        if (m_delegate)
            m_delegate->sendFileFailedTo(info);
    } else {
        removeRecord(m_receiveFiles, info);
        if (m_delegate)
            m_delegate->receiveFileFailedFrom(info->fromJid());
    }
}

void XMPPFileTransfer::socketSucceeded(XmppBytestreamSocket *socket, QTcpSocket *tcp)
{
    const XMPPFileInfoPtr info = socket->fileInfo();
    m_turnSockets.removeOne(socket);
    socket->deleteLater();
    if (!info) {
        // Negotiated for no record: it carries nothing.
        tcp->abort();
        tcp->deleteLater();
        return;
    }
    // Reparented so that the end of the bytestream socket cannot take the TCP socket with it.
    tcp->setParent(this);
    auto *connection = new Connection;
    connection->socket = tcp;
    connection->xmppFileInfo = info;
    connection->isSend = info->isSend();
    m_connections << connection;
    // A dropped connection: the bytes already here may still complete a read.
    auto dropped = [this, connection]() {
        // One drop can raise both signals, and the transfer may have ended before. The lookup
        // compares the pointer without reading through it, so a deleted Connection does no harm
        // here.
        if (!m_connections.contains(connection))
            return;
        if (!connection->isSend)
            connectionReadyRead(connection);
        // Does nothing if the read above completed the file and already closed the connection.
        closeConnection(connection);
    };
    QObject::connect(tcp, &QTcpSocket::disconnected, this, dropped);
    QObject::connect(tcp, &QTcpSocket::errorOccurred, this, dropped);

    if (!connection->isSend) {
        connection->expected = info->fileSize();
        QObject::connect(tcp, &QTcpSocket::readyRead, this, [this, connection]() { connectionReadyRead(connection); });
        // Bytes that came in before readyRead was connected would not be announced again, so they
        // are fetched now.
        connectionReadyRead(connection);
        return;
    }
    QFile file(info->fullPath());
    QByteArray bytes;
    // An empty file counts as a failure: writing no bytes raises no bytesWritten, and the send
    // would not finish.
    if (!file.open(QIODevice::ReadOnly) || (bytes = file.readAll()).isEmpty() || file.error() != QFileDevice::NoError) {
        // Gone since the offer: the peer gets nothing, the sender falls back.
        closeConnection(connection);
        removeRecord(m_sendFiles, info);
        if (m_delegate)
            m_delegate->sendFileFailedTo(info);
        return;
    }
    connection->expected = bytes.size();
    QObject::connect(tcp, &QTcpSocket::bytesWritten, this,
                     [this, connection](qint64 written) { connectionWritten(connection, written); });
    tcp->write(bytes);
}

void XMPPFileTransfer::connectionReadyRead(Connection *connection)
{
    // Reads no more than is missing: with 1000 expected and 900 here, an arrival of 300 adds 100
    // and completes the file.
    const qint64 remaining = connection->expected - connection->data.size();
    if (remaining > 0)
        connection->data += connection->socket->read(remaining);
    if (connection->data.size() < connection->expected)
        return;
    // Record and data are taken out first, because closeConnection deletes the Connection.
    const XMPPFileInfoPtr info = connection->xmppFileInfo.lock();
    const QByteArray data = connection->data;
    closeConnection(connection);
    if (!info)
        return;
    if (m_delegate)
        m_delegate->receiveFileSuccessFileInfo(info, data);
    removeRecord(m_receiveFiles, info);
}

void XMPPFileTransfer::connectionWritten(Connection *connection, qint64 bytes)
{
    // bytesWritten reports portions: for 100000 bytes, signals of 65536 and 34464 reach the total
    // and the second one finishes the send. The count covers bytes handed to the network, not
    // bytes the peer has confirmed.
    connection->written += bytes;
    if (connection->written < connection->expected)
        return;
    const XMPPFileInfoPtr info = connection->xmppFileInfo.lock();
    closeConnection(connection);
    if (!info)
        return;
    if (m_delegate)
        m_delegate->sendFileSuccessFileInfo(info);
    removeRecord(m_sendFiles, info);
}

void XMPPFileTransfer::closeConnection(Connection *connection)
{
    // Doubles as the guard against a second call, which finds nothing to remove and leaves the
    // freed pointer alone.
    if (!m_connections.removeOne(connection))
        return;
    QTcpSocket *socket = connection->socket;
    delete connection;
    // Cut before the disconnect below, which would otherwise call back with the Connection just
    // deleted.
    socket->disconnect(this);
    // A graceful close: bytes still queued go out first.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    // A socket that is already unconnected emits no further disconnected signal, so its deletion
    // is requested here.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}
