#pragma once

#include "ButtonPanel.h"
#include "DelegatePointer.h"

class ActionSheet;

// Events of an ActionSheet, all optional.
class ActionSheetDelegate
{
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex)
    {
        Q_UNUSED(actionSheet) Q_UNUSED(buttonIndex)
    }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex)
    {
        Q_UNUSED(actionSheet) Q_UNUSED(buttonIndex)
    }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex)
    {
        Q_UNUSED(actionSheet) Q_UNUSED(buttonIndex)
    }
    virtual void didPresentActionSheet(ActionSheet *actionSheet) { Q_UNUSED(actionSheet) }
};

// A sheet of buttons rising from the bottom of the window. Buttons are indexed in this order: the
// destructive one (if given), the other titles, the cancel one last (if given); buttons added later
// follow. showInView() puts it over the view's window without blocking; it releases itself after
// dismissal. Touching the dimmed area outside the sheet presses cancel, when there is one.
class ActionSheet : public ButtonPanel
{
    Q_OBJECT
public:
    ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                const QString &destructiveButtonTitle, const QStringList &otherButtonTitles = {},
                QWidget *parent = nullptr);

    ActionSheetDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ActionSheetDelegate *delegate) { m_delegate = delegate; }

    void showInView(QWidget *view);
    // The sheet's own panel while shown (for placing or measuring).
    QWidget *sheet() const { return m_sheet; }

protected:
    void buildPanel() override;
    void reportClicked(int index) override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;
    void reportDidPresent() override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    DelegatePointer<ActionSheetDelegate> m_delegate;
    QWidget *m_sheet = nullptr;
};
