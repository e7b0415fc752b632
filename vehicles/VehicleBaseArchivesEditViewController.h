#pragma once

#include "ArchiveEditViewController.h"
#include "BarCodeScanerViewController.h"
#include "CustomDisplacementPanel.h"

#include <QStringList>

class KZActionSheetNetServicePicker;
class Label;

// The basic archive edit form: nineteen rows (tags 100–118) over a copy of basicProperty, the
// brand → model → style chain on server pickers, the displacement from the model's list or the
// custom panel, the gearbox, fuel, emission, registered type and service attribute pickers, two
// dates up to today, the VIN typed or scanned; "  保存  " checks and sends modVehicleProperty, then
// updates the session's vehicle records, closes and posts refresh_home_price (current vehicle
// only) and refresh_archive with the vehicle's id. Opened without a record it reads the archive
// of the current vehicle (vehicleProperty) each time it is about to show until it has one.
class VehicleBaseArchivesEditViewController : public ArchiveEditViewController, public BarCodeScanerDelegate
{
    Q_OBJECT
public:
    enum Tag {
        kPlateTag = 100,
        kBrandTag = 102,
        kProductTag = 103,
        kStyleTag = 104,
        kDisplacementTag = 106,
        kGearboxTag = 107,
        kFuelTag = 108,
        kEmissionTag = 109,
        kVehicleTypeTag = 110,
        kOwnerPhoneTag = 112,
        kProduceTimeTag = 113,
        kServiceTypeTag = 114,
        kRegistTimeTag = 115,
        kMileageTag = 117,
        kVinTag = 118,
    };
    enum RequestTag {
        kAlertTag = 65536,
        kSaveRequest = 65537,
        kSeriesRequest = 65538,
        kArchiveRequest = 65539,
        kServiceTypeRequest = 65540,
    };

    // Plain: reads the current vehicle's archive before showing.
    explicit VehicleBaseArchivesEditViewController(QObject *parent = nullptr);
    // With a vehicleProperty reply (the archive page).
    static VehicleBaseArchivesEditViewController *initVehicleStaticPropertyEditViewControllerWithDict(
        const QJsonObject &reply);
    static VehicleBaseArchivesEditViewController *initVehicleStaticPropertyEditViewControllerWithObjId(
        const QString &objId);

    // The edited vehicle's id; while blank, the current vehicle's (then kept).
    QString objId();
    void setDetailDataWith(const QJsonObject &reply);
    // True when the upper-cased plate contains the code of a city of the violation-city file.
    static bool checkVehicleNo(const QString &plate);

    QString queryBrandId() const { return m_queryBrandId; }
    QString queryProductId() const { return m_queryProductId; }
    QString queryStyleId() const { return m_queryStyleId; }
    const QStringList &diplaceValueArray() const { return m_diplaceValueArray; }
    QString transmissionType() const { return m_transmissionType; }
    const QStringList &vehicleTypeArr() const { return m_vehicleTypeArr; }
    TextField *displacementTextField() const { return m_displacementTextField; }
    CustomDisplacementPanel *displacementPanel() const { return m_panel; }
    bool buttonSelected() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void getVehicleDetail();
    void getVehicleTypes();
    void modifySataticProperty() override;
    void scanBarCode();
    void showPickerwitharrayWith(const QStringList &names, TextField *field);
    void showDate(const QString &day);
    void showRegDate(const QString &day);

    // The brand, model and style choice (items as the server pickers hand them).
    void onSelectedBrand(const QVariantMap &item);
    void onSelectedType(const QVariantMap &item);
    void onSelectedStyle(const QVariantMap &item);
    // A displacement chosen from the list ("自定义" opens the custom panel).
    void displacementChosen(const QString &text);
    void showCustomDisplacement();
    // The older entry form of the custom displacement, an alert (tag 65536).
    void showCustomDisplacementAlert();
    // The displacement from the panel, "%.1fL" or "%.1fT".
    void customDisplacementConfirmed(const QString &value);

    void barCodeScanerDidFinish(BarCodeScanerViewController *scaner, const BarCodeData &data) override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;

protected:
    const QList<FieldRow> &rows() const override;
    QString formTitle() const override { return QStringLiteral("修改车辆信息"); }
    QString initialValue(int row) const override;
    QWidget *rightViewForTag(int tag, const QRect &frame) override;
    bool showsRightView(int tag) const override;
    void openPicker(TextField *field) override;
    void scrollForEditingRow(int row) override;
    bool hasSectionFooter() const override { return false; }
    bool placeholderOnlyWhenEmpty() const override { return true; }
    qreal keyboardShownContentHeight() const override;
    qreal keyboardHiddenContentHeight() const override;

private:
    KZActionSheetNetServicePicker *showServerPicker(const QString &title, const QJsonObject &envelope,
                                                    const QString &nameKey, TextField *field,
                                                    void (VehicleBaseArchivesEditViewController::*chosen)(const QVariantMap &));
    void openDisplacement(TextField *field);
    void setRowText(int tag, const QString &text);
    void setRowEditable(int tag, bool editable);
    // The displacement and gearbox rows a chosen style locked can be edited again.
    void releaseStyleLocks();
    void buildFooter();
    qreal footerBottom() const;
    void saveSucceeded();

    QString m_objId;
    QString m_queryBrandId;
    QString m_queryProductId;
    QString m_queryStyleId;
    QStringList m_diplaceValueArray;
    QString m_transmissionType;
    QStringList m_vehicleTypeArr;
    QPointer<TextField> m_currentTextField;
    QPointer<TextField> m_displacementTextField;
    QPointer<CustomDisplacementPanel> m_panel;
};
