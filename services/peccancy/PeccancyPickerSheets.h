#pragma once

#include "ActionSheetPicker.h"
#include "DelegatePointer.h"
#include "PickerView.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class Button;
class Label;
class PeccancyCityPickerSheet;
class PeccancyVehicleTypePickerSheet;

class CityPickerDelegate
{
public:
    virtual ~CityPickerDelegate() = default;
    // A copy of the chosen city entry of the city cache (all its members) with `province` and
    // `city` added.
    virtual void cityPickerSelectCity(PeccancyCityPickerSheet *sheet, const QVariantMap &city) = 0;
};

class VehicleTypePickerDelegate
{
public:
    virtual ~VehicleTypePickerDelegate() = default;
    // {typeName: the chosen type, typeValue: its value}.
    virtual void typePickerSelectType(PeccancyVehicleTypePickerSheet *sheet, const QVariantMap &type) = 0;
};

// The province and city sheet of the violation query: a toolbar ("取消", the title, "完成") over a
// two-column wheel of the cached provinces and the cities of the selected one. Shown by being put
// on top of the key window, hidden by being taken off it; it keeps its lists and selection
// between showings. While the cache holds no provinces the wheel shows one waiting row and the
// sheet reads the cache again every second.
class PeccancyCityPickerSheet : public QWidget, public PickerViewDataSource, public PickerViewDelegate
{
    Q_OBJECT
public:
    static constexpr int sheetHeight = 264;
    static constexpr int toolbarTop = 8;
    static constexpr int toolbarHeight = 44;
    static constexpr int rowHeight = 40;
    static constexpr int retryMs = 1000;

    // The frame is not used: the sheet sits at the bottom of the window.
    explicit PeccancyCityPickerSheet(const QRect &frame = QRect(), QWidget *parent = nullptr);

    CityPickerDelegate *pickerDelegate() const { return m_pickerDelegate.get(); }
    void setPickerDelegate(CityPickerDelegate *delegate) { m_pickerDelegate = delegate; }

    QStringList provinceKeys() const { return m_provinceKeys; }
    QStringList cityKeys() const { return m_cityKeys; }
    PickerView *picker() const { return m_picker; }
    Button *cancelButton() const { return m_cancelButton; }
    Button *doneButton() const { return m_doneButton; }
    Label *titleLabel() const { return m_titleLabel; }
    bool isShown() const { return parentWidget() != nullptr && isVisible(); }

    // Puts the sheet on the key window and selects the province and city when they are listed
    // (empty names keep the selection). `view` is not used.
    void showInView(QWidget *view, const QString &province, const QString &city);
    void remove();

protected:
    // Toolbar and wheels follow the sheet's width (the window's).
    void resizeEvent(QResizeEvent *event) override;
    // While shown, the sheet stays on the bottom of its window as the window is resized.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOn(const QSize &window);

public:
    void pickerDone();
    void pickerCancel();
    // Reads the provinces and the first province's cities from the cache; without provinces it
    // tries again a second later.
    void initProvinceAndCity();

    int numberOfComponentsInPickerView(PickerView *pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) override;
    qreal pickerViewWidthForComponent(PickerView *pickerView, int component) override;
    qreal pickerViewRowHeightForComponent(PickerView *pickerView, int component) override;
    QString pickerViewTitleForRow(PickerView *pickerView, int row, int component) override;
    void pickerViewDidSelectRow(PickerView *pickerView, int row, int component) override;

private:
    // The cached cities of the province at `row`, with cityKeys() rebuilt from them.
    QVariantList readCities(int row);
    void selectProvince(int row, bool animated);

    DelegatePointer<CityPickerDelegate> m_pickerDelegate;
    QStringList m_provinceKeys;
    QStringList m_cityKeys;
    QPointer<PickerView> m_picker;
    QPointer<Button> m_cancelButton;
    QPointer<Button> m_doneButton;
    QPointer<Label> m_titleLabel;
    bool m_retryPending = false;
};

// The vehicle-type sheet: a one-column wheel of the types of the bundled list "city" (member
// "Type": type name to type value), names sorted descending. The owner deletes a sheet that was
// never shown; a shown one releases itself when it closes.
class PeccancyVehicleTypePickerSheet : public ActionSheetPicker, public PickerViewDataSource, public PickerViewDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;

    explicit PeccancyVehicleTypePickerSheet(QWidget *origin = nullptr);

    VehicleTypePickerDelegate *pickerDelegate() const { return m_pickerDelegate.get(); }
    void setPickerDelegate(VehicleTypePickerDelegate *delegate) { m_pickerDelegate = delegate; }
    QVariantMap type() const { return m_type; }
    QStringList keys() const { return m_keys; }

    // The bundled types: the member "Type" of ":/city.plist" (empty when missing).
    static QVariantMap bundledTypes();

    void showInView(QWidget *view, const QString &typeName);
    void pickerDone() { done(); }
    void pickerCancel() { cancel(); }

    int numberOfComponentsInPickerView(PickerView *pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) override;
    qreal pickerViewWidthForComponent(PickerView *pickerView, int component) override;
    qreal pickerViewRowHeightForComponent(PickerView *pickerView, int component) override;
    QString pickerViewTitleForRow(PickerView *pickerView, int row, int component) override;

protected:
    PickerView *configuredPickerView() override;
    void notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin) override;
    void notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin) override;

private:
    DelegatePointer<VehicleTypePickerDelegate> m_pickerDelegate;
    QVariantMap m_type;
    QStringList m_keys;
    QString m_initialType;
};
