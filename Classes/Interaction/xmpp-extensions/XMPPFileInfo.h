#pragma once

#include "ChatMessage.h"

#include <gloox/jid.h>

#include <QString>
#include <QVariant>
#include <memory>

class XMPPFileInfo;
using XMPPFileInfoPtr = std::shared_ptr<XMPPFileInfo>;

// One chat file on its way, sent or received. The file-transfer module holds the records; its
// sockets refer to them weakly.
class XMPPFileInfo
{
public:
    // A record for a file this device sends: the receiver (full JID), the file's folder and name,
    // its kind.
    static XMPPFileInfoPtr fileForSendTo(const gloox::JID &to, const QString &path, const QString &name,
                                         ChatFileType type);

    // The transfer's session id: the id of the offer, of the bytestream request and of the hash.
    QString sid() const { return m_sid; }
    void setSid(const QString &sid) { m_sid = sid; }
    gloox::JID fromJid() const { return m_fromJid; }
    void setFromJid(const gloox::JID &jid) { m_fromJid = jid; }
    gloox::JID toJid() const { return m_toJid; }
    void setToJid(const gloox::JID &jid) { m_toJid = jid; }
    // The folder of the file on this device.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }
    ChatFileType fileType() const { return m_fileType; }
    void setFileType(ChatFileType type) { m_fileType = type; }
    qint32 fileSize() const { return m_fileSize; }
    void setFileSize(qint32 size) { m_fileSize = size; }
    bool isSend() const { return m_isSend; }
    void setIsSend(bool send) { m_isSend = send; }
    // For a send: the XML text of the archived chat message that stands for the file.
    QVariant obj() const { return m_obj; }
    void setObj(const QVariant &obj) { m_obj = obj; }

    // filePath joined with fileName.
    QString fullPath() const;

private:
    QString m_sid;
    gloox::JID m_fromJid;
    gloox::JID m_toJid;
    QString m_filePath;
    QString m_fileName;
    ChatFileType m_fileType = ChatFile::None;
    qint32 m_fileSize = 0;
    bool m_isSend = false;
    QVariant m_obj;
};
