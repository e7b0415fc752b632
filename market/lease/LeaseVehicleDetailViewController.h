/*
 * Joins three kinds of state on one screen: the car given at construction, the detail that a later
 * reply puts in m_info, and the pictures made from that detail. The object is its own table's data
 * source and delegate and the pager's scroll delegate, so the callbacks arrive where the state is
 * held. The static labels() and valueForRow() need no view and must agree on the row order.
 */
#pragma once

#include "BaseViewController.h"
#include "CarMarketReplies.h"
#include "TableView.h"

#include <QPointer>
#include <optional>

#include "PageControl.h"
#include "ScrollView.h"

// "车辆详情": a rental car's pictures in a pager, its terms and specification in fourteen rows
// ("--" for what is blank or not arrived yet), and "电话租车" dialling the rental telephone.
class LeaseVehicleDetailViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    // The two labels of a cell are looked up by these tags in its content view, so the values must
    // differ.
    enum Tag { kLabelTag = 10001, kValueTag = 10002 };
    static constexpr int kPagerHeight = 163;

    explicit LeaseVehicleDetailViewController(const LeaseCar &leaseCar = {}, QObject *parent = nullptr);

    const LeaseCar &leaseCar() const { return m_leaseCar; }
    // Empty until the first successful reply; a failed request does not clear it.
    const std::optional<LeaseVehicleDetailInfo> &info() const { return m_info; }
    static QStringList labels();
    // The value of row 0–13 for a detail (none: "--").
    static QString valueForRow(const std::optional<LeaseVehicleDetailInfo> &info, int row);
    ScrollView *imgContainer() const { return m_imgContainer; }
    PageControl *pageControl() const { return m_pageControl; }
    TableView *tableView() const { return m_tableView; }
    QWidget *band() const { return m_band; }
    int pictureCount() const { return int(m_pictures.size()); }

    void viewDidLoad() override;
    void getRentVehicleInfo();
    void btnAction();
    void refreshImages();
    void changePage();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    void scrollViewDidScroll(ScrollView *scrollView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    LeaseCar m_leaseCar;
    std::optional<LeaseVehicleDetailInfo> m_info;
    // The widgets belong to their Qt parents. These pointers turn null when a widget is destroyed,
    // and the getters then return null.
    QPointer<ScrollView> m_imgContainer;
    QPointer<PageControl> m_pageControl;
    QPointer<TableView> m_tableView;
    QPointer<QWidget> m_band;
    // Stays empty while no reply has brought a picture address that is not blank.
    QList<QPointer<QWidget>> m_pictures;
};
