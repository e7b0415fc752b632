/*
 * Maps the condition replies onto model classes and cuts the fault times into the pieces the
 * history list shows. A reply type takes its table from `DetailReply`, which leads through
 * `detail` to one of the tables below, and list entries lead on to the table of their element
 * class. The tables are local statics: the first call builds them, and one that inherits another
 * builds that one on the way, so no order between files matters. Two tables must therefore not
 * inherit each other.
 */
#include "ConditionReplies.h"

#include "ModelRegistry.h"

// This is the concrete struct of real-time readings, not the template parameter of the same name
// in `DetailReply`, where `Detail` stands for whichever class the reply carries.
const FieldTable<Detail> &Detail::fields()
{
    // Every reading is bound as text, so a marker such as "--" for the coolant temperature
    // survives, where a number could not hold it. Code that calculates with a reading has to
    // convert it first. The quoted names are the keys of the reply: spellings such as
    // "saftyBeltStatus", "sideRollAngel" and "fuleConsumption" belong to the table, and tidying
    // one changes the key that is bound.
    static const FieldTable<Detail> table = FieldTable<Detail>()
        .text("objId", &Detail::objId)
        .text("sampleTime", &Detail::sampleTime)
        .text("obdStd", &Detail::obdStd)
        .text("rotateSpeed", &Detail::rotateSpeed)
        .text("speed", &Detail::speed)
        .text("sideRollAngel", &Detail::sideRollAngel)
        .text("forwardRollAngel", &Detail::forwardRollAngel)
        .text("carryWeight", &Detail::carryWeight)
        .text("saftyBeltStatus", &Detail::saftyBeltStatus)
        .text("fuelType", &Detail::fuelType)
        .text("fuelPressure", &Detail::fuelPressure)
        .text("distanceTotal", &Detail::distanceTotal)
        .text("latestRunSeconds", &Detail::latestRunSeconds)
        .text("distanceAfterMil", &Detail::distanceAfterMil)
        .text("distanceAfterClearState", &Detail::distanceAfterClearState)
        .text("tirePressureFrontLeft", &Detail::tirePressureFrontLeft)
        .text("tirePressureFrontRight", &Detail::tirePressureFrontRight)
        .text("tirePressureRearLeft", &Detail::tirePressureRearLeft)
        .text("tirePressureRearRight", &Detail::tirePressureRearRight)
        .text("gasPedalPosition", &Detail::gasPedalPosition)
        .text("brakePedalStatus", &Detail::brakePedalStatus)
        .text("throttlePosition", &Detail::throttlePosition)
        .text("coolLiquidTemp", &Detail::coolLiquidTemp)
        .text("storageBatteryVoltage", &Detail::storageBatteryVoltage)
        .text("instantFuelConsumption", &Detail::instantFuelConsumption)
        .text("hasExtStatus", &Detail::hasExtStatus)
        .text("longitude", &Detail::longitude)
        .text("latitude", &Detail::latitude)
        .text("altitude", &Detail::altitude)
        .text("statusAngleForward", &Detail::statusAngleForward)
        .text("statusAngleSide", &Detail::statusAngleSide)
        .text("statusAngleVertical", &Detail::statusAngleVertical)
        .text("accForward", &Detail::accForward)
        .text("accSide", &Detail::accSide)
        .text("accVertical", &Detail::accVertical)
        .text("statusLeftLight", &Detail::statusLeftLight)
        .text("statusRightLight", &Detail::statusRightLight)
        .text("statusDoors", &Detail::statusDoors)
        .text("statusFuellow", &Detail::statusFuellow)
        .text("statusAbm", &Detail::statusAbm)
        .text("statusSkyLight", &Detail::statusSkyLight)
        .text("fuleConsumption", &Detail::fuleConsumption)
        .text("statusWindows", &Detail::statusWindows)
        .text("statusTrunk", &Detail::statusTrunk)
        .text("totalFuelConsumption", &Detail::totalFuelConsumption);
    return table;
}

const FieldTable<DetailData> &DetailData::fields()
{
    // Unlike the table in `FaultParam`, this one also has `detail`, which here is a plain text of
    // the fault and not the nested object that replies carry under that key.
    static const FieldTable<DetailData> table = FieldTable<DetailData>()
        .text("paramName", &DetailData::paramName)
        .text("paramValue", &DetailData::paramValue)
        .text("penaltyDesc", &DetailData::penaltyDesc)
        .text("detail", &DetailData::detail);
    return table;
}

const FieldTable<VehicleTroubleDetail> &VehicleTroubleDetail::fields()
{
    using D = VehicleTroubleDetail;
    // All five groups hold DetailData, not the per-group types such as PowerDetail. The group of a
    // fault is thus known only from the list it sits in, and code that merges the lists has to
    // note it separately.
    static const FieldTable<D> table = FieldTable<D>()
        .text("owner", &D::owner)
        .text("ownerTelphone", &D::ownerTelphone)
        .text("brandName", &D::brandName)
        .text("vehicleId", &D::vehicleId)
        .text("lpno", &D::lpno)
        .text("idName", &D::idName)
        .text("authStoreId", &D::authStoreId)
        .text("authStoreName", &D::authStoreName)
        .text("authStoreAddress", &D::authStoreAddress)
        .text("authStorePhone", &D::authStorePhone)
        .text("vspId", &D::vspId)
        .text("reportTime", &D::reportTime)
        .list<DetailData>("power", &D::power)
        .list<DetailData>("chassis", &D::chassis)
        .list<DetailData>("body", &D::body)
        .list<DetailData>("genericNetwork", &D::genericNetwork)
        .list<DetailData>("other", &D::other);
    return table;
}

