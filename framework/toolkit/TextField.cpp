/*
 * Extends QLineEdit with a delegate that can refuse the start of editing, its end and single
 * changes, and with side views, an accessory view and a placeholder font. Focus drives editing:
 * focusInEvent() sets m_editing and announces the start, focusOutEvent() ends it through
 * endEditing(). Typed text goes through onTextEdited(), which accepts it or puts back m_lastText.
 * Delegate calls may delete the field, so where members are needed after the start or end of
 * editing is announced, a QPointer is checked first.
 */
#include "TextField.h"
#include "InputAccessory.h"
#include "OwnedWidget.h"
#include "TextEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

TextField::TextField(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setBorderStyle(BorderStyle::None);
    connect(this, &QLineEdit::textEdited, this, &TextField::onTextEdited);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) {
        // Counts text changes, reverts included, so onTextEdited() can tell whether the delegate
        // set a text of its own while it was asked.
        ++m_changes;
        if (!m_reverting) {
            // The field's own text: after an edit refused and reverted while it was announced,
            // the announcement that follows still carries the refused text.
            m_lastText = text();
            m_lastCursor = cursorPosition();
        }
    });
}

TextField::~TextField()
{
    // The delegate is dropped first, so nothing set off by the deletion below can reach it. The
    // accessory view is deleted here because setInputAccessoryView() takes it over without naming
    // this field as parent, unlike the side views.
    m_delegate = nullptr;
    delete m_accessory.data();
}

void TextField::setTextColor(const QColor &color)
{
    m_textColor = color;
    m_textColorSet = true;
    applyColours();
}

void TextField::setPlaceholderFont(const QFont &font)
{
    // Saved on the first call alone: from then on applyColours() keeps the palette's placeholder
    // colour transparent, and a second call would save that.
    if (!m_placeholderFont)
        m_placeholderColor = palette().color(QPalette::PlaceholderText);
    m_placeholderFont = font;
    applyColours();
    update();
}

void TextField::applyColours()
{
    QPalette p = palette();
    if (m_textColorSet)
        p.setColor(QPalette::Text, m_textColor);
    // The line edit draws its placeholder in the field's font: with a placeholder font it draws
    // it clear, and paintEvent draws it in that font.
    if (m_placeholderFont)
        p.setColor(QPalette::PlaceholderText, Qt::transparent);
    // Palettes compare equal by colour even where a role was not set explicitly, so the masks are
    // compared too; otherwise a colour that happens to match the inherited one would not be fixed
    // on the field.
    if (p != palette() || p.resolveMask() != palette().resolveMask())
        setPalette(p);
}

bool TextField::event(QEvent *event)
{
    const bool handled = QLineEdit::event(event);
    // Polishing by a style sheet puts back the palette the field had when first polished.
    if (event->type() == QEvent::Polish)
        applyColours();
    return handled;
}

void TextField::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    switch (style) {
    case BorderStyle::None:
        setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
        break;
    case BorderStyle::Line:
    case BorderStyle::Bezel:
        setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #999999; background: white; }"));
        break;
    case BorderStyle::RoundedRect:
        setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #cccccc; border-radius: 5px; background: white; }"));
        break;
    }
    layoutSideViews();
}

// The line edit has a plain on/off switch, so the mode is worked out here for the present focus
// and again in focusInEvent() and focusOutEvent().
void TextField::setClearButtonMode(ViewMode mode)
{
    m_clearMode = mode;
    setClearButtonEnabled(shownIn(mode, hasFocus()));
}

// The hints merely guide an on-screen keyboard; for the number, decimal and phone types
// keyboardTakes() also checks what was typed.
void TextField::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    switch (type) {
    case KeyboardType::NumberPad:
        setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case KeyboardType::DecimalPad:
        setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        break;
    case KeyboardType::PhonePad:
        setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case KeyboardType::EmailAddress:
        setInputMethodHints(Qt::ImhEmailCharactersOnly);
        break;
    case KeyboardType::Url:
        setInputMethodHints(Qt::ImhUrlCharactersOnly);
        break;
    default:
        setInputMethodHints(Qt::ImhNone);
        break;
    }
}

void TextField::setLeftView(QWidget *view)
{
    if (replaceOwnedWidget(m_leftView, view, this))
        layoutSideViews();
}

void TextField::setLeftViewMode(ViewMode mode)
{
    m_leftMode = mode;
    layoutSideViews();
}

void TextField::setRightView(QWidget *view)
{
    if (replaceOwnedWidget(m_rightView, view, this))
        layoutSideViews();
}

void TextField::setRightViewMode(ViewMode mode)
{
    m_rightMode = mode;
    layoutSideViews();
}

void TextField::setInputAccessoryView(QWidget *view)
{
    if (replaceOwnedWidget(m_accessory, view))
        updateAccessory();
}

