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
    static QString missingNumberText() { return QStringLiteral("未设置电话号码"); }
    static QString invalidNumberText() { return QStringLiteral("电话号码无效"); }
    static QString dialRefusedText() { return QStringLiteral("无法拨打电话"); }
    static QString textRefusedText() { return QStringLiteral("无法发送短信"); }
    static QString noTextingText() { return QStringLiteral("该设备不支持短信功能"); }

    // Hands the link to SystemHandoff; false when there is no link or the hand-off fails. A failure
    // is told to the user in a toast: `missingText` for a blank number, invalidNumberText() for
    // one that breaks the rule, dialRefusedText() when the system refuses (the user's own no
    // to the question is not a failure to tell).
    static bool dial(const QString &number, Kind kind, const QString &missingText = missingNumberText());
    // A text message to `number` through the system's composer, with the same rule and messages
    // (noTextingText() when the device cannot send texts).
    static bool sendText(const QString &number, const QString &body, const QString &missingText = missingNumberText());
};
