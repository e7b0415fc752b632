/*
 * Sorts dictionary keys as a person would expect to read them. The four public overloads pass
 * their keys to sorted(), which orders them with localizedStandardCompare().
 */
#include "FenwoldDictionary.h"

#include <QCollator>

#include <algorithm>

namespace Fenwold::Dictionary {

int localizedStandardCompare(const QString &a, const QString &b)
{
    // One collator per thread, built at the first comparison there. A default locale set later
    // does not reach a thread that already has its collator.
    static thread_local const QCollator collator = [] {
        // The C locale's collator compares code points and ignores the options.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator c{locale};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator.compare(a, b);
}

namespace {
QStringList sorted(QStringList keys, bool descending)
{
    // Keys that differ only in case compare equal, and the stable sort keeps them in incoming
    // order in both directions.
    std::stable_sort(keys.begin(), keys.end(), [descending](const QString &a, const QString &b) {
        const int c = localizedStandardCompare(a, b);
        return descending ? c > 0 : c < 0;
    });
    return keys;
}
} // namespace

QStringList allKeysSortedByKey(const QVariantMap &dictionary) { return sorted(dictionary.keys(), false); }
QStringList allKeysSortedByKey(const QJsonObject &dictionary) { return sorted(dictionary.keys(), false); }
QStringList allKeysSortedByKeyDesc(const QVariantMap &dictionary) { return sorted(dictionary.keys(), true); }
QStringList allKeysSortedByKeyDesc(const QJsonObject &dictionary) { return sorted(dictionary.keys(), true); }

} // namespace Fenwold::Dictionary
