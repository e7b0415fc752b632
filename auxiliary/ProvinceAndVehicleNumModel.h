#pragma once

#include <QMap>
#include <QStringList>

// The plate tables: the 34 province abbreviations, the letters A to Z and the letter lists of the
// four provinces that have their own.
class ProvinceAndVehicleNumModel
{
public:
    ProvinceAndVehicleNumModel();

    QStringList arrayPorvince() const { return m_arrayPorvince; }
    QStringList arrayOriginCha() const { return m_arrayOriginCha; }
    QStringList arrayCharacter() const { return m_arrayCharacter; }
    QMap<QString, QStringList> dicProWithCha() const { return m_dicProWithCha; }

    // The province's own letter list (kept as arrayCharacter), else all 26 letters.
    QStringList seleteNeedVehicle(const QString &province);

private:
    QStringList m_arrayPorvince;
    QStringList m_arrayOriginCha;
    QStringList m_arrayCharacter;
    QMap<QString, QStringList> m_dicProWithCha;
};
