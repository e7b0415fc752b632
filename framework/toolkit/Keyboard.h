#pragma once

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QPointF>
#include <QRect>

class QWidget;
class ScrollView;

// The on-screen keyboard as screens see it: it shows, changes its frame and hides, announcing
// each change before it happens with the frame it ends in (window coordinates). Only one
// keyboard exists at a time; on the desktop it is the FocusKeyboard.
//
// The keyboard manager (off until switched on) keeps the focused field above the keyboard for
// every screen: when the keyboard shows or changes, or the focus moves to another field while it
// is up, a field reaching below liftMargin above the keyboard's top is lifted to end there: the
// nearest ScrollView holding it scrolls, else the view of the screen (ViewController) holding it
// moves up. Hiding the keyboard puts back what was moved.
class Keyboard : public QObject
{
    Q_OBJECT
public:
    // Space the manager keeps between a lifted field's bottom and the keyboard's top.
    static constexpr int liftMargin = 10;

    using QObject::QObject;
    ~Keyboard() override;

    // The installed keyboard (a test's fake), else the desktop's FocusKeyboard.
    static Keyboard &instance();
    // Not owned; nullptr restores the desktop keyboard.
    static void setInstance(Keyboard *keyboard);

    // The setting `device/keyboardHeight` (216 points).
    static int keyboardHeight();

    static bool isManagerEnabled();
    static void setManagerEnabled(bool enabled);

    bool isVisible() const { return m_visible; }
    // The frame the keyboard ends in, in its window's coordinates; empty while hidden.
    QRect endFrame() const { return m_visible ? m_endFrame : QRect(); }
    QWidget *window() const { return m_window; }
    // The view of the innermost screen (ViewController) holding `widget`, null for none.
    static QWidget *screenViewOf(QWidget *widget);

    // Where the keyboard begins in `window`: its frame's top while it is up there, else where a
    // keyboard of the set height would begin.
    int topIn(const QWidget *window) const;

signals:
    void willShow(const QRect &endFrame);
    void willChangeFrame(const QRect &endFrame);
    void willHide();

protected:
    // The keyboard comes up in `window` ending in `endFrame`: willShow when it was hidden,
    // willChangeFrame when it moves, nothing when it stays; the manager lifts the focused field.
    void announceShow(QWidget *window, const QRect &endFrame);
    // willHide when it was up; the manager drops the lifted field.
    void announceHide();
    // The frame of a keyboard `height` high at the window's bottom.
    static QRect frameIn(const QWidget *window, int height);

private:
    void lift();
    void dropLifted();

    bool m_visible = false;
    QRect m_endFrame;
    QPointer<QWidget> m_window;
    // What the manager moved, and where it stood.
    QPointer<ScrollView> m_liftedScroll;
    QPointF m_liftedScrollOffset;
    QPointer<QWidget> m_liftedView;
    QPoint m_liftedViewPos;
};

// The desktop keyboard: comes up, keyboardHeight() high at the bottom of the window, when the
// focus enters an editable input, and hides when the focus goes to anything else.
class FocusKeyboard : public Keyboard
{
    Q_OBJECT
public:
    explicit FocusKeyboard(QObject *parent = nullptr);

    // Line edits, text edits and spin boxes that are not read-only.
    static bool isEditableInput(const QWidget *widget);

private:
    void focusChanged(QWidget *now);
};
