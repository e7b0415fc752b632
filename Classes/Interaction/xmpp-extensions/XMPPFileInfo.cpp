/*
 * Creates the record of an outgoing chat file and joins its folder and name into a path; session
 * id and size keep their defaults until set later.
 */
#include "XMPPFileInfo.h"

#include <QDir>

XMPPFileInfoPtr XMPPFileInfo::fileForSendTo(const gloox::JID &to, const QString &path, const QString &name,
                                            ChatFileType type)
{
    auto info = std::make_shared<XMPPFileInfo>();
    info->setToJid(to);
    info->setFilePath(path);
    info->setFileName(name);
    info->setFileType(type);
    info->setIsSend(true);
    return info;
}

QString XMPPFileInfo::fullPath() const
{
    if (m_filePath.isEmpty())
        return m_fileName;
    return QDir(m_filePath).filePath(m_fileName);
}
