/*
 * Turns a key shortcut into the shaken signal through an event filter on the application object.
 * The filter is installed by the constructor, so the shortcut has no effect until a desktop source
 * exists.
 */
#include "ShakeSource.h"

#include "ServiceSlot.h"

#include <QCoreApplication>
#include <QKeyEvent>

VELMOR_SERVICE_INSTANCE(ShakeSource, DesktopShakeSource)

DesktopShakeSource::DesktopShakeSource(QObject *parent) : ShakeSource(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

DesktopShakeSource::~DesktopShakeSource()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QKeySequence DesktopShakeSource::shortcut()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y);
}

bool DesktopShakeSource::eventFilter(QObject *watched, QEvent *event)
{
    // Taken at its first receiver, so a press is one shake.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A held key sends repeated presses, which are passed on without a second shake. Returning
        // true consumes the first press, so the focused widget never receives it.
        if (!key->isAutoRepeat() && QKeySequence(key->keyCombination()) == shortcut()) {
            emit shaken();
            return true;
        }
    }
    return ShakeSource::eventFilter(watched, event);
}
