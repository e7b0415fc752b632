/*
 * Joins a fixed subfolder to the current data root on each call and creates missing folders, so a
 * newly configured root applies to later calls.
 */
#include "KZPath.h"

#include "AppSettings.h"

#include <QDir>

namespace {
QString folder(const QString &relative)
{
    const QString path = AppSettings::instance().dataRoot() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}
} // namespace

QString KZPath::appDocumentDir()
{
    return folder(QStringLiteral("Documents"));
}

QString KZPath::appCacheDir()
{
    return folder(QStringLiteral("Library/Caches"));
}

QString KZPath::appTempDir()
{
    return folder(QStringLiteral("tmp"));
}
