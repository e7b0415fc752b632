#pragma once

// Reply of the in-car hotspot query.

#include "DetailReply.h"

// The hotspot as the server reports it. Every member stays null while the reply lacks it: the
// presence of `wifiSSID` and of `wifiStatus` is what the hotspot page reads.
struct GetWifiInfoDetail : KZModel
{
    QString deviceId;
    QString wifiStatus; // present = on, whatever the value
    QString wifiSSID;
    QString wifiPassword;
    QString wifiOutflow; // data used this month, as sent

    static const FieldTable<GetWifiInfoDetail> &fields();
};

struct GetWifiInfo : DetailReply<GetWifiInfo, GetWifiInfoDetail> {};
