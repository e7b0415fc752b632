/*
 * Builds, parses and edits chat messages held as gloox tags. A non-null message is made through
 * fromTag(), which takes ownership of the element and accepts only one named "message". Getters
 * read the shared element anew at each call and give empty or default values on a null message,
 * where setters do nothing. Several setters first compare with the parsed current value and write
 * only on a difference, so what a getter reports for an absent attribute decides whether it gets
 * written.
 */
#include "ChatMessage.h"

#include "InteractionController.h"
#include "NavigationController.h"
#include "TrackReplies.h"
#include "XmppRawElement.h"

#include <gloox/tag.h>

#include <QUuid>
#include <cmath>

namespace {

const char *const kReceiptsNs = "urn:xmpp:receipts";
const char *const kChatStatesNs = "http://jabber.org/protocol/chatstates";

std::string s(const QString &text)
{
    return text.toStdString();
}

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// A double that must be the whole text; nullopt otherwise.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// --- file kinds ----------------------------------------------------------------------------------

QString ChatFile::mimeTypeString(ChatFileType type)
{
    switch (type) {
    case AMR:
        return QStringLiteral("audio/amr");
    case WAV:
        return QStringLiteral("audio/wav");
    // Both codes write "image/jpeg", so a JPG stored with setMimeType() reads back as JPEG.
    case JPG:
    case JPEG:
        return QStringLiteral("image/jpeg");
    case PNG:
        return QStringLiteral("image/png");
    case BMP:
        return QStringLiteral("image/bmp");
    default:
        return QString(QLatin1String(""));
    }
}

ChatFileType ChatFile::fileTypeForMimeType(const QString &mimeType)
{
    if (mimeType == QLatin1String("audio/amr"))
        return AMR;
    if (mimeType == QLatin1String("audio/wav"))
        return WAV;
    if (mimeType == QLatin1String("image/jpg"))
        return JPG;
    if (mimeType == QLatin1String("image/jpeg"))
        return JPEG;
    if (mimeType == QLatin1String("image/png"))
        return PNG;
    if (mimeType == QLatin1String("image/bmp"))
        return BMP;
    return None;
}

// --- making ----------------------------------------------------------------------------------------

QString ChatMessage::generateUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

ChatMessage ChatMessage::chatMessage(const gloox::JID &to, const QString &body, bool withId)
{
    auto *tag = new gloox::Tag("message");
    tag->addAttribute("type", "chat");
    tag->addAttribute("to", to.full());
    if (withId)
        tag->addAttribute("id", s(generateUUID()));
    // The constructor hooks the new tag into its parent, which then owns and deletes it, so the
    // pointer is not kept.
    new gloox::Tag(tag, "body", s(body));
    return fromTag(tag);
}

ChatMessage ChatMessage::fromTag(gloox::Tag *tag)
{
    if (!tag)
        return {};
    if (tag->name() != "message") {
        // Ownership passed to this call even when the element is refused, so a caller must not
        // touch the pointer afterwards.
        delete tag;
        return {};
    }
    return ChatMessage(std::shared_ptr<gloox::Tag>(tag));
}

ChatMessage ChatMessage::fromTagCopy(const gloox::Tag &tag)
{
    return fromTag(tag.clone());
}

ChatMessage ChatMessage::fromXml(const QString &xml)
{
    // release() gives the parsed element up to fromTag(), which deletes it if it is no message.
    return fromTag(XmppRawXml::parse(s(xml)).release());
}

ChatMessage ChatMessage::copy() const
{
    return m_tag ? fromTagCopy(*m_tag) : ChatMessage();
}

QString ChatMessage::xml() const
{
    return m_tag ? q(m_tag->xml()) : QString();
}

// --- plain attributes and children ------------------------------------------------------------------

QString ChatMessage::attribute(const QString &name) const
{
    return m_tag ? q(m_tag->findAttribute(s(name))) : QString();
}

bool ChatMessage::hasAttribute(const QString &name) const
{
    return m_tag && m_tag->hasAttribute(s(name));
}

void ChatMessage::setAttribute(const QString &name, const QString &value)
{
    if (!m_tag || name.isEmpty())
        return;
    // Tag::addAttribute(name, value) refuses empty values; an Attribute object keeps them.
    m_tag->addAttribute(new gloox::Tag::Attribute(s(name), s(value)));
}

void ChatMessage::removeAttribute(const QString &name)
{
    if (m_tag)
        m_tag->removeAttribute(s(name));
}

gloox::JID ChatMessage::to() const
{
    return gloox::JID(s(toStr()));
}

gloox::JID ChatMessage::from() const
{
    return gloox::JID(s(fromStr()));
}

QString ChatMessage::body() const
{
    if (!m_tag)
        return QString();
    const gloox::Tag *body = m_tag->findChild("body");
    return body ? q(body->cdata()) : QString();
}

void ChatMessage::setBody(const QString &body)
{
    if (!m_tag)
        return;
    // The old body goes first: a new Tag is appended beside the existing children, and body()
    // reads the first match.
    m_tag->removeChild("body");
    new gloox::Tag(m_tag.get(), "body", s(body));
}

QString ChatMessage::thread() const
{
    if (!m_tag)
        return QString();
    const gloox::Tag *thread = m_tag->findChild("thread");
    return thread ? q(thread->cdata()) : QString();
}

bool ChatMessage::hasReceiptRequest() const
{
    return m_tag && m_tag->findChild("request", "xmlns", kReceiptsNs);
}

bool ChatMessage::hasReceiptResponse() const
{
    return m_tag && m_tag->findChild("received", "xmlns", kReceiptsNs);
}

QString ChatMessage::receiptResponseID() const
{
    const gloox::Tag *received = m_tag ? m_tag->findChild("received", "xmlns", kReceiptsNs) : nullptr;
    return received ? q(received->findAttribute("id")) : QString();
}

void ChatMessage::addReceiptRequest()
{
    // Calling this twice leaves a single request in the element.
    if (!m_tag || hasReceiptRequest())
        return;
    auto *request = new gloox::Tag(m_tag.get(), "request");
    request->setXmlns(kReceiptsNs);
}

ChatMessage ChatMessage::generateReceiptResponse() const
{
    auto *tag = new gloox::Tag("message");
    if (!fromStr().isEmpty())
        tag->addAttribute("to", s(fromStr()));
    // The id sits inside "received" and names the message that arrived; the response carries no id
    // of its own. Without a "from" in the original the response has no "to".
    auto *received = new gloox::Tag(tag, "received");
    received->setXmlns(kReceiptsNs);
    if (!elementID().isEmpty())
        received->addAttribute("id", s(elementID()));
    return fromTag(tag);
}

bool ChatMessage::hasChatState() const
{
    if (!m_tag)
        return false;
    // The namespace is what counts here, so "active", "paused" and the other states match as well
    // as "composing".
    for (const gloox::Tag *child : m_tag->children())
        if (child->xmlns() == kChatStatesNs)
            return true;
    return false;
}

bool ChatMessage::hasComposingChatState() const
{
    return m_tag && m_tag->findChild("composing", "xmlns", kChatStatesNs);
}

QDateTime ChatMessage::delayedDeliveryDate() const
{
    if (!m_tag)
        return {};
    if (const gloox::Tag *delay = m_tag->findChild("delay", "xmlns", "urn:xmpp:delay")) {
        QDateTime stamp = QDateTime::fromString(q(delay->findAttribute("stamp")), Qt::ISODateWithMs);
        // A stamp that cannot be parsed does not end the search; the older form below is still
        // tried.
        if (stamp.isValid())
            return stamp;
    }
    if (const gloox::Tag *legacy = m_tag->findChild("x", "xmlns", "jabber:x:delay")) {
        QDateTime stamp = QDateTime::fromString(q(legacy->findAttribute("stamp")), QStringLiteral("yyyyMMddTHH:mm:ss"));
        if (stamp.isValid()) {
            // fromString() took the text as local time. This changes the time zone without moving
            // the clock, so 10:20:30 stays 10:20:30 but now means UTC.
            stamp.setTimeSpec(Qt::UTC);
            return stamp;
        }
    }
    return {};
}

// --- the program's attributes --------------------------------------------------------------------

void ChatMessage::setSendStatus(int status)
{
    // An absent status reads as 0, so setting 0 on a fresh message writes nothing, while setting 0
    // after -1 writes "0".
    if (status != sendStatus())
        setAttribute(QStringLiteral("sendStatus"), QString::number(status));
}

int ChatMessage::sendStatus() const
{
    bool ok = false;
    const int value = attribute(QStringLiteral("sendStatus")).trimmed().toInt(&ok);
    return ok ? value : 0;
}

bool ChatMessage::isOutgoing() const
{
    return isOutgoing(InteractionController::sharedInteractionController().myJID());
}

bool ChatMessage::isOutgoing(const gloox::JID &own) const
{
    // Without this test a message with no sender would count as outgoing whenever the own JID is
    // empty too, as both bare forms would be "".
    if (!hasAttribute(QStringLiteral("from")))
        return false;
    return from().bare() == own.bare();
}

void ChatMessage::setMimeType(ChatFileType type)
{
    // None on a message without the attribute writes nothing. None over a known kind writes an
    // empty value, which reads back as None.
    if (type != mimeType())
        setAttribute(QStringLiteral("mime-type"), ChatFile::mimeTypeString(type));
}

ChatFileType ChatMessage::mimeType() const
{
    return ChatFile::fileTypeForMimeType(attribute(QStringLiteral("mime-type")));
}

void ChatMessage::setFileUrl(const QString &url)
{
    if (url == fileUrl())
        return;
    // An empty address removes the attribute, where setAttribute() would keep it as "".
    if (url.isEmpty())
        removeAttribute(QStringLiteral("url"));
    else
        setAttribute(QStringLiteral("url"), url);
}

void ChatMessage::setAudioDuration(double seconds)
{
    // The comparison is with the stored text read back: 2.5 is written as "2.500000" and matches
    // next time, while a length with more than six decimals differs and is written again with the
    // same text. Setting -1 on a message without a length writes nothing.
    if (seconds != audioDuration())
        setAttribute(QStringLiteral("duration"), QString::number(seconds, 'f', 6));
}

double ChatMessage::audioDuration() const
{
    if (!hasAttribute(QStringLiteral("duration")))
        return -1;
    return number(attribute(QStringLiteral("duration"))).value_or(0);
}

void ChatMessage::setCoordinate(const GeoCoordinate &coordinate)
{
    // An invalid coordinate leaves an earlier position in place and does not clear it.
    if (!coordinate.isValid())
        return;
    setAttribute(QStringLiteral("latitude"), QString::number(coordinate.latitude, 'f', 6));
    setAttribute(QStringLiteral("longitude"), QString::number(coordinate.longitude, 'f', 6));
}

GeoCoordinate ChatMessage::coordinate() const
{
    // Each half is parsed by itself, so a message with only a latitude gives that latitude and
    // longitude 0.
    return GeoCoordinate(number(attribute(QStringLiteral("latitude"))).value_or(0),
                         number(attribute(QStringLiteral("longitude"))).value_or(0));
}

Segment ChatMessage::tracksegment() const
{
    Segment segment;
    segment.startTime = attribute(QStringLiteral("startTime"));
    segment.endTime = attribute(QStringLiteral("endTime"));
    segment.recUid = attribute(QStringLiteral("recUid"));
    segment.vechileObjId = attribute(QStringLiteral("vechileObjId"));
    return segment;
}

void ChatMessage::setNeedSave(bool save)
{
    // Written without a comparison, so the attribute is present after the call even when the value
    // is "false".
    setAttribute(QStringLiteral("needSaveToCoreData"), save ? QStringLiteral("true") : QStringLiteral("false"));
}
