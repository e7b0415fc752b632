#pragma once

#include "DelegatePointer.h"
#include "TextEdit.h"

#include <QPlainTextEdit>
#include <QPointer>

class TextView;

// Editing events of a TextView, all optional.
class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView *textView) { Q_UNUSED(textView) return true; }
    virtual void textViewDidBeginEditing(TextView *textView) { Q_UNUSED(textView) }
    virtual bool textViewShouldEndEditing(TextView *textView) { Q_UNUSED(textView) return true; }
    virtual void textViewDidEndEditing(TextView *textView) { Q_UNUSED(textView) }
    virtual void textViewDidChange(TextView *textView) { Q_UNUSED(textView) }
    // Asked for each edit of the user (typing, the return key as "\n", Backspace, Delete, cut,
    // paste, a drop, undo and redo, text committed by an input method) as `text` replacing
    // `length` characters at `location`. During the call text() answers the former text. False
    // refuses the edit and the former text comes back (screens use it to end editing on return);
    // a delegate that sets the text itself and refuses keeps its text.
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                               const QString &text)
    {
        Q_UNUSED(textView) Q_UNUSED(location) Q_UNUSED(length) Q_UNUSED(text) return true;
    }
};

// A multi-line text view with a placeholder shown while it is empty, and a delegate that sees
// (and may refuse) each edit of the user, however it was made; it hears textViewDidChange after
// each change it let through and after each change made by code. Editing ends, the delegate asked
// first, through resignFirstResponder() and whenever the focus leaves the view (a refusal keeps it
// editing); a view that stops being editable (read-only, disabled) ends editing whatever the
// delegate answers.
class TextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    TextViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TextViewDelegate *delegate) { m_delegate = delegate; }

    QString text() const { return m_deciding ? m_lastText : toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
    QString placeholder() const { return placeholderText(); }
    void setPlaceholder(const QString &placeholder) { setPlaceholderText(placeholder); }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    bool isEditable() const { return !isReadOnly(); }
    bool isEditing() const { return m_editing; }
    void setEditable(bool editable) { setReadOnly(!editable); }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // Owned; shown above the view while it is being edited (the phone's keyboard bar).
    QWidget *inputAccessoryView() const { return m_accessory; }
    void setInputAccessoryView(QWidget *view);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Runs the handling of a user's input event; the edit it made is put to the delegate after.
    template <class Handle> bool handleInput(QEvent *event, Handle handle);
    void onTextChanged();
    void settleUserEdit();
    void refuse(const TextEdit &edit);
    void notifyChange();
    // Asks the delegate (an answer it may not refuse when `mayRefuse` is false) and tells it that
    // editing ended; false when it refused.
    bool endEditing(bool mayRefuse);
    // Calls the delegate, if any; text changes it makes meanwhile are the code's.
    template <class Call> void tellDelegate(Call call);

    DelegatePointer<TextViewDelegate> m_delegate;
    QColor m_textColor = Qt::black;
    QPointer<QWidget> m_accessory;
    QString m_lastText;      // the text the delegate last knew of
    int m_inputDepth = 0;    // input events being handled
    int m_delegateDepth = 0; // delegate calls under way: their edits are the code's
    quint64 m_codeChanges = 0; // changes made by code
    bool m_deciding = false;   // the delegate is asked about an edit
    bool m_reverting = false;
    bool m_editing = false;   // between textViewDidBeginEditing and textViewDidEndEditing
    bool m_resigning = false; // resignFirstResponder() has asked the delegate already
    int m_anchorBefore = 0;  // the selection when the input event began
    int m_positionBefore = 0;
};
