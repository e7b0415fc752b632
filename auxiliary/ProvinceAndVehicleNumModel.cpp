/*
 * Fills the plate tables in the constructor and answers letter lookups from them. A lookup that
 * finds its province also makes that list the current one; any other province gets the full
 * alphabet and leaves the current list as it was.
 */
#include "ProvinceAndVehicleNumModel.h"

namespace {
QStringList letters(const char *chars)
{
    QStringList out;
    // Stops at the terminating zero, so "ABCE" gives four one-letter strings.
    for (const char *c = chars; *c; ++c)
        out << QString(QLatin1Char(*c));
    return out;
}
} // namespace

ProvinceAndVehicleNumModel::ProvinceAndVehicleNumModel()
{
    m_arrayPorvince = QStringLiteral("京 津 冀 晋 蒙 辽 吉 黑 沪 苏 浙 皖 闽 赣 鲁 豫 鄂 湘 粤 桂 琼 渝 川 贵 云 藏 陕 甘 青 宁 新 台 港 澳")
                          .split(QLatin1Char(' '));
    m_arrayOriginCha = letters("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m_arrayCharacter = m_arrayOriginCha;
    m_dicProWithCha.insert(QStringLiteral("京"), letters("ABCDEFGO"));
    m_dicProWithCha.insert(QStringLiteral("津"), letters("ABCE"));
    m_dicProWithCha.insert(QStringLiteral("冀"), letters("ABCDEFGHJRT"));
    m_dicProWithCha.insert(QStringLiteral("晋"), letters("ABCDEFHJKLM"));
}

QStringList ProvinceAndVehicleNumModel::seleteNeedVehicle(const QString &province)
{
    for (auto it = m_dicProWithCha.cbegin(); it != m_dicProWithCha.cend(); ++it) {
        if (it.key() == province) {
            m_arrayCharacter = it.value();
            return m_arrayCharacter;
        }
    }
    return m_arrayOriginCha;
}
