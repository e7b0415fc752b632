#pragma once

#include "ChatMessage.h"
#include "XmppMessageArchivingStorage.h"

#include <gloox/jid.h>

#include <QString>
#include <functional>

// What the chat screens ask of the chat session's sending road: a voice or picture file sent to a
// partner, and a failed message sent again. The session's file transfer answers both once
// installed as the handlers; without a handler a call does nothing. Main thread only.
namespace ChatFileSending {

// A file to send: the recipient (bare JID with the resource), the folder and name of the local
// file, and its kind (ChatFile::WAV, ChatFile::JPG, ...).
struct FileInfo
{
    gloox::JID to;
    QString path;
    QString name;
    ChatFileType type = ChatFile::None;

    static FileInfo fileForSendTo(const gloox::JID &to, const QString &path, const QString &name, ChatFileType type)
    {
        return {to, path, name, type};
    }
};

using ResendHandler = std::function<void(const ArchivedMessagePtr &record)>;
using SendFileHandler = std::function<void(const FileInfo &file)>;

// Replace the handlers (an empty one removes it).
void setResendHandler(ResendHandler handler);
void setSendFileHandler(SendFileHandler handler);
// Sends the archived outgoing message again.
void reSendMessage(const ArchivedMessagePtr &record);
// Sends the file as a chat message.
void sendFileWithfileInfo(const FileInfo &file);

} // namespace ChatFileSending
