#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>

// Lists split into titled sections for sectioned tables. A key function gives each item's section
// key; for dictionaries a key name may be given instead, an absent or null member being the empty
// key. No item is ever dropped.
namespace Fenwold::Sections {

template <typename T>
struct Section
{
    QString key;
    QList<T> items;
};

template <typename T>
using KeyFunction = std::function<QString(const T &)>;

// A section per run of equal keys, in arrival order: a key that comes back after another starts a
// new section of its own.
template <typename T>
QList<Section<T>> runs(const QList<T> &items, const KeyFunction<T> &key)
{
    QList<Section<T>> sections;
    for (const T &item : items) {
        const QString k = key(item);
        if (sections.isEmpty() || sections.last().key != k)
            sections.append(Section<T>{k, {}});
        sections.last().items.append(item);
    }
    return sections;
}

// Adds items to sections made by groups(): each goes to its key's section (made where the order
// puts it), after the items already there. For lists that arrive a page at a time.
template <typename T>
void addToGroups(QList<Section<T>> &sections, const QList<T> &items, const KeyFunction<T> &key,
                 Qt::SortOrder order = Qt::AscendingOrder)
{
    const auto before = [order](const QString &a, const QString &b) {
        return order == Qt::AscendingOrder ? a < b : b < a;
    };
    for (const T &item : items) {
        const QString k = key(item);
        auto at = std::lower_bound(sections.begin(), sections.end(), k,
                                   [&](const Section<T> &s, const QString &v) { return before(s.key, v); });
        if (at == sections.end() || at->key != k)
            at = sections.insert(at, Section<T>{k, {}});
        at->items.append(item);
    }
}

// A section per key, keys sorted in the given order, each section's items in arrival order.
template <typename T>
QList<Section<T>> groups(const QList<T> &items, const KeyFunction<T> &key, Qt::SortOrder order = Qt::AscendingOrder)
{
    QList<Section<T>> sections;
    addToGroups(sections, items, key, order);
    return sections;
}

// The member `name` of a dictionary item as text ("" when absent or null).
QString keyOf(const QVariant &item, const QString &name);
QString keyOf(const QJsonValue &item, const QString &name);

QList<Section<QVariant>> runs(const QVariantList &items, const QString &keyName);
QList<Section<QVariant>> groups(const QVariantList &items, const QString &keyName,
                                Qt::SortOrder order = Qt::AscendingOrder);
QList<Section<QJsonValue>> runs(const QJsonArray &items, const QString &keyName);
QList<Section<QJsonValue>> groups(const QJsonArray &items, const QString &keyName,
                                  Qt::SortOrder order = Qt::AscendingOrder);

} // namespace Fenwold::Sections
