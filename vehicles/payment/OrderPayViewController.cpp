/*
 * Shows a renewal order as a table and takes it through payment. A start reply supplies the order
 * id and fee that the table, the submit request, the wallet order and the outcome reports then
 * use, so a start has to be answered before pay() has an order to submit. The submit reply decides
 * between the two kits by whether it carries unipayTn, and the kit's result either opens the
 * result page or starts a new order. m_goingtoAlipay keeps the appear and disappear hooks quiet
 * while the card plug-in runs.
 */
#include "OrderPayViewController.h"

#include "AlertView.h"
#include "ApiAddress.h"
#include "AppDelegate.h"
#include "FenwoldImage.h"
#include "FenwoldString.h"
#include "ImageView.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Order.h"
#include "PaySuccessViewController.h"
#include "PaymentKit.h"
#include "PaymentRows.h"
#include "URBAlertView.h"
#include "UserData.h"
#include "Utility.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

const QString kPaid = u"1"_s;
const QString kLeft = u"2"_s;
const QString kFailed = u"3"_s;

// A request that outlives the page sending it as the page goes (the page's own requests end
// with it); it lets go of itself once answered or timed out.
class DetachedRequest : public QObject, public KZHttpConnectionDelegate
{
public:
    static void send(const QJsonObject &envelope)
    {
        auto *holder = new DetachedRequest;
        // With the application object as parent the holder outlives the page, and is still deleted
        // with the application if no answer has come by then.
        holder->setParent(QCoreApplication::instance());
        holder->m_connection = std::make_shared<KZHttpConnection>(holder, envelope);
        holder->m_connection->startRequestWithURL(ApiAddress::urlString());
    }
    // deleteLater() instead of delete, since the callback runs on behalf of the connection that
    // m_connection holds; deleting the holder at once could destroy that connection in the middle
    // of its own call.
    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *, const QJsonValue &) override { deleteLater(); }
    void requestHttpConnectionDidFailWithError(KZHttpConnection *, const KZError &) override { deleteLater(); }

private:
    KZHttpConnectionPtr m_connection;
};

struct PaymentChoice
{
    const char *icon;
    const char *text;
    const char *system;
};
// Indexed by the row in section 1 and so by m_currentSelectIndex. A further entry also needs a
// larger row count for that section, a wider bound in the cell method and another case in
// paymentSystem().
constexpr PaymentChoice kChoices[] = {
    {"icon_alipay", "选择支付宝支付", "alipay"},
    {"icon_up", "选择银联支付", "unipay"},
};

} // namespace

const FieldTable<StartOrderPaymentDetail> &StartOrderPaymentDetail::fields()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const FieldTable<StartOrderPaymentDetail> table = FieldTable<StartOrderPaymentDetail>()
        .text("orderId", &StartOrderPaymentDetail::orderId)
        .text("fee", &StartOrderPaymentDetail::fee);
    return table;
}

OrderPayViewController::OrderPayViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void OrderPayViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"订单支付"_s);
    setShowProgressHUD(true);
    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(PaymentRows::listFrame(this));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setTableFooterView(PaymentRows::buttonFooter(v->width(), u"去支付"_s, 30, [this]() { pay(); }));
    m_tableView->show();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // These two notifications let code outside the page set off the same steps as a kit's result:
    // opening the result page, or starting a new order.
    center.addObserver(this, NotificationName::paysuccess, [this](const Notification &) { goSuccessView(); });
    center.addObserver(this, NotificationName::refreshOrderId, [this](const Notification &) { getOrderId(); });
    center.addObserver(this, NotificationName::refreshPrice,
                       [this](const Notification &n) { refreshPrice(n.object.toString()); });
    m_statusCode = QString();
    m_currentSelectIndex = 0;
    m_tableView->reloadData();
}

void OrderPayViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Coming back from the card plug-in must not start a new order, as its result still has to be
    // reported against the current m_OrderId.
    if (!m_goingtoAlipay)
        getOrderId();
}

void OrderPayViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // An empty id means that no order has been started yet, so there is nothing to report as left.
    // While the card plug-in runs the order is still open and is not reported either.
    if (!m_goingtoAlipay && !m_OrderId.isEmpty())
        DetachedRequest::send(NetProtocolDict::appUpdateOrderPaymentByOrderIdPayment(m_OrderId, kLeft));
}

void OrderPayViewController::getOrderId()
{
    // The call only sends the request. m_OrderId and m_fee keep the previous order's values until
    // the StartTag reply is handled.
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::startOrderPaymentByvehicleIdPackageId(m_vehicleId, m_packageId),
                                              StartTag);
}

