#pragma once

// Replies of the condition screens: the real-time readings of the dashboard, the current faults in
// five groups, the fault history and the maintenance state.

#include "DetailReply.h"

#include <optional>

// The real-time readings of a vehicle, all kept as text.
struct Detail : KZModel
{
    QString objId;
    QString sampleTime;
    QString obdStd;
    QString rotateSpeed; // engine speed
    QString speed; // speed hand
    QString sideRollAngel;
    QString forwardRollAngel;
    QString carryWeight;
    QString saftyBeltStatus;
    QString fuelType;
    QString fuelPressure;
    QString distanceTotal; // dashboard mileage
    QString latestRunSeconds;
    QString distanceAfterMil;
    QString distanceAfterClearState;
    QString tirePressureFrontLeft;
    QString tirePressureFrontRight;
    QString tirePressureRearLeft;
    QString tirePressureRearRight;
    QString gasPedalPosition;
    QString brakePedalStatus;
    QString throttlePosition;
    QString coolLiquidTemp; // "--": no value
    QString storageBatteryVoltage; // volts
    QString instantFuelConsumption;
    QString hasExtStatus;
    QString longitude;
    QString latitude;
    QString altitude;
    QString statusAngleForward;
    QString statusAngleSide;
    QString statusAngleVertical;
    QString accForward;
    QString accSide;
    QString accVertical;
    QString statusLeftLight;
    QString statusRightLight;
    QString statusDoors;
    QString statusFuellow;
    QString statusAbm;
    QString statusSkyLight;
    QString fuleConsumption; // average fuel consumption
    QString statusWindows;
    QString statusTrunk;
    QString totalFuelConsumption; // fuel consumption

    static const FieldTable<Detail> &fields();
};

// `detail` stays empty when the reply has none: the dashboard then keeps what it shows.
struct VehicleDynamicInfo : DetailReply<VehicleDynamicInfo, std::optional<Detail>> {};

// One current fault; the element class of all five groups.
struct DetailData : KZModel
{
    QString paramName;
    QString paramValue;
    QString penaltyDesc;
    QString detail;

    static const FieldTable<DetailData> &fields();
};

struct VehicleTroubleDetail : KZModel
{
    QString owner;
    QString ownerTelphone;
    QString brandName;
    QString vehicleId;
    QString lpno;
    QString idName;
    QString authStoreId;
    QString authStoreName;
    QString authStoreAddress;
    QString authStorePhone;
    QString vspId;
    QString reportTime;
    // the five groups, in the order they are shown
    QList<DetailData> power;
    QList<DetailData> chassis;
    QList<DetailData> body;
    QList<DetailData> genericNetwork;
    QList<DetailData> other;

    static const FieldTable<VehicleTroubleDetail> &fields();
};

// Reply to `getVehicleExamEvent`.
struct CurrentVehicleTrouble : DetailReply<CurrentVehicleTrouble, VehicleTroubleDetail> {};

// The three fields shared by the per-group fault classes below.
template <class Self> struct FaultParam : KZModel
{
    QString paramName;
    QString paramValue;
    QString penaltyDesc;

    static const FieldTable<Self> &fields()
    {
        static const FieldTable<Self> table = FieldTable<Self>()
            .text("paramName", &Self::paramName)
            .text("paramValue", &Self::paramValue)
            .text("penaltyDesc", &Self::penaltyDesc);
        return table;
    }
};

struct PowerDetail : FaultParam<PowerDetail> {};
struct ChassisDetail : FaultParam<ChassisDetail> {};
struct BodyDetail : FaultParam<BodyDetail> {};
struct GenericNetworkDetail : FaultParam<GenericNetworkDetail> {};
struct OtherDetail : FaultParam<OtherDetail> {};

// One fault of the history.
struct TroubleHistory : KZModel
{
    QString tcCode;
    QString tcMsg;
    QString tcComment;
    QString tcReportTime;
    QString tcDisappearTime;

    static const FieldTable<TroubleHistory> &fields();
};

struct TroubleListDetail : KZModel
{
    QList<TroubleHistory> troubleCodeList;

    static const FieldTable<TroubleListDetail> &fields();
};

struct VehicleTroubleHistory : DetailReply<VehicleTroubleHistory, TroubleListDetail> {};

// One fault of the history screen: the fields of TroubleHistory and a display flag.
struct FaultListData : TroubleHistory
{
    bool hiddenIcon = false;

    static const FieldTable<FaultListData> &fields();
    // Parts of `tcReportTime` ("yyyy-MM-dd..."): the year the list is grouped by, and the month and
    // day a row shows ("MM-dd"). Each is empty when the time is missing or too short to hold it.
    QString reportYear() const;
    QString reportMonthDay() const;
};

struct FaultListHisDetail : KZModel
{
    QList<FaultListData> troubleCodeList;

    static const FieldTable<FaultListHisDetail> &fields();
};

// Reply to `vehicleTroubleCodeHis`.
struct FaultListHis : DetailReply<FaultListHis, FaultListHisDetail> {};

struct VecMStatus : KZModel
{
    QString lpno;
    QString currentMiles;
    QString maintainDaysLeft;
    QString maintainMilesLeft;
    QString vendorName;
    QJsonObject lastMaintainItem; // its `packageDetail` lists the items
    QJsonObject maintainItem;

    static const FieldTable<VecMStatus> &fields();
};

struct VecMStatusInfoDetail : KZModel
{
    QString lpno;
    QString currentMiles;
    QList<VecMStatus> vehicleList;

    static const FieldTable<VecMStatusInfoDetail> &fields();
};

// Reply to `indVecMStatusList`.
struct VecMStatusInfo : DetailReply<VecMStatusInfo, VecMStatusInfoDetail> {};
