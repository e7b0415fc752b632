/*
 * Maps the replies about dealer news, activities, store scope, store details and reservations onto
 * their structs, and turns a few raw codes and times into display text. A field table pairs keys
 * with members; the reply structs hold a detail object, which for the list replies holds the
 * elements. News and activities share their tables through common bases, so a key changed there
 * changes for both. The text helpers work on the members as they stand and store nothing, so they
 * can be called at any time after a reply has been read.
 */
#include "DealerContentReplies.h"

#include "CatalogueTables.h"

#include <QDateTime>

namespace {

// Both scopes are text members, so the code is compared as text and not as a number.
const QString kHiddenScope = QStringLiteral("2");

} // namespace

// Hiding needs an exact "2". Any other text, including an empty scope when the store sent none,
// leaves the selector visible.
bool CmsDeptScopeDetail::showsActivityScope() const
{
    return activityScope != kHiddenScope;
}

bool CmsDeptScopeDetail::showsCarsOnsaleScope() const
{
    return carsOnsaleScope != kHiddenScope;
}

const FieldTable<CmsDeptScopeDetail> &CmsDeptScopeDetail::fields()
{
    static const FieldTable<CmsDeptScopeDetail> table = FieldTable<CmsDeptScopeDetail>()
        .text("activityScope", &CmsDeptScopeDetail::activityScope)
        .text("carsOnsaleScope", &CmsDeptScopeDetail::carsOnsaleScope);
    return table;
}
VELMOR_REGISTER_MODEL(CmsDeptScopeDetail)
VELMOR_DETAIL_REPLY(CmsDeptScope)

const FieldTable<CmsInfoItem> &CmsInfoItem::fields()
{
    static const FieldTable<CmsInfoItem> table = FieldTable<CmsInfoItem>()
        .text("infoId", &CmsInfoItem::infoId)
        .text("infoStatus", &CmsInfoItem::infoStatus)
        .text("infoTitle", &CmsInfoItem::infoTitle)
        .text("smallImgUrl", &CmsInfoItem::smallImgUrl)
        .text("publishTime", &CmsInfoItem::publishTime)
        .text("expireTime", &CmsInfoItem::expireTime)
        .text("carrierDeptName", &CmsInfoItem::carrierDeptName);
    return table;
}

// News1 adds no members to CmsInfoItem, so the base table covers it completely. A member added to
// News1 itself could not be listed in that table and would need one of its own.
VELMOR_SAME_FIELDS_AS(News1, CmsInfoItem)
VELMOR_SAME_FIELDS_AS(MarketActivity, CmsInfoItem)

VELMOR_LIST_DETAIL(VehicleInfoListDetail, dataList)
VELMOR_DETAIL_REPLY(VehicleInfoList)

VELMOR_LIST_DETAIL(MarketActivityListDetial, dataList)
VELMOR_DETAIL_REPLY(MaketActivityList)

const FieldTable<CmsContentPart> &CmsContentPart::fields()
{
    static const FieldTable<CmsContentPart> table = FieldTable<CmsContentPart>()
        .text("contentType", &CmsContentPart::contentType)
        .text("contentString", &CmsContentPart::contentString)
        .text("imgWidth", &CmsContentPart::imgWidth)
        .text("imgHeight", &CmsContentPart::imgHeight);
    return table;
}
VELMOR_SAME_FIELDS_AS(InfoContent, CmsContentPart)
VELMOR_SAME_FIELDS_AS(content, CmsContentPart)

QString cmsPublishTimeText(const QString &publishTime)
{
    // The whole text must match the pattern: "2015-03-09 08:05" gives "3/9  08:05", while the same
    // time with seconds appended is invalid and gives an empty text. Month and day lose their
    // leading zeros, hours and minutes keep them.
    const QDateTime time = QDateTime::fromString(publishTime, QStringLiteral("yyyy-MM-dd HH:mm"));
    return time.isValid() ? time.toString(QStringLiteral("M/d  HH:mm")) : QStringLiteral("");
}