bool TextField::shownIn(ViewMode mode, bool editing)
{
    switch (mode) {
    case ViewMode::Never:
        return false;
    case ViewMode::WhileEditing:
        return editing;
    case ViewMode::UnlessEditing:
        return !editing;
    case ViewMode::Always:
        return true;
    }
    return false;
}

// Visible side views become text margins, so the text does not run under them: a left view 20 by
// 20 in a field 30 high sits at (0, 5) and gives a left margin of 20. Hidden views give up their
// room.
void TextField::layoutSideViews()
{
    const bool editing = hasFocus();
    int left = 0;
    int right = 0;
    if (m_leftView) {
        const bool shown = shownIn(m_leftMode, editing);
        m_leftView->setVisible(shown);
        if (shown) {
            m_leftView->move(0, (height() - m_leftView->height()) / 2);
            left = m_leftView->width();
        }
    }
    if (m_rightView) {
        const bool shown = shownIn(m_rightMode, editing);
        m_rightView->setVisible(shown);
        if (shown) {
            m_rightView->move(width() - m_rightView->width(), (height() - m_rightView->height()) / 2);
            right = m_rightView->width();
        }
    }
    setTextMargins(left, 0, right, 0);
}

void TextField::updateAccessory()
{
    placeInputAccessory(this, m_accessory);
}

bool TextField::becomeFirstResponder()
{
    if (TextFieldDelegate *d = m_delegate.get(); d && !d->textFieldShouldBeginEditing(this))
        return false;
    focusNowOrWhenShown(this);
    return true;
}

