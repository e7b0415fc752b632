/*
 * Builds the addresses of the chat web service from the settings and the chat host name, read at
 * each call, so a changed setting counts from the next address on.
 */
#include "ChatWebService.h"

#include "AppDelegate.h"
#include "AppSettings.h"

namespace ChatWebService {

QString webServicePath()
{
    return QStringLiteral("/XMPPWebService/XMPPWebService");
}

QString offlineFilePath()
{
    return QStringLiteral("/XMPPWebService/OfflineFileService");
}

QUrl url(const QString &path)
{
    const AppSettings &settings = AppSettings::instance();
    const QString scheme = settings.string(QStringLiteral("chat/webScheme"), QStringLiteral("http")).trimmed().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QUrl();
    QUrl u;
    u.setScheme(scheme);
    u.setHost(chatServerHostName().trimmed());
    const int port = settings.integer(QStringLiteral("chat/webPort"), 38080);
    // A port outside 1 to 65535 is left out, and the scheme's default then applies, 80 for http.
    if (port > 0 && port < 65536)
        u.setPort(port);
    u.setPath(path);
    return u.isValid() && !u.host().isEmpty() ? u : QUrl();
}

QString webServiceUrl()
{
    return url(webServicePath()).toString();
}

} // namespace ChatWebService
