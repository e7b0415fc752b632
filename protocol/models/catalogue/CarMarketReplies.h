#pragma once

#include "BaseReponse.h"

#include <QJsonArray>

#include <optional>

// The car market: brands, car models (series), car types, used cars and rental cars.

// A brand; `id` fills both `id` and `objectId`.
struct Brand : KZModel
{
    QString sortTag;
    QString logoPath;
    QString name;
    QString id;

    static const FieldTable<Brand> &fields();
};

struct VehicleBrandInfoDetail : KZModel
{
    QList<Brand> dataList;  // brand list screen (`cmsGetBrandInfo`)
    QList<Brand> brandList; // used-car sale form (`vehicleBrandInfo`)

    static const FieldTable<VehicleBrandInfoDetail> &fields();
};

struct VehicleBrandInfo : BaseReponse
{
    VehicleBrandInfoDetail detail;
    static const FieldTable<VehicleBrandInfo> &fields();
};

struct ProductInfo : KZModel
{
    QString name;
    QString id;

    static const FieldTable<ProductInfo> &fields();
};

struct VehicleProductInfoDetail : KZModel
{
    QList<ProductInfo> productList;
    static const FieldTable<VehicleProductInfoDetail> &fields();
};

struct VehicleProductInfo : BaseReponse
{
    VehicleProductInfoDetail detail;
    static const FieldTable<VehicleProductInfo> &fields();
};

// "暂无报价" when the price text is blank, else the text made by `format` with the price.
QString carPriceText(const QString &price, const char *format);

// A series; its identifier is `objectId` (from `id`).
struct Series : KZModel
{
    QString allSpell;
    QString brand;
    QString brandId;
    QString displacementList;
    QString eName;
    QString pk;
    QString imageUrl;
    QString imageUrl2;
    QString indexLetter;
    QString level;
    std::optional<double> maxPrice;
    std::optional<double> minPrice;
    QString name;
    QString parentName;
    QString priceRange;
    QString galleryImageCount;

    QString priceRangeText() const { return carPriceText(priceRange, "%1"); }

    static const FieldTable<Series> &fields();
};

struct VehicleSeriesInfoDetail : KZModel
{
    QList<Series> dataList;
    static const FieldTable<VehicleSeriesInfoDetail> &fields();
};

struct VehicleSeriesInfo : BaseReponse
{
    VehicleSeriesInfoDetail detail;
    static const FieldTable<VehicleSeriesInfo> &fields();
};

// One car type of a series.
struct Car : KZModel
{
    QString styleId;
    QString styleYear;
    QString styleName;
    QString recommondPrice; // ten thousands of yuan
    QString merchantPrice;  // ten thousands of yuan
    QString priceRange;
    QJsonObject detailDict;

    QString recommondPriceText() const { return carPriceText(recommondPrice, "%1万"); }
    QString merchantPriceText() const { return carPriceText(merchantPrice, "%1万"); }

    static const FieldTable<Car> &fields();
};

struct VehicleTypeInfoDetail : KZModel
{
    QList<Car> dataList;
    static const FieldTable<VehicleTypeInfoDetail> &fields();
};

struct VehicleTypeInfo : BaseReponse
{
    VehicleTypeInfoDetail detail;
    static const FieldTable<VehicleTypeInfo> &fields();
};

struct UsedCar : KZModel
{
    QString picUrl;
    QString recUid;
    QString productName;
    QString marketPrice;
    QString vehicleStyle;
    QString color;
    QString price;
    QString cityName;
    QString age;
    int distanceRun = 0; // km
    QString publishTime;
    QString status;
    QString mobilePhone;
    QString corpName;
    QString source;

    // The mileage in ten thousands of km: "%g 万公里" (125000 -> "12.5 万公里").
    QString distanceRunText() const;

    static const FieldTable<UsedCar> &fields();
};

struct UsedVehicleDetail : KZModel
{
    QList<UsedCar> vehicleList;
    static const FieldTable<UsedVehicleDetail> &fields();
};

struct UsedVehicleInfo : BaseReponse
{
    UsedVehicleDetail detail;
    static const FieldTable<UsedVehicleInfo> &fields();
};

// The element class of `UsedCarDetail::picUrl`; it has no members of its own.
struct PicUrlArray : KZModel
{
    static const FieldTable<PicUrlArray> &fields();
};

struct UsedCarDetail : KZModel
{
    QString recUid;
    QString productName;
    QString cityName;
    QString price;
    QString marketPrice;
    QString licenseDate;
    QString displacement;
    QString color;
    QString innerColor;
    QString producingArea;
    QString producingDate;
    QString vehicleDesc;
    QString note;
    QString publishTime;
    QString mobilephone;
    QString deptId;
    QString source;
    // Object elements become `PicUrlArray` models (written back as such); the addresses come as
    // text elements, which are kept as they are, like every other element.
    QJsonArray picUrl;
    int driveType = 0;
    int age = 0;
    int distanceRun = 0;
    int transmissionType = 0;

    // The text elements of `picUrl`: the addresses of the pictures, in order.
    QStringList picUrls() const;

    static const FieldTable<UsedCarDetail> &fields();
};

struct UsedVehicleDetailInfo : BaseReponse
{
    UsedCarDetail detail;
    static const FieldTable<UsedVehicleDetailInfo> &fields();
};

struct LeaseCar : KZModel
{
    QString recUid;
    QString ipno;
    QString productName;
    QString cityName;
    QString color;
    QString engineDisplacement;
    QString picUrl;
    QString dailyRentPrice;
    QString deposit;
    QString status;
    QString mobilephone;
    QString corpName;
    QString deptName;

    // "--" when blank; as it is when it ends with "T"; else followed by "L".
    QString engineDisplacementText() const;

    static const FieldTable<LeaseCar> &fields();
};

struct LeaseVehicleDetail : KZModel
{
    QList<LeaseCar> vehicleList;
    static const FieldTable<LeaseVehicleDetail> &fields();
};

struct LeaseVehicleInfo : BaseReponse
{
    LeaseVehicleDetail detail;
    static const FieldTable<LeaseVehicleInfo> &fields();
};

struct LeaseCarDetail : KZModel
{
    QString recUid;
    QString productName;
    QString cityName;
    QString vehicleDesc;
    QString color;
    QString engineDisplacement;
    int driveMode = 0;
    int transmissionType = 0;
    QString dailyRentPrice;
    QString monthRentPrice;
    QString timeoutPrice;
    QString mileoutPrice;
    QString deposit;
    QStringList picUrl;
    QString note;
    QString corpName;
    QString mobilephone;
    QString deptName;

    static const FieldTable<LeaseCarDetail> &fields();
};

struct LeaseVehicleDetailInfo : BaseReponse
{
    LeaseCarDetail detail;
    static const FieldTable<LeaseVehicleDetailInfo> &fields();
};
