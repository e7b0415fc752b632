/*
 * Turns the text of a displacement list into picker choices and drops duplicates from lists,
 * through static helpers that hold no state.
 */
#include "filterArrayModel.h"

using namespace Qt::Literals::StringLiterals;

QString filterArrayModel::customChoice()
{
    return u"自定义"_s;
}

bool filterArrayModel::judgeStringWithContainString(const QString &s, const QString &t)
{
    for (const QChar c : t) {
        if (s == QString(c))
            return true;
    }
    return false;
}

QStringList filterArrayModel::SeparatedArray(const QString &list)
{
    if (list.isEmpty())
        return {customChoice()};
    static const QString separators = u"-、， "_s;
    // The scan follows the text, so its earliest separator wins: "1.5、1.6-2.0" gives "1.5" and
    // "1.6-2.0".
    for (const QChar c : list) {
        if (separators.contains(c))
            return list.split(c, Qt::KeepEmptyParts);
    }
    return {judgeStringWithContainString(u"L"_s, list) ? list : list + u"L"_s};
}

QVariantList filterArrayModel::filterArrayRemoveSameObject(const QVariantList &array)
{
    QVariantList out;
    for (const QVariant &element : array) {
        // Compares by QVariant equality: [2, 1, 2] becomes [2, 1].
        if (!out.contains(element))
            out.append(element);
    }
    return out;
}
