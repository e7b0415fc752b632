/*
 * Holds the state of the booking form between its widgets and the request. The strings for store
 * id, type and date are what gets sent, while the labels only display them. Input handlers fill
 * the strings, btnActionClick checks them and submitData sends them; the two connection overrides
 * receive the outcome. The accessors expose this state and the widgets to callers.
 */
#pragma once

#include "BaseViewController.h"

#include <QPointer>
#include <QStringList>

#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "MultiButtonSelectView.h"

// "在线预约": a service appointment of the current vehicle at a 4S store: plate, store (the vehicle's,
// or picked in the store list), date and time, and type; sent as `onlineBookingV1`.
class ReservationViewController : public BaseViewController
{
    Q_OBJECT
public:
    // 0 to 3 are the actions btnActionClick handles. 1000 and 1001 only mark the plate and store
    // labels and would do nothing there.
    enum Tag { DateTag = 0, ConfirmTag = 1, TypeListTag = 2, HistoryTag = 3, PlateTag = 1000, StoreTag = 1001 };

    explicit ReservationViewController(QObject *parent = nullptr);

    // Fills the store row while the vehicle has no store.
    static QString noStoreText() { return QStringLiteral("请您先选择预约4S店"); }
    // The analytics label of a type code ("" for none).
    static QString analyticsLabel(const QString &bookType);

    QString titleString() const { return m_titleString; }
    // Empty until a type is chosen, then a number as text: "1" to "3" from the grid, up to "4"
    // from the type list.
    QString reservedType() const { return m_reservedType; }
    void setReservedType(const QString &type) { m_reservedType = type; }
    Label *reservedTypeLable() const { return m_reservedTypeLable; }
    QString reservedDate() const { return m_reservedDate; }
    // Changes only the string that is sent; the date label keeps its text.
    void setReservedDate(const QString &date) { m_reservedDate = date; }
    Label *reservedDateLabel() const { return m_reservedDateLabel; }
    QStringList reservedTypeArray() const { return m_reservedTypeArray; }
    QString lpno() const { return m_lpno; }
    QString authName() const { return m_authName; }
    // Id of the vehicle's store or of the one picked later; while empty, confirming is refused.
    QString authID() const { return m_authID; }
    bool needRefresh() const { return m_needRefresh; }
    Label *storeName() const { return m_storeName; }
    Button *storeNameButton() const { return m_storeNameButton; }
    ImageView *iconView() const { return m_iconView; }
    MultiButtonSelectView *typeGrid() const { return m_typeGrid; }
    // The picker last opened by the button handler, while it is up.
    ActionSheetDatePicker *datePicker() const { return m_datePicker; }
    ActionSheetStringPicker *typePicker() const { return m_typePicker; }

    void viewDidLoad() override;
    void readyNavigationBar() override;
    // The empty body turns the inherited action off for this screen.
    void goHome() override {}
    void onVehicleChoiced(const Notification &notification) override;
    void storeSelect(const Notification &notification);
    void loadTextField();
    void goToOrderHistory();
    void btnAction();
    // The button handler by tag: 0 date picker, 1 confirm, 2 type list, 3 history.
    void btnActionClick(int tag);
    // Receives the picker's date.
    void TimeWasSelected(const QDateTime &date);
    void submitData();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void showStore(const QString &text, bool pickable);
    void toast(const QString &text);

    // The widgets belong to the view, so these pointers turn null when it is destroyed.
    QPointer<Label> m_carId;
    QPointer<Label> m_storeId;
    QPointer<Label> m_storeName;
    QPointer<Button> m_storeNameButton;
    QPointer<ImageView> m_iconView;
    QPointer<Label> m_plate;
    bool m_needRefresh = false;
    // Reused for each row title in turn, so it ends up holding the last one.
    QString m_titleString;
    QString m_reservedType;
    QPointer<Label> m_reservedTypeLable;
    QString m_reservedDate;
    QPointer<Label> m_reservedDateLabel;
    QStringList m_reservedTypeArray;
    QString m_lpno;
    QString m_authName;
    QString m_authID;
    QPointer<MultiButtonSelectView> m_typeGrid;
    QPointer<ActionSheetDatePicker> m_datePicker;
    QPointer<ActionSheetStringPicker> m_typePicker;
};
