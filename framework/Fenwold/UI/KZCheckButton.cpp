/*
 * Keeps a check box's state in the button's selected flag and routes both clicks and setChecked
 * through action, the one place that flips the flag and calls the listener. Calling setSelected
 * directly changes the look without telling the listener.
 */
#include "KZCheckButton.h"

#include "FenwoldImage.h"

KZCheckButton::KZCheckButton(const QRect &frame, QWidget *parent)
    : KZCheckButton(frame, QPixmap::fromImage(Fenwold::Image::kzImageNamed(QStringLiteral("CheckButton-Unselected"))),
                    QPixmap::fromImage(Fenwold::Image::kzImageNamed(QStringLiteral("CheckButton-Selected"))), parent)
{
}

KZCheckButton::KZCheckButton(const QRect &frame, const QPixmap &normal, const QPixmap &checked, QWidget *parent)
    : Button(parent)
{
    setGeometry(frame);
    setImage(normal, Normal);
    setImage(checked, Selected);
    setTitleColor(QColor(0x55, 0x55, 0x55), Normal);
    connect(this, &Button::clicked, this, &KZCheckButton::action);
}

void KZCheckButton::setCheckedChangedListenerTargetAction(QObject *target, CheckChangedAction action)
{
    m_delegate = target;
    m_checkChangedAction = std::move(action);
}

void KZCheckButton::action()
{
    setSelected(!isSelected());
    // The target only serves as a lifetime check: its QPointer turns null when the object is
    // destroyed, which silences the action.
    if (m_delegate && m_checkChangedAction) {
        // Runs a copy, so a listener may register another action during the call without
        // destroying the function being executed.
        CheckChangedAction run = m_checkChangedAction;
        run(this, nullptr);
    }
}

void KZCheckButton::setChecked(bool checked)
{
    if (checked != isChecked())
        action();
}
