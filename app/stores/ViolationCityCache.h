#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The violation service's last complete city list, Documents/queryCityData.plist, kept whole as a
// property list. Every reader reads the file anew; every writer replaces it whole and atomically.
// An absent, empty or unreadable file (or one whose root is no dictionary) reads as an empty list.
namespace ViolationCityCache {

QString path();
// The whole stored reply; empty for an empty list.
QVariantMap read();
// The stored version stamp; empty when there is none or it is no text.
QString lastModify();
// The stored provinces, in the service's order.
QVariantList provinces();

// A reply worth storing: its `provinces` is a non-empty array.
bool isGoodReply(const QVariantMap &reply);
// Replaces the file with the whole reply when it is good; true when it was written. Anything else
// leaves the file as it was.
bool write(const QVariantMap &reply);
// Marks a first fetch as started: an empty file when there is none. True when the file exists now.
bool createEmptyIfAbsent();
// The list is asked for once, while there is no file: false when the file exists; else the empty
// file is made (createEmptyIfAbsent()) and the answer is true, the list is to be asked for.
bool beginFirstFetch();

// A version reply that confirms the stored list: its `lastModify` is a text equal to the stored one.
bool isCurrentVersion(const QVariantMap &versionReply);

// The form body "appCode=<application name>" of the city-list and version requests.
QByteArray appCodeBody();
// The violation service's address with `path` ("/peccancy/city", "/peccancy/version", "/peccancy").
QString serviceUrl(const QString &path);

// A city's plate prefix as text; empty for none, null or a value that is no text.
QString cityCode(const QVariantMap &city);
// `vin` / `ein` of a city read as an integer (absent or unreadable: 0).
int identifierLength(const QVariant &value);

} // namespace ViolationCityCache
