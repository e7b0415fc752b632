/*
 * Shows the insurance record as a read-only list of label and value rows. insureRows() is the one
 * table behind the titles, the record keys and the row count, and the edit form builds its rows
 * from it as well. insurerName() and insurerCode() translate between the stored corpId and the
 * displayed name in both directions, for this page and for the form.
 */
#include "VehicleInsureArchivesViewController.h"

#include "ArchiveCodes.h"
#include "Geometry.h"
#include "ScreenRegistry.h"

using namespace Qt::Literals::StringLiterals;

VehicleInsureArchivesViewController::VehicleInsureArchivesViewController(QObject *parent)
    : ArchiveSectionViewController(parent)
{
}

const QList<std::pair<QString, QString>> &VehicleInsureArchivesViewController::insureRows()
{
    // The position is the row number: rowValue() treats row 0 as the insurer, isPhoneRow() names
    // rows 1 and 6, and the edit form's tags count from the same order.
    static const QList<std::pair<QString, QString>> list = {
        {u"车险投保公司"_s, u"insuranceVendor"_s}, {u"客户电话"_s, u"vendorPhone"_s},
        {u"车险保单号码"_s, u"policyNo"_s},        {u"保单生效日期"_s, u"startTime"_s},
        {u"保单到期日期"_s, u"dueTime"_s},         {u"理赔员姓名"_s, u"serviceStaff"_s},
        {u"理赔员电话"_s, u"serviceStaffPhone"_s}, {u"保单详细信息"_s, u"policyDetail"_s},
        {u"保单其他说明"_s, u"note"_s},
    };
    return list;
}

QString VehicleInsureArchivesViewController::insurerName(const QJsonArray &list, const QJsonValue &code)
{
    const QString text = ArchiveCodes::textOf(code);
    // Without this, an empty code would match an insurer that has no corpId and show its name.
    if (text.isEmpty())
        return QString();
    for (const QJsonValue &item : list) {
        const QJsonObject corp = item.toObject();
        if (ArchiveCodes::textOf(corp.value(u"corpId"_s)) == text)
            return ArchiveCodes::textOf(corp.value(u"name"_s));
    }
    return QString();
}

QString VehicleInsureArchivesViewController::insurerCode(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &item : list) {
        const QJsonObject corp = item.toObject();
        if (ArchiveCodes::textOf(corp.value(u"name"_s)) == name) {
            const QString code = ArchiveCodes::textOf(corp.value(u"corpId"_s));
            // Keeps an insurer found without a corpId apart from a name that was not found, which
            // returns null below.
            return code.isNull() ? u""_s : code;
        }
    }
    return QString();
}

QRect VehicleInsureArchivesViewController::tableFrame() const
{
    QRect frame = ArchiveSectionViewController::tableFrame();
    frame.setHeight(screenHeightLess(Geometry::statusBarHeight + Geometry::navigationBarHeight + 30));
    return frame;
}

QString VehicleInsureArchivesViewController::rowValue(int row)
{
    // A row outside the table gives an empty pair and so an empty key, not a failed access.
    const QJsonValue value = record(u"insurProperty"_s).value(insureRows().value(row).second);
    if (row == 0)
        return insurerName(m_insuranceCorpList, value);
    return ArchiveCodes::textOf(value);
}

VELMOR_REGISTER_SCREEN(VehicleInsureArchivesViewController)
