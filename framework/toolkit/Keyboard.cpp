/*
 * Tracks whether and where the keyboard is up, tells listeners, and keeps the focused field clear
 * of it. A focus change reaches FocusKeyboard::focusChanged(), which calls announceShow() or
 * announceHide(); these update the state, emit the signal, then lift the field or put back what
 * was moved. The lift remembers one scroll view or one screen view with its earlier position, and
 * each new lift begins by undoing the last.
 */
#include "Keyboard.h"

#include "AppSettings.h"
#include "ScrollView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// A QPointer, so that deleting the installed keyboard brings instance() back to the desktop one.
QPointer<Keyboard> &installed()
{
    static QPointer<Keyboard> k;
    return k;
}

bool &managerEnabled()
{
    static bool enabled = false;
    return enabled;
}
} // namespace

Keyboard::~Keyboard()
{
    dropLifted();
}

Keyboard &Keyboard::instance()
{
    if (installed())
        return *installed();
    // Made at the first call that finds no installed keyboard, which therefore needs a running
    // QApplication to own it and to supply focus changes.
    static FocusKeyboard *desktop = new FocusKeyboard(qApp); // lives as long as the application
    return *desktop;
}

void Keyboard::setInstance(Keyboard *keyboard)
{
    installed() = keyboard;
}

int Keyboard::keyboardHeight()
{
    return AppSettings::instance().integer(QStringLiteral("device/keyboardHeight"), 216);
}

bool Keyboard::isManagerEnabled()
{
    return managerEnabled();
}

void Keyboard::setManagerEnabled(bool enabled)
{
    managerEnabled() = enabled;
    // Called for its side effect: it creates the desktop keyboard if no keyboard is installed and
    // none was made yet.
    instance(); // the desktop keyboard follows the focus from now on
}

int Keyboard::topIn(const QWidget *window) const
{
    if (m_visible && window && window == m_window)
        return m_endFrame.top();
    return window ? window->height() - keyboardHeight() : 0;
}

QRect Keyboard::frameIn(const QWidget *window, int height)
{
    if (!window)
        return {};
    return {0, window->height() - height, window->width(), height};
}

void Keyboard::announceShow(QWidget *window, const QRect &endFrame)
{
    // Both comparisons need the old state, so they come before the assignments. The assignments in
    // turn precede the signals, because slots such as the accessory bar's read topIn().
    const bool wasVisible = m_visible;
    const bool moved = m_endFrame != endFrame || m_window != window;
    m_visible = true;
    m_endFrame = endFrame;
    m_window = window;
    // A slot may delete the keyboard during the signal, so members are touched again only if it
    // still exists.
    QPointer<Keyboard> self(this);
    if (!wasVisible)
        emit willShow(endFrame);
    else if (moved)
        emit willChangeFrame(endFrame);
    // Runs even when no signal was sent, since the focus may have moved to a different field under
    // an unchanged keyboard.
    if (self)
        lift();
}

void Keyboard::announceHide()
{
    if (!m_visible)
        return;
    // Cleared before the signal, so listeners asking endFrame() already get an empty rectangle.
    m_visible = false;
    QPointer<Keyboard> self(this);
    emit willHide();
    if (self)
        dropLifted();
}

QWidget *Keyboard::screenViewOf(QWidget *widget)
{
    // The search starts at the widget itself and stops at the first ancestor carrying the
    // property, hence the innermost screen.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property("velmorViewController").value<QObject *>())
            return w;
    }
    return nullptr;
}

void Keyboard::lift()
{
    // Always from the unlifted state, so that a new field or frame gives the same result as a
    // first showing.
    dropLifted();
    if (!isManagerEnabled())
        return;
    QWidget *field = QApplication::focusWidget();
    QWidget *screenView = screenViewOf(field);
    if (!field || !screenView || field->window() != m_window)
        return;
    // With the keyboard's top at 352 and a field ending at 400, the rise is 400 - (352 - 10) = 58.
    // A field ending at 342 or higher up stays put.
    const int bottom = field->mapTo(field->window(), QPoint(0, field->height())).y();
    const int rise = bottom - (m_endFrame.top() - liftMargin);
    if (rise <= 0)
        return;
    // The screen's own view is tested as a scroll view before the loop stops there; scroll views
    // outside the screen are left alone.
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<ScrollView *>(w)) {
            m_liftedScroll = scroll;
            m_liftedScrollOffset = scroll->contentOffset();
            scroll->setContentOffset(m_liftedScrollOffset + QPointF(0, rise));
            return;
        }
        if (w == screenView)
            break;
    }
    if (screenView->isWindow())
        return; // a screen that is a window of its own stays where it is
    m_liftedView = screenView;
    m_liftedViewPos = screenView->pos();
    screenView->move(m_liftedViewPos - QPoint(0, rise));
}

void Keyboard::dropLifted()
{
    // Either pointer is null if its widget was deleted or not moved. Both are cleared, so a second
    // call changes nothing.
    if (m_liftedScroll)
        m_liftedScroll->setContentOffset(m_liftedScrollOffset);
    m_liftedScroll = nullptr;
    if (m_liftedView)
        m_liftedView->move(m_liftedViewPos);
    m_liftedView = nullptr;
}

FocusKeyboard::FocusKeyboard(QObject *parent)
    : Keyboard(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

bool FocusKeyboard::isEditableInput(const QWidget *widget)
{
    // Losing the focus altogether arrives as a null widget, which counts as not editable and so
    // hides the keyboard.
    if (!widget || !widget->isEnabled())
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

void FocusKeyboard::focusChanged(QWidget *now)
{
    if (&Keyboard::instance() != this)
        return; // another keyboard is installed
    if (isEditableInput(now)) {
        QWidget *window = now->window();
        // Moving between two fields of the same window gives the same frame, so nothing is
        // announced but the new field is lifted.
        announceShow(window, frameIn(window, keyboardHeight()));
    } else {
        announceHide();
    }
}
