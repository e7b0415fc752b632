/*
 * Describes how insurers and parts companies are read from replies: a table per element type pairs
 * keys with text members, and macros from CatalogueTables.h cover the lists and replies around
 * them. The two types stay separate because their keys differ, insureUrl against url.
 */
#include "CorpReplies.h"

#include "CatalogueTables.h"

const FieldTable<Corp> &Corp::fields()
{
    static const FieldTable<Corp> table = FieldTable<Corp>()
        .text("name", &Corp::name)
        .text("insureUrl", &Corp::insureUrl)
        .text("insureIcon", &Corp::insureIcon);
    return table;
}
VELMOR_REGISTER_MODEL(Corp)

VELMOR_LIST_DETAIL(InsureCorpListDetail, corpList)
VELMOR_DETAIL_REPLY(InsureCorpList)

const FieldTable<AccessoryCorp> &AccessoryCorp::fields()
{
    static const FieldTable<AccessoryCorp> table = FieldTable<AccessoryCorp>()
        .text("icon", &AccessoryCorp::icon)
        .text("name", &AccessoryCorp::name)
        .text("url", &AccessoryCorp::url);
    return table;
}
VELMOR_REGISTER_MODEL(AccessoryCorp)

VELMOR_LIST_DETAIL(AccessoryCorpListDetail, corpList)
VELMOR_DETAIL_REPLY(AccessoryCorpList)
