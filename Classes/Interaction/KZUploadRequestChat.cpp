/*
 * Builds the upload requests for chat files and album photos and starts them before handing them
 * back. Each upload function creates a request for the same service address, from a file path or
 * from bytes, and passes it with its descriptive fields to one helper. That helper fills in the
 * fields and starts the transfer, so a request leaves here already running. Ownership moves
 * through the helper to the caller, and no state is kept between calls.
 */
#include "KZUploadRequestChat.h"

#include "ChatWebService.h"

#include <QFileInfo>

namespace {

// Takes over the request and gives it back running. The fields go into the info dictionary before
// startUpload(), so they are in place when the transfer begins.
std::unique_ptr<KZUploadRequest> started(std::unique_ptr<KZUploadRequest> request, const QJsonObject &members)
{
    for (auto it = members.begin(); it != members.end(); ++it)
        request->infoDict().insert(it.key(), it.value());
    request->startUpload();
    return request;
}

// Uses the same four keys as a chat file, since an album photo has no sender or receiver to name.
// The flag is the text "true", not a JSON boolean.
QJsonObject albumHeader(const QString &name)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("type"), QString()},
            {QStringLiteral("from"), QString()},
            {QStringLiteral("to"), QString()},
            {QStringLiteral("isAlbumPhoto"), QStringLiteral("true")}};
}

} // namespace

QUrl KZUploadRequestChat::offlineFileServiceUrl()
{
    return ChatWebService::url(ChatWebService::offlineFilePath());
}

std::unique_ptr<KZUploadRequest> KZUploadRequestChat::uploadFileInfo(const XMPPFileInfo &info,
                                                                     KZUploadRequest::ProgressHandler progress,
                                                                     KZUploadRequest::ResultBlock block)
{
    // Both handlers are moved into the request, so the request holds them from here on.
    auto request = KZUploadRequest::uploadWithURLFilePathProgressDelegateResultBlock(
        offlineFileServiceUrl().toString(), info.fullPath(), std::move(progress), std::move(block));
    return started(std::move(request),
                   {{QStringLiteral("name"), info.fileName()},
                    {QStringLiteral("type"), ChatFile::mimeTypeString(info.fileType())},
                    {QStringLiteral("from"), QString::fromStdString(info.fromJid().full())},
                    {QStringLiteral("to"), QString::fromStdString(info.toJid().full())}});
}

std::unique_ptr<KZUploadRequest> KZUploadRequestChat::uploadAlbumPhoto(const QString &path,
                                                                       KZUploadRequest::ProgressHandler progress,
                                                                       KZUploadRequest::ResultBlock block)
{
    auto request = KZUploadRequest::uploadWithURLFilePathProgressDelegateResultBlock(
        offlineFileServiceUrl().toString(), path, std::move(progress), std::move(block));
    // Only the last path component is sent as the name: "/photos/2/car.jpg" becomes "car.jpg".
    return started(std::move(request), albumHeader(QFileInfo(path).fileName()));
}

// Bytes carry no file name, so the caller has to supply one; otherwise the fields match those of
// the path version.
std::unique_ptr<KZUploadRequest> KZUploadRequestChat::uploadAlbumPhoto(const QString &name, const QByteArray &fileData,
                                                                       KZUploadRequest::ProgressHandler progress,
                                                                       KZUploadRequest::ResultBlock block)
{
    auto request = KZUploadRequest::uploadWithURLFileDataProgressDelegateResultBlock(
        offlineFileServiceUrl().toString(), fileData, std::move(progress), std::move(block));
    return started(std::move(request), albumHeader(name));
}
