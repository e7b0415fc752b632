/*
 * Blocks the ways text could be copied out of or pasted into the field, each at its own event
 * handler: menu, shortcuts, drag and drop, and middle click. Other keys and mouse buttons go on to
 * TextField, so ordinary typing still works.
 */
#include "NoCopyTextField.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

NoCopyTextField::NoCopyTextField(QWidget *parent)
    : TextField(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void NoCopyTextField::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void NoCopyTextField::dropEvent(QDropEvent *event)
{
    event->ignore();
}

void NoCopyTextField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept(); // the selection's paste
        return;
    }
    TextField::mouseReleaseEvent(event);
}

bool NoCopyTextField::canPerformActionWithSender(const QString &action, QObject *sender) const
{
    Q_UNUSED(action) Q_UNUSED(sender)
    return false;
}

void NoCopyTextField::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event without acting keeps it from passing on to the parent widget.
    event->accept();
}

void NoCopyTextField::keyPressEvent(QKeyEvent *event)
{
    static const QKeySequence::StandardKey refused[] = {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                        QKeySequence::SelectAll, QKeySequence::Undo,
                                                        QKeySequence::Redo};
    for (QKeySequence::StandardKey key : refused) {
        if (event->matches(key)) {
            // The shortcut is consumed here, so neither the base field nor a parent widget acts on
            // it.
            event->accept();
            return;
        }
    }
    TextField::keyPressEvent(event);
}
