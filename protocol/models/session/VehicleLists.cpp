/*
 * Maps the replies about the user's own, granted and newly added vehicles from JSON, and answers a
 * few questions about them. A reply's table takes in the base reply's fields and nests a detail
 * table, and the granted lists nest a record table below that. The user's own vehicles take
 * another path: a hook builds them as shared records, leaving out those without a plate. The
 * queries on that list must therefore allow for a list that is absent as well as one that is
 * empty.
 */
#include "VehicleLists.h"

#include "FenwoldString.h"
#include "ModelRegistry.h"

#include <algorithm>

namespace {

// Every object element of `private` with a plate becomes a vehicle, in order; nothing when
// `private` is not a list.
void fillPrivates(AvailableObjListDetail &detail, const QJsonObject &json)
{
    // A missing key yields an undefined value, so an absent, null or non-list `private` leaves by
    // the same early return and `privates` stays as it was, none in a new detail. An empty list
    // does go on and sets an empty `privates`, which keeps "no list" and "no vehicles" apart.
    const QJsonValue value = json.value(QLatin1StringView("private"));
    if (!value.isArray())
        return;
    QList<VehiclePtr> vehicles;
    for (const QJsonValue element : value.toArray()) {
        // toObject() on a number or null would give an empty object, and so a vehicle made only of
        // defaults.
        if (!element.isObject())
            continue;
        // Each element gets a record of its own through Vehicle's table. Copies of the list made
        // later copy the pointers, so they share these records.
        auto vehicle = std::make_shared<Vehicle>(ModelMapper::fromJson<Vehicle>(element.toObject()));
        // The plate is tested on the mapped record. For example, [{"lpno":"A1"}, 5, {"lpno":""}]
        // leaves one vehicle, A1, so a position in `privates` need not match the position in the
        // JSON. Repeated plates are kept.
        if (!Fenwold::String::isStringEmptyOrBlank(vehicle->lpno))
            vehicles.append(std::move(vehicle));
    }
    detail.privates = std::move(vehicles);
}

} // namespace

const FieldTable<AvailableObjListDetail> &AvailableObjListDetail::fields()
{
    // `private` is a C++ keyword, so the member is called `privates` and the hook fills it from
    // the JSON name. That name stands both here and in fillPrivates, and the two must change
    // together. `hasPrivate` is mapped separately and is not adjusted to the number of vehicles
    // kept.
    static const FieldTable<AvailableObjListDetail> table = FieldTable<AvailableObjListDetail>()
        .integer("hasPrivate", &AvailableObjListDetail::hasPrivate)
        .field("privates", &AvailableObjListDetail::privates).filledByHook()
        .afterFill(fillPrivates, {"private"});
    return table;
}
VELMOR_REGISTER_MODEL(AvailableObjListDetail)

const FieldTable<AvailableObjList> &AvailableObjList::fields()
{
    static const FieldTable<AvailableObjList> table = FieldTable<AvailableObjList>()
        .inherit(BaseReponse::fields())
        .object("detail", &AvailableObjList::detail);
    return table;
}
VELMOR_REGISTER_MODEL(AvailableObjList)

bool AvailableObjList::isEqual(const AvailableObjList &other) const
{
    // Two replies parsed separately hold different Vehicle records, so comparing the pointers in
    // `privates` would call them unequal even with the same contents.
    return ModelMapper::isEqual(*this, other);
}

bool AvailableObjList::hasVehicleWith(const QString &lpno) const
{
    // `privates` is dereferenced below, so the test for none has to come first.
    if (Fenwold::String::isStringEmptyOrBlank(lpno) || !detail.privates)
        return false;
    // The match is case-sensitive and trims nothing: "a1" does not find "A1". An empty list gives
    // false, and a null entry is skipped rather than dereferenced.
    return std::any_of(detail.privates->cbegin(), detail.privates->cend(),
                       [&lpno](const VehiclePtr &vehicle) { return vehicle && vehicle->lpno == lpno; });
}

