/*
 * Places a bar on the keyboard's top edge while its control has the focus, and handles focus
 * requests that cannot be met at once. The bar is moved into the control's window and placed again
 * on each keyboard signal. A focus request for a hidden control leaves a small event filter as the
 * control's child, which acts on the first show event. Taking focus back after a refused end is
 * queued until the current focus change is over.
 */
#include "InputAccessory.h"

#include "Keyboard.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

int inputAccessoryHeight(const QWidget *accessory)
{
    if (!accessory)
        return 0;
    return accessory->height() > 0 ? accessory->height() : 25;
}

void placeInputAccessory(QWidget *control, QWidget *accessory)
{
    if (!control || !accessory)
        return;
    QWidget *top = control->window();
    // A control that is itself the window has no surrounding window to hold the bar, so the bar is
    // hidden.
    if (control->hasFocus() && top && top != control) {
        accessory->setParent(top);
        accessory->resize(top->width(), inputAccessoryHeight(accessory));
        // On the keyboard's top edge.
        Keyboard &keyboard = Keyboard::instance();
        // Needs the resize above, as it uses the new height. With the keyboard's top at 352, a bar
        // 25 high goes to y 327.
        accessory->move(0, keyboard.topIn(top) - accessory->height());
        // Changing a widget's parent hides it, so it has to be shown again.
        accessory->show();
        accessory->raise();
        // Follows the keyboard while it changes (once per accessory and keyboard).
        const QVariant followed = accessory->property("velmorFollowsKeyboard");
        if (followed.value<QObject *>() != &keyboard) {
            accessory->setProperty("velmorFollowsKeyboard", QVariant::fromValue(static_cast<QObject *>(&keyboard)));
            QPointer<QWidget> c(control);
            QPointer<QWidget> a(accessory);
            const auto follow = [c, a](const QRect &) {
                // After another keyboard is installed and followed, the property names that one,
                // and connections to the earlier keyboard do nothing.
                if (c && a && a->property("velmorFollowsKeyboard").value<QObject *>() == &Keyboard::instance())
                    placeInputAccessory(c, a);
            };
            QObject::connect(&keyboard, &Keyboard::willShow, accessory, follow);
            QObject::connect(&keyboard, &Keyboard::willChangeFrame, accessory, follow);
        }
    } else {
        accessory->hide();
    }
}

namespace {

// Waits for its control's first show, gives it the focus and goes.
class PendingFocus : public QObject
{
public:
    explicit PendingFocus(QWidget *control) : QObject(control)
    {
        setObjectName(QStringLiteral("velmorPendingFocus"));
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *control = static_cast<QWidget *>(watched);
            // deleteLater() leaves this object among the control's children for a while. Without
            // its name, pendingFocusOf() no longer finds it, so a new request made meanwhile gets
            // a filter of its own.
            setObjectName(QString());
            deleteLater();
            control->removeEventFilter(this);
            control->setFocus(Qt::OtherFocusReason);
        }
        // The show event goes on to the control as usual.
        return false;
    }
};

PendingFocus *pendingFocusOf(QWidget *control)
{
    // By name and type: without its own meta-object any child would pass as one.
    for (QObject *child : control->children()) {
        if (child->objectName() == QLatin1String("velmorPendingFocus"))
            if (auto *pending = dynamic_cast<PendingFocus *>(child))
                return pending;
    }
    return nullptr;
}

} // namespace

void focusNowOrWhenShown(QWidget *control)
{
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    // One waiting request per control is enough.
    if (!control->isVisible() && !pendingFocusOf(control))
        new PendingFocus(control);
}

void cancelFocusWhenShown(QWidget *control)
{
    if (PendingFocus *pending = control ? pendingFocusOf(control) : nullptr) {
        control->removeEventFilter(pending);
        delete pending;
    }
}

void keepFocusAfterRefusedEnd(QWidget *control, Qt::FocusReason reason, std::function<bool()> stillEditing)
{
    if (!control || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    QPointer<QWidget> guard(control);
    // Queued, because focus set during a focus change could be overridden by the rest of that
    // change. `stillEditing` is asked only then, and must hold a callable.
    QMetaObject::invokeMethod(
        control,
        [guard, stillEditing = std::move(stillEditing)]() {
            if (guard && !guard->hasFocus() && stillEditing())
                guard->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}
