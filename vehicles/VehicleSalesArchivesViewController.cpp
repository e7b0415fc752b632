/*
 * Shows the sales record as a read-only list whose titles, keys and row count come from
 * salesRows(), the table the edit form shares. salesLoanText() turns the loan code into text for
 * both.
 */
#include "VehicleSalesArchivesViewController.h"

#include "ArchiveCodes.h"
#include "ScreenRegistry.h"

using namespace Qt::Literals::StringLiterals;

VehicleSalesArchivesViewController::VehicleSalesArchivesViewController(QObject *parent)
    : ArchiveSectionViewController(parent)
{
}

const QList<std::pair<QString, QString>> &VehicleSalesArchivesViewController::salesRows()
{
    // The position is the row number: rowValue() treats row 6 as the loan, and isPhoneRow() names
    // rows 1 and 3.
    static const QList<std::pair<QString, QString>> list = {
        {u"车辆销售公司"_s, u"salerVendor"_s},   {u"销售公司电话"_s, u"salerPhone"_s},
        {u"销售员"_s, u"salerStaff"_s},          {u"销售员电话"_s, u"salerStaffPhone"_s},
        {u"车辆购买时间"_s, u"saleTime"_s},      {u"销售合同单号码"_s, u"saleContractNo"_s},
        {u"是否贷款"_s, u"payByLoan"_s},
    };
    return list;
}

QString salesLoanText(const QVariantMap &staticInfoKeyDict, const QJsonValue &code)
{
    const QString name = ArchiveCodes::nameForCode(staticInfoKeyDict, u"payByLoan"_s, code);
    // A code the dictionary does not know stays visible as it is instead of leaving the row blank.
    return name.isEmpty() ? ArchiveCodes::textOf(code) : name;
}

QString VehicleSalesArchivesViewController::rowValue(int row)
{
    const QJsonValue value = record(u"salesProperty"_s).value(salesRows().value(row).second);
    if (row == 6)
        return salesLoanText(staticInfoKeyDict(), value);
    return ArchiveCodes::textOf(value);
}

VELMOR_REGISTER_SCREEN(VehicleSalesArchivesViewController)
