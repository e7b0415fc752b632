// The chat session's file road: sending a file (offer, then the offline upload when the offer
// fails), receiving one, and the user's resend of a failed message.
#include "InteractionController.h"

#include "AmrCodec.h"
#include "ChatAttachments.h"
#include "KZUploadRequestChat.h"
#include "NavigationController.h"
#include "XmppJid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The text body archived and sent with a file message. AMR and WAV both give the voice text, so
// changing a received clip from AMR to WAV does not change its wording; every other type gives the
// picture text.
QString fileBody(ChatFileType type)
{
    return type == ChatFile::AMR || type == ChatFile::WAV ? QStringLiteral("[声音]") : QStringLiteral("[图片]");
}

} // namespace

void InteractionController::sendFileWithfileInfo(const XMPPFileInfoPtr &info)
{
    // A null message marks a first send, which makes the callee build and archive one.
    sendFileWithfileInfoMessage(info, ChatMessage());
}

void InteractionController::sendFileWithfileInfoMessage(const XMPPFileInfoPtr &info, const ChatMessage &given)
{
    if (!info || !m_fileTransfer)
        return;
    ChatMessage message = given;
    if (message.isNull()) {
        message = ChatMessage::chatMessage(info->toJid(), fileBody(info->fileType()));
        message.setMimeType(info->fileType());
        message.setFileUrl(info->fullPath());
        message.setSendStatus(isConnected() ? 1 : -1);
        if (info->fileType() == ChatFile::WAV)
            message.setAudioDuration(ChatAttachments::wavFileSeconds(info->fullPath()));
        if (m_archiveStorage)
            m_archiveStorage->archiveMessage(message, true, myJID());
    }
    // The message travels inside the file info as XML. The outcome handlers get nothing but the
    // info back, so this is how they find the archived message whose status they must set.
    info->setObj(message.xml());

    if (info->fileType() == ChatFile::WAV) {
        // The archived copy keeps the WAV; the offer and the upload carry AMR beside it.
        QString amrName = info->fileName();
        // The match is case-sensitive: "hi.wav" becomes "hi.amr", while "hi.WAV" stays unchanged
        // and so becomes "hi.WAV.amr" below.
        amrName.replace(QLatin1String(".wav"), QLatin1String(".amr"));
        if (amrName == info->fileName())
            amrName += QStringLiteral(".amr"); // never over the WAV itself
        const QString amrPath = QDir(info->filePath()).filePath(amrName);
        QString why;
        if (!AmrCodec::encodeWavFile(info->fullPath(), amrPath, &why))
            qCWarning(lcInteraction).noquote() << "Voice clip not converted:" << why;
        // The caller's info object itself is changed, so a later upload after a failed offer also
        // reads the AMR type and name. This has to come after archiving, which records the WAV
        // path and type.
        info->setFileType(ChatFile::AMR);
        info->setFileName(amrName);
    }
    m_fileTransfer->sendFile(m_xmppStream, info);
}

void InteractionController::reSendMessage(const ArchivedMessagePtr &record)
{
    if (!record || !record->isOutgoing())
        return;
    ChatMessage message = record->message();
    if (message.isNull())
        return;
    // Unlike a first send, a resend is set to 1 without looking at the connection; for files, the
    // outcome handlers replace it later.
    message.setSendStatus(1);
    if (m_archiveStorage)
        m_archiveStorage->setMessageWithObj(record, message);
    message.setNeedSave(false);
    const ChatFileType type = message.mimeType();
    // The range test depends on the order of the enum: values placed between WAV and BMP take the
    // file road, all others go out as plain messages.
    if (type >= ChatFile::WAV && type <= ChatFile::BMP) {
        // The stored path is split again for the transfer: "/a/b/hi.wav" gives the folder "/a/b"
        // and the name "hi.wav".
        const QFileInfo file(message.fileUrl());
        sendFileWithfileInfoMessage(XMPPFileInfo::fileForSendTo(message.to(), file.path(), file.fileName(), type),
                                    message);
        return;
    }
    m_xmppStream->sendMessage(message);
}

// --- outcomes ----------------------------------------------------------------------------------

