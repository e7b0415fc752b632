/*
 * Holds the state of a vehicle sale form and receives the events that change it. Text edits,
 * button-group choices and action sheet picks come in through the three delegate interfaces, while
 * network outcomes come in through the two connection overrides. Chosen ids, picker data and the
 * photo stay in members between those calls, and the sale parameters are built by a const method
 * that cannot alter them. Widgets are mostly tracked through guarded pointers, so an accessor can
 * return null and its result needs a check.
 */
#pragma once

#include "ActionSheet.h"
#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "KZActionSheetNetServicePicker.h"
#include "KZButtonGroup.h"
#include "MediaPicker.h"
#include "TextField.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QVariantList>
#include <optional>

class Button;
class Label;
class ScrollView;

// "卖车": the current vehicle offered on the used-car market. Twelve rows from SellVehicle.plist
// (fields tagged 4096 + row), one photo, and `saleSecondhandVehicle` with the photo as Base64.
// The brand, model, style, displacement and transmission pickers are operations no row opens.
class SellCarViewController : public BaseViewController,
                              public TextFieldDelegate,
                              public KZButtonGroupDelegate,
                              public ActionSheetDelegate
{
    Q_OBJECT
public:
    // The order matters because each enumerator's value is its row index: NameRow is 0, PhotoRow
    // is 11 and RowCount comes out as 12. Inserting a row shifts the ones after it, and with them
    // their field tags and the indexes passed to field(). Keep RowCount last.
    enum Row { NameRow, PhoneRow, BrandRow, ProductRow, StyleRow, DisplacementRow, TransmissionRow,
               MileRow, DateRow, AccidentRow, PriceRow, PhotoRow, RowCount };
    // The custom tags start well above the row tags, whose highest value is 4096 + 11 = 4107, so a
    // tag lookup cannot confuse the two groups.
    enum { kFieldTagBase = 4096, kCustomTag = 8192, kCustomCancelTag = 8193, kCustomConfirmTag = 8194 };
    enum RequestTag { BrandRequestTag = 1000, ProductRequestTag = 1001, SaleRequestTag = 1002 };
    // An inline static can be defined in the header and still be one object across every source
    // file that includes it.
    static inline const QString kFilePath = QStringLiteral("/upload/vovivir/");

    explicit SellCarViewController(QObject *parent = nullptr);

    // QList::value() yields a null pointer for an index outside the list, so a negative row, or a
    // call before the list is filled, returns null instead of asserting.
    TextField *field(int row) const { return m_fields.value(row); }
    TextField *curFocusTextField() const { return m_curFocusTextField; }
    Button *submitButton() const { return m_submitButton; }
    KZButtonGroup *radioGroup() const { return m_radioGroup; }
    QWidget *buttonBg() const { return m_buttonBg; }
    const QList<QImage> &photoImgArr() const { return m_photoImgArr; }
    // An unset optional differs from one holding an empty list, so test has_value() before reading
    // the names.
    const std::optional<QStringList> &brandsData() const { return m_brandsData; }
    const QHash<QString, QList<ProductInfo>> &productsData() const { return m_productsData; }
    QString brandId() const { return m_brandId; }
    QString productId() const { return m_productId; }
    QString styleId() const { return m_styleId; }
    QString displaceId() const { return m_displaceId; }
    QString transmissionType() const { return m_transmissionType; }
    KZActionSheetNetServicePicker *stylePicker() const { return m_stylePicker; }
    QWidget *customView() const { return m_customView; }
    TextField *customField() const { return m_customField; }
    Label *units() const { return m_units; }
    bool buttonSelected() const { return m_buttonSelected; }

    // The photo at most 800 on its longer side as drawn, keeping its aspect; `orientation` is
    // the EXIF code applied in drawing (0 or 1: as stored).
    static QImage scaleImage(const QImage &stored, int orientation);
    // The rule of the custom-displacement field: whether `proposed` may replace `current`;
    // `cut` gets the text the field takes instead when the change is refused with a cut.
    static bool customInputAccepts(const QString &proposed, QString *cut);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void closeAllInput();

    bool textFieldShouldBeginEditing(TextField *textField) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                 const QString &string) override;
    void selectYear(TextField *row);
    void onDateSelected(const QDateTime &date);
    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;

    void refreshPhotoView();
    void callCamera();
    void actionSheetClickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;
    void imagePicked(const MediaPicker::Picked &picked);
    void seePhoto(int index);
    void canclePhotoBtn(int index);

    void sellVehicle();
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    // Pickers.
    void showBrandSelector();
    void getBrandData();
    void showProductSelector();
    void getProductData();
    void showStylePikcer(TextField *row);
    void showPickerwitharrayWith(const QStringList &displacements, TextField *row);
    void showPickerwithSpeedBoxWith(const QStringList &transmissions, TextField *row);
    // What the pickers' done blocks do.
    void brandChosen(const QString &name);
    void productChosen(int index, const QString &name);
    // The target field is handed in here and in the next two handlers, unlike brandChosen and
    // productChosen, which take none.
    void styleChosen(const QVariantMap &style, TextField *row);
    void displacementChosen(const QString &value, TextField *row);
    void transmissionChosen(const QString &name, TextField *row);
    void showCustomDisplacement();
    void checkboxSelected();
    void confirm();
    void cancel();

private:
    void getBrandInfoSuccess(const QJsonObject &reply);
    void getProductInfoSuccess(const QJsonObject &reply);
    void uploadSuccess();
    void clearVehicleRowsAfter(int row);
    QJsonObject saleParams() const;

    QVariantList m_vehicleProperties;
    // Plain pointers, unlike the guarded ones below: an entry is not reset when its field is
    // destroyed, so the list must not outlive the fields it names.
    QList<TextField *> m_fields;
    // Becomes null by itself when the field is destroyed, and does not own it.
    QPointer<TextField> m_curFocusTextField;
    QPointer<ScrollView> m_scrollView;
    QPointer<KZButtonGroup> m_radioGroup;
    QPointer<Button> m_submitButton;
    QPointer<QWidget> m_buttonBg;
    // All start as null strings, for which isEmpty() is true just as for "".
    QString m_name, m_phoneNum, m_brandId, m_brandName, m_productId, m_productName, m_mile, m_accident, m_price;
    // Starts at 0, the code scaleImage treats as drawn as stored.
    int m_phontOrientation = 0;
    QString m_styleId, m_displaceId, m_transmissionType;
    // Looking up a missing key with value() gives an empty list, so only contains() tells a
    // missing entry from one without products.
    QHash<QString, QList<ProductInfo>> m_productsData;
    std::optional<QStringList> m_brandsData;
    std::optional<VehicleBrandInfo> m_brandInfo;
    QList<QImage> m_photoImgArr;
    QPointer<KZActionSheetNetServicePicker> m_stylePicker;
    QStringList m_diplaceValueArray;
    QStringList m_diplaceValueArray_speed;
    QPointer<QWidget> m_customView;
    QPointer<TextField> m_customField;
    QPointer<Label> m_units;
    QPointer<Button> m_checkButton;
    bool m_buttonSelected = false;
};
