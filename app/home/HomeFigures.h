#pragma once

#include <QDateTime>
#include <QString>

// The home screen's small calculations, kept free of views so each can be checked alone.
namespace HomeFigures {

// Badge text of an unread count: "99+" from 100, the number from 1 to 99, "" otherwise.
QString badgeText(qint64 count);
// x of the message picture inside its bar item for an unread count.
int messagePictureX(qint64 count);

// Seconds one pass of the scrolling notice takes: `length` characters, `frequencyText` as the
// server sent it, `freeWidth` the strip's width right of its left part. A frequency that is not
// a positive integer counts as 1, so the notice still runs and nothing divides by zero.
constexpr int kLongestPassSeconds = 3600;
int marqueeDurationSeconds(qint64 length, const QString &frequencyText, double freeWidth);

// True when the data fetched at `timestamp` is strictly older than an hour at `now`.
bool isStale(const QDateTime &timestamp, const QDateTime &now);
inline constexpr qint64 kStaleSeconds = 3600;

// The condition tile's value and gauge percent for an examination result.
struct Condition
{
    QString title;
    double percent = 0;
};
Condition condition(int examResultType, int examScore);

// "%@km" / "%@元" with "--" in place of an absent value.
QString mileageText(const QString &value);
QString fuelCostText(const QString &value);

// The user id as it may appear in a file name: itself when made only of letters, digits, '_' and
// '-'; otherwise a digest of it, so no id can name a path outside the documents folder.
QString fileSafeUserId(const QString &userId);

// Only web addresses of the notice are handed to the system.
bool isOpenableNoticeUrl(const QString &url);

} // namespace HomeFigures