// The table comes from the CmsInfoDetail template, instantiated with the content part type of news
// here and of activities below. Its department key is carrierDepteName, whereas the list items use
// carrierDeptName.
VELMOR_SAME_FIELDS_AS(infoDetail, CmsInfoDetail<InfoContent>)
VELMOR_DETAIL_REPLY(VehicleInfoDetail)
VELMOR_SAME_FIELDS_AS(activityDetail, CmsInfoDetail<content>)
VELMOR_DETAIL_REPLY(MarketActivityDetail)

const FieldTable<DepartmentDetailDetail> &DepartmentDetailDetail::fields()
{
    using D = DepartmentDetailDetail;
    static const FieldTable<D> table = FieldTable<D>()
        .text("deptName", &D::deptName)
        .text("contactPerson", &D::contactPerson)
        .text("contactPersonPhone", &D::contactPersonPhone)
        .text("longitude", &D::longitude)
        .text("latitude", &D::latitude)
        .text("salePhone", &D::salePhone)
        .text("servicePhone", &D::servicePhone)
        .text("picUrl", &D::picUrl)
        .text("deptNote", &D::deptNote)
        .text("address", &D::address)
        .text("distance", &D::distance);
    return table;
}
VELMOR_REGISTER_MODEL(DepartmentDetailDetail)
VELMOR_DETAIL_REPLY(DepartmentDetail)

QString Record::bookTypeText() const
{
    // Built once on the first call and shared by later calls, as a list may ask for this text once
    // per row.
    static const QHash<QString, QString> texts{
        {QStringLiteral("1"), QStringLiteral("预约类型: 维修预约")},
        {QStringLiteral("2"), QStringLiteral("预约类型: 保养预约")},
        {QStringLiteral("3"), QStringLiteral("预约类型: 保险预约")},
        {QStringLiteral("4"), QStringLiteral("预约类型: 年审预约")},
    };
    // An unknown type yields an empty text without the label in front, so nothing misleading is
    // shown.
    return texts.value(bookType, QStringLiteral(""));
}

QString Record::statusText() const
{
    if (status == u"1")
        return QStringLiteral("预约状态: 成功预约");
    if (status == u"2")
        return QStringLiteral("预约状态: 放弃预约");
    // Unlike the booking type, an unknown or empty status still gets a text: whatever is neither
    // "1" nor "2" counts as still being booked.
    return QStringLiteral("预约状态: 预约中");
}

const FieldTable<Record> &Record::fields()
{
    // The codes stay text for the two helpers above; hiddenIcon and showDateLabel are bool members
    // that start as false, hence flag instead of text.
    static const FieldTable<Record> table = FieldTable<Record>()
        .text("bookType", &Record::bookType)
        .text("authName", &Record::authName)
        .text("bookDate", &Record::bookDate)
        .text("logoPath", &Record::logoPath)
        .text("serviceTime", &Record::serviceTime)
        .text("status", &Record::status)
        .flag("hiddenIcon", &Record::hiddenIcon)
        .flag("showDateLabel", &Record::showDateLabel);
    return table;
}
VELMOR_REGISTER_MODEL(Record)

VELMOR_LIST_DETAIL(OrderHistoryDetail, list)
VELMOR_DETAIL_REPLY(OrderHistory)

const FieldTable<Car4sStore> &Car4sStore::fields()
{
    // storeList is a raw QJsonArray with no element struct, so it is mapped with values and not
    // with list.
    static const FieldTable<Car4sStore> table = FieldTable<Car4sStore>()
        .text("cityId", &Car4sStore::cityId)
        .text("cityName", &Car4sStore::cityName)
        .values("storeList", &Car4sStore::storeList);
    return table;
}
VELMOR_REGISTER_MODEL(Car4sStore)