const FieldTable<TroubleHistory> &TroubleHistory::fields()
{
    static const FieldTable<TroubleHistory> table = FieldTable<TroubleHistory>()
        .text("tcCode", &TroubleHistory::tcCode)
        .text("tcMsg", &TroubleHistory::tcMsg)
        .text("tcComment", &TroubleHistory::tcComment)
        .text("tcReportTime", &TroubleHistory::tcReportTime)
        .text("tcDisappearTime", &TroubleHistory::tcDisappearTime);
    return table;
}

const FieldTable<TroubleListDetail> &TroubleListDetail::fields()
{
    // FaultListHisDetail binds the same key, "troubleCodeList", to another element class. The
    // reply type that is chosen decides whether the entries come out as TroubleHistory or
    // FaultListData.
    static const FieldTable<TroubleListDetail> table = FieldTable<TroubleListDetail>()
        .list<TroubleHistory>("troubleCodeList", &TroubleListDetail::troubleCodeList);
    return table;
}

// Hides the static `fields()` of TroubleHistory, so the base entries have to be brought in by
// `inherit`. Without that call the table would hold the flag alone, and `reportYear()` and
// `reportMonthDay()` would have no `tcReportTime` to work on.
const FieldTable<FaultListData> &FaultListData::fields()
{
    static const FieldTable<FaultListData> table = FieldTable<FaultListData>()
        .inherit(TroubleHistory::fields())
        .flag("hiddenIcon", &FaultListData::hiddenIcon);
    return table;
}

QString FaultListData::reportYear() const
{
    constexpr qsizetype kYear = 4; // "yyyy"
    // "2024-05-17 08:30" gives "2024". The length test is needed because `left` returns the whole
    // string when it is shorter than asked, so "202" would otherwise pass as a year.
    return tcReportTime.size() >= kYear ? tcReportTime.left(kYear) : QString();
}

QString FaultListData::reportMonthDay() const
{
    // The whole date is required although only its last five characters are returned, so a time
    // cut off inside the day yields nothing.
    constexpr qsizetype kDate = 10; // "yyyy-MM-dd"
    // In "2024-05-17 08:30", index 5 is the first character after the first dash, and five
    // characters from there are "05-17". Without the test, "2024-05" would give "05". Only the
    // length is looked at, so the text must already have the "yyyy-MM-dd" form.
    return tcReportTime.size() >= kDate ? tcReportTime.mid(5, 5) : QString();
}

const FieldTable<FaultListHisDetail> &FaultListHisDetail::fields()
{
    // Uses FaultListData so that each row has the display flag and the two date helpers, which
    // plain TroubleHistory entries lack.
    static const FieldTable<FaultListHisDetail> table = FieldTable<FaultListHisDetail>()
        .list<FaultListData>("troubleCodeList", &FaultListHisDetail::troubleCodeList);
    return table;
}

const FieldTable<VecMStatus> &VecMStatus::fields()
{
    // The two maintenance entries stay raw JSON objects instead of becoming model classes, so
    // their users look up keys such as `packageDetail` themselves and must allow for a key that is
    // absent.
    static const FieldTable<VecMStatus> table = FieldTable<VecMStatus>()
        .text("lpno", &VecMStatus::lpno)
        .text("currentMiles", &VecMStatus::currentMiles)
        .text("maintainDaysLeft", &VecMStatus::maintainDaysLeft)
        .text("maintainMilesLeft", &VecMStatus::maintainMilesLeft)
        .text("vendorName", &VecMStatus::vendorName)
        .dict("lastMaintainItem", &VecMStatus::lastMaintainItem)
        .dict("maintainItem", &VecMStatus::maintainItem);
    return table;
}

const FieldTable<VecMStatusInfoDetail> &VecMStatusInfoDetail::fields()
{
    // "lpno" and "currentMiles" occur here and again in each VecMStatus of the list. They are
    // separate members, and nothing in these tables copies one level to the other.
    static const FieldTable<VecMStatusInfoDetail> table = FieldTable<VecMStatusInfoDetail>()
        .text("lpno", &VecMStatusInfoDetail::lpno)
        .text("currentMiles", &VecMStatusInfoDetail::currentMiles)
        .list<VecMStatus>("vehicleList", &VecMStatusInfoDetail::vehicleList);
    return table;
}

VELMOR_REGISTER_MODEL(Detail)
VELMOR_REGISTER_MODEL(VehicleDynamicInfo)
VELMOR_REGISTER_MODEL(DetailData)
VELMOR_REGISTER_MODEL(VehicleTroubleDetail)
VELMOR_REGISTER_MODEL(CurrentVehicleTrouble)
VELMOR_REGISTER_MODEL(PowerDetail)
VELMOR_REGISTER_MODEL(ChassisDetail)
VELMOR_REGISTER_MODEL(BodyDetail)
VELMOR_REGISTER_MODEL(GenericNetworkDetail)
VELMOR_REGISTER_MODEL(OtherDetail)
VELMOR_REGISTER_MODEL(TroubleHistory)
VELMOR_REGISTER_MODEL(TroubleListDetail)
VELMOR_REGISTER_MODEL(VehicleTroubleHistory)
VELMOR_REGISTER_MODEL(FaultListData)
VELMOR_REGISTER_MODEL(FaultListHisDetail)
VELMOR_REGISTER_MODEL(FaultListHis)
VELMOR_REGISTER_MODEL(VecMStatus)
VELMOR_REGISTER_MODEL(VecMStatusInfoDetail)
VELMOR_REGISTER_MODEL(VecMStatusInfo)
