#pragma once

#include <QString>

// Telephone links from numbers as screens and servers write them. One rule for every screen: a
// number holds only digits, a leading "+", "-", brackets and blanks, and at least one digit; the
// link drops the blanks and brackets and keeps the rest. Anything else (letters, "转", "*", "#")
// gives no link, so an extension or a second number is never cut off into a different number.
class PhoneLink
{
public:
    enum Kind {
        Prompt, // "telprompt://N": the system asks before dialling
        Direct, // "tel://N"
    };

    // The dialable form of `number` ("" when it breaks the rule).
    static QString dialable(const QString &number);
    static bool isDialable(const QString &number) { return !dialable(number).isEmpty(); }
    // "telprompt://N", "tel://N", or "" when `number` breaks the rule.
    static QString link(const QString &number, Kind kind);
    // Hands the link to SystemHandoff; false when there is no link or the hand-off fails.
    static bool dial(const QString &number, Kind kind);
};
