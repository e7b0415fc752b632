#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>
#include <functional>

class PickerView;
class PickerViewDataSource;
class PickerViewDelegate;
class QPushButton;
class QWidget;
class Label;

// Base of the pickers shown in a bottom sheet: a toolbar (Cancel, the title, Done) above the wheel
// the subclass configures. Answers go to a target and its actions: the target is not owned and,
// once destroyed, "does not answer" any action; an action that is not set is not answered either.
//
// Lifetime: made with new. showActionSheetPicker() puts the sheet over the origin's window (else
// the key window) and from then on the picker keeps itself alive: after Done or Cancel, or when
// the window goes, the sheet closes and the picker releases itself. A picker that is never shown
// is its owner's to delete.
class ActionSheetPicker : public QObject
{
    Q_OBJECT
public:
    // (the chosen value, the origin)
    using SuccessAction = std::function<void(const QVariant &value, QWidget *origin)>;
    // (the origin)
    using CancelAction = std::function<void(QWidget *origin)>;

    static constexpr int toolbarHeight = 40;
    static constexpr int pickerHeight = 216;

    ActionSheetPicker(QObject *target, SuccessAction successAction, CancelAction cancelAction, QWidget *origin);
    ~ActionSheetPicker() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QObject *target() const { return m_target; }
    const SuccessAction &successAction() const { return m_successAction; }
    const CancelAction &cancelAction() const { return m_cancelAction; }
    QWidget *origin() const { return m_origin; }
    // An origin was given and has been destroyed since (its screen went away).
    bool originGone() const { return m_hadOrigin && !m_origin; }
    // The wheel configured when showing (null before, or when the subclass gives none).
    PickerView *pickerView() const;
    void setPickerView(PickerView *pickerView);
    // Width and height available to the sheet's content: the host window's width, toolbar and
    // wheel high.
    QSize viewSize() const;

    virtual void showActionSheetPicker();
    bool isShown() const { return m_shown; }
    // The sheet's panel (toolbar and wheel) while shown.
    QWidget *sheetView() const;
    QPushButton *doneButton() const;
    QPushButton *cancelButton() const;
    Label *titleLabel() const;

    // What the toolbar's buttons do: tell the subclass's hook, then close the sheet.
    void done();
    void cancel();

signals:
    void dismissed();

protected:
    // Asked once when showing; the wheel to put under the toolbar (its frame is kept), or null
    // for none. The subclass usually also stores it with setPickerView().
    virtual PickerView *configuredPickerView() = 0;
    // A wheel across the sheet under the toolbar, showing the selection band, fed by `dataSource`
    // and `delegate`; stored with setPickerView(). For configuredPickerView().
    PickerView *makePickerView(PickerViewDataSource *dataSource, PickerViewDelegate *delegate);
    // Done was tapped.
    virtual void notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin) = 0;
    // Cancel was tapped.
    virtual void notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin) = 0;

    // The target is there and the action is set.
    template <typename Action>
    bool targetAnswers(QObject *target, const Action &action) const
    {
        return target && action;
    }

private:
    class Sheet;
    QWidget *hostWindow() const;
    void answerAndClose(bool succeeded);
    void dismiss();

    QString m_title;
    QPointer<QObject> m_target;
    SuccessAction m_successAction;
    CancelAction m_cancelAction;
    QPointer<QWidget> m_origin;
    bool m_hadOrigin;
    QPointer<PickerView> m_pickerView;
    QPointer<Sheet> m_sheet;
    bool m_shown = false;
};