QString OrderPayViewController::paymentSystem() const
{
    // Index 1 gives "unipay"; any other index falls back to "alipay", so the lookup stays inside
    // the table.
    return QLatin1String(kChoices[m_currentSelectIndex == 1 ? 1 : 0].system);
}

void OrderPayViewController::pay()
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::appSubmitOrderPaymentByPaymentSystemOrderId(paymentSystem(), m_OrderId),
                                              SubmitTag);
}

void OrderPayViewController::report(const QString &payment)
{
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::appUpdateOrderPaymentByOrderIdPayment(m_OrderId, payment),
                                              UpdateTag);
}

// Pays through the wallet kit in three steps that build on each other: the order is put together
// from the current id, package, plate and fee, then signed, then handed to the kit. If there is no
// merchant, order or signature, the method ends before the kit is started.
void OrderPayViewController::zhifuBaopay()
{
    if (!PaymentOrder::hasMerchant()) {
        Utility::showAlertWithTitile(u"提示"_s, PaymentOrder::missingMerchantText(), {}, {u"确定"_s});
        return;
    }
    const std::optional<Order> order = PaymentOrder::renewalOrder(m_OrderId, m_xftcName, m_lpno, m_fee);
    if (!order)
        return;
    const std::optional<QString> signedOrder = PaymentOrder::signedOrderString(*order);
    if (!signedOrder)
        return;
    // The kit holds this callback and may call it after the page is gone. The QPointer is null by
    // then and the result is dropped.
    QPointer<OrderPayViewController> self(this);
    PaymentKit::instance().payOrder(*signedOrder, AppDelegate::paymentScheme(), [self](const QVariantMap &result) {
        if (self)
            self->alipayResult(result);
    });
}

void OrderPayViewController::alipayResult(const QVariantMap &result)
{
    const QString status = result.value(u"resultStatus"_s).toString();
    QString code;
    // "9000" is the one status taken as paid. A result without resultStatus gives an empty text
    // and so counts as failed.
    if (status == u"9000") {
        goSuccessView();
        code = kPaid;
    } else {
        // Asking for a new order before report() does not mix up the ids: m_OrderId changes when
        // the start reply is handled, so the report below still names the order that failed.
        getOrderId();
        code = kFailed;
    }
    m_statusCode = status;
    report(code);
}

void OrderPayViewController::ylianPay()
{
    // Set before the plug-in starts, because it may cover this page and trigger
    // viewWillDisappear(), which would otherwise report the order as left.
    m_goingtoAlipay = true;
    QPointer<OrderPayViewController> self(this);
    PaymentKit::instance().startPay(m_tncode, u"00"_s, view(), [self](const QString &result) {
        if (self)
            self->UPPayPluginResult(result);
    });
}

// Ends the card payment: lowers the flag, opens the result page or starts a new order, reports the
// outcome and tells the user. "cancel", for example, is reported as "3" like a failure and differs
// only in the alert, which reads "支付结果：取消".
void OrderPayViewController::UPPayPluginResult(const QString &result)
{
    m_goingtoAlipay = false;
    m_uPPayCode = result;
    QString code = kFailed;
    QString word;
    if (result == u"success") {
        code = kPaid;
        word = u"成功"_s;
        goSuccessView();
    } else {
        // "fail", "cancel" and any other text: not paid, a new order.
        word = result == u"cancel" ? u"取消"_s : u"失败"_s;
        getOrderId();
    }
    report(code);
    // An earlier result alert is closed first so that two do not stack up. m_alert is a QPointer,
    // hence null once that alert has been destroyed.
    if (m_alert)
        m_alert->dismissWithClickedButtonIndex(0, false);
    m_alert = Utility::showAlertWithTitile(u"提示"_s, u"支付结果：%1"_s.arg(word), {}, {u"确定"_s});
}

void OrderPayViewController::goSuccessView()
{
    // Created without a parent, so it has to be deleted here when there is no navigation
    // controller to push it on.
    auto *success = new PaySuccessViewController;
    success->setOrderId(m_OrderId);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(success, false);
    else
        delete success;
}

void OrderPayViewController::refreshPrice(const QString &endDate)
{
    // Replaces the end date that the package list passed in with the one the result page posts
    // after loading the paid order.
    m_endTime = endDate;
    if (m_tableView)
        m_tableView->reloadData();
}

QString OrderPayViewController::orderValue(int row) const
{
    // Reads the text back from the cell's label, found by the name PaymentRows gives it, and not
    // from the members. A missing table, cell or label gives an empty string.
    TableViewCell *cell = m_tableView ? m_tableView->cellForRowAtIndexPath(IndexPath{0, row}) : nullptr;
    ::Label *value = cell ? cell->contentView()->findChild<::Label *>(u"value"_s) : nullptr;
    return value ? value->text() : QString();
}

