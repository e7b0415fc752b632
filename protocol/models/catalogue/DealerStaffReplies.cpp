/*
 * Maps three replies about a store's people and partner categories: a flat list of advisers, a
 * flat list of categories, and advisers grouped by department. The first two hold their elements
 * directly in the detail object; the third has one more level, since a department carries its own
 * staff list. The tables are function-local statics, built on first use and then shared.
 */
#include "DealerStaffReplies.h"

#include "CatalogueTables.h"

const FieldTable<AdviserDetail> &AdviserDetail::fields()
{
    static const FieldTable<AdviserDetail> table = FieldTable<AdviserDetail>()
        .text("adviserId", &AdviserDetail::adviserId)
        .text("serviceAdviser", &AdviserDetail::serviceAdviser)
        .text("serviceAdviserPost", &AdviserDetail::serviceAdviserPost)
        .text("serviceAdviserPhone", &AdviserDetail::serviceAdviserPhone)
        .text("serviceAdviserPhoto", &AdviserDetail::serviceAdviserPhoto);
    return table;
}
VELMOR_REGISTER_MODEL(AdviserDetail)
VELMOR_LIST_DETAIL(ListDetail, serviceList)
VELMOR_DETAIL_REPLY(AdviserList)

const FieldTable<CarrierPoiType> &CarrierPoiType::fields()
{
    static const FieldTable<CarrierPoiType> table = FieldTable<CarrierPoiType>()
        .text("recdId", &CarrierPoiType::recdId)
        .text("categoryId", &CarrierPoiType::categoryId)
        .text("name", &CarrierPoiType::name)
        .text("imageURL", &CarrierPoiType::imageURL);
    return table;
}
VELMOR_REGISTER_MODEL(CarrierPoiType)
VELMOR_LIST_DETAIL(CarrierPoiTypeListDetail, dataList)
VELMOR_DETAIL_REPLY(CarrierPoiTypeList)

const FieldTable<stafDetail> &stafDetail::fields()
{
    // An adviser grouped by department comes under short keys such as name and phone, where
    // AdviserDetail has serviceAdviser and serviceAdviserPhone, so the two cannot share a table.
    static const FieldTable<stafDetail> table = FieldTable<stafDetail>()
        .text("phone", &stafDetail::phone)
        .text("picUrl", &stafDetail::picUrl)
        .text("name", &stafDetail::name)
        .text("userId", &stafDetail::userId);
    return table;
}
VELMOR_REGISTER_MODEL(stafDetail)

const FieldTable<dataListDetail> &dataListDetail::fields()
{
    // The nested level: list reads staffList into stafDetail elements, which have their own table
    // above, while deptName is plain text of the department.
    static const FieldTable<dataListDetail> table = FieldTable<dataListDetail>()
        .text("deptName", &dataListDetail::deptName)
        .list("staffList", &dataListDetail::staffList);
    return table;
}
VELMOR_REGISTER_MODEL(dataListDetail)
VELMOR_LIST_DETAIL(QueryStaffListDetail, dataList)
VELMOR_DETAIL_REPLY(QueryStaffList)
