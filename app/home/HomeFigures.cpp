/*
 * Turns raw home screen values into display text, positions, durations and yes/no answers. The
 * functions hold no state and do not depend on one another, and unusable input gives a
 * placeholder, a fallback or false, not an error. badgeText and messagePictureX belong together:
 * both change at counts of 1 and 100, and the position has one more step at 10.
 */
#include "HomeFigures.h"

#include "FenwoldNumber.h"
#include "FenwoldString.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace HomeFigures {

QString badgeText(qint64 count)
{
    if (count >= 100)
        return QStringLiteral("99+");
    if (count >= 1)
        return QString::number(count);
    return QString();
}

int messagePictureX(qint64 count)
{
    if (count < 1)
        return 20;
    if (count < 10)
        return 16;
    if (count < 100)
        return 7;
    return 3;
}

int marqueeDurationSeconds(qint64 length, const QString &frequencyText, double freeWidth)
{
    // The text's integer value ("4.5" is 4); none or not above 0 counts as 1.
    qint64 f = Fenwold::String::intValue(frequencyText);
    if (f <= 0)
        f = 1;
    // A pass of a huge notice is held to an hour, so its milliseconds stay in range.
    if (9.0 * double(length) > freeWidth)
        return int(Fenwold::Number::bounded(length / f, 0, kLongestPassSeconds, 0));
    // The text fits at 9 per character, so the free width sets the time: 360 with frequency 4
    // gives floor(360 / 36) = 10 seconds.
    const double seconds = std::floor(freeWidth / (9.0 * double(f)));
    return seconds < 1 ? 5 : int(seconds);
}

bool isStale(const QDateTime &timestamp, const QDateTime &now)
{
    // A timestamp that was never set is not stale, nor is one exactly 3,600,000 ms old.
    return timestamp.isValid() && timestamp.msecsTo(now) > kStaleSeconds * 1000;
}

Condition condition(int examResultType, int examScore)
{
    if (examResultType == 1)
        return {QString::number(examScore), double(examScore)};
    return {QStringLiteral("--"), 0};
}

QString mileageText(const QString &value)
{
    return QStringLiteral("%1km").arg(value.isEmpty() ? QStringLiteral("--") : value);
}

QString fuelCostText(const QString &value)
{
    return QStringLiteral("%1元").arg(value.isEmpty() ? QStringLiteral("--") : value);
}

QString fileSafeUserId(const QString &userId)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]*$"));
    if (safe.match(userId).hasMatch())
        return userId;
    // The 32 hex digits kept are the digest's first 16 bytes.
    return QString::fromLatin1(QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

bool isOpenableNoticeUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

} // namespace HomeFigures
