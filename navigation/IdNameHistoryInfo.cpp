/*
 * Turns one database row, a map from column name to value, into a record of texts. Each column is
 * read through one helper, so a missing column and an unusable value end in the same default.
 */
#include "IdNameHistoryInfo.h"

#include "DatabaseDelegate.h"

IdNameHistoryInfo IdNameHistoryInfo::initWithAttributes(const QVariantMap &row)
{
    const auto text = [&row](const char *column) { return stringOrDefault(row.value(QLatin1String(column)), QStringLiteral("")); };
    IdNameHistoryInfo info;
    info.direction = text("direction");
    info.idName = text("idName");
    info.latitude = text("latitude");
    info.longitude = text("longitude");
    info.lpno = text("licensePlateNo");
    info.mobile = text("mobilePhone");
    info.objId = text("vehicleId");
    info.onlineStatus = text("onlineStatus");
    info.speed = text("speed");
    info.userId = text("userId");
    info.userName = text("userName");
    return info;
}
