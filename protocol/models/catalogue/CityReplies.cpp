/*
 * Binds the JSON keys of the city and province replies to their models and answers two queries on
 * the letter-grouped city list. Classes that share a shape inherit the table of CityEntry or
 * CityLetterGroup, so a key added to one of those bases reaches all of them. Filling runs from
 * reply to `detail`, then through groups or provinces down to cities.
 */
#include "CityReplies.h"

#include "CatalogueTables.h"

const FieldTable<CityEntry> &CityEntry::fields()
{
    static const FieldTable<CityEntry> table = FieldTable<CityEntry>()
        .text("cityId", &CityEntry::cityId)
        .text("cityName", &CityEntry::cityName)
        .text("displayOrder", &CityEntry::displayOrder)
        .text("provinceId", &CityEntry::provinceId);
    return table;
}

// The inherited table is wrapped in one typed for the derived class, which list members of that
// class need. A base passed to this macro must not contain a bare comma, since the preprocessor
// would split it into two arguments.
VELMOR_SAME_FIELDS_AS(CityTreeByCurrentCityItemDetail, CityEntry)
VELMOR_SAME_FIELDS_AS(CityTreeByCurrentCityData, CityLetterGroup<CityTreeByCurrentCityItemDetail>)

QList<CityTreeByCurrentCityItemDetail> CityTreeByCurrentCityDetail::allCities() const
{
    // Joins the groups as they come: a city listed in two groups appears twice, and `currentCity`
    // is not added.
    QList<CityTreeByCurrentCityItemDetail> cities;
    for (const CityTreeByCurrentCityData &group : letterList)
        cities += group.cityList;
    return cities;
}

std::optional<CityTreeByCurrentCityItemDetail>
CityTreeByCurrentCityDetail::cityMatchingLocatedName(const QString &locatedCity) const
{
    // Without this test an empty key would match a city whose own name is empty.
    if (locatedCity.isEmpty())
        return std::nullopt;
    // Cutting both names lets differing endings match: "呼和浩特市" and "呼和浩特" both become "呼和浩". If
    // several cities share the prefix, the first in group order wins.
    const QString key = locatedCity.left(3);
    for (const CityTreeByCurrentCityData &group : letterList) {
        for (const CityTreeByCurrentCityItemDetail &city : group.cityList) {
            if (city.cityName.left(3) == key)
                return city;
        }
    }
    return std::nullopt;
}

const FieldTable<CityTreeByCurrentCityDetail> &CityTreeByCurrentCityDetail::fields()
{
    static const FieldTable<CityTreeByCurrentCityDetail> table = FieldTable<CityTreeByCurrentCityDetail>()
        .object("currentCity", &CityTreeByCurrentCityDetail::currentCity)
        .list("letterList", &CityTreeByCurrentCityDetail::letterList);
    return table;
}
VELMOR_REGISTER_MODEL(CityTreeByCurrentCityDetail)
VELMOR_DETAIL_REPLY(CityTreeByCurrentCity)

VELMOR_SAME_FIELDS_AS(CityListData, CityEntry)

const FieldTable<CityTreeData> &CityTreeData::fields()
{
    static const FieldTable<CityTreeData> table = FieldTable<CityTreeData>()
        .text("provinceId", &CityTreeData::provinceId)
        .text("provinceName", &CityTreeData::provinceName)
        .text("displayOrder", &CityTreeData::displayOrder)
        .list("cityList", &CityTreeData::cityList);
    return table;
}
VELMOR_REGISTER_MODEL(CityTreeData)

VELMOR_LIST_DETAIL(CityTreeDetail, provinceList)
VELMOR_DETAIL_REPLY(CityTree)

const FieldTable<Province> &Province::fields()
{
    // The keys `Note` and `DisplayOrder` are capitalised here, unlike `displayOrder` in
    // CityTreeData, and have to keep that spelling to match.
    static const FieldTable<Province> table = FieldTable<Province>()
        .text("provinceId", &Province::provinceId)
        .text("provinceName", &Province::provinceName)
        .text("Note", &Province::Note)
        .text("DisplayOrder", &Province::DisplayOrder);
    return table;
}
VELMOR_REGISTER_MODEL(Province)

VELMOR_LIST_DETAIL(ProvinceListDetail, provinceList)
VELMOR_DETAIL_REPLY(ProvinceList)

const FieldTable<City> &City::fields()
{
    // The coordinates are kept as text, so code that calculates with them must convert them first.
    static const FieldTable<City> table = FieldTable<City>()
        .text("provinceId", &City::provinceId)
        .text("cityName", &City::cityName)
        .text("Note", &City::Note)
        .text("cityId", &City::cityId)
        .text("longitude", &City::longitude)
        .text("latitude", &City::latitude)
        .text("provinceCapital", &City::provinceCapital);
    return table;
}
VELMOR_REGISTER_MODEL(City)

VELMOR_LIST_DETAIL(CityListDetail, cityList)
VELMOR_DETAIL_REPLY(CityList)

VELMOR_SAME_FIELDS_AS(CityTreeByHotPointList, CityEntry)
VELMOR_SAME_FIELDS_AS(CityTreeByHotPointData, CityLetterGroup<CityTreeByHotPointList>)

VELMOR_LIST_DETAIL(CityTreeByHotPointDetail, letterList)
VELMOR_DETAIL_REPLY(CityTreeByHotPoint)
