/*
 * Ties the keys of the violation-query and designated-driving replies to struct members, one table
 * per model class. Each table is a local static, built on the first call of `fields()` and then
 * handed out by reference. The reply types have no table here, since `DetailReply` supplies one
 * that adds `detail` to the fields of the reply base.
 */
#include "AuxiliaryReplies.h"

#include "ModelRegistry.h"

const FieldTable<QueryPeccOperRecordDetail> &QueryPeccOperRecordDetail::fields()
{
    static const FieldTable<QueryPeccOperRecordDetail> table = FieldTable<QueryPeccOperRecordDetail>()
        .text("lpno", &QueryPeccOperRecordDetail::lpno)
        .text("vin", &QueryPeccOperRecordDetail::vin)
        .text("engineNumber", &QueryPeccOperRecordDetail::engineNumber)
        .text("cityName", &QueryPeccOperRecordDetail::cityName);
    return table;
}

VELMOR_REGISTER_MODEL(QueryPeccOperRecordDetail)
VELMOR_REGISTER_MODEL(QueryPeccOperRecord)

const FieldTable<DriverDepList> &DriverDepList::fields()
{
    static const FieldTable<DriverDepList> table = FieldTable<DriverDepList>()
        .text("deptId", &DriverDepList::deptId)
        .text("deptName", &DriverDepList::deptName)
        .text("contactPhone", &DriverDepList::contactPhone)
        .text("address", &DriverDepList::address)
        .text("price", &DriverDepList::price)
        .text("note", &DriverDepList::note)
        .text("icon", &DriverDepList::icon);
    return table;
}

const FieldTable<HelpDriverListDetail> &HelpDriverListDetail::fields()
{
    // The element class follows from the type of `deptList`, so changing that member's type also
    // changes what the entries are read as.
    static const FieldTable<HelpDriverListDetail> table =
        FieldTable<HelpDriverListDetail>().list("deptList", &HelpDriverListDetail::deptList);
    return table;
}

VELMOR_REGISTER_MODEL(DriverDepList)
VELMOR_REGISTER_MODEL(HelpDriverListDetail)
VELMOR_REGISTER_MODEL(HelpDriverList)
