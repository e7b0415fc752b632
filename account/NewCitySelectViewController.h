#pragma once

#include "BaseTableViewController.h"
#include "CityReplies.h"
#include "PlatformTypes.h"

#include <QPointer>

class CoordinateReverseGeocoder;

// The city picker: the server's cities by initial letter with a side index, the located city in a
// first section of its own, a check mark on the chosen city. The list is asked for at once and on
// every pull; the last reply is kept in the documents' cityDict.plist and shown (without the
// located section) when a request fails, else the bundle's copy. A tap posts switch_city with a
// CityListData and pops the picker.
class NewCitySelectViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    static constexpr int sectionHeaderHeight = 30;

    explicit NewCitySelectViewController(QObject *parent = nullptr);
    ~NewCitySelectViewController() override;

    // "当前城市(GPS定位)"
    static QString gpsSectionLetter();

    QString selectedCityId() const { return m_selectedCityId; }
    void setSelectedCityId(const QString &cityId) { m_selectedCityId = cityId; }
    const std::optional<CityTreeByCurrentCity> &cityTreeByCurrentCity() const { return m_cityTreeByCurrentCity; }
    const QList<CityTreeByCurrentCityData> &citySectionList() const { return m_citySectionList; }
    CoordinateReverseGeocoder *crg() const { return m_crg; }

    void viewDidLoad() override;

    void getData() override;
    void getCitySectionListWithPlist();
    // Puts the located city first when the list holds a city of the same name start.
    void tryAddCurrentCityInfo();
    void locatorFound(const QString &city, const GeoCoordinate &location);

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QStringList sectionIndexTitlesForTableView(TableView *tableView) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    bool hasGpsSection() const;
    void insertGpsSection(const CityTreeByCurrentCityItemDetail &city);
    void showList(const CityTreeByCurrentCity &list);

    QString m_selectedCityId;
    std::optional<CityTreeByCurrentCity> m_cityTreeByCurrentCity;
    QList<CityTreeByCurrentCityData> m_citySectionList;
    QPointer<CoordinateReverseGeocoder> m_crg;
};
