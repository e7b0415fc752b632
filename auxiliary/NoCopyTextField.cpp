#include "NoCopyTextField.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

NoCopyTextField::NoCopyTextField(QWidget *parent)
    : TextField(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool NoCopyTextField::canPerformActionWithSender(const QString &action, QObject *sender) const
{
    Q_UNUSED(action) Q_UNUSED(sender)
    return false;
}

void NoCopyTextField::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void NoCopyTextField::keyPressEvent(QKeyEvent *event)
{
    static const QKeySequence::StandardKey refused[] = {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                        QKeySequence::SelectAll, QKeySequence::Undo,
                                                        QKeySequence::Redo};
    for (QKeySequence::StandardKey key : refused) {
        if (event->matches(key)) {
            event->accept();
            return;
        }
    }
    TextField::keyPressEvent(event);
}
