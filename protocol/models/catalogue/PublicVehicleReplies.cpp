/*
 * Maps vehicles of other users, pick-me-up requests and rescue organisations onto their structs.
 * Vehicles come in two shapes: PublicVehicle holds text throughout, while a SearchVehicleItem has
 * different keys and some real numbers. publicVehicle() converts the second shape into the first,
 * so that a search result can be shown by code written for public vehicles. The conversion copies
 * into a new value and leaves the item unchanged.
 */
#include "PublicVehicleReplies.h"

#include "CatalogueTables.h"

namespace {

// Tests whether a number is present, not whether it is zero: a 0 that arrived is converted to
// text, while an absent number gives back the null QString. A caller can thus tell an unknown
// coordinate or direction from a real 0.
QString numberText(const std::optional<double> &number)
{
    QString text;
    // toText takes a JSON value and fills its second argument, so the double is wrapped first; its
    // result is not looked at, and text stays null if nothing is written.
    if (number)
        ModelMapping::toText(QJsonValue(*number), text);
    return text;
}

} // namespace

// Coordinates, distance, direction and online status are text here even though they are numbers in
// meaning, so arithmetic on them needs a conversion first.
const FieldTable<PublicVehicle> &PublicVehicle::fields()
{
    static const FieldTable<PublicVehicle> table = FieldTable<PublicVehicle>()
        .text("vehicleId", &PublicVehicle::vehicleId)
        .text("longitude", &PublicVehicle::longitude)
        .text("latitude", &PublicVehicle::latitude)
        .text("ownerName", &PublicVehicle::ownerName)
        .text("mobilePhone", &PublicVehicle::mobilePhone)
        .text("licensePlateNo", &PublicVehicle::licensePlateNo)
        .text("serviceType", &PublicVehicle::serviceType)
        .text("serviceTypeDesc", &PublicVehicle::serviceTypeDesc)
        .text("logoPath", &PublicVehicle::logoPath)
        .text("vehiclePhone", &PublicVehicle::vehiclePhone)
        .text("distance", &PublicVehicle::distance)
        .text("direction", &PublicVehicle::direction)
        .text("userName", &PublicVehicle::userName)
        .text("idName", &PublicVehicle::idName)
        .text("onlineStatus", &PublicVehicle::onlineStatus)
        .text("userId", &PublicVehicle::userId);
    return table;
}
VELMOR_REGISTER_MODEL(PublicVehicle)

PublicVehicle SearchVehicleItem::publicVehicle() const
{
    // ownerName, serviceTypeDesc, vehiclePhone and distance have no counterpart in the search item
    // and stay null. The item's speed has no place in PublicVehicle and is dropped.
    PublicVehicle v;
    // The id is taken from objId, not from the item's own vehicleId, which is not carried over.
    // Code that goes back from the public vehicle to the search item must match on objId.
    v.vehicleId = objId;
    v.licensePlateNo = lpno;
    v.mobilePhone = mobile;
    v.logoPath = picture;
    v.serviceType = serviceTypeId;
    v.idName = idName;
    v.userId = userId;
    v.userName = userName;
    // These four are optionals in the item and pass through numberText, so a position that never
    // came ends as null text instead of "0", which would be a valid place on the map.
    v.longitude = numberText(longitude);
    v.latitude = numberText(latitude);
    v.direction = numberText(direction);
    v.onlineStatus = numberText(onlineStatus);
    return v;
}

const FieldTable<SearchVehicleItem> &SearchVehicleItem::fields()
{
    // speed is a plain double that starts at 0, so a missing speed looks like standing still. The
    // optional members use number instead and keep absence visible to publicVehicle().
    static const FieldTable<SearchVehicleItem> table = FieldTable<SearchVehicleItem>()
        .text("objId", &SearchVehicleItem::objId)
        .text("userName", &SearchVehicleItem::userName)
        .text("userId", &SearchVehicleItem::userId)
        .text("idName", &SearchVehicleItem::idName)
        .text("lpno", &SearchVehicleItem::lpno)
        .number("direction", &SearchVehicleItem::direction)
        .text("vehicleId", &SearchVehicleItem::vehicleId)
        .real("speed", &SearchVehicleItem::speed)
        .number("onlineStatus", &SearchVehicleItem::onlineStatus)
        .number("longitude", &SearchVehicleItem::longitude)
        .number("latitude", &SearchVehicleItem::latitude)
        .text("mobile", &SearchVehicleItem::mobile)
        .text("picture", &SearchVehicleItem::picture)
        .text("serviceTypeId", &SearchVehicleItem::serviceTypeId);
    return table;
}
VELMOR_REGISTER_MODEL(SearchVehicleItem)

const FieldTable<SearchVehicleInfoDetail> &SearchVehicleInfoDetail::fields()
{
    // listStyle stays raw JSON, while objList becomes SearchVehicleItem elements through the table
    // above.
    static const FieldTable<SearchVehicleInfoDetail> table = FieldTable<SearchVehicleInfoDetail>()
        .values("listStyle", &SearchVehicleInfoDetail::listStyle)
        .list("objList", &SearchVehicleInfoDetail::objList);
    return table;
}
VELMOR_REGISTER_MODEL(SearchVehicleInfoDetail)
VELMOR_DETAIL_REPLY(SearchVehicleInfo)

VELMOR_LIST_DETAIL(PublicVehicleDetail, vehicleList)
VELMOR_DETAIL_REPLY(FindVehicleList)

const FieldTable<PickMeUpDetailDetail> &PickMeUpDetailDetail::fields()
{
    // Start and end coordinates are listed interleaved, fromLon, toLat, fromLat, toLon; check the
    // pairing of key and member when editing, as all are text and a swap would still compile.
    static const FieldTable<PickMeUpDetailDetail> table = FieldTable<PickMeUpDetailDetail>()
        .text("fromLon", &PickMeUpDetailDetail::fromLon)
        .text("toLat", &PickMeUpDetailDetail::toLat)
        .text("receivedUsre", &PickMeUpDetailDetail::receivedUsre)
        .text("fromLat", &PickMeUpDetailDetail::fromLat)
        .text("toLon", &PickMeUpDetailDetail::toLon)
        .text("status", &PickMeUpDetailDetail::status)
        .text("address", &PickMeUpDetailDetail::address);
    return table;
}
VELMOR_REGISTER_MODEL(PickMeUpDetailDetail)
VELMOR_DETAIL_REPLY(PickMeUpDetail)

const FieldTable<Item> &Item::fields()
{
    // The plate's key is lpno, as in SearchVehicleItem, and not licensePlateNo as in
    // PublicVehicle.
    static const FieldTable<Item> table = FieldTable<Item>()
        .text("userId", &Item::userId)
        .text("realName", &Item::realName)
        .text("vehicleId", &Item::vehicleId)
        .text("lpno", &Item::lpno)
        .text("status", &Item::status);
    return table;
}
VELMOR_REGISTER_MODEL(Item)
VELMOR_LIST_DETAIL(PickMeUpListDetail, dataList)
VELMOR_DETAIL_REPLY(PickMeUpList)

const FieldTable<SOSDetail> &SOSDetail::fields()
{
    static const FieldTable<SOSDetail> table = FieldTable<SOSDetail>()
        .text("name", &SOSDetail::name)
        .text("phone", &SOSDetail::phone)
        .text("mail", &SOSDetail::mail)
        .text("address", &SOSDetail::address);
    return table;
}
VELMOR_REGISTER_MODEL(SOSDetail)

VELMOR_LIST_DETAIL(SOSListDetail, sosList)
VELMOR_DETAIL_REPLY(GetSOSDeptList)
