#pragma once

#include "BaseReponse.h"

#include <QJsonArray>

// Dealer news and activities with their details, the store's content scope, a store's
// introduction and the history of service reservations.

struct CmsDeptScopeDetail : KZModel
{
    QString activityScope;
    QString carsOnsaleScope;

    // The lists hide their scope selector when the store's scope is "2".
    bool showsActivityScope() const;
    bool showsCarsOnsaleScope() const;

    static const FieldTable<CmsDeptScopeDetail> &fields();
};

struct CmsDeptScope : BaseReponse
{
    CmsDeptScopeDetail detail;
    static const FieldTable<CmsDeptScope> &fields();
};

// The members shared by a news item and an activity of `cmsInfoListV1`.
struct CmsInfoItem : KZModel
{
    QString infoId;
    QString infoStatus;
    QString infoTitle;
    QString smallImgUrl;
    QString publishTime;
    QString expireTime;
    QString carrierDeptName;

    static const FieldTable<CmsInfoItem> &fields();
};

struct News1 : CmsInfoItem
{
    static const FieldTable<News1> &fields();
};

struct VehicleInfoListDetail : KZModel
{
    QList<News1> dataList;
    static const FieldTable<VehicleInfoListDetail> &fields();
};

// The news list.
struct VehicleInfoList : BaseReponse
{
    VehicleInfoListDetail detail;
    static const FieldTable<VehicleInfoList> &fields();
};

struct MarketActivity : CmsInfoItem
{
    static const FieldTable<MarketActivity> &fields();
};

struct MarketActivityListDetial : KZModel
{
    QList<MarketActivity> dataList;
    static const FieldTable<MarketActivityListDetial> &fields();
};

// The activity list.
struct MaketActivityList : BaseReponse
{
    MarketActivityListDetial detail;
    static const FieldTable<MaketActivityList> &fields();
};

// The members shared by a content part of a news item and of an activity.
struct CmsContentPart : KZModel
{
    QString contentType;
    QString contentString;
    QString imgWidth;
    QString imgHeight;

    static const FieldTable<CmsContentPart> &fields();
};

struct InfoContent : CmsContentPart
{
    static const FieldTable<InfoContent> &fields();
};

struct content : CmsContentPart
{
    static const FieldTable<content> &fields();
};

// "yyyy-MM-dd HH:mm" shown as "M/d  HH:mm"; empty when the text holds no such time.
QString cmsPublishTimeText(const QString &publishTime);

// The members shared by the detail of a news item and of an activity; `Part` is the class of the
// content parts.
template <class Part> struct CmsInfoDetail : KZModel
{
    QString infoTitle;
    QString carrierDepteName;
    QString publishTime;
    QString expireTime;
    QList<Part> infoContent;
    QString infoUrl;

    QString publishTimeText() const { return cmsPublishTimeText(publishTime); }

    static const FieldTable<CmsInfoDetail> &fields()
    {
        static const FieldTable<CmsInfoDetail> table = FieldTable<CmsInfoDetail>()
            .text("infoTitle", &CmsInfoDetail::infoTitle)
            .text("carrierDepteName", &CmsInfoDetail::carrierDepteName)
            .text("publishTime", &CmsInfoDetail::publishTime)
            .text("expireTime", &CmsInfoDetail::expireTime)
            .list("infoContent", &CmsInfoDetail::infoContent)
            .text("infoUrl", &CmsInfoDetail::infoUrl);
        return table;
    }
};

struct infoDetail : CmsInfoDetail<InfoContent>
{
    static const FieldTable<infoDetail> &fields();
};

// The news detail (`cmsInfoDetail`).
struct VehicleInfoDetail : BaseReponse
{
    infoDetail detail;
    static const FieldTable<VehicleInfoDetail> &fields();
};

struct activityDetail : CmsInfoDetail<content>
{
    static const FieldTable<activityDetail> &fields();
};

// The activity detail (`cmsInfoDetail`).
struct MarketActivityDetail : BaseReponse
{
    activityDetail detail;
    static const FieldTable<MarketActivityDetail> &fields();
};

struct DepartmentDetailDetail : KZModel
{
    QString deptName;
    QString contactPerson;
    QString contactPersonPhone;
    QString longitude;
    QString latitude;
    QString salePhone;
    QString servicePhone;
    QString picUrl;
    QString deptNote;
    QString address;
    QString distance;

    static const FieldTable<DepartmentDetailDetail> &fields();
};

struct DepartmentDetail : BaseReponse
{
    DepartmentDetailDetail detail;
    static const FieldTable<DepartmentDetail> &fields();
};

// One service reservation.
struct Record : KZModel
{
    QString bookType;
    QString authName;
    QString bookDate;
    QString logoPath;
    QString serviceTime;
    QString status;
    bool hiddenIcon = false;
    bool showDateLabel = false;

    // "预约类型: 维修预约" ... for the types "1" to "4"; empty for any other type.
    QString bookTypeText() const;
    // "预约状态: 成功预约" for "1", "预约状态: 放弃预约" for "2", else "预约状态: 预约中".
    QString statusText() const;

    static const FieldTable<Record> &fields();
};

struct OrderHistoryDetail : KZModel
{
    QList<Record> list;
    static const FieldTable<OrderHistoryDetail> &fields();
};

// The reservation history (`onlineBookingHis`).
struct OrderHistory : BaseReponse
{
    OrderHistoryDetail detail;
    static const FieldTable<OrderHistory> &fields();
};

// The stores of a city; a plain value that nothing fills from a reply.
struct Car4sStore : KZModel
{
    QString cityId;
    QString cityName;
    QJsonArray storeList;

    static const FieldTable<Car4sStore> &fields();
};
