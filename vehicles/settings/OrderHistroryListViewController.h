/*
 * Declares a list page joined from two halves: BaseViewController brings the view and the
 * requests, PagedListScreen the paging state and its views. This class adds the request for a page
 * and the rows. The vehicle id and the plate have to be set before the view loads, since
 * viewDidLoad() starts the first refresh and getData() sends both.
 */
#pragma once

#include "BaseViewController.h"
#include "PagedListScreen.h"
#include "PaymentReplies.h"

#include <QPointer>

// "历史订单": the renewal orders of one vehicle, ten a page, with pull-to-refresh and load-more.
// One page request at a time. Registry arguments "vehicleId" and "lpno".
class OrderHistroryListViewController : public BaseViewController, public PagedListScreen, public TableViewDataSource
{
    Q_OBJECT
public:
    // Marks the page requests; the reply handlers compare it with the connection's tag.
    static constexpr int pageTag = 65536;
    // Sent with the page number in each page request.
    static constexpr int onePageNum = 10;
    static constexpr int footerHeight = 60;
    static constexpr int headerHeight = 88;
    static constexpr int rowHeight = 70;

    explicit OrderHistroryListViewController(QObject *parent = nullptr);

    QString vehicleId() const { return m_vehicleId; }
    void setVehicleId(const QString &id) { m_vehicleId = id; }
    QString lpno() const { return m_lpno; }
    void setLpno(const QString &lpno) { m_lpno = lpno; }
    const QList<OrderItem> &datas() const { return m_datas; }
    int pages() const { return m_paging.pages(); }
    int curPageNo() const { return m_paging.curPageNo(); }
    bool isLoading() const { return m_paging.isLoading(); }

    void viewDidLoad() override;
    // Sends the request for page curPageNo().
    void getData() override;
    // Nothing while a page loads.
    void reloadTableViewDataSource() override;

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:

    QString m_vehicleId;
    QString m_lpno;
    // The orders of the pages loaded so far, in order of arrival.
    QList<OrderItem> m_datas;
    // The latest reply alone, overwritten by the next page.
    GetOrderPaymentList m_getOrderPaymentList;
};
