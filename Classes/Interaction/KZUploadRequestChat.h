#pragma once

#include "KZUploadRequest.h"
#include "XMPPFileInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

// Uploads to the chat web service's offline-file service: chat files that could not go over a
// bytestream, and album photos. Each returns the started request; the caller keeps it alive
// until its result block has run. The reply's "fileUrl" (and "thumbnailUrl" for album photos)
// name the stored file.
namespace KZUploadRequestChat {

// <[chat] webScheme>://<chat host>:<[chat] webPort>/XMPPWebService/OfflineFileService (see
// ChatWebService::url).
QUrl offlineFileServiceUrl();

// The file filePath/fileName with name, type (MIME of fileType), from and to (full JIDs).
std::unique_ptr<KZUploadRequest> uploadFileInfo(const XMPPFileInfo &info, KZUploadRequest::ProgressHandler progress,
                                                KZUploadRequest::ResultBlock block);
// An album photo from a file (named by its last path component) or from bytes: empty type, from
// and to, isAlbumPhoto "true".
std::unique_ptr<KZUploadRequest> uploadAlbumPhoto(const QString &path, KZUploadRequest::ProgressHandler progress,
                                                  KZUploadRequest::ResultBlock block);
std::unique_ptr<KZUploadRequest> uploadAlbumPhoto(const QString &name, const QByteArray &fileData,
                                                  KZUploadRequest::ProgressHandler progress,
                                                  KZUploadRequest::ResultBlock block);

} // namespace KZUploadRequestChat
