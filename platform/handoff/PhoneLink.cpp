/*
 * Reduces a phone number to its dialable characters, builds the link from them, and turns failures
 * into a toast and a false result. dial() and sendText() both ask numberFault() first, so
 * SystemHandoff is reached only with a number that dialable() accepts.
 */
#include "PhoneLink.h"

#include "SystemHandoff.h"
#include "Toast.h"

QString PhoneLink::dialable(const QString &number)
{
    QString out;
    bool digit = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        // isDigit() also accepts digits of other scripts, such as full-width ones, hence the ASCII
        // bound.
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
            out.append(c);
        } else if (c == QLatin1Char('-')) {
            out.append(c);
        } else if (c == QLatin1Char('+')) {
            // Only in front of the number.
            if (!out.isEmpty())
                return {};
            // The test looks at `out`, not at the position: "(+86) 10" gives "+8610", while "1+2"
            // is refused.
            out.append(c);
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c.isSpace()) {
            continue;
        } else {
            return {};
        }
    }
    // Without this flag "+-" would pass as a number.
    return digit ? out : QString();
}

QString PhoneLink::link(const QString &number, Kind kind)
{
    const QString n = dialable(number);
    if (n.isEmpty())
        return {};
    return (kind == Prompt ? QStringLiteral("telprompt://") : QStringLiteral("tel://")) + n;
}

namespace {

// The number's fault as the user is told it ("" for a dialable number).
QString numberFault(const QString &number, const QString &missingText)
{
    if (number.trimmed().isEmpty())
        return missingText;
    return PhoneLink::isDialable(number) ? QString() : PhoneLink::invalidNumberText();
}

bool told(const QString &text)
{
    Toast::showText(text);
    return false;
}

} // namespace

bool PhoneLink::dial(const QString &number, Kind kind, const QString &missingText)
{
    if (const QString fault = numberFault(number, missingText); !fault.isEmpty())
        return told(fault);
    SystemHandoff &handoff = SystemHandoff::instance();
    if (handoff.openUrl(link(number, kind)))
        return true;
    return handoff.lastOpenDeclined() ? false : told(dialRefusedText());
}

bool PhoneLink::sendText(const QString &number, const QString &body, const QString &missingText)
{
    if (const QString fault = numberFault(number, missingText); !fault.isEmpty())
        return told(fault);
    SystemHandoff &handoff = SystemHandoff::instance();
    if (!handoff.canSendText())
        return told(noTextingText());
    // told() returns false, so the toast appears only when composeText() fails and the result
    // stays false.
    return handoff.composeText({dialable(number)}, body) || told(textRefusedText());
}
