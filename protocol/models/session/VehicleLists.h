#pragma once

#include "BaseReponse.h"
#include "Vehicle.h"

#include <optional>

// The user's own vehicles (`availableObjList`). `privates` is made from the member `private`:
// elements without a plate are dropped, and the vehicles are shared records (see Vehicle.h).
struct AvailableObjListDetail : KZModel
{
    int hasPrivate = 0;
    // None when the reply has no `private` list.
    std::optional<QList<VehiclePtr>> privates;

    static const FieldTable<AvailableObjListDetail> &fields();
};

// A `result` of 11 means the user has no vehicles (it arrives as a failed request).
struct AvailableObjList : BaseReponse
{
    AvailableObjListDetail detail;

    static const FieldTable<AvailableObjList> &fields();

    // True when both write back the same JSON.
    bool isEqual(const AvailableObjList &other) const;
    // True when a vehicle's plate is exactly `lpno`; false for a blank text or no list.
    bool hasVehicleWith(const QString &lpno) const;
};

// One of the user's vehicles with the users it is granted to.
struct GrantedVehicle : KZModel
{
    int canCarpool = 0;
    QString idName;
    int invisibleStatus = 0;
    int isbind = 0;
    int ispublic = 0;
    QString lpno;
    QString objId;
    int serviceType = 0;
    QString serviceTypeDesc;
    QString vehiclePhone;
    QString serviceContractEndDate;
    QStringList grantedTo;

    static const FieldTable<GrantedVehicle> &fields();
    QString displayName() const { return vehicleDisplayName(idName, lpno); }
    // The hand-over record of a session vehicle: its objId, lpno and isBind.
    static GrantedVehicle fromVehicle(const Vehicle &vehicle);
};

struct MyGrantedVehicleListDetail : KZModel
{
    QList<GrantedVehicle> vehicleList;

    static const FieldTable<MyGrantedVehicleListDetail> &fields();
};

// A `result` of 11 means the user has no vehicles.
struct MyGrantedVehicleList : BaseReponse
{
    MyGrantedVehicleListDetail detail;

    static const FieldTable<MyGrantedVehicleList> &fields();
};

// A vehicle another owner granted to the user, with its position.
struct ToMeVehicle : KZModel
{
    QString objId;
    int objType = 0;
    QString idName;
    int isOwner = 0;
    int ispublic = 0;
    int invisibleStatus = 0;
    QString corpName;
    QString corpId;
    QString deptId;
    int isBind = 0;
    QString curUser;
    QString curUserPhone;
    QString productName;
    QString color;
    QString lpno;
    QString picture;
    int serviceType = 0;
    int offlineDuration = 0;
    int hasAlarmMsg = 0;
    QString driverName;
    QString driverId;
    QString driverTelephone;
    QString hasDriver;
    QString offlineTime;
    int onlineStatus = 0;
    int posMethod = 0;
    QString posTime;
    double longitude = 0;
    double latitude = 0;
    int direction = 0;
    int speed = 0;
    int posDir = 0;
    int posStat = 0;
    int srvStat = 0;
    int posSpd = 0;
    int hasExtStatus = 0;
    QString bindType;
    QString privilege;
    QString distance; // metres from the position sent with the request
    QString serviceTypeDesc;

    static const FieldTable<ToMeVehicle> &fields();
    QString displayName() const { return vehicleDisplayName(idName, lpno); }
};

struct GrantToMeVehicleListDetail : KZModel
{
    QList<ToMeVehicle> vehicleList;

    static const FieldTable<GrantToMeVehicleListDetail> &fields();
};

struct GrantToMeVehicleList : BaseReponse
{
    GrantToMeVehicleListDetail detail;

    static const FieldTable<GrantToMeVehicleList> &fields();
};

struct AddVehicleDetail : KZModel
{
    bool bindToUser = false;
    QString objId; // the new vehicle
    QString tip;

    static const FieldTable<AddVehicleDetail> &fields();
};

struct AddVehicle : BaseReponse
{
    AddVehicleDetail detail;

    static const FieldTable<AddVehicle> &fields();
};

struct AddVehicleHisDetail : KZModel
{
    static const FieldTable<AddVehicleHisDetail> &fields();
};

struct AddVehicleHis : BaseReponse
{
    AddVehicleHisDetail detail;

    static const FieldTable<AddVehicleHis> &fields();
};
