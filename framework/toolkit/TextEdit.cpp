/*
 * Compares two texts from both ends and reports what lies between as one replacement.
 */
#include "TextEdit.h"

TextEdit TextEdit::between(const QString &before, const QString &after)
{
    const int oldSize = int(before.size());
    const int newSize = int(after.size());
    int prefix = 0;
    const int maxPrefix = qMin(oldSize, newSize);
    while (prefix < maxPrefix && before.at(prefix) == after.at(prefix))
        ++prefix;
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    // Stopping at the prefix keeps the two ends from overlapping: "aa" to "aaa" gives prefix 2,
    // suffix 0 and "a" inserted at 2.
    int suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && before.at(oldSize - 1 - suffix) == after.at(newSize - 1 - suffix))
        ++suffix;
    if (suffix > 0 && before.at(oldSize - suffix).isLowSurrogate())
        --suffix;
    return {prefix, oldSize - prefix - suffix, after.mid(prefix, newSize - prefix - suffix)};
}
