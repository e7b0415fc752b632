/*
 * Shows the details of a paid order and leads the user out of the renewal. The order id has to be
 * set before the view loads, because viewDidLoad() requests the details with it at once. Until the
 * reply arrives the table shows just the order id and user name; the reply then fills
 * m_getOrderPaymentInfo, which the rows and the header read on reload, and the new end date is
 * posted to observers. The page can also be created by name through the screen registry.
 */
#include "PaySuccessViewController.h"

#include "AppDelegate.h"
#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "Label.h"
#include "ModelMapper.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PaymentRows.h"
#include "ScreenRegistry.h"
#include "UserData.h"
#include "Utility.h"

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initializer, which registers the page during static initialization,
// before any code asks the registry for it.
const bool velmorScreen_PaySuccessViewController = [] {
    ScreenRegistry::registerScreen(u"PaySuccessViewController"_s, {u"orderId"_s}, [](const QVariantMap &arguments) {
        auto *page = new PaySuccessViewController;
        // A missing "orderId" gives an empty text, not an error.
        page->setOrderId(arguments.value(u"orderId"_s).toString());
        return page;
    });
    return true;
}();

} // namespace

PaySuccessViewController::PaySuccessViewController(QObject *parent)
    : BaseViewController(parent)
{
}

void PaySuccessViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(u"续费成功"_s);
    QWidget *v = view();
    m_tableView = new TableView(TableView::Style::Plain, v);
    m_tableView->setGeometry(PaymentRows::listFrame(this));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setTableFooterView(PaymentRows::buttonFooter(v->width(), u"确定"_s, 40, [this]() { back(); }));
    m_tableView->show();
    m_tableView->reloadData();
    // Runs last, when the table is already in place to be reloaded by the reply.
    getOrderPayDetail();
}

void PaySuccessViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // A blank view takes the left slot of the bar where a back button would sit, which leaves the
    // footer button as this page's own way out.
    auto *empty = new QWidget;
    empty->resize(44, 44);
    setLeftBarButtonItemWithCustomView(empty);
}

void PaySuccessViewController::getOrderPayDetail()
{
    setShowProgressHUD(true);
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::getOrderPaymentInfoByorderId(m_orderId), infoTag);
}

void PaySuccessViewController::back()
{
    NavigationController *nav = navigationController();
    if (!nav)
        return;
    AppDelegate *app = AppDelegate::sharedDelegate();
    // The home flag is tested first, so a renewal begun there returns to the root even if a
    // vehicle settings page is also in the stack.
    if (app && app->isHomeXf()) {
        nav->popToRootViewController(true);
        return;
    }
    for (ViewController *screen : nav->viewControllers()) {
        if (ScreenRegistry::isScreen(screen, u"VehicleSettingViewController"_s)) {
            nav->popToViewController(screen, true);
            // Returning at once matters: the pop changes the stack that this loop walks through.
            return;
        }
    }
}

QString PaySuccessViewController::rowValue(int row) const
{
    // Takes the text from the label named "value" in the cell, so it reports what the table holds;
    // with no table, cell or label the result is empty.
    TableViewCell *cell = m_tableView ? m_tableView->cellForRowAtIndexPath(IndexPath{0, row}) : nullptr;
    ::Label *value = cell ? cell->contentView()->findChild<::Label *>(u"value"_s) : nullptr;
    return value ? value->text() : QString();
}

QString PaySuccessViewController::headerAmount() const
{
    // The amount label is created in the header method below, and the name it is given there is
    // what this lookup relies on.
    QWidget *header = m_tableView ? m_tableView->headerViewForSection(0) : nullptr;
    ::Label *amount = header ? header->findChild<::Label *>(u"amount"_s) : nullptr;
    return amount ? amount->text() : QString();
}

int PaySuccessViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return 6;
}

TableViewCell *PaySuccessViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    const QString userName = app && app->userData() ? app->userData()->userName() : QString();
    // Before the reply a default detail stands in, so plate, package, end date and fee are blank
    // instead of the optional being read while empty.
    const GetOrderPaymentInfoDetail info = m_getOrderPaymentInfo ? m_getOrderPaymentInfo->detail : GetOrderPaymentInfoDetail();
    const std::pair<QString, QString> rows[] = {
        {u"订单编号"_s, m_orderId},
        {u"用户名"_s, userName},
        {u"车牌号码"_s, info.lpno},
        {u"续费套餐"_s, info.subject},
        {u"续费后服务到期时间"_s, info.serviceContractEndDate},
        {u"支付金额"_s, info.fee},
    };
    // The bound keeps the index inside the six entries, so row 7 would show entry 5. The row count
    // above has to follow any change to the table.
    const auto &[title, value] = rows[qBound(0, indexPath.row, 5)];
    return PaymentRows::titleValueCell(tableView->width(), title, 130, 140, value,
                                       indexPath.row == 5 ? QColor(Qt::red) : QColor(Fenwold::Color::gray()));
}

qreal PaySuccessViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 20;
}

qreal PaySuccessViewController::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0;
}

// Reuses the shared white strip and puts two labels side by side on it: a fixed text from x 10 to
// 190, then the fee in red from 190 to 290. The strip is created with an empty title because its
// label is resized and filled here.
QWidget *PaySuccessViewController::tableViewViewForHeaderInSection(TableView *, int)
{
    QWidget *strip = PaymentRows::sectionHeader(view()->width(), QString());
    // Has to come before the amount label is added: the strip holds a single label at this point,
    // so a search without a name finds the title.
    if (auto *title = strip->findChild<::Label *>()) {
        title->setGeometry(10, 0, 180, 20);
        title->setText(u"恭喜您,续费成功,支付金额"_s);
    }
    const QString fee = m_getOrderPaymentInfo ? m_getOrderPaymentInfo->detail.fee : QString();
    ::Label *amount = Fenwold::Label::boldLabelDefaultWithFrameWithColor(QRect(190, 0, 100, 20), QColor(Qt::red));
    amount->setParent(strip);
    amount->setObjectName(u"amount"_s);
    amount->setAdjustsFontSizeToFitWidth(true);
    // A fee of "120" shows as "120元"; without a fee the label stays blank, so the unit never
    // stands alone.
    amount->setText(fee.isEmpty() ? QString() : u"%1元"_s.arg(fee));
    return strip;
}

void PaySuccessViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    if (connection->tag() != infoTag)
        return;
    // Stored before the reload, since the cells and the header take their values from this member.
    m_getOrderPaymentInfo = ModelMapper::fromJson<GetOrderPaymentInfo>(reply);
    if (m_tableView)
        m_tableView->reloadData();
    // The order payment page below in the stack observes this and replaces its end date with the
    // posted text.
    NotificationCenter::defaultCenter().post(QString(NotificationName::refreshPrice),
                                             m_getOrderPaymentInfo->detail.serviceContractEndDate);
}

void PaySuccessViewController::connectionFailedWithError(KZHttpConnection *, const KZError &error)
{
    // m_getOrderPaymentInfo is left as it was, so after a failed first request the page keeps its
    // blank rows.
    Utility::showHttpErrorMessage(error);
}
