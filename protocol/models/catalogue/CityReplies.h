#pragma once

#include "BaseReponse.h"

#include <optional>

// Cities and provinces in four shapes: cities grouped by initial letter with the current city,
// provinces with their cities, flat lists of provinces and of cities, and the hot-point letter list.

// The members shared by a city of the letter lists and of the province tree.
struct CityEntry : KZModel
{
    QString cityId;
    QString cityName;
    QString displayOrder;
    QString provinceId;

    static const FieldTable<CityEntry> &fields();
};

// The members shared by a letter group of cities; `City` is the class of its cities.
template <class City> struct CityLetterGroup : KZModel
{
    QString letter;
    QList<City> cityList;

    static const FieldTable<CityLetterGroup> &fields()
    {
        static const FieldTable<CityLetterGroup> table = FieldTable<CityLetterGroup>()
            .text("letter", &CityLetterGroup::letter)
            .list("cityList", &CityLetterGroup::cityList);
        return table;
    }
};

struct CityTreeByCurrentCityItemDetail : CityEntry
{
    static const FieldTable<CityTreeByCurrentCityItemDetail> &fields();
};

struct CityTreeByCurrentCityData : CityLetterGroup<CityTreeByCurrentCityItemDetail>
{
    static const FieldTable<CityTreeByCurrentCityData> &fields();
};

struct CityTreeByCurrentCityDetail : KZModel
{
    std::optional<CityTreeByCurrentCityItemDetail> currentCity;
    QList<CityTreeByCurrentCityData> letterList;

    // The cities of every letter group, in order.
    QList<CityTreeByCurrentCityItemDetail> allCities() const;
    // The first city whose name, cut to three characters, equals the located city name cut to
    // three characters (names shorter than three are compared whole); none for an empty name.
    std::optional<CityTreeByCurrentCityItemDetail> cityMatchingLocatedName(const QString &locatedCity) const;

    static const FieldTable<CityTreeByCurrentCityDetail> &fields();
};

// Reply to `cityTreeByCurrentCity`; also the shape of the city dictionary (see CityDict).
struct CityTreeByCurrentCity : BaseReponse
{
    CityTreeByCurrentCityDetail detail;
    static const FieldTable<CityTreeByCurrentCity> &fields();
};

struct CityListData : CityEntry
{
    static const FieldTable<CityListData> &fields();
};

struct CityTreeData : KZModel
{
    QString provinceId;
    QString provinceName;
    QString displayOrder;
    QList<CityListData> cityList;

    static const FieldTable<CityTreeData> &fields();
};

struct CityTreeDetail : KZModel
{
    QList<CityTreeData> provinceList;
    static const FieldTable<CityTreeDetail> &fields();
};

struct CityTree : BaseReponse
{
    CityTreeDetail detail;
    static const FieldTable<CityTree> &fields();
};

struct Province : KZModel
{
    QString provinceId;
    QString provinceName;
    QString Note;
    QString DisplayOrder;

    static const FieldTable<Province> &fields();
};

struct ProvinceListDetail : KZModel
{
    QList<Province> provinceList;
    static const FieldTable<ProvinceListDetail> &fields();
};

struct ProvinceList : BaseReponse
{
    ProvinceListDetail detail;
    static const FieldTable<ProvinceList> &fields();
};

struct City : KZModel
{
    QString provinceId;
    QString cityName;
    QString Note;
    QString cityId;
    QString longitude;
    QString latitude;
    QString provinceCapital;

    static const FieldTable<City> &fields();
};

struct CityListDetail : KZModel
{
    QList<City> cityList;
    static const FieldTable<CityListDetail> &fields();
};

struct CityList : BaseReponse
{
    CityListDetail detail;
    static const FieldTable<CityList> &fields();
};

struct CityTreeByHotPointList : CityEntry
{
    static const FieldTable<CityTreeByHotPointList> &fields();
};

struct CityTreeByHotPointData : CityLetterGroup<CityTreeByHotPointList>
{
    static const FieldTable<CityTreeByHotPointData> &fields();
};

struct CityTreeByHotPointDetail : KZModel
{
    QList<CityTreeByHotPointData> letterList;
    static const FieldTable<CityTreeByHotPointDetail> &fields();
};

struct CityTreeByHotPoint : BaseReponse
{
    CityTreeByHotPointDetail detail;
    static const FieldTable<CityTreeByHotPoint> &fields();
};
