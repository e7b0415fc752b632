#pragma once

#include <QStringList>
#include <QVariantList>

// Helpers of the vehicle forms' displacement lists.
class filterArrayModel
{
public:
    filterArrayModel() = delete;

    // True when one character of `t` (taken one at a time) equals the whole of `s`; false for an
    // empty `t`. It thus answers true only for a one-character `s` that occurs in `t`.
    static bool judgeStringWithContainString(const QString &s, const QString &t);
    // The picker choices of a model's displacement list: split at every occurrence of the first
    // separator found ("-", "、", "，" or a blank; empty pieces kept); a list without separator gives
    // itself, with "L" appended when it holds no "L"; an empty or absent list gives "自定义".
    static QStringList SeparatedArray(const QString &list);
    // The elements in order, each only at its first occurrence.
    static QVariantList filterArrayRemoveSameObject(const QVariantList &array);

    static QString customChoice(); // "自定义"
};
