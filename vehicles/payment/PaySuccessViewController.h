#pragma once

#include "BaseViewController.h"
#include "PaymentReplies.h"
#include "TableView.h"

#include <QPointer>

// "续费成功": the paid order with its new service end, told to the order payment page
// (refreshPrice). No back button: "确定" returns to the root when the renewal started on the
// home screen, else to the first vehicle settings page of the stack (none: nothing).
class PaySuccessViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int infoTag = 2457;

    explicit PaySuccessViewController(QObject *parent = nullptr);

    QString orderId() const { return m_orderId; }
    void setOrderId(const QString &orderId) { m_orderId = orderId; }
    const std::optional<GetOrderPaymentInfo> &getOrderPaymentInfo() const { return m_getOrderPaymentInfo; }
    TableView *tableView() const { return m_tableView; }
    // The value shown in row `row` / the header's amount.
    QString rowValue(int row) const;
    QString headerAmount() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void getOrderPayDetail();
    void back();

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    QString m_orderId;
    std::optional<GetOrderPaymentInfo> m_getOrderPaymentInfo;
    QPointer<TableView> m_tableView;
};
