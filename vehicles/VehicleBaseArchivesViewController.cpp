/*
 * Supplies the base section page with its rows from one fixed table: the row index picks a title
 * and a field of basicProperty, and the value is shown raw or turned into display text first.
 * Titles and values go through the same index, so they stay paired. An index outside the table
 * gives an empty title.
 */
#include "VehicleBaseArchivesViewController.h"

#include "ArchiveCodes.h"
#include "ScreenRegistry.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct Row
{
    QString title;
    QString key;
};

// The order matters: rowValue picks its conversion by position and kOwnerPhoneRow is a position
// too. A row added at the top would shift cases 6 to 17 and the constant 12 by one.
const QList<Row> &rows()
{
    static const QList<Row> list = {
        {u"车牌号"_s, u"licensePlateNo"_s},
        {u"车辆别名"_s, u"idName"_s},
        {u"品牌"_s, u"brandName"_s},
        {u"车型"_s, u"productName"_s},
        {u"车款"_s, u"styleName"_s},
        {u"颜色"_s, u"color"_s},
        {u"发动机排量"_s, u"engineDisplacement"_s},
        {u"变速箱类型"_s, u"transmissionType"_s},
        {u"燃油类型"_s, u"fuelType"_s},
        {u"排放标准"_s, u"emissionStd"_s},
        {u"登记车型"_s, u"vehicleType"_s},
        {u"车辆所有者姓名"_s, u"ownerName"_s},
        {u"车辆所有者电话"_s, u"ownerTelephone"_s},
        {u"生产时间"_s, u"produceTime"_s},
        {u"车辆服务属性"_s, u"serviceType"_s},
        {u"车辆上牌时间"_s, u"registTime"_s},
        {u"登记的交管所"_s, u"registAgency"_s},
        {u"当前里程"_s, u"displayDistance"_s},
        {u"车架号"_s, u"vin"_s},
    };
    return list;
}

} // namespace

VehicleBaseArchivesViewController::VehicleBaseArchivesViewController(QObject *parent)
    : ArchiveSectionViewController(parent)
{
}

int VehicleBaseArchivesViewController::rowCount() const
{
    return int(rows().size());
}

QString VehicleBaseArchivesViewController::rowTitle(int row) const
{
    return rows().value(row).title;
}

QRect VehicleBaseArchivesViewController::valueFrame(int tableWidth) const
{
    // With the title at 10 and 120 wide, x is 150; a table 300 wide leaves 130 for the value.
    const int x = titleFrame().x() + titleFrame().width() + 20;
    return QRect(x, 2, tableWidth - 20 - x, 40);
}

QRect VehicleBaseArchivesViewController::tableFrame() const
{
    return QRect(10, 0, viewIfLoaded()->width() - 20, screenHeightLess(80));
}

QString VehicleBaseArchivesViewController::rowValue(int row)
{
    const QString key = rows().value(row).key;
    const QJsonObject basic = record(u"basicProperty"_s);
    const QJsonValue value = basic.value(key);
    const QVariantMap &dict = staticInfoKeyDict();
    switch (row) {
    case 6: {
        const QString text = ArchiveCodes::textOf(value);
        return ArchiveCodes::shownDisplacement(text);
    }
    case 7:
    case 8:
    case 9:
    case 10:
        return ArchiveCodes::nameForCode(dict, key, value);
    case 14: {
        // The member keeps the looked-up name even when empty, and the default goes only to the
        // cell. It changes only when this row is read.
        m_serviceTypeString = ArchiveCodes::nameForCode(dict, key, value);
        return m_serviceTypeString.isEmpty() ? u"车分享"_s : m_serviceTypeString;
    }
    case 17: {
        const QString text = ArchiveCodes::textOf(value);
        return text.isEmpty() ? QString() : text + u"公里"_s;
    }
    default:
        return ArchiveCodes::textOf(value);
    }
}

VELMOR_REGISTER_SCREEN(VehicleBaseArchivesViewController)
