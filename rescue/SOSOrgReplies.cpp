/*
 * Ties the JSON keys of a rescue organisation, and of the list holding them, to struct members, so
 * that replies are mapped through tables.
 */
#include "SOSOrgReplies.h"

const FieldTable<SOSOrgDetail> &SOSOrgDetail::fields()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const FieldTable<SOSOrgDetail> table = FieldTable<SOSOrgDetail>()
        .text("orgName", &SOSOrgDetail::orgName)
        .text("orgAddress", &SOSOrgDetail::orgAddress)
        .text("phone", &SOSOrgDetail::phone)
        .text("desc", &SOSOrgDetail::desc)
        .text("longitude", &SOSOrgDetail::longitude)
        .text("latitude", &SOSOrgDetail::latitude)
        .text("distance", &SOSOrgDetail::distance)
        .text("icon", &SOSOrgDetail::icon);
    return table;
}

const FieldTable<SOSOrgListDetail> &SOSOrgListDetail::fields()
{
    // Keep the key's unusual spelling: the lookup goes by this exact text.
    static const FieldTable<SOSOrgListDetail> table = FieldTable<SOSOrgListDetail>()
        .list<SOSOrgDetail>("resuceOrgList", &SOSOrgListDetail::resuceOrgList);
    return table;
}
