#pragma once

#include "CarMarketReplies.h"
#include "CatalogueListViewController.h"
#include "FenwoldSections.h"

#include <memory>
#include <optional>

using CarPtr = std::shared_ptr<Car>;

// The styles of one series in runs of their model year, with the dealer quote or the guide
// price; the series picture opens the gallery, "预约试驾" the 4S store list, a style its detail
// (with the list's own Car record). Registry argument "series" (Series, or its JSON map).
class TypeViewController : public CatalogueListViewController
{
    Q_OBJECT
public:
    explicit TypeViewController(const Series &series = Series(), QObject *parent = nullptr);
    static TypeViewController *initWIthSeries(const Series &series);

    const Series &series() const { return m_series; }
    const QList<Fenwold::Sections::Section<CarPtr>> &carsData() const { return m_carsData; }
    QStringList indexTitles() const;
    const std::optional<VehicleTypeInfo> &vehicleTypeInfo() const { return m_vehicleTypeInfo; }

    struct PriceLine
    {
        QString caption;
        QString value;
    };
    // "经销商报价:" with the quote, else "指导价:" with the guide price or "暂无报价".
    static PriceLine priceLine(const Car &car);

    void viewDidLoad() override;
    void vehicleStyleInfo();
    void goStoreList();
    void ImageOnclick();

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void sendRequest() override { vehicleStyleInfo(); }
    void replyArrived(const QJsonObject &reply) override;

private:
    Series m_series;
    QList<Fenwold::Sections::Section<CarPtr>> m_carsData;
    std::optional<VehicleTypeInfo> m_vehicleTypeInfo;
};
