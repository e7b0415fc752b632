/*
 * Tracks one edited field and reacts to two sources, the form's begin and end calls and the
 * keyboard's signals. Apart from the end of editing, they all lead to keepInSight, which first
 * sets the scroll view's bottom inset from the current overlap and then scrolls if a field is
 * still tracked. Both members are QPointers, so a field or scroll view destroyed in between reads
 * as null.
 */
#include "KeyboardScrollKeeper.h"

#include "InputAccessory.h"
#include "Keyboard.h"
#include "ScrollView.h"
#include "TextField.h"
#include "TextView.h"

KeyboardScrollKeeper::KeyboardScrollKeeper(ScrollView *scrollView)
    : QObject(scrollView)
    , m_scrollView(scrollView)
{
    Keyboard &keyboard = Keyboard::instance();
    connect(&keyboard, &Keyboard::willShow, this, &KeyboardScrollKeeper::keepInSight);
    connect(&keyboard, &Keyboard::willChangeFrame, this, &KeyboardScrollKeeper::keepInSight);
    connect(&keyboard, &Keyboard::willHide, this, [this] {
        // Cleared first, so that keepInSight updates the inset but returns before it scrolls to a
        // field.
        m_editedField = nullptr;
        keepInSight();
    });
}

void KeyboardScrollKeeper::beginEditing(QWidget *field)
{
    m_editedField = field;
    keepInSight();
}

void KeyboardScrollKeeper::endEditing(QWidget *field)
{
    // When another field has already begun editing, the late end of the old one must not clear it.
    if (m_editedField == field)
        m_editedField = nullptr;
}

void KeyboardScrollKeeper::keepInSight()
{
    if (!m_scrollView)
        return;
    const Keyboard &keyboard = Keyboard::instance();
    QWidget *window = m_scrollView->window();
    int covered = 0;
    if (keyboard.isVisible() && keyboard.window() == window) {
        QWidget *bar = nullptr;
        if (auto *field = qobject_cast<TextField *>(m_editedField))
            bar = field->inputAccessoryView();
        else if (auto *text = qobject_cast<TextView *>(m_editedField))
            bar = text->inputAccessoryView();
        const int top = keyboard.endFrame().top() - inputAccessoryHeight(bar);
        const int scrollBottom = m_scrollView->mapTo(window, QPoint(0, m_scrollView->height())).y();
        // With the scroll view ending at 568 and the keyboard and bar starting at 352, 216 is
        // covered; a keyboard wholly below the view gives a negative difference, bounded to 0.
        covered = qBound(0, scrollBottom - top, m_scrollView->height());
    }
    Geometry::EdgeInsets inset = m_scrollView->contentInset();
    inset.bottom = covered;
    m_scrollView->setContentInset(inset);
    if (!m_editedField || covered == 0 || !m_scrollView->isAncestorOf(m_editedField))
        return;
    // The field in content coordinates.
    const QRectF field(QPointF(m_editedField->mapTo(m_scrollView, QPoint(0, 0))) + m_scrollView->contentOffset(),
                       QSizeF(m_editedField->size()));
    const qreal shown = m_scrollView->height() - covered;
    qreal y = m_scrollView->contentOffset().y();
    if (field.bottom() + Keyboard::liftMargin > y + shown)
        y = field.bottom() + Keyboard::liftMargin - shown;
    // Tested after the bottom edge so that it wins: a field taller than the visible part shows its
    // top.
    if (field.top() < y)
        y = field.top();
    y = qBound(m_scrollView->minimumContentOffset().y(), y, m_scrollView->maximumContentOffset().y());
    m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), y));
}
