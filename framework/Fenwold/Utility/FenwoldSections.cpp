/*
 * Lets lists of dictionaries be split into sections by a member's name. The overloads here turn
 * the name into a key function around keyOf() and pass it to the templates in the header, which do
 * the splitting.
 */
#include "FenwoldSections.h"

namespace Fenwold::Sections {

QString keyOf(const QVariant &item, const QString &name)
{
    const QVariant v = item.toMap().value(name);
    return v.isNull() ? QString() : v.toString();
}

QString keyOf(const QJsonValue &item, const QString &name)
{
    const QJsonValue v = item.toObject().value(name);
    // Sixteen significant digits keep whole numbers up to that length free of an exponent:
    // 20240105 gives "20240105".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 16);
    return v.toVariant().toString();
}

namespace {
KeyFunction<QVariant> variantKey(const QString &name)
{
    // The name is captured by value, so the returned function does not depend on the caller's
    // string.
    return [name](const QVariant &item) { return keyOf(item, name); };
}

KeyFunction<QJsonValue> jsonKey(const QString &name)
{
    return [name](const QJsonValue &item) { return keyOf(item, name); };
}

QList<QJsonValue> valuesOf(const QJsonArray &items)
{
    return QList<QJsonValue>(items.begin(), items.end());
}
} // namespace

QList<Section<QVariant>> runs(const QVariantList &items, const QString &keyName)
{
    // The explicit template argument selects the header's template instead of this overload.
    return runs<QVariant>(items, variantKey(keyName));
}

QList<Section<QVariant>> groups(const QVariantList &items, const QString &keyName, Qt::SortOrder order)
{
    return groups<QVariant>(items, variantKey(keyName), order);
}

QList<Section<QJsonValue>> runs(const QJsonArray &items, const QString &keyName)
{
    return runs<QJsonValue>(valuesOf(items), jsonKey(keyName));
}

QList<Section<QJsonValue>> groups(const QJsonArray &items, const QString &keyName, Qt::SortOrder order)
{
    return groups<QJsonValue>(valuesOf(items), jsonKey(keyName), order);
}

} // namespace Fenwold::Sections
