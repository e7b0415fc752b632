/*
 * Runs an editable text area that puts the user's edits to a delegate after they have been
 * applied. Input events reach handleInput(), which remembers the selection, lets Qt change the
 * text and, once the outermost event is done, has settleUserEdit() compare it with m_lastText and
 * keep the edit or undo it through refuse(). Changes made outside input events, or by the delegate
 * while it is being called, are accepted at once in onTextChanged(). Focus events open and close
 * editing. Delegate calls may destroy the view, hence the QPointer guards around them.
 */
#include "TextView.h"
#include "InputAccessory.h"
#include "OwnedWidget.h"

#include <QFocusEvent>
#include <QTextCursor>

namespace {
// Events through which the user edits: keys (typing, Backspace, Delete, cut, paste, undo, redo),
// an input method's commit, a drop, the mouse (moving a dragged selection, pasting the selection)
// and the context menu's edit actions.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}
} // namespace

TextView::TextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    connect(this, &QPlainTextEdit::textChanged, this, &TextView::onTextChanged);
}

TextView::~TextView()
{
    // Cleared first, so that nothing the teardown sets off can call the delegate.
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
    focusNowOrWhenShown(this);
    // True means that the delegate did not object; m_editing is set later, by focusInEvent().
    return true;
}

bool TextView::resignFirstResponder()
{
    cancelFocusWhenShown(this);
    if (!m_editing) {
        clearFocus();
        return true;
    }
    bool ends = true;
    QPointer<TextView> self(this);
    tellDelegate([&](TextViewDelegate *d) { ends = d->textViewShouldEndEditing(this); });
    if (!self)
        return true;
    // Nothing has been touched yet, so a refusal leaves both the focus and the editing state as
    // they were.
    if (!ends)
        return false;
    // clearFocus() leads through focusOutEvent() to endEditing(), which must not ask the delegate
    // a second time.
    m_resigning = true;
    clearFocus();
    if (!self)
        return true;
    // The focus was elsewhere already (another window had it): end here.
    if (m_editing)
        endEditing(false);
    if (self)
        m_resigning = false;
    return true;
}

bool TextView::endEditing(bool mayRefuse)
{
    QPointer<TextView> self(this);
    if (!m_resigning) {
        bool ends = true;
        tellDelegate([&](TextViewDelegate *d) { ends = d->textViewShouldEndEditing(this); });
        if (!self)
            return true;
        // With mayRefuse false the delegate is still asked, but its answer is ignored.
        if (!ends && mayRefuse)
            return false;
    }
    // Cleared before the delegate hears of the end, so isEditing() is already false in that call
    // and a focus loss it causes does not end editing twice.
    m_editing = false;
    tellDelegate([this](TextViewDelegate *d) { d->textViewDidEndEditing(this); });
    return true;
}

template <class Call> void TextView::tellDelegate(Call call)
{
    TextViewDelegate *d = m_delegate.get();
    if (!d)
        return;
    QPointer<TextView> self(this);
    // A depth rather than a flag, because a delegate that sets the text triggers a nested
    // textViewDidChange call. It goes back down only if the view outlived the call.
    ++m_delegateDepth;
    call(d);
    if (self)
        --m_delegateDepth;
}

template <class Handle> bool TextView::handleInput(QEvent *event, Handle handle)
{
    if (!isInputEvent(event->type()))
        return handle(event);
    // An input event can be delivered again inside another, for instance from event() to
    // viewportEvent(). Only the outermost records the selection and settles the edit, so the
    // delegate is asked once with the whole change.
    if (m_inputDepth++ == 0) {
        const QTextCursor cursor = textCursor();
        m_anchorBefore = cursor.anchor();
        m_positionBefore = cursor.position();
    }
    QPointer<TextView> self(this);
    const bool handled = handle(event);
    if (self && --m_inputDepth == 0)
        settleUserEdit();
    return handled;
}

bool TextView::event(QEvent *event)
{
    return handleInput(event, [this](QEvent *e) { return QPlainTextEdit::event(e); });
}

bool TextView::viewportEvent(QEvent *event)
{
    return handleInput(event, [this](QEvent *e) { return QPlainTextEdit::viewportEvent(e); });
}

