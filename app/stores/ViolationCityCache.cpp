/*
 * Keeps the violation city list as one property list file and builds parts of the requests that
 * concern it. Nothing is held in memory: lastModify(), provinces() and isCurrentVersion() each
 * read the file again through read(). An empty file stands for a fetch that has begun without a
 * stored list, and write() replaces it once a reply with provinces arrives.
 */
#include "ViolationCityCache.h"

#include "ApiAddress.h"
#include "AppSettings.h"
#include "KZHttpConnection.h"
#include "KZPath.h"
#include "ModelMapper.h"
#include "PropertyList.h"
#include "RequestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QUrl>

namespace ViolationCityCache {

namespace {
const QString kProvinces = QStringLiteral("provinces");
const QString kLastModify = QStringLiteral("lastModify");

// Tests the stored type, because QVariant::toString() would also turn a number into text.
bool isText(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString;
}
} // namespace

QString path()
{
    return QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("queryCityData.plist"));
}

QVariantMap read()
{
    QFile file(path());
    // A missing file, the empty one of createEmptyIfAbsent(), a parse failure and a top level that
    // is no map all give an empty map.
    if (!file.exists() || file.size() == 0)
        return {};
    const PropertyList::ReadResult result = PropertyList::readFile(path());
    if (!result.ok() || result.value.metaType().id() != QMetaType::QVariantMap)
        return {};
    return result.value.toMap();
}

QString lastModify()
{
    const QVariant stamp = read().value(kLastModify);
    return isText(stamp) ? stamp.toString() : QString();
}

QVariantList provinces()
{
    const QVariant list = read().value(kProvinces);
    return list.metaType().id() == QMetaType::QVariantList ? list.toList() : QVariantList();
}

bool isGoodReply(const QVariantMap &reply)
{
    const QVariant list = reply.value(kProvinces);
    return list.metaType().id() == QMetaType::QVariantList && !list.toList().isEmpty();
}

bool write(const QVariantMap &reply)
{
    // Checked before writing, so a reply without provinces leaves the stored list as it was.
    if (!isGoodReply(reply))
        return false;
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QString error;
    if (!PropertyList::writeFile(path(), reply, &error)) {
        qWarning("velmor: the violation city list could not be stored: %s", qPrintable(error));
        return false;
    }
    return true;
}

bool createEmptyIfAbsent()
{
    // Opening with WriteOnly truncates, so an existing list must be left alone here.
    if (QFile::exists(path()))
        return true;
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    return file.open(QIODevice::WriteOnly);
}

// True while no file exists. The empty file made here then turns later calls to false, even before
// a list is stored.
bool beginFirstFetch()
{
    if (QFile::exists(path()))
        return false;
    createEmptyIfAbsent();
    return true;
}

bool isCurrentVersion(const QVariantMap &versionReply)
{
    const QVariant stored = read().value(kLastModify);
    const QVariant answered = versionReply.value(kLastModify);
    // Both stamps must be text; otherwise two missing ones would compare equal and an empty cache
    // would pass as current.
    return isText(stored) && isText(answered) && stored.toString() == answered.toString();
}

QByteArray appCodeBody()
{
    return KZHttpConnection::formBody({{QStringLiteral("appCode"), RequestContext::current().appName()}});
}

QString serviceUrl(const QString &servicePath)
{
    const AppSettings &settings = AppSettings::instance();
    QUrl url;
    // Follows the scheme of the API address, with http for anything but https. The path needs a
    // leading slash, as a QUrl with a host and a relative path is invalid.
    url.setScheme(ApiAddress::url().scheme() == QLatin1String("https") ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(settings.string(QStringLiteral("api/host"), QStringLiteral("127.0.0.1")));
    url.setPort(settings.integer(QStringLiteral("violation/port"), 7999));
    url.setPath(servicePath);
    return url.toString();
}

QString cityCode(const QVariantMap &city)
{
    const QVariant code = city.value(QStringLiteral("code"));
    return isText(code) ? code.toString() : QString();
}

// A value that cannot be converted gives 0, the same as a real 0.
int identifierLength(const QVariant &value)
{
    int n = 0;
    if (!ModelMapping::toInt(QJsonValue::fromVariant(value), n))
        return 0;
    return n;
}

} // namespace ViolationCityCache
