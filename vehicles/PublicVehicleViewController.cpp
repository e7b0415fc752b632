/*
 * Lets the user type a message, choose a service type from a list fetched from the server, and
 * submit both to share a vehicle. The two requests carry different tags, by which the reply
 * handlers tell them apart. The row index of the chosen type is shared by the table, which draws
 * the checkmark from it, and by submit(), which looks up the type's id with it. A successful
 * submission and the left bar button both end in finish(), which posts a notification, reports the
 * outcome and closes the page; a flag keeps viewDidDisappear() from reporting a second time.
 */
#include "PublicVehicleViewController.h"

#include "AppWindow.h"
#include "FenwoldColor.h"
#include "FenwoldLabel.h"
#include "KZError.h"
#include "KZPlaceHolderTextView.h"
#include "Label.h"
#include "NavigationController.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Toast.h"
#include "UserData.h"
#include "Session.h"
#include "Utility.h"

#include <QJsonArray>

// Arguments (both optional): "vehicleId" and "resultBlock", a ScreenBlock called with the int
// outcome (2 shared, 0 left without sharing).
namespace {
// Initialising this constant runs the registration at program start, before any page is asked for
// by name.
const bool registered = [] {
    ScreenRegistry::registerScreen(QStringLiteral("PublicVehicleViewController"),
                                   {QStringLiteral("vehicleId"), QStringLiteral("resultBlock")},
                                   [](const QVariantMap &arguments) {
        auto *form = new PublicVehicleViewController;
        // An absent or empty id is not set, which leaves vehicleId() to fall back on the vehicle
        // selected in the session.
        const QString vehicleId = arguments.value(QStringLiteral("vehicleId")).toString();
        if (!vehicleId.isEmpty())
            form->setVehicleId(vehicleId);
        const ScreenBlock block = arguments.value(QStringLiteral("resultBlock")).value<ScreenBlock>();
        if (block)
            form->setPublicVehicleHandlerBlock([block](int outcome) { block(outcome); });
        return form;
    });
    return true;
}();

constexpr int kRowHeight = 44;
constexpr int kHeaderHeight = 40;
} // namespace

PublicVehicleViewController::PublicVehicleViewController(QObject *parent) : BaseViewController(parent)
{
    setUp();
}

// The session's selection is looked up on first need and then kept, so a later change of selection
// does not alter the vehicle this form shares. With no session or no selection the result stays
// empty and the next call tries again.
QString PublicVehicleViewController::vehicleId()
{
    if (m_vehicleId.isEmpty()) {
        const UserDataPtr session = Session::current();
        if (session && session->curSelectedVechile())
            m_vehicleId = session->curSelectedVechile()->objId;
    }
    return m_vehicleId;
}

QString PublicVehicleViewController::cutText(const QString &text)
{
    if (text.size() <= maxTextLength)
        return text;
    // Sizes count UTF-16 units, and a character outside the basic plane takes two. If the last
    // unit kept would be the first half of such a pair, the cut moves one back: with a limit of 5
    // and a pair in units 4 and 5, 4 units remain instead of a broken character.
    const int end = text.at(maxTextLength - 1).isHighSurrogate() ? maxTextLength - 1 : maxTextLength;
    return text.left(end);
}

// Called from the constructor. The flag and the index are set before view() because creating the
// view can run viewDidLoad(), whose table reads the index.
void PublicVehicleViewController::setUp()
{
    m_blockHandlerExcuted = false;
    m_currentSelectedIndex = 0;
    view();
}

void PublicVehicleViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("车辆分享"));
    // The bar button's handler holds a weak pointer, so a tap arriving after the form is gone does
    // nothing.
    QPointer<PublicVehicleViewController> self(this);
    setRightBarButtonItemWithTitleImageWhenTouchedUp(QStringLiteral("提交"), QString(), [self]() {
        if (self)
            self->submit();
    });

    QWidget *v = view();
    const int W = v->width();
    m_contentView = new KZPlaceHolderTextView(QRect(10, 10, W - 20, 50), v);
    m_contentView->setFont(Fenwold::Label::defaultFont(0, false));
    m_contentView->setPlaceholder(QStringLiteral("请输入您希望分享的信息"));
    m_contentView->setShowAccessoryView(true);
    m_contentView->setDelegate(this);
    m_contentView->setStyleSheet(QStringLiteral("background: white;"));
    m_contentView->show();

    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The text box at y 10
    // with height 50 has bottom 59, so the table starts at 70, leaving a gap of 10; a visible
    // height of 500 gives it 420.
    const int top = m_contentView->geometry().bottom() + 1 + 10;
    const int height = visibleHeight() - top - 10;
    m_vehicleTypeTableView = new TableView(TableView::Style::Plain, v);
    m_vehicleTypeTableView->setGeometry(10, top, W - 20, height);
    m_vehicleTypeTableView->setRowHeight(kRowHeight);
    m_vehicleTypeTableView->setDataSource(this);
    m_vehicleTypeTableView->setDelegate(this);
    m_vehicleTypeTableView->show();
    // The list is still empty here, so this shows the header without rows until the reply to
    // getVehicleTypes() reloads the table.
    m_vehicleTypeTableView->reloadData();

    getVehicleTypes();
}

void PublicVehicleViewController::getVehicleTypes()
{
    showWindowProgress();
    startHttpConnectionWithRequestDataWithTag(
        NetProtocolDict::bareEnvelope(QStringLiteral("vehicleServiceTypeList"), QJsonObject()), VehicleTypesRequest);
}

int PublicVehicleViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_vehicleTypesInfo.size());
}

TableViewCell *PublicVehicleViewController::tableViewCellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    auto *cell = new TableViewCell(TableViewCell::Style::Default);
    // value() gives an empty object for an index out of range, so the cell is then blank. Going
    // through toVariant() also turns a numeric JSON value into text, where QJsonValue::toString()
    // would give an empty string.
    cell->textLabel()->setText(
        m_vehicleTypesInfo.value(indexPath.row).value(QStringLiteral("serviceTypeName")).toVariant().toString());
    cell->setAccessoryType(indexPath.row == m_currentSelectedIndex ? TableViewCell::AccessoryType::Checkmark
                                                                     : TableViewCell::AccessoryType::None);
    return cell;
}

qreal PublicVehicleViewController::tableViewHeightForHeaderInSection(TableView *, int)
{
    return kHeaderHeight;
}

QWidget *PublicVehicleViewController::tableViewViewForHeaderInSection(TableView *tableView, int)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("headerIdentiter"));
    header->resize(tableView->width(), kHeaderHeight);
    auto *label = new Label(header);
    label->setGeometry(0, 0, tableView->width(), kHeaderHeight);
    label->setFont(Fenwold::Label::defaultFont(0, false));
    label->setTextColor(Fenwold::Color::colorWithHexString(QStringLiteral("#6D6D6D")));
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(QStringLiteral("请选择您希望分享的类型"));
    return header;
}

// The choice is shown by the checkmark, so the row highlight is dropped at once. The index changes
// before the reload because the cells read it: going from row 0 to row 2 redraws both, the first
// losing its mark and the second gaining it.
void PublicVehicleViewController::tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row == m_currentSelectedIndex)
        return;
    const IndexPath old = IndexPath::forRow(m_currentSelectedIndex, indexPath.section);
    m_currentSelectedIndex = indexPath.row;
    tableView->reloadRowsAtIndexPaths({old, indexPath}, TableView::RowAnimation::Fade);
}

