#pragma once

#include "BaseTableViewController.h"
#include "CityReplies.h"

// "选择城市": the provinces (isProv) or the cities of one province; a choice is written into the
// vehicle search page directly below the picker, which then pops.
class SelectCityViewController : public BaseTableViewController
{
    Q_OBJECT
public:
    enum Tag { kProvinceList = 1000, kCityList = 2000 };
    explicit SelectCityViewController(TableView::Style style = TableView::Style::Plain, QObject *parent = nullptr);

    bool isProv() const { return m_isProv; }
    void setIsProv(bool prov) { m_isProv = prov; }
    QString provId() const { return m_provId; }
    void setProvId(const QString &id) { m_provId = id; }
    QString sectionName() const { return m_sectionName; }
    void setSectionName(const QString &name) { m_sectionName = name; }
    const ProvinceList &provinceList() const { return m_provinceList; }
    const CityList &cityList() const { return m_cityList; }

    void viewDidLoad() override;
    void getProvList();
    void getCityList();
    void getData() override;
    void cancelSelect();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    // One list, no pages: the end of a drag goes to the pull-to-refresh header only, and the
    // footer keeps its own text.
    bool isLastPageLoaded() const override { return true; }
    void showAllLoaded() override {}

private:
    bool m_isProv = true;
    QString m_provId;
    QString m_sectionName;
    ProvinceList m_provinceList;
    CityList m_cityList;
};
