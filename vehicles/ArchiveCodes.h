#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The archive code tables (the bundle's VehicleStaticDict: table → code → name), the bundle choice
// lists of the basic form, and the value forms every archive screen shares.
namespace ArchiveCodes {

// VehicleStaticDict; empty when the file is missing or unreadable.
QVariantMap loadStaticInfoKeyDict();
// The names of a bundle choice list ("AchiveFuelType", …) in file order; empty when missing.
QStringList choiceList(const QString &fileName);

// The text form of a record value: a number as written (2 → "2", 1.6 → "1.6"), a flag "1"/"0",
// null and missing "".
QString textOf(const QJsonValue &value);
// detail → `section` of a vehicleProperty reply; empty when any step is missing.
QJsonObject section(const QJsonObject &reply, const QString &section);

// The name of the code's text form in `table`; "" for no value, no entry or an empty name.
QString nameForCode(const QVariantMap &dict, const QString &table, const QJsonValue &code);
// The first code of `table` (in code order) whose name is `name`; a null QString for none.
QString codeForName(const QVariantMap &dict, const QString &table, const QString &name);
// Stores the code of `name` under `key`, or removes `key` when no code has that name.
void storeCodeForName(QJsonObject &record, const QVariantMap &dict, const QString &table, const QString &key,
                      const QString &name);

// The displacement as shown: "" stays "", a text with "T" unchanged, else with "L" appended.
QString shownDisplacement(const QString &value);
// The displacement as stored from a chosen text: every "L" removed.
QString storedDisplacement(const QString &chosen);

// The gearbox codes "0".."4" by name; a null QString for another name.
QString transmissionCodeForName(const QString &name);

} // namespace ArchiveCodes
