#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// Asks which outcome a desktop stand-in for an outside kit reports (a payment, a share). A test or
// a scripted run presets the answer with the setting `<settingKey>` (e.g. "payment/alipayOutcome");
// otherwise a small dialog lists the choices. The answer is always delivered from the event loop,
// never from inside the call, as the kits on a phone do.
namespace OutcomePrompt {
struct Choice
{
    QString code;  // what the kit reports
    QString label; // what the user reads
};

// `done` gets the chosen code, or `cancelCode` when the dialog is closed without a choice.
void ask(QWidget *parent, const QString &title, const QString &text, const QList<Choice> &choices,
         const QString &settingKey, const QString &cancelCode, std::function<void(const QString &)> done);
} // namespace OutcomePrompt
