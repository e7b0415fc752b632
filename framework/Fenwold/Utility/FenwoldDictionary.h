#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

// Dictionary helpers. No state.
namespace Fenwold::Dictionary {

// Keys in the order a file browser uses: case ignored, digit runs compared by value ("k2" < "k10").
QStringList allKeysSortedByKey(const QVariantMap &dictionary);
QStringList allKeysSortedByKey(const QJsonObject &dictionary);
// The same comparison, reversed.
QStringList allKeysSortedByKeyDesc(const QVariantMap &dictionary);
QStringList allKeysSortedByKeyDesc(const QJsonObject &dictionary);

// The comparison itself: < 0, 0, > 0.
int localizedStandardCompare(const QString &a, const QString &b);

} // namespace Fenwold::Dictionary
