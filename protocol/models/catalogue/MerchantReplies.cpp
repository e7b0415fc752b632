/*
 * Maps merchants, businesses, points of interest and a merchant's service department onto their
 * structs, and formats a business's distance for display. The sources differ in how they carry
 * numbers: merchants and businesses keep coordinates and distance as text, while points of
 * interest hold them as doubles. Code that handles both kinds therefore has to convert.
 * SpecialServiceInfo has a table but no reply struct around it, so its elements are read one list
 * item at a time by whoever holds the reply.
 */
#include "MerchantReplies.h"

#include "CatalogueTables.h"
#include "FenwoldString.h"

const FieldTable<SpecialServiceInfo> &SpecialServiceInfo::fields()
{
    // serviceList is a QStringList of plain strings, so it uses texts; list is for elements that
    // are structs with a table of their own.
    static const FieldTable<SpecialServiceInfo> table = FieldTable<SpecialServiceInfo>()
        .text("merchantId", &SpecialServiceInfo::merchantId)
        .text("merchantName", &SpecialServiceInfo::merchantName)
        .text("deptId", &SpecialServiceInfo::deptId)
        .text("deptName", &SpecialServiceInfo::deptName)
        .text("officeTime", &SpecialServiceInfo::officeTime)
        .text("contact", &SpecialServiceInfo::contact)
        .text("email", &SpecialServiceInfo::email)
        .text("logoUrl", &SpecialServiceInfo::logoUrl)
        .text("evaluate", &SpecialServiceInfo::evaluate)
        .text("address", &SpecialServiceInfo::address)
        .text("longitude", &SpecialServiceInfo::longitude)
        .text("latitude", &SpecialServiceInfo::latitude)
        .text("distance", &SpecialServiceInfo::distance)
        .text("telephone", &SpecialServiceInfo::telephone)
        .text("merchantDesc", &SpecialServiceInfo::merchantDesc)
        .text("collectStatus", &SpecialServiceInfo::collectStatus)
        .texts("serviceList", &SpecialServiceInfo::serviceList);
    return table;
}
VELMOR_REGISTER_MODEL(SpecialServiceInfo)

QString FindBusinessDetail::distanceText() const
{
    // The member holds metres, so it is divided by 1000 and rounded to two decimals: "12346"
    // becomes 12.35 and "80" becomes 0.08. A distance below 5 metres therefore shows as 0.00.
    // asprintf reads its format as UTF-8, so this source must stay UTF-8 encoded for the Chinese
    // text to come out right, and it writes a decimal point whatever the user's locale.
    return QString::asprintf("距您%.2f公里", Fenwold::String::doubleValue(distance) / 1000);
}

const FieldTable<FindBusinessDetail> &FindBusinessDetail::fields()
{
    using F = FindBusinessDetail;
    // Counts, scores, prices and the has_ and isFav members are all kept as text, so callers must
    // compare or convert strings; a text "0" is not empty. The key is spelt out apart from the
    // member pointer, so renaming a member does not change the key, and a new member needs its own
    // entry here.
    static const FieldTable<F> table = FieldTable<F>()
        .text("business_id", &F::business_id)
        .text("name", &F::name)
        .text("branch_name", &F::branch_name)
        .text("address", &F::address)
        .text("telephone", &F::telephone)
        .text("city", &F::city)
        .text("latitude", &F::latitude)
        .text("longitude", &F::longitude)
        .text("avg_rating", &F::avg_rating)
        .text("rating_img_url", &F::rating_img_url)
        .text("rating_s_img_url", &F::rating_s_img_url)
        .text("product_grade", &F::product_grade)
        .text("decoration_grade", &F::decoration_grade)
        .text("service_grade", &F::service_grade)
        .text("product_score", &F::product_score)
        .text("decoration_score", &F::decoration_score)
        .text("service_score", &F::service_score)
        .text("avg_price", &F::avg_price)
        .text("review_count", &F::review_count)
        .text("review_list_url", &F::review_list_url)
        .text("distance", &F::distance)
        .text("business_url", &F::business_url)
        .text("photo_url", &F::photo_url)
        .text("s_photo_url", &F::s_photo_url)
        .text("photo_count", &F::photo_count)
        .text("photo_list_url", &F::photo_list_url)
        .text("has_coupon", &F::has_coupon)
        .text("coupon_id", &F::coupon_id)
        .text("coupon_description", &F::coupon_description)
        .text("coupon_url", &F::coupon_url)
        .text("has_deal", &F::has_deal)
        .text("deal_count", &F::deal_count)
        .text("has_online_reservation", &F::has_online_reservation)
        .text("online_reservation_url", &F::online_reservation_url)
        .text("isFav", &F::isFav)
        .text("favId", &F::favId);
    return table;
}
VELMOR_REGISTER_MODEL(FindBusinessDetail)

VELMOR_LIST_DETAIL(FindBusinessDetailList, dataList)
VELMOR_DETAIL_REPLY(FindBusinessList)

const FieldTable<POIDetail> &POIDetail::fields()
{
    // Three kinds of entry matter here. The coordinates are plain doubles that start at 0, so a
    // missing coordinate cannot be told from a real 0. distance and isVendor are optionals, which
    // keep "did not come" apart from 0; isVendor needs this because it is sent back only when it
    // came. Making either a plain double would lose that difference.
    static const FieldTable<POIDetail> table = FieldTable<POIDetail>()
        .text("poiId", &POIDetail::poiId)
        .text("name", &POIDetail::name)
        .text("displayTip", &POIDetail::displayTip)
        .text("address", &POIDetail::address)
        .text("telephone", &POIDetail::telephone)
        .text("logoPic", &POIDetail::logoPic)
        .text("website", &POIDetail::website)
        .text("category", &POIDetail::category)
        .text("categoryDesc", &POIDetail::categoryDesc)
        .real("longitude", &POIDetail::longitude)
        .real("latitude", &POIDetail::latitude)
        .number("distance", &POIDetail::distance)
        .text("detail", &POIDetail::detail)
        .number("isVendor", &POIDetail::isVendor);
    return table;
}
VELMOR_REGISTER_MODEL(POIDetail)

VELMOR_LIST_DETAIL(POIList, POIArray)
VELMOR_DETAIL_REPLY(POISearchDistance)

const FieldTable<InfoDetail> &InfoDetail::fields()
{
    // type is kept as the text that came and is not interpreted here, and note keeps its line
    // breaks for the view to handle.
    static const FieldTable<InfoDetail> table = FieldTable<InfoDetail>()
        .text("deptId", &InfoDetail::deptId)
        .text("deptName", &InfoDetail::deptName)
        .text("contactPhone", &InfoDetail::contactPhone)
        .text("address", &InfoDetail::address)
        .text("type", &InfoDetail::type)
        .text("note", &InfoDetail::note);
    return table;
}
VELMOR_REGISTER_MODEL(InfoDetail)

VELMOR_DETAIL_REPLY(DeptDetail)
