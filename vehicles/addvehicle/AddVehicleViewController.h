#pragma once

#include "ActionSheetPicker.h"
#include "BarCodeScanerViewController.h"
#include "BaseViewController.h"
#include "GridItem.h"
#include "TextField.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class Button;
class CarInfoSelectViewController;
class ClockAnimation;
class CustomDisplacementPanel;
class KZActionSheetNetServicePicker;
class ScrollView;
struct GrantedVehicle;

// The add-vehicle form: plate, alias, car model, displacement, gearbox, fuel, VIN (typed or
// scanned) and registration date, sent as one addVehicle command. Normal mode (plain constructor)
// works for the logged-in user: after a successful add it waits 5 s under the progress display,
// then says "添加成功", posts refresh_my_vehicles, runs the success block and leaves (pop, or
// dismisses the presented stack it is the only screen of). Registration mode (initForRegister)
// works for the given user id, has no back item, a skip button, and hands the vehicle to the
// success block at once.
class AddVehicleViewController : public BaseViewController,
                                 public TextFieldDelegate,
                                 public BarCodeScanerDelegate
{
    Q_OBJECT
public:
    // Row i is the text field with tag kPlateTag + i.
    enum RowTag {
        kPlateTag = 4096,
        kAliasTag,
        kCarModelTag,
        kDisplacementTag,
        kGearboxTag,
        kFuelTag,
        kVinTag,
        kRegistTimeTag,
    };
    static constexpr int kAddSuccessDelayMsec = 5000;
    static constexpr int kToastMsec = 2000;

    using SkipBlock = std::function<void()>;
    using AddSuccessBlock = std::function<void(const GrantedVehicle &vehicle)>;

    explicit AddVehicleViewController(QObject *parent = nullptr);
    static AddVehicleViewController *initForRegister();
    ~AddVehicleViewController() override;

    bool isForRegister() const { return m_isForRegister; }
    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    void setSkipBlock(SkipBlock block) { m_skipBlock = std::move(block); }
    void setAddSuccessBlock(AddSuccessBlock block) { m_addSuccessBlock = std::move(block); }
    // When set, the help button runs it in place of opening the help page.
    void setShowDesBlock(std::function<void()> block) { m_showDesBlock = std::move(block); }
    QString vehicleNum() const { return m_vehicleNum; }
    void setVehicleNum(const QString &number) { m_vehicleNum = number; }

    // The gearbox names by code "0".."4".
    static QStringList transmissionNames();
    // The violation-city record whose name starts like `cityName` (first three characters, exact
    // comparison), with "province", "city", "cityId" and "provider" added; empty when none.
    static QVariantMap queryCityRecord(const QString &path, const QString &cityName);
    // Documents' queryCityData.plist, else the bundle's copy, else empty.
    static QString queryCityDataPath();
    // True when the upper-cased plate contains the upper-cased code of any city of the city file.
    static bool checkVehicleNo(const QString &plate);

    void viewDidLoad() override;
    void readyNavigationBar() override;

    // Fields and state.
    TextField *rowField(int tag) const;
    ScrollView *scrollView() const { return m_scroll_vi; }
    Button *addButton() const { return m_addButton; }
    Button *skipButton() const { return m_skipButton; }
    Button *helpButton() const { return m_helpButton; }
    TextField *curFocusTextField() const { return m_curFocusTextField; }
    const QList<QVariantMap> &vehicleProperties() const { return m_vehicleProperties; }
    const QVariantMap &queryHistory() const { return m_queryHistory; }
    QString brandId() const { return m_brandId; }
    QString productId() const { return m_productId; }
    QString styleId() const { return m_styleId; }
    QString displaceId() const { return m_displaceId; }
    const QStringList &diplaceValueArray() const { return m_diplaceValueArray; }
    QString transmissionType() const { return m_transmissionType; }
    QString fuelTypeId() const { return m_fuelTypeId; }
    QStringList fuelTypeNamesArray();
    QStringList fuelTypeIdsArray();
    // The picker or panel opened last, while it is up.
    ActionSheetPicker *currentPicker() const { return m_currentPicker; }
    CustomDisplacementPanel *displacementPanel() const { return m_displacementPanel; }
    CarInfoSelectViewController *carInfoPicker() const { return m_carInfoPicker; }

    // Operations of the form.
    void getTheUserLocation();
    void attemptAddVehicle();
    void skipAddVehicle();
    void showAddVehicleDes();
    void scanBarCode();
    // The car-model picker's brand, model and style (no style when the model has none).
    void carModelChosen(const std::optional<GridItem> &brand, const std::optional<GridItem> &model,
                        const std::optional<GridItem> &style);
    void showPickerwitharrayWith(TextField *origin);
    void showCustomDisplacement();
    void showPickerwithSpeedBoxWith(TextField *origin);
    void showFuelTypePicker(TextField *origin);
    void showRegistTimePikerWith(TextField *origin);
    // Server-fed pickers of brand, model and style (not part of the form).
    KZActionSheetNetServicePicker *showBrandPicker(TextField *origin);
    KZActionSheetNetServicePicker *showProductPicker(TextField *origin);
    KZActionSheetNetServicePicker *showStylePikcer(TextField *origin);
    // A gearbox field with its own choice list (not part of the form).
    TextField *makeTransmissionField(const QRect &frame);

    // TextFieldDelegate
    bool textFieldShouldBeginEditing(TextField *textField) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    bool textFieldShouldEndEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;

    // BarCodeScanerDelegate
    void barCodeScanerDidFinish(BarCodeScanerViewController *scaner, const BarCodeData &data) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    void buildButtons();
    void loadFuelTypes();
    void resignFocus();
    void toast(const QString &text) const;
    QWidget *hostWindow() const;
    void vinLift(TextField *field);
    void vinDrop();
    bool isSmallScreen() const;
    // A wheel of the reply's detail.dataList, named by `nameKey`; the chosen item goes to `chosen`
    // (while the form exists) and its name into `origin`.
    KZActionSheetNetServicePicker *showServerPicker(const QString &title, const QJsonObject &envelope,
                                                    const QString &nameKey, TextField *origin,
                                                    std::function<void(const QVariantMap &)> chosen);
    void finishAdd(const GrantedVehicle &vehicle);
    void close();

    bool m_isForRegister = false;
    QString m_userId;
    SkipBlock m_skipBlock;
    AddSuccessBlock m_addSuccessBlock;
    std::function<void()> m_showDesBlock;
    QString m_vehicleNum;

    QList<QVariantMap> m_vehicleProperties;
    QPointer<ScrollView> m_scroll_vi;
    QPointer<ClockAnimation> m_vinDrop; // the form's return to the top
    QList<QPointer<TextField>> m_rows;
    QPointer<Button> m_addButton;
    QPointer<Button> m_skipButton;
    QPointer<Button> m_helpButton;
    QPointer<TextField> m_curFocusTextField;
    QVariantMap m_queryHistory;
    QString m_brandId;
    QString m_productId;
    QString m_styleId;
    QString m_displaceId;
    QStringList m_diplaceValueArray;
    QString m_transmissionType;
    QString m_fuelTypeId;
    QString m_registTime;
    bool m_fuelTypesLoaded = false;
    QStringList m_fuelTypeNamesArray;
    QStringList m_fuelTypeIdsArray;
    int m_fuelRow = 2; // the fuel picker's row, kept between openings
    QPointer<ActionSheetPicker> m_currentPicker;
    QPointer<CustomDisplacementPanel> m_displacementPanel;
    QPointer<CarInfoSelectViewController> m_carInfoPicker;
};
