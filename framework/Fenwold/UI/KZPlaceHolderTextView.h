#pragma once

#include "TextView.h"

#include <QColor>
#include <QPointer>

class Button;
class Label;

// A text view with its own placeholder label (tag 999, wrapped, at (8, 0) within the text view,
// shown only while the text is empty) and, when showAccessoryView is set, a keyboard-hide bar
// ("topkeyboard", full width, 25 high) over the keyboard while editing; touching it ends editing.
class KZPlaceHolderTextView : public TextView
{
    Q_OBJECT
public:
    static constexpr int placeHolderTag = 999;

    explicit KZPlaceHolderTextView(const QRect &frame = QRect(), QWidget *parent = nullptr);
    ~KZPlaceHolderTextView() override;

    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor &color);
    // Made when a placeholder is first shown; null before.
    Label *placeHolderLabel() const { return m_placeHolderLabel; }
    bool showAccessoryView() const { return m_showAccessoryView; }
    void setShowAccessoryView(bool show) { m_showAccessoryView = show; }
    QWidget *inputAccessoryView() const;

    bool becomeFirstResponder();
    void initKeyboardHideButton();
    void hideKeyboardByTopButton();
    // Shows the placeholder label exactly while the text is empty.
    void textChanged();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshPlaceHolder();

    QString m_placeholder;
    QColor m_placeholderColor = QColor(0xaa, 0xaa, 0xaa);
    QPointer<Label> m_placeHolderLabel;
    QPointer<Button> m_accessory;
    bool m_showAccessoryView = false;
};
