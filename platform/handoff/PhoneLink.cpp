#include "PhoneLink.h"

#include "SystemHandoff.h"

QString PhoneLink::dialable(const QString &number)
{
    QString out;
    bool digit = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
            out.append(c);
        } else if (c == QLatin1Char('-')) {
            out.append(c);
        } else if (c == QLatin1Char('+')) {
            // Only in front of the number.
            if (!out.isEmpty())
                return {};
            out.append(c);
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')') || c.isSpace()) {
            continue;
        } else {
            return {};
        }
    }
    return digit ? out : QString();
}

QString PhoneLink::link(const QString &number, Kind kind)
{
    const QString n = dialable(number);
    if (n.isEmpty())
        return {};
    return (kind == Prompt ? QStringLiteral("telprompt://") : QStringLiteral("tel://")) + n;
}

bool PhoneLink::dial(const QString &number, Kind kind)
{
    const QString l = link(number, kind);
    return !l.isEmpty() && SystemHandoff::instance().openUrl(l);
}
