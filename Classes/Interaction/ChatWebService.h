#pragma once

#include <QString>
#include <QUrl>

// The chat server's web service: the chat host (chat/host) on chat/webPort (38080) under the
// scheme chat/webScheme (http by default; http and https only, anything else gives an invalid
// address, which a request reports as a network failure).
namespace ChatWebService {

QString webServicePath();  // "/XMPPWebService/XMPPWebService": nearby users, user search
QString offlineFilePath(); // "/XMPPWebService/OfflineFileService": file and album uploads
QUrl url(const QString &path);
// The address of the nearby-users and user-search commands.
QString webServiceUrl();

} // namespace ChatWebService