const FieldTable<GrantedVehicle> &GrantedVehicle::fields()
{
    // The JSON name is `isbind` here but `isBind` in Vehicle and ToMeVehicle. JSON names are
    // case-sensitive, so the spellings must not be unified.
    static const FieldTable<GrantedVehicle> table = FieldTable<GrantedVehicle>()
        .integer("canCarpool", &GrantedVehicle::canCarpool)
        .text("idName", &GrantedVehicle::idName)
        .integer("invisibleStatus", &GrantedVehicle::invisibleStatus)
        .integer("isbind", &GrantedVehicle::isbind)
        .integer("ispublic", &GrantedVehicle::ispublic)
        .text("lpno", &GrantedVehicle::lpno)
        .text("objId", &GrantedVehicle::objId)
        .integer("serviceType", &GrantedVehicle::serviceType)
        .text("serviceTypeDesc", &GrantedVehicle::serviceTypeDesc)
        .text("vehiclePhone", &GrantedVehicle::vehiclePhone)
        .text("serviceContractEndDate", &GrantedVehicle::serviceContractEndDate)
        .texts("grantedTo", &GrantedVehicle::grantedTo);
    return table;
}
VELMOR_REGISTER_MODEL(GrantedVehicle)

const FieldTable<MyGrantedVehicleListDetail> &MyGrantedVehicleListDetail::fields()
{
    static const FieldTable<MyGrantedVehicleListDetail> table = FieldTable<MyGrantedVehicleListDetail>()
        .list<GrantedVehicle>("vehicleList", &MyGrantedVehicleListDetail::vehicleList);
    return table;
}
VELMOR_REGISTER_MODEL(MyGrantedVehicleListDetail)

const FieldTable<MyGrantedVehicleList> &MyGrantedVehicleList::fields()
{
    // The base fields sit beside `detail` in the same JSON object, which is why they are inherited
    // and not nested.
    static const FieldTable<MyGrantedVehicleList> table = FieldTable<MyGrantedVehicleList>()
        .inherit(BaseReponse::fields())
        .object("detail", &MyGrantedVehicleList::detail);
    return table;
}
VELMOR_REGISTER_MODEL(MyGrantedVehicleList)

const FieldTable<ToMeVehicle> &ToMeVehicle::fields()
{
    // Some names shared with Vehicle have other types here: `direction`, `speed` and
    // `hasExtStatus` are integers, and the coordinates are double instead of float. Entries copied
    // from one table to the other must be checked against the struct.
    static const FieldTable<ToMeVehicle> table = FieldTable<ToMeVehicle>()
        .text("objId", &ToMeVehicle::objId)
        .integer("objType", &ToMeVehicle::objType)
        .text("idName", &ToMeVehicle::idName)
        .integer("isOwner", &ToMeVehicle::isOwner)
        .integer("ispublic", &ToMeVehicle::ispublic)
        .integer("invisibleStatus", &ToMeVehicle::invisibleStatus)
        .text("corpName", &ToMeVehicle::corpName)
        .text("corpId", &ToMeVehicle::corpId)
        .text("deptId", &ToMeVehicle::deptId)
        .integer("isBind", &ToMeVehicle::isBind)
        .text("curUser", &ToMeVehicle::curUser)
        .text("curUserPhone", &ToMeVehicle::curUserPhone)
        .text("productName", &ToMeVehicle::productName)
        .text("color", &ToMeVehicle::color)
        .text("lpno", &ToMeVehicle::lpno)
        .text("picture", &ToMeVehicle::picture)
        .integer("serviceType", &ToMeVehicle::serviceType)
        .integer("offlineDuration", &ToMeVehicle::offlineDuration)
        .integer("hasAlarmMsg", &ToMeVehicle::hasAlarmMsg)
        .text("driverName", &ToMeVehicle::driverName)
        .text("driverId", &ToMeVehicle::driverId)
        .text("driverTelephone", &ToMeVehicle::driverTelephone)
        .text("hasDriver", &ToMeVehicle::hasDriver)
        .text("offlineTime", &ToMeVehicle::offlineTime)
        .integer("onlineStatus", &ToMeVehicle::onlineStatus)
        .integer("posMethod", &ToMeVehicle::posMethod)
        .text("posTime", &ToMeVehicle::posTime)
        .real("longitude", &ToMeVehicle::longitude)
        .real("latitude", &ToMeVehicle::latitude)
        .integer("direction", &ToMeVehicle::direction)
        .integer("speed", &ToMeVehicle::speed)
        .integer("posDir", &ToMeVehicle::posDir)
        .integer("posStat", &ToMeVehicle::posStat)
        .integer("srvStat", &ToMeVehicle::srvStat)
        .integer("posSpd", &ToMeVehicle::posSpd)
        .integer("hasExtStatus", &ToMeVehicle::hasExtStatus)
        .text("bindType", &ToMeVehicle::bindType)
        .text("privilege", &ToMeVehicle::privilege)
        .text("distance", &ToMeVehicle::distance)
        .text("serviceTypeDesc", &ToMeVehicle::serviceTypeDesc);
    return table;
}
VELMOR_REGISTER_MODEL(ToMeVehicle)

