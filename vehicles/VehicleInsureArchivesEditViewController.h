#pragma once

#include "ArchiveEditViewController.h"

#include <QJsonArray>

// The insurance edit form: nine rows (tags 100–108) over a copy of insurProperty; the insurer
// from the archive page's insurer list, two dates without limits, the adjuster's telephone taking
// only texts that end in a digit or "-"; "  保存  " checks the customer telephone (at most 20
// characters), sends modInsurProperty, closes, keeps the current vehicle's policy number in step
// and posts refresh_archive.
class VehicleInsureArchivesEditViewController : public ArchiveEditViewController
{
    Q_OBJECT
public:
    enum Tag {
        kInsurerTag = 100,
        kVendorPhoneTag = 101,
        kStartTimeTag = 103,
        kDueTimeTag = 104,
        kStaffPhoneTag = 106,
    };

    explicit VehicleInsureArchivesEditViewController(QObject *parent = nullptr);
    static VehicleInsureArchivesEditViewController *initVehicleStaticPropertyEditViewControllerWithDictWithinsuranceCorpList(
        const QJsonObject &reply, const QJsonArray &insuranceCorpList);

    QJsonArray insuranceCorpList() const { return m_insuranceCorpList; }

    void modifySataticProperty() override;
    void refreshPolicyNo();
    void showEnableDate(const QString &day);
    void showUnEnableDate(const QString &day);
    void showPickerwitharrayWith(const QStringList &names, TextField *field);

    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;

protected:
    const QList<FieldRow> &rows() const override;
    QString formTitle() const override { return QStringLiteral("修改保险信息"); }
    QString initialValue(int row) const override;
    void openPicker(TextField *field) override;
    void scrollForEditingRow(int row) override;
    qreal keyboardShownContentHeight() const override { return 637; }
    qreal keyboardHiddenContentHeight() const override { return 436; }

private:
    QJsonArray m_insuranceCorpList;
};
