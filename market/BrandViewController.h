/*
 * Combines a grouped brand list, a sliding series panel and a fading letter badge in one screen.
 * The base class starts a request through sendRequest() and hands the answer to replyArrived(),
 * which fills the data that the table callbacks read. The panel reports its state back through the
 * slide view delegate methods.
 */
#pragma once

#include "CarMarketReplies.h"
#include "CatalogueListViewController.h"
#include "FenwoldSections.h"
#include "KZSlideView.h"

#include <QPointer>
#include <optional>

class ClockAnimation;
class Label;
class SeriesViewController;

// "在售车型": the brands in runs of their letter (`sortTag`) with a letter index; a tapped brand
// opens its series in a panel 240 wide that slides in from the right edge to x 80.
class BrandViewController : public CatalogueListViewController, public KZSlideViewDelegate
{
    Q_OBJECT
public:
    explicit BrandViewController(QObject *parent = nullptr);
    ~BrandViewController() override;

    const QList<Fenwold::Sections::Section<Brand>> &brandsData() const { return m_brandsData; }
    // One title per section, in section order.
    QStringList indexTitles() const;
    // Empty until a row is tapped and again after hideSeriesTableView().
    const std::optional<Brand> &curBrand() const { return m_curBrand; }
    const std::optional<VehicleBrandInfo> &brandInfo() const { return m_brandInfo; }
    KZSlideView *seriesContainer() const { return m_seriesContainer; }
    SeriesViewController *seriesController() const { return m_seriesController; }
    // Null before viewDidLoad() and after the widget that holds the badge is gone.
    Label *indexIndicator() const { return m_indexIndicator; }
    qreal indexIndicatorOpacity() const;

    // The logo address of a brand: the start-up configuration's VecIconPath followed by logoPath.
    static QString logoAddress(const Brand &brand);

    void viewDidLoad() override;
    void getBrandData();
    // Loads the brand's series into the panel and opens the panel if it is closed.
    void fetchSeriesWithBrand(const Brand &brand);
    void hideSeriesTableView();
    void showIndexIndicator(const QString &title);

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QStringList sectionIndexTitlesForTableView(TableView *tableView) override;
    int tableViewSectionForSectionIndexTitleAtIndex(TableView *tableView, const QString &title, int index) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void kzSlideViewStateChanged(KZSlideView *slideView, bool opened) override;
    bool kzSlideViewShouldInterruptTouchEventAtPoint(KZSlideView *slideView, const QPointF &point) override;

protected:
    void sendRequest() override { getBrandData(); }
    void replyArrived(const QJsonObject &reply) override;

private:
    int screenWidth() const;
    // Replaced as a whole by each accepted reply.
    QList<Fenwold::Sections::Section<Brand>> m_brandsData;
    std::optional<Brand> m_curBrand;
    // The last reply as decoded, before grouping.
    std::optional<VehicleBrandInfo> m_brandInfo;
    // The view tree owns the panel, so this pointer turns null if the view goes first.
    QPointer<KZSlideView> m_seriesContainer;
    QPointer<SeriesViewController> m_seriesController;
    // Usually a child of the window, which is why the destructor deletes it explicitly.
    QPointer<Label> m_indexIndicator;
    // One animation serves every letter, so a new letter restarts the fade.
    ClockAnimation *m_indicatorAnimation = nullptr;
};