void InteractionController::receiveFileSuccessFileInfo(const XMPPFileInfoPtr &info, const QByteArray &data)
{
    if (!info || !m_archiveStorage)
        return;
    // The offered name, reduced to a safe base name, at a free path in the attachments folder: an
    // earlier file of that name (an archived message's) is kept.
    ChatFileType type = info->fileType();
    const QString path = ChatAttachments::uniquePath(ChatAttachments::safeFileName(info->fileName()), type == ChatFile::AMR);
    QString filePath = path;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial attachment, and the return below then archives no message.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcInteraction) << "Received file not saved";
        return;
    }
    ChatMessage message = ChatMessage::chatMessage(myJID(), QString(), false);
    // The message was created with the own JID as its addressee, so the sender has to be filled in
    // from the offer.
    message.setAttribute(QStringLiteral("from"), XmppJid::full(info->fromJid()));
    if (type == ChatFile::AMR) {
        const QString wav = ChatAttachments::wavPathForAmr(path);
        // Decoding comes before the duration is read, because the seconds are taken from the WAV
        // it writes. Type and path then switch to that WAV, so the archive refers to the decoded
        // clip.
        AmrCodec::decodeToWavFile(path, wav);
        filePath = wav;
        type = ChatFile::WAV;
        message.setAudioDuration(ChatAttachments::wavFileSeconds(wav));
    }
    message.setMimeType(type);
    message.setFileUrl(filePath);
    message.setBody(fileBody(type));
    m_archiveStorage->archiveMessage(message, false, myJID());
}

void InteractionController::sendFileSuccessFileInfo(const XMPPFileInfoPtr &info)
{
    setFileMessageSendStatus(info, 0);
}

void InteractionController::setFileMessageSendStatus(const XMPPFileInfoPtr &info, int status)
{
    if (!info || !m_archiveStorage)
        return;
    // Rebuilds the message stored in the info when sending began. If that XML yields no message,
    // the archive is left untouched.
    ChatMessage message = ChatMessage::fromXml(info->obj().toString());
    if (message.isNull())
        return;
    message.setSendStatus(status);
    m_archiveStorage->setMessageObjWithXMPPMessageHasUUID(message);
}

void InteractionController::sendFileFailedTo(const XMPPFileInfoPtr &info)
{
    if (!info)
        return;
    info->setFromJid(myJID());
    // The upload may finish after the controller is gone; the guarded pointer is then null and the
    // callback returns at once.
    QPointer<InteractionController> self(this);
    auto request = KZUploadRequestChat::uploadFileInfo(
        *info, {}, [self, info](KZUploadRequest *request, const KZError &error, const QJsonValue &reply) {
            if (!self)
                return;
            const QJsonValue url = reply.toObject().value(QStringLiteral("fileUrl"));
            // Stays at -1 unless the upload has no error, the reply holds a non-empty "fileUrl"
            // string and the stream takes the message.
            int status = -1;
            if (error.isNull() && url.isString() && !url.toString().isEmpty()) {
                // A separate message carries the uploaded address to the recipient. The archived
                // one keeps its local path and gets only the new status.
                ChatMessage message = ChatMessage::chatMessage(info->toJid(), fileBody(info->fileType()), false);
                message.setMimeType(info->fileType());
                message.setFileUrl(url.toString());
                message.setNeedSave(false);
                // A message the stream could not send is no delivery.
                status = self->m_xmppStream->sendMessage(message) ? 0 : -1;
            }
            self->setFileMessageSendStatus(info, status);
            self->m_uploadRequestArray.removeIf(
                [request](const QVariant &held) { return held.value<QObject *>() == request; });
            // Deletion is deferred because this callback belongs to the request itself, and the
            // list entry is dropped first so that it never holds a dangling pointer.
            request->deleteLater();
        });
    KZUploadRequest *started = request.release();
    // After release, the controller owns the request as its QObject parent, which covers uploads
    // that never report a result.
    started->setParent(this);
    // Stored as QObject * because the removal in the callback reads the entries back as exactly
    // that type.
    m_uploadRequestArray << QVariant::fromValue(static_cast<QObject *>(started));
}
