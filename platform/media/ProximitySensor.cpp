/*
 * Ties the ProximitySensor service to its desktop class through the ServiceSlot.h macro.
 */
#include "ProximitySensor.h"

#include "ServiceSlot.h"

VELMOR_SERVICE_INSTANCE(ProximitySensor, DesktopProximitySensor)
