#pragma once

#include "BaseReponse.h"

#include <optional>

// Merchants and businesses near the user, and points of interest.

// One element of the `dataList` of the `reserveMerchantList` reply (no reply class of its own).
struct SpecialServiceInfo : KZModel
{
    QString merchantId;
    QString merchantName;
    QString deptId;
    QString deptName;
    QString officeTime;
    QString contact;
    QString email;
    QString logoUrl;
    QString evaluate;
    QString address;
    QString longitude;
    QString latitude;
    QString distance;
    QString telephone;
    QString merchantDesc;
    QString collectStatus;
    QStringList serviceList;

    static const FieldTable<SpecialServiceInfo> &fields();
};

// One business of `findBusinessList`; the keys with underscores are the wire names.
struct FindBusinessDetail : KZModel
{
    QString business_id;
    QString name;
    QString branch_name;
    QString address;
    QString telephone;
    QString city;
    QString latitude;
    QString longitude;
    QString avg_rating;
    QString rating_img_url;
    QString rating_s_img_url;
    QString product_grade;
    QString decoration_grade;
    QString service_grade;
    QString product_score;
    QString decoration_score;
    QString service_score;
    QString avg_price;
    QString review_count;
    QString review_list_url;
    QString distance; // metres
    QString business_url;
    QString photo_url;
    QString s_photo_url;
    QString photo_count;
    QString photo_list_url;
    QString has_coupon;
    QString coupon_id;
    QString coupon_description;
    QString coupon_url;
    QString has_deal;
    QString deal_count;
    QString has_online_reservation;
    QString online_reservation_url;
    QString isFav;
    QString favId;

    // "距您%.2f公里": the distance in kilometres (2350 -> "距您2.35公里").
    QString distanceText() const;

    static const FieldTable<FindBusinessDetail> &fields();
};

struct FindBusinessDetailList : KZModel
{
    QList<FindBusinessDetail> dataList;
    static const FieldTable<FindBusinessDetailList> &fields();
};

struct FindBusinessList : BaseReponse
{
    FindBusinessDetailList detail;
    static const FieldTable<FindBusinessList> &fields();
};

struct POIDetail : KZModel
{
    QString poiId;
    QString name;
    QString displayTip;
    QString address;
    QString telephone;
    QString logoPic;
    QString website;
    QString category;
    QString categoryDesc;
    double longitude = 0;
    double latitude = 0;
    std::optional<double> distance;
    QString detail;
    std::optional<double> isVendor; // sent back with the detail request only when it came

    static const FieldTable<POIDetail> &fields();
};

struct POIList : KZModel
{
    QList<POIDetail> POIArray;
    static const FieldTable<POIList> &fields();
};

struct POISearchDistance : BaseReponse
{
    POIList detail;
    static const FieldTable<POISearchDistance> &fields();
};

// A merchant's service department (`serviceDeptDetail`); `note` breaks lines with "\r\n".
struct InfoDetail : KZModel
{
    QString deptId;
    QString deptName;
    QString contactPhone;
    QString address;
    QString type;
    QString note;

    static const FieldTable<InfoDetail> &fields();
};

struct DeptDetail : BaseReponse
{
    InfoDetail detail;
    static const FieldTable<DeptDetail> &fields();
};
