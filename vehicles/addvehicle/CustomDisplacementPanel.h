#pragma once

#include "TextField.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AlertView;
class Button;
class Label;

// The custom-displacement panel of the vehicle forms (tag 8192): a number field that takes digits
// and "." only, with at most two digits before the point and one after it, a unit label, a turbo
// box and "取消" (8193) / "确定" (8194). Either button removes the panel; "确定" with a number
// reports it as "%.1fT" (box ticked) or "%.1fL". A new panel starts unticked.
class CustomDisplacementPanel : public QWidget, public TextFieldDelegate
{
    Q_OBJECT
public:
    enum Tag { kPanelTag = 8192, kCancelTag = 8193, kConfirmTag = 8194 };
    using ConfirmBlock = std::function<void(const QString &value)>;

    // Placed at y 10 and centred horizontally on `parent` (300 × 165); the field takes the keyboard.
    CustomDisplacementPanel(QWidget *parent, ConfirmBlock confirmed);

    int tag() const { return kPanelTag; }
    TextField *displacementTextField() const { return m_field; }
    Label *units() const { return m_units; }
    Button *turboBox() const { return m_turboBox; }
    Button *cancelButton() const { return m_cancel; }
    Button *confirmButton() const { return m_confirm; }
    bool buttonSelected() const { return m_buttonSelected; }

    void checkboxSelected();
    void confirm();
    void cancel();

    // "%.1fT" or "%.1fL" of the typed number.
    static QString displacementValue(const QString &text, bool turbo);

    // The older form of the dialog, an alert with a field: "请输入自定义排量", "取消"/"确定"; the
    // second reports the typed number as an "L" value.
    static AlertView *showAlertForm(ConfirmBlock confirmed);

    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;

private:
    void close();

    ConfirmBlock m_confirmed;
    TextField *m_field = nullptr;
    Label *m_units = nullptr;
    Button *m_turboBox = nullptr;
    Button *m_cancel = nullptr;
    Button *m_confirm = nullptr;
    bool m_buttonSelected = false;
};
