/*
 * Describes how the replies of the statistics screens and of the vehicle log are read from JSON,
 * and turns two fuel-comparison rates into whole percentages. Each struct has one table that is
 * built on the first call of its fields() and handed out by reference afterwards. Summaries and
 * the log nest further records through list entries, which use the element type's own table. The
 * percentages are computed from the stored rates on each call, so they follow any later change of
 * those members.
 */
#include "StatisticsReplies.h"

#include "ModelRegistry.h"

#include <QtMath>

const FieldTable<DayListDetail> &DayListDetail::fields()
{
    // The daily values are double members, whereas the month summary holds the same names as
    // float; `real` accepts both widths.
    static const FieldTable<DayListDetail> table = FieldTable<DayListDetail>()
        .text("day", &DayListDetail::day)
        .real("dayFuel", &DayListDetail::dayFuel)
        .real("dayMile", &DayListDetail::dayMile)
        .real("fuelCost", &DayListDetail::fuelCost)
        .real("hKMFuel", &DayListDetail::hKMFuel)
        .text("time", &DayListDetail::time);
    return table;
}

const FieldTable<VehicleSummaryDetail> &VehicleSummaryDetail::fields()
{
    using D = VehicleSummaryDetail;
    // dayFuel, dayMile, fuelCost and hKMFuel also occur in each element of dayList. The nesting
    // keeps them apart: the ones here belong to the month object, the others to a single day.
    static const FieldTable<D> table = FieldTable<D>()
        .real("dayFuel", &D::dayFuel)
        .list<DayListDetail>("dayList", &D::dayList)
        .real("dayMile", &D::dayMile)
        .real("fuel", &D::fuel)
        .real("fuelCost", &D::fuelCost)
        .real("hKMFuel", &D::hKMFuel)
        .real("mile", &D::mile)
        .text("pic", &D::pic)
        .text("time", &D::time)
        .text("vehicleId", &D::vehicleId)
        .text("vehiclePlateNo", &D::vehiclePlateNo);
    return table;
}

const FieldTable<FourEmergencyDayListDetail> &FourEmergencyDayListDetail::fields()
{
    using D = FourEmergencyDayListDetail;
    // The four counts are integers here, while the month analysis below takes the same four names
    // as text.
    static const FieldTable<D> table = FieldTable<D>()
        .text("day", &D::day)
        .integer("rapidAccNum", &D::rapidAccNum)
        .integer("rapidDecNum", &D::rapidDecNum)
        .integer("brakeNum", &D::brakeNum)
        .integer("turnNum", &D::turnNum);
    return table;
}

const FieldTable<FourEmergencySummaryDetail> &FourEmergencySummaryDetail::fields()
{
    using D = FourEmergencySummaryDetail;
    static const FieldTable<D> table = FieldTable<D>()
        .list<FourEmergencyDayListDetail>("dayList", &D::dayList)
        .text("pic", &D::pic)
        .text("vehicleId", &D::vehicleId)
        .text("vehiclePlateNo", &D::vehiclePlateNo);
    return table;
}

const FieldTable<VehicleFuelAnaDetail> &VehicleFuelAnaDetail::fields()
{
    using D = VehicleFuelAnaDetail;
    // Only the two rates are numbers, because they are calculated with below. The other values
    // stay text and keep the server's formatting, so a missing one can be told from a zero.
    static const FieldTable<D> table = FieldTable<D>()
        .text("comprehensiveFuelConsumption", &D::comprehensiveFuelConsumption)
        .text("officialFuelConsumption", &D::officialFuelConsumption)
        .text("sameVehicleFuelConsumption", &D::sameVehicleFuelConsumption)
        .text("monthFuelConsumption", &D::monthFuelConsumption)
        .text("monthSpeed", &D::monthSpeed)
        .text("monthMile", &D::monthMile)
        .text("monthDuration", &D::monthDuration)
        .text("monthFuel", &D::monthFuel)
        .text("monthFuelCost", &D::monthFuelCost)
        .real("defeatSameStyleRate", &D::defeatSameStyleRate)
        .real("defeatSameDisplRate", &D::defeatSameDisplRate)
        .text("fuelPrice", &D::fuelPrice)
        .text("currentMiles", &D::currentMiles)
        .text("rapidAccNum", &D::rapidAccNum)
        .text("rapidDecNum", &D::rapidDecNum)
        .text("brakeNum", &D::brakeNum)
        .text("turnNum", &D::turnNum);
    return table;
}

