#pragma once

#include "BaseViewController.h"
#include "DetailReply.h"
#include "TableView.h"

#include <QPointer>

#include "AlertView.h"

struct StartOrderPaymentDetail : KZModel
{
    QString orderId;
    QString fee;

    static const FieldTable<StartOrderPaymentDetail> &fields();
};

// The reply of `startOrderPayment`.
struct StartOrderPayment : DetailReply<StartOrderPayment, StartOrderPaymentDetail> {};

// "订单支付": starts an order for one package of one vehicle (anew at each appearance unless the
// card plug-in runs), submits it for the chosen payment system, pays with the kit the submit reply
// calls for and reports each outcome with appUpdateOrderPayment: "1" paid, "2" page left, "3"
// failed or cancelled. A paid order opens the payment result page.
class OrderPayViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum RequestTag { InfoTag = 2457, StartTag = 2458, UpdateTag = 2459, SubmitTag = 2460 };

    explicit OrderPayViewController(QObject *parent = nullptr);

    QString vehicleId() const { return m_vehicleId; }
    void setVehicleId(const QString &value) { m_vehicleId = value; }
    QString lpno() const { return m_lpno; }
    void setLpno(const QString &value) { m_lpno = value; }
    QString xftcName() const { return m_xftcName; }
    void setXftcName(const QString &value) { m_xftcName = value; }
    QString packageId() const { return m_packageId; }
    void setPackageId(const QString &value) { m_packageId = value; }
    QString endTime() const { return m_endTime; }
    void setEndTime(const QString &value) { m_endTime = value; }

    QString OrderId() const { return m_OrderId; }
    QString fee() const { return m_fee; }
    int currentSelectIndex() const { return m_currentSelectIndex; }
    QString tncode() const { return m_tncode; }
    bool goingtoAlipay() const { return m_goingtoAlipay; }
    QString uPPayCode() const { return m_uPPayCode; }
    QString statusCode() const { return m_statusCode; }
    TableView *tableView() const { return m_tableView; }
    // The text of row `row` of section 0 (its value label).
    QString orderValue(int row) const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Starts a new order (2458).
    void getOrderId();
    // Submits the order for the chosen system (2460).
    void pay();
    void zhifuBaopay();
    void ylianPay();
    // The wallet kit's callback / the card plug-in's result.
    void alipayResult(const QVariantMap &result);
    void UPPayPluginResult(const QString &result);
    void goSuccessView();
    void refreshPrice(const QString &endDate);

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void report(const QString &payment);
    QString paymentSystem() const;

    QString m_vehicleId;
    QString m_lpno;
    QString m_xftcName;
    QString m_packageId;
    QString m_endTime;
    QString m_OrderId;
    QString m_fee;
    StartOrderPayment m_startOrderPayment;
    int m_currentSelectIndex = 0;
    QString m_tncode;
    bool m_goingtoAlipay = false;
    QString m_uPPayCode;
    QString m_statusCode;
    QPointer<AlertView> m_alert;
    QPointer<TableView> m_tableView;
};