const FieldTable<GrantToMeVehicleListDetail> &GrantToMeVehicleListDetail::fields()
{
    static const FieldTable<GrantToMeVehicleListDetail> table = FieldTable<GrantToMeVehicleListDetail>()
        .list<ToMeVehicle>("vehicleList", &GrantToMeVehicleListDetail::vehicleList);
    return table;
}
VELMOR_REGISTER_MODEL(GrantToMeVehicleListDetail)

const FieldTable<GrantToMeVehicleList> &GrantToMeVehicleList::fields()
{
    static const FieldTable<GrantToMeVehicleList> table = FieldTable<GrantToMeVehicleList>()
        .inherit(BaseReponse::fields())
        .object("detail", &GrantToMeVehicleList::detail);
    return table;
}
VELMOR_REGISTER_MODEL(GrantToMeVehicleList)

const FieldTable<AddVehicleDetail> &AddVehicleDetail::fields()
{
    static const FieldTable<AddVehicleDetail> table = FieldTable<AddVehicleDetail>()
        .flag("bindToUser", &AddVehicleDetail::bindToUser)
        .text("objId", &AddVehicleDetail::objId)
        .text("tip", &AddVehicleDetail::tip);
    return table;
}
VELMOR_REGISTER_MODEL(AddVehicleDetail)

const FieldTable<AddVehicle> &AddVehicle::fields()
{
    static const FieldTable<AddVehicle> table = FieldTable<AddVehicle>()
        .inherit(BaseReponse::fields())
        .object("detail", &AddVehicle::detail);
    return table;
}
VELMOR_REGISTER_MODEL(AddVehicle)

const FieldTable<AddVehicleHisDetail> &AddVehicleHisDetail::fields()
{
    // The detail has no members to map, but AddVehicleHis nests it as an object and so it still
    // has a table, left empty.
    static const FieldTable<AddVehicleHisDetail> table;
    return table;
}
VELMOR_REGISTER_MODEL(AddVehicleHisDetail)

const FieldTable<AddVehicleHis> &AddVehicleHis::fields()
{
    static const FieldTable<AddVehicleHis> table = FieldTable<AddVehicleHis>()
        .inherit(BaseReponse::fields())
        .object("detail", &AddVehicleHis::detail);
    return table;
}
VELMOR_REGISTER_MODEL(AddVehicleHis)

GrantedVehicle GrantedVehicle::fromVehicle(const Vehicle &vehicle)
{
    // Only three fields are copied; the rest keep their defaults. `idName` stays empty, so
    // displayName() of the result is the plate even when the vehicle has an alias, and `grantedTo`
    // is empty. The result is a separate record that later edits to the vehicle do not reach.
    GrantedVehicle granted;
    granted.isbind = vehicle.isBind;
    granted.objId = vehicle.objId;
    granted.lpno = vehicle.lpno;
    return granted;
}
