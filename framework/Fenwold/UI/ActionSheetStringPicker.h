#pragma once

#include "ActionSheetPicker.h"
#include "PickerView.h"

#include <QStringList>

// A one-column list of texts in a bottom sheet. Done reports the row under the band and its text
// ((-1, "") for an empty list); Cancel runs only the cancel block. The initial row is clamped into
// the list. When an origin is given, the picker answers only while it exists: a screen that went
// away while the sheet was up hears nothing.
class ActionSheetStringPicker : public ActionSheetPicker, public PickerViewDataSource, public PickerViewDelegate
{
    Q_OBJECT
public:
    using DoneBlock = std::function<void(int index, const QString &text)>;
    using CancelBlock = std::function<void()>;

    ActionSheetStringPicker(const QString &title, const QStringList &rows, int initialRow, QWidget *origin,
                            DoneBlock done, CancelBlock cancel = {});

    // Made and shown; the picker releases itself when closed.
    static ActionSheetStringPicker *show(const QString &title, const QStringList &rows, int initialRow,
                                         QWidget *origin, DoneBlock done, CancelBlock cancel = {});

    QStringList rows() const { return m_rows; }
    // The row the sheet starts on (clamped).
    int initialRow() const { return m_initialRow; }
    // The row under the band (the initial row before showing), -1 for an empty list.
    int selectedIndex() const;

    void showActionSheetPicker() override;

    int numberOfComponentsInPickerView(PickerView *pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) override;
    QString pickerViewTitleForRow(PickerView *pickerView, int row, int component) override;

protected:
    PickerView *configuredPickerView() override;
    void notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin) override;
    void notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin) override;

private:
    QStringList m_rows;
    int m_initialRow;
    DoneBlock m_done;
    CancelBlock m_cancel;
};