bool TextField::resignFirstResponder()
{
    cancelFocusWhenShown(this);
    if (!m_editing) {
        clearFocus();
        return true;
    }
    if (TextFieldDelegate *d = m_delegate.get(); d && !d->textFieldShouldEndEditing(this))
        return false;
    QPointer<TextField> self(this);
    // Tells endEditing() that the question has been settled, so the focusOutEvent() set off by
    // clearFocus() does not ask the delegate a second time.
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

// Returns false only when the delegate refuses and mayRefuse is true; with mayRefuse false it is
// still asked, but its answer does not stop the end. True also covers a field deleted during the
// calls, so a caller must check its own pointer before using members.
bool TextField::endEditing(bool mayRefuse)
{
    QPointer<TextField> self(this);
    if (TextFieldDelegate *d = m_delegate.get(); d && !m_resigning) {
        const bool ends = d->textFieldShouldEndEditing(this);
        if (!self)
            return true;
        if (!ends && mayRefuse)
            return false;
    }
    // Cleared before the delegate and the signal run, so a focus change they cause does not end
    // the same editing twice.
    m_editing = false;
    if (TextFieldDelegate *d = m_delegate.get()) {
        d->textFieldDidEndEditing(this);
        if (!self)
            return true;
    }
    emit editingDidEnd();
    return true;
}

bool TextField::userAsksForFocus(Qt::FocusReason reason)
{
    // A tap or the keyboard's focus keys; programmatic focus (becomeFirstResponder() has asked
    // already) and focus coming back to the window or from a popup are not asked again.
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

void TextField::focusInEvent(QFocusEvent *event)
{
    if (TextFieldDelegate *d = m_delegate.get(); d && userAsksForFocus(event->reason())) {
        // The delegate may open a picker in place of the keyboard, and may move the focus meanwhile.
        m_deciding = true;
        const bool begin = d->textFieldShouldBeginEditing(this);
        if (!begin && hasFocus())
            clearFocus();
        m_deciding = false;
        // Covers a refusal as well as a delegate that agreed but moved the focus; in both cases
        // editing does not begin here.
        if (!begin || !hasFocus())
            return;
    }
    QLineEdit::focusInEvent(event);
    setClearButtonEnabled(shownIn(m_clearMode, true));
    layoutSideViews();
    updateAccessory();
    // Back after a refused end: editing goes on.
    if (m_editing)
        return;
    m_editing = true;
    QPointer<TextField> self(this);
    if (TextFieldDelegate *d = m_delegate.get()) {
        d->textFieldDidBeginEditing(this);
        if (!self)
            return;
    }
    emit editingDidBegin();
}

void TextField::focusOutEvent(QFocusEvent *event)
{
    if (m_deciding) {
        // Editing never began: nothing to end.
        QWidget::focusOutEvent(event);
        return;
    }
    QLineEdit::focusOutEvent(event);
    setClearButtonEnabled(shownIn(m_clearMode, false));
    layoutSideViews();
    updateAccessory();
    if (!m_editing)
        return;
    // A field that was hidden or can no longer be edited cannot stay in editing.
    if (!endEditing(isEditable() && isVisible())) {
        QPointer<TextField> self(this);
        keepFocusAfterRefusedEnd(this, event->reason(), [self]() { return self && self->m_editing; });
    }
}

void TextField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        applyColours();
    if ((event->type() != QEvent::ReadOnlyChange && event->type() != QEvent::EnabledChange) || !m_editing
        || isEditable())
        return;
    // No longer editable: editing ends, and the focus (the phone's keyboard) goes.
    QPointer<TextField> self(this);
    // Ending first clears m_editing, so the focusOutEvent() that clearFocus() brings finds nothing
    // left to end.
    endEditing(false);
    if (self && hasFocus())
        clearFocus();
}

void TextField::keyPressEvent(QKeyEvent *event)
{
    // Kept from QLineEdit, which would emit returnPressed a second time. The delegate's answer is
    // not used: the signal follows either way.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (TextFieldDelegate *d = m_delegate.get())
            d->textFieldShouldReturn(this);
        emit returnPressed();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Judges the inserted part, not the whole text, so letters set by the program do not block typing,
// and a deletion, which inserts nothing, passes. On the decimal pad a second point is refused:
// adding "." to "1.5" gives "1.5." with two.
bool TextField::keyboardTakes(KeyboardType type, const QString &inserted, const QString &after)
{
    QString extra;
    switch (type) {
    case KeyboardType::NumberPad:
        break;
    case KeyboardType::DecimalPad:
        if (inserted.contains(QLatin1Char('.')) && after.count(QLatin1Char('.')) > 1)
            return false;
        extra = QStringLiteral(".");
        break;
    case KeyboardType::PhonePad:
        extra = QStringLiteral("+*#,;-");
        break;
    default:
        return true;
    }
    return std::all_of(inserted.begin(), inserted.end(), [&extra](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || extra.contains(c);
    });
}

// setText() moves the cursor to the end and emits textChanged; without m_reverting the handler
// would overwrite m_lastCursor with that position before it is read here.
void TextField::revertEdit(const QString &before)
{
    m_reverting = true;
    setText(before);
    setCursorPosition(m_lastCursor);
    m_reverting = false;
}

void TextField::onTextEdited(const QString &text)
{
    if (m_reverting)
        return;
    // m_lastText still holds the text before this edit, since QLineEdit emits textEdited ahead of
    // textChanged. Emptying "abc" gives location 0, length 3 and an empty replacement.
    const QString before = m_lastText;
    const TextEdit edit = TextEdit::between(before, text);
    if (!keyboardTakes(m_keyboardType, edit.text, text)) {
        revertEdit(before);
        return;
    }
    TextFieldDelegate *d = m_delegate.get();
    if (d) {
        const bool clearing = text.isEmpty() && !before.isEmpty();
        const quint64 changesBefore = m_changes;
        const bool allowed = clearing
            ? d->textFieldShouldClear(this) && d->textFieldShouldChangeCharactersInRangeReplacementString(this, edit.location, edit.length, edit.text)
            : d->textFieldShouldChangeCharactersInRangeReplacementString(this, edit.location, edit.length, edit.text);
        // Checked before the plain refusal, since reverting would wipe out the text the delegate
        // has just set.
        if (!allowed && m_changes != changesBefore) {
            // The delegate put its own text in place of the edit.
            m_lastText = this->text();
            m_lastCursor = cursorPosition();
            emit editingChanged();
            return;
        }
        if (!allowed) {
            revertEdit(before);
            return;
        }
    }
    m_lastText = text;
    m_lastCursor = cursorPosition();
    emit editingChanged();
}

void TextField::setBackground(const QPixmap &background)
{
    m_background = background;
    update();
}

void TextField::paintEvent(QPaintEvent *event)
{
    // The painter lives in this block so that it is finished before QLineEdit opens its own on the
    // same widget; drawing first puts the picture behind the text.
    if (!m_background.isNull()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_background);
    }
    QLineEdit::paintEvent(event);
    if (!m_placeholderFont || !text().isEmpty() || placeholderText().isEmpty())
        return;
    // Rebuilds the area the line edit uses for its text, side view margins included, so the
    // placeholder stands where typed text will: with a left view 20 wide it starts 22 inside the
    // contents.
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The line edit's own inset of its text inside the contents (2 across, 1 down).
    const QRect box = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                          .marginsRemoved(textMargins())
                          .adjusted(2, 1, -2, -1);
    QPainter painter(this);
    painter.setFont(*m_placeholderFont);
    painter.setPen(m_placeholderColor);
    const QString shown = QFontMetrics(*m_placeholderFont).elidedText(placeholderText(), Qt::ElideRight, box.width());
    painter.drawText(box, int(QStyle::visualAlignment(layoutDirection(), alignment())), shown);
}

void TextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    layoutSideViews();
}
