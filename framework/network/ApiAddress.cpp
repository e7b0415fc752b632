/*
 * Assembles the API and web page addresses from the settings anew on each call, keeping no copy
 * here. Everything derives from url(), so its empty result for a bad scheme or host carries
 * through.
 */
#include "ApiAddress.h"

#include "AppSettings.h"

namespace ApiAddress {

QString path()
{
    return QStringLiteral("/saasapi/saasapi");
}

QUrl url()
{
    const AppSettings &settings = AppSettings::instance();
    const QString scheme = settings.string(QStringLiteral("api/scheme"), QStringLiteral("http")).trimmed().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QUrl();
    QUrl u;
    u.setScheme(scheme);
    u.setHost(settings.string(QStringLiteral("api/host")).trimmed());
    const int port = settings.integer(QStringLiteral("api/port"), -1);
    // A port of 0, 70000 or the fallback -1 is left out, so the scheme's default applies.
    if (port > 0 && port < 65536)
        u.setPort(port);
    u.setPath(path());
    return u.isValid() && !u.host().isEmpty() ? u : QUrl();
}

QString urlString()
{
    return url().toString();
}

QUrl webBase()
{
    QUrl u = url();
    if (u.isValid())
        u.setPath(QStringLiteral("/saasapi/"));
    return u;
}

QString webBaseString()
{
    return webBase().toString();
}

} // namespace ApiAddress
