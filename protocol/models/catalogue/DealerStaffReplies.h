#pragma once

#include "BaseReponse.h"

// One adviser of a 4S store.
struct AdviserDetail : KZModel
{
    QString adviserId;
    QString serviceAdviser;
    QString serviceAdviserPost;
    QString serviceAdviserPhone;
    QString serviceAdviserPhoto;
    static const FieldTable<AdviserDetail> &fields();
};

struct ListDetail : KZModel
{
    QList<AdviserDetail> serviceList;
    static const FieldTable<ListDetail> &fields();
};

// A 4S store's service advisers.
struct AdviserList : BaseReponse
{
    ListDetail detail;
    static const FieldTable<AdviserList> &fields();
};

// One partner-business category of a carrier.
struct CarrierPoiType : KZModel
{
    QString recdId;
    QString categoryId;
    QString name;
    QString imageURL;
    static const FieldTable<CarrierPoiType> &fields();
};

struct CarrierPoiTypeListDetail : KZModel
{
    QList<CarrierPoiType> dataList;
    static const FieldTable<CarrierPoiTypeListDetail> &fields();
};

// The reply of `carrierPoiTypeList`.
struct CarrierPoiTypeList : BaseReponse
{
    CarrierPoiTypeListDetail detail;
    static const FieldTable<CarrierPoiTypeList> &fields();
};

// One adviser of a department (`userId` is carried, not shown).
struct stafDetail : KZModel
{
    QString phone;
    QString picUrl;
    QString name;
    QString userId;
    static const FieldTable<stafDetail> &fields();
};

// One department of a 4S store with its advisers.
struct dataListDetail : KZModel
{
    QString deptName;
    QList<stafDetail> staffList;
    static const FieldTable<dataListDetail> &fields();
};

struct QueryStaffListDetail : KZModel
{
    QList<dataListDetail> dataList;
    static const FieldTable<QueryStaffListDetail> &fields();
};

// The reply of `queryStaffList`: the store's advisers by department.
struct QueryStaffList : BaseReponse
{
    QueryStaffListDetail detail;
    static const FieldTable<QueryStaffList> &fields();
};
