/*
 * Appends analytics calls to a local file as one JSON object per line. The start, page and event
 * methods only choose a kind and fields, and write adds the time and the version last given to
 * setAppVersion, so lines written before that call carry no version. The device identifier is kept
 * in the preferences instead of the log.
 */
#include "Analytics.h"

#include "AppSettings.h"
#include "Clock.h"
#include "ServiceSlot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {
const char kPrefDeviceId[] = "velmor/analyticsDeviceId";
} // namespace

VELMOR_SERVICE_INSTANCE(Analytics, JsonLinesAnalytics)

QString JsonLinesAnalytics::logFilePath()
{
    QString name = AppSettings::instance().string(QStringLiteral("analytics/file")).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Library/Analytics/analytics.jsonl");
    // Always inside the data root.
    const QString root = AppSettings::instance().dataRoot();
    // Cleaning resolves ".." before the prefix test. With root "/data", "../x.jsonl" becomes
    // "/x.jsonl" and falls back to the default, while "a/../b.jsonl" becomes "/data/b.jsonl" and
    // is kept. The slash in the test also rejects a sibling such as "/data2".
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
    if (!path.startsWith(root + QLatin1Char('/')))
        return root + QStringLiteral("/Library/Analytics/analytics.jsonl");
    return path;
}

void JsonLinesAnalytics::write(const QString &kind, const QVariantMap &fields)
{
    QJsonObject line = QJsonObject::fromVariantMap(fields);
    // Inserted after the caller's fields, so these keys replace any field of the same name.
    line.insert(QStringLiteral("time"), Clock::instance().now().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("kind"), kind);
    if (!m_version.isEmpty())
        line.insert(QStringLiteral("appVersion"), m_version);
    const QString path = logFilePath();
    // QFile creates a missing file but not its directories. If opening still fails, the line is
    // dropped silently.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Compact output escapes line breaks inside strings, so the newline added here is the only one
    // in a record.
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void JsonLinesAnalytics::setAppVersion(const QString &version)
{
    m_version = version;
}

void JsonLinesAnalytics::startWithAppKey(const QString &appKey)
{
    write(QStringLiteral("start"), {{QStringLiteral("appKey"), appKey}});
}

void JsonLinesAnalytics::beginLogPageView(const QString &page)
{
    write(QStringLiteral("pageBegin"), {{QStringLiteral("page"), page}});
}

void JsonLinesAnalytics::endLogPageView(const QString &page)
{
    write(QStringLiteral("pageEnd"), {{QStringLiteral("page"), page}});
}

void JsonLinesAnalytics::event(const QString &eventId, const QString &label)
{
    write(QStringLiteral("event"), {{QStringLiteral("eventId"), eventId}, {QStringLiteral("label"), label}});
}

QString JsonLinesAnalytics::deviceIdentifier() const
{
    QSettings &prefs = AppSettings::instance().preferences();
    QString id = prefs.value(QLatin1String(kPrefDeviceId)).toString();
    // The first call creates a random identifier and stores it, and later calls return the stored
    // one. Clearing the preference therefore yields a new identity.
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        prefs.setValue(QLatin1String(kPrefDeviceId), id);
        prefs.sync();
    }
    return id;
}
