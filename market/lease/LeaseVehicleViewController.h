#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "PagedListScreen.h"

#include <QPointer>
#include <optional>

#include "Label.h"

// "汽车租赁": the rental cars of a store in a city, ten a page, under a strip with the city
// (label 88888) and "切换城市"; a chosen city reloads when the list shows again. A row opens the
// car's detail.
class LeaseVehicleViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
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
    Label *cityLabel() const { return m_cityLabel; }
    // The rent line's markup with the price in red.
    static QString rentMarkup(const QString &dailyRentPrice);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void btnAction();
    void onCityChanged(const QVariant &city);
    void getData() override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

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
    QPointer<Label> m_cityLabel;
};