void TextView::onTextChanged()
{
    if (m_reverting)
        return;
    // The user's edit: put to the delegate once the input event is handled.
    if (m_inputDepth > 0 && m_delegateDepth == 0)
        return;
    // m_lastText has to follow the code's changes too, or the next user edit would be measured
    // against stale text.
    m_lastText = toPlainText();
    ++m_codeChanges;
    notifyChange();
}

void TextView::settleUserEdit()
{
    const QString now = toPlainText();
    // Input that left the text as it was, such as an arrow key or a plain click, ends here without
    // a delegate call.
    if (now == m_lastText)
        return;
    const TextEdit edit = TextEdit::between(m_lastText, now);
    QPointer<TextView> self(this);
    if (TextViewDelegate *d = m_delegate.get()) {
        // Compared after the call: a different count means that the delegate changed the text
        // itself. That text is already in m_lastText and announced, so the answer no longer
        // matters.
        const quint64 changes = m_codeChanges;
        bool allowed = true;
        m_deciding = true;
        tellDelegate([&](TextViewDelegate *delegate) {
            allowed = delegate->textViewShouldChangeTextInRangeReplacementText(this, edit.location, edit.length, edit.text);
        });
        if (!self)
            return;
        m_deciding = false;
        // The delegate put its own text in place of the edit.
        if (m_codeChanges != changes)
            return;
        if (!allowed) {
            refuse(edit);
            return;
        }
    }
    m_lastText = now;
    notifyChange();
}

// Swaps the inserted text for the characters it replaced. If "cat" became "cart" by an insertion
// of "r" at 2, positions 2 to 3 are selected and replaced by nothing, giving "cat" again.
// m_reverting keeps onTextChanged() from taking this for a change made by code.
void TextView::refuse(const TextEdit &edit)
{
    m_reverting = true;
    // Joined to the refused edit, so that undo never brings it back on its own.
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    cursor.setPosition(edit.location);
    cursor.setPosition(edit.location + int(edit.text.size()), QTextCursor::KeepAnchor);
    cursor.insertText(m_lastText.mid(edit.location, edit.length));
    cursor.endEditBlock();
    // Fallback for when the swap did not restore the former text exactly; setPlainText() also
    // drops the undo history.
    if (toPlainText() != m_lastText)
        setPlainText(m_lastText);
    m_reverting = false;
    const int end = int(m_lastText.size());
    QTextCursor restored = textCursor();
    // Anchor first, then position with KeepAnchor, which restores the selection in its former
    // direction. Both are bounded, as setPosition() rejects a position outside the document.
    restored.setPosition(qBound(0, m_anchorBefore, end));
    restored.setPosition(qBound(0, m_positionBefore, end), QTextCursor::KeepAnchor);
    setTextCursor(restored);
}

void TextView::notifyChange()
{
    tellDelegate([this](TextViewDelegate *d) { d->textViewDidChange(this); });
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    placeInputAccessory(this, m_accessory);
    // Back after a refused end: editing goes on.
    if (m_editing)
        return;
    m_editing = true;
    tellDelegate([this](TextViewDelegate *d) { d->textViewDidBeginEditing(this); });
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    placeInputAccessory(this, m_accessory);
    if (!m_editing)
        return;
    // A view that was hidden or can no longer be edited cannot stay in editing.
    if (!endEditing(isEnabled() && isEditable() && isVisible())) {
        // The condition turns false once the view is destroyed or editing has ended by other
        // means, so focus is not held for an edit that is over.
        QPointer<TextView> self(this);
        keepFocusAfterRefusedEnd(this, event->reason(), [self]() { return self && self->m_editing; });
    }
}

void TextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if ((event->type() != QEvent::ReadOnlyChange && event->type() != QEvent::EnabledChange) || !m_editing
        || (isEnabled() && isEditable()))
        return;
    // No longer editable: editing ends, and the focus (the phone's keyboard) goes.
    QPointer<TextView> self(this);
    // Leaves m_editing false, so the focusOutEvent() caused by clearFocus() below does not report
    // the end again.
    endEditing(false);
    if (self && hasFocus())
        clearFocus();
}
