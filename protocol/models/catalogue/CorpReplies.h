#pragma once

#include "BaseReponse.h"

// The online insurers and the repair and parts companies, each with the icon path below the
// icon address base and the address of its own page.

struct Corp : KZModel
{
    QString name;
    QString insureUrl;
    QString insureIcon;

    static const FieldTable<Corp> &fields();
};

struct InsureCorpListDetail : KZModel
{
    QList<Corp> corpList;
    static const FieldTable<InsureCorpListDetail> &fields();
};

// Reply to `insureCorpList`.
struct InsureCorpList : BaseReponse
{
    InsureCorpListDetail detail;
    static const FieldTable<InsureCorpList> &fields();
};

struct AccessoryCorp : KZModel
{
    QString icon;
    QString name;
    QString url;

    static const FieldTable<AccessoryCorp> &fields();
};

struct AccessoryCorpListDetail : KZModel
{
    QList<AccessoryCorp> corpList;
    static const FieldTable<AccessoryCorpListDetail> &fields();
};

// Reply to `accessoryCorpList`.
struct AccessoryCorpList : BaseReponse
{
    AccessoryCorpListDetail detail;
    static const FieldTable<AccessoryCorpList> &fields();
};
