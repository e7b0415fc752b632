/*
 * Stands between the stream and its listeners: the constructor registers a callback, filter()
 * queues each message it is given, and flush() hands messages back through
 * deliverReceivedMessage(). An entry whose attachment must be fetched starts as not ready and owns
 * its transfer; fetched() settles it either way and flushes again. Only the front of the queue is
 * ever released, which is what keeps arrival order.
 */
#include "XmppIncomingMessageFilter.h"

#include "AmrCodec.h"
#include "ChatAttachments.h"
#include "XmppStream.h"

#include <QSaveFile>
#include <QUrl>

namespace {

bool wantsFetch(const ChatMessage &message)
{
    return message.hasAttribute(QStringLiteral("mime-type")) && message.hasAttribute(QStringLiteral("url"))
        && message.fileUrl().startsWith(QLatin1String("http://"));
}

} // namespace

XmppIncomingMessageFilter::XmppIncomingMessageFilter(XmppStream *stream, QObject *parent)
    : QObject(parent)
    , m_stream(stream)
{
    // The callback is held by the stream, so it checks that the filter still exists; without the
    // filter, messages pass straight through unchanged.
    QPointer<XmppIncomingMessageFilter> self(this);
    stream->setIncomingFilter([self, stream](const ChatMessage &message) {
        if (self)
            self->filter(message);
        else
            stream->deliverReceivedMessage(message);
    });
}

XmppIncomingMessageFilter::~XmppIncomingMessageFilter()
{
    if (m_stream)
        m_stream->setIncomingFilter({});
}

void XmppIncomingMessageFilter::filter(const ChatMessage &message)
{
    ChatMessage held = message;
    held.setNeedSave(true);
    auto pending = std::make_unique<Pending>();
    pending->message = held;
    pending->ready = !wantsFetch(held);
    // The bare pointer stays good for the transfer's callbacks because the queue owns the entry
    // and flush() removes it only once `ready` is set, which for a fetch happens in fetched().
    Pending *raw = pending.get();
    m_queue.push_back(std::move(pending));
    if (raw->ready) {
        flush();
        return;
    }
    raw->transfer.reset(new HttpTransfer());
    HttpTransfer *transfer = raw->transfer.get();
    transfer->setUrl(QUrl(held.fileUrl()));
    transfer->setMethod(QByteArrayLiteral("GET"));
    transfer->setTimeout(kFetchMsec);
    transfer->setDeadline(kFetchMsec);
    transfer->setMaxReplyBytes(ChatAttachments::maxFileBytes());
    QObject::connect(transfer, &HttpTransfer::finished, this, [this, raw]() {
        // A finished transfer may still carry an HTTP error: 204 counts as success, 404 goes the
        // same way as a failed connection.
        const int status = raw->transfer->statusCode();
        fetched(raw, status >= 200 && status < 300);
    });
    QObject::connect(transfer, &HttpTransfer::failed, this, [this, raw]() { fetched(raw, false); });
    transfer->start();
}

void XmppIncomingMessageFilter::fetched(Pending *pending, bool ok)
{
    if (ok)
        storeAttachment(pending->message, pending->transfer->responseData());
    else
        pending->message.setAttribute(QStringLiteral("hasDownload"), QStringLiteral("false"));
    pending->ready = true;
    pending->transfer.reset();
    flush();
}

bool XmppIncomingMessageFilter::storeAttachment(ChatMessage &message, const QByteArray &data)
{
    const bool voice = message.mimeType() == ChatFile::AMR;
    const QString name = ChatAttachments::safeFileName(QUrl(message.fileUrl()).path());
    const QString path = ChatAttachments::uniquePath(name, voice);
    // QSaveFile puts the data at `path` only on commit(), so a short write leaves no partial file
    // there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    message.setFileUrl(path);
    if (voice) {
        const QString wav = ChatAttachments::wavPathForAmr(path);
        AmrCodec::decodeToWavFile(path, wav);
        message.setAudioDuration(ChatAttachments::wavFileSeconds(wav));
        message.setMimeType(ChatFile::WAV);
        message.setFileUrl(wav);
    }
    return true;
}

void XmppIncomingMessageFilter::flush()
{
    while (!m_queue.empty() && m_queue.front()->ready) {
        // Copied out first because pop_front() destroys the entry, and popped before delivery so a
        // listener that causes another flush() cannot deliver it twice.
        const ChatMessage message = m_queue.front()->message;
        m_queue.pop_front();
        if (m_stream)
            m_stream->deliverReceivedMessage(message);
    }
}
