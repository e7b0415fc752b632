#pragma once

#include "DetailReply.h"

// A rescue organisation of `resuceOrgList`; every field is text as the server writes it.
struct SOSOrgDetail : KZModel
{
    QString orgName;
    QString orgAddress;
    QString phone;
    QString desc;
    QString longitude;
    QString latitude;
    QString distance;
    QString icon;

    static const FieldTable<SOSOrgDetail> &fields();
};

struct SOSOrgListDetail : KZModel
{
    QList<SOSOrgDetail> resuceOrgList;

    static const FieldTable<SOSOrgListDetail> &fields();
};

// Reply to `resuceOrgList`.
struct SOSOrgList : DetailReply<SOSOrgList, SOSOrgListDetail> {};
