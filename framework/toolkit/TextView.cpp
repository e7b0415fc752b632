#include "TextView.h"
#include "InputAccessory.h"
#include "OwnedWidget.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

TextView::TextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    connect(this, &QPlainTextEdit::textChanged, this, [this]() {
        if (TextViewDelegate *d = m_delegate.get())
            d->textViewDidChange(this);
    });
}

TextView::~TextView()
{
    m_delegate = nullptr;
    delete m_accessory.data();
}

void TextView::setInputAccessoryView(QWidget *view)
{
    if (replaceOwnedWidget(m_accessory, view))
        placeInputAccessory(this, m_accessory);
}

void TextView::setTextColor(const QColor &color)
{
    m_textColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

bool TextView::becomeFirstResponder()
{
    if (TextViewDelegate *d = m_delegate.get(); d && !d->textViewShouldBeginEditing(this))
        return false;
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool TextView::resignFirstResponder()
{
    clearFocus();
    return true;
}

bool TextView::allowReplacement(const QString &text)
{
    TextViewDelegate *d = m_delegate.get();
    if (!d)
        return true;
    const QTextCursor c = textCursor();
    const int location = c.selectionStart();
    const int length = c.selectionEnd() - c.selectionStart();
    return d->textViewShouldChangeTextInRangeReplacementText(this, location, length, text);
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly()) {
        QString text;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            text = QStringLiteral("\n");
        else if (!event->text().isEmpty() && event->text().at(0).isPrint())
            text = event->text();
        if (!text.isEmpty() && !allowReplacement(text)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextView::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText() && !allowReplacement(source->text()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    placeInputAccessory(this, m_accessory);
    if (TextViewDelegate *d = m_delegate.get())
        d->textViewDidBeginEditing(this);
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    placeInputAccessory(this, m_accessory);
    if (TextViewDelegate *d = m_delegate.get())
        d->textViewDidEndEditing(this);
}
