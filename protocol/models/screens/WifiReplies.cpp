/*
 * Maps the hotspot reply to text members. No defaults are set here, because a null string is how a
 * key missing from the reply is recognised, for wifiStatus above all.
 */
#include "WifiReplies.h"

#include "ModelRegistry.h"

const FieldTable<GetWifiInfoDetail> &GetWifiInfoDetail::fields()
{
    static const FieldTable<GetWifiInfoDetail> table = FieldTable<GetWifiInfoDetail>()
        .text("deviceId", &GetWifiInfoDetail::deviceId)
        .text("wifiStatus", &GetWifiInfoDetail::wifiStatus)
        .text("wifiSSID", &GetWifiInfoDetail::wifiSSID)
        .text("wifiPassword", &GetWifiInfoDetail::wifiPassword)
        .text("wifiOutflow", &GetWifiInfoDetail::wifiOutflow);
    return table;
}

VELMOR_REGISTER_MODEL(GetWifiInfoDetail)
VELMOR_REGISTER_MODEL(GetWifiInfo)
