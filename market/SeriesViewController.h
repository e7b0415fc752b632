/*
 * Declares a table screen that keeps one reply in two forms: m_seriesInfo as mapped from the JSON
 * and m_seriesData as the grouped list the table reads. The sendRequest and replyArrived overrides
 * tie it into the base class's loading, while refreshWithBrand switches the brand on a living
 * screen.
 */
#pragma once

#include "CarMarketReplies.h"
#include "CatalogueListViewController.h"
#include "FenwoldSections.h"

#include <QPointer>
#include <optional>

class NavigationController;

// The series of one brand in runs of their `parentName` (a series without one is not listed),
// shown in the brand screen's panel; a tapped series opens its styles on the brand screen's
// navigation controller.
class SeriesViewController : public CatalogueListViewController
{
    Q_OBJECT
public:
    explicit SeriesViewController(NavigationController *navController = nullptr, QObject *parent = nullptr);
    static SeriesViewController *initWithNavigationController(NavigationController *navController);
    static SeriesViewController *initWithBrand(const Brand &brand);

    const std::optional<Brand> &brand() const { return m_brand; }
    const QList<Fenwold::Sections::Section<Series>> &seriesData() const { return m_seriesData; }
    QStringList indexTitles() const;
    const std::optional<VehicleSeriesInfo> &seriesInfo() const { return m_seriesInfo; }
    NavigationController *navController() const { return m_navController; }
    void setNavController(NavigationController *nav) { m_navController = nav; }
    bool hasSeriesReply() const { return m_firstClickBrand; }

    // The picture address with "{0}" replaced by `size`.
    static QString imageAddress(const Series &series, const QString &size);

    void viewDidLoad() override;
    void refreshWithBrand(const Brand &brand);
    void getSeriesData();

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

protected:
    void sendRequest() override { getSeriesData(); }
    void replyArrived(const QJsonObject &reply) override;

private:
    // True once a reply has arrived; refreshWithBrand sets it back when it clears a non-empty
    // list. While false, the table reports no sections.
    bool m_firstClickBrand = false;
    // Unset until initWithBrand or refreshWithBrand supplies one; viewDidLoad requests nothing
    // without it.
    std::optional<Brand> m_brand;
    QList<Fenwold::Sections::Section<Series>> m_seriesData;
    // Not filtered by parentName here, so its dataList can be longer than the listed series.
    std::optional<VehicleSeriesInfo> m_seriesInfo;
    // Not owned: it turns null when the controller is destroyed, and row selection then uses
    // navigationController().
    QPointer<NavigationController> m_navController;
};
