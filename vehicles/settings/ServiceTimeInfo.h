#pragma once

#include "DetailReply.h"

#include <QStringList>

// The device service period of a vehicle (`getLastServicePeriod`). Every value is text, shown
// exactly as the server sends it.
struct ServiceTimeInfoDetail : KZModel
{
    QString servicePeriod; // months
    QString contractStartDate;
    QString contractEndDate;
    QString guaranteePeriod;
    QString guaranteeEndDate;
    QString servicePeriodType;

    static const FieldTable<ServiceTimeInfoDetail> &fields();
};

struct ServiceTimeInfo : DetailReply<ServiceTimeInfo, ServiceTimeInfoDetail>
{
    // The three rows of the settings page: length, start and end; a missing or empty value leaves
    // the caption and its colon alone.
    QStringList rowTexts() const;
};
