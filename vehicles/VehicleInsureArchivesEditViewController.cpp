/*
 * Edits a copy of the insurance section in a form whose labels and record keys come from the
 * read-only page's insureRows(). The static initializer function fills the record and the insurer
 * list before the form is used, and initialValue() turns the stored insurer code into a name for
 * display. The pickers write their choice back into record(), so the record rather than the field
 * holds what is sent. modifySataticProperty() sends it, and the success handler closes the form,
 * updates the current vehicle and posts refresh_archive. The registration at the end lets the form
 * be created by name from an argument map.
 */
#include "VehicleInsureArchivesEditViewController.h"

#include "ArchiveCodes.h"
#include "NetProtocolDict.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "VehicleInsureArchivesViewController.h"

using namespace Qt::Literals::StringLiterals;

namespace {
using KT = TextField::KeyboardType;
}

VehicleInsureArchivesEditViewController::VehicleInsureArchivesEditViewController(QObject *parent)
    : ArchiveEditViewController(parent)
{
}

VehicleInsureArchivesEditViewController *
VehicleInsureArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(
    const QJsonObject &reply, const QJsonArray &insuranceCorpList)
{
    auto *form = new VehicleInsureArchivesEditViewController;
    // The record and the insurer list must both be set before initialValue() runs, since it looks
    // up the insurer's name from the two together.
    form->setRecord(ArchiveCodes::section(reply, u"insurProperty"_s));
    form->m_insuranceCorpList = insuranceCorpList;
    return form;
}

const QList<ArchiveEditViewController::FieldRow> &VehicleInsureArchivesEditViewController::rows() const
{
    // The entries pair up by position with insureRows(), which supplies the texts left empty here,
    // so both lists must keep the same order and length. The Tag values depend on it too: row 3 is
    // the start date, hence kStartTimeTag 103.
    static const QList<FieldRow> list = withLabels({
        {QString(), QString(), u"请选择投保公司"_s, true},
        {QString(), QString(), u"请输入客户电话"_s, false, KT::PhonePad},
        {QString(), QString(), u"请输入保单号码"_s},
        {QString(), QString(), u"请选择生效日期"_s, true},
        {QString(), QString(), u"请选择到期日期"_s, true},
        {QString(), QString(), u"请输入姓名"_s},
        {QString(), QString(), u"请输入电话"_s, false, KT::PhonePad},
        {QString(), QString(), u"请输入保单详细"_s},
        {QString(), QString(), u"请输入保单其他"_s},
    }, VehicleInsureArchivesViewController::insureRows());
    return list;
}

QString VehicleInsureArchivesEditViewController::initialValue(int row) const
{
    // The record holds the insurer's corpId, not its name. A code that is not in the list gives an
    // empty field while the record keeps the code.
    if (row + kFirstTag == kInsurerTag)
        return VehicleInsureArchivesViewController::insurerName(m_insuranceCorpList,
                                                                 editDict().value(u"insuranceVendor"_s));
    return ArchiveEditViewController::initialValue(row);
}

void VehicleInsureArchivesEditViewController::openPicker(TextField *field)
{
    switch (field->tag()) {
    case kDueTimeTag:
        showDatePicker(u"请选择保单到期日期"_s, field, false, [this](const QString &day) { showUnEnableDate(day); });
        break;
    case kStartTimeTag:
        showDatePicker(u"请选择保单生效日期"_s, field, false, [this](const QString &day) { showEnableDate(day); });
        break;
    case kInsurerTag: {
        // Shows the names in list order; the choice is later mapped back by name, not by position.
        QStringList names;
        for (const QJsonValue &item : m_insuranceCorpList)
            names.append(ArchiveCodes::textOf(item.toObject().value(u"name"_s)));
        showPickerwitharrayWith(names, field);
        break;
    }
    default:
        break;
    }
}

