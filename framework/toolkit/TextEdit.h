#pragma once

#include <QString>

// An edit seen as one replaced range: `length` characters of the former text at `location` gave
// way to `text`. between() finds it from the texts before and after (common prefix and suffix
// stay), never splitting a surrogate pair.
struct TextEdit
{
    int location = 0;
    int length = 0;
    QString text;

    static TextEdit between(const QString &before, const QString &after);
};
