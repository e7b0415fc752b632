#pragma once

#include "ChatMessage.h"
#include "HttpClient.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>

class XmppStream;

// What happens to every received chat message before the rest of the program sees it: it is
// marked for the archive (needSaveToCoreData "true"); a file whose "mime-type" and "url" are set
// and whose URL begins with "http://" is fetched (GET, 30 s on the program's clock, at most
// ChatAttachments::maxFileBytes()) into the attachments folder and the message points to the local
// copy; an "audio/amr" clip is converted to WAV beside it (code 4097, its duration, the WAV path).
// A failed fetch adds hasDownload="false" and keeps the remote URL. Messages are handed on in the
// order they arrived: a later one waits for the fetch of the one before it.
class XmppIncomingMessageFilter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFetchMsec = 30 * 1000;

    // Installs itself as the stream's incoming filter.
    explicit XmppIncomingMessageFilter(XmppStream *stream, QObject *parent = nullptr);
    ~XmppIncomingMessageFilter() override;

    // Messages held back (waiting for a fetch or for one before them).
    int pendingCount() const { return int(m_queue.size()); }

    // The attachment rules on their own: stores `data` for the message (the URL's base name) and
    // converts voice; false (message unchanged) when the file cannot be written.
    static bool storeAttachment(ChatMessage &message, const QByteArray &data);

private:
    struct Pending
    {
        ChatMessage message;
        HttpTransferPtr transfer;
        bool ready = false;
    };
    void filter(const ChatMessage &message);
    void fetched(Pending *pending, bool ok);
    void flush();

    QPointer<XmppStream> m_stream;
    std::deque<std::unique_ptr<Pending>> m_queue;
};