void VehicleInsureArchivesEditViewController::showPickerwitharrayWith(const QStringList &names, TextField *field)
{
    // Done on an empty list leaves the field and the stored insurer as they are: emptying them
    // would erase the insurer on the next save after a failed or empty insurer list.
    const int tag = field ? field->tag() : 0;
    QPointer<TextField> target(field);
    // Kept so that a Done without a choice can put the old text back.
    const QString before = field ? field->text() : QString();
    showStringPicker(u"请选择车险投保公司"_s, names, field, [this, tag, target, before](int index, const QString &text) {
        if (tag != kInsurerTag)
            return;
        if (index < 0) {
            if (target)
                target->setText(before);
            return;
        }
        // A name that is not in the list gives null and removes the key; an insurer without a
        // corpId still stores a value. Of two insurers with the same name, the first one's code is
        // stored.
        const QString code = VehicleInsureArchivesViewController::insurerCode(m_insuranceCorpList, text);
        if (code.isNull())
            record().remove(u"insuranceVendor"_s);
        else
            record().insert(u"insuranceVendor"_s, code);
    });
}

void VehicleInsureArchivesEditViewController::showEnableDate(const QString &day)
{
    // The field may be missing, but the record is updated either way, because the record is what
    // is saved.
    if (TextField *field = rowField(kStartTimeTag))
        field->setText(day);
    record().insert(u"startTime"_s, day);
}

void VehicleInsureArchivesEditViewController::showUnEnableDate(const QString &day)
{
    if (TextField *field = rowField(kDueTimeTag))
        field->setText(day);
    record().insert(u"dueTime"_s, day);
}

void VehicleInsureArchivesEditViewController::scrollForEditingRow(int row)
{
    // Row 5 scrolls to offset 100 and rows 6 to 8 to 220. Earlier rows bring the row three further
    // down to the middle; the largest, 4 + 3 = 7, is still inside the nine rows.
    if (row > 4)
        scrollToOffsetY(row == 5 ? 100 : 220);
    else
        scrollRowTo(row + 3, TableView::ScrollPosition::Middle);
}

bool VehicleInsureArchivesEditViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField *textField, int, int, const QString &)
{
    if (textField->tag() != kStaffPhoneTag)
        return true;
    const QString after = textField->text(); // the field shows the edited text already
    // Clearing the field must stay possible, and back() may not be called on an empty string.
    if (after.isEmpty())
        return true;
    const QChar last = after.back();
    return (last >= u'0' && last <= u'9') || last == u'-';
}

void VehicleInsureArchivesEditViewController::modifySataticProperty()
{
    resignCurrent();
    TextField *vendorPhone = rowField(kVendorPhoneTag);
    // Reads the field, not the record: 20 characters pass, 21 are refused, and an empty telephone
    // passes.
    if (vendorPhone && vendorPhone->text().size() > 20) {
        toast(u"请输入正确客户电话"_s);
        return;
    }
    sendSave(NetProtocolDict::modInsurPropertyByInsureDict(editDict()), -999);
}

void VehicleInsureArchivesEditViewController::refreshPolicyNo()
{
    const VehiclePtr current = currentVehicle();
    // Another vehicle may be current by now, so the number is copied only when the ids match. Both
    // are compared as text.
    if (current && ArchiveCodes::textOf(editDict().value(u"vehicleId"_s)) == current->objId)
        current->policyNo = ArchiveCodes::textOf(editDict().value(u"policyNo"_s));
}

void VehicleInsureArchivesEditViewController::connectionSuccessedWithDictionary(KZHttpConnection *, const QJsonObject &)
{
    hideWindowProgress();
    popSelf();
    refreshPolicyNo();
    // Posted last, so that a listener reading the current vehicle finds the new policy number.
    NotificationCenter::defaultCenter().post(NotificationName::refresh_archive);
}

// Arguments: "reply" (the vehicleProperty reply whose insurance section the form edits) and
// "insuranceCorpList" (the insurer list, a JSON array).
namespace {
// The constant exists to run the registration during static initialization; its value carries
// nothing.
const bool velmorScreen_VehicleInsureArchivesEditViewController = [] {
    ScreenRegistry::registerScreen(u"VehicleInsureArchivesEditViewController"_s, {u"reply"_s, u"insuranceCorpList"_s},
                                   [](const QVariantMap &arguments) {
        return VehicleInsureArchivesEditViewController::initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(
            ScreenRegistry::objectArgument(arguments.value(u"reply"_s)),
            QJsonArray::fromVariantList(arguments.value(u"insuranceCorpList"_s).toList()));
    });
    return true;
}();
} // namespace
