#pragma once

#include "ArchiveEditViewController.h"

// The sales edit form: seven rows (tags 100–106) over a copy of salesProperty; the purchase date
// up to today, the loan "是"/"否" mapped to its payByLoan code; "  保存  " checks the company, the
// salesperson's telephone (at most 20 characters) and the contract number, sends
// modSalesProperty, closes and posts refresh_archive.
class VehicleSalesArchivesEditViewController : public ArchiveEditViewController
{
    Q_OBJECT
public:
    enum Tag { kVendorTag = 100, kStaffPhoneTag = 103, kSaleTimeTag = 104, kContractTag = 105, kLoanTag = 106 };

    explicit VehicleSalesArchivesEditViewController(QObject *parent = nullptr);
    static VehicleSalesArchivesEditViewController *initVehicleStaticPropertyEditViewControllerWithDict(
        const QJsonObject &reply);

    void modifySataticProperty() override;
    void showDate(const QString &day);
    void showPickerwitharrayWith(const QStringList &names, TextField *field);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;

protected:
    const QList<FieldRow> &rows() const override;
    QString formTitle() const override { return QStringLiteral("修改销售信息"); }
    QString initialValue(int row) const override;
    void openPicker(TextField *field) override;
    void scrollForEditingRow(int row) override;
    qreal keyboardShownContentHeight() const override { return 550; }
    qreal keyboardHiddenContentHeight() const override { return 348; }
};
