#pragma once

// Replies of the auxiliary screens.

#include "DetailReply.h"

// The vehicle a violation query was made for.
struct QueryPeccOperRecordDetail : KZModel
{
    QString lpno;
    QString vin;
    QString engineNumber;
    QString cityName;

    static const FieldTable<QueryPeccOperRecordDetail> &fields();
};

struct QueryPeccOperRecord : DetailReply<QueryPeccOperRecord, QueryPeccOperRecordDetail> {};

// A designated-driving company.
struct DriverDepList : KZModel
{
    QString deptId;
    QString deptName;
    QString contactPhone; // one number or several joined by ","
    QString address;
    QString price;
    QString note;
    QString icon;

    static const FieldTable<DriverDepList> &fields();
};

struct HelpDriverListDetail : KZModel
{
    QList<DriverDepList> deptList;
    static const FieldTable<HelpDriverListDetail> &fields();
};

// Reply to `sosDeptList` (type 2); paging from the reply base.
struct HelpDriverList : DetailReply<HelpDriverList, HelpDriverListDetail> {};