int OrderPayViewController::numberOfSectionsInTableView(TableView *)
{
    return 2;
}

int OrderPayViewController::tableViewNumberOfRowsInSection(TableView *, int section)
{
    // Has to match the six entries of `rows` in the cell method and the two of kChoices.
    return section == 0 ? 6 : 2;
}

TableViewCell *OrderPayViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const int width = tableView->width();
    if (indexPath.section == 0) {
        AppDelegate *app = AppDelegate::sharedDelegate();
        const QString userName = app && app->userData() ? app->userData()->userName() : QString();
        const std::pair<QString, QString> rows[] = {
            {u"订单编号"_s, m_OrderId},
            {u"用户名"_s, userName},
            {u"车牌号码"_s, m_lpno},
            {u"续费套餐选择"_s, m_xftcName},
            {u"续费后服务期到期时间"_s, m_endTime},
            {u"支付金额"_s, m_fee.isEmpty() ? QString() : u"%1元"_s.arg(m_fee)},
        };
        const auto &[title, value] = rows[qBound(0, indexPath.row, 5)];
        return PaymentRows::titleValueCell(width, title, 140, 130, value, indexPath.row == 5 ? QColor(Qt::red) : QColor(Qt::black));
    }
    const PaymentChoice &choice = kChoices[qBound(0, indexPath.row, 1)];
    // Only the row's look is wanted here: both labels stay empty and have no width, the value's
    // being qMax(0, width - 10 - width) = 0.
    auto *cell = PaymentRows::titleValueCell(width, QString(), 0, width, QString());
    auto *icon = new ImageView(Fenwold::Image::pixmapNamed(QLatin1String(choice.icon)), cell->contentView());
    icon->setGeometry(10, 6, 55, 32);
    auto *text = new ::Label(QString::fromUtf8(choice.text), cell->contentView());
    text->setObjectName(u"choice"_s);
    // Leaves room for the check mark: at a width of 320 the text is 320 - 130 - 50 = 140 wide and
    // ends at 270, while the mark starts at 280.
    text->setGeometry(130, 7, qMax(0, width - 130 - 50), 30);
    if (indexPath.row == m_currentSelectIndex) {
        auto *mark = new ImageView(Fenwold::Image::pixmapNamed(u"correct"_s), cell->contentView());
        mark->setObjectName(u"checkMark"_s);
        mark->setGeometry(view()->width() - 40, 10, 24, 24);
    }
    return cell;
}

qreal OrderPayViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 20;
}

qreal OrderPayViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0;
}

QWidget *OrderPayViewController::tableViewViewForHeaderInSection(TableView *, int section)
{
    return PaymentRows::sectionHeader(view()->width(), section == 0 ? u"订单信息"_s : u"选择支付方式"_s);
}

void OrderPayViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (indexPath.section != 1)
        return;
    // The reload rebuilds the rows, which moves the check mark to the new choice.
    m_currentSelectIndex = indexPath.row;
    tableView->reloadData();
}

void OrderPayViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    switch (connection->tag()) {
    case StartTag:
        m_startOrderPayment = ModelMapper::fromJson<StartOrderPayment>(reply);
        m_OrderId = m_startOrderPayment.detail.orderId;
        m_fee = m_startOrderPayment.detail.fee;
        // Shares the new id with the rest of the application through the delegate.
        if (AppDelegate *app = AppDelegate::sharedDelegate())
            app->setOrderId(m_OrderId);
        if (m_tableView)
            m_tableView->reloadData();
        break;
    case SubmitTag: {
        const QJsonValue tn = reply.value(u"detail"_s).toObject().value(u"unipayTn"_s);
        // Going through QVariant also accepts a JSON number, for which QJsonValue::toString()
        // would give an empty text.
        m_tncode = Fenwold::String::isStringEmpty(tn) ? QString() : tn.toVariant().toString();
        // The reply decides here, not the ticked row: without unipayTn the wallet kit is used even
        // if index 1 is selected.
        if (m_tncode.isEmpty())
            zhifuBaopay();
        else
            ylianPay();
        break;
    }
    // Replies to the outcome reports (UpdateTag) end here, as nothing on the page depends on them.
    default:
        break;
    }
}

void OrderPayViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // The tag is not looked at, so a failed outcome report shows its error just as a failed start
    // or submit does.
    Utility::showHttpErrorMessage(error);
}
