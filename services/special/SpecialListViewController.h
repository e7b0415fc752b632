/*
 * Declares the controller behind a filtered, paged merchant list. It is the data source and
 * delegate for table views, of which it holds three: the list, the choice panel and the city
 * panel. The filter values, the page counters and the loaded rows are shared state of the one
 * object, and the read-only accessors expose them without changing anything. Replies and location
 * results come in through private handlers, apart from the public calls that load, reload or page
 * the list.
 */
#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "CityReplies.h"
#include "MerchantReplies.h"
#include "SpecialRefreshViews.h"
#include "TableView.h"

#include <QHash>
#include <QPointer>
#include <optional>

class KZError;
struct GeoPosition;

// The special-service merchants near the user: the filter bar (city, service type, order) with
// its drop-down panels, the paged list with pull-to-refresh and load-more, and the hand-off of the
// loaded merchants to the map (NotificationName::show_poilist, at most 60).
class SpecialListViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    // Both fields are plain strings, so an aggregate initialiser must give the title first and the
    // id second; swapping them still compiles.
    struct SortChoice
    {
        QString title; // SEARCH_ITEM_TITLE
        QString id;    // SEARCH_ITEM_ID
    };
    static constexpr int kPanelHeight = 225;
    static constexpr int kBarHeight = 40;
    // At the initial m_onePageNum of 20 this is three full pages, so a list paged further can hold
    // more merchants than the map is handed.
    static constexpr int kMapLimit = 60;

    explicit SpecialListViewController(QObject *parent = nullptr);
    ~SpecialListViewController() override;

    static QString noDataText() { return QStringLiteral("没有数据"); }
    static QString failedText() { return QStringLiteral("数据获取失败！"); }
    static QStringList sortNameArray();

    // The three container accessors return references to the live members, not snapshots. A caller
    // that needs the rows to outlast a change should copy them, which is cheap because Qt
    // containers share their data until one side writes.
    const QList<QList<SortChoice>> &sortConditionArray() const { return m_sortConditionArray; }
    const QList<SpecialServiceInfo> &mData() const { return m_data; }
    const QHash<QString, QString> &catagoryDict() const { return m_catagoryDict; }
    // An empty optional means no value is set, which is distinct from a set but empty string; test
    // it before dereferencing.
    std::optional<QString> cityId() const { return m_cityId; }
    std::optional<QString> serviceType() const { return m_serviceType; }
    std::optional<QString> orderType() const { return m_orderType; }
    std::optional<QString> userLng() const { return m_userLng; }
    std::optional<QString> userLat() const { return m_userLat; }
    int pageNo() const { return m_pageNo; }
    int onePageNum() const { return m_onePageNum; }

    TableView *tableView() const { return m_tableView; }
    TableView *sortListView() const { return m_sortListView; }
    int sortColumn() const { return m_sortColumn; }
    TableView *cityListView() const { return m_cityListView; }
    QWidget *shadowView() const { return m_shadowView; }
    // value() yields a null pointer for a column outside the list, so an unknown column does not
    // assert, but the result needs a null check.
    Button *sortButton(int column) const { return m_sortButtons.value(column); }
    SpecialRefreshHeaderView *headerView() const { return m_header; }
    SpecialLoadMoreFooterView *footerView() const { return m_footer; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getCityTreeData();
    void initSortListData();
    void getListViewData();
    void reloadListViewData();
    void loadMoreData();
    void cacheUserLocation();
    void sortButtonClick(Button *button);
    void hideSortListView();
    void autoFitButtonImageText(Button *button);

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;

private:
    void locationUpdated(const GeoPosition &position);
    void locationFailed();
    void startLocating();
    void pageReceived(const QJsonObject &reply);
    void pageFailed();
    void cityTreeReceived(const QJsonObject &reply);
    void serviceTypesReceived(const QJsonObject &reply);
    void chooseInColumn(int column, int row);
    void chooseCity(int row);
    void refreshFromFilter();
    void setPanelOpen(bool open, qreal width);
    QList<CityListData> shownCities() const;

    QList<QList<SortChoice>> m_sortConditionArray;
    QList<SpecialServiceInfo> m_data;
    QHash<QString, QString> m_catagoryDict;
    CityTreeDetail m_cityTreeDetail;
    int m_provinceIndex = 0;
    std::optional<QString> m_cityId;
    // Kept apart from m_cityId, whose value alone does not tell whether it came from a choice in
    // the filter.
    bool m_cityChosen = false; // a city (or all cities) was chosen in the filter
    std::optional<QString> m_serviceType;
    std::optional<QString> m_orderType;
    std::optional<QString> m_userLng;
    std::optional<QString> m_userLat;
    int m_onePageNum = 20;
    int m_pageNo = 0;
    int m_sortColumn = 0; // the column the choice panel shows
    bool m_locating = false;
    bool m_loadingMore = false;

    // Raw pointers, unlike the QPointer members below: an entry does not turn null when its button
    // is destroyed.
    QList<Button *> m_sortButtons;
    QPointer<Button> m_oldButton;
    QPointer<TableView> m_tableView;
    QPointer<TableView> m_sortListView;
    QPointer<TableView> m_cityListView;
    QPointer<QWidget> m_shadowView;
    QPointer<SpecialRefreshHeaderView> m_header;
    QPointer<SpecialLoadMoreFooterView> m_footer;
};
