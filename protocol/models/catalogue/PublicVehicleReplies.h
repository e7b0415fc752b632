#pragma once

#include "BaseReponse.h"

#include <QJsonArray>
#include <optional>

// Other users' vehicles (search by plate, telephone or alias; public vehicles of an area or near a
// point), the detail of a pick-me-up request and the rescue organisation list.

// A public vehicle; every member is text, numbers included.
struct PublicVehicle : KZModel
{
    QString vehicleId;
    QString longitude;
    QString latitude;
    QString ownerName;
    QString mobilePhone;
    QString licensePlateNo;
    QString serviceType;
    QString serviceTypeDesc;
    QString logoPath;
    QString vehiclePhone;
    QString distance;
    QString direction;
    QString userName;
    QString idName;
    QString onlineStatus;
    QString userId;

    static const FieldTable<PublicVehicle> &fields();
};

// One vehicle found by `searchVehicle4trevlin4personal`.
struct SearchVehicleItem : KZModel
{
    QString objId;
    QString userName;
    QString userId;
    QString idName;
    QString lpno;
    std::optional<double> direction;
    QString vehicleId;
    double speed = 0;
    std::optional<double> onlineStatus;
    std::optional<double> longitude;
    std::optional<double> latitude;
    QString mobile;
    QString picture;
    QString serviceTypeId;

    // The public vehicle the shake navigation shows for it: numbers become their decimal text
    // (3 -> "3", 116.5 -> "116.5"); a number that did not arrive leaves its text null.
    PublicVehicle publicVehicle() const;

    static const FieldTable<SearchVehicleItem> &fields();
};

struct SearchVehicleInfoDetail : KZModel
{
    QJsonArray listStyle; // no element class: kept as it came
    QList<SearchVehicleItem> objList;

    static const FieldTable<SearchVehicleInfoDetail> &fields();
};

struct SearchVehicleInfo : BaseReponse
{
    SearchVehicleInfoDetail detail;
    static const FieldTable<SearchVehicleInfo> &fields();
};

struct PublicVehicleDetail : KZModel
{
    QList<PublicVehicle> vehicleList;
    static const FieldTable<PublicVehicleDetail> &fields();
};

// Reply to `findVehicleList` and `findVehicleListByPoint`.
struct FindVehicleList : BaseReponse
{
    PublicVehicleDetail detail;
    static const FieldTable<FindVehicleList> &fields();
};

// One person with one vehicle of a pick-me-up search or history; every member is text.
struct Item : KZModel
{
    QString userId;
    QString realName;
    QString vehicleId;
    QString lpno;
    QString status;

    static const FieldTable<Item> &fields();
};

struct PickMeUpListDetail : KZModel
{
    QList<Item> dataList;
    static const FieldTable<PickMeUpListDetail> &fields();
};

// Reply to `pickMeUpList` and `searchUserOrVeh`.
struct PickMeUpList : BaseReponse
{
    PickMeUpListDetail detail;
    static const FieldTable<PickMeUpList> &fields();
};

struct PickMeUpDetailDetail : KZModel
{
    QString fromLon;
    QString toLat;
    QString receivedUsre;
    QString fromLat;
    QString toLon;
    QString status;
    QString address;

    static const FieldTable<PickMeUpDetailDetail> &fields();
};

struct PickMeUpDetail : BaseReponse
{
    PickMeUpDetailDetail detail;
    static const FieldTable<PickMeUpDetail> &fields();
};

struct SOSDetail : KZModel
{
    QString name;
    QString phone;
    QString mail;
    QString address;

    static const FieldTable<SOSDetail> &fields();
};

struct SOSListDetail : KZModel
{
    QList<SOSDetail> sosList;
    static const FieldTable<SOSListDetail> &fields();
};

struct GetSOSDeptList : BaseReponse
{
    SOSListDetail detail;
    static const FieldTable<GetSOSDeptList> &fields();
};
