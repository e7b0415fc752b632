#pragma once

#include "Button.h"

#include <QPointer>
#include <functional>

// A check box: the checked state is the button's selected state; a touch flips it. The listener
// (a target object and its action) hears every change, touch or setChecked, once.
class KZCheckButton : public Button
{
    Q_OBJECT
public:
    // (the button, always null: room for an argument)
    using CheckChangedAction = std::function<void(KZCheckButton *button, QObject *argument)>;

    // With the framework's "CheckButton-Unselected" and "CheckButton-Selected" pictures.
    explicit KZCheckButton(const QRect &frame = QRect(), QWidget *parent = nullptr);
    KZCheckButton(const QRect &frame, const QPixmap &normal, const QPixmap &checked, QWidget *parent = nullptr);

    // The listener; it is not owned and gets no call once destroyed.
    void setCheckedChangedListenerTargetAction(QObject *target, CheckChangedAction action);
    QObject *delegate() const { return m_delegate; }

    bool isChecked() const { return isSelected(); }
    // Changes the state and tells the listener, unless the state is already that.
    void setChecked(bool checked);
    // A touch: flips the state and tells the listener.
    void action();

private:
    QPointer<QObject> m_delegate;
    CheckChangedAction m_checkChangedAction;
};
