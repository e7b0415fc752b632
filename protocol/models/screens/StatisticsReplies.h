#pragma once

// Replies of the statistics screens (month summary with daily values, daily driving-behaviour
// counts, month fuel analysis, totals of a day or week) and of the vehicle log.

#include "DetailReply.h"

struct DayListDetail : KZModel
{
    QString day; // "yyyy-MM-dd"
    double dayFuel = 0;
    double dayMile = 0;
    double fuelCost = 0;
    double hKMFuel = 0;
    QString time;

    static const FieldTable<DayListDetail> &fields();
};

struct VehicleSummaryDetail : KZModel
{
    float dayFuel = 0; // average per day of the month
    QList<DayListDetail> dayList;
    float dayMile = 0;
    float fuel = 0;
    float fuelCost = 0;
    float hKMFuel = 0;
    float mile = 0;
    QString pic;
    QString time;
    QString vehicleId;
    QString vehiclePlateNo;

    static const FieldTable<VehicleSummaryDetail> &fields();
};

struct VehicleSummary : DetailReply<VehicleSummary, VehicleSummaryDetail> {};

struct FourEmergencyDayListDetail : KZModel
{
    QString day; // "yyyy-MM-dd"
    int rapidAccNum = 0;
    int rapidDecNum = 0;
    int brakeNum = 0;
    int turnNum = 0;

    static const FieldTable<FourEmergencyDayListDetail> &fields();
};

struct FourEmergencySummaryDetail : KZModel
{
    QList<FourEmergencyDayListDetail> dayList;
    QString pic;
    QString vehicleId;
    QString vehiclePlateNo;

    static const FieldTable<FourEmergencySummaryDetail> &fields();
};

// Reply to `vehicleFourEmerSummary`.
struct FourEmergencySummary : DetailReply<FourEmergencySummary, FourEmergencySummaryDetail> {};

struct VehicleFuelAnaDetail : KZModel
{
    QString comprehensiveFuelConsumption;
    QString officialFuelConsumption;
    QString sameVehicleFuelConsumption;
    QString monthFuelConsumption;
    QString monthSpeed;
    QString monthMile;
    QString monthDuration;
    QString monthFuel;
    QString monthFuelCost;
    float defeatSameStyleRate = 0; // share (0 to 1) of same-type vehicles that used more fuel
    float defeatSameDisplRate = 0; // the same among vehicles of the same displacement
    QString fuelPrice;
    QString currentMiles;
    QString rapidAccNum;
    QString rapidDecNum;
    QString brakeNum;
    QString turnNum;

    static const FieldTable<VehicleFuelAnaDetail> &fields();
    // The rates as whole percentages, rounded to the nearest (0.29 gives 29, not 28).
    int defeatSameStyleRatePercent() const;
    int defeatSameDisplRatePercent() const;
};

struct VehicleFuelAna : DetailReply<VehicleFuelAna, VehicleFuelAnaDetail> {};

struct vehicleFuelAna4dayDetail : KZModel
{
    QString totalMileAge;
    QString totalFuelAge;
    QString averageFuel;
    QString fuelCost;
    QString duration;
    QString averageSpeed;

    static const FieldTable<vehicleFuelAna4dayDetail> &fields();
};

struct vehicleFuelAna4day : DetailReply<vehicleFuelAna4day, vehicleFuelAna4dayDetail> {};

// One entry of the vehicle log (expense book).
struct VehicleHistory : KZModel
{
    QString recId; // sent with delVehicleBusinessHis
    QString objId;
    int type = 0;  // kind of entry: picks picture and label
    QString handleDate;
    QString topic;
    QString content;
    QString cost; // yuan
    QString orderId;
    QString storeId;
    QString storeName;
    QString artificial;
    bool hiddenIcon = false;
    QString longitude;
    QString latitude;
    QString address;
    bool showDateLabel = false;

    static const FieldTable<VehicleHistory> &fields();
};

struct VehicleHistoryDetail : KZModel
{
    QString totalCost;
    QList<VehicleHistory> vehicleBusinessHisList;

    static const FieldTable<VehicleHistoryDetail> &fields();
};

// Reply to `vehicleBusinessHisList`.
struct VehicleHistoryInfo : DetailReply<VehicleHistoryInfo, VehicleHistoryDetail> {};
