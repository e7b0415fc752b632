/*
 * Translates authorisation values to and from their setting texts through one table, which keeps
 * both directions in step.
 */
#include "PositionSource.h"

#include "DesktopPositionSource.h"
#include "ServiceSlot.h"

namespace {

struct AuthName
{
    PositionSource::Authorization status;
    const char *text;
};
constexpr AuthName kAuthNames[] = {
    {PositionSource::NotDetermined, "notDetermined"},
    {PositionSource::Restricted, "restricted"},
    {PositionSource::Denied, "denied"},
    {PositionSource::AuthorizedAlways, "always"},
    {PositionSource::AuthorizedWhenInUse, "whenInUse"},
};
} // namespace

VELMOR_SERVICE_INSTANCE(PositionSource, DesktopPositionSource)

PositionSource::Authorization PositionSource::authorizationFromText(const QString &text, Authorization fallback)
{
    // Outer spaces and case do not count: " Denied " gives Denied. An empty or unknown text gives
    // the fallback.
    const QString t = text.trimmed();
    for (const AuthName &n : kAuthNames) {
        if (t.compare(QLatin1String(n.text), Qt::CaseInsensitive) == 0)
            return n.status;
    }
    return fallback;
}

QString PositionSource::authorizationText(Authorization status)
{
    for (const AuthName &n : kAuthNames) {
        if (n.status == status)
            return QLatin1String(n.text);
    }
    // Reached only by a number cast to the enum, since the table holds all five enumerators.
    return QString();
}