namespace {

// A 32-bit rate such as 0.29f is 0.2899999...; rounding keeps the percentage the server meant.
int roundedPercent(float rate)
{
    // Widening to double comes before the multiplication, so the product is not rounded to float
    // first. 0.29f becomes about 28.9999992 and rounds to 29, where a plain cast to int would cut
    // it to 28. A half rounds up: 0.125f gives 12.5 and then 13. The result is not clamped, so a
    // rate above 1 yields more than 100.
    return qRound(double(rate) * 100.0);
}

} // namespace

int VehicleFuelAnaDetail::defeatSameStyleRatePercent() const
{
    // A reply without the rate leaves the member at its default 0, which shows as 0 percent and
    // cannot be told from a real zero.
    return roundedPercent(defeatSameStyleRate);
}

int VehicleFuelAnaDetail::defeatSameDisplRatePercent() const
{
    return roundedPercent(defeatSameDisplRate);
}

const FieldTable<vehicleFuelAna4dayDetail> &vehicleFuelAna4dayDetail::fields()
{
    using D = vehicleFuelAna4dayDetail;
    static const FieldTable<D> table = FieldTable<D>()
        .text("totalMileAge", &D::totalMileAge)
        .text("totalFuelAge", &D::totalFuelAge)
        .text("averageFuel", &D::averageFuel)
        .text("fuelCost", &D::fuelCost)
        .text("duration", &D::duration)
        .text("averageSpeed", &D::averageSpeed);
    return table;
}

const FieldTable<VehicleHistory> &VehicleHistory::fields()
{
    // `type` is the only number of an entry and the two flags are booleans. The cost and the
    // coordinates stay text as sent, so adding up entries needs a conversion.
    static const FieldTable<VehicleHistory> table = FieldTable<VehicleHistory>()
        .text("recId", &VehicleHistory::recId)
        .text("objId", &VehicleHistory::objId)
        .integer("type", &VehicleHistory::type)
        .text("handleDate", &VehicleHistory::handleDate)
        .text("topic", &VehicleHistory::topic)
        .text("content", &VehicleHistory::content)
        .text("cost", &VehicleHistory::cost)
        .text("orderId", &VehicleHistory::orderId)
        .text("storeId", &VehicleHistory::storeId)
        .text("storeName", &VehicleHistory::storeName)
        .text("artificial", &VehicleHistory::artificial)
        .flag("hiddenIcon", &VehicleHistory::hiddenIcon)
        .text("longitude", &VehicleHistory::longitude)
        .text("latitude", &VehicleHistory::latitude)
        .text("address", &VehicleHistory::address)
        .flag("showDateLabel", &VehicleHistory::showDateLabel);
    return table;
}

const FieldTable<VehicleHistoryDetail> &VehicleHistoryDetail::fields()
{
    using D = VehicleHistoryDetail;
    // totalCost is taken from the reply and not summed from the entries, so removing an entry from
    // the list does not change it.
    static const FieldTable<D> table = FieldTable<D>()
        .text("totalCost", &D::totalCost)
        .list<VehicleHistory>("vehicleBusinessHisList", &D::vehicleBusinessHisList);
    return table;
}

// The reply types are registered next to their details although no table is defined for them here:
// they derive from DetailReply, which pairs the reply with its detail.
VELMOR_REGISTER_MODEL(DayListDetail)
VELMOR_REGISTER_MODEL(VehicleSummaryDetail)
VELMOR_REGISTER_MODEL(VehicleSummary)
VELMOR_REGISTER_MODEL(FourEmergencyDayListDetail)
VELMOR_REGISTER_MODEL(FourEmergencySummaryDetail)
VELMOR_REGISTER_MODEL(FourEmergencySummary)
VELMOR_REGISTER_MODEL(VehicleFuelAnaDetail)
VELMOR_REGISTER_MODEL(VehicleFuelAna)
VELMOR_REGISTER_MODEL(vehicleFuelAna4dayDetail)
VELMOR_REGISTER_MODEL(vehicleFuelAna4day)
VELMOR_REGISTER_MODEL(VehicleHistory)
VELMOR_REGISTER_MODEL(VehicleHistoryDetail)
VELMOR_REGISTER_MODEL(VehicleHistoryInfo)
