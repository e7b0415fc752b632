#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "EGORefreshTableHeaderView.h"
#include "KZFooterView.h"
#include "ListPaging.h"
#include "TableView.h"

#include <QPointer>
#include <optional>

#include "Label.h"

// "汽车租赁": the rental cars of a store in a city, ten a page, under a strip with the city
// (label 88888) and "切换城市"; a chosen city reloads when the list shows again. A row opens the
// car's detail.
class LeaseVehicleViewController : public BaseViewController,
                                   public EGORefreshTableHeaderDelegate,
                                   public TableViewDataSource,
                                   public TableViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kCityLabelTag = 88888 };

    // Type 0 lists the store `poiId` (none without it); any other type the user's own store.
    explicit LeaseVehicleViewController(int type = 0, const QString &poiId = {}, QObject *parent = nullptr);

    int type() const { return m_type; }
    QString poiId() const { return m_poiId; }
    std::optional<QString> cityId() const { return m_cityId; }
    bool needRefresh() const { return m_needRefresh; }
    const QList<LeaseCar> &mData() const { return m_data; }
    const ListPaging &paging() const { return m_paging; }
    TableView *tableView() const { return m_tableView; }
    EGORefreshTableHeaderView *header() const { return m_header; }
    KZFooterView *footer() const { return m_footer; }
    Label *cityLabel() const { return m_cityLabel; }
    // The rent line's markup with the price in red.
    static QString rentMarkup(const QString &dailyRentPrice);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void btnAction();
    void onCityChanged(const QVariant &city);
    void getData();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView *view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView *view) override;
    std::optional<QDateTime> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView *view) override;
    void scrollViewDidScroll(ScrollView *scrollView) override;
    void scrollViewDidEndDragging(ScrollView *scrollView, bool willDecelerate) override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    QString storeId() const;

    int m_type = 0;
    QString m_poiId;
    std::optional<QString> m_cityId;
    bool m_needRefresh = false;
    QList<LeaseCar> m_data;
    ListPaging m_paging;
    QPointer<TableView> m_tableView;
    QPointer<EGORefreshTableHeaderView> m_header;
    QPointer<KZFooterView> m_footer;
    QPointer<Label> m_cityLabel;
};
