#pragma once

#include "PlatformTypes.h"

#include <gloox/jid.h>

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <memory>

namespace gloox {
class Tag;
}
struct Segment;

// The kind of a chat file; written and read with two different tables (see ChatMessage).
using ChatFileType = int;
namespace ChatFile {
constexpr ChatFileType AMR = 4096;
constexpr ChatFileType WAV = 4097;
constexpr ChatFileType JPG = 4098;
constexpr ChatFileType JPEG = 4099;
constexpr ChatFileType PNG = 4100;
constexpr ChatFileType BMP = 4101;
constexpr ChatFileType None = 4102;

// Writer table: 4096 "audio/amr", 4097 "audio/wav", 4098 and 4099 "image/jpeg", 4100 "image/png",
// 4101 "image/bmp", anything else "".
QString mimeTypeString(ChatFileType type);
// Reader table: "audio/amr" 4096, "audio/wav" 4097, "image/jpg" 4098, "image/jpeg" 4099,
// "image/png" 4100, "image/bmp" 4101, anything else 4102.
ChatFileType fileTypeForMimeType(const QString &mimeType);
} // namespace ChatFile

// A chat message: an XMPP message element with the program's own attributes on the element itself
// (file kind and address, voice length, position, shared trip, send state, archive flag).
//
// A ChatMessage is a handle: copies share one element, so a change made through one copy (an id
// given by the archive, the receipt request, a send state) is seen by every holder, as the
// stream's modules expect. copy() makes an independent element. Main thread only.
class ChatMessage
{
public:
    ChatMessage() = default; // null
    // <message type="chat" to="..." id="<new UUID>"><body>text</body></message>; no id when
    // `withId` is false.
    static ChatMessage chatMessage(const gloox::JID &to, const QString &body, bool withId = true);
    // Takes ownership of `tag` (a "message" element); null for anything else.
    static ChatMessage fromTag(gloox::Tag *tag);
    // A clone of `tag`.
    static ChatMessage fromTagCopy(const gloox::Tag &tag);
    // Parses the stored XML text; null when it is not a message element.
    static ChatMessage fromXml(const QString &xml);
    // A new id as the stream makes them (an upper-case UUID).
    static QString generateUUID();

    bool isNull() const { return !m_tag; }
    ChatMessage copy() const;
    // The element; null for a null message.
    gloox::Tag *tag() const { return m_tag.get(); }
    // The compact XML text.
    QString xml() const;
    bool isSameMessage(const ChatMessage &other) const { return m_tag == other.m_tag; }

    // Plain attributes of the message element.
    QString attribute(const QString &name) const;
    bool hasAttribute(const QString &name) const;
    // Sets (or replaces) an attribute; an empty value is written as "".
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);

    QString elementID() const { return attribute(QStringLiteral("id")); }
    void setElementID(const QString &id) { setAttribute(QStringLiteral("id"), id); }
    QString type() const { return attribute(QStringLiteral("type")); }
    QString toStr() const { return attribute(QStringLiteral("to")); }
    QString fromStr() const { return attribute(QStringLiteral("from")); }
    gloox::JID to() const;
    gloox::JID from() const;
    QString body() const;
    void setBody(const QString &body);
    QString thread() const;
    bool isErrorMessage() const { return type() == QLatin1String("error"); }
    bool isChatMessage() const { return type() == QLatin1String("chat"); }
    bool isChatMessageWithBody() const { return isChatMessage() && !body().isEmpty(); }

    // XEP-0184 delivery receipts.
    bool hasReceiptRequest() const;
    bool hasReceiptResponse() const;
    QString receiptResponseID() const;
    void addReceiptRequest();
    // <message to="<from>"><received xmlns="urn:xmpp:receipts" id="<id>"/></message>
    ChatMessage generateReceiptResponse() const;

    // XEP-0085 chat states.
    bool hasChatState() const;
    bool hasComposingChatState() const;
    // XEP-0203 (or the older jabber:x:delay) stamp; invalid when none.
    QDateTime delayedDeliveryDate() const;

    // The program's attributes.
    // Writes "sendStatus" ("%d") when the value differs from sendStatus().
    void setSendStatus(int status);
    // 0 when absent or not a number.
    int sendStatus() const;
    // The bare form of "from" equals the own bare JID of the chat session.
    bool isOutgoing() const;
    bool isOutgoing(const gloox::JID &own) const;
    // Writes "mime-type" with the writer table when the code differs from mimeType().
    void setMimeType(ChatFileType type);
    // The code of "mime-type" by the reader table; 4102 when absent or unknown.
    ChatFileType mimeType() const;
    // Writes "url" when it differs from fileUrl(); an empty one removes it.
    void setFileUrl(const QString &url);
    QString fileUrl() const { return attribute(QStringLiteral("url")); }
    // Writes "duration" ("%f") when it differs from audioDuration().
    void setAudioDuration(double seconds);
    // -1 when absent, 0 when not a number.
    double audioDuration() const;
    // A valid coordinate only: "latitude" and "longitude" with "%.6f".
    void setCoordinate(const GeoCoordinate &coordinate);
    // 0 where absent or not a number.
    GeoCoordinate coordinate() const;
    // A trip with startTime, endTime, recUid and vechileObjId from the attributes of those names.
    Segment tracksegment() const;
    // "needSaveToCoreData" = "true" / "false".
    void setNeedSave(bool save);

private:
    explicit ChatMessage(std::shared_ptr<gloox::Tag> tag)
        : m_tag(std::move(tag))
    {
    }
    std::shared_ptr<gloox::Tag> m_tag;
};
Q_DECLARE_METATYPE(ChatMessage)
