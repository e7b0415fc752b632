/*
 * Delivers one outcome code to a callback, taken from a setting or from the button pressed in a
 * dialog. ask() returns without waiting for the user; a flag shared by the button and finished
 * handlers keeps them from both reporting.
 */
#include "OutcomePrompt.h"

#include "AppSettings.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <memory>

void OutcomePrompt::ask(QWidget *parent, const QString &title, const QString &text, const QList<Choice> &choices,
                        const QString &settingKey, const QString &cancelCode,
                        std::function<void(const QString &)> done)
{
    const QString preset = settingKey.isEmpty() ? QString() : AppSettings::instance().string(settingKey).trimmed();
    // The preset is not matched against the choices, so it can report a code that has no button.
    if (!preset.isEmpty()) {
        // Queued, so the caller never sees its callback before the call returns.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, preset]() { done(preset); }, Qt::QueuedConnection);
        return;
    }

    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(text, dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto answered = std::make_shared<bool>(false);
    for (const Choice &choice : choices) {
        auto *button = new QPushButton(choice.label.isEmpty() ? choice.code : choice.label, dialog);
        layout->addWidget(button);
        const QString code = choice.code;
        // The flag is set before close(), which emits finished at once and would otherwise report
        // cancelCode too. Deletion on close is deferred, so done and code are still alive for the
        // last call.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, done, code, answered]() {
            *answered = true;
            dialog->close();
            done(code);
        });
    }
    QObject::connect(dialog, &QDialog::finished, dialog, [done, cancelCode, answered](int) {
        if (!*answered) {
            *answered = true;
            done(cancelCode);
        }
    });
    dialog->open();
}
