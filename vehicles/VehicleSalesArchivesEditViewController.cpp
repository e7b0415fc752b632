/*
 * Edits a copy of the sales section in a form that shares its labels and record keys with the
 * read-only page through salesRows(). The date and loan pickers write their choice into record(),
 * and the loan is stored as a code though the field shows a name. modifySataticProperty() checks
 * the entries one after the other and sends the whole record if none fails. A successful reply
 * closes the form and posts refresh_archive.
 */
#include "VehicleSalesArchivesEditViewController.h"

#include "ArchiveCodes.h"
#include "FenwoldString.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "VehicleSalesArchivesViewController.h"

using namespace Qt::Literals::StringLiterals;

namespace {
using KT = TextField::KeyboardType;
}

VehicleSalesArchivesEditViewController::VehicleSalesArchivesEditViewController(QObject *parent)
    : ArchiveEditViewController(parent)
{
}

VehicleSalesArchivesEditViewController *
VehicleSalesArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDict(const QJsonObject &reply)
{
    auto *form = new VehicleSalesArchivesEditViewController;
    form->setRecord(ArchiveCodes::section(reply, u"salesProperty"_s));
    return form;
}

const QList<ArchiveEditViewController::FieldRow> &VehicleSalesArchivesEditViewController::rows() const
{
    // The entries pair up by position with salesRows(), so a row added or moved there must be
    // added or moved here. The tags follow the same order: row 4 is the purchase date, hence
    // kSaleTimeTag 104.
    static const QList<FieldRow> list = withLabels({
        {QString(), QString(), u"请输入销售公司"_s},
        {QString(), QString(), u"请输入公司电话"_s, false, KT::PhonePad},
        {QString(), QString(), u"请输入销售员"_s},
        {QString(), QString(), u"请输入电话"_s, false, KT::PhonePad},
        {QString(), QString(), u"请选择购买时间"_s, true},
        {QString(), QString(), u"请输入合同单"_s},
        {QString(), QString(), u"请选择是否贷款"_s, true},
    }, VehicleSalesArchivesViewController::salesRows());
    return list;
}

QString VehicleSalesArchivesEditViewController::initialValue(int row) const
{
    // The record holds the loan code, so it is shown through the same salesLoanText() as on the
    // read-only page.
    if (row + kFirstTag == kLoanTag)
        return salesLoanText(staticInfoKeyDict(), editDict().value(u"payByLoan"_s));
    return ArchiveEditViewController::initialValue(row);
}

void VehicleSalesArchivesEditViewController::openPicker(TextField *field)
{
    if (field->tag() == kLoanTag)
        showPickerwitharrayWith({u"是"_s, u"否"_s}, field);
    else if (field->tag() == kSaleTimeTag)
        showDatePicker(u"请选择车辆购买时间"_s, field, true, [this](const QString &day) { showDate(day); });
}

void VehicleSalesArchivesEditViewController::showPickerwitharrayWith(const QStringList &names, TextField *field)
{
    // The tag is copied now, so the callback does not need the field to exist any more.
    const int tag = field ? field->tag() : 0;
    showStringPicker(u"请选择是否贷款"_s, names, field, [this, tag](int, const QString &text) {
        // The picker gives a name; the record needs the payByLoan code that the static info
        // dictionary has for it.
        if (tag == kLoanTag)
            ArchiveCodes::storeCodeForName(record(), staticInfoKeyDict(), u"payByLoan"_s, u"payByLoan"_s, text);
    });
}

void VehicleSalesArchivesEditViewController::showDate(const QString &day)
{
    // The record takes the date even when the row's field is missing.
    if (TextField *field = rowField(kSaleTimeTag))
        field->setText(day);
    record().insert(u"saleTime"_s, day);
}

void VehicleSalesArchivesEditViewController::scrollForEditingRow(int row)
{
    // Row 3 scrolls to offset 100 and rows 4 to 6 to 200. Rows 0 to 2 bring the row three further
    // down to the middle, at most 2 + 3 = 5 of the rows 0 to 6.
    if (row > 2)
        scrollToOffsetY(row == 3 ? 100 : 200);
    else
        scrollRowTo(row + 3, TableView::ScrollPosition::Middle);
}

void VehicleSalesArchivesEditViewController::modifySataticProperty()
{
    resignCurrent();
    TextField *staffPhone = rowField(kStaffPhoneTag);
    // The first failed check shows its message and nothing is sent. The company and the contract
    // number are read from the record, the telephone from its field, where 20 characters pass and
    // 21 do not.
    if (Fenwold::String::isStringEmpty(editDict().value(u"salerVendor"_s)))
        toast(u"请输入车辆销售公司"_s);
    else if (staffPhone && staffPhone->text().size() > 20)
        toast(u"请输入正确销售员电话"_s);
    else if (Fenwold::String::isStringEmpty(editDict().value(u"saleContractNo"_s)))
        toast(u"请输入合同单号码"_s);
    else
        sendSave(NetProtocolDict::modSalesPropertyBySaleDict(editDict()), -999);
}

void VehicleSalesArchivesEditViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    hideWindowProgress();
    popSelf();
    // Tells the listeners to refresh the archive once the form has been popped.
    NotificationCenter::defaultCenter().post(NotificationName::refresh_archive);
}

// Argument "reply": the vehicleProperty reply whose sales section the form edits.
namespace {
// Runs the registration during static initialization, so that the form can be created by name with
// its "reply" argument.
const bool velmorScreen_VehicleSalesArchivesEditViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleSalesArchivesEditViewController"_s, {u"reply"_s},
                                   [](const QVariantMap &arguments) {
        return VehicleSalesArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDict(
            ScreenRegistry::objectArgument(arguments.value(u"reply"_s)));
    });
    return true;
}();
} // namespace
