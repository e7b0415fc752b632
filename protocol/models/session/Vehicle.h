#pragma once

#include "ModelMapper.h"

#include <QMetaType>
#include <QStringList>
#include <memory>

// One of the user's vehicles: an element of the vehicle list, the default vehicle of the login
// reply, or a vehicle a screen makes for a position it shows. The session shares one record
// between its current vehicle and its vehicle list (VehiclePtr), so an edit made through either
// is seen by both.
struct Vehicle : KZModel
{
    QString objId;
    int objType = 0;
    QString idName;
    QString color;
    QString corpName;
    QString curUser;
    QString curUserPhone;
    float direction = 0;
    QString hasExtStatus;
    int invisibleStatus = 0;
    int isBind = 0;
    int isOwner = 0;
    int ispublic = 0;
    float latitude = 0;
    float longitude = 0;
    QString lpno;
    QString offlineTime;
    int onlineStatus = 0; // -1 no position, 0 offline, 1 stationary, 2 moving
    QString picture;      // icon file name under SystemInit::VecIconPath()
    int posMethod = 0;
    QString posTime;
    QString productName;
    QString serviceTypeDesc;
    float speed = 0; // km/h
    QString rescuePhone;
    QString designateDriverPhone;
    QString insurancePhone;
    QString consultPhone;
    QString authName;
    QString authId;
    QString productId;
    QString vin;
    QString engineNumber;
    QString policyNo;
    QString vspId;
    QString vspName;
    QString brandId;
    QString brandName;
    int existsContract = 0;
    int contractOverdue = 0;
    QString contractEndDate;
    QString contractStartDate;
    QString serviceTypeName;
    QString styleId;
    QString styleName;
    QString displacement;
    QString transmissionType; // decimal position in transmissionArray()
    QString dashboardMileage;
    QString registTime;
    QString displayDistance;
    QString haveAuth; // integer as text; not 0 offers the in-car WiFi entry

    static const FieldTable<Vehicle> &fields();

    // `idName` unless it is blank, else `lpno`.
    QString displayName() const;

    // The transmission texts, in code order 0..4.
    static QStringList transmissionArray();
    // The transmission text of a code, "--" outside 0..4.
    static QString transmissionTypeDes(int type);
    // 1 front, 2 rear, 3 four-wheel drive; "--" for any other code.
    static QString driveModeDes(int code);
};

using VehiclePtr = std::shared_ptr<Vehicle>;
Q_DECLARE_METATYPE(VehiclePtr)

// What every vehicle record shows as its name: the alias unless it is blank, else the plate.
QString vehicleDisplayName(const QString &idName, const QString &lpno);
