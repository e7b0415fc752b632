#pragma once

#include "CityReplies.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The city dictionary `cityDict.plist`: a property list in the shape of the `cityTreeByCurrentCity`
// reply (reply members and `detail` with `letterList`). The bundle ships one; the city picker keeps
// the last reply in the documents folder under the same name.
namespace CityDict {

QString bundlePath(); // ":/cityDict.plist"
QString storedPath(); // cityDict.plist in the documents folder

// The city list of a property-list file; none, with the reason in `error`, when the file is
// missing, is no property list or holds no dictionary.
std::optional<CityTreeByCurrentCity> readFile(const QString &path, QString *error = nullptr);
std::optional<CityTreeByCurrentCity> readBundle(QString *error = nullptr);
// The stored copy when one reads, else the bundle's.
std::optional<CityTreeByCurrentCity> readStoredOrBundle(QString *error = nullptr);

// The reply as a property-list value: members that are null are left out (a property list has no
// null, and the models treat a null member as a missing one), as are null list elements.
QVariant toPropertyList(const QJsonObject &reply);
// Writes the reply dictionary to the stored copy, replacing it atomically (a failed write keeps
// the earlier copy).
bool store(const QJsonObject &reply, QString *error = nullptr);

} // namespace CityDict