void PublicVehicleViewController::submit()
{
    if (!m_contentView)
        return;
    m_contentView->resignFirstResponder();
    QString text = m_contentView->text();
    // Text over the limit is cut in the box but not sent, so the user sees what is left and has to
    // submit again.
    if (text.size() > maxTextLength) {
        Toast::showText(QStringLiteral("您输入的分享信息最多支持%1个字").arg(maxTextLength), AppWindow::keyWindow());
        m_contentView->setText(cutText(text));
        return;
    }
    showWindowProgress();
    // The helper works on a local copy, so any change it makes does not reach the stored id.
    QString vehicle = vehicleId();
    Utility::processDefaultStringValue(vehicle);
    QString serviceType;
    // The index starts at 0 even while no types are loaded; the range check then fails and the
    // type id stays a null string.
    if (m_currentSelectedIndex >= 0 && m_currentSelectedIndex < m_vehicleTypesInfo.size())
        serviceType = m_vehicleTypesInfo.at(m_currentSelectedIndex).value(QStringLiteral("serviceTypeId")).toVariant().toString();
    Utility::processDefaultStringValue(serviceType);
    // Makes sure the request gets an empty string rather than a null one when no type was found.
    if (serviceType.isNull())
        serviceType = QStringLiteral("");
    startHttpConnectionWithRequestDataWithTag(NetProtocolDict::transformVehiclePublicStateVehicleWithStateDesCanCarpoolServiceType(
                                                  vehicle, 1, text, QStringLiteral(""), serviceType),
                                              SubmitRequest);
}

// The flag is set before the callback and before closing, since closing makes the page disappear:
// after a shared vehicle the callback gets 2 and viewDidDisappear() adds no 0.
void PublicVehicleViewController::finish(int outcome, const QString &notification)
{
    NotificationCenter::defaultCenter().post(notification);
    m_blockHandlerExcuted = true;
    if (m_publicVehicleHandlerBlock)
        m_publicVehicleHandlerBlock(outcome);
    closePage();
}

void PublicVehicleViewController::leftBarItemClick()
{
    finish(0, NotificationName::notifation_publicVehicle_fail_key);
}

// With other pages below it on the stack the form is popped; as the sole page the whole stack is
// dismissed. Outside a navigation stack nothing happens.
void PublicVehicleViewController::closePage()
{
    NavigationController *stack = navigationController();
    if (!stack)
        return;
    if (stack->viewControllers().size() > 1)
        stack->popViewController(true);
    else
        stack->dismissViewController(true);
}

// Covers leaving by a way that does not pass through finish(). The callback gets 0, but no
// notification is posted here.
void PublicVehicleViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (!m_blockHandlerExcuted && m_publicVehicleHandlerBlock)
        m_publicVehicleHandlerBlock(0);
}

// Progress is hidden first, for both requests, so the early return below cannot leave it up.
void PublicVehicleViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection,
                                                                    const QJsonObject &reply)
{
    hideWindowProgress();
    if (connection->tag() == VehicleTypesRequest) {
        const QJsonValue detail = reply.value(QStringLiteral("detail"));
        // A reply without a detail object leaves the current list as it is, because clearing comes
        // after this check.
        if (!detail.isObject())
            return;
        m_vehicleTypesInfo.clear();
        // Entries that are not objects are skipped, so row numbers follow the kept list and not
        // the reply: object, null, object gives rows 0 and 1.
        for (const QJsonValue &entry : detail.toObject().value(QStringLiteral("dataList")).toArray())
            if (entry.isObject())
                m_vehicleTypesInfo << entry.toObject();
        if (m_vehicleTypeTableView)
            m_vehicleTypeTableView->reloadData();
    } else if (connection->tag() == SubmitRequest) {
        finish(2, NotificationName::notifation_publicVehicle_success_key);
    }
}

// A failed type request shows no message from here and leaves the list unchanged. A failed
// submission shows its error and keeps the form open with the text and choice in place, so the
// user can submit again; the outcome is still unreported, so leaving afterwards reports 0.
void PublicVehicleViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    hideWindowProgress();
    if (connection->tag() == SubmitRequest)
        Utility::showHttpErrorMessage(error);
}
