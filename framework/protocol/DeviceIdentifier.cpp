/*
 * Reads the stored installation identifier, or creates and stores one when the saved value is
 * missing or blank.
 */
#include "DeviceIdentifier.h"

#include "AppSettings.h"

#include <QUuid>

namespace Fenwold::Device {

QString uniqueGlobalDeviceIdentifier()
{
    QSettings &prefs = AppSettings::instance().preferences();
    const QLatin1StringView key(kGlobalDeviceIdentifierKey);
    QString id = prefs.value(key).toString().trimmed();
    if (!id.isEmpty())
        return id;
    id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    prefs.setValue(key, id);
    // Writing out now lets status() reveal a failed save before the identifier is handed out.
    prefs.sync();
    if (prefs.status() != QSettings::NoError)
        return QString(QLatin1StringView(""));
    return id;
}

} // namespace Fenwold::Device
