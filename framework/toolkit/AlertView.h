#pragma once

#include "ButtonPanel.h"
#include "DelegatePointer.h"

class AlertView;
class TextField;

// Events of an AlertView, all optional.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView *alertView, int buttonIndex)
    {
        Q_UNUSED(alertView) Q_UNUSED(buttonIndex)
    }
    virtual void alertViewWillDismissWithButtonIndex(AlertView *alertView, int buttonIndex)
    {
        Q_UNUSED(alertView) Q_UNUSED(buttonIndex)
    }
    virtual void alertViewDidDismissWithButtonIndex(AlertView *alertView, int buttonIndex)
    {
        Q_UNUSED(alertView) Q_UNUSED(buttonIndex)
    }
    virtual void didPresentAlertView(AlertView *alertView) { Q_UNUSED(alertView) }
};

// A centred alert with a title, a message and buttons. With a cancel title the cancel button is
// index 0 and the other titles count from 1; without one they count from 0. Two buttons stand side
// by side (cancel on the left), more are stacked with the cancel button last. show() puts it over
// the key window without blocking; it releases itself after dismissal.
class AlertView : public ButtonPanel
{
    Q_OBJECT
public:
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };
    // Longer texts are shown cut (Label::cutText).
    static constexpr int maxTitleLength = 200;
    static constexpr int maxMessageLength = 1000;

    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
              const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {}, QWidget *parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    AlertViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(AlertViewDelegate *delegate) { m_delegate = delegate; }
    Style alertViewStyle() const { return m_style; }
    void setAlertViewStyle(Style style);
    // The input fields of the text styles (0, and 1 for the password of the login style).
    TextField *textFieldAtIndex(int index) const;

    void show();

protected:
    void buildPanel() override;
    void reportClicked(int index) override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;
    void reportDidPresent() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_message;
    DelegatePointer<AlertViewDelegate> m_delegate;
    Style m_style = Style::Default;
    QList<TextField *> m_fields;
    QWidget *m_box = nullptr;
};
