/*
 * Shows a paged list of rescue organisations and dials the one whose phone button is pressed.
 * getData asks for the page the base class counts, the reply is mapped to typed records, and these
 * go with m_data into the base class's paging. The table callbacks and the dialling read their
 * rows from m_data alone, so it is the one state they share.
 */
#include "SOSPhoneViewController.h"

#include "Button.h"
#include "KZError.h"
#include "KZNetError.h"
#include "ModelMapper.h"
#include "NetProtocolDict.h"
#include "PhoneLink.h"
#include "SOSTableViewCell.h"
#include "ScreenRegistry.h"

namespace {
// Runs during static initialisation, so the screen can be made by name without its class being
// included. The bool only gives the lambda a variable to initialise.
const bool g_registered = [] {
    // Arguments: "type" and "title".
    ScreenRegistry::registerScreen(QStringLiteral("SOSPhoneViewController"),
                                   {QStringLiteral("type"), QStringLiteral("title")},
                                   [](const QVariantMap &arguments) {
        return new SOSPhoneViewController(arguments.value(QStringLiteral("type")).toString(),
                                          arguments.value(QStringLiteral("title")).toString());
    });
    return true;
}();
const QString kCell = QStringLiteral("Cell");
} // namespace

SOSPhoneViewController::SOSPhoneViewController(const QString &type, const QString &title, QObject *parent)
    : BaseTableViewController(TableView::Style::Plain, parent)
    , m_type(type)
{
    setTitle(title);
}

void SOSPhoneViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    m_data.clear();
    if (TableView *table = tableView()) {
        table->setBackgroundColor(Qt::red);
        table->setSeparatorStyle(TableView::SeparatorStyle::None);
    }
    egoAutoRefresh();
    createNavigationVIew();
}

void SOSPhoneViewController::createNavigationVIew()
{
    auto *button = new Button;
    button->resize(100, 40);
    button->setTitle(QStringLiteral("地图"));
    button->setTitleColor(Qt::black);
    connect(button, &Button::clicked, this, &SOSPhoneViewController::mapView);
    setRightBarButtonItemWithCustomView(button);
}

void SOSPhoneViewController::getData()
{
    setIsLoading(true);
    // Without a current vehicle the request carries a JSON null in place of the id.
    const VehiclePtr vehicle = currentVehicle();
    startHttpConnectionWithRequestData(NetProtocolDict::getSOSListwithTypePageNoOnePageNum(
        vehicle ? QJsonValue(vehicle->objId) : QJsonValue(), curPageNo(), kPageSize));
}

void SOSPhoneViewController::connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply)
{
    // A page without a list is an empty page; one whose list is not a list is a failed page.
    const QJsonValue list = reply.value(QStringLiteral("detail")).toObject().value(QStringLiteral("resuceOrgList"));
    // A missing "detail" turns into an empty object whose list is undefined, so it also counts as
    // an empty page. A string or an object in the list's place fails before m_getSOSDeptList is
    // touched.
    if (!list.isArray() && !list.isUndefined() && !list.isNull()) {
        connectionFailedWithError(connection, KZError(QStringLiteral("加载失败，请重试"), KZNetError::NotJson));
        return;
    }
    m_getSOSDeptList = ModelMapper::fromJson<SOSOrgList>(reply);
    pageArrived(connection, reply, m_data, m_getSOSDeptList.detail.resuceOrgList);
}

void SOSPhoneViewController::connectionFailedWithError(KZHttpConnection *connection, const KZError &error)
{
    pageFailed(connection, error, m_data);
}

void SOSPhoneViewController::callStore(int row)
{
    // The row was stored on a cell earlier, so it is checked against the list as it stands at the
    // tap.
    if (row >= 0 && row < m_data.size())
        PhoneLink::dial(m_data.at(row).phone, PhoneLink::Prompt);
}

int SOSPhoneViewController::numberOfSectionsInTableView(TableView *)
{
    return 1;
}

int SOSPhoneViewController::tableViewNumberOfRowsInSection(TableView *, int)
{
    return int(m_data.size());
}

TableViewCell *SOSPhoneViewController::tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell = qobject_cast<SOSTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(kCell));
    if (!cell) {
        cell = new SOSTableViewCell(kCell, view()->width());
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        // Connected once, when the cell is made. The row is read from the property at the tap and
        // not captured, so a cell made for row 2 and reused for row 12 dials row 12.
        connect(cell->phoneBtn(), &Button::clicked, this, [this, cell] { callStore(cell->property("row").toInt()); });
    }
    for (QWidget *line : {cell->verticalLine(), cell->horizontalLine()}) {
        if (line) {
            QPalette palette = line->palette();
            QColor color = palette.color(QPalette::Window);
            color.setAlpha(255);
            palette.setColor(QPalette::Window, color);
            line->setPalette(palette);
        }
    }
    cell->setProperty("row", indexPath.row);
    cell->setSOSData(m_data, indexPath.row);
    // Read after the data is set, the same order as in the height callback, so cell and row height
    // agree.
    cell->setGeometry(cell->getCellViewFrame());
    return cell;
}

qreal SOSPhoneViewController::tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Measures with a temporary cell of the real cell's width and data; each height query
    // therefore builds one.
    SOSTableViewCell cell(kCell, view()->width());
    cell.setSOSData(m_data, indexPath.row);
    return cell.getCellViewFrame().height();
}
