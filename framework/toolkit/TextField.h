#pragma once

#include "DelegatePointer.h"

#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <optional>

class TextField;

// Editing events of a TextField, all optional.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField *textField) { Q_UNUSED(textField) return true; }
    virtual void textFieldDidBeginEditing(TextField *textField) { Q_UNUSED(textField) }
    virtual bool textFieldShouldEndEditing(TextField *textField) { Q_UNUSED(textField) return true; }
    virtual void textFieldDidEndEditing(TextField *textField) { Q_UNUSED(textField) }
    // Asked for an edit that replaces `length` characters at `location` of the former text with
    // `string`; false refuses it and the former text comes back. During the call the field already
    // shows the edited text (text()). A delegate that sets the text itself and refuses keeps its text.
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                        const QString &string)
    {
        Q_UNUSED(textField) Q_UNUSED(location) Q_UNUSED(length) Q_UNUSED(string) return true;
    }
    virtual bool textFieldShouldClear(TextField *textField) { Q_UNUSED(textField) return true; }
    // The return key; the answer is not used beyond that (the field keeps its focus either way).
    virtual bool textFieldShouldReturn(TextField *textField) { Q_UNUSED(textField) return true; }
};

// A one-line text field with a placeholder, optional left and right views, a clear button mode,
// secure entry, keyboard and return-key kinds, and a delegate that may refuse edits. The number,
// decimal and phone pads take only what the pad can type (typed, pasted, dropped or committed by
// an input method; see keyboardTakes()); the other kinds take any text. Editing begins only when
// the delegate agrees, be it through becomeFirstResponder() or a tap on the field. It ends, the
// delegate asked first, through resignFirstResponder() and whenever the focus leaves the field
// (a click elsewhere, Tab, another window); a refusal keeps the field editing. A field that stops being editable
// (read-only, disabled) ends editing whatever the delegate answers.
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    enum class KeyboardType { Default, NumbersAndPunctuation, NumberPad, PhonePad, EmailAddress, DecimalPad, Url };
    enum class ReturnKeyType { Default, Go, Next, Search, Send, Done, Join };

    explicit TextField(QWidget *parent = nullptr);
    ~TextField() override;

    TextFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TextFieldDelegate *delegate) { m_delegate = delegate; }

    QString placeholder() const { return placeholderText(); }
    void setPlaceholder(const QString &placeholder) { setPlaceholderText(placeholder); }
    // The placeholder's own font; by default it is drawn in the field's font.
    QFont placeholderFont() const { return m_placeholderFont.value_or(font()); }
    void setPlaceholderFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    // Drawn stretched over the whole field behind the text and the side views.
    QPixmap background() const { return m_background; }
    void setBackground(const QPixmap &background);
    ViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(ViewMode mode);
    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }
    void setSecureTextEntry(bool secure) { setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal); }
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }

    // Owned views at the edges inside the field, shown by their mode.
    QWidget *leftView() const { return m_leftView; }
    void setLeftView(QWidget *view);
    ViewMode leftViewMode() const { return m_leftMode; }
    void setLeftViewMode(ViewMode mode);
    QWidget *rightView() const { return m_rightView; }
    void setRightView(QWidget *view);
    ViewMode rightViewMode() const { return m_rightMode; }
    void setRightViewMode(ViewMode mode);
    // Owned; shown above the field while it is being edited (the phone's keyboard bar).
    QWidget *inputAccessoryView() const { return m_accessory; }
    void setInputAccessoryView(QWidget *view);

    // Whether a field of this kind takes an edit that puts `inserted` in and leaves `after`: the
    // number pad types digits, the decimal pad digits and one point, the phone pad digits and
    // "+*#,;-" (plus, star, hash, pause, wait and the dash of local numbers).
    static bool keyboardTakes(KeyboardType type, const QString &inserted, const QString &after);

    bool isEditing() const { return m_editing; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

signals:
    void editingDidBegin();
    void editingDidEnd();
    void editingChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void revertEdit(const QString &before);
    // Puts the text and placeholder colours into the palette (again after a style sheet's polish).
    void applyColours();
    // Asks the delegate (an answer it may not refuse when `mayRefuse` is false) and tells it that
    // editing ended; false when it refused.
    bool endEditing(bool mayRefuse);
    bool isEditable() const { return isEnabled() && !isReadOnly(); }
    void layoutSideViews();
    void updateAccessory();
    static bool shownIn(ViewMode mode, bool editing);
    static bool userAsksForFocus(Qt::FocusReason reason);

    DelegatePointer<TextFieldDelegate> m_delegate;
    QColor m_textColor = Qt::black;
    bool m_textColorSet = false;
    BorderStyle m_borderStyle = BorderStyle::None;
    ViewMode m_clearMode = ViewMode::Never;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    QPointer<QWidget> m_leftView;
    QPointer<QWidget> m_rightView;
    QPointer<QWidget> m_accessory;
    ViewMode m_leftMode = ViewMode::Never;
    ViewMode m_rightMode = ViewMode::Never;
    QPixmap m_background;
    std::optional<QFont> m_placeholderFont;
    QColor m_placeholderColor; // the palette's, drawn by paintEvent while a placeholder font is set
    QString m_lastText;
    quint64 m_changes = 0;
    int m_lastCursor = 0;
    bool m_reverting = false;
    bool m_deciding = false; // asking the delegate whether a tap may begin editing
    bool m_editing = false;  // between textFieldDidBeginEditing and textFieldDidEndEditing
    bool m_resigning = false; // resignFirstResponder() has asked the delegate already
    int m_tag = 0;
};
