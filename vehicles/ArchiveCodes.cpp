/*
 * Translates between the codes stored in archive records and the names shown for them. The table
 * functions work on the nested map that loadStaticInfoKeyDict() returns, which callers load once
 * and pass in. Codes are compared in the text form made by textOf(), so a record may hold the
 * number 2 or the string "2".
 */
#include "ArchiveCodes.h"

#include "PropertyList.h"
#include "Vehicle.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace ArchiveCodes {

QVariantMap loadStaticInfoKeyDict()
{
    return PropertyList::readFile(u":/VehicleStaticDict.plist"_s).value.toMap();
}

QStringList choiceList(const QString &fileName)
{
    QStringList names;
    for (const QVariant &name : PropertyList::readFile(u":/"_s + fileName + u".plist"_s).value.toList())
        names.append(name.toString());
    return names;
}

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers lose their decimal part, and below 1e15 they fit qint64 exactly. Others
        // get 15 digits, which keeps 1.6 as "1.6".
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    default:
        return QString();
    }
}

QJsonObject section(const QJsonObject &reply, const QString &section)
{
    return reply.value(u"detail"_s).toObject().value(section).toObject();
}

QString nameForCode(const QVariantMap &dict, const QString &table, const QJsonValue &code)
{
    const QString text = textOf(code);
    if (text.isEmpty())
        return QString();
    return dict.value(table).toMap().value(text).toString();
}

QString codeForName(const QVariantMap &dict, const QString &table, const QString &name)
{
    const QVariantMap codes = dict.value(table).toMap();
    // QVariantMap iterates in string order, so "10" comes before "2" if two codes share a name.
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        if (it.value().toString() == name)
            return it.key();
    }
    return QString();
}

void storeCodeForName(QJsonObject &record, const QVariantMap &dict, const QString &table, const QString &key,
                      const QString &name)
{
    const QString code = codeForName(dict, table, name);
    if (code.isNull())
        record.remove(key);
    else
        record.insert(key, code);
}

QString shownDisplacement(const QString &value)
{
    // "1.6" becomes "1.6L", while "1.6T" stays as it is.
    if (value.isEmpty() || value.contains(u'T'))
        return value;
    return value + u'L';
}

QString storedDisplacement(const QString &chosen)
{
    QString value = chosen;
    return value.remove(u'L');
}

QString transmissionCodeForName(const QString &name)
{
    // The position in the array is the code, so reordering it changes the meaning of stored
    // records.
    const int index = int(Vehicle::transmissionArray().indexOf(name));
    return index < 0 ? QString() : QString::number(index);
}

} // namespace ArchiveCodes
