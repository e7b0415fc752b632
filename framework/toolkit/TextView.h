#pragma once

#include "DelegatePointer.h"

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
    virtual void textViewDidEndEditing(TextView *textView) { Q_UNUSED(textView) }
    virtual void textViewDidChange(TextView *textView) { Q_UNUSED(textView) }
    // Asked before typed or pasted text replaces `length` characters at `location`; the return key
    // arrives as "\n". False refuses the edit (screens use it to end editing on return).
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                               const QString &text)
    {
        Q_UNUSED(textView) Q_UNUSED(location) Q_UNUSED(length) Q_UNUSED(text) return true;
    }
};

// A multi-line text view with a placeholder shown while it is empty, and a delegate that sees
// (and may refuse) each typed character, paste and return key.
class TextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    TextViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TextViewDelegate *delegate) { m_delegate = delegate; }

    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
    QString placeholder() const { return placeholderText(); }
    void setPlaceholder(const QString &placeholder) { setPlaceholderText(placeholder); }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable) { setReadOnly(!editable); }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // Owned; shown above the view while it is being edited (the phone's keyboard bar).
    QWidget *inputAccessoryView() const { return m_accessory; }
    void setInputAccessoryView(QWidget *view);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool allowReplacement(const QString &text);

    DelegatePointer<TextViewDelegate> m_delegate;
    QColor m_textColor = Qt::black;
    QPointer<QWidget> m_accessory;
};
